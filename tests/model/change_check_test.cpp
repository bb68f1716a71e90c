// The check of planned settings before anything is sent: every conflict
// with its device and text, which ones block a batch, the devices that move
// away from an address, and the one question with its counts.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/address_text.h"
#include "model/address_range.h"
#include "model/change_check.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"

namespace plim {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case
using Kind = ChangeProblem::Kind;

// Both numbers must equal the index of their entry in Cards(), because Listed() hands LAB0 to a
// device as the card it answered on and the check looks the card up by it.
constexpr unsigned LAB0 = 2;  // 198.18.0.1/24, the devices' card
constexpr unsigned LAB1 = 3;  // 198.19.0.1/24, another segment

// value() is called without a test, so this is for literals that are known to read as addresses.
WireIp Ip(const std::string& text) { return ReadStrictIp(text).value(); }

std::vector<InterfaceAddress> Cards() {
    return {{"lo", 1, true, true, false, true, Ip("127.0.0.1"), Ip("255.0.0.0")},
            {"lab0", LAB0, true, true, true, false, Ip("198.18.0.1"), Ip("255.255.255.0")},
            {"lab1", LAB1, true, true, true, false, Ip("198.19.0.1"), Ip("255.255.255.0")},
            {"down0", 4, false, false, true, false, Ip("10.1.0.1"), Ip("255.255.0.0")}};
}

// Devices 1-6 on lab0 at 198.18.0.11-16; 4 waits for a restart to take
// 198.18.0.40; 6 answered on a card not known; 7 is named "dup", as is 8,
// both on 198.18.0.77.
NodeRecord Listed(std::uint8_t id) {
    const std::uint8_t last = id == 7 || id == 8 ? 77 : static_cast<std::uint8_t>(10 + id);
    const test::Ipv4Address ip = {198, 18, 0, last};
    const test::Ipv4Address config_ip = id == 4 ? test::Ipv4Address{198, 18, 0, 40} : ip;
    // The id is also the last byte of the MAC, so the expected texts can be read back to a device:
    // 02:00:5E:00:00:03 (dev-3) is Listed(3). Index 0 stands for a card that is not known.
    return std::make_shared<const NodeInfo>(test::ReplyBytes({.host = id >= 7 ? "dup" : "dev-" + std::to_string(id),
                                                              .mac = {0x02, 0x00, 0x5E, 0x00, 0x00, id},
                                                              .ip = ip,
                                                              .mask = {255, 255, 255, 0},
                                                              .gate = {198, 18, 0, 1},
                                                              .config_ip = config_ip}),
                                      id == 6 ? 0u : LAB0);
}

// The order is part of the contract: device n sits at index n - 1, which PlanOf() and the tests
// that index the list directly rely on.
std::vector<NodeRecord> AllListed() {
    std::vector<NodeRecord> listed;
    for (std::uint8_t id = 1; id <= 8; ++id) listed.push_back(Listed(id));
    return listed;
}

// A device's new values in the setup window's words.
struct Change {
    // A number from 1 to 8, as in Listed(). PlanOf() subtracts 1 from it to find the record,
    // without a range check.
    std::uint8_t device;
    // Without a value the line is not read at all and the device keeps what it has. A text, even
    // an empty one, is read as the user's input, which is how a case takes the gateway away.
    std::optional<std::string> ip{};
    std::optional<std::string> mask{};
    std::optional<std::string> gate{};
    std::optional<std::string> host{};
};

// The problems a device of the plan gets, and a text one of them says.
struct Expected {
    // Matched with the device number in the plan and not by position, so the entries need not
    // follow the plan's order.
    std::uint8_t device;
    // Compared as a whole list, so the order in which the check reports its problems counts too:
    // GATEWAY_OUTSIDE comes before UNREACHABLE.
    std::vector<Kind> kinds;
    // A part of the text is enough. It is looked for in all texts of the device joined together,
    // so it does not say which of two problems it belongs to.
    std::string says{};
};

// One plan with its outcome. Leaving out blocked claims that the plan may still be sent, which is
// how the cases tell warnings such as ADDRESS_IN_USE from problems that stop the batch, such as
// SAME_ADDRESS.
struct CheckCase {
    const char* name;
    std::vector<Change> plan;
    std::vector<Expected> problems;  // devices not named get none
    bool blocked = false;
};

// Goes through the same reading of text as user input does, then lets PlanChange() join the values
// with the device's record. The changes come out in the order of the cases, so index i means the
// same device in both lists.
Plan PlanOf(const std::vector<Change>& changes, const std::vector<NodeRecord>& listed) {
    Plan plan;
    for (const Change& change : changes) {
        SetupValues values;
        // ReadSetupLine() returns something that tests true when it refuses a text. A mistyped
        // case therefore shows up here with its text, instead of as a puzzling result of the check
        // later.
        const auto read = [&values](SetupLine line, const std::optional<std::string>& text) {
            if (text) {
                EXPECT_FALSE(ReadSetupLine(line, *text, values)) << *text;
            }
        };
        read(SetupLine::IP, change.ip);
        read(SetupLine::MASK, change.mask);
        read(SetupLine::GATE, change.gate);
        read(SetupLine::HOST, change.host);
        plan.changes.push_back(PlanChange(listed[change.device - 1], values));
    }
    return plan;
}

class Checks : public testing::TestWithParam<CheckCase> {};

// Walks the planned devices rather than the expected entries, so a problem on a device that the
// case does not name fails as well.
TEST_P(Checks, AttachEachProblemToItsDevice) {
    const CheckCase& c = GetParam();
    const std::vector<NodeRecord> listed = AllListed();
    Plan plan = PlanOf(c.plan, listed);
    // Writes its findings into the problems of the plan's changes, which is why the plan is not
    // const. It needs the whole list, not just the planned devices, to find the other users of an
    // address.
    CheckPlan(plan, listed, Cards());
    for (std::size_t i = 0; i < c.plan.size(); ++i) {
        const PlannedChange& change = plan.changes[i];
        // The same expectations run once per device, so a failure needs the device's number to be
        // understood.
        SCOPED_TRACE("device " + std::to_string(c.plan[i].device));
        std::vector<Kind> kinds;
        std::string texts;
        for (const ChangeProblem& problem : change.problems) {
            kinds.push_back(problem.kind);
            texts += problem.text + "\n";
        }
        // No entry for a device means that it must have no problems; the texts are printed then to
        // show what came unexpectedly.
        const auto expected = std::find_if(c.problems.begin(), c.problems.end(),
                                           [&](const Expected& e) { return e.device == c.plan[i].device; });
        if (expected == c.problems.end()) {
            EXPECT_TRUE(kinds.empty()) << texts;
            continue;
        }
        EXPECT_EQ(kinds, expected->kinds) << texts;
        EXPECT_NE(texts.find(expected->says), std::string::npos) << texts;
    }
    // Asked of the whole plan: one blocking problem on one device holds back the others too.
    EXPECT_EQ(plan.Blocked(), c.blocked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Checks,
    testing::Values(
        CheckCase{"AnAddressAnotherDeviceUses",
                  {{1, "198.18.0.13"}},
                  {{1, {Kind::ADDRESS_IN_USE}, "198.18.0.13 is in use by 02:00:5E:00:00:03 (dev-3)"}}},
        CheckCase{"TheAddressAnotherTakesAtItsRestart",
                  {{1, "198.18.0.40"}},
                  {{1, {Kind::ADDRESS_IN_USE}, "198.18.0.40 is in use by 02:00:5E:00:00:04 (dev-4)"}}},
        CheckCase{"AnAddressTwoOthersUse",
                  {{1, "198.18.0.77"}},
                  {{1, {Kind::ADDRESS_IN_USE}, "198.18.0.77 is in use by 02:00:5E:00:00:07 (dup) and 1 other device"}}},
        CheckCase{"TheAddressOfADeviceMovedAwayIsFree", {{1, "198.18.0.12"}, {2, "198.18.0.50"}}, {}},
        CheckCase{"TwoDevicesSwapped", {{1, "198.18.0.12"}, {2, "198.18.0.11"}}, {}},
        CheckCase{"ADeviceKeepsItsOwnAddress", {{4, "198.18.0.14"}}, {}},
        CheckCase{"ARenamedDeviceStillUsesItsAddress",
                  {{1, "198.18.0.12"}, {2, std::nullopt, std::nullopt, std::nullopt, "renamed"}},
                  {{1, {Kind::SAME_ADDRESS}, "198.18.0.12 is planned for 02:00:5E:00:00:02 (dev-2) too"}},
                  true},
        CheckCase{"TwoGivenOneAddress",
                  {{1, "198.18.0.99"}, {2, "198.18.0.99"}},
                  {{1, {Kind::SAME_ADDRESS}, "198.18.0.99 is planned for 02:00:5E:00:00:02 (dev-2) too"},
                   {2, {Kind::SAME_ADDRESS}, "198.18.0.99 is planned for 02:00:5E:00:00:01 (dev-1) too"}},
                  true},
        CheckCase{"ThreeGivenOneAddress",
                  {{1, "198.18.0.99"}, {2, "198.18.0.99"}, {3, "198.18.0.99"}},
                  {{1, {Kind::SAME_ADDRESS}, "198.18.0.99 is planned for 02:00:5E:00:00:02 (dev-2) and 1 other device too"},
                   {2, {Kind::SAME_ADDRESS}, "and 1 other device too"},
                   {3, {Kind::SAME_ADDRESS}, "198.18.0.99 is planned for 02:00:5E:00:00:01 (dev-1) and 1 other"}},
                  true},
        CheckCase{"RenamingDevicesThatShareAnAddress",
                  {{7, std::nullopt, std::nullopt, std::nullopt, "a"}, {8, std::nullopt, std::nullopt, std::nullopt, "b"}},
                  {}},
        CheckCase{"NoAddressNeverConflicts", {{1, "0.0.0.0", std::nullopt, "10.0.0.1"}, {2, "0.0.0.0"}}, {}},
        CheckCase{"AGatewayOutside",
                  {{1, std::nullopt, std::nullopt, "10.0.0.1"}},
                  {{1, {Kind::GATEWAY_OUTSIDE}, "the gateway 10.0.0.1 is outside the subnet 198.18.0.0/24"}}},
        CheckCase{"ANewMaskLeavesTheGatewayOutside",
                  {{3, std::nullopt, "255.255.255.252"}},
                  {{3, {Kind::GATEWAY_OUTSIDE}, "the gateway 198.18.0.1 is outside the subnet 198.18.0.12/30"}}},
        CheckCase{"NoGatewayIsNoProblem", {{1, std::nullopt, std::nullopt, ""}}, {}},
        CheckCase{"OutsideTheSubnetsOfItsCard",
                  {{1, "198.19.0.50"}},
                  {{1, {Kind::GATEWAY_OUTSIDE, Kind::UNREACHABLE},
                    "198.19.0.50 is outside the subnets of lab0, the card the device answered on: it will not be "
                    "reachable from here"}}},
        CheckCase{"ACardNotKnownMeansAnyCard", {{6, "198.19.0.50", std::nullopt, "198.19.0.1"}}, {}},
        CheckCase{"OutsideEveryCard",
                  {{6, "10.1.1.1", "255.0.0.0", "10.0.0.1"}},
                  {{6, {Kind::UNREACHABLE}, "10.1.1.1 is outside the subnets of this computer's network cards"}}},
        CheckCase{"TheBroadcastAddress",
                  {{1, "198.18.0.255"}},
                  {{1, {Kind::NETWORK_OR_BROADCAST}, "198.18.0.255 is the broadcast address of 198.18.0.0/24"}},
                  true},
        CheckCase{"TheNetworkAddressOfANewMask",
                  {{2, std::nullopt, "255.255.255.252", "198.18.0.13"}},
                  {{2, {Kind::NETWORK_OR_BROADCAST}, "198.18.0.12 is the network address of 198.18.0.12/30"}},
                  true},
        CheckCase{"AHalfOfAThirtyOneHasNone", {{2, "198.18.0.12", "255.255.255.254", "198.18.0.13"}}, {}}),
    test::CASE_NAME);

// Device 2 is planned 198.18.0.12, which it has: it is not sent to, and so
// still counts as using it.
TEST(CheckPlan, ADeviceThatGetsNoTelegramKeepsItsAddress) {
    // Compare ARenamedDeviceStillUsesItsAddress above: there device 2 gets a telegram, so both are
    // planned the address and the batch is blocked. Here device 2 gets none, and device 1 is
    // merely warned.
    const std::vector<NodeRecord> listed = AllListed();
    Plan plan = PlanOf({{1, "198.18.0.12"}, {2, "198.18.0.12"}}, listed);
    // The point of the test hangs on this: if the planned address counted as a change, the result
    // would be SAME_ADDRESS.
    ASSERT_FALSE(plan.changes[1].Changes());
    CheckPlan(plan, listed, Cards());
    // The size is asserted first because the next line reads the first element.
    ASSERT_EQ(plan.changes[0].problems.size(), 1u);
    EXPECT_EQ(plan.changes[0].problems[0].kind, Kind::ADDRESS_IN_USE);
    EXPECT_TRUE(plan.changes[1].problems.empty());
}

TEST(CheckPlan, ARangePastItsSubnetIsNotAlsoCalledABroadcastAddress) {
    const std::vector<NodeRecord> listed = AllListed();
    // Devices 1 to 3; the check below still gets the full list.
    const std::vector<NodeRecord> selection(listed.begin(), listed.begin() + 3);
    Plan plan = AssignRange(selection, {.first_address = Ip("198.18.0.253"), .mask = Ip("255.255.255.0")});
    CheckPlan(plan, listed, Cards());
    ASSERT_EQ(plan.changes[2].problems.size(), 1u);
    EXPECT_EQ(plan.changes[2].problems[0].kind, Kind::PAST_THE_SUBNET);
    EXPECT_TRUE(plan.Blocked());
    // Also holds the singular wording, and that the question counts devices with blocking
    // problems.
    EXPECT_EQ(QuestionFor(plan).question, "Nothing can be sent: 1 device has a problem to correct first");
}

// The setup window's "Update?" is told the same; it warns and lets the user
// decide.
TEST(CheckChange, WarnsTheSingleWindowOfTheSameProblems) {
    const std::vector<NodeRecord> listed = AllListed();
    SetupValues values;
    values.config_ip = Ip("198.19.0.13");
    const auto problems = CheckChange(listed[0], values, listed, Cards());
    std::vector<Kind> kinds;
    for (const ChangeProblem& problem : problems) kinds.push_back(problem.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::GATEWAY_OUTSIDE, Kind::UNREACHABLE}));

    // Back on the card's subnet, the old gateway fits again, so the conflict with device 3 is the
    // one problem left.
    values.config_ip = Ip("198.18.0.13");
    const auto in_use = CheckChange(listed[0], values, listed, Cards());
    ASSERT_EQ(in_use.size(), 1u);
    EXPECT_EQ(in_use[0].text, "198.18.0.13 is in use by 02:00:5E:00:00:03 (dev-3)");
    // Without a new value there is nothing to warn of, although device 1 is itself in the list
    // with the address it keeps.
    EXPECT_TRUE(CheckChange(listed[0], SetupValues{}, listed, Cards()).empty()) << "nothing changes";
}

// The two counts stand for entries a plan file would bring; the test fills the plan with made-up
// ones. The details are compared in full and in order.
struct QuestionCase {
    const char* name;
    std::vector<Change> plan;
    std::size_t not_found = 0;
    std::size_t wrong_lines = 0;
    std::string question;
    std::vector<std::string> details;
    bool may_send;
};

class Questions : public testing::TestWithParam<QuestionCase> {};

// Follows the path from plan to question: the check has to run before QuestionFor(), which counts
// the problems it left in the changes.
TEST_P(Questions, AskOnceWithTheCounts) {
    const QuestionCase& c = GetParam();
    const std::vector<NodeRecord> listed = AllListed();
    Plan plan = PlanOf(c.plan, listed);
    // The MACs differ in their last byte and match no listed device. Line numbers start after a
    // header line.
    for (std::size_t i = 0; i < c.not_found; ++i) plan.not_found.push_back({{2, 0, 0, 0, 9, static_cast<std::uint8_t>(i)}, 3 + i});
    for (std::size_t i = 0; i < c.wrong_lines; ++i) plan.wrong_lines.push_back({2 + i, "ip", "wrong"});
    CheckPlan(plan, listed, Cards());
    const PlanQuestion question = QuestionFor(plan);
    EXPECT_EQ(question.question, c.question);
    EXPECT_EQ(question.details, c.details);
    EXPECT_EQ(question.may_send, c.may_send);
    // Ties the answer to the plan itself: nothing may block, and at least one telegram must be
    // left to send.
    EXPECT_EQ(question.may_send, !plan.Blocked() && plan.ToSend() > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Questions,
    testing::Values(
        QuestionCase{"OneDevice", {{1, "198.18.0.60"}}, 0, 0, "Update 1 device?", {}, true},
        QuestionCase{"WarningsCounted",
                     {{1, "198.18.0.16"}, {2, "198.18.0.14"}, {3, "198.19.0.30"}, {5, std::nullopt, std::nullopt, "10.0.0.1"},
                      {4, "198.18.0.40"}},
                     2,
                     0,
                     "Update 4 devices?",
                     {"2 addresses in use by other listed devices", "2 gateways outside the new subnet",
                      "1 device will not be reachable from here", "2 devices of the plan did not answer: not sent",
                      "1 device has these settings already: not sent"},
                     true},
        QuestionCase{"BlockedByTheirProblems",
                     {{1, "198.18.0.99"}, {2, "198.18.0.99"}, {3, "198.18.0.255"}, {5, "198.18.0.13"}},
                     0,
                     0,
                     "Nothing can be sent: 3 devices have problems to correct first",
                     {"1 network or broadcast address", "2 addresses planned for another device too"},
                     false},
        QuestionCase{"BlockedByAWrongLine", {{1, "198.18.0.60"}}, 1, 2, "Nothing can be sent: 2 lines of the plan are wrong", {},
                     false},
        QuestionCase{"NothingChanges",
                     {{1, "198.18.0.11"}},
                     0,
                     0,
                     "Nothing to send: the devices have these settings already",
                     {"1 device has these settings already: not sent"},
                     false},
        QuestionCase{"NoneFound", {}, 3, 0, "Nothing to send: no device of the plan answered",
                     {"3 devices of the plan did not answer: not sent"}, false}),
    test::CASE_NAME);

}  // namespace
}  // namespace plim
