// Broadcasting telegrams on the discovery port.
#pragma once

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

// A UDP socket bound to 0.0.0.0:`port`; invalid when the socket or the bind
// fails, with errno telling why.
UniqueFd BindUdpPort(std::uint16_t port);

// The receiver's socket: broadcasts allowed, a receive buffer of
// `buffer_bytes` asked for, bound to 0.0.0.0:`port`; invalid when the socket
// or the bind fails.
UniqueFd OpenReceiveSocket(std::uint16_t port, int buffer_bytes);

}  // namespace plim
