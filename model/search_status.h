// What the main window's status line says: how many devices are shown, when
// the last query went out, and each problem the program can see, in plain
// words, for as long as it holds; and the queries the window sends by
// itself: those of a search that completes itself (SearchRounds) and those
// that follow a device after a set telegram (SetFollowUp). Free of windows:
// the window reports what happens and the time it happened, lets time pass
// with Advance(), asks NextDeadline() when to look again and sends the query
// that DueQuery() names.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "discovery/pending_replies.h"
#include "discovery/platform.h"
#include "discovery/telegram.h"
#include "discovery/transport.h"
#include "model/search_rounds.h"
#include "model/set_follow_up.h"
#include "model/status_message.h"

namespace plim {

class SearchStatus {
public:
    using Clock = std::chrono::steady_clock;
    // How long a query waits for a first answer before the firewall is
    // suspected.
    static constexpr std::chrono::seconds ANSWER_WAIT{3};

    // `system` names the firewall and the tools in the texts.
    explicit SearchStatus(System system = ThisSystem()) : m_system(system) {}

    enum class Query {
        SEARCH,     // a new search: at start, F5, a setup window closing
        REPEAT,     // the search asks again (DueQuery)
        FOLLOW_UP,  // following a device after a set telegram (DueQuery)
    };

    // A new receiver is starting: what the last one said no longer holds.
    void ReceiverStarting();
    // How the receiver started (listening, or why not) and its start-up
    // query, learnt of at `at` (`wall` as with QuerySent).
    void ReceiverStarted(const ReceiverStart& start, Clock::time_point at, std::time_t wall);
    // A query went out, or could not: `at` starts its wait (a reply that
    // arrived at `at` or later answers it), `wall` is the time shown.
    void QuerySent(SendResult::Outcome result, Query query, Clock::time_point at, std::time_t wall);
    // Each reply the window takes, in arrival order.
    void ReplyArrived(const TelegramBytes& reply, Clock::time_point at);
    // After each batch of replies the window took, and whenever the drop
    // count changed: `replies` in the batch, the replies lost since the last
    // query as the receiver counts them (dropped by the system, refused by
    // its full store), the devices that answered the search's last query and
    // every device known.
    void Heard(std::size_t replies, const DropCounts& lost, std::size_t answered, std::size_t known,
               Clock::time_point at);
    // A set telegram the user agreed to send, and whether it went out.
    void SetTelegramSent(const TelegramBytes& set, bool sent, Clock::time_point at);
    // The device of the last set telegram is followed no more and its
    // report is no longer of interest (F5, a setup window opened).
    void ForgetSetReport() { m_follow_up.Forget(); }

    // Lets every wait that ends by `now` end.
    void Advance(Clock::time_point now);
    // The end of the earliest wait still running.
    std::optional<Clock::time_point> NextDeadline() const;
    // The query the window should send now, if any: the search's first,
    // then a follow-up's, which waits while the search asks.
    std::optional<Query> DueQuery() const;

    // The problems and reports that hold now, most important first.
    std::vector<StatusMessage> Messages() const;
    // "3 devices · last query 10:42:13" (local time); while a filter hides
    // some of the `all` rows, "3 of 40 devices · …".
    std::string Summary(std::size_t devices) const { return Summary(devices, devices); }
    std::string Summary(std::size_t shown, std::size_t all) const;

private:
    enum class Receiver { STARTING, LISTENING, PORT_TAKEN, CANNOT_LISTEN };

    System m_system;
    Receiver m_receiver = Receiver::STARTING;
    // With PORT_TAKEN the program that holds the port ("name (process
    // 123)"), when known; with CANNOT_LISTEN the system's reason.
    std::string m_receiver_detail;

    std::optional<std::time_t> m_last_query_wall;
    std::optional<SendResult::Outcome> m_query_failure;
    // The first query since the last reply; none while answers came.
    std::optional<Clock::time_point> m_unanswered_since;
    bool m_no_answer = false;
    std::optional<Clock::time_point> m_last_reply;

    SearchRounds m_rounds;
    SetFollowUp m_follow_up;
};

}  // namespace plim
