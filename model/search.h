// The search for devices, free of windows: the one owner of everything the
// program asks the devices and concludes from their answers.
//
// It sends every query (the first one as soon as the receiver listens, a
// new search, the search asking again while it cannot prove its list
// complete (SearchRounds), a device followed after a set telegram
// (SetFollowUp), a card that came up), marks each in the receiver's store so
// that losses count from there, puts every reply into the node list (and
// marks there a MAC that two senders answer with), and says what holds now: problems, the search's course, reports; each of them
// derived from the state it speaks of (the rows, the search, the cards, the
// follow-up), so that none outlives its cause.
//
// The caller lends it a clock: it hands over what the receiver noticed
// (Take), calls Advance() at NextDeadline(), and shows Messages(),
// Summary() and Explain(); the window does so with a timer, plim-discover
// with its own loop. Everything runs on the caller's thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "discovery/pending_replies.h"
#include "discovery/platform.h"
#include "discovery/telegram.h"
#include "discovery/transport.h"
#include "model/node_list.h"
#include "model/search_rounds.h"
#include "model/set_follow_up.h"
#include "model/status_message.h"

namespace plim {

class Search {
public:
    using Clock = std::chrono::steady_clock;
    // When something happened: for the waits, and for the times shown.
    struct Now {
        Clock::time_point at;
        std::time_t wall = 0;
    };
    static Now Current() { return {Clock::now(), std::time(nullptr)}; }

    // How long a query waits for a first answer before the firewall is
    // suspected.
    static constexpr std::chrono::seconds ANSWER_WAIT{3};

    struct Options {
        // Names the firewall and the tools in the texts.
        System system = ThisSystem();
        int max_queries = SearchRounds::MAX_QUERIES;
        // The follow-up's waits (plim-discover set's --timeout and --wait).
        Clock::duration follow_up_answer_wait = SetFollowUp::ANSWER_WAIT;
        Clock::duration follow_up_longest = SetFollowUp::LONGEST;
        // This computer's network cards, looked at whenever they may have
        // changed (ListInterfaceAddresses by default).
        std::function<std::vector<InterfaceAddress>()> cards;
    };

    // The replies go into `nodes`; queries and set telegrams through `send`.
    Search(NodeList& nodes, DeviceSender send);
    Search(NodeList& nodes, DeviceSender send, Options options);
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // A receiver is starting that fills `pending`: what the last one said no
    // longer holds. Once it says that it listens, the search sends its first
    // query.
    void ReceiverStarting(std::shared_ptr<PendingReplies> pending);

    // What the rows went through, for the list to show.
    struct Changes {
        bool rows = false;     // a row came, went or changed
        bool rebuilt = false;  // a known device's reply rebuilt the rows
    };
    // What a receiver noticed: its start report, the replies (into the rows,
    // their flags and the search's counts, in one go), the losses, the cards.
    // Then it lets the time pass as Advance does.
    Changes Take(ReceiverNews news, const Now& now);
    // Takes what waits in the receiver's store, lets every wait that ends by
    // `now` end, and sends the query that is due.
    Changes Advance(const Now& now);
    // When Advance() is next due; none while nothing waits.
    std::optional<Clock::time_point> NextDeadline() const;

    // A new search: F5 (the rows emptied before), or a setup window closed.
    SendResult SearchAgain(const Now& now);
    // The rows were emptied for a setup window: what was said of them no
    // longer holds, and the device of an earlier set is followed no more.
    void RowsEmptied();
    // Sends a set telegram the user agreed to, only through the card its
    // device answered on (`card`), and follows the device until it answers
    // with the values sent. The sender refuses a card that is not up (any
    // more) with CARD_GONE: nothing is sent or followed then.
    SendResult SendSet(const TelegramBytes& set_telegram, unsigned card, const Now& now);

    // Two senders for one MAC: a device answers a query once through each
    // card, with the same settings. Two different answers of one MAC to one
    // query (on one card or on two) are two senders, two devices with one
    // MAC or a forged reply; the node list marks the MAC (FLAG_MAC_CONFLICT)
    // until the next search. A device whose settings change between queries
    // (after a set telegram, a restart) is one sender.
    //
    // The answers of the device with the MAC text `mac`: every different one
    // of this search's queries when two senders answer with it, else each
    // card's answer to the last query (one, or one per card it answered on),
    // else none.
    std::vector<NodeRecord> AnswersOf(const std::string& mac) const;

    // The problems and reports that hold now, most important first.
    std::vector<StatusMessage> Messages() const;
    // "3 devices · 1 not answering · last query 10:42:13" (local time); while
    // a filter hides some of the `all` rows, "3 of 40 devices · …".
    std::string Summary(std::size_t shown, std::size_t all) const;
    // What is known of the device of `row`, one text each: its flags in
    // words, the card it answered on.
    std::vector<std::string> Explain(std::size_t row) const;

    // The receiver listens (it said so, and nothing since says otherwise).
    bool Listening() const { return m_receiver == Receiver::LISTENING; }
    // It said that it could not listen: another has to be started.
    bool ReceiverFailed() const { return m_receiver == Receiver::PORT_TAKEN || m_receiver == Receiver::CANNOT_LISTEN; }
    // Why it does not, in words for the command line; empty while it does
    // or has not said yet.
    std::string ReceiverProblem() const;
    // Replies lost since the last query, as the receiver counted them.
    const DropCounts& Lost() const { return m_lost; }
    // How the last query went; none before the first.
    const std::optional<SendResult>& LastQuery() const { return m_last_query; }
    const SearchRounds& Rounds() const { return m_rounds; }
    const SetFollowUp& FollowUp() const { return m_follow_up; }
    // Devices that answered the current search.
    std::size_t Answered() const;
    // The cards as last looked at.
    const std::vector<InterfaceAddress>& Cards() const { return m_cards; }

private:
    enum class Receiver { STARTING, LISTENING, PORT_TAKEN, CANNOT_LISTEN };
    enum class Query { SEARCH, REPEAT, FOLLOW_UP };

    SendResult SendQuery(Query query, const Now& now);
    void LookAtCards();
    // A card is up with an address now that was not at the last look.
    bool CardCameUp(const std::vector<InterfaceAddress>& before) const;
    void Count(const ReceivedReply& reply);
    // Weighs an answer the node list took against the query's others of
    // its MAC.
    void CompareAnswer(const NodeRecord& record);
    QueryTally Tally() const;
    void Step(const Now& now, Changes& changes);
    std::string CardName(unsigned index) const;
    std::vector<StatusMessage> CardMessages() const;

    NodeList& m_nodes;
    DeviceSender m_send;
    Options m_options;
    std::shared_ptr<PendingReplies> m_pending;
    std::vector<ReceivedReply> m_spare;  // the last batch, handed back as room for the next

    Receiver m_receiver = Receiver::STARTING;
    // With PORT_TAKEN the program that holds the port ("name (process
    // 123)"), when known; with CANNOT_LISTEN the system's reason.
    std::string m_receiver_detail;
    int m_receive_buffer_bytes = 0;
    std::error_code m_receive_error;
    std::vector<InterfaceAddress> m_cards;

    std::optional<SendResult> m_last_query;
    std::optional<std::time_t> m_last_query_wall;
    // The first query since the last reply; none while answers came.
    std::optional<Clock::time_point> m_unanswered_since;
    bool m_no_answer = false;

    // The search: its queries' counts (only while the last query was its
    // own), and the (device, card) pairs it heard, each with the query it
    // was first and last heard in.
    SearchRounds m_rounds;
    bool m_counting = false;
    std::uint64_t m_search_mark = 0;  // the node list's arrival mark at its first query
    std::optional<std::time_t> m_search_wall;
    struct Heard {
        int first = 0;
        int last = 0;
    };
    std::unordered_map<std::uint64_t, Heard> m_pairs;
    std::size_t m_answered_pairs = 0;  // heard in the last query
    std::size_t m_new_pairs = 0;       // first heard in the last query
    DropCounts m_lost;
    std::uint64_t m_datagrams = 0;
    std::uint64_t m_refused_at_query = 0;

    // The last query's different answers (settings and card) of each MAC,
    // at most NodeList::MAX_MAC_ANSWERS, of listed devices only.
    struct QueryAnswers {
        NodeRecord first;
        std::vector<NodeRecord> more;
    };
    std::unordered_map<std::uint64_t, QueryAnswers> m_query_answers;

    SetFollowUp m_follow_up;
};

}  // namespace plim
