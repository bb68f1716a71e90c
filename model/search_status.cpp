#include "model/search_status.h"

#include <algorithm>

#include "discovery/address_text.h"
#include "model/set_telegram.h"

namespace plim {
namespace {

std::string Count(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string LocalTime(std::time_t wall) {
    std::tm local{};
    localtime_r(&wall, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

}  // namespace

void SearchStatus::SetReceiver(Receiver state, std::string owner) {
    m_receiver = state;
    m_owner = state == Receiver::PORT_TAKEN ? std::move(owner) : std::string();
}

void SearchStatus::QuerySent(Query result, Clock::time_point at, std::time_t wall) {
    if (result != Query::SENT) {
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
            messages.push_back(
                m_owner.empty()
                    ? "Not listening: UDP port 10999 is in use by another program "
                      "(sudo ss -ulpn 'sport = :10999' names it); close it, then press F5"
                    : "Not listening: UDP port 10999 is in use by another program, " + m_owner +
                          "; close it, then press F5");
            break;
        case Receiver::CANNOT_LISTEN:
            messages.push_back("Not listening: UDP port 10999 cannot be opened; F5 tries again");
            break;
        case Receiver::STARTING:
        case Receiver::LISTENING:
            break;
    }
    if (m_query_failure == Query::NO_CARD) {
        messages.push_back("Query not sent: no network card is up");
    } else if (m_query_failure == Query::SEND_FAILED) {
        messages.push_back("Query not sent: sending failed on every network card");
    }
    const std::uint64_t dropped = m_dropped_by_system + m_dropped_by_store;
    if (dropped > 0) {
        std::string cause;
        if (m_dropped_by_store == 0) {
            cause = "the receive buffer was full";
        } else if (m_dropped_by_system == 0) {
            cause = "too many were waiting";
        } else {
            cause = std::to_string(m_dropped_by_system) + " in a full receive buffer, " +
                    std::to_string(m_dropped_by_store) + " with too many waiting";
        }
        messages.push_back(Count(dropped, "reply was", "replies were") + " dropped (" + cause +
                           "); F5 searches again");
    }
    const std::string mac = FormatMac(DiscoveryTelegram(m_set_telegram).Mac());
    switch (m_set) {
        case SetReport::WAITING:
            messages.push_back("Settings sent to " + mac + ", waiting for its answer");
            break;
        case SetReport::CONFIRMED:
            messages.push_back("Settings for " + mac + " confirmed: the device shows them");
            break;
        case SetReport::NOT_CONFIRMED:
            messages.push_back("Settings for " + mac + " not confirmed: the device may apply them only after a restart");
            break;
        case SetReport::NOT_SENT:
            messages.push_back("Settings for " + mac + " not sent: sending failed on every network card");
            break;
        case SetReport::NONE:
            break;
    }
    // Not listening or not sending explains the silence better than a firewall.
    const bool explained = m_receiver == Receiver::PORT_TAKEN || m_receiver == Receiver::CANNOT_LISTEN ||
                           m_query_failure.has_value();
    if (m_no_answer && !explained) {
        messages.push_back("No answer within 3 s: a firewall may drop incoming UDP port 10999 "
                           "(README, \"Firewall\")");
    }
    return messages;
}

std::string SearchStatus::Summary(std::size_t devices) const {
    std::string text = Count(devices, "device", "devices");
    text += m_last_query_wall ? " · last query " + LocalTime(*m_last_query_wall) : " · no query sent";
    return text;
}

}  // namespace plim
