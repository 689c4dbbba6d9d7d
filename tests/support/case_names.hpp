// Readable names for the cases of parameterized tests.
#pragma once

#include <ostream>

namespace morvant::testing {

/// Failure messages name the case instead of dumping its bytes.
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace morvant::testing
