// What the lab tools may talk to: the lab range 198.18.0.0/15 and loopback.
#pragma once

#include <cstdint>

namespace plim::tools {

// Both take an IPv4 address in host byte order.
bool InLabRange(std::uint32_t host_order);
bool IsLoopback(std::uint32_t host_order);

}  // namespace plim::tools
