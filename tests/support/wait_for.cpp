/*
 * Polls a condition against a deadline, running one replaceable, program-wide step between checks.
 */
#include "tests/support/wait_for.h"

#include <thread>

namespace plim::test {
namespace {

// A local static, so the step exists at its first use, whichever caller comes first.
std::function<void()>& WaitStep() {
    static std::function<void()> step = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    return step;
}

}  // namespace

testing::AssertionResult WaitFor(std::string_view what, const std::function<bool()>& condition,
                                 std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Checked before the deadline, so a zero timeout still gets one check, and so does a step
        // that overran.
        if (condition()) return testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() >= deadline) {
            return testing::AssertionFailure()
                   << "gave up waiting for " << what << " after " << timeout.count() / 1000.0 << " s";
        }
        WaitStep()();
    }
}

void SetWaitStep(std::function<void()> step) { WaitStep() = std::move(step); }

}  // namespace plim::test
