// The set telegram built from a stored reply and the editor's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "discovery/telegram.h"
#include "model/node_info.h"
#include "model/set_telegram.h"

namespace plim {
namespace {

// A reply whose fields all differ, with a used IP other than the configured one.
TelegramBytes StoredReply(const std::string& host_field) {
    TelegramBytes reply{};
    const std::vector<std::uint8_t> fields = {
        TELE_REPLY,
        0xDE, 0xAD, 0xBE, 0xEF,                  // tag
    };
    std::copy(fields.begin(), fields.end(), reply.begin());
    std::memcpy(reply.data() + HOST_OFFSET, host_field.data(), std::min(host_field.size(), HOST_SIZE));
    const std::uint8_t rest[] = {
        0x02, 0x11, 0x22, 0x33, 0x44, 0x55,      // mac
        198, 18, 0, 11,                          // ip
        255, 255, 255, 0,                        // mask
        198, 18, 0, 1,                           // gate
        198, 18, 0, 12,                          // config_ip
    };
    std::memcpy(reply.data() + MAC_OFFSET, rest, sizeof rest);
    return reply;
}

void Put(TelegramBytes& bytes, std::size_t offset, std::vector<std::uint8_t> values) {
    std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::vector<std::uint8_t> HostField(const std::string& name) {
    std::vector<std::uint8_t> field(HOST_SIZE, 0);
    std::copy(name.begin(), name.end(), field.begin());
    return field;
}

struct SetCase {
    // cppcheck-suppress unusedStructMember ; it names the case (see INSTANTIATE_TEST_SUITE_P)
    const char* name;
    std::string stored_host;                          // the reply's 16 host bytes (shorter: zero-filled)
    std::function<void(SetupTexts&)> edit;            // the user's edits of the shown texts
    std::function<void(TelegramBytes&)> expect;       // changes expected beyond type 2 and the host
    std::string sent_host;                            // expected host name, at most 15 bytes
};

class SetTelegram : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetTelegram, CarriesTheEditsOverTheStoredReply) {
    const SetCase& c = GetParam();
    const NodeInfo node(StoredReply(c.stored_host));
    SetupTexts texts{node.mac, node.config_ip, node.mask, node.gate, node.host};
    if (c.edit) c.edit(texts);

    TelegramBytes expected = node.telegram;
    expected[TYPE_OFFSET] = TELE_SET;
    Put(expected, HOST_OFFSET, HostField(c.sent_host));
    if (c.expect) c.expect(expected);

    const TelegramBytes sent = BuildSetTelegram(node.telegram, texts);
    EXPECT_EQ(std::vector<std::uint8_t>(sent.begin(), sent.end()),
              std::vector<std::uint8_t>(expected.begin(), expected.end()));
}

const std::string kSixteen = "board-sixteen-16";
const std::string kWithTail = std::string("abc\0tail-bytes", 14);

INSTANTIATE_TEST_SUITE_P(
    Cases, SetTelegram,
    ::testing::Values(
        SetCase{"NoEditCutsASixteenByteHostToFifteen", kSixteen, nullptr, nullptr, "board-sixteen-1"},
        SetCase{"NoEditDropsBytesAfterTheHostsZero", kWithTail, nullptr, nullptr, "abc"},
        SetCase{"TwentyCharacterHostGoesOutAsItsFirstFifteen", kSixteen,
                [](SetupTexts& t) { t.host = "abcdefghijklmnopqrst"; }, nullptr, "abcdefghijklmno"},
        SetCase{"EmptyHostIsAllZero", kSixteen, [](SetupTexts& t) { t.host = ""; }, nullptr, ""},
        SetCase{"HostBytesAboveAsciiPassUnchanged", kSixteen,
                [](SetupTexts& t) { t.host = "caf\xE9 \xFF"; }, nullptr, "caf\xE9 \xFF"},
        SetCase{"WholeMacReplacesTheStoredOne", kSixteen, [](SetupTexts& t) { t.mac = "10:20:30:a0:B0:ff"; },
                [](TelegramBytes& b) { Put(b, MAC_OFFSET, {0x10, 0x20, 0x30, 0xA0, 0xB0, 0xFF}); },
                "board-sixteen-1"},
        SetCase{"MacWithThreeGroupsChangesTheFirstThreeBytes", kSixteen, [](SetupTexts& t) { t.mac = "0A:0B:0C"; },
                [](TelegramBytes& b) { Put(b, MAC_OFFSET, {0x0A, 0x0B, 0x0C}); }, "board-sixteen-1"},
        SetCase{"MacStoppingAtABadGroupKeepsTheRest", kSixteen, [](SetupTexts& t) { t.mac = "0A:0B:zz:0D:0E:0F"; },
                [](TelegramBytes& b) { Put(b, MAC_OFFSET, {0x0A, 0x0B}); }, "board-sixteen-1"},
        SetCase{"UnreadableMacKeepsTheStoredOne", kSixteen, [](SetupTexts& t) { t.mac = "none"; }, nullptr,
                "board-sixteen-1"},
        SetCase{"EmptyGateSendsZero", kSixteen, [](SetupTexts& t) { t.gate = ""; },
                [](TelegramBytes& b) { Put(b, GATE_OFFSET, {0, 0, 0, 0}); }, "board-sixteen-1"},
        SetCase{"GateWithThreeNumbersSendsZero", kSixteen, [](SetupTexts& t) { t.gate = "198.18.0"; },
                [](TelegramBytes& b) { Put(b, GATE_OFFSET, {0, 0, 0, 0}); }, "board-sixteen-1"},
        SetCase{"IpEditsTheConfiguredAddressOnly", kSixteen, [](SetupTexts& t) { t.config_ip = "198.19.7.200"; },
                [](TelegramBytes& b) { Put(b, CONFIG_IP_OFFSET, {198, 19, 7, 200}); }, "board-sixteen-1"},
        SetCase{"UnreadableIpSendsZeroAndKeepsTheUsedIp", kSixteen, [](SetupTexts& t) { t.config_ip = "x"; },
                [](TelegramBytes& b) { Put(b, CONFIG_IP_OFFSET, {0, 0, 0, 0}); }, "board-sixteen-1"},
        SetCase{"MaskAndGateTogether", kSixteen,
                [](SetupTexts& t) {
                    t.mask = "255.255.0.0";
                    t.gate = "198.18.0.254";
                },
                [](TelegramBytes& b) {
                    Put(b, MASK_OFFSET, {255, 255, 0, 0});
                    Put(b, GATE_OFFSET, {198, 18, 0, 254});
                },
                "board-sixteen-1"}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

TEST(SetTelegram, KeepsTypeTagAndUsedIpWhateverTheTexts) {
    const NodeInfo node(StoredReply(kSixteen));
    const TelegramBytes sent = BuildSetTelegram(node.telegram, SetupTexts{"", "", "", "", ""});
    const DiscoveryTelegram telegram(sent);
    EXPECT_EQ(telegram.Type(), TELE_SET);
    EXPECT_TRUE(std::equal(sent.begin() + TAG_OFFSET, sent.begin() + TAG_OFFSET + TAG_SIZE,
                           node.telegram.begin() + TAG_OFFSET));
    EXPECT_EQ(telegram.Ip(), DiscoveryTelegram(node.telegram).Ip());
    EXPECT_EQ(telegram.ConfigIp(), 0u);
}

}  // namespace
}  // namespace plim
