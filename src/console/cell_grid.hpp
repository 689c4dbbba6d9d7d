// The 80 x 25 text screen: cells of code, text colour and background, a cursor and the
// current colours, written by the rules of a PC console.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr std::size_t kCells = std::size_t{kColumns} * kRows;

/// Where the cell on `line` in `column` (both from 0) stands among the screen's cells, which
/// go row by row.
constexpr std::size_t cell_index(int line, int column) {
    return static_cast<std::size_t>(line) * kColumns + static_cast<std::size_t>(column);
}
/// The line and the column (both from 0) of the cell at `index` (below kCells): cell_index
/// undone.
constexpr int cell_line(std::size_t index) {
    return static_cast<int>(index / kColumns);
}
constexpr int cell_column(std::size_t index) {
    return static_cast<int>(index % kColumns);
}

/// One screen cell: a code page 437 code in its colours.
/// No default values: a screen of cells is filled as a whole (fill_cells), where default
/// values would be stored cell by cell.
struct Cell {
    std::uint8_t code;
    std::uint8_t fg;
    std::uint8_t bg;
    friend bool operator==(const Cell&, const Cell&) = default;
};

/// Sets every cell of `cells` to `value`: the cell copied, then the copies doubled, where a
/// fill would store three bytes at a time.
template <std::size_t N>
void fill_cells(std::array<Cell, N>& cells, Cell value) {
    static_assert(N > 0);
    cells[0] = value;
    for (std::size_t done = 1; done < N;) {
        const std::size_t count = done < N - done ? done : N - done;
        std::memcpy(&cells[done], &cells[0], count * sizeof(Cell));
        done += count;
    }
}

/// The screen in memory; every write the editor makes lands here first.
class CellGrid {
  public:
    /// A blank screen in light grey on black, the cursor at 1,1: what clear() leaves with the
    /// colours a grid starts with.
    CellGrid() { fill_cells(cells_, Cell{' ', fg_, bg_}); }

    void set_text_colour(int colour) { fg_ = static_cast<std::uint8_t>(colour & 7); }
    void set_background(int colour) { bg_ = static_cast<std::uint8_t>(colour & 7); }

    /// Places the cursor; a position off the screen is ignored.
    void place_cursor(int column, int row);
    int cursor_column() const { return column_; }
    int cursor_row() const { return row_; }

    /// Writes one code at the cursor and moves on; 7, 8, 10 and 13 are acted on, not drawn.
    /// Returns true for the bell (code 7), which the console sounds.
    bool put(std::uint8_t code);
    /// Draws `code` as its glyph at the cursor and moves on, whatever the code. (Here, for the
    /// callers to inline: the page and the frame draw some three thousand cells a screen.)
    void draw(std::uint8_t code) {
        cells_[index(column_, row_)] = Cell{code, fg_, bg_};
        if (++column_ > kColumns) next_row();
    }
    /// Writes each code of `text` as put() does; returns the number of bells among them.
    int write(std::string_view text);

    /// Every cell blank in the current colours; the cursor at column 1, row 1.
    void clear();

    const Cell& at(int column, int row) const { return cells_[index(column, row)]; }

    /// The row (1..kRows) that a terminal one line short of the grid leaves out, showing the
    /// others in order; the grid's user says which. A row off the screen is ignored.
    void set_row_left_out(int row) {
        if (row >= 1 && row <= kRows) row_left_out_ = row;
    }
    int row_left_out() const { return row_left_out_; }

    /// Whether the cursor's row holds a question being answered there (the save prompt),
    /// which a terminal too small for the screen still shows under its notice; the console
    /// says so while it reads an answer.
    void set_answering(bool answering) { answering_ = answering; }
    bool answering() const { return answering_; }

    /// Row `row` as UTF-8 text of its 80 glyphs.
    std::string row_text(int row) const;
    /// The codes of `length` cells of `row` from `column`, as raw bytes.
    std::string codes(int column, int row, int length) const;
    /// The whole screen, one row_text per line.
    std::string to_string() const;

    /// Two grids are the same screen: every cell, the cursor, the current colours, the row
    /// left out and what the screen waits for.
    friend bool operator==(const CellGrid&, const CellGrid&) = default;

  private:
    static constexpr std::size_t index(int column, int row) {
        return cell_index(row - 1, column - 1);
    }
    void next_row();
    void scroll_up();

    std::array<Cell, kCells> cells_;
    int column_ = 1;
    int row_ = 1;
    std::uint8_t fg_ = 7;
    std::uint8_t bg_ = 0;
    int row_left_out_ = kRows;
    bool answering_ = false;
};

}  // namespace console
