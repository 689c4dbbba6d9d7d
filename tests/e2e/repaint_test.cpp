// Bringing the terminal back in line after something else wrote over the editor's screen:
// Ctrl+L in hex mode, and a continue after a stop.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "e2e_support.hpp"
#include "pty_session.hpp"
#include "terminal_keys.hpp"

namespace e2e {
namespace {

const KeyMap& keys() {
    return xterm_keys();
}

constexpr const char* kKernelMessage =
    "\r\n[   42.123456] I/O error, dev sda, sector 2048 op 0x0:(READ)\r\n";

// A kernel message written over the page (an I/O error on the console) stays until Ctrl+L,
// which in hex mode beeps and has the terminal show the whole screen again; in character mode
// it is the byte 12.
TEST(Repaint, CtrlLInHexModeSendsTheWholeScreenAgain) {
    TempDir dir;
    dir.write("fixture.bin", startup_fixture());
    PtySession s(editor_options(dir, "fixture.bin"));
    ASSERT_TRUE(wait_started(s)) << s.dump();
    const Snapshot before = take_snapshot(s.screen());
    s.write_to_screen(kKernelMessage);
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(4).find("I/O error") != std::string::npos; }))
        << s.dump();

    s.send("\x0c");
    EXPECT_TRUE(s.wait_until([&] {
        return s.screen().bells() == 1 && snapshot_difference(before, s.screen()).empty();
    })) << snapshot_difference(before, s.screen());
    EXPECT_EQ(s.cursor(), std::make_pair(15, 3));

    s.send(keys().f[3] + "\x0c");
    EXPECT_TRUE(s.wait_until([&] { return s.text(15, 3, 2) == "0C"; })) << s.dump();
    s.send(keys().f[2]);
    std::string saved = startup_fixture();
    saved[0] = 12;
    EXPECT_TRUE(s.wait_until([&] { return read_file(dir.file("fixture.bin")) == saved; }));
    expect_f10_leaves(s, keys());
}

// On a terminal without an alternate screen (the Linux console), what the shell wrote while
// the editor was stopped is on its screen: the continue sends the whole screen again.
TEST(Repaint, AContinueAfterAStopSendsTheWholeScreen) {
    TempDir dir;
    dir.write("fixture.bin", startup_fixture());
    PtyOptions options = with_term(editor_options(dir, "fixture.bin"), "linux");
    PtySession s(options);
    ASSERT_TRUE(wait_started(s)) << s.dump();
    const Snapshot before = take_snapshot(s.screen());
    s.kill(SIGTSTP);
    ASSERT_TRUE(s.wait_stopped()) << s.dump();
    s.write_to_screen("\x1b[H[1]+  Stopped                 morvant fixture.bin\r\n$ fg\r\n");
    s.kill(SIGCONT);
    ASSERT_TRUE(s.wait_continued());
    EXPECT_TRUE(s.wait_until([&] { return snapshot_difference(before, s.screen()).empty(); }))
        << snapshot_difference(before, s.screen());
    EXPECT_EQ(s.cursor(), std::make_pair(15, 3));
    s.send("\x1b[21~");
    ASSERT_TRUE(s.wait_exit().has_value()) << s.dump();
}

}  // namespace
}  // namespace e2e
