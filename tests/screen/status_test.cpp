// The status lines: the cursor's address and its byte, or EOF.
#include "screen/status.hpp"

#include <gtest/gtest.h>

#include "support/session.hpp"

namespace morvant {
namespace {

using testing::counting_bytes;
using testing::Session;

TEST(StatusTest, AddressAndValue) {
    Session s(counting_bytes(256));
    s.run();
    auto& e = s.editor();
    EXPECT_EQ(s.status_address(), "0");
    EXPECT_EQ(s.status_value(), "0");
    s.run("End Up");
    EXPECT_EQ(s.status_value(), "255");
    s.run(
        "Down Home Right Right Right Right Right Right Right Right Right Right Right Right "
        "Right Right Right Right Right Right Right Right Right");
    EXPECT_EQ(s.status_value(), "7") << "no trace of 255 left";
    EXPECT_EQ(s.codes(9, 22, 10), "7         ");
    e.bank = 1;
    e.bank_page = 2;
    s.run(
        "PgDn PgUp Down Down Down Home Right Right Right Right Right Right Right Right Right "
        "Right Right Right");
    EXPECT_EQ(s.status_address(), "66100");
    EXPECT_EQ(s.status_value(), "EOF");
}

}  // namespace
}  // namespace morvant
