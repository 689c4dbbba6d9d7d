// File access on the open file: it keeps working when the file's name is gone.
#include "model/file_access.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/session.hpp"

namespace morvant {
namespace {

using testing::counting_bytes;
using testing::Session;

TEST(FileAccessTest, FileDeletedWhileOpenStillTakesTheSaves) {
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

}  // namespace
}  // namespace morvant
