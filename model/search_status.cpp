#include "model/search_status.h"

#include <algorithm>
#include <utility>

#include "discovery/address_text.h"
#include "model/set_telegram.h"
#include "model/translatable.h"

namespace plim {
namespace {

std::string LocalTime(std::time_t wall) {
    std::tm local{};
    localtime_r(&wall, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

}  // namespace

void SearchStatus::ReceiverStarting() {
    m_receiver = Receiver::STARTING;
    m_receiver_detail.clear();
}

void SearchStatus::ReceiverStarted(const ReceiverStart& start, Clock::time_point at, std::time_t wall) {
    if (start.Listening()) {
        m_receiver = Receiver::LISTENING;
        m_receiver_detail.clear();
    } else if (IsAddressInUse(start.listen_error)) {
        m_receiver = Receiver::PORT_TAKEN;
        m_receiver_detail = start.owner.program.empty() ? std::string()
                                                        : FilledIn(TranslatedNow("%s (process %s)"),
                                                                   {start.owner.program, std::to_string(start.owner.pid)});
    } else {
        m_receiver = Receiver::CANNOT_LISTEN;
        m_receiver_detail = start.listen_error.message();
    }
    if (start.query) QuerySent(start.query->outcome, at, wall);
}

void SearchStatus::QuerySent(SendResult::Outcome result, Clock::time_point at, std::time_t wall) {
    if (result != SendResult::Outcome::SENT) {
        m_query_failure = result;
        return;
    }
    m_query_failure.reset();
    m_last_query_wall = wall;
    // The receiver's start-up query is learnt of after it went out, when
    // replies may have come already.
    if (m_last_reply && *m_last_reply >= at) {
        m_unanswered_since.reset();
        m_no_answer = false;
        return;
    }
    // A hint already shown stays while the new query is not answered either.
    if (!m_unanswered_since) m_unanswered_since = at;
}

void SearchStatus::ReplyArrived(const TelegramBytes& reply, Clock::time_point at) {
    Advance(at);
    m_last_reply = at;
    m_unanswered_since.reset();
    m_no_answer = false;
    if (m_set == SetReport::WAITING && ShowsSetValues(reply, m_set_telegram)) m_set = SetReport::CONFIRMED;
}

void SearchStatus::SetDropped(std::uint64_t by_system, std::uint64_t by_store) {
    m_dropped_by_system = by_system;
    m_dropped_by_store = by_store;
}

void SearchStatus::SetTelegramSent(const TelegramBytes& set, bool sent, Clock::time_point at) {
    m_set_telegram = set;
    m_set = sent ? SetReport::WAITING : SetReport::NOT_SENT;
    m_set_at = at;
}

void SearchStatus::ForgetSetReport() { m_set = SetReport::NONE; }

void SearchStatus::Advance(Clock::time_point now) {
    if (m_unanswered_since && now >= *m_unanswered_since + ANSWER_WAIT) m_no_answer = true;
    if (m_set == SetReport::WAITING && now >= m_set_at + ANSWER_WAIT) m_set = SetReport::NOT_CONFIRMED;
}

std::optional<SearchStatus::Clock::time_point> SearchStatus::NextDeadline() const {
    std::optional<Clock::time_point> next;
    const auto earliest = [&next](Clock::time_point at) { next = next ? std::min(*next, at) : at; };
    if (m_unanswered_since && !m_no_answer) earliest(*m_unanswered_since + ANSWER_WAIT);
    if (m_set == SetReport::WAITING) earliest(m_set_at + ANSWER_WAIT);
    return next;
}

std::vector<StatusMessage> SearchStatus::Messages() const {
    using Kind = StatusMessage::Kind;
    using Action = StatusMessage::Action;
    std::vector<StatusMessage> messages;
    const auto say = [&messages](std::string text, Kind kind, Action action) {
        messages.push_back({std::move(text), kind, action});
    };
    switch (m_receiver) {
        case Receiver::PORT_TAKEN:
            say(m_receiver_detail.empty()
                    ? TranslatedNow("Not listening: UDP port 10999 is in use by another program "
                                    "(sudo ss -ulpn 'sport = :10999' names it); close it, then press F5")
                    : FilledIn(TranslatedNow("Not listening: UDP port 10999 is in use by another program, %s; "
                                             "close it, then press F5"),
                               {m_receiver_detail}),
                Kind::PROBLEM, Action::SEARCH_AGAIN);
            break;
        case Receiver::CANNOT_LISTEN:
            say(FilledIn(TranslatedNow("Not listening: UDP port 10999 cannot be opened (%s); F5 tries again"),
                         {m_receiver_detail}),
                Kind::PROBLEM, Action::SEARCH_AGAIN);
            break;
        case Receiver::STARTING:
        case Receiver::LISTENING:
            break;
    }
    if (m_query_failure == SendResult::Outcome::NO_CARD) {
        say(TranslatedNow("Query not sent: no network card is up"), Kind::PROBLEM, Action::SEARCH_AGAIN);
    } else if (m_query_failure == SendResult::Outcome::FAILED) {
        say(TranslatedNow("Query not sent: sending failed on every network card"), Kind::PROBLEM, Action::SEARCH_AGAIN);
    }
    const std::uint64_t dropped = m_dropped_by_system + m_dropped_by_store;
    if (dropped > 0) {
        const std::string count = std::to_string(dropped);
        std::string text;
        if (m_dropped_by_store == 0) {
            text = FilledIn(TranslatedNowPlural("%s reply was dropped (the receive buffer was full); F5 searches again",
                                                "%s replies were dropped (the receive buffer was full); F5 searches "
                                                "again",
                                                dropped),
                            {count});
        } else if (m_dropped_by_system == 0) {
            text = FilledIn(TranslatedNowPlural("%s reply was dropped (too many were waiting); F5 searches again",
                                                "%s replies were dropped (too many were waiting); F5 searches again",
                                                dropped),
                            {count});
        } else {
            text = FilledIn(
                TranslatedNowPlural("%s reply was dropped (%s in a full receive buffer, %s with too many waiting); "
                                    "F5 searches again",
                                    "%s replies were dropped (%s in a full receive buffer, %s with too many "
                                    "waiting); F5 searches again",
                                    dropped),
                {count, std::to_string(m_dropped_by_system), std::to_string(m_dropped_by_store)});
        }
        say(std::move(text), Kind::WARNING, Action::SEARCH_AGAIN);
    }
    const std::string mac = FormatMac(DiscoveryTelegram(m_set_telegram).Mac());
    switch (m_set) {
        case SetReport::WAITING:
            say(FilledIn(TranslatedNow("Settings sent to %s, waiting for its answer"), {mac}), Kind::PROGRESS,
                Action::NONE);
            break;
        case SetReport::CONFIRMED:
            say(FilledIn(TranslatedNow("Settings for %s confirmed: the device shows them"), {mac}), Kind::DONE,
                Action::NONE);
            break;
        case SetReport::NOT_CONFIRMED:
            say(FilledIn(TranslatedNow("Settings for %s not confirmed: the device may apply them only after a restart"),
                         {mac}),
                Kind::WARNING, Action::NONE);
            break;
        case SetReport::NOT_SENT:
            say(FilledIn(TranslatedNow("Settings for %s not sent: sending failed on every network card"), {mac}),
                Kind::PROBLEM, Action::NONE);
            break;
        case SetReport::NONE:
            break;
    }
    // Not listening or not sending explains the silence better than a firewall.
    const bool explained = m_receiver == Receiver::PORT_TAKEN || m_receiver == Receiver::CANNOT_LISTEN ||
                           m_query_failure.has_value();
    if (m_no_answer && !explained) {
        say(TranslatedNow("No answer within 3 s: a firewall may drop incoming UDP port 10999 "
                          "(README, \"Firewall\")"),
            Kind::WARNING, Action::READ_MANUAL);
    }
    return messages;
}

std::string SearchStatus::Summary(std::size_t shown, std::size_t all) const {
    const std::string count = std::to_string(shown);
    if (shown != all) {
        const std::string total = std::to_string(all);
        if (!m_last_query_wall) {
            return FilledIn(TranslatedNowPlural("%s of %s device · no query sent", "%s of %s devices · no query sent", all),
                            {count, total});
        }
        return FilledIn(TranslatedNowPlural("%s of %s device · last query %s", "%s of %s devices · last query %s", all),
                        {count, total, LocalTime(*m_last_query_wall)});
    }
    if (!m_last_query_wall) {
        return FilledIn(TranslatedNowPlural("%s device · no query sent", "%s devices · no query sent", shown), {count});
    }
    return FilledIn(TranslatedNowPlural("%s device · last query %s", "%s devices · last query %s", shown),
                    {count, LocalTime(*m_last_query_wall)});
}

}  // namespace plim
