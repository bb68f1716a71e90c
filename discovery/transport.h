// Broadcasting telegrams on the discovery port.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "discovery/telegram.h"
#include "discovery/unique_fd.h"

namespace plim {

inline constexpr std::uint16_t DISCOVERY_PORT = 10999;
inline constexpr std::size_t RECV_BUFFER_SIZE = 1500;

// An IPv4 interface that is up, broadcast-capable and not loopback.
struct BroadcastInterface {
    std::string name;
    unsigned index = 0;
};

std::vector<BroadcastInterface> ListBroadcastInterfaces();

// Broadcasts `telegram` (a query, 43 zero bytes, when null) to
// 255.255.255.255:10999 from a fresh unbound socket (ephemeral source port).
// Linux sends a limited broadcast only through the default route's interface,
// so the datagram goes out once through every broadcast interface; when none
// can be listed it falls back to a plain send. True when at least one send
// went out. Keeps no state; callable from any thread.
bool SendTelegram(const TelegramBytes* telegram = nullptr);

// The same to another port, for tools and tests.
bool SendTelegramToPort(const TelegramBytes* telegram, std::uint16_t port);

// Broadcasts `telegram` as SendTelegram does, but only through the interface
// with index `interface_index` (the one a device's reply arrived on), so that
// a set telegram stays on its device's segment. When that interface is no
// longer a broadcast interface (unplugged, renamed, gone) or the index is 0,
// it goes out through every one instead.
bool SendTelegramThrough(const TelegramBytes& telegram, unsigned interface_index,
                         std::uint16_t port = DISCOVERY_PORT);

// The interface's name ("eth0"), or an empty text when no interface has
// that index (any more).
std::string InterfaceName(unsigned interface_index);

// Room for the control message that sends a datagram through one interface.
struct InterfaceControl {
    alignas(cmsghdr) char bytes[CMSG_SPACE(sizeof(in_pktinfo))];
};

// Makes `message` leave through the interface `interface_index` (an
// IP_PKTINFO control message written into `control`), whatever the routes
// say; no privilege is needed. Used for every per-interface send.
void SendThroughInterface(msghdr& message, InterfaceControl& control, unsigned interface_index);

// A UDP socket bound to 0.0.0.0:`port`; invalid when the socket or the bind
// fails, with errno telling why.
UniqueFd BindUdpPort(std::uint16_t port);

// The receiver's socket: broadcasts allowed, a receive buffer of
// `buffer_bytes` asked for, each datagram's arrival interface (IP_PKTINFO)
// and the socket's drop counter (SO_RXQ_OVFL) reported with it, bound to
// 0.0.0.0:`port`; invalid when the socket or the bind fails.
UniqueFd OpenReceiveSocket(std::uint16_t port, int buffer_bytes);

}  // namespace plim
