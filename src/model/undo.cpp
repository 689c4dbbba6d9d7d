// The undo list on two rings made once: one of steps, one of the cells they kept.
#include "model/undo.hpp"

#include <cassert>
#include <new>
#include <type_traits>

namespace morvant {

// The rings are made at the first step, for overwrite: they are left as the system gave them,
// and no page is written (and so none is made resident) before a step reaches it. A viewer
// who never edits never has them.
bool UndoList::make_rings() {
    static_assert(std::is_trivially_default_constructible_v<Step> &&
                  std::is_trivially_default_constructible_v<Cell>);
    if (cells_ring_) return true;
    steps_ring_.reset(new (std::nothrow) Step[kUndoSteps]);
    cells_ring_.reset(new (std::nothrow) Cell[kCellRing]);
    if (steps_ring_ && cells_ring_) return true;
    steps_ring_.reset();
    cells_ring_.reset();
    return false;
}

void UndoList::begin_step(const UndoCursor& where) {
    // Without memory for the rings the key still edits, as a step that fell off at once: it
    // cannot be undone, and the page stays changed whatever is undone.
    if (!make_rings()) {
        open_ = false;
        reaches_back_ = false;
        return;
    }
    if (steps_ == kUndoSteps) drop_oldest();
    // With nothing held the cells start again at the ring's start, so a list cleared by
    // each save keeps to the same few pages of it.
    if (steps_ == 0) cells_begin_ = 0;
    Step& step = steps_ring_[(oldest_ + steps_) % kUndoSteps];
    step.first_cell = (cells_begin_ + cells_used_) % kCellRing;
    step.cells = 0;
    step.row = where.row;
    step.col = where.col;
    step.hex_pos = where.hex_pos;
    ++steps_;
    kept_.reset();
    open_ = true;
}

void UndoList::keep_cell(const PageRows& bytes, const PageRows& present, int cell) {
    assert(cell >= 0 && cell < kBufferCells);
    const auto index = static_cast<std::size_t>(cell);
    if (!open_ || kept_.test(index)) return;
    kept_.set(index);
    // A step keeps each cell once, and the ring has room for every cell of each step.
    Step& step = steps_ring_[(oldest_ + steps_ - 1) % kUndoSteps];
    cells_ring_[(cells_begin_ + cells_used_) % kCellRing] = {
        static_cast<std::uint16_t>(cell), cell_at(bytes, cell), cell_at(present, cell)};
    ++cells_used_;
    ++step.cells;
}

void UndoList::keep_cells(const PageRows& bytes, const PageRows& present, int first, int count) {
    for (int cell = first; cell < first + count && cell < kBufferCells; ++cell) {
        keep_cell(bytes, present, cell);
    }
}

std::optional<UndoCursor> UndoList::undo(PageRows& bytes, PageRows& present) {
    open_ = false;
    if (steps_ == 0) return std::nullopt;
    const Step& step = steps_ring_[(oldest_ + steps_ - 1) % kUndoSteps];
    for (std::size_t i = 0; i < step.cells; ++i) {
        const Cell& kept = cells_ring_[(step.first_cell + i) % kCellRing];
        cell_at(bytes, kept.index) = kept.byte;
        cell_at(present, kept.index) = kept.present;
    }
    cells_used_ -= step.cells;
    --steps_;
    return UndoCursor{step.row, step.col, step.hex_pos};
}

void UndoList::clear() {
    oldest_ = 0;
    steps_ = 0;
    cells_begin_ = 0;
    cells_used_ = 0;
    open_ = false;
    reaches_back_ = true;
}

void UndoList::drop_oldest() {
    const Step& step = steps_ring_[oldest_];
    cells_begin_ = (cells_begin_ + step.cells) % kCellRing;
    cells_used_ -= step.cells;
    oldest_ = (oldest_ + 1) % kUndoSteps;
    --steps_;
    reaches_back_ = false;
}

}  // namespace morvant
