// The telegram layout, the address text forms and the host-name rules.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "discovery/address_text.h"
#include "discovery/telegram.h"

namespace plim {
namespace {

using Mac = std::array<std::uint8_t, MAC_SIZE>;
using Ip = std::array<std::uint8_t, IPV4_SIZE>;

// Copies the four bytes in memory order with no arithmetic, so {10, 0, 0, 1} puts 10 at the lowest
// address whatever the host's byte order. Tests can then write addresses as they are read, and
// Bytes() undoes the step the same way.
WireIp Wire(Ip bytes) {
    WireIp value;
    std::memcpy(&value, bytes.data(), bytes.size());
    return value;
}

Ip Bytes(WireIp value) {
    Ip bytes;
    std::memcpy(bytes.data(), &value, bytes.size());
    return bytes;
}

TEST(TelegramLayout, FieldsLieAtTheirOffsets) {
    TelegramBytes raw{};
    // Every byte holds its own index, so a value read back reveals the offset it came from: the
    // MAC text starts with 15 hex, which is 21, and the IP follows at 27.
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i);
    const DiscoveryTelegram telegram(raw);
    EXPECT_EQ(TELEGRAM_SIZE, 43u);
    EXPECT_EQ(telegram.Type(), 0);
    EXPECT_EQ(FormatMac(telegram.Mac()), "15:16:17:18:19:1A");
    EXPECT_EQ(Bytes(telegram.Ip()), (Ip{27, 28, 29, 30}));
    EXPECT_EQ(Bytes(telegram.Mask()), (Ip{31, 32, 33, 34}));
    EXPECT_EQ(Bytes(telegram.Gate()), (Ip{35, 36, 37, 38}));
    EXPECT_EQ(Bytes(telegram.ConfigIp()), (Ip{39, 40, 41, 42}));

    DiscoveryTelegram written;
    written.SetMask(Wire({255, 255, 0, 0}));
    written.SetGate(Wire({10, 0, 0, 1}));
    written.SetConfigIp(Wire({192, 168, 1, 10}));
    EXPECT_EQ(written.Bytes()[MASK_OFFSET], 255);
    EXPECT_EQ(written.Bytes()[GATE_OFFSET + 3], 1);
    EXPECT_EQ(written.Bytes()[CONFIG_IP_OFFSET], 192);
    EXPECT_EQ(written.Bytes()[CONFIG_IP_OFFSET + 3], 10);
}

TEST(Format, MacIsUpperCaseTwoDigitsPerByte) {
    // 0x0A covers both rules at once, the padding zero and the capital letter.
    EXPECT_EQ(FormatMac(Mac{0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E}), "00:0A:1B:2C:3D:4E");
    EXPECT_EQ(FormatMac(Mac{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), "FF:FF:FF:FF:FF:FF");
}

TEST(Format, IpIsWireOrderWithoutLeadingZeros) {
    EXPECT_EQ(FormatIp(Wire({0xC0, 0xA8, 0x01, 0x0A})), "192.168.1.10");
    EXPECT_EQ(FormatIp(Wire({0, 0, 0, 0})), "0.0.0.0");
    EXPECT_EQ(FormatIp(Wire({255, 255, 255, 255})), "255.255.255.255");
}

struct HostCase {
    std::vector<std::uint8_t> field;  // the 16 bytes, shorter means zero-padded
    std::string expected;
};

TEST(HostName, ReceivedUpToTheFirstZeroByteAtMostSixteen) {
    const std::vector<HostCase> cases = {
        {{'n', 'o', 'd', 'e'}, "node"},
        {{}, ""},
        {{0, 'x', 'y'}, ""},  // first byte zero: empty
        {{'a', 'b', 0, 'c', 'd'}, "ab"},
        {{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'}, "0123456789abcdef"},
        {{0xFF, 0x80, 0x01, '\n'}, "\xFF\x80\x01\n"},  // any byte passes unchanged
    };
    for (const auto& c : cases) {
        TelegramBytes raw{};
        // Without it, a read running past a full 16-byte name would meet a zero at once and go
        // unnoticed; with it, the result would gain a trailing 'w'.
        raw[MAC_OFFSET] = 0x77;  // a non-zero byte right after the field
        std::copy(c.field.begin(), c.field.end(), raw.begin() + HOST_OFFSET);
        EXPECT_EQ(DiscoveryTelegram(raw).Host(), c.expected);
    }
}

TEST(HostName, SentAsAtMostFifteenBytesAndAZero) {
    struct Case {
        std::string name;
        std::string stored;
    };
    const std::vector<Case> cases = {
        {"plc", "plc"},
        {"", ""},
        {"0123456789abcdef", "0123456789abcde"},            // 16 characters lose the last
        {"0123456789abcdefghij", "0123456789abcde"},        // 20 characters keep 15
    };
    for (const auto& c : cases) {
        TelegramBytes raw;
        // Starting from non-zero bytes proves that SetHost writes the padding itself: "plc" must
        // be followed by 13 zeros, where leftovers would show as 0xEE.
        raw.fill(0xEE);
        DiscoveryTelegram telegram(raw);
        telegram.SetHost(c.name);
        const auto& bytes = telegram.Bytes();
        // The explicit length keeps the zero bytes in the string; building it from the pointer
        // alone would stop at the first one and hide the padding.
        const std::string field(reinterpret_cast<const char*>(bytes.data() + HOST_OFFSET), HOST_SIZE);
        EXPECT_EQ(field, c.stored + std::string(HOST_SIZE - c.stored.size(), '\0')) << c.name;
        EXPECT_EQ(bytes[HOST_OFFSET - 1], 0xEE);  // neighbours untouched
        EXPECT_EQ(bytes[MAC_OFFSET], 0xEE);
    }
}

TEST(ReceiverFilter, KeepsFirst43BytesOfRepliesOnly) {
    std::vector<std::uint8_t> datagram(100);
    // Neighbouring bytes differ, so a copy taken from the wrong start would not match.
    for (std::size_t i = 0; i < datagram.size(); ++i) datagram[i] = static_cast<std::uint8_t>(i + 1);
    datagram[0] = TELE_REPLY;

    const auto accepted = AcceptReply(datagram);
    ASSERT_TRUE(accepted.has_value());
    // Compares only as many bytes as were accepted, so the rest of the 100-byte datagram plays no
    // part.
    EXPECT_TRUE(std::equal(accepted->begin(), accepted->end(), datagram.begin()));

    // The type is still TELE_REPLY here, so length alone decides between 43 and 42 bytes.
    EXPECT_TRUE(AcceptReply(std::span(datagram).first(43)).has_value());
    EXPECT_FALSE(AcceptReply(std::span(datagram).first(42)).has_value());
    EXPECT_FALSE(AcceptReply({}).has_value());
    for (const std::uint8_t type : {0, 2, 7, 255}) {
        // Overwrites the reply type for good, so the checks that need a valid reply have to come
        // before this loop.
        datagram[0] = type;
        EXPECT_FALSE(AcceptReply(datagram).has_value()) << int(type);
    }
}

}  // namespace
}  // namespace plim
