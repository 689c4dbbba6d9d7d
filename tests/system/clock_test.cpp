// The monotonic clock read from the kernel's vDSO: found on Linux, and the clock the system call
// reads, never going back.
#include "system/clock.hpp"

#include <gtest/gtest.h>
#include <time.h>

namespace sys {
namespace {

long long clock_gettime_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

TEST(ClockTest, ReadsTheKernelsMonotonicClock) {
    // Every kernel the editor runs on maps a vDSO with the clock; a lookup that missed it would
    // leave the editor making one system call more a key.
    EXPECT_TRUE(monotonic_from_vdso());
    for (int i = 0; i < 1000; ++i) {
        const long long before = clock_gettime_ms();
        const long long ours = monotonic_ms();
        const long long after = clock_gettime_ms();
        ASSERT_LE(before, ours);
        ASSERT_LE(ours, after);
    }
}

}  // namespace
}  // namespace sys
