// The undo list: what each typed key changed in the page, so it can be put back, the latest
// first.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "model/page_rows.hpp"

namespace morvant {

/// Where a key found the cursor, to put it back there.
struct UndoCursor {
    std::int16_t row = 0;
    std::int16_t col = 0;
    std::int16_t hex_pos = 0;
};

/// The steps since the page was loaded or saved, each the cells one key changed (a hex digit,
/// a character, a whole number entry, a whole paste) with their old bytes and presence. Holds
/// the last kUndoSteps steps; older ones fall off. Its storage is made once, at the first step,
/// and no later step allocates; memory the steps never reach is never touched.
class UndoList {
  public:
    /// The steps the list keeps at least.
    static constexpr std::size_t kUndoSteps = 1024;

    /// Opens a step for a key about to change the page, which found the cursor at `where`.
    void begin_step(const UndoCursor& where);
    /// Keeps cell `cell`'s (0..271) byte and presence as they are now, before the open step's
    /// key changes them. A cell kept already in the same step keeps its first, older state.
    void keep_cell(const PageRows& bytes, const PageRows& present, int cell);
    /// Keeps the `count` cells from `first` on, as keep_cell each.
    void keep_cells(const PageRows& bytes, const PageRows& present, int first, int count);

    /// Undoes the latest step: puts its cells' bytes and presence back and gives the cursor
    /// it found; nothing (and no change) when no step is left.
    std::optional<UndoCursor> undo(PageRows& bytes, PageRows& present);

    /// Forgets every step: the page was saved or loaded, and is as the file holds it.
    void clear();

    /// Whether no step is left to undo.
    bool empty() const { return steps_ == 0; }
    /// How many steps can be undone.
    std::size_t size() const { return steps_; }
    /// Whether undoing every step left brings the page back to what was loaded or saved: no
    /// step has fallen off since. When it has, the page stays changed whatever is undone.
    bool reaches_back() const { return reaches_back_; }
    /// Whether the page holds nothing that was changed since it was loaded or saved, as far
    /// as the list knows: no step left, and none fell off.
    bool at_load() const { return steps_ == 0 && reaches_back_; }

  private:
    // Without default values, as Cell: the rings are made without writing to them, so their
    // pages stay untouched until a step reaches them.
    struct Step {
        std::size_t first_cell;  // where its cells start in the ring of cells
        std::uint16_t cells;
        std::int16_t row;  // where the key found the cursor
        std::int16_t col;
        std::int16_t hex_pos;
    };
    struct Cell {
        std::uint16_t index;  // in the page buffer, 0..271
        std::uint8_t byte;
        std::uint8_t present;
    };
    // At most every cell of the page in each step.
    static constexpr std::size_t kCellRing = kUndoSteps * kBufferCells;

    bool make_rings();
    void drop_oldest();

    std::unique_ptr<Step[]> steps_ring_;
    std::unique_ptr<Cell[]> cells_ring_;
    std::size_t oldest_ = 0;          // the ring index of the oldest step
    std::size_t steps_ = 0;           // steps held
    std::size_t cells_begin_ = 0;     // the ring index of the oldest step's first cell
    std::size_t cells_used_ = 0;      // cells held
    std::bitset<kBufferCells> kept_;  // the cells the open step kept
    bool open_ = false;               // whether the latest step takes cells
    bool reaches_back_ = true;
};

}  // namespace morvant
