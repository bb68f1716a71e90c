/*
 * Turns what the window reports into the state behind its status line: problem texts, a device
 * summary, the next moment to look again and the next query to send. Each event updates the fields
 * kept here and, where it concerns them, is passed on to m_rounds and m_follow_up, which keep
 * their own waits. The readers are const and do not move time, so a wait that has run out shows in
 * Messages() after Advance() or a later event has ended it. Waits run on the steady clock; the
 * wall time serves the summary text alone.
 */
#include "model/search_status.h"

#include <algorithm>

#include "model/translatable.h"

namespace plim {
namespace {

std::string TimeOfDay(std::time_t wall) {
    const std::tm local = LocalTime(wall);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

}  // namespace

// A failed query and a running wait for an answer are left alone here; they belong to the queries,
// and QuerySent() or ReplyArrived() settles them.
void SearchStatus::ReceiverStarting() {
    m_receiver = Receiver::STARTING;
    m_receiver_detail.clear();
}

void SearchStatus::ReceiverStarted(const ReceiverStart& start, Clock::time_point at, std::time_t wall) {
    // The detail must fit the state set beside it, because Messages() puts it into that state's
    // text. It is therefore cleared or replaced in each branch.
    if (start.Listening()) {
        m_receiver = Receiver::LISTENING;
        m_receiver_detail.clear();
    } else if (IsAddressInUse(start.listen_error)) {
        m_receiver = Receiver::PORT_TAKEN;
        // An empty detail means that the program is not known, and Messages() then names a command
        // that finds it. A known program "abc" with process 123 gives "abc (process 123)".
        m_receiver_detail = start.owner.program.empty() ? std::string()
                                                        : FilledIn(TranslatedNow("%s (process %s)"),
                                                                   {start.owner.program, std::to_string(start.owner.pid)});
    } else {
        m_receiver = Receiver::CANNOT_LISTEN;
        m_receiver_detail = ErrorText(start.listen_error);
    }
    // Done whether or not the receiver listens, since the query may have gone out all the same. It
    // counts as a SEARCH and so starts the rounds afresh.
    if (start.query) QuerySent(start.query->outcome, Query::SEARCH, at, wall);
}

void SearchStatus::QuerySent(SendResult::Outcome result, Query query, Clock::time_point at, std::time_t wall) {
    const bool sent = result == SendResult::Outcome::SENT;
    // The rounds hear of the result before the failure exit below, because a query that could not
    // be sent changes them too: a failed SEARCH leaves empty rounds in place of the earlier
    // search's.
    switch (query) {
        case Query::SEARCH:
            if (sent) {
                m_rounds.Started(at);
            } else {
                m_rounds = SearchRounds{};
            }
            break;
        case Query::REPEAT: m_rounds.AskedAgain(at, sent); break;
        case Query::FOLLOW_UP: m_rounds.Close(); break;
    }
    // A failed query starts no wait and leaves the last query's time as it was, so the summary
    // goes on showing the last one that did go out. The follow-up is not told either, so a
    // FOLLOW_UP that was due stays due.
    if (!sent) {
        m_query_failure = result;
        return;
    }
    // Told of each query that went out, whatever its kind, because each one restarts the
    // follow-up's interval.
    m_follow_up.QuerySent(at);
    m_query_failure.reset();
    m_last_query_wall = wall;
    // The receiver's start-up query is learnt of after it went out, when
    // replies may have come already.
    if (m_last_reply && *m_last_reply >= at) {
        // With a query at 10.0 s and a reply already noted at 10.2 s, the query counts as
        // answered. Starting a wait here would bring up the firewall hint after a reply had come.
        m_unanswered_since.reset();
        m_no_answer = false;
        return;
    }
    // A hint already shown stays while the new query is not answered either.
    if (!m_unanswered_since) m_unanswered_since = at;
}

void SearchStatus::ReplyArrived(const TelegramBytes& reply, Clock::time_point at) {
    // Waits that ended before this reply must end first, so that the rounds and the follow-up
    // judge it in the state that held when it arrived. A hint that this call raises is taken back
    // just below.
    Advance(at);
    m_last_reply = at;
    m_unanswered_since.reset();
    m_no_answer = false;
    m_follow_up.ReplyArrived(reply, at);
}

void SearchStatus::Heard(std::size_t replies, const DropCounts& lost, std::size_t answered, std::size_t known,
                         Clock::time_point at) {
    m_rounds.Heard(replies, lost, answered, known, at);
}

void SearchStatus::SetTelegramSent(const TelegramBytes& set, bool sent, Clock::time_point at) {
    m_follow_up.SetTelegramSent(set, sent, at);
}

void SearchStatus::Advance(Clock::time_point now) {
    // The comparison includes the deadline itself: a query at 10 s raises the flag in a call at
    // exactly 13 s. Otherwise a caller waking right at NextDeadline() would be handed the same
    // moment again. The start of the wait is kept, so later queries do not restart it before a
    // reply comes.
    if (m_unanswered_since && now >= *m_unanswered_since + ANSWER_WAIT) m_no_answer = true;
    m_rounds.Advance(now);
    m_follow_up.Advance(now);
}

std::optional<SearchStatus::Clock::time_point> SearchStatus::NextDeadline() const {
    std::optional<Clock::time_point> next;
    // Keeps the smaller of the deadlines seen so far and skips absent ones: 13 s, none and 11 s
    // give 11 s. If all are absent, the result stays empty and there is nothing to wake up for.
    const auto earliest = [&next](std::optional<Clock::time_point> at) {
        if (at) next = next ? std::min(*next, *at) : *at;
    };
    // Once the hint is raised this deadline lies in the past. Returning it further would make the
    // caller wake again and again without any change.
    if (m_unanswered_since && !m_no_answer) earliest(*m_unanswered_since + ANSWER_WAIT);
    earliest(m_rounds.NextDeadline());
    earliest(m_follow_up.NextDeadline());
    return next;
}

// Asking changes nothing. A follow-up query is named again on each call until QuerySent() reports
// one that went out or the follow-up ends, so the caller has to report the result of what it
// sends.
std::optional<SearchStatus::Query> SearchStatus::DueQuery() const {
    if (m_rounds.AskAgain()) return Query::REPEAT;
    // The search's queries serve the follow-up too.
    if (!m_rounds.Running() && m_follow_up.QueryDue()) return Query::FOLLOW_UP;
    return std::nullopt;
}

// The order of the pushes is the order of importance: receiver, sending, search, follow-up, and
// last the guess about a firewall.
std::vector<StatusMessage> SearchStatus::Messages() const {
    using Kind = StatusMessage::Kind;
    using Action = StatusMessage::Action;
    std::vector<StatusMessage> messages;
    switch (m_receiver) {
        case Receiver::PORT_TAKEN:
            if (!m_receiver_detail.empty()) {
                messages.push_back({FilledIn(TranslatedNow("Not listening: UDP port 10999 is in use by another program, "
                                                           "%s; close it, then press F5"),
                                             {m_receiver_detail}),
                                    Kind::PROBLEM, Action::SEARCH_AGAIN});
            } else if (m_system == System::WINDOWS) {
                messages.push_back({TranslatedNow("Not listening: UDP port 10999 is in use by another program "
                                                  "(netstat -ano -p UDP names its process); close it, then press F5"),
                                    Kind::PROBLEM, Action::SEARCH_AGAIN});
            } else {
                messages.push_back({TranslatedNow("Not listening: UDP port 10999 is in use by another program "
                                                  "(sudo ss -ulpn 'sport = :10999' names it); close it, then press F5"),
                                    Kind::PROBLEM, Action::SEARCH_AGAIN});
            }
            break;
        case Receiver::CANNOT_LISTEN:
            messages.push_back(
                {FilledIn(TranslatedNow("Not listening: UDP port 10999 cannot be opened (%s); F5 tries again"),
                          {m_receiver_detail}),
                 Kind::PROBLEM, Action::SEARCH_AGAIN});
            break;
        case Receiver::STARTING:
        case Receiver::LISTENING:
            break;
    }
    // An empty optional equals no outcome, so neither branch is taken when the last query went
    // out.
    if (m_query_failure == SendResult::Outcome::NO_CARD) {
        messages.push_back({TranslatedNow("Query not sent: no network card is up"), Kind::PROBLEM, Action::SEARCH_AGAIN});
    } else if (m_query_failure == SendResult::Outcome::FAILED) {
        messages.push_back({TranslatedNow("Query not sent: sending failed on every network card"), Kind::PROBLEM,
                            Action::SEARCH_AGAIN});
    }
    for (StatusMessage& message : m_rounds.Messages()) messages.push_back(std::move(message));
    for (StatusMessage& message : m_follow_up.Messages()) messages.push_back(std::move(message));
    // Not listening or not sending explains the silence better than a firewall.
    const bool explained = m_receiver == Receiver::PORT_TAKEN || m_receiver == Receiver::CANNOT_LISTEN ||
                           m_query_failure.has_value();
    // The flag itself is kept while another problem hides the hint. When that problem goes away
    // and still no reply has come, the hint appears without a new wait.
    if (m_no_answer && !explained) {
        messages.push_back({m_system == System::WINDOWS
                                ? TranslatedNow("No answer within 3 s: Windows Defender Firewall may block incoming "
                                                "UDP port 10999 (README, \"Windows\")")
                                : TranslatedNow("No answer within 3 s: a firewall may drop incoming UDP port 10999 "
                                                "(README, \"Firewall\")"),
                            Kind::WARNING, Action::READ_MANUAL});
    }
    return messages;
}

std::string SearchStatus::Summary(std::size_t shown, std::size_t all) const {
    const std::string count = std::to_string(shown);
    // The plural form follows the number next to the noun: `all` when rows are hidden, as in "1 of
    // 40 devices", and `shown` otherwise, as in "1 device".
    if (shown != all) {
        const std::string total = std::to_string(all);
        if (!m_last_query_wall) {
            return FilledIn(TranslatedNowPlural("%s of %s device · no query sent", "%s of %s devices · no query sent", all),
                            {count, total});
        }
        return FilledIn(TranslatedNowPlural("%s of %s device · last query %s", "%s of %s devices · last query %s", all),
                        {count, total, TimeOfDay(*m_last_query_wall)});
    }
    if (!m_last_query_wall) {
        return FilledIn(TranslatedNowPlural("%s device · no query sent", "%s devices · no query sent", shown), {count});
    }
    return FilledIn(TranslatedNowPlural("%s device · last query %s", "%s devices · last query %s", shown),
                    {count, TimeOfDay(*m_last_query_wall)});
}

}  // namespace plim
