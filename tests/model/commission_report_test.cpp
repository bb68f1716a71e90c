// The report of a batch: each device with what became of it, while it is
// followed and once settled, as the window's CSV and plim-discover's JSON
// write it.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/batch_sender.h"
#include "model/commission_report.h"
#include "model/plan_file.h"
#include "model/set_follow_up.h"
#include "tests/support/reply_bytes.h"

namespace plim {
namespace {

using namespace std::chrono_literals;
using Clock = SetFollowUp::Clock;
using State = ReportRow::State;

// A fixed moment in place of the real clock: the tests pass times in by hand, so a wait of two
// minutes costs no time and the seconds in the report are exact.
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

TelegramBytes Showing(const TelegramBytes& set) {
    DiscoveryTelegram shows(set);
    shows.SetType(TELE_REPLY);
    return shows.Bytes();
}

// Seven devices of a plan, each coming to another end: 1 confirmed, 2
// answering with its old values, 3 silent, 4's send failing, 5 cancelled,
// 6 with its values already, 7 not found.
class Report : public testing::Test {
protected:
    // The order of the steps makes the seven outcomes: plan, one burst, Cancel, then the replies.
    // A fatal failure in here keeps the test's body from running.
    void SetUp() override {
        // Two names are chosen for the CSV: one contains the semicolon used as separator, the
        // other begins like a formula.
        m_devices = {Device(1, "press;1"), Device(2, "=x"),    Device(3, "dev-3"),
                     Device(4, "dev-4"),   Device(5, "dev-5"), Device(6, "dev-6")};
        m_plan = ResolvePlan(ReadPlanFile("mac,ip,host\n"
                                          "02:00:5E:00:00:01,198.18.0.51,\n"
                                          "02:00:5E:00:00:02,198.18.0.52,\n"
                                          "02:00:5E:00:00:03,198.18.0.53,\n"
                                          "02:00:5E:00:00:04,198.18.0.54,\n"
                                          "02:00:5E:00:00:05,198.18.0.55,\n"
                                          "02:00:5E:00:00:06,198.18.0.16,\n"
                                          "02:00:5E:00:00:07,198.18.0.57,\n"),
                             m_devices);
        ASSERT_FALSE(m_plan.Blocked());
        // Built here and not with the fixture, because it needs the telegrams of the finished
        // plan. The first function sends, the second passes each result on to the follow-up.
        m_sender.emplace(
            BatchSender::TelegramsOf(m_plan),
            [this](const TelegramBytes&, unsigned, Clock::time_point) {
                // The fourth send is the one to device 4, as telegrams go out in the plan's order.
                // The count goes up on a failed send too.
                return SendResult{++m_sends == 4 ? SendResult::Outcome::FAILED : SendResult::Outcome::SENT, {}};
            },
            [this](const TelegramBytes& set, bool sent, Clock::time_point at) { m_follow_up.SetTelegramSent(set, sent, at); },
            T0);
        m_sender->Advance(T0);  // one burst: devices 1 to 4
        // Device 5 is still queued after the single burst, which makes it the cancelled one. A
        // burst of another size would shift these states.
        m_sender->Cancel();
        m_follow_up.ReplyArrived(Showing(m_plan.changes[0].set_telegram), T0 + 100ms);
        // An answer with the old values does not settle device 2: it may yet restart, so it stays
        // WAITING until the longest wait is over.
        m_follow_up.ReplyArrived(m_devices[1]->telegram, T0 + 200ms);
    }

    // Makes the report anew at each call, so it shows the follow-up as it stands at that moment.
    // The temporary report lives until the loop ends.
    std::vector<State> States() const {
        std::vector<State> states;
        for (const ReportRow& row : MakeReport(m_plan, *m_sender, m_follow_up).rows) states.push_back(row.state);
        return states;
    }

    std::vector<NodeRecord> m_devices;
    Plan m_plan;
    // Declared before m_sender and so destroyed after it; the sender holds a function that reaches
    // this member.
    SetFollowUp m_follow_up;
    std::size_t m_sends = 0;
    std::optional<BatchSender> m_sender;
};

TEST_F(Report, NamesEachDeviceWithItsStateWhileFollowedAndOnceSettled) {
    EXPECT_EQ(States(), (std::vector<State>{State::CONFIRMED, State::WAITING, State::WAITING, State::SEND_FAILED,
                                            State::CANCELLED, State::UNCHANGED, State::NOT_FOUND}));
    // Devices 2 and 3 were sent to at T0, so this is the moment their wait runs out. What tells
    // them apart is whether any answer came: NOT_CONFIRMED or NO_ANSWER.
    m_follow_up.Advance(T0 + SetFollowUp::LONGEST);
    ASSERT_TRUE(m_follow_up.AllSettled());
    EXPECT_EQ(States(), (std::vector<State>{State::CONFIRMED, State::NOT_CONFIRMED, State::NO_ANSWER, State::SEND_FAILED,
                                            State::CANCELLED, State::UNCHANGED, State::NOT_FOUND}));

    const CommissionReport report = MakeReport(m_plan, *m_sender, m_follow_up);
    // The 5 are the devices with a telegram planned, 1 to 5. The 2 not sent are the failed send
    // and the cancelled one; unchanged and not found devices are counted apart.
    EXPECT_EQ(ReportSummary(report),
              "Confirmed 1 of 5 · 1 not confirmed (answered with other values) · 1 did not answer · 2 not sent · 1 not "
              "found · 1 unchanged");
    const ReportRow& first = report.rows[0];
    EXPECT_EQ(first.host, "press;1");
    EXPECT_EQ(first.line, 2u);
    EXPECT_EQ(first.set, m_plan.changes[0].set_telegram);
    EXPECT_EQ(first.answer, Showing(m_plan.changes[0].set_telegram));
    EXPECT_EQ(first.after, 100ms);
    EXPECT_EQ(report.rows[1].answer, m_devices[1]->telegram) << "its last answer, with the old values";
    EXPECT_FALSE(report.rows[2].answer);
    // Without an answer the time is how long the device was waited for.
    EXPECT_EQ(report.rows[2].after, SetFollowUp::LONGEST);
    EXPECT_FALSE(report.rows[5].set) << "unchanged: nothing planned to send";
    EXPECT_EQ(report.rows[6].line, 8u);
    EXPECT_TRUE(report.rows[6].host.empty());
    EXPECT_EQ(report.Count(State::NOT_FOUND), 1u);

    // The options are the separator and whether the UTF-8 byte order mark leads the text. With a
    // semicolon as separator "press;1" needs quotes, and =x gets an apostrophe in front. The
    // seconds have one decimal, 100 ms giving 0.1, and stay empty where nothing went out.
    EXPECT_EQ(ReportAsCsv(report, {';', true}),
              "\xEF\xBB\xBFmac;state;host;line;set_ip;set_mask;set_gate;set_host;answer_ip;answer_mask;answer_gate;"
              "answer_config_ip;answer_host;seconds\n"
              "02:00:5E:00:00:01;confirmed;\"press;1\";2;198.18.0.51;255.255.255.0;198.18.0.1;\"press;1\";198.18.0.11;"
              "255.255.255.0;198.18.0.1;198.18.0.51;\"press;1\";0.1\n"
              "02:00:5E:00:00:02;not_confirmed;'=x;3;198.18.0.52;255.255.255.0;198.18.0.1;'=x;198.18.0.12;255.255.255.0;"
              "198.18.0.1;198.18.0.12;'=x;120.0\n"
              "02:00:5E:00:00:03;no_answer;dev-3;4;198.18.0.53;255.255.255.0;198.18.0.1;dev-3;;;;;;120.0\n"
              "02:00:5E:00:00:04;send_failed;dev-4;5;198.18.0.54;255.255.255.0;198.18.0.1;dev-4;;;;;;\n"
              "02:00:5E:00:00:05;cancelled;dev-5;6;198.18.0.55;255.255.255.0;198.18.0.1;dev-5;;;;;;\n"
              "02:00:5E:00:00:06;unchanged;dev-6;7;;;;;;;;;;\n"
              "02:00:5E:00:00:07;not_found;;8;;;;;;;;;;\n");
    // The default is a comma and no byte order mark, and the semicolon in press;1 then needs no
    // quotes.
    const std::string csv = ReportAsCsv(report);
    EXPECT_TRUE(csv.starts_with("mac,state,host,line,set_ip")) << "plain UTF-8 with commas";
    EXPECT_NE(csv.find("\n02:00:5E:00:00:01,confirmed,press;1,2,"), std::string::npos) << csv;

    const std::string json = ReportAsJson(report);
    EXPECT_TRUE(json.starts_with("[\n  {\"mac\": \"02:00:5E:00:00:01\", \"state\": \"confirmed\", \"host\": \"press;1\", "
                                 "\"line\": 2, \"set\": {\"config_ip\": \"198.18.0.51\", \"mask\": \"255.255.255.0\", "
                                 "\"gate\": \"198.18.0.1\", \"host\": \"press;1\"}, \"answer\": {\"ip\": \"198.18.0.11\", "
                                 "\"mask\": \"255.255.255.0\", \"gate\": \"198.18.0.1\", \"config_ip\": \"198.18.0.51\", "
                                 "\"host\": \"press;1\"}, \"seconds\": 0.1},\n"))
        << json;
    // The device not found has no telegram, answer or time; these are null rather than left out,
    // so the objects keep the same keys.
    EXPECT_TRUE(json.ends_with("  {\"mac\": \"02:00:5E:00:00:07\", \"state\": \"not_found\", \"host\": \"\", \"line\": 8, "
                               "\"set\": null, \"answer\": null, \"seconds\": null}\n]\n"))
        << json;
}

// A host name from the network leaves harmless: visible symbols and a
// formula's apostrophe in CSV, escapes in JSON.
TEST(ReportFormats, HostNamesFromTheNetworkLeaveHarmless) {
    CommissionReport report;
    ReportRow row;
    row.state = State::NO_ANSWER;
    row.mac = {2, 0, 0, 0, 0, 9};
    // Four hard characters in one name: a leading @, a line feed, an escape and a double quote.
    row.host = "@x\n\x1B[2J\"";
    report.rows.push_back(row);
    // The control characters become the symbols U+240A and U+241B, the quote is doubled inside the
    // quoted cell, and the apostrophe stands before the @. Cells without a value stay empty, so
    // the row keeps its 14 columns.
    EXPECT_EQ(ReportAsCsv(report), "mac,state,host,line,set_ip,set_mask,set_gate,set_host,answer_ip,answer_mask,"
                                   "answer_gate,answer_config_ip,answer_host,seconds\n"
                                   "02:00:00:00:00:09,no_answer,\"'@x\xE2\x90\x8A\xE2\x90\x9B[2J\"\"\",,,,,,,,,,,\n");
    EXPECT_NE(ReportAsJson(report).find("\"host\": \"@x\\u000A\\u001B[2J\\\"\""), std::string::npos)
        << ReportAsJson(report);
    // A report without rows is still a valid JSON array.
    EXPECT_EQ(ReportAsJson(CommissionReport{}), "[]\n");
}

TEST(ReportFormats, EveryStateHasItsNames) {
    // These names are written to CSV and JSON, where other programs may read them, so a changed
    // name fails here.
    const std::vector<std::pair<State, std::string>> names = {
        {State::CONFIRMED, "confirmed"},     {State::NOT_CONFIRMED, "not_confirmed"}, {State::NO_ANSWER, "no_answer"},
        {State::WAITING, "waiting"},         {State::SEND_FAILED, "send_failed"},     {State::CANCELLED, "cancelled"},
        {State::NOT_FOUND, "not_found"},     {State::UNCHANGED, "unchanged"}};
    // A state added to the enum and its count fails here until the table has it too.
    ASSERT_EQ(names.size(), ReportRow::STATE_COUNT);
    for (const auto& [state, name] : names) {
        EXPECT_EQ(StateName(state), name);
        EXPECT_FALSE(StateText(state).empty()) << name;
    }
}

}  // namespace
}  // namespace plim
