// Broadcasting telegrams on the discovery port, and the network interfaces
// they go out through.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "discovery/platform.h"
#include "discovery/telegram.h"

namespace plim {

inline constexpr std::uint16_t DISCOVERY_PORT = 10999;

// An IPv4 interface that is up, broadcast-capable and not loopback, with or
// without a carrier. One without keeps its place: a set telegram for a
// device behind a cable pulled for a moment stays on that card (and is
// lost there) rather than going out through every other card, and a
// query through it costs nothing.
struct BroadcastInterface {
    std::string name;
    unsigned index = 0;
    bool running = false;  // it has a carrier
};

// Those of `addresses`, each interface once, in the order listed.
std::vector<BroadcastInterface> BroadcastInterfaces(const std::vector<InterfaceAddress>& addresses);
std::vector<BroadcastInterface> ListBroadcastInterfaces();

// An IPv4 subnet of one of this computer's interfaces, in wire order.
struct Subnet {
    WireIp address = 0;
    WireIp mask = 0;
};

// The subnets of the addresses of interfaces that are up, loopback and
// addresses without a mask left out.
std::vector<Subnet> LocalSubnets(const std::vector<InterfaceAddress>& addresses);
std::vector<Subnet> LocalSubnets();

// How a broadcast went.
struct SendResult {
    enum class Outcome {
        SENT,     // it went out at least once
        NO_CARD,  // no broadcast interface is up, and no route took it either
        FAILED,   // every send failed
        CARD_GONE,  // the card it had to go through is not up (any more): nothing was sent
    };
    Outcome outcome = Outcome::SENT;
    std::error_code error;  // unless SENT: why the last send failed

    bool Sent() const { return outcome == Outcome::SENT; }
};

// Broadcasts `telegram` to 255.255.255.255:`port` from a fresh unbound
// socket (ephemeral source port). Linux sends a limited broadcast only
// through the default route's interface, so the datagram goes out once
// through every broadcast interface; when none is up, once by the routes.
// Keeps no state; callable from any thread.
SendResult BroadcastTelegram(const TelegramBytes& telegram, std::uint16_t port = DISCOVERY_PORT);

// A query (43 zero bytes), broadcast as above.
SendResult SendQuery(std::uint16_t port = DISCOVERY_PORT);

// Broadcasts `telegram` as BroadcastTelegram does, but only through the
// interface with index `interface_index` (the one a device's reply arrived
// on), so that a set telegram stays on its device's segment: a VPN or the
// office network never sees it. When that interface is no longer a
// broadcast interface (unplugged, renamed, gone) or the index is 0 (not
// known), nothing is sent (CARD_GONE): a search finds the device again.
SendResult SendTelegramThrough(const TelegramBytes& telegram, unsigned interface_index,
                               std::uint16_t port = DISCOVERY_PORT);

// How the windows reach the devices: a query through every interface, a
// set telegram through the interface its device answered on.
struct DeviceSender {
    std::function<SendResult()> query;
    std::function<SendResult(const TelegramBytes& set_telegram, unsigned interface_index)> set;
};

// SendQuery and SendTelegramThrough on the discovery port.
DeviceSender NetworkSender();

}  // namespace plim
