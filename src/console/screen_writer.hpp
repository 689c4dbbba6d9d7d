// The bytes that bring a terminal from what it shows to what the grid holds: only the cells
// that look different, only the colours and attributes that change, and the cheapest moves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/cell_grid.hpp"

namespace console {

/// A terminal's escape sequences, with their parameters worked out beforehand, so that building
/// an update needs no terminfo call and allocates nothing. An empty string means "has none".
struct ScreenStrings {
    bool utf8 = true;                        ///< glyphs as UTF-8; otherwise the narrow forms
    bool colour = false;                     ///< the terminal shows colours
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
    std::string down;                        ///< cud1
    std::string margins_off;                 ///< rmam
    std::string margins_on;                  ///< smam
    /// acsc: the byte that shows each VT100 line-drawing letter in the line-drawing set, 0 where
    /// the terminal has none.
    std::array<char, 128> line_drawing{};
    /// cup of every line and column a grid cell can be on: [line * kColumns + column].
    std::vector<std::string> cursor_to;
    /// cuf of n columns, [n] for n in 1..kColumns - 1; [0] unused.
    std::array<std::string, kColumns> right;
};

/// Keeps a mirror of what the terminal shows and turns each new grid into one update.
class ScreenWriter {
  public:
    /// Where finished bytes go: once per update, or sooner when the buffer fills.
    using Sink = std::function<void(std::string_view)>;

    /// A writer that knows nothing of what the terminal shows yet.
    ScreenWriter(ScreenStrings strings, Sink sink);

    /// Forgets what the terminal shows: the next update clears it and draws every cell.
    void invalidate();
    /// Queues `bytes` to go out ahead of the next update, in the same write.
    void queue(std::string_view bytes);
    /// Makes a terminal of `columns` x `lines` show `grid` (folded onto 24 lines, or the
    /// too-small notice), its cursor where the grid's is, and hands the bytes to the sink.
    void update(const CellGrid& grid, int columns, int lines);

  private:
    struct Glyph {
        std::array<char, 4> bytes{};  // what is sent for it
        std::uint8_t length = 0;
        bool blank = false;      // shows no text colour
        bool line = false;       // drawn from the line-drawing set
        bool reversed = false;   // drawn in reverse video
        bool solid = false;      // fills its whole cell with the text colour
        std::uint32_t look = 0;  // equal for codes that show the same glyph
    };

    void prepare_glyphs();
    Cell drawn_as(const Cell& cell) const;
    bool bold_for(std::uint8_t background) const;
    bool looks_same(const Cell& shown, const Cell& want) const;
    bool can_rewrite(const Cell& cell) const;
    bool erases_rest(const Cell* row_cells, int column, const Cell* mirror) const;
    void clear_screen();
    void forget_state();
    void move_to(int line, int column, const Cell* row_cells);
    void put_cell(int line, int column, const Cell& cell);
    void set_attributes(bool bold, bool reversed);
    void set_line_drawing(bool on);
    void append(std::string_view bytes);
    void flush();

    ScreenStrings strings_;
    Sink sink_;
    std::array<Glyph, 256> glyphs_{};

    // What the terminal shows, by terminal line; a cell with fg kUnknown is redrawn.
    std::array<Cell, kColumns * kRows> shown_{};
    bool must_clear_ = true;
    bool notice_shown_ = false;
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

    std::array<char, 64 * 1024> buffer_{};
    std::size_t used_ = 0;
};

}  // namespace console
