// The new settings planned for a batch of devices, before anything is sent:
// made by assigning a range of addresses (address_range.h) or read from a
// plan file (plan_file.h), checked by CheckPlan (change_check.h), sent by a
// BatchSender (batch_sender.h) and followed to their outcomes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "discovery/address_text.h"
#include "discovery/telegram.h"
#include "model/node_info.h"
#include "model/setup_values.h"

namespace plim {

// Something wrong with a device's planned settings, in words for the
// preview (translated, UTF-8; host names in it as VisibleHost shows them).
struct ChangeProblem {
    enum class Kind {
        // Nothing of a batch is sent while any device has one of these: the
        // plan itself is wrong, and sending it would break what works.
        HOST_NOT_VALID,        // the host name made for it fails the setup window's check
        PAST_THE_SUBNET,       // a range ran past the subnet of its first address
        NETWORK_OR_BROADCAST,  // the address is its subnet's network or broadcast address
        SAME_ADDRESS,          // another device of the plan is given the same address
        // Only warned of: the user may mean it.
        ADDRESS_IN_USE,   // another listed device uses the address
        GATEWAY_OUTSIDE,  // the gateway lies outside the new subnet
        UNREACHABLE,      // the address lies outside the subnets of the card the device answered on
    };
    static constexpr std::size_t KIND_COUNT = 7;

    Kind kind;
    std::string text;

    bool Blocks() const { return kind <= Kind::SAME_ADDRESS; }
};

// One device's planned change. `values` holds only what differs from the
// device's own settings; `set_telegram` is BuildSetTelegram of its reply and
// them.
struct PlannedChange {
    NodeRecord device;
    SetupValues values;
    TelegramBytes set_telegram{};
    std::size_t line = 0;  // its line in a plan file; 0 for a range
    std::vector<ChangeProblem> problems;

    // False when the device has every value already: nothing is sent to it.
    bool Changes() const {
        return values.mac || values.config_ip || values.mask || values.gate || values.host;
    }
    bool Blocks() const;
};

// `values` without those the device has already, and the set telegram.
PlannedChange PlanChange(const NodeRecord& device, SetupValues values, std::size_t line = 0);

// A line of a plan file that can't be used: its number (from 1, the heading
// being line 1), the column's heading as the file writes it (empty for the
// line as a whole), and what is wrong (translated).
struct PlanLineProblem {
    std::size_t line = 0;
    std::string column;
    std::string text;
};

// A device the plan names that did not answer the search: nothing is sent
// to it.
struct DeviceNotFound {
    MacBytes mac{};
    std::size_t line = 0;
};

struct Plan {
    std::vector<PlannedChange> changes;  // in the plan's order
    std::vector<DeviceNotFound> not_found;
    std::vector<PlanLineProblem> wrong_lines;

    // Nothing may be sent: a line is wrong, or a change has a problem that
    // blocks.
    bool Blocked() const;
    // The changes that go out when it is sent.
    std::size_t ToSend() const;
};

}  // namespace plim
