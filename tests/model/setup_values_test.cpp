// The one check of new setup values, shared by the setup window and
// plim-discover: which texts each line accepts, what they become, and what
// the user is told about the others.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "discovery/address_text.h"
#include "model/setup_values.h"

namespace plim {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes IpBytes(WireIp address) {
    Bytes bytes(IPV4_SIZE);
    std::memcpy(bytes.data(), &address, IPV4_SIZE);
    return bytes;
}

// What an accepted text stored, as bytes: the MAC's six, an address's four
// in wire order, the host name's Latin-1 bytes.
Bytes Stored(SetupLine line, const SetupValues& values) {
    // Only the value belonging to the given line is looked at, and an unset one becomes an empty
    // vector. A host accepted as the empty text comes out empty too, so for that case acceptance
    // shows in the result of ReadSetupLine, not here.
    switch (line) {
        case SetupLine::MAC: return values.mac ? Bytes(values.mac->begin(), values.mac->end()) : Bytes{};
        case SetupLine::IP: return values.config_ip ? IpBytes(*values.config_ip) : Bytes{};
        case SetupLine::MASK: return values.mask ? IpBytes(*values.mask) : Bytes{};
        case SetupLine::GATE: return values.gate ? IpBytes(*values.gate) : Bytes{};
        case SetupLine::HOST: return values.host ? Bytes(values.host->begin(), values.host->end()) : Bytes{};
    }
    // Reached only if line holds something other than the five enumerators. With no default in the
    // switch, compilers can still warn when a new SetupLine has no case.
    return {};
}

// One row of the table below: the text as typed for a line, in UTF-8, and the exact bytes Stored
// must return once ReadSetupLine has taken it.
struct Accepted {
    SetupLine line;
    std::string text;
    Bytes stored;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Accepted. Without it a failing case would be printed as a dump of the object's raw bytes.
void PrintTo(const Accepted& c, std::ostream* out) { *out << LineName(c.line) << " '" << c.text << "'"; }

class AcceptedText : public ::testing::TestWithParam<Accepted> {};

// Each case starts from fresh values, so the bytes compared can only come from this one text. The
// streamed message is evaluated only when the assertion fails, which is why problem->expected may
// be written there: at that point problem is set.
TEST_P(AcceptedText, IsStoredExactly) {
    const Accepted& c = GetParam();
    SetupValues values;
    const auto problem = ReadSetupLine(c.line, c.text, values);
    ASSERT_FALSE(problem) << LineName(c.line) << " '" << c.text << "': " << problem->expected;
    EXPECT_EQ(Stored(c.line, values), c.stored) << LineName(c.line) << " '" << c.text << "'";
}

// The rows fix the edges of each line. Hex digits count in either case, masks run from no one bits
// to all 32, and an empty gate becomes four zero bytes while an empty host becomes no bytes. The
// function at the end names a case by its line and its position in the whole table, so the first
// IP row, after three MAC rows, is "IP3"; GoogleTest needs these names to be unique.
INSTANTIATE_TEST_SUITE_P(
    Lines, AcceptedText,
    ::testing::Values(Accepted{SetupLine::MAC, "00:0A:1B:2C:3D:4E", {0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E}},
                      Accepted{SetupLine::MAC, "00:0a:1b:2C:3d:4E", {0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E}},
                      Accepted{SetupLine::MAC, "ff:FF:fF:00:00:01", {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01}},
                      Accepted{SetupLine::IP, "192.168.1.20", {192, 168, 1, 20}},
                      Accepted{SetupLine::IP, "0.0.0.0", {0, 0, 0, 0}},
                      Accepted{SetupLine::IP, "255.255.255.255", {255, 255, 255, 255}},
                      Accepted{SetupLine::IP, "10.0.0.1", {10, 0, 0, 1}},
                      Accepted{SetupLine::MASK, "255.255.255.0", {255, 255, 255, 0}},
                      Accepted{SetupLine::MASK, "255.255.252.0", {255, 255, 252, 0}},
                      Accepted{SetupLine::MASK, "255.255.255.255", {255, 255, 255, 255}},
                      Accepted{SetupLine::MASK, "128.0.0.0", {128, 0, 0, 0}},
                      Accepted{SetupLine::MASK, "0.0.0.0", {0, 0, 0, 0}},
                      Accepted{SetupLine::GATE, "192.168.1.1", {192, 168, 1, 1}},
                      Accepted{SetupLine::GATE, "", {0, 0, 0, 0}},
                      Accepted{SetupLine::GATE, "0.0.0.0", {0, 0, 0, 0}},
                      Accepted{SetupLine::HOST, "", {}},
                      Accepted{SetupLine::HOST, "press-line-1", {'p', 'r', 'e', 's', 's', '-', 'l', 'i', 'n', 'e',
                                                                 '-', '1'}},
                      Accepted{SetupLine::HOST, "  spaced  ", {' ', ' ', 's', 'p', 'a', 'c', 'e', 'd', ' ', ' '}},
                      // Latin-1 characters: one byte each, their code point.
                      Accepted{SetupLine::HOST, "M\xC3\xBCller", {'M', 0xFC, 'l', 'l', 'e', 'r'}},
                      Accepted{SetupLine::HOST, "\xC3\xBF\xC2\xA0", {0xFF, 0xA0}},
                      // 15 characters of two UTF-8 bytes each: 15, not 30.
                      Accepted{SetupLine::HOST, [] {
                                   std::string text;
                                   // C3 A4 is the UTF-8 form of U+00E4, so the loop makes 30 bytes
                                   // of input that must be stored as 15 bytes of 0xE4. A limit
                                   // counted in input bytes would refuse this text.
                                   for (int i = 0; i < 15; ++i) text += "\xC3\xA4";
                                   return text;
                               }(),
                               Bytes(15, 0xE4)}),
    [](const auto& info) { return std::string(LineName(info.param.line)) + std::to_string(info.index); });

// One row of the refusal table. The message is matched by a fragment, so the wording around it may
// change without touching the rows.
struct Refused {
    SetupLine line;
    std::string text;
    std::string expected_part;  // a piece of what the user is told to type
};

void PrintTo(const Refused& c, std::ostream* out) { *out << LineName(c.line) << " '" << c.text << "'"; }

class RefusedText : public ::testing::TestWithParam<Refused> {};

// The assertion that a problem came back must stand first, since the checks after it dereference
// it. The problem also has to carry the line it was raised for, not just a message.
TEST_P(RefusedText, StoresNothingAndSaysWhatIsExpected) {
    const Refused& c = GetParam();
    SetupValues values;
    const auto problem = ReadSetupLine(c.line, c.text, values);
    ASSERT_TRUE(problem) << LineName(c.line) << " '" << c.text << "' was accepted";
    EXPECT_EQ(problem->line, c.line);
    EXPECT_NE(problem->expected.find(c.expected_part), std::string::npos) << problem->expected;
    // The values were fresh before the call, so a non-empty result would mean ReadSetupLine wrote
    // its value before it had finished checking the text.
    EXPECT_TRUE(Stored(c.line, values).empty()) << "a refused text left a value behind";
}

// Expected both for IP texts and for malformed masks. A mask that reads as an address but has a
// gap in its one bits gets a message of its own.
constexpr const char* kFourNumbers = "four numbers 0-255 joined by dots";
constexpr const char* kMacForm = "six pairs of hex digits joined by colons";

INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedText,
    ::testing::Values(
        // MAC: what the lenient reading would half apply.
        Refused{SetupLine::MAC, "00:11:22:33:44:GG", kMacForm}, Refused{SetupLine::MAC, "", kMacForm},
        Refused{SetupLine::MAC, "00:0A:1B", kMacForm}, Refused{SetupLine::MAC, "00:0A:1B:2C:3D:4E:5F", kMacForm},
        Refused{SetupLine::MAC, "0:0A:1B:2C:3D:4E", kMacForm}, Refused{SetupLine::MAC, "00-0A-1B-2C-3D-4E", kMacForm},
        Refused{SetupLine::MAC, "000A1B2C3D4E", kMacForm}, Refused{SetupLine::MAC, "00:0A:1B:2C:3D:4E ", kMacForm},
        Refused{SetupLine::MAC, " 00:0A:1B:2C:3D:4E", kMacForm}, Refused{SetupLine::MAC, "0x0:0A:1B:2C:3D:4E", kMacForm},
        Refused{SetupLine::MAC, "00:0A:1B:2C:3D::4", kMacForm}, Refused{SetupLine::MAC, "100:0A:1B:2C:3D:4E", kMacForm},
        // IP: out of range, blanks, signs, leading zeros, hex, parts missing or extra.
        Refused{SetupLine::IP, "192.168.1.300", kFourNumbers}, Refused{SetupLine::IP, "", kFourNumbers},
        Refused{SetupLine::IP, "10.0.0", kFourNumbers}, Refused{SetupLine::IP, "1.2.3.4.5", kFourNumbers},
        Refused{SetupLine::IP, "256.0.0.1", kFourNumbers}, Refused{SetupLine::IP, "1. 2.3.4", kFourNumbers},
        Refused{SetupLine::IP, " 1.2.3.4", kFourNumbers}, Refused{SetupLine::IP, "1.2.3.4 ", kFourNumbers},
        Refused{SetupLine::IP, "010.0.0.1", kFourNumbers}, Refused{SetupLine::IP, "1.2.3.00", kFourNumbers},
        Refused{SetupLine::IP, "-1.0.0.0", kFourNumbers}, Refused{SetupLine::IP, "+1.0.0.0", kFourNumbers},
        Refused{SetupLine::IP, "0x10.1.1.1", kFourNumbers}, Refused{SetupLine::IP, "1..2.3", kFourNumbers},
        Refused{SetupLine::IP, "1.2.3.", kFourNumbers}, Refused{SetupLine::IP, ".1.2.3", kFourNumbers},
        Refused{SetupLine::IP, "a.b.c.d", kFourNumbers}, Refused{SetupLine::IP, "1000.0.0.1", kFourNumbers},
        Refused{SetupLine::IP, "1.2.3.4/24", kFourNumbers}, Refused{SetupLine::IP, std::string("1.2.3.4\0", 8), kFourNumbers},
        // Mask: malformed, or its bits not contiguous.
        Refused{SetupLine::MASK, "255.255.255.0 ", kFourNumbers}, Refused{SetupLine::MASK, "", kFourNumbers},
        Refused{SetupLine::MASK, "255.255.255.256", kFourNumbers},
        Refused{SetupLine::MASK, "255.255.0.255", "one bits all come before its zero bits"},
        Refused{SetupLine::MASK, "0.255.255.255", "one bits all come before its zero bits"},
        Refused{SetupLine::MASK, "255.255.253.0", "one bits all come before its zero bits"},
        Refused{SetupLine::MASK, "255.255.255.254x", kFourNumbers},
        // Gate: like an address, only the empty text means none.
        Refused{SetupLine::GATE, "198.18.0", "or nothing for no gateway"},
        Refused{SetupLine::GATE, " ", "or nothing for no gateway"},
        Refused{SetupLine::GATE, "198.18.0.1 ", "or nothing for no gateway"},
        // Host: 15 characters at most, Latin-1 only, and UTF-8 to begin with.
        Refused{SetupLine::HOST, "sixteen-chars-ab", "at most 15 characters, not 16"},
        Refused{SetupLine::HOST, "\xC5\x81\xC3\xB3""d\xC5\xBA", "\"\xC5\x81\" (U+0141) is not one"},
        Refused{SetupLine::HOST, "plant-\xE2\x82\xAC", "(U+20AC) is not one"},
        Refused{SetupLine::HOST, "pump-\xF0\x9F\x98\x80", "(U+1F600) is not one"},
        Refused{SetupLine::HOST, std::string("ab\0cd", 5), "without the character U+0000"},
        Refused{SetupLine::HOST, "M\xFCller", "text in UTF-8"},      // a Latin-1 byte is not UTF-8
        Refused{SetupLine::HOST, "\xC0\xAF", "text in UTF-8"},       // an overlong '/'
        Refused{SetupLine::HOST, "\xED\xA0\x80", "text in UTF-8"},   // a surrogate
        Refused{SetupLine::HOST, "ab\xC3", "text in UTF-8"}),       // cut short
    [](const auto& info) { return std::string(LineName(info.param.line)) + std::to_string(info.index); });

// Checks the order of SETUP_LINES as well as the names. The same names start the generated case
// names above, so they must keep to characters GoogleTest allows there.
TEST(SetupLines, AreNamedAsTheWindowShowsThem) {
    std::vector<std::string> names;
    for (const SetupLine line : SETUP_LINES) names.emplace_back(LineName(line));
    EXPECT_EQ(names, (std::vector<std::string>{"MAC", "IP", "Mask", "Gate", "Host"}));
}

// The strict forms read the bytes in wire order and give back the
// canonical text: what is accepted is exactly what goes out.
TEST(StrictForms, ReadWireOrderAndFormatBack) {
    struct Address {
        const char* text;
        std::array<std::uint8_t, IPV4_SIZE> bytes;
    };
    // The last address has parts of one, two and three digits and four different bytes, so a
    // swapped order would show; the all-zero and all-255 rows could not reveal that.
    for (const Address& address : {Address{"0.0.0.0", {0, 0, 0, 0}}, Address{"198.18.0.20", {198, 18, 0, 20}},
                                   Address{"255.255.255.255", {255, 255, 255, 255}}, Address{"1.22.133.9", {1, 22, 133, 9}}}) {
        const auto strict = ReadStrictIp(address.text);
        ASSERT_TRUE(strict) << address.text;
        std::array<std::uint8_t, IPV4_SIZE> bytes{};
        // Compares memory, not the numeric value, which would differ between little-endian and
        // big-endian machines.
        std::memcpy(bytes.data(), &*strict, bytes.size());
        EXPECT_EQ(bytes, address.bytes) << address.text;
        EXPECT_EQ(FormatIp(*strict), address.text);
    }
    // Written in upper case because FormatMac gives upper case back; a lower-case text is accepted
    // too but would not return unchanged.
    for (const char* text : {"00:0A:1B:2C:3D:4E", "02:00:5E:00:00:01"}) {
        const auto strict = ReadStrictMac(text);
        ASSERT_TRUE(strict) << text;
        EXPECT_EQ(FormatMac(*strict), text);
    }
}

TEST(ContiguousMask, HoldsOnlyForOnesThenZeros) {
    for (int prefix = 0; prefix <= 32; ++prefix) {
        // Prefix 0 is taken apart because shifting a 32-bit value by 32 is undefined. For /20 the
        // shift is 12, which gives 0xFFFFF000, the mask 255.255.240.0.
        const std::uint32_t bits = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
        // Taking the highest byte first lays the mask out in wire order, so the memcpy below
        // yields a proper WireIp on any machine.
        const std::array<std::uint8_t, 4> bytes = {static_cast<std::uint8_t>(bits >> 24),
                                                   static_cast<std::uint8_t>(bits >> 16),
                                                   static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
        WireIp mask = 0;
        std::memcpy(&mask, bytes.data(), 4);
        EXPECT_TRUE(IsContiguousMask(mask)) << "/" << prefix;
        // The same with a stray bit: the last one set, or (from /31 on,
        // where that would still be contiguous) the first one cleared.
        WireIp broken = 0;
        std::array<std::uint8_t, 4> changed = bytes;
        if (prefix <= 30) {
            changed[3] |= 0x01;
        } else {
            changed[0] &= 0x7F;
        }
        std::memcpy(&broken, changed.data(), 4);
        EXPECT_FALSE(IsContiguousMask(broken)) << "/" << prefix << " with a stray bit";
    }
}

}  // namespace
}  // namespace plim
