// Waiting for what a test expects to happen, with a failure message that
// says what did not.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include <gtest/gtest.h>

namespace plim::test {

// Generous, since sanitizer builds run several times slower.
inline constexpr std::chrono::milliseconds DEFAULT_WAIT{10000};

// Checks `condition` until it holds or `timeout` has passed. `what` names
// what is awaited, for the message on failure: WaitFor("the setup window",
// ...) fails with "gave up waiting for the setup window after 10 s".
// Between checks the program goes on: a GUI test (gui_test.h) runs the
// event loop there, any other sleeps a moment.
testing::AssertionResult WaitFor(std::string_view what, const std::function<bool()>& condition,
                                 std::chrono::milliseconds timeout = DEFAULT_WAIT);

// What WaitFor does between two checks, from now on.
void SetWaitStep(std::function<void()> step);

}  // namespace plim::test
