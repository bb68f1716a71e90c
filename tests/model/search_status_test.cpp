// What the status line says, without a display and on a clock of the test's
// own: the waits of 3 s after a query and after a set telegram, problems
// that hold until their cause goes, and which one explains an empty list.
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/address_text.h"
#include "discovery/telegram.h"
#include "model/search_status.h"
#include "model/set_telegram.h"

namespace plim {
namespace {

using namespace std::chrono_literals;
using Clock = SearchStatus::Clock;
using Query = SendResult::Outcome;

const Clock::time_point T0 = Clock::time_point{} + 1000s;
constexpr std::time_t WALL = 0;

// The error a bind gives when another socket holds the port, as the system
// reports it.
std::error_code AddressInUse() {
#ifdef _WIN32
    return {10048, std::system_category()};  // WSAEADDRINUSE
#else
    return {EADDRINUSE, std::system_category()};
#endif
}

// New configured IP, mask, gateway and host name for a device.
SetupValues NewValues() {
    SetupValues values;
    values.config_ip = ReadStrictIp("198.18.0.77").value();
    values.mask = ReadStrictIp("255.255.0.0").value();
    values.gate = ReadStrictIp("198.18.0.1").value();
    values.host = "new-name";
    return values;
}

TelegramBytes Reply(std::uint8_t id, const std::string& host = "pump") {
    DiscoveryTelegram telegram;
    telegram.SetType(TELE_REPLY);
    telegram.MacBytes()[0] = 0x02;
    telegram.MacBytes()[5] = id;
    telegram.SetHost(host);
    return telegram.Bytes();
}

bool Says(const SearchStatus& status, const std::string& part) {
    const auto messages = status.Messages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.find(part) != std::string::npos; });
}

bool BlamesAFirewall(const SearchStatus& status) { return Says(status, "firewall") || Says(status, "Firewall"); }

std::string All(const SearchStatus& status) {
    std::string text;
    for (const std::string& message : status.Messages()) text += message + "\n";
    return text;
}

// How a receiver started: bound, or with `error`, and its start-up query.
ReceiverStart Start(std::error_code error = {}, PortOwner owner = {}, std::optional<Query> query = std::nullopt) {
    ReceiverStart start{error, std::move(owner), std::nullopt};
    if (query) start.query = SendResult{*query, {}};
    return start;
}

SearchStatus Listening(System system = ThisSystem()) {
    SearchStatus status(system);
    status.ReceiverStarted(Start(), T0, WALL);
    return status;
}

// The hint names the system's firewall and the README's section on it.
struct FirewallHint {
    System system;
    const char* says;
    const char* section;
};

class NoAnswerTest : public testing::TestWithParam<FirewallHint> {};

TEST_P(NoAnswerTest, WithinThreeSecondsPointsAtTheFirewallUntilAReplyComes) {
    SearchStatus status = Listening(GetParam().system);
    EXPECT_TRUE(status.Messages().empty());
    status.QuerySent(Query::SENT, T0, WALL);
    ASSERT_EQ(status.NextDeadline(), T0 + 3s);
    status.Advance(T0 + 2999ms);
    EXPECT_TRUE(status.Messages().empty()) << All(status);
    status.Advance(T0 + 3s);
    EXPECT_TRUE(Says(status, GetParam().says)) << All(status);
    EXPECT_TRUE(Says(status, GetParam().section)) << All(status);
    EXPECT_FALSE(status.NextDeadline());

    // Searching again keeps the hint while that query is not answered either.
    status.QuerySent(Query::SENT, T0 + 10s, WALL);
    EXPECT_TRUE(BlamesAFirewall(status));
    status.ReplyArrived(Reply(1), T0 + 10s + 40ms);
    EXPECT_TRUE(status.Messages().empty()) << All(status);
    EXPECT_FALSE(status.NextDeadline());
}

INSTANTIATE_TEST_SUITE_P(Systems, NoAnswerTest,
                         testing::Values(FirewallHint{System::LINUX,
                                                      "No answer within 3 s: a firewall may drop incoming UDP port 10999",
                                                      "(README, \"Firewall\")"},
                                         FirewallHint{System::WINDOWS,
                                                      "No answer within 3 s: Windows Defender Firewall may block incoming "
                                                      "UDP port 10999",
                                                      "(README, \"Windows\")"}),
                         [](const testing::TestParamInfo<FirewallHint>& info) {
                             return info.param.system == System::WINDOWS ? std::string("Windows") : std::string("Linux");
                         });

TEST(SearchStatus, AnAnswerInTimeMeansNoHint) {
    SearchStatus status = Listening();
    status.QuerySent(Query::SENT, T0, WALL);
    status.ReplyArrived(Reply(1), T0 + 2s);
    status.Advance(T0 + 60s);
    EXPECT_TRUE(status.Messages().empty()) << All(status);
}

struct Problem {
    const char* name;
    ReceiverStart start;
    std::string says;
    System system = ThisSystem();
};

class ProblemTest : public testing::TestWithParam<Problem> {};

TEST_P(ProblemTest, IsSaidInPlainWordsAndExplainsTheSilenceInsteadOfAFirewall) {
    const Problem& p = GetParam();
    SearchStatus status(p.system);
    status.ReceiverStarted(p.start, T0, WALL);
    status.Advance(T0 + 10s);
    EXPECT_TRUE(Says(status, p.says)) << All(status);
    EXPECT_FALSE(BlamesAFirewall(status)) << All(status);
    EXPECT_EQ(status.Messages().size(), 1u) << All(status);
}

INSTANTIATE_TEST_SUITE_P(
    Problems, ProblemTest,
    testing::Values(
        Problem{"PortTakenByANamedProgram", Start(AddressInUse(), {true, "plim-devsim", 4711}),
                "Not listening: UDP port 10999 is in use by another program, plim-devsim (process 4711); close it, "
                "then press F5"},
        Problem{"PortTakenByAnotherUsersProgram", Start(AddressInUse(), {true, "", 0}),
                "in use by another program (sudo ss -ulpn 'sport = :10999' names it); close it", System::LINUX},
        Problem{"PortTakenByAProgramThatHasGoneSince", Start(AddressInUse()),
                "in use by another program (sudo ss -ulpn 'sport = :10999' names it); close it", System::LINUX},
        // Windows names the process in its UDP table: netstat shows it.
        Problem{"PortTakenByAProtectedProgramOnWindows", Start(AddressInUse(), {true, "", 0}),
                "in use by another program (netstat -ano -p UDP names its process); close it", System::WINDOWS},
        Problem{"PortCannotBeOpened", Start(std::make_error_code(std::errc::too_many_files_open)),
                "Not listening: UDP port 10999 cannot be opened (" +
                    std::make_error_code(std::errc::too_many_files_open).message() + "); F5 tries again"},
        Problem{"NoCardUp", Start({}, {}, Query::NO_CARD), "Query not sent: no network card is up"},
        Problem{"EverySendFailed", Start({}, {}, Query::FAILED),
                "Query not sent: sending failed on every network card"}),
    [](const testing::TestParamInfo<Problem>& info) { return std::string(info.param.name); });

TEST(SearchStatus, ProblemsLastUntilTheirCauseGoes) {
    SearchStatus status;
    status.ReceiverStarted(Start(AddressInUse()), T0, WALL);
    EXPECT_TRUE(Says(status, "Not listening"));
    status.ReceiverStarting();  // F5 tries again
    EXPECT_FALSE(Says(status, "Not listening"));

    status.ReceiverStarted(Start({}, {}, Query::NO_CARD), T0, WALL);
    EXPECT_TRUE(Says(status, "no network card is up"));
    EXPECT_EQ(status.Summary(0), "0 devices · no query sent") << "a failed query is no query";
    status.QuerySent(Query::SENT, T0 + 5s, WALL);
    EXPECT_FALSE(Says(status, "not sent"));
}

TEST(SearchStatus, RepliesBeforeTheQueryIsLearntOfAnswerIt) {
    SearchStatus status;
    status.ReplyArrived(Reply(1), T0 + 5ms);  // the receiver sent at T0, the window learns it at T0 + 20 ms
    status.ReceiverStarted(Start({}, {}, Query::SENT), T0, WALL);
    status.Advance(T0 + 60s);
    EXPECT_TRUE(status.Messages().empty()) << All(status);
    EXPECT_NE(status.Summary(1), "1 device · no query sent") << "the start-up query is the last query";

    // An earlier reply (to another computer's query, say) answers no later one.
    status.QuerySent(Query::SENT, T0 + 10s, WALL);
    status.Advance(T0 + 13s);
    EXPECT_TRUE(Says(status, "No answer within 3 s"));
}

TEST(SearchStatus, DroppedRepliesAreSaidAsTheReceiverCountsThem) {
    SearchStatus status = Listening();
    status.QuerySent(Query::SENT, T0, WALL);
    status.ReplyArrived(Reply(1), T0 + 1ms);
    status.SetDropped(1, 0);
    EXPECT_TRUE(Says(status, "1 reply was dropped (the receive buffer was full); F5 searches again"));
    status.SetDropped(0, 250);
    EXPECT_TRUE(Says(status, "250 replies were dropped (too many were waiting)"));
    status.SetDropped(700, 250);
    EXPECT_TRUE(Says(status, "950 replies were dropped (700 in a full receive buffer, 250 with too many waiting)"));
    status.QuerySent(Query::SENT, T0 + 5s, WALL);
    EXPECT_TRUE(Says(status, "950 replies")) << "until the receiver's counts start again";
    status.SetDropped(0, 0);
    EXPECT_FALSE(Says(status, "dropped")) << All(status);
}

TEST(SearchStatus, ASetTelegramIsConfirmedOnlyByItsDeviceShowingEveryNewValueInTime) {
    const TelegramBytes before = Reply(7, "old-name");
    const TelegramBytes set = BuildSetTelegram(before, NewValues());
    DiscoveryTelegram shows(set);
    shows.SetType(TELE_REPLY);

    SearchStatus status = Listening();
    status.SetTelegramSent(set, true, T0);
    EXPECT_TRUE(Says(status, "Settings sent to 02:00:00:00:00:07, waiting for its answer"));
    ASSERT_EQ(status.NextDeadline(), T0 + 3s);

    status.ReplyArrived(before, T0 + 100ms);  // still the old values
    DiscoveryTelegram other_device(shows.Bytes());
    other_device.MacBytes()[5] = 8;
    status.ReplyArrived(other_device.Bytes(), T0 + 200ms);
    EXPECT_TRUE(Says(status, "waiting for its answer"));

    status.ReplyArrived(shows.Bytes(), T0 + 2900ms);
    EXPECT_TRUE(Says(status, "Settings for 02:00:00:00:00:07 confirmed: the device shows them"));
    EXPECT_FALSE(status.NextDeadline());
    status.Advance(T0 + 60s);
    EXPECT_TRUE(Says(status, "confirmed: the device shows them"));
    status.ForgetSetReport();
    EXPECT_FALSE(Says(status, "Settings"));
}

TEST(SearchStatus, ASetTelegramNotShownWithinThreeSecondsIsNotConfirmed) {
    const TelegramBytes before = Reply(7, "old-name");
    const TelegramBytes set = BuildSetTelegram(before, NewValues());
    DiscoveryTelegram shows(set);
    shows.SetType(TELE_REPLY);

    SearchStatus status = Listening();
    status.SetTelegramSent(set, true, T0);
    status.ReplyArrived(before, T0 + 1s);
    status.Advance(T0 + 3s);
    EXPECT_TRUE(Says(status, "Settings for 02:00:00:00:00:07 not confirmed: the device may apply them only after a "
                             "restart"));
    status.ReplyArrived(shows.Bytes(), T0 + 3500ms);  // too late to count
    EXPECT_TRUE(Says(status, "not confirmed")) << All(status);

    status.SetTelegramSent(set, false, T0 + 10s);
    EXPECT_TRUE(Says(status, "Settings for 02:00:00:00:00:07 not sent: sending failed on every network card"));
    EXPECT_FALSE(status.NextDeadline());
}

TEST(SearchStatus, SummaryCountsDevicesAndGivesTheLastQuerysLocalTime) {
    SearchStatus status = Listening();
    EXPECT_EQ(status.Summary(1), "1 device · no query sent");
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 22;
    local.tm_hour = 10;
    local.tm_min = 42;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    status.QuerySent(Query::SENT, T0, std::mktime(&local));
    EXPECT_EQ(status.Summary(50000), "50000 devices · last query 10:42:07");
    EXPECT_EQ(status.Summary(3, 40), "3 of 40 devices · last query 10:42:07") << "a filter hides some rows";
    EXPECT_EQ(status.Summary(0, 1), "0 of 1 device · last query 10:42:07");
}

}  // namespace
}  // namespace plim
