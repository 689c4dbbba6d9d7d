// Readable names for the cases of parameterized tests.
#pragma once

#include <ostream>

namespace morvant::testing {

/// Test names and failure messages show a case's name, not its bytes.
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace morvant::testing
