/*
 * Drives SearchStatus through made-up starts, replies, losses and set telegrams to gather the
 * status messages it can show in them. Time is a plain value moved forward from T0, so long waits
 * cost nothing. Each scenario uses its own SearchStatus, so that no state leaks from one to the
 * next. EverySearchMessage() joins the results of the others with its own scenarios, keeping each
 * message once, in the order first seen.
 */
#include "tests/support/search_messages.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>

#include "model/search_rounds.h"
#include "model/search_status.h"
#include "model/set_follow_up.h"
#include "model/set_telegram.h"

namespace plim::test {
namespace {

using namespace std::chrono_literals;
using Clock = SearchStatus::Clock;
using Query = SendResult::Outcome;

const Clock::time_point T0 = Clock::time_point{} + 1000s;
// The most answers a query can be said to have lost.
constexpr std::size_t MOST = 65536;

// Without `query` the start carries no query result at all, which differs from a query that
// failed.
ReceiverStart Started(std::error_code error, std::optional<Query> query = std::nullopt) {
    ReceiverStart start{error, {}, std::nullopt};
    if (query) start.query = SendResult{*query, {}};
    return start;
}

// Everything but the type and the first MAC byte stays zero, so the host name in it is empty.
TelegramBytes AnyReply() {
    TelegramBytes reply{};
    reply[TYPE_OFFSET] = TELE_REPLY;
    reply[MAC_OFFSET] = 0xFE;
    return reply;
}

// Adds what `state` says now that `messages` lacks.
void Collect(const SearchStatus& state, std::vector<StatusMessage>& messages) {
    // Messages are compared by value, so calling this after every step adds only what is new.
    for (const StatusMessage& message : state.Messages()) {
        if (std::find(messages.begin(), messages.end(), message) == messages.end()) messages.push_back(message);
    }
}

}  // namespace

// Plays one search round by round: a reply, a report of what was heard, then a quiet spell. With
// `losing`, both drop counts are 65536 in every round; without it they are zero and the third
// argument of Heard() is 65535.
std::vector<StatusMessage> SearchMessages(bool losing) {
    std::vector<StatusMessage> messages;
    SearchStatus search;
    search.ReceiverStarted(Started({}, Query::SENT), T0, 0);
    Clock::time_point now = T0;
    for (int query = 0; query < SearchRounds::MAX_QUERIES; ++query) {
        now += 1ms;
        search.ReplyArrived(AnyReply(), now);
        const DropCounts lost = losing ? DropCounts{MOST, MOST} : DropCounts{};
        search.Heard(1, lost, losing ? 1 : MOST - 1, MOST, now);
        now += SearchRounds::QUIET;
        search.Advance(now);
        // Collected before the next query goes out, because QuerySent() may change what the state
        // says.
        Collect(search, messages);
        // The search may ask for no further repeat before MAX_QUERIES is reached; the rounds end
        // there.
        if (search.DueQuery() != SearchStatus::Query::REPEAT) break;
        search.QuerySent(Query::SENT, SearchStatus::Query::REPEAT, now, 0);
    }
    return messages;
}

std::vector<StatusMessage> NoAnswerMessages() {
    SearchStatus silent;
    silent.ReceiverStarted(Started({}, Query::SENT), T0, 0);
    // One jump to the end of the wait is enough, as no reply comes in between.
    silent.Advance(T0 + SearchStatus::ANSWER_WAIT);
    return silent.Messages();
}

std::vector<StatusMessage> EverySearchMessage() {
    std::vector<StatusMessage> messages;
    // Two receiver errors, which carry no query result, then two starts without error whose query
    // did not go out.
    for (const ReceiverStart& start :
         {Started(std::make_error_code(std::errc::address_in_use)),
          Started(std::make_error_code(std::errc::too_many_files_open_in_system)), Started({}, Query::NO_CARD),
          Started({}, Query::FAILED)}) {
        SearchStatus state;
        state.ReceiverStarted(start, T0, 0);
        Collect(state, messages);
    }
    for (const StatusMessage& message : NoAnswerMessages()) {
        if (std::find(messages.begin(), messages.end(), message) == messages.end()) messages.push_back(message);
    }
    for (const bool losing : {true, false}) {
        for (const StatusMessage& message : SearchMessages(losing)) {
            if (std::find(messages.begin(), messages.end(), message) == messages.end()) messages.push_back(message);
        }
    }

    SetupValues renamed;
    renamed.host = "renamed";  // the device answers with another name
    const TelegramBytes reply = AnyReply();
    // The telegram asks for the name "renamed" while `reply` keeps its empty one, so the answers
    // never show the requested name.
    const TelegramBytes set = BuildSetTelegram(reply, renamed);
    for (const bool answering : {true, false}) {
        SearchStatus followed;
        followed.ReceiverStarted(Started({}, Query::SENT), T0, 0);
        followed.SetTelegramSent(set, true, T0);
        Collect(followed, messages);
        // Steps of 100 ms, collecting at each, catch messages that show only for a while; the
        // extra 10 s run past the longest follow-up.
        for (Clock::time_point now = T0; now < T0 + SetFollowUp::LONGEST + 10s; now += 100ms) {
            followed.Advance(now);
            // The kind of query that is due is handed back as sent, so the follow-up can move on.
            // When answering, the reply comes at the same instant.
            if (followed.DueQuery()) followed.QuerySent(Query::SENT, *followed.DueQuery(), now, 0);
            if (answering) followed.ReplyArrived(reply, now);
            Collect(followed, messages);
        }
    }
    SearchStatus not_sent;
    // This state never had a receiver start, so what it says comes from the failed set telegram
    // alone.
    not_sent.SetTelegramSent(set, false, T0);
    Collect(not_sent, messages);
    return messages;
}

}  // namespace plim::test
