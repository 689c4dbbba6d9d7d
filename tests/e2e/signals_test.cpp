// What happens to the terminal and the file when the editor is signalled, stopped or loses
// its terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <ostream>
#include <string>

#include "e2e_support.hpp"
#include "pty_session.hpp"
#include "terminal_keys.hpp"

namespace e2e {
namespace {

const KeyMap& keys() {
    return xterm_keys();
}

constexpr const char* kContent = "abcdef";
constexpr const char* kSaved = "Abcdef";

// Saves one edit with F2, then makes another that stays unsaved.
void edit_saved_then_unsaved(PtySession& s) {
    s.send("41" + keys().f[2] + "5");
    ASSERT_TRUE(s.wait_until([&] { return s.text(15, 3, 5) == "41 52"; })) << s.dump();
    ASSERT_TRUE(s.wait_until([&] { return s.cursor() == std::make_pair(19, 3); })) << s.dump();
}

struct SignalCase {
    int sig;
    bool unsaved;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << sigabbrev_np(c.sig) << (c.unsaved ? " with unsaved edits" : "");
}

std::string signal_case_name(const ::testing::TestParamInfo<SignalCase>& info) {
    std::string name = sigabbrev_np(info.param.sig);
    return name + (info.param.unsaved ? "_WithUnsavedEdits" : "_Clean");
}

class Signal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signal, RestoresTheTerminalKeepsTheFileAndExits128PlusSignal) {
    const SignalCase& c = GetParam();
    TempDir dir;
    dir.write("data.bin", kContent);
    PtySession s(editor_options(dir, "data.bin"));
    ASSERT_TRUE(wait_started(s)) << s.dump();
    if (c.unsaved) edit_saved_then_unsaved(s);

    s.kill(c.sig);
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << "still running after the signal\n" << s.dump();
    EXPECT_TRUE(status->exited_with(128 + c.sig))
        << status->describe() << "\nstderr: " << s.stderr_text();
    EXPECT_FALSE(s.alt_screen()) << "the alternate screen is left";
    EXPECT_TRUE(same_modes(s.termios_before(), s.termios_now()))
        << describe_mode_difference(s.termios_before(), s.termios_now());
    EXPECT_EQ(read_file(dir.file("data.bin")), c.unsaved ? kSaved : kContent);
    if (c.unsaved) {
        EXPECT_NE(s.stderr_text().find("unsaved changes"), std::string::npos) << s.stderr_text();
    } else {
        EXPECT_EQ(s.stderr_text().find("unsaved changes"), std::string::npos) << s.stderr_text();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Signal,
                         ::testing::Values(SignalCase{SIGTERM, false}, SignalCase{SIGTERM, true},
                                           SignalCase{SIGHUP, false}, SignalCase{SIGHUP, true},
                                           SignalCase{SIGINT, false}, SignalCase{SIGINT, true},
                                           SignalCase{SIGQUIT, false}, SignalCase{SIGQUIT, true},
                                           SignalCase{SIGSEGV, false}, SignalCase{SIGSEGV, true},
                                           SignalCase{SIGABRT, false}, SignalCase{SIGABRT, true}),
                         signal_case_name);

TEST(JobControl, StopRestoresTheTerminalAndContinueRedraws) {
    TempDir dir;
    dir.write("data.bin", kContent);
    PtySession s(editor_options(dir, "data.bin"));
    ASSERT_TRUE(wait_started(s)) << s.dump();
    edit_saved_then_unsaved(s);
    const Snapshot before = take_snapshot(s.screen());
    const auto cursor = s.cursor();

    s.kill(SIGTSTP);
    ASSERT_TRUE(s.wait_stopped()) << "not stopped by SIGTSTP\n" << s.dump();
    EXPECT_FALSE(s.alt_screen()) << "the alternate screen is left before the stop";
    EXPECT_TRUE(same_modes(s.termios_before(), s.termios_now()))
        << describe_mode_difference(s.termios_before(), s.termios_now());

    s.kill(SIGCONT);
    EXPECT_TRUE(s.wait_continued());
    EXPECT_TRUE(s.wait_until([&] {
        return s.alt_screen() && snapshot_difference(before, s.screen()).empty();
    })) << snapshot_difference(before, s.screen());
    EXPECT_EQ(s.cursor(), cursor);

    // Still the same editor: the unsaved edit is asked about.
    s.send(keys().f[10]);
    ASSERT_TRUE(s.wait_for_text(24, "Save changes? (y/n/E):")) << s.dump();
    s.send("n\r");
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_TRUE(status->exited_with(0)) << status->describe();
    EXPECT_EQ(read_file(dir.file("data.bin")), kSaved);
}

TEST(LostTerminal, ClosingTheMasterEndsTheEditorPromptly) {
    TempDir dir;
    dir.write("data.bin", kContent);
    PtySession s(editor_options(dir, "data.bin"));
    ASSERT_TRUE(wait_started(s)) << s.dump();
    edit_saved_then_unsaved(s);

    // The shell-like parent does not pass the hangup on: the editor must notice the closed
    // input by itself.
    s.close_master();
    const auto status = s.wait_exit(std::chrono::milliseconds(2000));
    ASSERT_TRUE(status.has_value()) << "still running with its terminal gone";
    EXPECT_TRUE(status->exited_with(128 + SIGHUP)) << status->describe();
    EXPECT_EQ(read_file(dir.file("data.bin")), kSaved);
    EXPECT_NE(s.stderr_text().find("unsaved changes"), std::string::npos) << s.stderr_text();
}

}  // namespace
}  // namespace e2e
