// The classic faults of a device network that the table can show on a row:
// two devices with one IP address, an address outside every subnet of this
// computer, a configured address that is not yet in use.
//
// Counts are kept per IP value as replies arrive (one hash update a reply),
// so flagging a row never scans the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "discovery/telegram.h"
#include "discovery/transport.h"

namespace plim {

enum DeviceFlag : unsigned {
    FLAG_NONE = 0,
    FLAG_DUPLICATE_IP = 1u << 0,     // another device answers with the same IP
    FLAG_OUTSIDE_SUBNETS = 1u << 1,  // its IP is in no subnet of this computer's cards
    FLAG_CONFIG_IP_DIFFERS = 1u << 2,  // configured IP is not the IP in use
};

class DeviceFlags {
public:
    // One reply, in arrival order: the device (by MAC) now uses its IP, and
    // no longer the one of its earlier reply.
    void Apply(const TelegramBytes& reply);

    // The subnets of this computer's cards (LocalSubnets()).
    void SetSubnets(std::vector<Subnet> subnets) { m_subnets = std::move(subnets); }

    // The flags of a device's latest reply (combined DeviceFlag bits).
    unsigned Of(const TelegramBytes& reply) const;
    // Devices whose latest reply carries `ip`.
    std::size_t DevicesWithIp(WireIp ip) const;
    bool InLocalSubnet(WireIp ip) const;

    // The flags of `reply` in plain words, one text each, most serious first.
    std::vector<std::string> Explain(const TelegramBytes& reply) const;

private:
    std::unordered_map<std::uint64_t, WireIp> m_ip_of_mac;
    std::unordered_map<WireIp, std::size_t> m_devices_with_ip;
    std::vector<Subnet> m_subnets;
};

}  // namespace plim
