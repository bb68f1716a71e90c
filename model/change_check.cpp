#include "model/change_check.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "model/node_export.h"
#include "model/address_numbers.h"
#include "model/translatable.h"

namespace plim {
namespace {

using Kind = ChangeProblem::Kind;

// A device in a text: its MAC, and its host name where it has one.
std::string Named(const NodeInfo& device) {
    if (device.host.empty()) return device.mac;
    return device.mac + " (" + VisibleHost(device.host) + ")";
}

// The subnets a set telegram through the device's card reaches: those of
// that card, or of every card where it is not known or gone (the telegram
// then goes out through every one).
struct Reach {
    std::vector<const InterfaceAddress*> subnets;
    std::string card;  // empty: every card
};

bool Usable(const InterfaceAddress& card) { return card.up && !card.loopback && card.mask != 0; }

Reach ReachOf(unsigned interface_index, std::span<const InterfaceAddress> cards) {
    Reach reach;
    if (interface_index != 0) {
        for (const InterfaceAddress& card : cards) {
            if (card.index == interface_index && Usable(card)) reach.subnets.push_back(&card);
        }
        if (!reach.subnets.empty()) reach.card = reach.subnets.front()->name;
    }
    if (reach.subnets.empty()) {
        for (const InterfaceAddress& card : cards) {
            if (Usable(card)) reach.subnets.push_back(&card);
        }
    }
    return reach;
}

// Who uses an address: the first device found, and how many do.
struct Users {
    std::size_t first = 0;
    std::size_t count = 0;
};

void Add(std::unordered_map<WireIp, Users>& users, WireIp address, std::size_t index) {
    if (address == 0) return;
    Users& entry = users[address];
    if (entry.count++ == 0) entry.first = index;
}

void CheckOne(PlannedChange& change, std::size_t index, const std::unordered_map<WireIp, Users>& used_by_others,
              std::span<const NodeRecord> listed, const std::unordered_map<WireIp, std::vector<std::size_t>>& planned,
              const std::vector<PlannedChange>& changes, std::span<const InterfaceAddress> cards) {
    const DiscoveryTelegram set(change.set_telegram);
    const WireIp address = set.ConfigIp();
    const WireIp mask = set.Mask();
    const WireIp gate = set.Gate();
    if (address == 0) return;
    const bool new_address = change.values.config_ip.has_value();
    const bool new_subnet = new_address || change.values.mask.has_value();
    const bool new_gateway = new_subnet || change.values.gate.has_value();
    const std::string address_text = FormatIp(address);
    const auto add = [&change](Kind kind, std::string text) { change.problems.push_back({kind, std::move(text)}); };

    if (new_address) {
        if (const auto user = used_by_others.find(address); user != used_by_others.end()) {
            const std::string other = Named(*listed[user->second.first]);
            const std::size_t more = user->second.count - 1;
            add(Kind::ADDRESS_IN_USE,
                more == 0 ? FilledIn(TranslatedNow("%s is in use by %s"), {address_text, other})
                          : FilledIn(TranslatedNowPlural("%s is in use by %s and %s other device",
                                                         "%s is in use by %s and %s other devices", more),
                                     {address_text, other, std::to_string(more)}));
        }
        const std::vector<std::size_t>& sharing = planned.at(address);
        if (sharing.size() > 1) {
            const std::size_t other_index = sharing[0] != index ? sharing[0] : sharing[1];
            const std::string other = Named(*changes[other_index].device);
            const std::size_t more = sharing.size() - 2;
            add(Kind::SAME_ADDRESS,
                more == 0 ? FilledIn(TranslatedNow("%s is planned for %s too"), {address_text, other})
                          : FilledIn(TranslatedNowPlural("%s is planned for %s and %s other device too",
                                                         "%s is planned for %s and %s other devices too", more),
                                     {address_text, other, std::to_string(more)}));
        }
    }
    // A range past its subnet says so already.
    const bool past_the_subnet = std::any_of(change.problems.begin(), change.problems.end(), [](const ChangeProblem& problem) {
        return problem.kind == Kind::PAST_THE_SUBNET;
    });
    if (new_subnet && !past_the_subnet) {
        // A /31 or /32 has no network and broadcast address of its own.
        const std::uint32_t host_bits = ~AddressNumber(mask);
        if (std::popcount(host_bits) >= 2) {
            const std::uint32_t host_part = AddressNumber(address) & host_bits;
            if (host_part == 0) {
                add(Kind::NETWORK_OR_BROADCAST, FilledIn(TranslatedNow("%s is the network address of %s"),
                                                         {address_text, SubnetText(address, mask)}));
            } else if (host_part == host_bits) {
                add(Kind::NETWORK_OR_BROADCAST, FilledIn(TranslatedNow("%s is the broadcast address of %s"),
                                                         {address_text, SubnetText(address, mask)}));
            }
        }
    }
    if (new_gateway && gate != 0 && !InSubnet(gate, address, mask)) {
        add(Kind::GATEWAY_OUTSIDE, FilledIn(TranslatedNow("the gateway %s is outside the subnet %s"),
                                            {FormatIp(gate), SubnetText(address, mask)}));
    }
    if (new_address) {
        const Reach reach = ReachOf(change.device->interface_index, cards);
        const bool reachable = std::any_of(reach.subnets.begin(), reach.subnets.end(), [&](const InterfaceAddress* card) {
            return InSubnet(address, card->address, card->mask);
        });
        if (!reachable) {
            add(Kind::UNREACHABLE,
                reach.card.empty()
                    ? FilledIn(TranslatedNow("%s is outside the subnets of this computer's network cards: the device "
                                             "will not be reachable from here"),
                               {address_text})
                    : FilledIn(TranslatedNow("%s is outside the subnets of %s, the card the device answered on: it "
                                             "will not be reachable from here"),
                               {address_text, reach.card}));
        }
    }
}

}  // namespace

void CheckPlan(Plan& plan, std::span<const NodeRecord> listed, std::span<const InterfaceAddress> cards) {
    std::unordered_set<std::uint64_t> sent_to;
    std::unordered_map<WireIp, std::vector<std::size_t>> planned;
    for (std::size_t i = 0; i < plan.changes.size(); ++i) {
        const PlannedChange& change = plan.changes[i];
        if (!change.Changes()) continue;
        sent_to.insert(MacNumber(change.device->telegram));
        const WireIp address = DiscoveryTelegram(change.set_telegram).ConfigIp();
        if (address != 0) planned[address].push_back(i);
    }
    std::unordered_map<WireIp, Users> used_by_others;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (sent_to.contains(MacNumber(listed[i]->telegram))) continue;
        const DiscoveryTelegram reply(listed[i]->telegram);
        Add(used_by_others, reply.Ip(), i);
        if (reply.ConfigIp() != reply.Ip()) Add(used_by_others, reply.ConfigIp(), i);
    }
    for (std::size_t i = 0; i < plan.changes.size(); ++i) {
        PlannedChange& change = plan.changes[i];
        if (change.Changes()) CheckOne(change, i, used_by_others, listed, planned, plan.changes, cards);
    }
}

std::vector<ChangeProblem> CheckChange(const NodeRecord& device, const SetupValues& values,
                                       std::span<const NodeRecord> listed, std::span<const InterfaceAddress> cards) {
    Plan plan;
    plan.changes.push_back(PlanChange(device, values));
    CheckPlan(plan, listed, cards);
    return plan.changes.front().problems;
}

PlanCounts CountPlan(const Plan& plan) {
    PlanCounts counts;
    counts.not_found = plan.not_found.size();
    counts.wrong_lines = plan.wrong_lines.size();
    for (const PlannedChange& change : plan.changes) {
        // A device of a range past its subnet keeps its address, yet blocks.
        if (!change.Changes() && change.problems.empty()) {
            ++counts.unchanged;
            continue;
        }
        if (change.Changes()) ++counts.to_send;
        if (change.Blocks()) ++counts.blocking;
        std::array<bool, ChangeProblem::KIND_COUNT> seen{};
        for (const ChangeProblem& problem : change.problems) seen[static_cast<std::size_t>(problem.kind)] = true;
        for (std::size_t kind = 0; kind < seen.size(); ++kind) counts.with_problem[kind] += seen[kind] ? 1 : 0;
    }
    return counts;
}

PlanQuestion QuestionFor(const Plan& plan) {
    const PlanCounts counts = CountPlan(plan);
    PlanQuestion question;
    const auto detail = [&question](std::size_t number, const std::string& translated) {
        if (number != 0) question.details.push_back(FilledIn(translated, {std::to_string(number)}));
    };
    if (counts.wrong_lines != 0) {
        question.question =
            FilledIn(TranslatedNowPlural("Nothing can be sent: %s line of the plan is wrong",
                                         "Nothing can be sent: %s lines of the plan are wrong", counts.wrong_lines),
                     {std::to_string(counts.wrong_lines)});
        return question;
    }
    if (counts.blocking != 0) {
        question.question =
            FilledIn(TranslatedNowPlural("Nothing can be sent: %s device has a problem to correct first",
                                         "Nothing can be sent: %s devices have problems to correct first",
                                         counts.blocking),
                     {std::to_string(counts.blocking)});
        detail(counts.With(Kind::HOST_NOT_VALID),
               TranslatedNowPlural("%s host name not valid", "%s host names not valid", counts.With(Kind::HOST_NOT_VALID)));
        detail(counts.With(Kind::PAST_THE_SUBNET),
               TranslatedNowPlural("%s address past the end of the subnet", "%s addresses past the end of the subnet",
                                   counts.With(Kind::PAST_THE_SUBNET)));
        detail(counts.With(Kind::NETWORK_OR_BROADCAST),
               TranslatedNowPlural("%s network or broadcast address", "%s network or broadcast addresses",
                                   counts.With(Kind::NETWORK_OR_BROADCAST)));
        detail(counts.With(Kind::SAME_ADDRESS),
               TranslatedNowPlural("%s address planned for another device too",
                                   "%s addresses planned for another device too", counts.With(Kind::SAME_ADDRESS)));
        return question;
    }
    if (counts.to_send == 0) {
        question.question = counts.not_found != 0 && counts.unchanged == 0
                                ? TranslatedNow("Nothing to send: no device of the plan answered")
                                : TranslatedNow("Nothing to send: the devices have these settings already");
    } else {
        question.question = FilledIn(TranslatedNowPlural("Update %s device?", "Update %s devices?", counts.to_send),
                                     {std::to_string(counts.to_send)});
        question.may_send = true;
    }
    detail(counts.With(Kind::ADDRESS_IN_USE),
           TranslatedNowPlural("%s address in use by another listed device",
                               "%s addresses in use by other listed devices", counts.With(Kind::ADDRESS_IN_USE)));
    detail(counts.With(Kind::GATEWAY_OUTSIDE),
           TranslatedNowPlural("%s gateway outside the new subnet", "%s gateways outside the new subnet",
                               counts.With(Kind::GATEWAY_OUTSIDE)));
    detail(counts.With(Kind::UNREACHABLE),
           TranslatedNowPlural("%s device will not be reachable from here", "%s devices will not be reachable from here",
                               counts.With(Kind::UNREACHABLE)));
    detail(counts.not_found, TranslatedNowPlural("%s device of the plan did not answer: not sent",
                                                 "%s devices of the plan did not answer: not sent", counts.not_found));
    detail(counts.unchanged, TranslatedNowPlural("%s device has these settings already: not sent",
                                                 "%s devices have these settings already: not sent", counts.unchanged));
    return question;
}

}  // namespace plim
