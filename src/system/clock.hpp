// The monotonic clock, in milliseconds, read where the kernel keeps it for every process (its
// vDSO) without the C library's wrapper.
#pragma once

namespace sys {

/// The monotonic clock in milliseconds. The kernel's own clock_gettime is called directly:
/// the C library's wrapper lies in a part of the library that nothing else the editor runs
/// before its first screen touches (64 KiB more mapped at start-up), and a system call in its
/// place costs one call more a key. Where the kernel offers no such function, the system call.
long long monotonic_ms();

/// Whether monotonic_ms() reads the kernel's function rather than making the system call.
bool monotonic_from_vdso();

}  // namespace sys
