// The set telegram built from a stored reply and the checked new values, and
// what it changes on the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "discovery/telegram.h"
#include "model/node_info.h"
#include "model/set_telegram.h"
#include "model/setup_values.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"

namespace plim {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

// A reply whose fields all differ, with a used IP other than the configured one.
TelegramBytes StoredReply(const std::string& host_field) {
    return test::ReplyBytes({.tag = 0xDEADBEEF,
                             .host = host_field,
                             .mac = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55},
                             .ip = {198, 18, 0, 11},
                             .mask = {255, 255, 255, 0},
                             .gate = {198, 18, 0, 1},
                             .config_ip = {198, 18, 0, 12}});
}

void Put(TelegramBytes& bytes, std::size_t offset, std::vector<std::uint8_t> values) {
    std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::vector<std::uint8_t> HostField(const std::string& name) {
    std::vector<std::uint8_t> field(HOST_SIZE, 0);
    std::copy(name.begin(), name.end(), field.begin());
    return field;
}

struct Edit {
    SetupLine line;
    std::string text;  // as typed, UTF-8
};

struct SetCase {
    // cppcheck-suppress unusedStructMember ; it names the case (see INSTANTIATE_TEST_SUITE_P)
    const char* name;
    std::string stored_host;                          // the reply's 16 host bytes (shorter: zero-filled)
    std::vector<Edit> edits;                          // the lines the user changed
    std::function<void(TelegramBytes&)> expect;       // changes expected beyond type 2 and the host
    std::string sent_host;                            // expected host field, at most 15 bytes
};

class SetTelegram : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetTelegram, CarriesTheEditsOverTheStoredReply) {
    const SetCase& c = GetParam();
    const NodeInfo node(StoredReply(c.stored_host));
    SetupValues values;
    for (const Edit& edit : c.edits) {
        const auto problem = ReadSetupLine(edit.line, edit.text, values);
        ASSERT_FALSE(problem) << LineName(edit.line) << " '" << edit.text << "': " << problem->expected;
    }

    TelegramBytes expected = node.telegram;
    expected[TYPE_OFFSET] = TELE_SET;
    Put(expected, HOST_OFFSET, HostField(c.sent_host));
    if (c.expect) c.expect(expected);

    const TelegramBytes sent = BuildSetTelegram(node.telegram, values);
    EXPECT_EQ(std::vector<std::uint8_t>(sent.begin(), sent.end()),
              std::vector<std::uint8_t>(expected.begin(), expected.end()));
}

const std::string SIXTEEN = "board-sixteen-16";
const std::string WITH_TAIL = std::string("abc\0tail-bytes", 14);

INSTANTIATE_TEST_SUITE_P(
    Cases, SetTelegram,
    ::testing::Values(
        SetCase{"NoEditCutsASixteenByteHostToFifteen", SIXTEEN, {}, nullptr, "board-sixteen-1"},
        SetCase{"NoEditDropsBytesAfterTheHostsZero", WITH_TAIL, {}, nullptr, "abc"},
        SetCase{"EmptyHostIsAllZero", SIXTEEN, {{SetupLine::HOST, ""}}, nullptr, ""},
        SetCase{"LatinOneHostGoesOutOneByteACharacter", SIXTEEN, {{SetupLine::HOST, "caf\xC3\xA9 \xC3\xBF"}},
                nullptr, "caf\xE9 \xFF"},
        SetCase{"FifteenCharacterHostGoesOutWhole", SIXTEEN, {{SetupLine::HOST, "abcdefghijklmno"}}, nullptr,
                "abcdefghijklmno"},
        SetCase{"WholeMacReplacesTheStoredOne", SIXTEEN, {{SetupLine::MAC, "10:20:30:a0:B0:ff"}},
                [](TelegramBytes& b) { Put(b, MAC_OFFSET, {0x10, 0x20, 0x30, 0xA0, 0xB0, 0xFF}); },
                "board-sixteen-1"},
        SetCase{"EmptyGateSendsZero", SIXTEEN, {{SetupLine::GATE, ""}},
                [](TelegramBytes& b) { Put(b, GATE_OFFSET, {0, 0, 0, 0}); }, "board-sixteen-1"},
        SetCase{"IpEditsTheConfiguredAddressOnly", SIXTEEN, {{SetupLine::IP, "198.19.7.200"}},
                [](TelegramBytes& b) { Put(b, CONFIG_IP_OFFSET, {198, 19, 7, 200}); }, "board-sixteen-1"},
        SetCase{"ExplicitZeroAddressesGoOut", SIXTEEN,
                {{SetupLine::IP, "0.0.0.0"}, {SetupLine::MASK, "0.0.0.0"}, {SetupLine::GATE, "0.0.0.0"}},
                [](TelegramBytes& b) {
                    Put(b, CONFIG_IP_OFFSET, {0, 0, 0, 0});
                    Put(b, MASK_OFFSET, {0, 0, 0, 0});
                    Put(b, GATE_OFFSET, {0, 0, 0, 0});
                },
                "board-sixteen-1"},
        SetCase{"MaskAndGateTogether", SIXTEEN, {{SetupLine::MASK, "255.255.0.0"}, {SetupLine::GATE, "198.18.0.254"}},
                [](TelegramBytes& b) {
                    Put(b, MASK_OFFSET, {255, 255, 0, 0});
                    Put(b, GATE_OFFSET, {198, 18, 0, 254});
                },
                "board-sixteen-1"}),
    test::CASE_NAME);

// Unchanged values are not read from their texts at all: a device that
// reports a mask no user could type keeps it when only its name changes.
TEST(SetTelegram, ValuesNotGivenGoBackAsReportedByteForByte) {
    TelegramBytes reply = StoredReply("press");
    Put(reply, MASK_OFFSET, {255, 0, 255, 0});
    SetupValues values;
    ASSERT_FALSE(ReadSetupLine(SetupLine::HOST, "renamed", values));
    const TelegramBytes sent = BuildSetTelegram(reply, values);
    TelegramBytes expected = reply;
    expected[TYPE_OFFSET] = TELE_SET;
    Put(expected, HOST_OFFSET, HostField("renamed"));
    EXPECT_EQ(sent, expected);
}

TEST(SetupChanges, NameEachChangedLineWithItsOldAndNewText) {
    const TelegramBytes reply = StoredReply("board-sixteen-16");
    SetupValues values;
    ASSERT_FALSE(ReadSetupLine(SetupLine::MASK, "255.255.0.0", values));
    ASSERT_FALSE(ReadSetupLine(SetupLine::GATE, "198.18.0.1", values));  // typed, but the same
    ASSERT_FALSE(ReadSetupLine(SetupLine::IP, "198.18.0.99", values));
    const auto changes = ChangesOf(reply, BuildSetTelegram(reply, values));
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].line, SetupLine::IP);
    EXPECT_EQ(changes[0].before, "198.18.0.12");
    EXPECT_EQ(changes[0].after, "198.18.0.99");
    EXPECT_EQ(changes[1].line, SetupLine::MASK);
    EXPECT_EQ(changes[1].before, "255.255.255.0");
    EXPECT_EQ(changes[1].after, "255.255.0.0");
    // The 16-byte name is cut even unedited, and the question says so.
    EXPECT_EQ(changes[2].line, SetupLine::HOST);
    EXPECT_EQ(changes[2].before, "board-sixteen-16");
    EXPECT_EQ(changes[2].after, "board-sixteen-1");
}

TEST(SetupChanges, NoneWhenNothingDiffers) {
    const TelegramBytes reply = StoredReply("board");
    EXPECT_TRUE(ChangesOf(reply, BuildSetTelegram(reply, SetupValues{})).empty());
}

// The device's next reply shows the set values only when every one of them
// arrived: a reply that kept any one old value (or another device's reply)
// does not confirm the set.
struct AnswerCase {
    const char* name;
    test::ReplyFields reply;
    bool shows_set_values;
};

// What the set below asks for, as the device would then report it.
test::ReplyFields Applied() {
    return {.tag = 0x01020304,
            .host = "press-9",
            .mac = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55},
            .ip = {198, 18, 0, 11},
            .mask = {255, 255, 0, 0},
            .gate = {198, 18, 0, 254},
            .config_ip = {198, 18, 0, 99}};
}

test::ReplyFields AppliedBut(const std::function<void(test::ReplyFields&)>& change) {
    test::ReplyFields fields = Applied();
    change(fields);
    return fields;
}

class DeviceAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(DeviceAnswers, ShowTheSetValuesOnlyWhenEveryOneWasApplied) {
    const TelegramBytes stored = StoredReply("board");
    SetupValues values;
    ASSERT_FALSE(ReadSetupLine(SetupLine::HOST, "press-9", values));
    ASSERT_FALSE(ReadSetupLine(SetupLine::IP, "198.18.0.99", values));
    ASSERT_FALSE(ReadSetupLine(SetupLine::MASK, "255.255.0.0", values));
    ASSERT_FALSE(ReadSetupLine(SetupLine::GATE, "198.18.0.254", values));
    const TelegramBytes set = BuildSetTelegram(stored, values);
    EXPECT_EQ(ShowsSetValues(test::ReplyBytes(GetParam().reply), set), GetParam().shows_set_values);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceAnswers,
    testing::Values(
        AnswerCase{"every_value_applied", Applied(), true},
        // The used IP changes only at a restart, the tag with every reply.
        AnswerCase{"used_ip_and_tag_differ", AppliedBut([](auto& f) { f.ip = {198, 18, 0, 77}; f.tag = 9; }), true},
        AnswerCase{"host_not_applied", AppliedBut([](auto& f) { f.host = "board"; }), false},
        AnswerCase{"host_longer", AppliedBut([](auto& f) { f.host = "press-99"; }), false},
        AnswerCase{"config_ip_not_applied", AppliedBut([](auto& f) { f.config_ip = {198, 18, 0, 12}; }), false},
        AnswerCase{"mask_not_applied", AppliedBut([](auto& f) { f.mask = {255, 255, 255, 0}; }), false},
        AnswerCase{"gate_not_applied", AppliedBut([](auto& f) { f.gate = {198, 18, 0, 1}; }), false},
        AnswerCase{"another_device", AppliedBut([](auto& f) { f.mac[5] = 0x56; }), false}),
    test::CASE_NAME);

}  // namespace
}  // namespace plim
