/*
 * Converts IPv4 addresses between their wire form, whose bytes lie in sending order, and plain
 * numbers that can be counted and compared. Copying byte by byte gives the same number on
 * little-endian and big-endian machines.
 */
#include "model/address_numbers.h"

#include <bit>
#include <cstring>

#include "discovery/address_text.h"

namespace plim {

std::uint32_t AddressNumber(WireIp address) {
    std::uint8_t bytes[IPV4_SIZE];
    std::memcpy(bytes, &address, sizeof bytes);
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

WireIp AddressOf(std::uint32_t number) {
    const std::uint8_t bytes[IPV4_SIZE] = {static_cast<std::uint8_t>(number >> 24),
                                           static_cast<std::uint8_t>(number >> 16),
                                           static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)};
    WireIp address = 0;
    std::memcpy(&address, bytes, sizeof bytes);
    return address;
}

// The bytes 02 00 5E 00 00 01 give 0x02005E000001; the top 16 bits stay zero.
std::uint64_t MacNumber(const TelegramBytes& telegram) {
    std::uint64_t key = 0;
    for (std::size_t i = MAC_OFFSET; i < MAC_OFFSET + MAC_SIZE; ++i) key = key << 8 | telegram[i];
    return key;
}

std::string SubnetText(WireIp address, WireIp mask) {
    const std::string network = FormatIp(address & mask);
    if (!IsContiguousMask(mask)) return network + " (" + FormatIp(mask) + ")";
    return network + "/" + std::to_string(std::popcount(AddressNumber(mask)));
}

}  // namespace plim
