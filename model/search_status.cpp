#include "model/search_status.h"

#include <algorithm>

#include "discovery/address_text.h"
#include "model/set_telegram.h"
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
        m_receiver_detail = ErrorText(start.listen_error);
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

std::vector<std::string> SearchStatus::Messages() const {
    std::vector<std::string> messages;
    switch (m_receiver) {
        case Receiver::PORT_TAKEN:
            if (!m_receiver_detail.empty()) {
                messages.push_back(FilledIn(TranslatedNow("Not listening: UDP port 10999 is in use by another program, "
                                                          "%s; close it, then press F5"),
                                            {m_receiver_detail}));
            } else if (m_system == System::WINDOWS) {
                messages.push_back(TranslatedNow("Not listening: UDP port 10999 is in use by another program "
                                                 "(netstat -ano -p UDP names its process); close it, then press F5"));
            } else {
                messages.push_back(TranslatedNow("Not listening: UDP port 10999 is in use by another program "
                                                 "(sudo ss -ulpn 'sport = :10999' names it); close it, then press F5"));
            }
            break;
        case Receiver::CANNOT_LISTEN:
            messages.push_back(FilledIn(TranslatedNow("Not listening: UDP port 10999 cannot be opened (%s); F5 tries again"),
                                        {m_receiver_detail}));
            break;
        case Receiver::STARTING:
        case Receiver::LISTENING:
            break;
    }
    if (m_query_failure == SendResult::Outcome::NO_CARD) {
        messages.push_back(TranslatedNow("Query not sent: no network card is up"));
    } else if (m_query_failure == SendResult::Outcome::FAILED) {
        messages.push_back(TranslatedNow("Query not sent: sending failed on every network card"));
    }
    const std::uint64_t dropped = m_dropped_by_system + m_dropped_by_store;
    if (dropped > 0) {
        const std::string count = std::to_string(dropped);
        if (m_dropped_by_store == 0) {
            messages.push_back(FilledIn(
                TranslatedNowPlural("%s reply was dropped (the receive buffer was full); F5 searches again",
                                    "%s replies were dropped (the receive buffer was full); F5 searches again",
                                    dropped),
                {count}));
        } else if (m_dropped_by_system == 0) {
            messages.push_back(FilledIn(
                TranslatedNowPlural("%s reply was dropped (too many were waiting); F5 searches again",
                                    "%s replies were dropped (too many were waiting); F5 searches again", dropped),
                {count}));
        } else {
            messages.push_back(FilledIn(
                TranslatedNowPlural("%s reply was dropped (%s in a full receive buffer, %s with too many waiting); "
                                    "F5 searches again",
                                    "%s replies were dropped (%s in a full receive buffer, %s with too many "
                                    "waiting); F5 searches again",
                                    dropped),
                {count, std::to_string(m_dropped_by_system), std::to_string(m_dropped_by_store)}));
        }
    }
    const std::string mac = FormatMac(DiscoveryTelegram(m_set_telegram).Mac());
    switch (m_set) {
        case SetReport::WAITING:
            messages.push_back(FilledIn(TranslatedNow("Settings sent to %s, waiting for its answer"), {mac}));
            break;
        case SetReport::CONFIRMED:
            messages.push_back(FilledIn(TranslatedNow("Settings for %s confirmed: the device shows them"), {mac}));
            break;
        case SetReport::NOT_CONFIRMED:
            messages.push_back(FilledIn(
                TranslatedNow("Settings for %s not confirmed: the device may apply them only after a restart"), {mac}));
            break;
        case SetReport::NOT_SENT:
            messages.push_back(
                FilledIn(TranslatedNow("Settings for %s not sent: sending failed on every network card"), {mac}));
            break;
        case SetReport::NONE:
            break;
    }
    // Not listening or not sending explains the silence better than a firewall.
    const bool explained = m_receiver == Receiver::PORT_TAKEN || m_receiver == Receiver::CANNOT_LISTEN ||
                           m_query_failure.has_value();
    if (m_no_answer && !explained) {
        messages.push_back(m_system == System::WINDOWS
                               ? TranslatedNow("No answer within 3 s: Windows Defender Firewall may block incoming "
                                               "UDP port 10999 (README, \"Windows\")")
                               : TranslatedNow("No answer within 3 s: a firewall may drop incoming UDP port 10999 "
                                               "(README, \"Firewall\")"));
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
                        {count, total, TimeOfDay(*m_last_query_wall)});
    }
    if (!m_last_query_wall) {
        return FilledIn(TranslatedNowPlural("%s device · no query sent", "%s devices · no query sent", shown), {count});
    }
    return FilledIn(TranslatedNowPlural("%s device · last query %s", "%s devices · last query %s", shown),
                    {count, TimeOfDay(*m_last_query_wall)});
}

}  // namespace plim
