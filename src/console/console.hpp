// The console services the editor calls, over a cell grid and a backend.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "console/backend.hpp"
#include "console/cell_grid.hpp"
#include "console/key.hpp"
#include "system/text.hpp"

namespace console {

/// Thrown by the key reads when no more keys are to be taken: the keyboard is gone, or a
/// signal ends the run. Every prompt and dialog unwinds through it without acting.
class InputClosed : public std::exception {
  public:
    const char* what() const noexcept override { return "input closed"; }
};

/// An entry buffer of the dialogs: 79 characters and a closing zero byte.
using Text = sys::Text;

/// What the console reads a key for: a key for the key loop or a dialog's question, a
/// dialog's word, or the answer to the save prompt typed on the cursor's row.
enum class Reading { kKey, kWord, kAnswer };

/// What a key typed while the screen cannot be seen (the terminal is too small for it)
/// becomes, by what it is read for: the key itself, another key that stands for it, or none,
/// which refuses it with the beep. The editor says which keys the user still knows the use of.
using HiddenKeyRule = std::optional<Key> (*)(Key key, Reading reading);

class Console {
  public:
    explicit Console(Backend& backend) : backend_(backend) {}

    /// The screen as it stands, for tests to read; the editor writes only through the
    /// operations below, and the backend is handed the grid when it presents it.
    const CellGrid& grid() const { return grid_; }

    void set_text_colour(int colour) { grid_.set_text_colour(colour); }
    void set_background(int colour) { grid_.set_background(colour); }
    /// Places the cursor at `column` 1..80, `row` 1..25; off the screen it is ignored.
    void place_cursor(int column, int row) { grid_.place_cursor(column, row); }
    /// Writes text at the cursor in the current colours.
    void write_text(std::string_view text);
    /// Writes `count` blanks at the cursor in the current colours.
    void write_blanks(int count) {
        for (int i = 0; i < count; ++i) grid_.put(' ');
    }
    /// Draws `code` as its glyph at the cursor in the current colours, also the codes that
    /// write_text acts on (7, 8, 10, 13).
    void draw_glyph(std::uint8_t code) { grid_.draw(code); }
    /// Writes printf-formatted text at the cursor in the current colours.
    void write_format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// Every cell blank in the current colours, the cursor at column 1, row 1.
    void clear_screen() { grid_.clear(); }
    /// The row (1..25) that a terminal one line short of the screen leaves out: one that holds
    /// nothing the user must see now.
    void leave_out_row(int row) { grid_.set_row_left_out(row); }

    /// Sets the rule for keys typed while the screen cannot be seen; until one is set, every
    /// such key is refused.
    void set_hidden_key_rule(HiddenKeyRule rule) { hidden_key_rule_ = rule; }

    /// Waits for a key without echo and gives it whole, an extended key as its scan code, or
    /// a paste's start (read_pasted gives what it holds). What is left of a paste the caller
    /// did not read is dropped first. Throws InputClosed.
    Key read_key();
    /// The next character of the paste that read_key() gave: its code page 437 code (0..255),
    /// kForeignKey for one that code page 437 has not, or kPasteEnd once the paste is over.
    /// Throws InputClosed.
    int read_pasted();
    /// Drops what is left of the paste read_key() gave.
    void drop_paste();
    /// Reads one word with echo into `word` (which the caller has zeroed); Escape gives an
    /// empty word. The key that ends the word is consumed. A paste is typed into the word as
    /// its characters would be, and what follows the character that ended the word is dropped;
    /// characters the word has no room for are left out, with one beep.
    void read_word(Text& word);
    /// Reads an answer line with echo from the cursor, at most `limit` characters of it, and
    /// gives its first character, or '\n' for an empty line. Only Enter ends the line (Escape
    /// is one of its characters); the Enter is consumed. A paste is dropped: an answer must be
    /// typed.
    int read_answer(int limit);
    /// Reads a line with echo into `line`, going on from what it holds already: every ordinary
    /// key is one of its characters, blanks included, but Enter, which ends it, Escape, which
    /// empties it and ends it, and Backspace, which takes back the last one. The extended key
    /// `ending_scan_code` ends it too; other extended keys do nothing. Gives the key that ended
    /// it, which is consumed. A paste is typed into the line as its characters would be, and
    /// what follows an Enter or Escape in it is dropped; characters the line has no room for are
    /// left out, with one beep.
    Key read_line(Text& line, int ending_scan_code);

    /// Without waiting, while the editor works: takes the keys typed meanwhile and keeps them,
    /// in order, for the key reads that follow; gives true when the user asked to stop the
    /// work (Escape or Ctrl+C, taken out, but inside a paste; or the keyboard is gone). Keys beyond
    /// the room kept for them wait in the backend, unseen. Throws InputClosed when a signal ends
    /// the run.
    bool stop_asked();

    /// Has the terminal show the whole screen again when it next shows it, after something
    /// else wrote over it; the screen itself stays as it is.
    void repaint() { backend_.repaint(); }

    /// The refusal of a key: the terminal's bell, then half a second in which no key is
    /// taken (the keys typed meanwhile wait, in order). The screen is shown first, so the wait
    /// shows what the key left. No wait once a signal ends the run. A key that was typed before
    /// the last beep began shares that beep: no second bell, no second wait.
    void beep();

    /// Writes `text` to standard output; gives whether all of it was written.
    static bool print(std::string_view text);

    /// The screen as it stands, with its cursor and current colours, to be put back by
    /// restore() once a screen drawn over it (the help) has gone.
    CellGrid snapshot() const { return grid_; }
    /// Puts back a screen that snapshot() took, cell for cell, the cursor and the colours too;
    /// the terminal is sent only the cells that differ from what it shows.
    void restore(const CellGrid& saved) { grid_ = saved; }

    /// Shows the screen as it stands now, without waiting for a key (progress during work).
    void present() { backend_.present(grid_); }
    /// Shows the screen the run ends with; no key is read after it.
    void present_last() { backend_.present_last(grid_); }

  private:
    /// The next key from the backend, read for `reading`, with characters foreign to the
    /// keyboard and keys that cannot be taken now refused.
    int next_key(Reading reading);
    /// What `key`, typed behind the too-small notice and read for `reading`, becomes by the
    /// rule: a key, or the refusal that beeps when it is read.
    int behind_notice(int key, Reading reading) const;
    /// The next key as it came: one taken early first, else the backend's.
    int take_key();

    static constexpr std::size_t kHeldKeys = 256;

    Backend& backend_;
    CellGrid grid_;
    HiddenKeyRule hidden_key_rule_ = nullptr;
    // Keys typed while the editor worked, taken early (and decided, behind the too-small
    // notice, as they were taken): the key reads give them first.
    std::array<int, kHeldKeys> held_{};
    std::size_t held_first_ = 0;
    std::size_t held_count_ = 0;
    bool pasting_ = false;        // read_key() gave a paste whose end has not been read yet
    bool holding_paste_ = false;  // the last key taken early lies inside a paste
};

}  // namespace console
