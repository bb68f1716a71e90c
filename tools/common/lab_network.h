// What the lab tools may talk to: the lab range 198.18.0.0/15 and loopback.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plim::tools {

// Both take an IPv4 address in host byte order.
bool InLabRange(std::uint32_t host_order);
bool IsLoopback(std::uint32_t host_order);

// The first interface with an IPv4 address outside the lab range and
// loopback, as "name address", or why the interfaces can't be told; nothing
// when every interface is in the lab. Tools and tests that send refuse to
// run unless this is empty.
std::optional<std::string> ForeignInterface();

}  // namespace plim::tools
