// The bytes that bring a terminal from what it shows to what the grid holds: only the cells
// that look different, only the colours and attributes that change, and the cheapest moves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/cell_grid.hpp"
#include "terminal/output/glyph_table.hpp"
#include "terminal/output/screen_fold.hpp"

namespace console {

/// A terminal's escape sequences, with their parameters worked out beforehand, so that building
/// an update needs no terminfo call and allocates nothing. An empty string means "has none".
struct ScreenStrings {
    bool utf8 = true;                        ///< glyphs as UTF-8; otherwise the narrow forms
    bool colour = false;                     ///< the terminal shows colours
    bool direct_colour = false;              ///< ... the PC's own, by their exact values
    bool auto_margin = true;                 ///< am: writing the last column moves to the next line
    bool eat_newline = true;                 ///< xenl: ... but only when the next character comes
    bool move_in_attributes = true;          ///< msgr: the cursor may move in reverse or bold
    std::array<std::string, 8> text_colour;  ///< setaf (or setf) of each PC colour
    std::array<std::string, 8> background;   ///< setab (or setb) of each PC colour
    std::string reset;                       ///< sgr0: every attribute and colour off
    std::string reverse;                     ///< rev
    std::string bold;                        ///< bold
    std::string acs_on;                      ///< smacs
    std::string acs_off;                     ///< rmacs
    bool reset_ends_acs = false;             ///< sgr0 leaves the line-drawing set too
    std::string clear;                       ///< clear: blank screen, cursor home
    std::string erase_line;                  ///< el: blank to the end of the line
    bool erase_in_background = false;        ///< bce: erasing fills with the background
    std::string start_of_line;               ///< cr
    /// cud1: one line down in the same column (the terminal's output processing is off, so a
    /// line feed does not return the carriage too)
    std::string down;
    std::string left;         ///< cub1: one column left
    std::string right_one;    ///< cuf1: one column right
    std::string margins_off;  ///< rmam
    std::string margins_on;   ///< smam
    /// acsc: the byte that shows each VT100 line-drawing letter in the line-drawing set, 0 where
    /// the terminal has none.
    std::array<char, 128> line_drawing{};
    /// cup, cuf and hpa are the ANSI forms (ESC [ line ; column H, ESC [ n C, ESC [ column G),
    /// which the writer formats as it needs them; the tables below serve other terminals.
    bool ansi_cup = false;
    bool ansi_cuf = false;
    bool ansi_hpa = false;
    /// Without ansi_cup: cup of every line and column a grid cell can be on, by cell_index;
    /// empty where the terminal cannot place the cursor there.
    std::vector<std::string> cursor_to;
    /// Without ansi_cuf: cuf of n columns, [n] for n in 1..kColumns - 1; [0] unused.
    std::array<std::string, kColumns> right;
};

/// Whether `grid` holds only blanks on black, as a clear in the PC console's own colours leaves
/// it (the editor's last screen). A terminal shows such a grid as its own clear, in its own
/// colours, whatever its size: on a terminal those are what the PC's light grey on black is.
bool is_terminal_clear(const CellGrid& grid);

/// Keeps a mirror of what the terminal shows and turns each new grid into one update.
class ScreenWriter {
  public:
    /// Where finished bytes go: once per update, or sooner when the buffer fills.
    using Sink = std::function<void(std::string_view)>;

    /// A writer that knows nothing of what the terminal shows yet.
    ScreenWriter(ScreenStrings strings, Sink sink);

    /// Forgets what the terminal shows: the next update clears it and draws every cell.
    void invalidate();
    /// The strings the writer sends.
    const ScreenStrings& strings() const { return strings_; }
    /// Shows the PC colours from now on as `colours` sets them (a terminal that has said it
    /// takes more than its entry did); the next update draws every cell again.
    void change_colours(const ScreenStrings& colours);
    /// Queues `bytes` to go out ahead of the next update, in the same write.
    void queue(std::string_view bytes);
    /// Makes a terminal of `columns` x `lines` show `grid` (folded onto 24 lines, or the
    /// too-small notice), its cursor where the grid's is, and hands the bytes to the sink.
    void update(const CellGrid& grid, int columns, int lines);

  private:
    Cell drawn_as(const Cell& cell) const;
    bool bold_for(std::uint8_t background) const {
        // Without colours the highlighted backgrounds (key bar, control bytes) show in bold.
        return !strings_.colour && background != 0 && background != 7;
    }
    bool looks_same(const Cell& shown, const Cell& want) const;
    bool fits_state(const Cell& cell) const;
    bool can_rewrite(std::size_t index) const;
    /// How many cells the lines shown hold.
    std::size_t shown_cells() const { return cell_index(lines_shown_, 0); }
    int erasable_from(int line) const;
    bool alone(std::size_t index) const;
    bool in_column(std::size_t index) const;
    int deferred_run(int line, int column) const;
    /// Writes the changed cells of the line at `base` from column `from` (where the cursor
    /// is), up to `limit`, that go out as their glyphs alone in what is in force; gives the
    /// column after the last one written.
    int write_as_is(std::size_t base, int from, int limit);
    /// The column up to which, from `erasable` (where only blanks in one background are left
    /// on the line at `base`), an erase is shorter than the changed cells from there on.
    int erase_serves_to(std::size_t base, int erasable) const;
    /// Erases the line at `base` from the cell at `index` on, where the cursor is.
    void erase_rest(std::size_t base, std::size_t index);
    void draw_line(int line);
    void draw_deferred();
    void clear_screen();
    void forget_state();
    /// How the cursor gets to a place: by cup, or down and then across from where it is or
    /// from the start of its line, across over the cells written again or by a move.
    struct Way {
        enum class From { kCup, kHere, kReturn };
        From from = From::kCup;
        bool rewrite = false;
        std::size_t across = 0;  ///< what the move across costs
    };

    /// The terminal's own clear in its own colours, once while the grid stays so, and the
    /// cursor where the grid has it.
    void show_terminal_clear(const CellGrid& grid, Fold fold);
    /// The too-small notice, and under it the save prompt while it is answered; once while
    /// they stand as they are.
    void show_notice(const CellGrid& grid);
    /// What each terminal line is to show of `grid`, and which of its cells look different.
    void take_grid(const CellGrid& grid, Fold fold);
    /// The terminal's cursor where the grid has it.
    void place_cursor(const CellGrid& grid, Fold fold);
    Way cheapest_way(int line, int column) const;
    void move_to(int line, int column);
    /// What writing the cells from `from` up to `to` again costs, or kNoWay where one cannot be.
    std::size_t rewrite_cost(int line, int from, int to) const;
    std::size_t horizontal_cost(int line, int from, int to, bool& rewrite) const;
    /// Moves across as horizontal_cost found cheapest at `cost`.
    void move_horizontally(int line, int from, int to, bool rewrite, std::size_t cost);
    std::size_t cup_cost(int line, int column) const;
    std::size_t right_cost(int count) const;
    void append_cup(int line, int column);
    void append_right(int count);
    void put_cell(int line, int column, const Cell& cell);
    void set_attributes(bool bold, bool reversed);
    void set_line_drawing(bool on);
    /// Adds `bytes` to the buffer, handing it on first where they do not fit.
    void append(std::string_view bytes) {
        if (bytes.size() <= buffer_.size() - used_) {
            std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
        } else {
            append_long(bytes);
        }
    }
    void append_long(std::string_view bytes);
    /// Adds a glyph's bytes: all four of its array at once, of which only its length count.
    void append_glyph(const Glyph& glyph) {
        if (buffer_.size() - used_ >= glyph.bytes.size()) {
            std::memcpy(buffer_.data() + used_, glyph.bytes.data(), glyph.bytes.size());
            used_ += glyph.length;
        } else {
            append(glyph.text());
        }
    }
    void append_number(int value);
    void flush();

    ScreenStrings strings_;
    Sink sink_;
    GlyphTable glyphs_;

    // What the terminal shows, by terminal line; a cell with fg kUnknown is redrawn. Filled
    // when the writer is made (invalidate()).
    std::array<Cell, kCells> shown_;
    // Every cell of shown_ is unknown: nothing has been drawn since the last clear.
    bool shown_unknown_ = true;
    // What this update makes each terminal line show, and whether the cells are known (they
    // are not while the too-small notice stands).
    std::array<Cell, kCells> want_{};
    bool want_known_ = false;
    // Cells drawn in a later pass in their own colours, so that the first pass need not switch
    // colours there and back; by cell_index, in screen order.
    std::array<std::uint16_t, kCells> deferred_;
    std::size_t deferred_count_ = 0;
    // Cells whose content does not matter until the later pass draws them: any byte that moves
    // the cursor over them will do.
    std::array<bool, kCells> placeholder_{};
    // The cells that looked different when this update began.
    std::array<bool, kCells> changed_{};
    // Whether any cell of each terminal line looked different when this update began.
    std::array<bool, kRows> line_changed_{};
    bool must_clear_ = true;
    bool notice_shown_ = false;
    // The save prompt's cells the notice shows, and how many; -1 when it shows none.
    std::array<Cell, kColumns> notice_prompt_{};
    int notice_prompt_length_ = -1;
    bool terminal_cleared_ = false;  // the terminal shows its own clear
    int lines_shown_ = 0;
    int columns_ = 0;
    int lines_ = 0;

    // The terminal's state as the bytes sent so far leave it; -1 where it is not known.
    int line_ = -1;
    int column_ = -1;
    int fg_ = -1;
    int bg_ = -1;
    bool bold_ = false;
    bool reversed_ = false;
    int acs_ = -1;  // 0 off, 1 on

    // Left uninitialised: only the pages an update fills are ever touched.
    std::array<char, std::size_t{64} * 1024> buffer_;
    std::size_t used_ = 0;
};

}  // namespace console
