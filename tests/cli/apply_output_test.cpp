// plim-discover apply's words without a network: the plan file read, the
// preview of what changes with its problems, the report, and the exit
// status a script tells the outcomes apart by.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "model/batch_sender.h"
#include "model/change_check.h"
#include "model/plan_file.h"
#include "model/set_follow_up.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"
#include "tools/discover/apply_output.h"
#include "tools/discover/command_line.h"

namespace plim::cli {
namespace {

using namespace std::chrono_literals;
using Clock = SetFollowUp::Clock;
using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

// Every time in these tests is counted from this fixed point, so nothing sleeps or reads the real
// clock. It lies 1000 s after the clock's epoch, which keeps it apart from a default-constructed
// time point.
const Clock::time_point T0 = Clock::time_point{} + 1000s;

NodeRecord Device(std::uint8_t id, const std::string& host) {
    const std::uint8_t last = static_cast<std::uint8_t>(10 + id);
    return std::make_shared<const NodeInfo>(test::ReplyBytes({.host = host,
                                                              .mac = {0x02, 0x00, 0x5E, 0x00, 0x00, id},
                                                              .ip = {198, 18, 0, last},
                                                              .mask = {255, 255, 255, 0},
                                                              .gate = {198, 18, 0, 1},
                                                              .config_ip = {198, 18, 0, last}}),
                                      2);
}

const std::vector<InterfaceAddress> CARDS = {
    {"lab0", 2, true, true, true, false, ReadStrictIp("198.18.0.1").value(), ReadStrictIp("255.255.255.0").value()}};

// Devices 1-5 answered, and 9, which uses 198.18.0.60.
std::vector<NodeRecord> Listed() {
    NodeRecord nine = std::make_shared<const NodeInfo>(test::ReplyBytes({.host = "dev-9",
                                                                         .mac = {0x02, 0x00, 0x5E, 0x00, 0x00, 9},
                                                                         .ip = {198, 18, 0, 60},
                                                                         .mask = {255, 255, 255, 0},
                                                                         .config_ip = {198, 18, 0, 60}}),
                                                       2);
    // Device 2's host name holds an escape byte, to show how each output treats a control
    // character. The literal is split because "\x1B2" would be read as one longer hexadecimal
    // escape.
    return {Device(1, "dev-1"), Device(2, "dev\x1B" "2"), Device(3, "dev-3"), Device(4, "dev-4"), Device(5, "dev-5"), nine};
}

// Takes a plan file's text through the three steps in their order: read the lines, match them with
// the listed devices, then check the result against those devices and the card. The checks write
// their findings into the plan itself, so the previews need nothing else.
Plan CheckedPlan(const std::string& file) {
    const std::vector<NodeRecord> listed = Listed();
    Plan plan = ResolvePlan(ReadPlanFile(file), listed);
    CheckPlan(plan, listed, CARDS);
    return plan;
}

const std::string PLAN = "mac,ip,host\n"
                         "02:00:5E:00:00:01,198.18.0.51,press-9\n"
                         "02:00:5E:00:00:02,198.18.0.60,\n"
                         "02:00:5E:00:00:03,198.18.0.13,\n"
                         "02:00:5E:00:00:07,198.18.0.57,\n";

TEST(ApplyPreview, ShowsEveryDeviceWhatChangesAndEachProblemBelowIt) {
    EXPECT_EQ(FormatPreview(CheckedPlan(PLAN)),
              "Line  MAC                Host   Change\n"
              "2     02:00:5E:00:00:01  dev-1  IP 198.18.0.11 → 198.18.0.51, Host \"dev-1\" → \"press-9\"\n"
              "3     02:00:5E:00:00:02  dev\xE2\x90\x9B" "2  IP 198.18.0.12 → 198.18.0.60\n"
              "    warning: 198.18.0.60 is in use by 02:00:5E:00:00:09 (dev-9)\n"
              "4     02:00:5E:00:00:03  dev-3  unchanged: it has these settings\n"
              "5     02:00:5E:00:00:07         not found: not sent\n"
              "2 devices to update\n"
              "  1 address in use by another listed device\n"
              "  1 device of the plan did not answer: not sent\n"
              "  1 device has these settings already: not sent\n");
}

TEST(ApplyPreview, ABlockedPlanSaysWhyNothingIsSent) {
    const std::string preview = FormatPreview(CheckedPlan("mac,ip\n"
                                                          "02:00:5E:00:00:01,198.18.0.70\n"
                                                          "02:00:5E:00:00:02,198.18.0.70\n"
                                                          "02:00:5E:00:00:03,198.18.0.999\n"));
    // The problem stands below device 1 and names the other device with the same address, device
    // 2, so the user sees both sides of the clash.
    EXPECT_NE(preview.find("    problem: 198.18.0.70 is planned for 02:00:5E:00:00:02 (dev\xE2\x90\x9B" "2) too\n"),
              std::string::npos)
        << preview;
    EXPECT_NE(preview.find("Line 4, column ip: \"198.18.0.999\" is not valid; expected four numbers"), std::string::npos)
        << preview;
    // With ends_with, the refusal has to be the last thing printed, with no count of devices to
    // update after it.
    EXPECT_TRUE(preview.ends_with("Nothing can be sent: 1 line of the plan is wrong\n")) << preview;
}

TEST(ApplyPreview, AsJsonForScripts) {
    EXPECT_EQ(PreviewAsJson(CheckedPlan(PLAN)),
              "{\"may_send\": true,\n"
              " \"wrong_lines\": [],\n"
              " \"devices\": [\n"
              "  {\"mac\": \"02:00:5E:00:00:01\", \"line\": 2, \"host\": \"dev-1\", \"action\": \"send\", \"set\": "
              "{\"config_ip\": \"198.18.0.51\", \"mask\": \"255.255.255.0\", \"gate\": \"198.18.0.1\", \"host\": "
              "\"press-9\"}, \"problems\": []},\n"
              "  {\"mac\": \"02:00:5E:00:00:02\", \"line\": 3, \"host\": \"dev\\u001B2\", \"action\": \"send\", \"set\": "
              "{\"config_ip\": \"198.18.0.60\", \"mask\": \"255.255.255.0\", \"gate\": \"198.18.0.1\", \"host\": "
              "\"dev\\u001B2\"}, \"problems\": [{\"kind\": \"address_in_use\", \"blocks\": false, \"text\": "
              "\"198.18.0.60 is in use by 02:00:5E:00:00:09 (dev-9)\"}]},\n"
              "  {\"mac\": \"02:00:5E:00:00:03\", \"line\": 4, \"host\": \"dev-3\", \"action\": \"unchanged\", \"set\": "
              "null, \"problems\": []},\n"
              "  {\"mac\": \"02:00:5E:00:00:07\", \"line\": 5, \"host\": \"\", \"action\": \"not_found\", \"set\": null, "
              "\"problems\": []}\n"
              " ]}\n");
    // Line and column are fields of their own here, while the text preview writes them into the
    // sentence. Only the start is compared, so the rest of the explanation may be reworded without
    // breaking this test.
    const std::string wrong = PreviewAsJson(CheckedPlan("mac,ip\n02:00:5E:00:00:01,x\n"));
    EXPECT_TRUE(wrong.starts_with("{\"may_send\": false,\n \"wrong_lines\": [\n  {\"line\": 2, \"column\": \"ip\", "
                                  "\"text\": \"\\\"x\\\" is not valid; expected four numbers"))
        << wrong;
}

// A plan sent and followed on the test's clock: every telegram of the plan
// goes out in one burst, some sends fail, the devices in `confirming`
// answer with their new values after 2.1 s, the others never; the report
// is read after `looked_after`.
struct Outcome {
    Plan plan;
    // Empty until the sending and following are over, since the report is made from the plan
    // stored beside it.
    std::optional<CommissionReport> report;
};

// `confirming` holds positions in the plan's changes, counted from 0, not device numbers.
// `failing_sends` counts from the first send on: with 1, the first telegram fails and the second
// goes out.
Outcome Sent(const std::string& file, std::size_t failing_sends, const std::vector<std::size_t>& confirming,
             bool cancel_after_first = false, Clock::duration looked_after = 130s) {
    Outcome outcome{CheckedPlan(file), std::nullopt};
    SetFollowUp follow_up;
    std::size_t sends = 0;
    // The sender's callbacks hold references to `sends` and `follow_up`, so both are declared
    // before it and outlive it. The second callback starts the following of each device as its
    // telegram is dealt with.
    BatchSender sender(
        BatchSender::TelegramsOf(outcome.plan),
        [&](const TelegramBytes&, unsigned, Clock::time_point) {
            return SendResult{++sends <= failing_sends ? SendResult::Outcome::FAILED : SendResult::Outcome::SENT, {}};
        },
        [&](const TelegramBytes& set, bool sent, Clock::time_point at) { follow_up.SetTelegramSent(set, sent, at); }, T0);
    sender.Advance(T0);
    // Cancelling has to come after the first Advance() and before the loop: the first burst is
    // then out already, and only the telegrams still queued are dropped.
    if (cancel_after_first) sender.Cancel();
    while (sender.NextDeadline()) sender.Advance(*sender.NextDeadline());
    for (const std::size_t change : confirming) {
        // The device's answer is its own set telegram turned into a reply, so MAC, host name,
        // address, mask and gateway all match what was sent, as a confirmation requires.
        DiscoveryTelegram shows(outcome.plan.changes[change].set_telegram);
        shows.SetType(TELE_REPLY);
        // 2.1 s is within the follow-up's answer wait of 3 s, so the device is confirmed without
        // being asked again.
        follow_up.ReplyArrived(shows.Bytes(), T0 + 2100ms);
    }
    // The default of 130 s is past the follow-up's limit of 120 s, so every device that has not
    // answered is given up by now; a value below the limit would leave it waiting in the report.
    follow_up.Advance(T0 + looked_after);
    outcome.report = MakeReport(outcome.plan, sender, follow_up);
    return outcome;
}

TEST(ApplyReport, NamesEachDeviceWithItsStateAndTheValuesSentAndShown) {
    const Outcome outcome = Sent(PLAN, 0, {0});
    // The silent device shows 120.0 s, the moment it was given up, not the 130 s at which the
    // report was read. "1 of 2" counts only the devices sent to; unchanged and missing ones are
    // listed apart.
    EXPECT_EQ(FormatReport(*outcome.report),
              "MAC                Host   State      Sent                   Last answer            After\n"
              "02:00:5E:00:00:01  dev-1  confirmed  198.18.0.51 \"press-9\"  198.18.0.51 \"press-9\"  2.1 s\n"
              "02:00:5E:00:00:02  dev\xE2\x90\x9B" "2  no answer  198.18.0.60 \"dev\xE2\x90\x9B" "2\"                           "
              "120.0 s\n"
              "02:00:5E:00:00:03  dev-3  unchanged\n"
              "02:00:5E:00:00:07         not found\n"
              "Confirmed 1 of 2 · 1 did not answer · 1 not found · 1 unchanged\n");
}

// The cases name their fields, and designated initializers must follow the order of declaration,
// so reordering these members breaks the list below. A dry run uses neither `failing_sends`,
// `confirming` nor `cancelled`.
struct StatusCase {
    const char* name;
    std::string file;
    bool dry_run;
    std::size_t failing_sends = 0;
    std::vector<std::size_t> confirming{};
    bool cancelled = false;
    bool search_lost_replies = false;
    int status = EXIT_OK;
};

class ApplyStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(ApplyStatus, TellsTheOutcomesApart) {
    const StatusCase& c = GetParam();
    if (c.dry_run) {
        // In a dry run there is no report, so the null pointer makes the status depend on the plan
        // and the lost replies alone.
        EXPECT_EQ(ApplyExitStatus(CheckedPlan(c.file), nullptr, c.search_lost_replies), c.status);
        return;
    }
    const Outcome outcome = Sent(c.file, c.failing_sends, c.confirming, c.cancelled);
    EXPECT_EQ(ApplyExitStatus(outcome.plan, &*outcome.report, c.search_lost_replies), c.status);
}

// Ends with a line break so that further lines can be appended. It must stay above the constants
// built from it, as these are initialized from top to bottom.
const std::string TWO = "mac,ip\n02:00:5E:00:00:01,198.18.0.51\n02:00:5E:00:00:02,198.18.0.52\n";
const std::string TWO_AND_ONE_MISSING = TWO + "02:00:5E:00:00:07,198.18.0.57\n";
const std::string A_WRONG_LINE = TWO + "02:00:5E:00:00:03,198.18.0.5x\n";
// Both lines are valid alone; the plan is blocked only because they ask for the same address.
const std::string TWO_GIVEN_ONE = "mac,ip\n02:00:5E:00:00:01,198.18.0.51\n02:00:5E:00:00:02,198.18.0.51\n";
const std::string UNCHANGED = "mac,ip\n02:00:5E:00:00:01,198.18.0.11\n";

// The cases also fix which status wins when several apply. An unconfirmed device outranks a
// missing one, and a missing one becomes EXIT_DROPPED if the search lost replies, as its answer
// may have been among them. EXIT_NETWORK needs every send to fail: one failure of two gives
// EXIT_NOT_CONFIRMED.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyStatus,
    testing::Values(StatusCase{.name = "DryRunOfAGoodPlan", .file = TWO, .dry_run = true, .status = EXIT_OK},
                    StatusCase{.name = "DryRunWithAWrongLine", .file = A_WRONG_LINE, .dry_run = true,
                               .status = EXIT_PLAN_WRONG},
                    StatusCase{.name = "DryRunOfABlockedPlan", .file = TWO_GIVEN_ONE, .dry_run = true,
                               .status = EXIT_PLAN_WRONG},
                    StatusCase{.name = "DryRunNotFound", .file = TWO_AND_ONE_MISSING, .dry_run = true,
                               .status = EXIT_NOT_FOUND},
                    StatusCase{.name = "DryRunNotFoundWhileRepliesWereLost", .file = TWO_AND_ONE_MISSING,
                               .dry_run = true, .search_lost_replies = true, .status = EXIT_DROPPED},
                    StatusCase{.name = "AllConfirmed", .file = TWO, .dry_run = false, .confirming = {0, 1},
                               .status = EXIT_OK},
                    StatusCase{.name = "NothingToChange", .file = UNCHANGED, .dry_run = false, .status = EXIT_OK},
                    StatusCase{.name = "OneNotConfirmed", .file = TWO, .dry_run = false, .confirming = {0},
                               .status = EXIT_NOT_CONFIRMED},
                    StatusCase{.name = "NotConfirmedOutranksNotFound", .file = TWO_AND_ONE_MISSING, .dry_run = false,
                               .confirming = {1}, .status = EXIT_NOT_CONFIRMED},
                    StatusCase{.name = "ConfirmedButOneNotFound", .file = TWO_AND_ONE_MISSING, .dry_run = false,
                               .confirming = {0, 1}, .status = EXIT_NOT_FOUND},
                    StatusCase{.name = "ConfirmedButOneNotFoundWhileRepliesWereLost", .file = TWO_AND_ONE_MISSING,
                               .dry_run = false, .confirming = {0, 1}, .search_lost_replies = true,
                               .status = EXIT_DROPPED},
                    StatusCase{.name = "OneSendFailed", .file = TWO, .dry_run = false, .failing_sends = 1,
                               .confirming = {1}, .status = EXIT_NOT_CONFIRMED},
                    StatusCase{.name = "EverySendFailed", .file = TWO, .dry_run = false, .failing_sends = 2,
                               .status = EXIT_NETWORK},
                    // The first burst, four, went out and were confirmed; the fifth was cancelled.
                    StatusCase{.name = "Cancelled", .file = TWO + "02:00:5E:00:00:03,198.18.0.53\n"
                                                                  "02:00:5E:00:00:04,198.18.0.54\n"
                                                                  "02:00:5E:00:00:05,198.18.0.55\n",
                               .dry_run = false, .confirming = {0, 1, 2, 3}, .cancelled = true,
                               .status = EXIT_NOT_CONFIRMED}),
    test::CASE_NAME);

}  // namespace
}  // namespace plim::cli
