// How GoogleTest shows this program's values and the tests' own cases.
#pragma once

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "discovery/pending_replies.h"

namespace plim {

inline void PrintTo(const DropCounts& dropped, std::ostream* out) {
    *out << dropped.by_system << " by the system, " << dropped.by_store << " by the store";
}

namespace test {

// A table's case by its name, not its bytes: GoogleTest lists each case of a
// parameterised test with its parameter, and ctest takes that into the
// test's name, which bytes holding addresses would change from build to
// build. Found where a test file says `using test::PrintTo;`.
template <typename Case>
    requires requires(const Case& c) {
        { c.name } -> std::convertible_to<std::string_view>;
    }
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The case's name as the end of its test's name.
inline constexpr auto CASE_NAME = [](const auto& info) { return std::string(info.param.name); };

}  // namespace test
}  // namespace plim
