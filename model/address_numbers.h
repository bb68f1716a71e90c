// Addresses as numbers: IPv4 addresses for counting a range up and comparing
// subnets, a telegram's MAC as a key to find its device by.
#pragma once

#include <cstdint>
#include <string>

#include "discovery/telegram.h"

namespace plim {

// The address as a number, its first byte on the wire the highest.
std::uint32_t AddressNumber(WireIp address);
WireIp AddressOf(std::uint32_t number);

inline bool InSubnet(WireIp address, WireIp subnet_address, WireIp mask) {
    return (address & mask) == (subnet_address & mask);
}

// The MAC of `telegram` (a reply or a set telegram), its first byte the
// highest.
std::uint64_t MacNumber(const TelegramBytes& telegram);

// "198.18.0.0/24"; a mask with gaps, which only a device can report, in
// full: "198.18.0.0 (255.255.0.255)".
std::string SubnetText(WireIp address, WireIp mask);

}  // namespace plim
