// What differs between a real terminal and a test: presenting the grid, keys, bell and wait.
#pragma once

#include "console/cell_grid.hpp"

namespace console {

/// read_key() result: the keyboard has no more keys (a hangup, a closed terminal, a spent script).
inline constexpr int kEndOfInput = -1;
/// read_key() result: a character that code page 437 has no code for.
inline constexpr int kForeignKey = -2;
/// waiting_key() result: no key has been typed that is not taken yet.
inline constexpr int kNoWaitingKey = -4;
/// read_key() result: a paste begins (the terminal marked it); read_key() gives its
/// characters (1..255, or kForeignKey) until kPasteEnd, never a key of its own in between.
inline constexpr int kPasteBegin = -5;
/// read_key() result: the paste is over; keys follow as typed.
inline constexpr int kPasteEnd = -6;
/// read_key() result flag: an extended key, kExtended | its PC scan code.
inline constexpr int kExtended = 0x100;

/// PC scan codes of the extended keys.
namespace scan {
/// Alt+Backspace.
inline constexpr int kAltBackspace = 0x0E;
inline constexpr int kF1 = 0x3B;
inline constexpr int kF2 = 0x3C;
inline constexpr int kF3 = 0x3D;
inline constexpr int kF4 = 0x3E;
inline constexpr int kF5 = 0x3F;
inline constexpr int kF6 = 0x40;
inline constexpr int kF7 = 0x41;
inline constexpr int kF8 = 0x42;
inline constexpr int kF9 = 0x43;
inline constexpr int kF10 = 0x44;
inline constexpr int kHome = 0x47;
inline constexpr int kUp = 0x48;
inline constexpr int kPgUp = 0x49;
inline constexpr int kLeft = 0x4B;
inline constexpr int kRight = 0x4D;
inline constexpr int kEnd = 0x4F;
inline constexpr int kDown = 0x50;
inline constexpr int kPgDn = 0x51;
inline constexpr int kInsert = 0x52;
inline constexpr int kDelete = 0x53;
inline constexpr int kF11 = 0x85;
inline constexpr int kF12 = 0x86;
}  // namespace scan

/// The device side of the console.
class Backend {
  public:
    virtual ~Backend() = default;
    /// Shows the grid; called before every blocking wait, so it sends only what changed.
    virtual void present(const CellGrid& grid) = 0;
    /// Shows the grid the run ends with: no key is read after it. A terminal may hold it back
    /// and send it with what gives the terminal back, in one write.
    virtual void present_last(const CellGrid& grid) { present(grid); }
    /// Blocks until the next key: 1..255 for an ordinary key, kExtended | scan code for an
    /// extended one, kForeignKey, kEndOfInput, or a paste from kPasteBegin to kPasteEnd.
    virtual int read_key() = 0;
    /// Without waiting: the next key when one has been typed whole (as read_key() gives it),
    /// else kNoWaitingKey. A long piece of work asks it to see the keys typed meanwhile.
    virtual int waiting_key() { return kNoWaitingKey; }
    /// Whether the screen could not be seen when the key read_key() or waiting_key() gave
    /// last was typed: the terminal was too small for it, so the user could not know what the
    /// key would do.
    virtual bool too_small() const { return false; }
    /// Sends the whole screen again at the next present: the terminal no longer shows what was
    /// sent (another program wrote over it). What the grid holds is unchanged.
    virtual void repaint() {}
    /// Sounds the bell.
    virtual void bell() = 0;
    /// Waits `milliseconds`; keys typed meanwhile are kept, in order. Returns early when the
    /// keyboard is gone or a signal ends the run.
    virtual void wait(int milliseconds) = 0;
    /// Whether the key read_key() gave last had come already when the last wait() began: a
    /// key typed ahead of a beep, which shares that beep.
    virtual bool key_came_before_wait() const { return false; }
};

}  // namespace console
