// The screen diff and its cost model. A blank shows no text colour, so a blank matches a blank
// of any text colour and is written in whatever colour is current; a cursor move is the
// cheapest of cup, writing the skipped cells again, and a few line feeds, a return, steps left,
// a move right or to a column. Short runs of cells in other colours than their neighbours are
// drawn last, in a pass of their own per colour, so the colours change once for all of them
// instead of there and back at each.
#include "terminal/output/screen_writer.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "terminal/output/screen_fold.hpp"

namespace console {
namespace {

// A cell no grid holds (its text colour is out of range), so the line it marks is redrawn.
constexpr std::uint8_t kUnknown = 0xFF;
constexpr Cell kUnknownCell{0, kUnknown, kUnknown};

// The longest a single cell's bytes can be is far below this; the buffer is handed on before
// less room than this is left.
constexpr std::size_t kCellRoom = 512;

// Skipped cells are written again only over short gaps; further, a move is always cheaper.
constexpr int kMostRewritten = 12;
// The most lines moved down, or columns moved left, one step at a time.
constexpr int kMostSteps = 4;
// A run of at most this many cells in other colours may wait for the pass of its colours.
constexpr int kMostDeferred = 3;
// The fewest lone changed cells above one another that are drawn as a column.
constexpr int kLeastColumn = 4;
// What the later pass is reckoned to spend on moving to a waiting run.
constexpr std::size_t kDeferredMove = 6;

constexpr std::size_t kNoWay = static_cast<std::size_t>(-1);

// Decimal digits of a screen position or count (below 1000).
std::size_t digits(int value) {
    return value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

}  // namespace

ScreenWriter::ScreenWriter(ScreenStrings strings, Sink sink)
    : strings_(std::move(strings)),
      sink_(std::move(sink)),
      glyphs_(glyph_table(strings_.utf8, strings_.line_drawing, !strings_.acs_on.empty())) {
    invalidate();
}

Cell ScreenWriter::drawn_as(const Cell& cell) const {
    // Many fonts draw the full block a little short of the cell, which leaves thin seams of
    // background between blocks; on its own colour it is solid in every font.
    if (!strings_.colour || !glyphs_[cell.code].solid) return cell;
    return Cell{cell.code, cell.fg, cell.fg};
}

bool is_terminal_clear(const CellGrid& grid) {
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const Cell& cell = grid.at(column, row);
            if (cell.code != ' ' || cell.bg != 0) return false;
        }
    }
    return true;
}

void ScreenWriter::invalidate() {
    fill_cells(shown_, kUnknownCell);
    shown_unknown_ = true;
    must_clear_ = true;
    notice_shown_ = false;
    terminal_cleared_ = false;
    forget_state();
}

void ScreenWriter::forget_state() {
    line_ = column_ = -1;
    fg_ = bg_ = -1;
    // Unknown attributes are switched off by the reset that every clear begins with.
    bold_ = reversed_ = false;
    // A UTF-8 screen never enters the line-drawing set.
    acs_ = strings_.utf8 ? 0 : -1;
}

void ScreenWriter::change_colours(const ScreenStrings& colours) {
    strings_.colour = colours.colour;
    strings_.direct_colour = colours.direct_colour;
    strings_.text_colour = colours.text_colour;
    strings_.background = colours.background;
    invalidate();
}

void ScreenWriter::queue(std::string_view bytes) {
    append(bytes);
}

bool ScreenWriter::looks_same(const Cell& shown, const Cell& want) const {
    if (shown.fg == kUnknown) return false;
    const Glyph& glyph = glyphs_[want.code];
    if (glyphs_[shown.code].look != glyph.look) return false;
    if (strings_.colour) {
        return shown.bg == want.bg && (glyph.blank || shown.fg == want.fg);
    }
    return glyph.blank || bold_for(shown.bg) == bold_for(want.bg);
}

bool ScreenWriter::fits_state(const Cell& cell) const {
    const Glyph& glyph = glyphs_[cell.code];
    if (acs_ != (glyph.line ? 1 : 0) || reversed_ != glyph.reversed) return false;
    if (strings_.colour) return bg_ == cell.bg && (glyph.blank || fg_ == cell.fg);
    return glyph.blank || bold_ == bold_for(cell.bg);
}

bool ScreenWriter::can_rewrite(std::size_t index) const {
    return looks_same(shown_[index], want_[index]) && fits_state(want_[index]);
}

void ScreenWriter::append_long(std::string_view bytes) {
    flush();
    if (bytes.size() > buffer_.size()) {
        sink_(bytes);
        return;
    }
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void ScreenWriter::flush() {
    if (used_ == 0) return;
    sink_(std::string_view(buffer_.data(), used_));
    used_ = 0;
}

void ScreenWriter::append_number(int value) {
    char text[4];
    std::size_t count = 0;
    do {
        text[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < sizeof text);
    char out[4];
    for (std::size_t i = 0; i < count; ++i) out[i] = text[count - 1 - i];
    append(std::string_view(out, count));
}

int ScreenWriter::erasable_from(int line) const {
    if (strings_.erase_line.empty()) return kColumns;
    // An erase paints the whole rest of the terminal's line, so only where that is the grid's.
    if (strings_.colour && (!strings_.erase_in_background || columns_ != kColumns)) {
        return kColumns;
    }
    const Cell* row_cells = &want_[cell_index(line, 0)];
    const std::uint8_t background = row_cells[kColumns - 1].bg;
    int from = kColumns;
    // An erased cell shows the ordinary blank, not the no-break space.
    while (from > 0 && glyphs_[row_cells[from - 1].code].look == glyphs_[' '].look &&
           (!strings_.colour || row_cells[from - 1].bg == background)) {
        --from;
    }
    return from;
}

void ScreenWriter::clear_screen() {
    // The reset first, so the cleared screen takes the user's own background.
    append(strings_.reset);
    append(strings_.clear);
    forget_state();
    if (strings_.reset_ends_acs) acs_ = 0;
    if (!strings_.clear.empty()) line_ = column_ = 0;
    fill_cells(shown_, kUnknownCell);
    shown_unknown_ = true;
    must_clear_ = false;
}

void ScreenWriter::set_attributes(bool bold, bool reversed) {
    if ((bold_ && !bold) || (reversed_ && !reversed)) {
        // Bold and reverse have no switch of their own to end them.
        append(strings_.reset);
        const int acs = strings_.reset_ends_acs ? 0 : acs_;
        const int line = line_;
        const int column = column_;
        forget_state();
        acs_ = acs;
        line_ = line;
        column_ = column;
    }
    if (bold && !bold_) {
        append(strings_.bold);
        bold_ = true;
    }
    if (reversed && !reversed_) {
        append(strings_.reverse);
        reversed_ = true;
    }
}

void ScreenWriter::set_line_drawing(bool on) {
    const int wanted = on ? 1 : 0;
    if (acs_ == wanted) return;
    append(on ? strings_.acs_on : strings_.acs_off);
    acs_ = wanted;
}

std::size_t ScreenWriter::cup_cost(int line, int column) const {
    if (strings_.ansi_cup) {
        // ESC [ H home, ESC [ line H for the first column, ESC [ line ; column H elsewhere.
        if (line == 0 && column == 0) return 3;
        return 3 + digits(line + 1) + (column == 0 ? 0 : 1 + digits(column + 1));
    }
    const std::size_t index = cell_index(line, column);
    if (index >= strings_.cursor_to.size() || strings_.cursor_to[index].empty()) return kNoWay;
    return strings_.cursor_to[index].size();
}

void ScreenWriter::append_cup(int line, int column) {
    if (!strings_.ansi_cup) {
        append(strings_.cursor_to[cell_index(line, column)]);
        return;
    }
    append("\x1b[");
    if (line != 0 || column != 0) append_number(line + 1);
    if (column != 0) {
        append(";");
        append_number(column + 1);
    }
    append("H");
}

std::size_t ScreenWriter::right_cost(int count) const {
    if (count == 1 && !strings_.right_one.empty()) return strings_.right_one.size();
    if (strings_.ansi_cuf) return 3 + digits(count);
    const std::string& right = strings_.right[static_cast<std::size_t>(count)];
    return right.empty() ? kNoWay : right.size();
}

void ScreenWriter::append_right(int count) {
    if (count == 1 && !strings_.right_one.empty()) {
        append(strings_.right_one);
    } else if (strings_.ansi_cuf) {
        append("\x1b[");
        append_number(count);
        append("C");
    } else {
        append(strings_.right[static_cast<std::size_t>(count)]);
    }
}

std::size_t ScreenWriter::rewrite_cost(int line, int from, int to) const {
    // The cells on the way written again as they are; one byte will do for a cell that the
    // later pass draws.
    std::size_t cost = 0;
    for (int c = from; c < to && cost != kNoWay; ++c) {
        const std::size_t index = cell_index(line, c);
        if (placeholder_[index]) {
            cost += 1;
        } else if (can_rewrite(index)) {
            cost += glyphs_[want_[index].code].length;
        } else {
            cost = kNoWay;
        }
    }
    return cost;
}

std::size_t ScreenWriter::horizontal_cost(int line, int from, int to, bool& rewrite) const {
    rewrite = false;
    if (from == to) return 0;
    std::size_t best = kNoWay;
    if (to > from) {
        best = right_cost(to - from);
        if (want_known_ && to - from <= kMostRewritten) {
            const std::size_t cost = rewrite_cost(line, from, to);
            if (cost < best) {
                best = cost;
                rewrite = true;
            }
        }
    } else if (!strings_.left.empty() && from - to <= kMostSteps) {
        best = static_cast<std::size_t>(from - to) * strings_.left.size();
    }
    if (strings_.ansi_hpa) {
        // ESC [ column G, or ESC [ G for the first column.
        const std::size_t hpa = 3 + (to == 0 ? 0 : digits(to + 1));
        if (hpa < best) {
            best = hpa;
            rewrite = false;
        }
    }
    return best;
}

void ScreenWriter::move_horizontally(int line, int from, int to, bool rewrite, std::size_t cost) {
    if (from == to) return;
    if (rewrite) {
        for (int c = from; c < to; ++c) {
            const auto index = cell_index(line, c);
            if (placeholder_[index]) {
                append(" ");
                shown_[index] = kUnknownCell;
            } else {
                const Glyph& glyph = glyphs_[want_[index].code];
                append(glyph.text());
            }
        }
        return;
    }
    if (to > from && cost == right_cost(to - from)) {
        append_right(to - from);
    } else if (to < from && !strings_.left.empty() &&
               cost == static_cast<std::size_t>(from - to) * strings_.left.size()) {
        for (int c = to; c < from; ++c) append(strings_.left);
    } else {
        append("\x1b[");
        if (to != 0) append_number(to + 1);
        append("G");
    }
}

ScreenWriter::Way ScreenWriter::cheapest_way(int line, int column) const {
    Way way;
    std::size_t best = cup_cost(line, column);
    if (line_ < 0 || line < line_) return way;
    const int lines_down = line - line_;
    std::size_t down = 0;
    if (lines_down > 0) {
        down = strings_.down.empty() || lines_down > kMostSteps
                   ? kNoWay
                   : static_cast<std::size_t>(lines_down) * strings_.down.size();
    }
    if (down == kNoWay) return way;
    if (column_ >= 0) {
        bool rewrite = false;
        const std::size_t across = horizontal_cost(line, column_, column, rewrite);
        if (across != kNoWay && down + across < best) {
            best = down + across;
            way = {Way::From::kHere, rewrite, across};
        }
    }
    if (!strings_.start_of_line.empty()) {
        bool rewrite = false;
        const std::size_t across = horizontal_cost(line, 0, column, rewrite);
        const std::size_t cost = strings_.start_of_line.size() + down + across;
        if (across != kNoWay && cost < best) way = {Way::From::kReturn, rewrite, across};
    }
    return way;
}

void ScreenWriter::move_to(int line, int column) {
    if (line_ == line && column_ == column) return;
    if (!strings_.move_in_attributes && (bold_ || reversed_)) set_attributes(false, false);
    const Way way = cheapest_way(line, column);
    if (way.from == Way::From::kCup) {
        append_cup(line, column);
    } else {
        if (way.from == Way::From::kReturn) append(strings_.start_of_line);
        for (int l = line_; l < line; ++l) append(strings_.down);
        move_horizontally(line, way.from == Way::From::kReturn ? 0 : column_, column, way.rewrite,
                          way.across);
    }
    line_ = line;
    column_ = column;
}

void ScreenWriter::put_cell(int line, int column, const Cell& cell) {
    const Glyph& glyph = glyphs_[cell.code];
    const bool corner = line == lines_ - 1 && column == columns_ - 1;
    if (corner && strings_.auto_margin && !strings_.eat_newline && strings_.margins_off.empty()) {
        // Writing the last cell would scroll the screen up, and nothing can stop it.
        return;
    }
    // Bold does not show on a blank, so a blank keeps whatever is on.
    set_attributes(glyph.blank ? bold_ : bold_for(cell.bg), glyph.reversed);
    if (strings_.colour) {
        if (bg_ != cell.bg) {
            append(strings_.background[cell.bg & 7]);
            bg_ = cell.bg;
        }
        if (!glyph.blank && fg_ != cell.fg) {
            append(strings_.text_colour[cell.fg & 7]);
            fg_ = cell.fg;
        }
    }
    set_line_drawing(glyph.line);
    const bool guard = corner && strings_.auto_margin && !strings_.eat_newline;
    if (guard) append(strings_.margins_off);
    append_glyph(glyph);
    if (guard) append(strings_.margins_on);
    column_ = column + 1;
    // At the right margin the terminals differ in where the cursor is now.
    if (column_ >= columns_) line_ = column_ = -1;
}

bool ScreenWriter::alone(std::size_t index) const {
    const int column = cell_column(index);
    return changed_[index] && (column == 0 || !changed_[index - 1]) &&
           (column + 1 == kColumns || !changed_[index + 1]);
}

bool ScreenWriter::in_column(std::size_t index) const {
    // A changed cell alone on its line in a column of at least kLeastColumn such cells in its
    // colours (the row labels on a page move): the pass of its colours goes down the column a
    // line feed and a backspace per cell, cheaper than reaching it from the cells around it on
    // each line. Shorter columns are not worth the move into them.
    if (!alone(index) || strings_.down.empty() || strings_.left.empty()) return false;
    const Cell& cell = want_[index];
    const auto same = [&](std::size_t other) {
        const Cell& next = want_[other];
        return alone(other) && next.bg == cell.bg &&
               (next.fg == cell.fg || glyphs_[next.code].blank) &&
               glyphs_[next.code].line == glyphs_[cell.code].line &&
               glyphs_[next.code].reversed == glyphs_[cell.code].reversed;
    };
    const auto all = shown_cells();
    int length = 1;
    for (std::size_t up = index; up >= kColumns && same(up - kColumns); up -= kColumns) ++length;
    for (std::size_t down = index + kColumns; down < all && same(down); down += kColumns) {
        ++length;
    }
    return length >= kLeastColumn;
}

int ScreenWriter::deferred_run(int line, int column) const {
    // Only colours are worth it: leaving bold or reverse takes a reset anyway.
    if (!strings_.colour || fg_ < 0 || bg_ < 0 || bold_ || reversed_ || acs_ == 1) return 0;
    const std::size_t base = cell_index(line, 0);
    const Cell& first = want_[base + static_cast<std::size_t>(column)];
    if (fits_state(first)) return 0;
    const auto same_colours = [&](const Cell& cell) {
        const Glyph& glyph = glyphs_[cell.code];
        return !glyph.line && !glyph.reversed && cell.bg == first.bg &&
               (glyph.blank || cell.fg == first.fg);
    };
    int end = column;
    bool blank = true;
    while (end < kColumns) {
        const std::size_t i = base + static_cast<std::size_t>(end);
        if (!changed_[i] || !same_colours(want_[i])) break;
        blank = blank && glyphs_[want_[i].code].blank;
        ++end;
    }
    if (end == column || end - column > kMostDeferred) return 0;
    // Drawn in place, the run would need the present colours back for the next change, if
    // that change is in them.
    const std::size_t all = shown_cells();
    std::size_t next = base + static_cast<std::size_t>(end);
    while (next < all && !changed_[next]) ++next;
    if (next == all || !fits_state(want_[next])) return 0;
    std::size_t back = 0;
    if (first.bg != bg_) back += strings_.background[static_cast<std::size_t>(bg_ & 7)].size();
    if (!blank && !glyphs_[want_[next].code].blank && first.fg != fg_) {
        back += strings_.text_colour[static_cast<std::size_t>(fg_ & 7)].size();
    }
    const int run = end - column;
    return back > static_cast<std::size_t>(run) + kDeferredMove ? run : 0;
}

int ScreenWriter::write_as_is(std::size_t base, int from, int limit) {
    // Bold on a colour terminal is left by a reset, which the cell-by-cell way sends; so is
    // a character set not known.
    if ((strings_.colour && bold_) || (acs_ != 0 && acs_ != 1)) return from;
    // The state in locals: the glyphs' bytes written through a char pointer could otherwise
    // be any member, and each would be read again after every cell.
    const std::uint8_t mode = static_cast<std::uint8_t>((acs_ == 1 ? Glyph::kLineDrawing : 0) |
                                                        (reversed_ ? Glyph::kReversed : 0));
    const Glyph* const glyphs = glyphs_.data();
    const Cell* const want = &want_[base];
    const bool* const changed = &changed_[base];
    Cell* const shown = &shown_[base];
    char* const start = buffer_.data();
    char* out = start + used_;
    // At least kCellRoom left after each cell begins, as the callers keep.
    char* const full = start + (buffer_.size() - kCellRoom);
    const auto write = [&](const auto fits) {
        int column = from;
        for (; column < limit && out <= full && changed[column]; ++column) {
            const Cell cell = want[column];
            const Glyph& glyph = glyphs[cell.code];
            if (glyph.mode != mode || !fits(cell, glyph.blank)) break;
            std::memcpy(out, glyph.bytes.data(), glyph.bytes.size());
            out += glyph.length;
        }
        return column;
    };
    int end = from;
    if (strings_.colour) {
        // A blank shows no text colour.
        const int fg = fg_;
        const int bg = bg_;
        end = write([fg, bg](const Cell& cell, bool blank) {
            return bg == cell.bg && (blank || fg == cell.fg);
        });
    } else {
        // The highlighted backgrounds show in bold, which does not show on a blank.
        const bool bold = bold_;
        end = write([bold](const Cell& cell, bool blank) {
            return blank || bold == (cell.bg != 0 && cell.bg != 7);
        });
    }
    used_ = static_cast<std::size_t>(out - start);
    // The terminal shows the cells written as they are wanted.
    std::copy(want + from, want + end, shown + from);
    return end;
}

int ScreenWriter::erase_serves_to(std::size_t base, int erasable) const {
    // How many cells from each column on look different only falls along the line.
    std::size_t changed = 0;
    for (int c = erasable; c < kColumns; ++c) {
        if (changed_[base + static_cast<std::size_t>(c)]) ++changed;
    }
    int end = erasable;
    while (end < kColumns && changed > strings_.erase_line.size()) {
        if (changed_[base + static_cast<std::size_t>(end)]) --changed;
        ++end;
    }
    return end;
}

void ScreenWriter::erase_rest(std::size_t base, std::size_t index) {
    // Only blanks from here on: one erase instead of writing each of them.
    const Cell& cell = want_[index];
    set_attributes(bold_, false);
    if (strings_.colour && bg_ != cell.bg) {
        append(strings_.background[cell.bg & 7]);
        bg_ = cell.bg;
    }
    append(strings_.erase_line);
    std::copy(want_.begin() + static_cast<std::ptrdiff_t>(index),
              want_.begin() + static_cast<std::ptrdiff_t>(base + kColumns),
              shown_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ScreenWriter::draw_line(int line) {
    if (!line_changed_[static_cast<std::size_t>(line)]) return;
    const std::size_t base = cell_index(line, 0);
    // From `erasable` on the line holds only blanks in one background, and up to `erase_end`
    // one erase is shorter than writing the changed cells from there on.
    const int erasable = erasable_from(line);
    const int erase_end = erase_serves_to(base, erasable);
    // The cell in the last column of the terminal's last line needs its guard.
    const int last = line == lines_ - 1 && columns_ == kColumns ? kColumns - 1 : kColumns;
    for (int column = 0; column < kColumns; ++column) {
        const std::size_t index = base + static_cast<std::size_t>(column);
        // Nothing this update sent has touched the cells from here on: whether they look
        // different is what it was when it began.
        if (!changed_[index]) continue;
        const Cell& cell = want_[index];
        if (buffer_.size() - used_ < kCellRoom) flush();
        // A changed cell right after another one, where the cursor is, in the colours and
        // attributes in force, and not where an erase serves: no column starts at it (it is
        // not alone on its line), no run waits for a later pass (it fits what is in force),
        // the cursor is already there, and nothing but its glyph is sent for it; so for the
        // changed cells after it while they fit.
        if (column > 0 && changed_[index - 1] && line_ == line && column_ == column &&
            (column < erasable || column >= erase_end)) {
            const int limit = std::min(last, column < erasable ? erasable : kColumns);
            const int end = write_as_is(base, column, limit);
            if (end > column) {
                column_ = end;
                if (column_ >= columns_) line_ = column_ = -1;
                column = end - 1;
                continue;
            }
        }
        const int run = in_column(index) ? 1 : deferred_run(line, column);
        if (run > 0) {
            for (int k = 0; k < run; ++k) {
                const std::size_t at = index + static_cast<std::size_t>(k);
                // A cell index of the grid, below kCells (2000), fits 16 bits.
                deferred_[deferred_count_++] = static_cast<std::uint16_t>(at);
                placeholder_[at] = true;
            }
            column += run - 1;
            continue;
        }
        move_to(line, column);
        if (column >= erasable && column < erase_end) {
            erase_rest(base, index);
            return;
        }
        put_cell(line, column, cell);
        shown_[index] = cell;
    }
}

void ScreenWriter::draw_deferred() {
    std::size_t drawn = 0;
    while (drawn < deferred_count_) {
        // The colours of the first cell still waiting, or better of the first one that the
        // present colours serve; every waiting cell in them follows.
        std::size_t first = deferred_count_;
        for (std::size_t k = 0; k < deferred_count_ && first == deferred_count_; ++k) {
            const std::size_t index = deferred_[k];
            if (placeholder_[index] && fits_state(want_[index])) first = k;
        }
        if (first == deferred_count_) {
            first = 0;
            while (!placeholder_[deferred_[first]]) ++first;
        }
        const Cell colours = want_[deferred_[first]];
        for (std::size_t k = first; k < deferred_count_; ++k) {
            const std::size_t index = deferred_[k];
            const Cell& cell = want_[index];
            if (!placeholder_[index] || cell.bg != colours.bg ||
                (cell.fg != colours.fg && !glyphs_[cell.code].blank &&
                 !glyphs_[colours.code].blank)) {
                continue;
            }
            if (buffer_.size() - used_ < kCellRoom) flush();
            const int line = cell_line(index);
            const int column = cell_column(index);
            placeholder_[index] = false;
            move_to(line, column);
            put_cell(line, column, cell);
            shown_[index] = cell;
            ++drawn;
        }
    }
    deferred_count_ = 0;
}

void ScreenWriter::show_terminal_clear(const CellGrid& grid, Fold fold) {
    if (!terminal_cleared_) {
        clear_screen();
        terminal_cleared_ = true;
        notice_shown_ = false;
    }
    // Whatever is drawn next starts from a clear of its own, so every cell gets its colours.
    must_clear_ = true;
    want_known_ = false;
    lines_shown_ = std::min(lines_, kRows);
    if (fold == Fold::kTooSmall) {
        move_to(0, 0);
    } else {
        place_cursor(grid, fold);
    }
}

void ScreenWriter::show_notice(const CellGrid& grid) {
    const bool asking = grid.answering();
    NoticePrompt prompt;
    if (asking) prompt = notice_prompt(grid, columns_, lines_, strings_.utf8);
    const int length = asking ? prompt.end - prompt.first : -1;
    const auto prompt_cell = [&](int k) { return drawn_as(grid.at(prompt.first + k, prompt.row)); };
    bool same = notice_shown_ && length == notice_prompt_length_;
    for (int k = 0; same && k < length; ++k) {
        same = notice_prompt_[static_cast<std::size_t>(k)] == prompt_cell(k);
    }
    if (same) return;
    clear_screen();
    // The terminal may still be in the line-drawing set, where letters are box glyphs.
    set_line_drawing(false);
    append(too_small_notice(columns_, lines_, strings_.utf8, asking));
    // The notice may have wrapped; cup puts the cursor back at its start, or below it.
    line_ = column_ = -1;
    want_known_ = false;
    move_to(length > 0 ? prompt.line : 0, 0);
    for (int k = 0; k < length; ++k) {
        const Cell cell = prompt_cell(k);
        put_cell(prompt.line, k, cell);
        notice_prompt_[static_cast<std::size_t>(k)] = cell;
    }
    notice_prompt_length_ = length;
    notice_shown_ = true;
    must_clear_ = true;
}

void ScreenWriter::take_grid(const CellGrid& grid, Fold fold) {
    const bool colour = strings_.colour;
    const bool unknown = shown_unknown_;
    const int left_out = grid.row_left_out();
    lines_shown_ = std::min(lines_, kRows);
    for (int line = 0; line < lines_shown_; ++line) {
        const int row = row_on_line(fold, line, left_out);
        const auto base = cell_index(line, 0);
        // A line that shows no row is left as it is.
        if (row == 0) {
            for (std::size_t index = base; index < base + kColumns; ++index) {
                want_[index] = shown_[index];
                changed_[index] = !looks_same(shown_[index], shown_[index]);
            }
            line_changed_[static_cast<std::size_t>(line)] = false;
            continue;
        }
        // The grid's cells go row by row, as the terminal's lines do.
        Cell* const want = &want_[base];
        const Cell* const shown = &shown_[base];
        std::copy_n(&grid.at(1, row), kColumns, want);
        if (colour) {
            for (int column = 0; column < kColumns; ++column) {
                if (glyphs_[want[column].code].solid) want[column] = drawn_as(want[column]);
            }
        }
        bool* const changed = &changed_[base];
        // Nothing looks the same as a cell the terminal may show in any way.
        if (unknown) {
            std::fill_n(changed, kColumns, true);
            line_changed_[static_cast<std::size_t>(line)] = true;
            continue;
        }
        // A line the terminal shows as it is, every colour known, looks the same.
        static_assert(sizeof(Cell) == 3, "cells compared as bytes");
        if (std::memcmp(want, shown, kColumns * sizeof(Cell)) == 0) {
            std::fill_n(changed, kColumns, false);
            line_changed_[static_cast<std::size_t>(line)] = false;
            continue;
        }
        bool any = false;
        for (int column = 0; column < kColumns; ++column) {
            const bool different =
                !(shown[column] == want[column]) && !looks_same(shown[column], want[column]);
            changed[column] = different;
            any = any || different;
        }
        line_changed_[static_cast<std::size_t>(line)] = any;
    }
    // The cells this update draws are known from now on.
    shown_unknown_ = false;
    want_known_ = true;
}

void ScreenWriter::place_cursor(const CellGrid& grid, Fold fold) {
    // A cursor on a row the terminal does not show waits on its last line.
    int cursor_line = line_of_row(fold, grid.cursor_row(), grid.row_left_out());
    if (cursor_line < 0) cursor_line = lines_shown_ - 1;
    move_to(cursor_line, grid.cursor_column() - 1);
}

void ScreenWriter::update(const CellGrid& grid, int columns, int lines) {
    if (columns != columns_ || lines != lines_) {
        columns_ = columns;
        lines_ = lines;
        must_clear_ = true;
        notice_shown_ = false;
        terminal_cleared_ = false;
    }
    const Fold fold = fold_for(columns, lines);
    if (!strings_.clear.empty() && is_terminal_clear(grid)) {
        show_terminal_clear(grid, fold);
        flush();
        return;
    }
    terminal_cleared_ = false;
    if (fold == Fold::kTooSmall) {
        show_notice(grid);
        flush();
        return;
    }
    if (must_clear_) clear_screen();
    notice_shown_ = false;
    take_grid(grid, fold);
    for (int line = 0; line < lines_shown_; ++line) {
        if (row_on_line(fold, line, grid.row_left_out()) != 0) draw_line(line);
    }
    draw_deferred();
    place_cursor(grid, fold);
    flush();
}

}  // namespace console
