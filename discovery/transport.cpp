/*
 * Turns the computer's address list into the interfaces a telegram goes out through, and folds the
 * outcome of each send into one SendResult. BroadcastTelegram and SendTelegramThrough both end in
 * Broadcast, the first with every broadcast interface, the second with exactly one. The interfaces
 * are listed anew for each send, so a card that came or went since the last one is noticed.
 */
#include "discovery/transport.h"

#include <algorithm>

namespace plim {
namespace {

std::vector<InterfaceAddress> Addresses() {
    std::error_code unlisted;  // then no interface is known: a send goes by the routes
    return ListInterfaceAddresses(unlisted);
}

// Sends through each of `interfaces`, or once by the routes when there is none.
SendResult Broadcast(const TelegramBytes& bytes, std::uint16_t port, const std::vector<BroadcastInterface>& interfaces) {
    std::vector<unsigned> indexes;
    for (const BroadcastInterface& interface : interfaces) indexes.push_back(interface.index);
    // Index 0 leaves the choice to the routes, which is why BroadcastInterfaces drops addresses
    // with that index.
    if (indexes.empty()) indexes.push_back(0);
    const std::vector<std::error_code> outcomes = SendBroadcasts(bytes, port, indexes);
    // One success is enough: with an error on the first card and none on the second, the result is
    // SENT with an empty error.
    if (std::any_of(outcomes.begin(), outcomes.end(), [](const std::error_code& error) { return !error; })) return {};
    return {interfaces.empty() ? SendResult::Outcome::NO_CARD : SendResult::Outcome::FAILED, outcomes.back()};
}

}  // namespace

std::vector<BroadcastInterface> BroadcastInterfaces(const std::vector<InterfaceAddress>& addresses) {
    std::vector<BroadcastInterface> found;
    for (const InterfaceAddress& address : addresses) {
        if (!address.up || !address.broadcast || address.loopback || address.index == 0) continue;
        // A card with two addresses is listed twice; without this check each telegram would go out
        // through it twice.
        const bool known = std::any_of(found.begin(), found.end(),
                                       [&](const BroadcastInterface& other) { return other.index == address.index; });
        if (!known) found.push_back({address.name, address.index, address.running});
    }
    return found;
}

std::vector<BroadcastInterface> ListBroadcastInterfaces() { return BroadcastInterfaces(Addresses()); }

// Unlike BroadcastInterfaces, this keeps every address, so a card with two addresses gives two
// subnets, and it doesn't ask for broadcast capability.
std::vector<Subnet> LocalSubnets(const std::vector<InterfaceAddress>& addresses) {
    std::vector<Subnet> subnets;
    for (const InterfaceAddress& address : addresses) {
        // An address without a mask names no subnet.
        if (address.up && !address.loopback && address.mask != 0) subnets.push_back({address.address, address.mask});
    }
    return subnets;
}

std::vector<Subnet> LocalSubnets() { return LocalSubnets(Addresses()); }

SendResult BroadcastTelegram(const TelegramBytes& telegram, std::uint16_t port) {
    return Broadcast(telegram, port, ListBroadcastInterfaces());
}

SendResult SendQuery(std::uint16_t port) { return BroadcastTelegram(QueryTelegram(), port); }

SendResult SendTelegramThrough(const TelegramBytes& telegram, unsigned interface_index, std::uint16_t port) {
    const auto interfaces = ListBroadcastInterfaces();
    const auto device_side = std::find_if(interfaces.begin(), interfaces.end(), [&](const BroadcastInterface& interface) {
        return interface.index == interface_index;
    });
    // Refused here, before Broadcast, which would take an empty list as leave to send by the
    // routes.
    if (interface_index == 0 || device_side == interfaces.end()) return {SendResult::Outcome::CARD_GONE, {}};
    return Broadcast(telegram, port, {*device_side});
}

DeviceSender NetworkSender() {
    return {[] { return SendQuery(); },
            [](const TelegramBytes& set_telegram, unsigned interface_index) {
                return SendTelegramThrough(set_telegram, interface_index);
            }};
}

}  // namespace plim
