// Faults from outside: failing and partial writes, a file size limit, a file truncated or
// deleted under the editor, a FIFO, and a keyboard that goes away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/startup.hpp"
#include "session.hpp"

namespace morvant {
namespace {

using testing::counting_bytes;
using testing::Session;

// What the fault-injecting calls do; a test sets it, and resets it to let saves through.
struct FaultPlan {
    int write_errno = 0;          // every pwrite fails with this
    long bytes_before_full = -1;  // pwrite succeeds for this many bytes in all, then ENOSPC
    bool one_byte_per_write = false;
    int interruptions = 0;  // calls that fail with EINTR before any goes through
    int sync_errno = 0;
};
FaultPlan g_plan;

ssize_t planned_pwrite(int fd, const void* buffer, std::size_t size, off_t offset) {
    if (g_plan.interruptions > 0) {
        --g_plan.interruptions;
        errno = EINTR;
        return -1;
    }
    if (g_plan.write_errno != 0) {
        errno = g_plan.write_errno;
        return -1;
    }
    if (g_plan.bytes_before_full == 0) {
        errno = ENOSPC;
        return -1;
    }
    if (g_plan.bytes_before_full > 0 && size > static_cast<std::size_t>(g_plan.bytes_before_full))
        size = static_cast<std::size_t>(g_plan.bytes_before_full);
    if (g_plan.one_byte_per_write) size = 1;
    const ssize_t put = ::pwrite(fd, buffer, size, offset);
    if (put > 0 && g_plan.bytes_before_full > 0) g_plan.bytes_before_full -= put;
    return put;
}

int planned_fdatasync(int fd) {
    if (g_plan.interruptions > 0) {
        --g_plan.interruptions;
        errno = EINTR;
        return -1;
    }
    if (g_plan.sync_errno != 0) {
        errno = g_plan.sync_errno;
        return -1;
    }
    return ::fdatasync(fd);
}

const FileCalls kPlannedCalls{::pread, planned_pwrite, planned_fdatasync, ::ftruncate};

// Every byte of the file is either the one it held or the one the page holds for it: a save
// that failed part way never puts a byte anywhere else.
void expect_only_page_bytes(const Session& s, const std::string& before) {
    const std::string now = s.file();
    ASSERT_EQ(now.size(), before.size());
    const auto& e = s.editor();
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i] == before[i]) continue;
        const std::int64_t in_page = static_cast<std::int64_t>(i) - page_base(e);
        ASSERT_TRUE(in_page >= 0 && in_page < kBufferRows * kRowBytes) << "byte " << i;
        EXPECT_EQ(static_cast<std::uint8_t>(now[i]),
                  e.page_buffer[static_cast<std::size_t>(in_page / kRowBytes)]
                               [static_cast<std::size_t>(in_page % kRowBytes)])
            << "byte " << i;
    }
}

struct WriteFault {
    const char* name;
    FaultPlan plan;
    bool saved;
};

class WriteFaults : public ::testing::TestWithParam<WriteFault> {
  protected:
    void TearDown() override { g_plan = {}; }
};

TEST_P(WriteFaults, EditsAreSavedOrStayMarked) {
    const auto& c = GetParam();
    const std::string before = counting_bytes(64);
    Session s("data.bin", before, true, &kPlannedCalls);
    g_plan = c.plan;
    s.run("4 1 4 2 F2");
    auto& e = s.editor();
    if (c.saved) {
        EXPECT_EQ(e.changed, 0);
        EXPECT_EQ(s.backend().bells(), 0);
        EXPECT_EQ(s.file().substr(0, 3), std::string("AB\x02"));
        EXPECT_EQ(s.file().substr(2), before.substr(2));
        return;
    }
    EXPECT_EQ(e.changed, 1);
    EXPECT_EQ(s.backend().bells(), 1);
    expect_only_page_bytes(s, before);
    // A yes at the prompt fails the same way: the page is not left and nothing is lost.
    s.run("PgDn y Enter");
    EXPECT_EQ(e.changed, 1);
    EXPECT_EQ(e.bank_page, 0);
    EXPECT_EQ(e.page_buffer[0][0], 0x41);
    // Once the device takes writes again, the same edits are saved where they belong.
    g_plan = {};
    s.run("F2");
    EXPECT_EQ(e.changed, 0);
    EXPECT_EQ(s.file(), "AB" + before.substr(2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFaults,
    ::testing::Values(WriteFault{"NoSpace", {.write_errno = ENOSPC}, false},
                      WriteFault{"IoError", {.write_errno = EIO}, false},
                      WriteFault{"DiskFillsDuringTheSave", {.bytes_before_full = 1}, false},
                      WriteFault{"SyncReportsAnError", {.sync_errno = EIO}, false},
                      WriteFault{"ShortWrites", {.one_byte_per_write = true}, true},
                      WriteFault{"Interrupted", {.interruptions = 3}, true}),
    [](const auto& info) { return info.param.name; });

// Lowers the file size limit, with SIGXFSZ ignored so a write past it fails with EFBIG; both
// are restored when it goes.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        struct rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        previous_ = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    struct rlimit old_ {};
    sighandler_t previous_ = SIG_DFL;
};

TEST(FaultsTest, ARunCrossingTheFileSizeLimitIsAFailedSave) {
    const std::string before = counting_bytes(300);
    Session s(before);
    // Address 300 is the first beyond the end: the run 256..300 crosses a limit at 300.
    s.run("F4 \"300\" Enter A B");
    auto& e = s.editor();
    ASSERT_EQ(page_base(e), 256);
    {
        FileSizeLimit limit(300);
        s.run("F2");
    }
    EXPECT_EQ(e.changed, 1);
    EXPECT_EQ(s.backend().bells(), 1);
    EXPECT_EQ(s.file(), before);
    s.run("F2");
    EXPECT_EQ(e.changed, 0);
    EXPECT_EQ(s.file(), before + "\xAB");
}

TEST(FaultsTest, FileTruncatedWhileItsPageIsShown) {
    Session s(counting_bytes(600));
    s.run("PgDn");
    auto& e = s.editor();
    ASSERT_EQ(truncate(s.path().c_str(), 100), 0);
    // The page still holds what was shown; a save puts exactly those cells back.
    s.run("F3 x F2");
    EXPECT_EQ(e.changed, 0);
    std::string expected =
        counting_bytes(100) + std::string(156, '\0') + counting_bytes(528).substr(256);
    expected[256] = 'x';
    EXPECT_EQ(s.file(), expected);

    // Truncated again without edits: reopening takes the new length, and the page beyond it
    // shows nothing.
    ASSERT_EQ(truncate(s.path().c_str(), 100), 0);
    s.run("F9 \"" + s.path() + "\" Enter");
    EXPECT_EQ(e.file_length, 100);
    EXPECT_NE(s.row(1).find("`;   Length:100 "), std::string::npos) << s.row(1);
    EXPECT_EQ(e.present[0][0], 0) << "page 256 lies beyond the new end";
    s.run("PgUp");
    EXPECT_EQ(e.present[6][3], 1);
    EXPECT_EQ(e.present[6][4], 0) << "byte 100 is gone";
    EXPECT_EQ(s.file().size(), 100u);
}

TEST(FaultsTest, FileDeletedWhileOpenStillTakesTheSaves) {
    Session s(counting_bytes(32));
    s.run("4 1");
    auto& e = s.editor();
    ASSERT_EQ(unlink(s.path().c_str()), 0);
    s.run("F2 PgDn PgUp");
    EXPECT_EQ(e.changed, 0);
    EXPECT_EQ(e.page_buffer[0][0], 0x41) << "read back from the open file";
    EXPECT_EQ(e.present[1][15], 1);
    EXPECT_NE(access(s.path().c_str(), F_OK), 0) << "the name is not made again";
    unsigned char first = 0;
    ASSERT_EQ(pread(e.file_handle.handle(), &first, 1, 0), 1);
    EXPECT_EQ(first, 0x41);
    s.run("F10");
    EXPECT_TRUE(e.finished);
}

TEST(FaultsTest, FifoNamedAtF9IsRefusedWithoutWaiting) {
    Session s(counting_bytes(16));
    const std::string fifo = s.dir().path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // An edit saved at the prompt goes to the file it was made in, before the switch.
    alarm(20);  // a hang ends the test instead of the run
    s.run("4 1 F9 y Enter \"" + fifo + "\" Enter");
    auto& e = s.editor();
    EXPECT_EQ(s.file().substr(0, 2), std::string("A\x01"));
    EXPECT_EQ(e.file_length, -1);
    EXPECT_NE(s.row(1).find("`;   Length:-1"), std::string::npos) << s.row(1);
    // Bytes typed over nothing cannot be saved: they stay marked until given up.
    s.run("7 F2");
    EXPECT_EQ(e.changed, 1);
    s.run("F10 n Enter");
    alarm(0);
    EXPECT_TRUE(e.finished);
}

TEST(FaultsTest, KeyboardGoneWhileAskingLeavesTheEditsUnsaved) {
    // The input ends at each place that waits for a key while edits are pending.
    for (const char* keys : {"0 0 F10", "0 0 F9", "0 0 F9 y", "0 0 F4 \"40\" Enter",
                             "0 0 F7 I \"5\"", "0 0 F3 \"ab\" PgUp"}) {
        Session s(counting_bytes(64));
        EXPECT_EQ(s.run(keys), kInputClosedStatus) << keys;
        EXPECT_EQ(s.file(), counting_bytes(64)) << keys;
        EXPECT_EQ(s.editor().changed, 1) << keys;
        EXPECT_FALSE(s.editor().finished) << keys;
    }
}

}  // namespace
}  // namespace morvant
