/*
 * Reduces a device's planned values to those that differ from its reply, builds the set telegram
 * from them, and sums up over a plan what blocks it and what goes out.
 */
#include "model/planned_change.h"

#include <algorithm>

#include "model/set_telegram.h"

namespace plim {

bool PlannedChange::Blocks() const {
    return std::any_of(problems.begin(), problems.end(), [](const ChangeProblem& problem) { return problem.Blocks(); });
}

PlannedChange PlanChange(const NodeRecord& device, SetupValues values, std::size_t line) {
    const DiscoveryTelegram has(device->telegram);
    if (values.mac && std::ranges::equal(*values.mac, has.Mac())) values.mac.reset();
    // A value the plan leaves empty is unequal to the device's and stays empty; an equal one is
    // dropped, so that Changes() sees real differences only.
    if (values.config_ip == has.ConfigIp()) values.config_ip.reset();
    if (values.mask == has.Mask()) values.mask.reset();
    if (values.gate == has.Gate()) values.gate.reset();
    if (values.host == has.Host()) values.host.reset();
    PlannedChange change{device, std::move(values), {}, line, {}};
    // Uses change.values, since values was moved from above.
    change.set_telegram = BuildSetTelegram(device->telegram, change.values);
    return change;
}

bool Plan::Blocked() const {
    return !wrong_lines.empty() ||
           std::any_of(changes.begin(), changes.end(), [](const PlannedChange& change) { return change.Blocks(); });
}

std::size_t Plan::ToSend() const {
    return static_cast<std::size_t>(
        std::count_if(changes.begin(), changes.end(), [](const PlannedChange& change) { return change.Changes(); }));
}

}  // namespace plim
