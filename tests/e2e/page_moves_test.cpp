// Page moves in a real terminal: every cell of the screen after each PgDn and PgUp over pages
// of random bytes, control bytes, full blocks and absent cells among them.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "e2e_support.hpp"
#include "pty_session.hpp"
#include "terminal_keys.hpp"

namespace e2e {
namespace {

TEST(PageMoves, EveryCellIsRightAfterEachMove) {
    std::mt19937 random(2026);
    // Three whole pages and a part of a fourth, so the last page ends in absent cells.
    std::string content(3 * 256 + 100, '\0');
    for (char& byte : content) byte = static_cast<char>(random() & 0xFF);
    TempDir dir;
    dir.write("random.bin", content);
    PtySession s(editor_options(dir, "random.bin"));
    ASSERT_TRUE(wait_started(s)) << s.dump();
    const KeyMap& keys = xterm_keys();
    const std::pair<const std::string&, int> moves[] = {{keys.page_down, 1}, {keys.page_down, 2},
                                                        {keys.page_down, 3}, {keys.page_up, 2},
                                                        {keys.page_up, 1},   {keys.page_up, 0}};
    for (const auto& [key, page] : moves) {
        s.send(key);
        const ExpectedScreen expected = page_screen("random.bin", content, page);
        EXPECT_TRUE(s.wait_until([&] {
            return compare_screen(s.screen(), expected, Palette::kVga256).empty() &&
                   s.cursor() == std::make_pair(15, 3);
        })) << "page "
            << page << "\n"
            << compare_screen(s.screen(), expected, Palette::kVga256) << s.dump();
    }
    expect_f10_leaves(s, keys);
}

}  // namespace
}  // namespace e2e
