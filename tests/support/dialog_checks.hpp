// Checks shared by the dialog tests: the info box and its colours, and readable case names.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/cell_grid.hpp"
#include "screen/layout.hpp"
#include "support/case_names.hpp"

namespace morvant::testing {

inline const std::string kBlankBoxRow(60, ' ');

/// The info box, rows 20..22 from column 20, holds nothing but blanks.
inline void expect_blank_box(const console::CellGrid& grid) {
    for (int row = 20; row <= 22; ++row) EXPECT_EQ(grid.codes(20, row, 60), kBlankBoxRow) << row;
}

/// The cell is written in the dialogs' magenta on light grey.
inline void expect_magenta_on_grey(const console::CellGrid& grid, int column, int row) {
    EXPECT_EQ(grid.at(column, row).fg, layout::colour::kMagenta) << column << "," << row;
    EXPECT_EQ(grid.at(column, row).bg, layout::colour::kLightGrey) << column << "," << row;
}

}  // namespace morvant::testing
