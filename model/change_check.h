// The one check of planned settings before anything is sent, for a batch
// (a range assigned, a plan file) and for the single setup window's
// "Update?" warnings alike.
//
// What "in use" means: a listed device that gets no telegram of the plan
// keeps using both its IP and its configured IP (the one it takes at its next
// restart). A device of the plan that is sent new settings uses only its
// planned configured IP afterwards: its present address counts as freed, so
// that a plan may move devices along a range, or swap two of them. (Until
// every device has applied its telegram two of them may answer on one
// address for a moment; the follow-up waits for each to show its values.)
// 0.0.0.0, a device without an address of its own, is never in conflict.
//
// A device is checked only for what its change touches: its address when it
// gets a new one; the network or broadcast address when the address or the
// mask changes; the gateway when any of the three does. A plan that only
// renames devices is not refused for their addresses.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "discovery/platform.h"
#include "model/planned_change.h"

namespace plim {

// Adds its problems to each change of `plan` that changes something,
// judged against every device `listed` (the node list's records, the plan's
// own among them) and this computer's network cards (`cards`, as
// ListInterfaceAddresses gives them).
void CheckPlan(Plan& plan, std::span<const NodeRecord> listed, std::span<const InterfaceAddress> cards);

// The same checks of one device's new `values` (the setup window's changed
// lines), for the "Update?" question, which warns of them and lets the user
// decide.
std::vector<ChangeProblem> CheckChange(const NodeRecord& device, const SetupValues& values,
                                       std::span<const NodeRecord> listed, std::span<const InterfaceAddress> cards);

struct PlanCounts {
    std::size_t to_send = 0;    // changes that go out
    std::size_t unchanged = 0;  // devices that have the planned values already
    std::size_t not_found = 0;
    std::size_t wrong_lines = 0;
    std::size_t blocking = 0;  // devices with a problem that blocks
    // Devices to send to with a problem of each kind.
    std::array<std::size_t, ChangeProblem::KIND_COUNT> with_problem{};

    std::size_t With(ChangeProblem::Kind kind) const { return with_problem[static_cast<std::size_t>(kind)]; }
};
PlanCounts CountPlan(const Plan& plan);

// The one question before a batch is sent ("Update 100 devices?", or why
// nothing can be sent), and below it a line for each count that matters.
struct PlanQuestion {
    std::string question;
    std::vector<std::string> details;
    bool may_send = false;
};
PlanQuestion QuestionFor(const Plan& plan);

}  // namespace plim
