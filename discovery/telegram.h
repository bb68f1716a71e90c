// The discovery telegram: one fixed 43-byte record, the whole protocol.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plim {

inline constexpr std::size_t TELEGRAM_SIZE = 43;

inline constexpr std::uint8_t TELE_QUERY = 0;
inline constexpr std::uint8_t TELE_REPLY = 1;
inline constexpr std::uint8_t TELE_SET = 2;

// Field offsets and widths; the fields lie back to back, unaligned.
inline constexpr std::size_t TYPE_OFFSET = 0;
inline constexpr std::size_t TAG_OFFSET = 1;
inline constexpr std::size_t TAG_SIZE = 4;
inline constexpr std::size_t HOST_OFFSET = 5;
inline constexpr std::size_t HOST_SIZE = 16;
inline constexpr std::size_t MAC_OFFSET = 21;
inline constexpr std::size_t MAC_SIZE = 6;
inline constexpr std::size_t IP_OFFSET = 27;
inline constexpr std::size_t MASK_OFFSET = 31;
inline constexpr std::size_t GATE_OFFSET = 35;
inline constexpr std::size_t CONFIG_IP_OFFSET = 39;
inline constexpr std::size_t IPV4_SIZE = 4;

// A stored telegram: the raw bytes, owned by value.
using TelegramBytes = std::array<std::uint8_t, TELEGRAM_SIZE>;

// An IPv4 address as a 32-bit value holding its four bytes exactly as they
// lie on the wire (byte 0 first in memory). Never converted to host order.
using WireIp = std::uint32_t;

// Typed access to the fields of a telegram block.
class DiscoveryTelegram {
public:
    DiscoveryTelegram() : m_bytes{} {}
    explicit DiscoveryTelegram(const TelegramBytes& bytes) : m_bytes(bytes) {}

    const TelegramBytes& Bytes() const { return m_bytes; }
    TelegramBytes& Bytes() { return m_bytes; }

    std::uint8_t Type() const { return m_bytes[TYPE_OFFSET]; }
    void SetType(std::uint8_t type) { m_bytes[TYPE_OFFSET] = type; }

    std::span<const std::uint8_t, MAC_SIZE> Mac() const {
        return std::span<const std::uint8_t, MAC_SIZE>(m_bytes.data() + MAC_OFFSET, MAC_SIZE);
    }
    std::uint8_t* MacBytes() { return m_bytes.data() + MAC_OFFSET; }

    WireIp Ip() const { return ReadIp(IP_OFFSET); }
    WireIp Mask() const { return ReadIp(MASK_OFFSET); }
    WireIp Gate() const { return ReadIp(GATE_OFFSET); }
    WireIp ConfigIp() const { return ReadIp(CONFIG_IP_OFFSET); }
    void SetMask(WireIp value) { WriteIp(MASK_OFFSET, value); }
    void SetGate(WireIp value) { WriteIp(GATE_OFFSET, value); }
    void SetConfigIp(WireIp value) { WriteIp(CONFIG_IP_OFFSET, value); }

    // Received host name: the bytes up to the first zero byte, at most all 16.
    std::string Host() const;
    // Host name for sending: the 16 bytes zeroed, then at most the first 15
    // bytes of `name` copied in, so at least one zero byte always ends it.
    void SetHost(std::string_view name);

private:
    WireIp ReadIp(std::size_t offset) const;
    void WriteIp(std::size_t offset, WireIp value);

    TelegramBytes m_bytes;
};

// The query: 43 zero bytes.
inline constexpr TelegramBytes QueryTelegram() { return TelegramBytes{}; }

// The receiver's filter: a datagram is a reply when it holds at least 43 bytes
// and its first byte is TELE_REPLY; its first 43 bytes are kept, the rest is
// ignored. The sender is never looked at.
std::optional<TelegramBytes> AcceptReply(std::span<const std::uint8_t> datagram);

}  // namespace plim
