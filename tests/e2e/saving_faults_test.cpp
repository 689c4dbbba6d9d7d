// Saves in a real terminal that fail part way (a file size limit, a full file system) or run
// beside another program's writes: a failed save beeps, leaves the file as it was and keeps
// the edits; a save writes nothing but the user's edits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "e2e_support.hpp"
#include "pty_session.hpp"
#include "terminal_keys.hpp"

namespace e2e {
namespace {

const KeyMap& keys() {
    return xterm_keys();
}

// The status line's 10 columns for `value`.
std::string status_text(const std::string& value) {
    return value + std::string(10 - value.size(), ' ');
}

// F4 to `address`, waiting until the status line shows the cursor there.
void go_to(PtySession& s, const std::string& address) {
    s.send(keys().f[4]);
    ASSERT_TRUE(s.wait_for_text(20, "GO TO ADDRESS")) << s.dump();
    s.send(address + "\r");
    ASSERT_TRUE(s.wait_until([&] { return s.text(9, 21, 10) == status_text(address); }))
        << s.dump();
}

// Types `digits` in hex mode and waits until the pair at screen column `col`, row `row` shows
// them.
void type_hex(PtySession& s, const std::string& digits, int col, int row) {
    s.send(digits);
    ASSERT_TRUE(s.wait_until([&] { return s.text(col, row, 2) == digits; })) << s.dump();
}

// F2 on a save that must fail: waits for its beep.
void expect_failed_save(PtySession& s) {
    const int bells = s.screen().bells();
    s.send(keys().f[2]);
    ASSERT_TRUE(s.wait_until([&] { return s.screen().bells() > bells; }))
        << "the beep of a failed save\n"
        << s.dump();
}

TEST(FailedSave, CrossingTheFileSizeLimitBeepsAndKeepsTheEdit) {
    TempDir dir;
    const std::string content = pattern_bytes(1024);
    dir.write("data.bin", content);
    PtyOptions options = editor_options(dir, "data.bin");
    options.file_size_limit = 1024;  // what `ulimit -f 2` sets
    PtySession s(options);
    ASSERT_TRUE(wait_started(s)) << s.dump();
    go_to(s, "1024");
    type_hex(s, "41", 15, 3);
    expect_failed_save(s);
    EXPECT_EQ(read_file(dir.file("data.bin")), content);
    EXPECT_EQ(s.text(15, 3, 2), "41") << "the edit is still shown";
    expect_f10_asks_then_leaves(s, keys());
    EXPECT_EQ(read_file(dir.file("data.bin")), content);
}

TEST(FailedSave, SizeLimitBetweenTwoRunsLeavesTheFileAsItWas) {
    TempDir dir;
    const std::string content = pattern_bytes(1000);
    dir.write("data.bin", content);
    PtyOptions options = editor_options(dir, "data.bin");
    // The edit at 768 goes through; of "abcd" typed at 1000 only "ab" fits below the limit.
    options.file_size_limit = 1002;
    PtySession s(options);
    ASSERT_TRUE(wait_started(s)) << s.dump();
    go_to(s, "768");
    type_hex(s, "41", 15, 3);
    // Character mode, row 14, byte column 8: address 768 + 232 = 1000, the file's end.
    s.send(keys().f[3]);
    for (int i = 0; i < 14; ++i) s.send(keys().down);
    s.send(keys().home);
    for (int i = 0; i < 8; ++i) s.send(keys().right);
    ASSERT_TRUE(s.wait_until([&] { return s.text(9, 21, 10) == status_text("1000"); })) << s.dump();
    s.send("abcd");
    ASSERT_TRUE(s.wait_until([&] { return s.text(64 + 8, 14 + 3, 4) == "abcd"; })) << s.dump();
    expect_failed_save(s);
    EXPECT_EQ(read_file(dir.file("data.bin")), content) << "byte for byte, and its length";
    expect_f10_asks_then_leaves(s, keys());
    EXPECT_EQ(read_file(dir.file("data.bin")), content);
}

// A small tmpfs of the test's own: mounted in a mount namespace of this test process (as
// root, or as the root of a new user namespace), unmounted when it goes.
class SmallTmpfs {
  public:
    explicit SmallTmpfs(const std::string& path) : path_(path) {
        if (::mkdir(path.c_str(), 0700) != 0) {
            why_ = std::string("mkdir: ") + std::strerror(errno);
            return;
        }
        if (!own_mount_namespace()) return;
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") != 0) {
            why_ = std::string("mount: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    /// Why no file system could be mounted.
    const std::string& why() const { return why_; }

  private:
    bool own_mount_namespace() {
        if (::unshare(CLONE_NEWNS) == 0) return true;
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            why_ = std::string("neither root nor an unprivileged user namespace: ") +
                   std::strerror(errno);
            return false;
        }
        const std::string uid_map = "0 " + std::to_string(uid) + " 1";
        const std::string gid_map = "0 " + std::to_string(gid) + " 1";
        if (!write_text("/proc/self/setgroups", "deny") ||
            !write_text("/proc/self/uid_map", uid_map) ||
            !write_text("/proc/self/gid_map", gid_map)) {
            why_ = "the user namespace's id maps could not be written";
            return false;
        }
        return true;
    }
    static bool write_text(const char* file, const std::string& text) {
        const int fd = ::open(file, O_WRONLY);
        if (fd < 0) return false;
        const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return ok;
    }

    std::string path_;
    std::string why_;
    bool mounted_ = false;
};

// Writes zeros to a new file in `folder` until the file system has no room left.
void fill_up(const std::string& folder) {
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, '\0');
    for (std::size_t size : {std::size_t{4096}, std::size_t{1}}) {
        while (::write(fd, block.data(), size) > 0) {
        }
        ASSERT_EQ(errno, ENOSPC);
    }
    ::close(fd);
}

TEST(FailedSave, AFullFileSystemUnderTheLookAheadRowLeavesTheFileAsItWas) {
    TempDir dir;
    const std::string folder = dir.path() + "/small";
    SmallTmpfs fs(folder);
    if (!fs.mounted()) GTEST_SKIP() << "no tmpfs of our own: " << fs.why();

    // Page 3840's look-ahead row (4096..4111) lies in a hole that a full file system cannot
    // fill; the page itself lies in the file's first, allocated block.
    const std::string path = folder + "/data.bin";
    const std::string block = pattern_bytes(4096);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, block.data(), block.size(), 0), 4096);
    ASSERT_EQ(::pwrite(fd, block.data(), block.size(), 8192), 4096);
    fill_up(folder);
    ASSERT_EQ(::pwrite(fd, "x", 1, 4096), -1) << "the hole must not be writable";
    ASSERT_EQ(errno, ENOSPC);
    ::close(fd);
    const std::string content = read_file(path);
    ASSERT_EQ(content.size(), 12288u);

    PtyOptions options = editor_options(dir, "data.bin");
    options.cwd = folder;
    PtySession s(options);
    ASSERT_TRUE(wait_started(s)) << s.dump();
    go_to(s, "3840");
    type_hex(s, "41", 15, 3);
    // The integer at row 15, byte column 15 puts its second byte into the look-ahead row.
    s.send(keys().up + keys().end);
    ASSERT_TRUE(s.wait_until([&] { return s.text(9, 21, 10) == status_text("4095"); })) << s.dump();
    s.send(keys().f[7]);
    ASSERT_TRUE(s.wait_for_text(21, "type (I/R):")) << s.dump();
    s.send("I");
    ASSERT_TRUE(s.wait_for_text(22, "number: ")) << s.dump();
    s.send("4660\r");
    ASSERT_TRUE(s.wait_until([&] { return s.text(60, 18, 2) == "34"; })) << s.dump();
    expect_failed_save(s);
    EXPECT_EQ(read_file(path), content) << "byte for byte, and its length";
    expect_f10_asks_then_leaves(s, keys());
    EXPECT_EQ(read_file(path), content);
}

TEST(SaveBesideAnotherProgram, ItsBytesOnTheShownPageSurvive) {
    TempDir dir;
    const std::string content = pattern_bytes(300);
    dir.write("data.bin", content);
    PtySession s(editor_options(dir, "data.bin"));
    ASSERT_TRUE(wait_started(s)) << s.dump();
    // Another program writes into page 0 and its look-ahead row while they are shown.
    const int fd = ::open(dir.file("data.bin").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "ZZ", 2, 100), 2);
    ASSERT_EQ(::pwrite(fd, "ZZ", 2, 256), 2);
    ::close(fd);
    std::string expected = content;
    expected.replace(100, 2, "ZZ");
    expected.replace(256, 2, "ZZ");
    expected[0] = 'A';

    type_hex(s, "41", 15, 3);
    s.send(keys().f[2]);
    ASSERT_TRUE(s.wait_until([&] { return read_file(dir.file("data.bin")).front() == 'A'; }))
        << s.dump();
    EXPECT_EQ(read_file(dir.file("data.bin")), expected);
    expect_f10_leaves(s, keys());
    EXPECT_EQ(read_file(dir.file("data.bin")), expected);
}

TEST(SaveBesideAnotherProgram, AFileItEmptiedDoesNotGrowBackOnF2) {
    TempDir dir;
    dir.write("data.bin", pattern_bytes(300));
    PtySession s(editor_options(dir, "data.bin"));
    ASSERT_TRUE(wait_started(s)) << s.dump();
    ASSERT_EQ(::truncate(dir.file("data.bin").c_str(), 0), 0);
    s.send(keys().f[2]);
    // No edit: F10 leaves at once, after the F2 before it.
    expect_f10_leaves(s, keys());
    EXPECT_EQ(read_file(dir.file("data.bin")), "");
}

}  // namespace
}  // namespace e2e
