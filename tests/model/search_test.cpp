// The search, without a display and on a clock of the test's own: a
// simulated segment answers each query the search sends through a store of
// pending replies as the receiver fills one (with the system's drop count),
// and the search decides, sends and says what holds.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/address_text.h"
#include "model/search.h"
#include "model/set_telegram.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"
#include "tests/support/search_segment.h"

namespace plim {
namespace {

using namespace std::chrono_literals;
using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case
using Clock = Search::Clock;
using Kind = StatusMessage::Kind;
using Action = StatusMessage::Action;

using test::AddressInUse;

using test::Card;
using test::Device;
using test::ETH0;
using test::ETH1;
using test::Replies;
using test::Segment;

// ---------------------------------------------------------------------------
// When the list is complete: bursts played through the search, query by
// query, each answered by the devices the case names, with the losses it
// names counted (a loss is a datagram of a device that then goes unheard in
// that query).

struct QueryAnswer {
    std::vector<std::pair<unsigned, unsigned>> heard;  // ranges of device ids [first, last)
    std::uint32_t lost = 0;
    std::uint64_t foreign = 0;
    std::uint32_t lost_after_quiet = 0;  // counted only once the burst seemed over
    unsigned card = ETH0;
};

struct CompletionCase {
    const char* name;
    std::vector<QueryAnswer> answers;  // query k gets answers[k], the last one again and again
    int queries;
    std::string says;  // the message of its end
    DropScope scope = DropScope::SOCKET;
    bool counted = true;
    int max_queries = SearchRounds::MAX_QUERIES;
};

class Completion : public testing::TestWithParam<CompletionCase> {};

TEST_P(Completion, StopsAskingOnceTheCountsProveTheListAndNeverBefore) {
    const CompletionCase& c = GetParam();
    Segment segment(ThisSystem(), c.max_queries);
    segment.scope = c.scope;
    segment.counted = c.counted;
    segment.Start();
    ASSERT_EQ(segment.Queries(), 1) << "the first query goes out once the receiver listens";
    for (int query = 1;; ++query) {
        const QueryAnswer& answer = c.answers[std::min<std::size_t>(query - 1, c.answers.size() - 1)];
        std::vector<ReceivedReply> replies;
        for (const auto& [first, last] : answer.heard) {
            for (const ReceivedReply& reply : Replies(first, last, answer.card)) replies.push_back(reply);
        }
        // In batches, the losses among them.
        for (std::size_t at = 0; at < replies.size() || at == 0; at += 64) {
            const auto end = std::min(replies.size(), at + 64);
            const bool last_batch = end == replies.size();
            segment.Answer({replies.begin() + static_cast<std::ptrdiff_t>(at), replies.begin() + static_cast<std::ptrdiff_t>(end)},
                           last_batch ? answer.lost : 0, last_batch ? answer.foreign : 0);
            EXPECT_EQ(segment.Queries(), query) << "no query while answers come";
            if (last_batch) break;
        }
        if (answer.lost_after_quiet > 0) {
            segment.Step(SearchRounds::QUIET + 1ms);
            segment.Drop(answer.lost_after_quiet);
            segment.Step(1ms);  // the receiver's notice of it
        }
        if (!segment.UntilSent()) break;
        ASSERT_LE(query + 1, c.max_queries) << "never more than the bound";
    }
    EXPECT_EQ(segment.Queries(), c.queries);
    EXPECT_TRUE(segment.Says(c.says)) << segment.All();
    EXPECT_EQ(segment.search.Rounds().Complete(), c.says.find("All ") == 0 || c.says.find(" device answered") != std::string::npos);
}

using Range = std::pair<unsigned, unsigned>;

INSTANTIATE_TEST_SUITE_P(
    Cases, Completion,
    testing::Values(
        CompletionCase{"NothingLostOneQuery", {{{Range{0, 1000}}}}, 1, "All 1000 devices answered"},
        CompletionCase{"OneDevice", {{{Range{0, 1}}}}, 1, "1 device answered"},
        // What was lost in the second query had all been heard in the first.
        CompletionCase{"ListedWhileTheSecondQueryLosesSome",
                       {{{Range{0, 2990}}, 10}, {{Range{0, 2900}, Range{2990, 3000}}, 90}},
                       2,
                       "All 3000 devices answered"},
        CompletionCase{"TheSameDevicesLostInEveryQuery",
                       {{{Range{0, 990}}, 10}},
                       5,
                       "Some devices may still be missing: answers were lost in each of 5 queries"},
        CompletionCase{"OnceOnlyWithALoss", {{{Range{0, 990}}, 10}}, 1,
                       "Some devices may still be missing: answers were lost in 1 query", DropScope::SOCKET, true, 1},
        CompletionCase{"ForeignDatagramsAreNoAnswers", {{{Range{0, 50}}, 0, 200}}, 1, "All 50 devices answered"},
        CompletionCase{"ALossCountedAfterTheBurstAsksAgain",
                       {{{Range{0, 500}}, 0, 0, 3}, {{Range{0, 503}}}},
                       2,
                       "All 503 devices answered"},
        // Windows: a system-wide count says nothing of drops it may not see;
        // the search asks until a query brings no device it did not know.
        CompletionCase{"SystemWideCountConverges",
                       {{{Range{0, 3000}}}, {{Range{0, 3000}}}},
                       2,
                       "All 3000 devices answered",
                       DropScope::SYSTEM},
        CompletionCase{"SystemWideCountDevicesInAnotherOrderEachQuery",
                       {{{Range{0, 1800}}, 1200}, {{Range{1200, 3000}}, 1200}, {{Range{0, 3000}}}},
                       3,
                       "All 3000 devices answered",
                       DropScope::SYSTEM},
        CompletionCase{"SystemWideCountNeverConverging",
                       {{{Range{0, 1000}}, 2000}, {{Range{1000, 2000}}, 2000}, {{Range{2000, 3000}}, 2000},
                        {{Range{3000, 4000}}, 2000}, {{Range{4000, 5000}}, 2000}},
                       5,
                       "Some devices may still be missing",
                       DropScope::SYSTEM},
        CompletionCase{"NoCountAtAllConverges",
                       {{{Range{0, 2000}}}, {{Range{0, 3000}}}, {{Range{0, 3000}}}},
                       3,
                       "All 3000 devices answered",
                       DropScope::SYSTEM,
                       false},
        CompletionCase{"NoCountSmallBurstNeedsNoRepeat", {{{Range{0, 20}}}}, 1, "All 20 devices answered",
                       DropScope::SYSTEM, false}),
    test::CASE_NAME);

// A device on two cards answers twice: one of its two datagrams lost is a
// (device, card) pair unheard, and it is asked for; once both pairs are
// known, one of them lost is accounted for.
TEST(SearchCompletion, CountsADeviceOnTwoCardsOncePerCard) {
    Segment segment;
    segment.Start();
    std::vector<ReceivedReply> replies = Replies(0, 10, ETH0);
    for (const ReceivedReply& reply : Replies(10, 20, ETH1)) replies.push_back(reply);
    replies.push_back({Device(20), ETH0});
    segment.Answer(replies, 1);  // its reply through eth1 lost
    ASSERT_TRUE(segment.UntilSent()) << "the lost datagram may be an unknown device's";
    replies.back() = {Device(20), ETH1};
    segment.Answer(replies, 1);  // now its reply through eth0 lost
    EXPECT_FALSE(segment.UntilSent()) << segment.All();
    EXPECT_TRUE(segment.Says("All 21 devices answered")) << segment.All();
    EXPECT_EQ(segment.Queries(), 2);
}

// A device gone since an earlier search is listed, marked and counted
// apart; it comes back to life when it answers again.
TEST(SearchCompletion, ADeviceGoneIsMarkedCountedAndForgivenWhenItAnswers) {
    Segment segment;
    segment.Start();
    segment.Answer(Replies(0, 105));
    EXPECT_FALSE(segment.UntilSent());
    ASSERT_TRUE(segment.search.SearchAgain(segment.Now()).Sent());  // a setup window closed
    segment.Answer(Replies(1, 100), 5);  // device 0 is gone, five replies lost
    ASSERT_TRUE(segment.UntilSent());
    EXPECT_FALSE(segment.Says("did not answer")) << "not before the search is over";
    segment.Answer(Replies(1, 105));
    EXPECT_FALSE(segment.UntilSent());
    EXPECT_TRUE(segment.Says("All 104 devices answered")) << segment.All();
    ASSERT_EQ(segment.nodes.RowCount(), 105u);
    const auto silent = segment.Saying("1 device listed earlier did not answer this time");
    ASSERT_TRUE(silent) << segment.All();
    EXPECT_EQ(silent->action, Action::SHOW_NOT_ANSWERING);
    EXPECT_EQ(segment.search.Summary(105, 105).rfind("105 devices · 1 not answering · last query ", 0), 0u);
    const auto row = segment.nodes.RowOf("02:00:00:00:00:00");
    ASSERT_TRUE(row);
    EXPECT_TRUE(segment.nodes.RowFlags(*row) & FLAG_NOT_ANSWERING);
    const auto explained = segment.search.Explain(*row);
    ASSERT_FALSE(explained.empty());
    EXPECT_EQ(explained.front().rfind("Did not answer the search at ", 0), 0u) << explained.front();
    EXPECT_NE(explained.front().find("; last answer "), std::string::npos) << explained.front();
    EXPECT_FALSE(segment.nodes.RowFlags(*segment.nodes.RowOf("02:00:00:00:00:01")) & FLAG_NOT_ANSWERING);

    // It answers again (it restarted): no word of it is left.
    segment.Answer({{Device(0), ETH0}});
    EXPECT_FALSE(segment.Says("did not answer")) << segment.All();
    EXPECT_EQ(segment.search.Summary(105, 105).find("not answering"), std::string::npos);
    EXPECT_FALSE(segment.nodes.RowFlags(*segment.nodes.RowOf("02:00:00:00:00:00")) & FLAG_NOT_ANSWERING);
}

TEST(SearchCompletion, TheFullListRefusesNewDevicesSaysSoAndCannotProveAnything) {
    Segment segment(ThisSystem(), SearchRounds::MAX_QUERIES, 100);
    segment.Start();
    segment.Answer(Replies(0, 150));
    EXPECT_EQ(segment.nodes.DeviceCount(), 100u);
    EXPECT_EQ(segment.nodes.Refused(), 50u);
    while (segment.UntilSent()) segment.Answer(Replies(0, 150));
    EXPECT_EQ(segment.Queries(), SearchRounds::MAX_QUERIES);
    EXPECT_TRUE(segment.Says("The list is full: 100 devices; further devices are not listed")) << segment.All();
    EXPECT_TRUE(segment.Says("Some devices may still be missing")) << segment.All();
    // Repeats of known devices replace them; memory stays where it is.
    segment.Answer(Replies(0, 100));
    EXPECT_EQ(segment.nodes.DeviceCount(), 100u);
}

// ---------------------------------------------------------------------------
// What it says, and that nothing it says outlives its cause.

struct FirewallHint {
    const char* name;
    System system;
    const char* says;
    const char* section;
};

class NoAnswer : public testing::TestWithParam<FirewallHint> {};

TEST_P(NoAnswer, WithinThreeSecondsPointsAtTheFirewallUntilAReplyComes) {
    Segment segment(GetParam().system);
    segment.Start();
    EXPECT_TRUE(segment.search.Messages().empty()) << segment.All();
    segment.Step(2999ms);
    EXPECT_TRUE(segment.search.Messages().empty()) << segment.All();
    segment.Step(1ms);
    const auto hint = segment.Saying(GetParam().says);
    ASSERT_TRUE(hint) << segment.All();
    EXPECT_EQ(hint->kind, Kind::WARNING);
    EXPECT_EQ(hint->action, Action::READ_MANUAL);
    EXPECT_EQ(hint->section, GetParam().section);

    // Searching again keeps the hint while that query is not answered either.
    segment.search.SearchAgain(segment.Now());
    EXPECT_TRUE(segment.Says(GetParam().says));
    segment.Answer(Replies(0, 1));
    EXPECT_FALSE(segment.Says(GetParam().says)) << segment.All();
}

INSTANTIATE_TEST_SUITE_P(
    Systems, NoAnswer,
    testing::Values(FirewallHint{"Linux", System::LINUX,
                                 "No answer within 3 s: a firewall may drop incoming UDP port 10999 (see the manual, "
                                 "\"Firewall\")",
                                 "firewall-linux"},
                    FirewallHint{"Windows", System::WINDOWS,
                                 "No answer within 3 s: Windows Defender Firewall may block incoming UDP port 10999 "
                                 "(see the manual, \"Firewall\")",
                                 "firewall-windows"}),
    test::CASE_NAME);

struct Problem {
    const char* name;
    ReceiverStart start;
    std::string says;
    System system = ThisSystem();
    SendResult::Outcome query = SendResult::Outcome::SENT;
    std::vector<InterfaceAddress> cards = {Card("eth0", ETH0, "198.18.0.1")};
};

class Problems : public testing::TestWithParam<Problem> {};

TEST_P(Problems, AreSaidInPlainWordsAndExplainTheSilenceInsteadOfAFirewall) {
    const Problem& p = GetParam();
    Segment segment(p.system);
    segment.cards = p.cards;
    segment.query_result = {p.query, {}};
    segment.Start(p.start);
    segment.Step(10s);
    const auto said = segment.Saying(p.says);
    ASSERT_TRUE(said) << segment.All();
    EXPECT_EQ(said->kind, Kind::PROBLEM);
    EXPECT_FALSE(segment.Says("irewall")) << segment.All();
    EXPECT_EQ(segment.search.Messages().size(), 1u) << segment.All();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Problems,
    testing::Values(
        Problem{"PortTakenByANamedProgram", {AddressInUse(), {true, "plim-devsim", 4711}, std::nullopt},
                "Not listening: UDP port 10999 is in use by another program, plim-devsim (process 4711); close it, "
                "then press F5"},
        Problem{"PortTakenByAnotherUsersProgram", {AddressInUse(), {true, "", 0}, std::nullopt},
                "in use by another program (sudo ss -ulpn 'sport = :10999' names it); close it", System::LINUX},
        Problem{"PortTakenOnWindows", {AddressInUse(), {true, "", 0}, std::nullopt},
                "in use by another program (netstat -ano -p UDP names its process); close it", System::WINDOWS},
        Problem{"PortCannotBeOpened", {std::make_error_code(std::errc::too_many_files_open), {}, std::nullopt},
                "Not listening: UDP port 10999 cannot be opened ("},
        Problem{"NoCardUp", {}, "Query not sent: no network card is up", ThisSystem(), SendResult::Outcome::NO_CARD, {}},
        Problem{"EverySendFailed", {}, "Query not sent: sending failed on every network card", ThisSystem(),
                SendResult::Outcome::FAILED},
        Problem{"NoCable", {}, "eth0: no cable connected", ThisSystem(), SendResult::Outcome::SENT,
                {Card("eth0", ETH0, "198.18.0.1", false)}}),
    test::CASE_NAME);

TEST(SearchMessages, ReceivingThatKeepsFailingIsSaidWhileItLasts) {
    Segment segment;
    segment.Start();
    ReceiverNews failing;
    failing.receive_error = std::make_error_code(std::errc::network_down);
    segment.search.Take(failing, segment.Now());
    EXPECT_TRUE(segment.Says("Receiving fails: ")) << segment.All();
    segment.search.Take(ReceiverNews{}, segment.Now());
    EXPECT_FALSE(segment.Says("Receiving fails")) << segment.All();
}

TEST(SearchMessages, APortTakenIsForgottenWhenAnotherReceiverStarts) {
    Segment segment;
    segment.Start({AddressInUse(), {}, std::nullopt});
    EXPECT_TRUE(segment.Says("Not listening"));
    EXPECT_TRUE(segment.search.ReceiverFailed());
    EXPECT_EQ(segment.Queries(), 0) << "nothing is sent without a receiver";
    segment.pending = std::make_shared<PendingReplies>();
    segment.Start();  // F5 found the port free
    EXPECT_FALSE(segment.Says("Not listening")) << segment.All();
    EXPECT_EQ(segment.Queries(), 1);
}

// The technician plugs in the board's cable after the start: the search
// says why nothing answers, notices the carrier and asks by itself.
TEST(SearchMessages, ACablePluggedInIsNoticedAndSearchedWithoutAKey) {
    Segment segment;
    segment.cards = {Card("eth0", ETH0, "198.18.0.1", false)};
    segment.query_result = {SendResult::Outcome::NO_CARD, {}};
    segment.Start();
    segment.Step(5s);
    EXPECT_TRUE(segment.Says("eth0: no cable connected")) << segment.All();
    EXPECT_FALSE(segment.Says("irewall")) << segment.All();
    const int before = segment.Queries();

    segment.cards = {Card("eth0", ETH0, "198.18.0.1", true)};
    segment.query_result = {};
    ReceiverNews change;
    change.cards_changed = true;
    segment.search.Take(change, segment.Now());
    EXPECT_EQ(segment.Queries(), before + 1) << "one query, by itself";
    EXPECT_FALSE(segment.Says("no cable")) << segment.All();
    EXPECT_FALSE(segment.Says("no network card")) << segment.All();
    segment.Answer(Replies(0, 3));
    EXPECT_EQ(segment.nodes.RowCount(), 3u);

    // A card that changes otherwise (another address on eth1) asks nothing.
    segment.cards.push_back(Card("eth1", ETH1, "198.19.0.1"));
    segment.cards.back().up = false;
    segment.search.Take(change, segment.Now());
    EXPECT_EQ(segment.Queries(), before + 1);
}

// The subnets follow the cards at once: a device's "outside this
// computer's subnets" goes when the card that holds its subnet comes back.
TEST(SearchMessages, TheRowsFlagsFollowTheCardsAsTheyChange) {
    Segment segment;
    segment.cards = {Card("eth1", ETH1, "198.19.0.1")};
    segment.Start();
    segment.Answer({{Device(1), ETH1}});
    ASSERT_TRUE(segment.nodes.RowFlags(0) & FLAG_OUTSIDE_SUBNETS);
    segment.cards.push_back({"eth0", ETH0, true, true, true, false, ReadStrictIp("198.18.1.1").value(),
                             ReadStrictIp("255.255.0.0").value()});
    ReceiverNews change;
    change.cards_changed = true;
    const Search::Changes changes = segment.search.Take(change, segment.Now());
    EXPECT_FALSE(segment.nodes.RowFlags(0) & FLAG_OUTSIDE_SUBNETS);
    EXPECT_TRUE(changes.rows || segment.Queries() == 2) << "the rows show it";
}

TEST(SearchMessages, WordsOfTheRowsGoWhenTheRowsAreEmptied) {
    Segment segment;
    segment.Start();
    segment.Answer(Replies(0, 5));
    EXPECT_FALSE(segment.UntilSent());
    ASSERT_TRUE(segment.Says("All 5 devices answered"));
    segment.nodes.ClearRows();  // a setup window opened
    segment.search.RowsEmptied();
    EXPECT_FALSE(segment.Says("answered")) << segment.All();
    EXPECT_EQ(segment.search.Summary(0, 0).rfind("0 devices · last query ", 0), 0u);
}

TEST(SearchMessages, SummaryCountsDevicesAndGivesTheLastQuerysLocalTime) {
    Segment segment;
    EXPECT_EQ(segment.search.Summary(1, 1), "1 device · no query sent");
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 22;
    local.tm_hour = 10;
    local.tm_min = 42;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    segment.wall = std::mktime(&local);
    segment.Start();
    EXPECT_EQ(segment.search.Summary(50000, 50000), "50000 devices · last query 10:42:07");
    EXPECT_EQ(segment.search.Summary(3, 40), "3 of 40 devices · last query 10:42:07") << "a filter hides some rows";
    EXPECT_EQ(segment.search.Summary(0, 1), "0 of 1 device · last query 10:42:07");
}

SetupValues NewValues() {
    SetupValues values;
    values.config_ip = ReadStrictIp("198.18.0.77").value();
    values.mask = ReadStrictIp("255.255.0.0").value();
    values.gate = ReadStrictIp("198.18.0.1").value();
    values.host = "new-name";
    return values;
}

// ---------------------------------------------------------------------------
// Two senders for one MAC: two different answers of one MAC to one query
// (through two cards or one), and nothing else. Each case plays queries of
// the search (the next one asked for by a lost datagram, as the search asks
// again), each answered as the case says; a set telegram may go out between
// two answers.

// One answer of device 7 (host `host` through `card`), or, without a host,
// a set telegram for it.
struct MacAnswer {
    const char* host;
    unsigned card = ETH0;
};
constexpr MacAnswer SET_TELEGRAM{nullptr};

struct MacConflictCase {
    const char* name;
    std::vector<std::vector<MacAnswer>> queries;
    bool flagged;
    std::vector<unsigned> cards;  // of the answers the search gives for the MAC
    std::size_t settings;         // different settings the node list keeps of it
};

// What the status line says of the row while its MAC has two senders or more.
std::string TwoSendersWords(std::size_t settings) {
    if (settings < 2) return {};
    const std::string mac = "MAC 02:00:00:00:00:07 too, with other settings";
    return settings == 2 ? "Another device answers with " + mac
                         : std::to_string(settings - 1) + " other devices answer with " + mac;
}

class MacConflict : public testing::TestWithParam<MacConflictCase> {};

TEST_P(MacConflict, IsTwoDifferentAnswersToOneQueryAndNothingElse) {
    const MacConflictCase& c = GetParam();
    Segment segment;
    segment.Start();
    for (std::size_t query = 0; query < c.queries.size(); ++query) {
        const bool more = query + 1 < c.queries.size();
        for (const MacAnswer& answer : c.queries[query]) {
            if (answer.host == nullptr) {
                ASSERT_TRUE(segment.search.SendSet(BuildSetTelegram(Device(7), NewValues()), ETH0, segment.Now()).Sent());
            } else {
                segment.Answer({{Device(7, answer.host), answer.card}});
            }
        }
        if (more) {
            segment.Drop(1);  // lost: the search asks again
            ASSERT_TRUE(segment.UntilSent()) << "query " << query + 2 << " did not go out";
        }
    }
    const std::string mac = "02:00:00:00:00:07";
    const auto row = segment.nodes.RowOf(mac);
    ASSERT_TRUE(row);
    EXPECT_EQ((segment.nodes.RowFlags(*row) & FLAG_MAC_CONFLICT) != 0, c.flagged);
    std::vector<unsigned> cards;
    for (const NodeRecord& answer : segment.search.AnswersOf(mac)) cards.push_back(answer->interface_index);
    EXPECT_EQ(cards, c.cards);
    EXPECT_EQ(segment.nodes.MacSettings(mac), c.settings);
    const std::vector<std::string> explained = segment.search.Explain(*row);
    const bool told = std::any_of(explained.begin(), explained.end(), [](const std::string& text) {
        return text.find("answer with MAC") != std::string::npos || text.find("answers with MAC") != std::string::npos;
    });
    EXPECT_EQ(told, c.flagged);
    if (c.flagged) {
        EXPECT_NE(std::find(explained.begin(), explained.end(), TwoSendersWords(c.settings)), explained.end())
            << testing::PrintToString(explained);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacConflict,
    testing::Values(
        MacConflictCase{"TwoCardsOtherSettings", {{{"press-1", ETH0}, {"press-2", ETH1}}}, true, {ETH0, ETH1}, 2},
        MacConflictCase{"OneCardOtherSettings", {{{"press-1", ETH0}, {"forged", ETH0}}}, true, {ETH0, ETH0}, 2},
        MacConflictCase{"TwoCardsTheSameSettings", {{{"press-1", ETH0}, {"press-1", ETH1}}}, false, {ETH0, ETH1}, 0},
        MacConflictCase{"ARepeatOfTheSameReply", {{{"press-1"}, {"press-1"}, {"press-1"}}}, false, {ETH0}, 0},
        MacConflictCase{"SettingsChangedBetweenQueries", {{{"press-1"}}, {{"restarted"}}}, false, {ETH0}, 0},
        MacConflictCase{"SetTelegramWithinTheQuery", {{{"press-1"}, SET_TELEGRAM, {"new-name"}}}, false, {ETH0}, 0},
        MacConflictCase{"TwoSendersInTheSecondQuery", {{{"press-1"}}, {{"press-1", ETH0}, {"press-2", ETH1}}}, true,
                        {ETH0, ETH1}, 2},
        MacConflictCase{"KeptForTheSearchWhenOneFallsSilent", {{{"a", ETH0}, {"b", ETH1}}, {{"a", ETH0}}}, true,
                        {ETH0, ETH1}, 2},
        MacConflictCase{"ThreeSenders", {{{"a", ETH0}, {"b", ETH1}, {"c", ETH1}}}, true, {ETH0, ETH1, ETH1}, 3}),
    test::CASE_NAME);

TEST(MacConflict, ANewSearchForgetsItUntilBothAnswerAgain) {
    Segment segment;
    segment.Start();
    segment.Answer({{Device(7, "a"), ETH0}, {Device(7, "b"), ETH1}});
    const std::string mac = "02:00:00:00:00:07";
    ASSERT_EQ(segment.nodes.MacSettings(mac), 2u);
    const auto explained = segment.search.Explain(*segment.nodes.RowOf(mac));
    EXPECT_NE(std::find(explained.begin(), explained.end(), "Answered on eth1, eth0"), explained.end())
        << "the row's own card first, then the other sender's";

    ASSERT_TRUE(segment.search.SearchAgain(segment.Now()).Sent());  // a setup window closed
    EXPECT_EQ(segment.nodes.MacSettings(mac), 0u);
    EXPECT_FALSE(segment.nodes.RowFlags(*segment.nodes.RowOf(mac)) & FLAG_MAC_CONFLICT);
    segment.Answer({{Device(7, "a"), ETH0}});
    EXPECT_FALSE(segment.nodes.RowFlags(*segment.nodes.RowOf(mac)) & FLAG_MAC_CONFLICT);
    segment.Answer({{Device(7, "b"), ETH1}});
    EXPECT_TRUE(segment.nodes.RowFlags(*segment.nodes.RowOf(mac)) & FLAG_MAC_CONFLICT);
}

// A forger sending one MAC with endless other settings fills no memory.
TEST(MacConflict, KeepsAFewAnswersOfOneMacHoweverManyVariantsCome) {
    Segment segment;
    segment.Start();
    std::vector<ReceivedReply> variants;
    for (int i = 0; i < 5000; ++i) variants.push_back({Device(7, "forged-" + std::to_string(i)), ETH0});
    segment.Answer(variants);
    const std::string mac = "02:00:00:00:00:07";
    EXPECT_EQ(segment.nodes.MacAnswers(mac).size(), NodeList::MAX_MAC_ANSWERS);
    EXPECT_EQ(segment.search.AnswersOf(mac).size(), NodeList::MAX_MAC_ANSWERS);
    EXPECT_TRUE(segment.nodes.RowFlags(*segment.nodes.RowOf(mac)) & FLAG_MAC_CONFLICT);
    EXPECT_EQ(segment.nodes.DeviceCount(), 1u);
}

// ---------------------------------------------------------------------------
// A set telegram: through its device's card only, then followed.

TEST(SearchSet, GoesThroughItsDevicesCardAndIsFollowedUnlessTheCardIsGone) {
    Segment segment;
    segment.Start();
    segment.Answer({{Device(7), ETH1}});
    const TelegramBytes set = BuildSetTelegram(Device(7), NewValues());
    EXPECT_TRUE(segment.search.SendSet(set, ETH1, segment.Now()).Sent());
    EXPECT_EQ(segment.set_through, std::vector<unsigned>{ETH1});
    EXPECT_TRUE(segment.Says("Settings sent to 02:00:00:00:00:07")) << segment.All();

    // The card went since: the sender refuses, and nothing is followed.
    segment.search.RowsEmptied();
    segment.set_result = {SendResult::Outcome::CARD_GONE, {}};
    EXPECT_EQ(segment.search.SendSet(set, ETH1, segment.Now()).outcome, SendResult::Outcome::CARD_GONE);
    EXPECT_FALSE(segment.Says("Settings")) << segment.All();
    EXPECT_FALSE(segment.search.NextDeadline());
}

// Following a device after a set telegram, played on the test's clock: the
// setup window's closing query goes out at once, then every query the
// search sends; the device answers each query 5 ms later with its old
// values, is silent while it restarts and answers with the new values from
// `applies_at` on. The user may press F5 or open a setup window meanwhile.
struct FollowUpCase {
    const char* name;
    std::optional<std::chrono::milliseconds> applies_at;   // none: never
    std::optional<std::chrono::milliseconds> silent_from;  // restarting from then until applies_at
    std::optional<std::chrono::milliseconds> user_stops_at;
    bool by_search_again = false;  // F5, else a setup window opened
    std::string says;              // in the end
    int queries_at_least = 0;      // of the follow-up's own
    int queries_at_most = 0;
};

class FollowUp : public testing::TestWithParam<FollowUpCase> {};

TEST_P(FollowUp, AsksBackingOffUntilTheDeviceShowsTheValuesAndStopsWhenTold) {
    const FollowUpCase& c = GetParam();
    Segment segment;
    segment.Start();
    const TelegramBytes before = Device(7, "old-name");
    segment.Answer({{before, ETH0}});
    EXPECT_FALSE(segment.UntilSent());
    const TelegramBytes set = BuildSetTelegram(before, NewValues());
    DiscoveryTelegram shows(set);
    shows.SetType(TELE_REPLY);

    const Clock::time_point set_at = segment.now;
    ASSERT_TRUE(segment.search.SendSet(set, ETH0, {set_at, segment.wall}).Sent());
    segment.search.SearchAgain({set_at, segment.wall});  // the setup window closes
    std::vector<Clock::time_point> answers_due{set_at + 5ms};
    std::vector<Clock::time_point> follow_ups;
    std::optional<Clock::time_point> confirmed_at;
    bool stopped = false;
    std::size_t queries_seen = segment.sent.size();
    for (Clock::time_point at = set_at; at < set_at + 150s; at += 10ms) {
        if (c.user_stops_at && !stopped && at >= set_at + *c.user_stops_at) {
            stopped = true;
            segment.nodes.ClearRows();
            segment.search.RowsEmptied();
            if (c.by_search_again) segment.search.SearchAgain({at, segment.wall});
        }
        for (auto due = answers_due.begin(); due != answers_due.end();) {
            if (*due > at) {
                ++due;
                continue;
            }
            const auto since = *due - set_at;
            const bool applied = c.applies_at && since >= *c.applies_at;
            const bool restarting = !applied && c.silent_from && since >= *c.silent_from;
            if (!restarting) segment.pending->Add(std::vector<ReceivedReply>{{applied ? shows.Bytes() : before, ETH0}});
            due = answers_due.erase(due);
        }
        segment.now = at;
        segment.search.Advance({at, segment.wall});
        if (!confirmed_at && segment.Says("confirmed after")) confirmed_at = at;
        for (; queries_seen < segment.sent.size(); ++queries_seen) {
            ASSERT_FALSE(segment.sent[queries_seen]) << "no other set telegram";
            answers_due.push_back(at + 5ms);
            if (at > set_at && !(c.by_search_again && at == set_at + *c.user_stops_at)) {
                ASSERT_FALSE(stopped) << "the user stopped the follow-up at " << c.user_stops_at->count() << " ms";
                follow_ups.push_back(at);
            }
        }
    }
    if (c.says.empty()) {
        EXPECT_FALSE(segment.Says("Settings")) << segment.All();
    } else {
        EXPECT_TRUE(segment.Says(c.says)) << segment.All();
    }
    EXPECT_GE(static_cast<int>(follow_ups.size()), c.queries_at_least);
    EXPECT_LE(static_cast<int>(follow_ups.size()), c.queries_at_most);
    for (std::size_t i = 1; i < follow_ups.size(); ++i) {
        EXPECT_LE(follow_ups[i] - follow_ups[i - 1], 4s) << "never more than 4 s between queries";
        EXPECT_GE(follow_ups[i] - follow_ups[i - 1], 2s) << "backing off, not flooding";
    }
    if (!follow_ups.empty()) {
        EXPECT_LE(follow_ups.back() - set_at, SetFollowUp::LONGEST);
    }
    if (confirmed_at && c.applies_at) {
        EXPECT_LE(*confirmed_at - (set_at + *c.applies_at), 5s) << "confirmed within 5 s of the device having them";
    }
}

using std::chrono::milliseconds;

INSTANTIATE_TEST_SUITE_P(
    Cases, FollowUp,
    testing::Values(
        FollowUpCase{"ShownAtOnceNeedsNoFollowUp", milliseconds(0), std::nullopt, std::nullopt, false,
                     "Settings for 02:00:00:00:00:07 confirmed: the device shows them", 0, 0},
        FollowUpCase{"AfterARestartIsConfirmedWithItsTime", milliseconds(20000), milliseconds(1000), std::nullopt,
                     false, "Settings for 02:00:00:00:00:07 confirmed after 2", 5, 7},
        FollowUpCase{"AppliedWithoutGoingSilent", milliseconds(7000), std::nullopt, std::nullopt, false,
                     "Settings for 02:00:00:00:00:07 confirmed after ", 1, 3},
        FollowUpCase{"NeverAnsweringWithThemEndsAfterTwoMinutes", std::nullopt, std::nullopt, std::nullopt, false,
                     "Settings for 02:00:00:00:00:07 not confirmed: in 2 minutes the device answered only with other "
                     "values",
                     28, 31},
        FollowUpCase{"SilentForGoodEndsAfterTwoMinutes", std::nullopt, milliseconds(0), std::nullopt, false,
                     "Settings for 02:00:00:00:00:07 not confirmed: the device did not answer within 2 minutes", 28, 31},
        FollowUpCase{"SearchAgainStopsIt", std::nullopt, std::nullopt, milliseconds(9000), true, "", 2, 3},
        FollowUpCase{"OpeningASetupWindowStopsIt", std::nullopt, milliseconds(0), milliseconds(9000), false, "", 2, 3}),
    test::CASE_NAME);

}  // namespace
}  // namespace plim
