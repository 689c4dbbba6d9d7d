// The screen diff and its cost model. A blank shows no text colour, so a blank matches a blank
// of any text colour and is written in whatever colour is current; a cursor move is the
// cheapest of writing the skipped cells again, moving right, a new line, and cup.
#include "console/screen_writer.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "console/cp437.hpp"
#include "console/narrow_glyphs.hpp"
#include "console/screen_fold.hpp"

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

// What a terminal without the line-drawing set shows for each letter of it.
char line_fallback(char letter) {
    switch (letter) {
        case 'q':
            return '-';
        case 'x':
            return '|';
        default:
            return '+';
    }
}

}  // namespace

ScreenWriter::ScreenWriter(ScreenStrings strings, Sink sink)
    : strings_(std::move(strings)), sink_(std::move(sink)) {
    prepare_glyphs();
    invalidate();
}

void ScreenWriter::prepare_glyphs() {
    for (int code = 0; code < 256; ++code) {
        Glyph& glyph = glyphs_[static_cast<std::size_t>(code)];
        const auto byte = static_cast<std::uint8_t>(code);
        if (strings_.utf8) {
            const char32_t ch = cp437::to_unicode(byte);
            std::string text;
            cp437::append_utf8(text, ch);
            glyph.length = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 4));
            std::memcpy(glyph.bytes.data(), text.data(), glyph.length);
            glyph.blank = ch == U' ' || ch == U'\u00A0';
            glyph.solid = ch == U'\u2588';
            glyph.look = static_cast<std::uint32_t>(ch);
            continue;
        }
        const NarrowGlyph narrow = narrow_glyph(byte);
        char shown = narrow.ch;
        switch (narrow.kind) {
            case NarrowKind::kAscii:
                glyph.blank = shown == ' ';
                break;
            case NarrowKind::kLineDrawing: {
                const char drawn = strings_.line_drawing[static_cast<unsigned char>(shown) & 0x7F];
                if (drawn != 0 && !strings_.acs_on.empty()) {
                    glyph.line = true;
                    shown = drawn;
                } else {
                    shown = line_fallback(shown);
                }
                break;
            }
            case NarrowKind::kSolid:
            case NarrowKind::kPlaceholder:
                glyph.reversed = true;
                break;
        }
        glyph.bytes[0] = shown;
        glyph.length = 1;
        glyph.look = static_cast<std::uint32_t>(static_cast<unsigned char>(shown)) |
                     (glyph.line ? 0x100U : 0U) | (glyph.reversed ? 0x200U : 0U);
    }
}

Cell ScreenWriter::drawn_as(const Cell& cell) const {
    // Many fonts draw the full block a little short of the cell, which leaves thin seams of
    // background between blocks; on its own colour it is solid in every font.
    if (!strings_.colour || !glyphs_[cell.code].solid) return cell;
    return Cell{cell.code, cell.fg, cell.fg};
}

void ScreenWriter::invalidate() {
    shown_.fill(kUnknownCell);
    must_clear_ = true;
    notice_shown_ = false;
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

void ScreenWriter::queue(std::string_view bytes) {
    append(bytes);
}

bool ScreenWriter::bold_for(std::uint8_t background) const {
    // Without colours the highlighted backgrounds (key bar, control bytes) show in bold.
    return !strings_.colour && background != 0 && background != 7;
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

bool ScreenWriter::can_rewrite(const Cell& cell) const {
    const Glyph& glyph = glyphs_[cell.code];
    if (acs_ != (glyph.line ? 1 : 0) || reversed_ != glyph.reversed) return false;
    if (strings_.colour) return bg_ == cell.bg && (glyph.blank || fg_ == cell.fg);
    return glyph.blank || bold_ == bold_for(cell.bg);
}

void ScreenWriter::append(std::string_view bytes) {
    if (bytes.size() > buffer_.size() - used_) flush();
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

bool ScreenWriter::erases_rest(const Cell* row_cells, int column, const Cell* mirror) const {
    if (strings_.erase_line.empty()) return false;
    // An erase paints the whole rest of the terminal's line, so only where that is the grid's.
    if (strings_.colour && (!strings_.erase_in_background || columns_ != kColumns)) return false;
    const std::uint8_t background = row_cells[column].bg;
    std::size_t changed = 0;
    for (int c = column; c < kColumns; ++c) {
        const Cell& cell = row_cells[c];
        // An erased cell shows the ordinary blank, not the no-break space.
        if (glyphs_[cell.code].look != glyphs_[' '].look) return false;
        if (strings_.colour && cell.bg != background) return false;
        if (!looks_same(mirror[c], cell)) ++changed;
    }
    return changed > strings_.erase_line.size();
}

void ScreenWriter::clear_screen() {
    // The reset first, so the cleared screen takes the user's own background.
    append(strings_.reset);
    append(strings_.clear);
    forget_state();
    if (strings_.reset_ends_acs) acs_ = 0;
    if (!strings_.clear.empty()) line_ = column_ = 0;
    shown_.fill(kUnknownCell);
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

void ScreenWriter::move_to(int line, int column, const Cell* row_cells) {
    if (line_ == line && column_ == column) return;
    if (!strings_.move_in_attributes && (bold_ || reversed_)) set_attributes(false, false);

    enum class Way { kCup, kRewrite, kRight, kReturn, kNewLine };
    const std::string& cup = strings_.cursor_to[static_cast<std::size_t>(line * kColumns + column)];
    Way way = Way::kCup;
    std::size_t best = cup.empty() ? static_cast<std::size_t>(-1) : cup.size();
    const auto consider = [&](Way candidate, std::size_t cost) {
        if (cost < best) {
            best = cost;
            way = candidate;
        }
    };
    // Moving right to `column` from column 0 of the cursor's line.
    const std::string* from_start =
        column == 0 ? nullptr : &strings_.right[static_cast<std::size_t>(column)];
    const bool can_return =
        !strings_.start_of_line.empty() && (from_start == nullptr || !from_start->empty());
    const std::size_t return_cost =
        strings_.start_of_line.size() + (from_start == nullptr ? 0 : from_start->size());

    if (line_ == line && column_ >= 0) {
        if (column_ < column) {
            const std::string& right = strings_.right[static_cast<std::size_t>(column - column_)];
            if (!right.empty()) consider(Way::kRight, right.size());
            if (row_cells != nullptr && column - column_ <= kMostRewritten) {
                std::size_t cost = 0;
                bool fits = true;
                for (int c = column_; c < column && fits; ++c) {
                    fits = can_rewrite(row_cells[c]);
                    cost += glyphs_[row_cells[c].code].length;
                }
                if (fits) consider(Way::kRewrite, cost);
            }
        } else if (can_return) {
            consider(Way::kReturn, return_cost);
        }
    } else if (line_ >= 0 && column_ >= 0 && line == line_ + 1 && can_return &&
               !strings_.down.empty()) {
        consider(Way::kNewLine, return_cost + strings_.down.size());
    }

    switch (way) {
        case Way::kCup:
            append(cup);
            break;
        case Way::kRewrite:
            for (int c = column_; c < column; ++c) {
                const Glyph& glyph = glyphs_[row_cells[c].code];
                append(std::string_view(glyph.bytes.data(), glyph.length));
            }
            break;
        case Way::kRight:
            append(strings_.right[static_cast<std::size_t>(column - column_)]);
            break;
        case Way::kNewLine:
        case Way::kReturn:
            append(strings_.start_of_line);
            if (way == Way::kNewLine) append(strings_.down);
            if (from_start != nullptr) append(*from_start);
            break;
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
    append(std::string_view(glyph.bytes.data(), glyph.length));
    if (guard) append(strings_.margins_on);
    column_ = column + 1;
    // At the right margin the terminals differ in where the cursor is now.
    if (column_ >= columns_) line_ = column_ = -1;
}

void ScreenWriter::update(const CellGrid& grid, int columns, int lines) {
    if (columns != columns_ || lines != lines_) {
        columns_ = columns;
        lines_ = lines;
        must_clear_ = true;
        notice_shown_ = false;
    }
    const Fold fold = fold_for(columns, lines);
    if (fold == Fold::kTooSmall) {
        if (!notice_shown_) {
            clear_screen();
            const std::string notice = too_small_notice(columns, lines, strings_.utf8);
            append(notice);
            // The notice may have wrapped; cup puts the cursor back at its start.
            line_ = column_ = -1;
            move_to(0, 0, nullptr);
            notice_shown_ = true;
            must_clear_ = true;
        }
        flush();
        return;
    }
    if (must_clear_) clear_screen();
    notice_shown_ = false;

    const bool prompt = prompt_line_in_use(grid);
    const int shown_lines = std::min(lines, kRows);
    std::array<Cell, kColumns> want{};
    for (int line = 0; line < shown_lines; ++line) {
        const int row = row_on_line(fold, line, prompt);
        if (row == 0) continue;
        Cell* mirror = &shown_[static_cast<std::size_t>(line * kColumns)];
        for (int column = 0; column < kColumns; ++column) {
            want[static_cast<std::size_t>(column)] = drawn_as(grid.at(column + 1, row));
        }
        for (int column = 0; column < kColumns; ++column) {
            const Cell& cell = want[static_cast<std::size_t>(column)];
            if (looks_same(mirror[column], cell)) continue;
            if (buffer_.size() - used_ < kCellRoom) flush();
            move_to(line, column, want.data());
            if (erases_rest(want.data(), column, mirror)) {
                // Only blanks from here on: one erase instead of writing each of them.
                set_attributes(bold_, false);
                if (strings_.colour && bg_ != cell.bg) {
                    append(strings_.background[cell.bg & 7]);
                    bg_ = cell.bg;
                }
                append(strings_.erase_line);
                std::copy(want.begin() + column, want.end(), mirror + column);
                break;
            }
            put_cell(line, column, cell);
            mirror[column] = cell;
        }
    }
    int cursor_line = line_of_row(fold, grid.cursor_row(), prompt);
    if (cursor_line < 0) cursor_line = shown_lines - 1;
    const int cursor_row = row_on_line(fold, cursor_line, prompt);
    if (cursor_row == 0) {
        move_to(cursor_line, grid.cursor_column() - 1, nullptr);
    } else {
        // The line is drawn by now, so its cells are what the terminal shows there.
        for (int column = 0; column < kColumns; ++column) {
            want[static_cast<std::size_t>(column)] = drawn_as(grid.at(column + 1, cursor_row));
        }
        move_to(cursor_line, grid.cursor_column() - 1, want.data());
    }
    flush();
}

}  // namespace console
