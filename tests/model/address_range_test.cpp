// Assigning a range of addresses and numbered host names to a selection:
// the pattern language, the order, the end of the subnet, the names the host
// check refuses, and the set telegrams byte for byte.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/address_text.h"
#include "model/address_range.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"

namespace plim {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case
using Kind = ChangeProblem::Kind;

struct PatternCase {
    const char* name;
    std::string pattern;
    std::uint64_t number;
    std::string gives;         // the name, or
    std::string refused_at{};  // the place named in the refusal
};

class HostPatterns : public testing::TestWithParam<PatternCase> {};

TEST_P(HostPatterns, GiveTheNameOrNameTheWrongBrace) {
    const PatternCase& c = GetParam();
    std::string problem;
    const auto pattern = HostPattern::Read(c.pattern, problem);
    if (!c.refused_at.empty()) {
        EXPECT_FALSE(pattern);
        EXPECT_NE(problem.find("a brace at character " + c.refused_at + ":"), std::string::npos) << problem;
        return;
    }
    ASSERT_TRUE(pattern) << problem;
    EXPECT_EQ(pattern->For(c.number), c.gives);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostPatterns,
    testing::Values(PatternCase{"number", "press-{n}", 7, "press-7"},
                    PatternCase{"two_digits", "press-{n:02}", 7, "press-07"},
                    PatternCase{"wider_than_its_width", "press-{n:02}", 123, "press-123"},
                    PatternCase{"fifteen_digits", "{n:015}", 42, "000000000000042"},
                    PatternCase{"number_first_and_twice", "{n}-x-{n:03}", 5, "5-x-005"},
                    PatternCase{"doubled_braces", "a{{b}}{n}", 3, "a{b}3"},
                    PatternCase{"no_number", "press", 9, "press"},
                    PatternCase{"latin1_text", "Waage-{n}", 2, "Waage-2"},
                    PatternCase{"zero", "p{n:03}", 0, "p000"},
                    PatternCase{"unknown_field", "press-{x}", 0, "", "7"},
                    PatternCase{"capital_n", "{N}", 0, "", "1"},
                    PatternCase{"unclosed", "press-{n", 0, "", "7"},
                    PatternCase{"lone_closing", "press-}", 0, "", "7"},
                    PatternCase{"width_without_zero", "{n:2}", 0, "", "1"},
                    PatternCase{"width_zero", "{n:00}", 0, "", "1"},
                    PatternCase{"width_sixteen", "{n:016}", 0, "", "1"},
                    PatternCase{"width_three_digits", "{n:0100}", 0, "", "1"},
                    PatternCase{"no_width", "{n:0}", 0, "", "1"},
                    PatternCase{"blank_inside", "{ n}", 0, "", "1"},
                    PatternCase{"counted_in_characters", "\xC3\xA4\xC3\xB6{n:x}", 0, "", "3"}),
    test::CASE_NAME);

NodeRecord Device(std::uint8_t id, test::Ipv4Address ip, test::Ipv4Address mask = {255, 255, 255, 0}) {
    return std::make_shared<const NodeInfo>(test::ReplyBytes({.tag = 0x0A0B0C00u + id,
                                                              .host = "old-" + std::to_string(id),
                                                              .mac = {0x02, 0x00, 0x5E, 0x00, 0x00, id},
                                                              .ip = ip,
                                                              .mask = mask,
                                                              .gate = {198, 18, 0, 1},
                                                              .config_ip = ip}),
                                      2);
}

// A selection listed out of MAC order, as a list sorted by something else
// shows it.
std::vector<NodeRecord> Selection() {
    return {Device(3, {198, 18, 0, 30}), Device(1, {198, 18, 0, 10}), Device(5, {198, 18, 0, 50}),
            Device(2, {198, 18, 0, 20}), Device(4, {198, 18, 0, 40})};
}

HostPattern Pattern(const std::string& text) {
    std::string problem;
    return HostPattern::Read(text, problem).value();
}

WireIp Ip(const char* text) { return ReadStrictIp(text).value(); }

// What each device of the selection gets, in the order of the plan.
struct Planned {
    std::uint8_t mac_end;
    std::optional<std::string> config_ip;  // none: kept
    std::optional<std::string> host;       // none: kept
    std::optional<Kind> problem{};
};

// The request in its texts (null: left out).
struct RangeCase {
    const char* name = "";
    const char* first_address = nullptr;
    const char* mask = nullptr;
    const char* host_pattern = nullptr;
    std::uint64_t first_number = 1;
    AssignOrder order = AssignOrder::MAC;
    std::vector<Planned> planned{};
    std::string problem_says{};  // by some problem found
};

class Ranges : public testing::TestWithParam<RangeCase> {};

TEST_P(Ranges, GiveEachDeviceItsAddressAndNameInOrder) {
    const RangeCase& c = GetParam();
    RangeRequest request;
    if (c.first_address != nullptr) request.first_address = Ip(c.first_address);
    if (c.mask != nullptr) request.mask = Ip(c.mask);
    if (c.host_pattern != nullptr) request.host = Pattern(c.host_pattern);
    request.first_number = c.first_number;
    request.order = c.order;
    const std::vector<NodeRecord> selection = Selection();
    const Plan plan = AssignRange(selection, request);
    ASSERT_EQ(plan.changes.size(), c.planned.size());
    bool problem_said = c.problem_says.empty();
    for (std::size_t i = 0; i < c.planned.size(); ++i) {
        const PlannedChange& change = plan.changes[i];
        const Planned& wanted = c.planned[i];
        SCOPED_TRACE("device " + std::to_string(i));
        EXPECT_EQ(change.device->telegram[26], wanted.mac_end);
        const DiscoveryTelegram set(change.set_telegram);
        const DiscoveryTelegram had(change.device->telegram);
        EXPECT_EQ(FormatIp(set.ConfigIp()), wanted.config_ip.value_or(FormatIp(had.ConfigIp())));
        EXPECT_EQ(set.Host(), wanted.host.value_or(had.Host()));
        if (wanted.problem) {
            ASSERT_EQ(change.problems.size(), 1u);
            EXPECT_EQ(change.problems[0].kind, *wanted.problem);
            EXPECT_TRUE(change.Blocks());
            if (change.problems[0].text.find(c.problem_says) != std::string::npos) problem_said = true;
        } else {
            EXPECT_TRUE(change.problems.empty()) << change.problems[0].text;
        }
    }
    EXPECT_TRUE(problem_said) << "some problem says: " << c.problem_says;
    EXPECT_TRUE(plan.not_found.empty());
    EXPECT_TRUE(plan.wrong_lines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ranges,
    testing::Values(
        RangeCase{.name = "InTheListsOrder",
                  .first_address = "198.18.0.100",
                  .host_pattern = "press-{n:02}",
                  .order = AssignOrder::LIST,
                  .planned = {{3, "198.18.0.100", "press-01"},
                              {1, "198.18.0.101", "press-02"},
                              {5, "198.18.0.102", "press-03"},
                              {2, "198.18.0.103", "press-04"},
                              {4, "198.18.0.104", "press-05"}}},
        RangeCase{.name = "ByMacFromAStartValue",
                  .first_address = "198.18.0.100",
                  .host_pattern = "press-{n}",
                  .first_number = 9,
                  .planned = {{1, "198.18.0.100", "press-9"},
                              {2, "198.18.0.101", "press-10"},
                              {3, "198.18.0.102", "press-11"},
                              {4, "198.18.0.103", "press-12"},
                              {5, "198.18.0.104", "press-13"}}},
        RangeCase{.name = "AddressesOnlyKeepTheNames",
                  .first_address = "198.18.0.200",
                  .planned = {{1, "198.18.0.200", std::nullopt},
                              {2, "198.18.0.201", std::nullopt},
                              {3, "198.18.0.202", std::nullopt},
                              {4, "198.18.0.203", std::nullopt},
                              {5, "198.18.0.204", std::nullopt}}},
        RangeCase{.name = "NamesOnlyKeepTheAddresses",
                  .host_pattern = "line-{n}",
                  .planned = {{1, std::nullopt, "line-1"},
                              {2, std::nullopt, "line-2"},
                              {3, std::nullopt, "line-3"},
                              {4, std::nullopt, "line-4"},
                              {5, std::nullopt, "line-5"}}},
        // .255 is the broadcast address: past the last one for a device.
        RangeCase{.name = "RunsPastTheSubnet",
                  .first_address = "198.18.0.253",
                  .planned = {{1, "198.18.0.253", std::nullopt},
                              {2, "198.18.0.254", std::nullopt},
                              {3, std::nullopt, std::nullopt, Kind::PAST_THE_SUBNET},
                              {4, std::nullopt, std::nullopt, Kind::PAST_THE_SUBNET},
                              {5, std::nullopt, std::nullopt, Kind::PAST_THE_SUBNET}},
                  .problem_says = "198.18.1.0 is past the end of 198.18.0.0/24: from 198.18.0.253 it has room for 2 devices"},
        RangeCase{.name = "TheNewMaskDecidesTheSubnet",
                  .first_address = "198.18.0.1",
                  .mask = "255.255.255.252",
                  .planned = {{1, "198.18.0.1", std::nullopt},
                              {2, "198.18.0.2", std::nullopt},
                              {3, std::nullopt, std::nullopt, Kind::PAST_THE_SUBNET},
                              {4, std::nullopt, std::nullopt, Kind::PAST_THE_SUBNET},
                              {5, std::nullopt, std::nullopt, Kind::PAST_THE_SUBNET}},
                  .problem_says = "198.18.0.3 is past the end of 198.18.0.0/30: from 198.18.0.1 it has room for 2 devices"},
        RangeCase{.name = "PastTheLastAddressThereIs",
                  .first_address = "255.255.255.255",
                  .mask = "255.255.255.255",
                  .planned = {{1, "255.255.255.255", std::nullopt},
                              {2, std::nullopt, std::nullopt, Kind::PAST_THE_SUBNET},
                              {3, std::nullopt, std::nullopt, Kind::PAST_THE_SUBNET},
                              {4, std::nullopt, std::nullopt, Kind::PAST_THE_SUBNET},
                              {5, std::nullopt, std::nullopt, Kind::PAST_THE_SUBNET}},
                  .problem_says = "255.255.255.255 + 1 is past the end of 255.255.255.255/32: from 255.255.255.255 it has "
                                  "room for 1 device"},
        RangeCase{.name = "NamesGrowTooLong",
                  .host_pattern = "press-{n}",
                  .first_number = 999999998,
                  .planned = {{1, std::nullopt, "press-999999998"},
                              {2, std::nullopt, "press-999999999"},
                              {3, std::nullopt, std::nullopt, Kind::HOST_NOT_VALID},
                              {4, std::nullopt, std::nullopt, Kind::HOST_NOT_VALID},
                              {5, std::nullopt, std::nullopt, Kind::HOST_NOT_VALID}},
                  .problem_says = "the host name \"press-1000000000\" is not valid; expected at most 15 characters, not 16"},
        RangeCase{.name = "NamesBeyondLatinOne",
                  .host_pattern = "\xC5\x81\xC3\xB3" "d\xC5\xBA-{n}",
                  .planned = {{1, std::nullopt, std::nullopt, Kind::HOST_NOT_VALID},
                              {2, std::nullopt, std::nullopt, Kind::HOST_NOT_VALID},
                              {3, std::nullopt, std::nullopt, Kind::HOST_NOT_VALID},
                              {4, std::nullopt, std::nullopt, Kind::HOST_NOT_VALID},
                              {5, std::nullopt, std::nullopt, Kind::HOST_NOT_VALID}},
                  .problem_says = "(U+0141) is not one"},
        RangeCase{.name = "LatinOneNamesGoOutAsTheirBytes",
                  .host_pattern = "Waage-\xC3\xA4{n}",
                  .planned = {{1, std::nullopt, "Waage-\xE4" "1"},
                              {2, std::nullopt, "Waage-\xE4" "2"},
                              {3, std::nullopt, "Waage-\xE4" "3"},
                              {4, std::nullopt, "Waage-\xE4" "4"},
                              {5, std::nullopt, "Waage-\xE4" "5"}}}),
    test::CASE_NAME);

TEST(AssignRange, TheSetTelegramIsTheReplyWithTheNewValuesOverIt) {
    const NodeRecord device = Device(7, {198, 18, 0, 70});
    const Plan plan = AssignRange(std::vector<NodeRecord>{device}, {.first_address = Ip("198.18.4.5"),
                                                                   .mask = Ip("255.255.252.0"),
                                                                   .gate = Ip("198.18.4.1"),
                                                                   .host = Pattern("weigh-{n:03}"),
                                                                   .first_number = 12});
    ASSERT_EQ(plan.changes.size(), 1u);
    EXPECT_EQ(plan.changes[0].set_telegram, test::ReplyBytes({.type = 2,
                                                              .tag = 0x0A0B0C07u,
                                                              .host = "weigh-012",
                                                              .mac = {0x02, 0x00, 0x5E, 0x00, 0x00, 7},
                                                              .ip = {198, 18, 0, 70},
                                                              .mask = {255, 255, 252, 0},
                                                              .gate = {198, 18, 4, 1},
                                                              .config_ip = {198, 18, 4, 5}}))
        << "tag and used IP as the device reported them";
    EXPECT_TRUE(plan.changes[0].problems.empty());
}

TEST(AssignRange, ADeviceThatHasItsValuesAlreadyIsNotSentTo) {
    const std::vector<NodeRecord> selection = {Device(1, {198, 18, 0, 10}), Device(2, {198, 18, 0, 20})};
    // The first keeps 198.18.0.10 and its mask and gateway.
    const Plan plan = AssignRange(selection, {.first_address = Ip("198.18.0.10"), .mask = Ip("255.255.255.0"),
                                              .gate = Ip("198.18.0.1")});
    ASSERT_EQ(plan.changes.size(), 2u);
    EXPECT_FALSE(plan.changes[0].Changes());
    EXPECT_TRUE(plan.changes[1].Changes());
    EXPECT_EQ(plan.ToSend(), 1u);
    EXPECT_FALSE(plan.changes[1].values.mask) << "a value it has already is not counted as a change";
}

TEST(AssignRange, AnEmptySelectionPlansNothing) {
    const Plan plan = AssignRange({}, {.first_address = Ip("198.18.0.10")});
    EXPECT_TRUE(plan.changes.empty());
    EXPECT_FALSE(plan.Blocked());
    EXPECT_EQ(plan.ToSend(), 0u);
}

}  // namespace
}  // namespace plim
