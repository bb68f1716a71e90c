// The simulated devices: each one is the reply telegram it sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "discovery/telegram.h"

namespace plim::devsim {

class DeviceSet {
public:
    // Reads a device file: one device a line, whitespace separated,
    //   MAC IP MASK GATE CONFIG_IP HOST [TAG]
    // HOST "-" means an empty name, TAG is 8 hex digits (the four tag bytes
    // in wire order). '#' starts a comment. False with a message in `error`.
    bool LoadFile(const std::string& path, std::string& error);

    // Adds `count` devices with MACs 02:00:00:00:00:01 onwards, addresses
    // counted up from 198.18.1.0 inside 198.18.0.0/15, host names dev00001...
    bool Generate(std::size_t count, std::string& error);

    // Applies a set telegram to the device whose MAC it carries: configured
    // IP, mask, gateway and host name (the used IP too when `adopt_config_ip`).
    // False when no device has that MAC.
    bool ApplySet(const TelegramBytes& set, bool adopt_config_ip);
    // True when a device has the MAC that `telegram` carries.
    bool Knows(const TelegramBytes& telegram) const;

    const std::vector<TelegramBytes>& Replies() const { return m_replies; }
    std::size_t Size() const { return m_replies.size(); }

private:
    bool Add(const TelegramBytes& reply, std::string& error);

    std::vector<TelegramBytes> m_replies;
    std::unordered_map<std::uint64_t, std::size_t> m_by_mac;
};

}  // namespace plim::devsim
