#include "model/batch_sender.h"

#include <algorithm>
#include <utility>

#include "model/translatable.h"

namespace plim {
namespace {

// How far the paced time may lie ahead of now for a telegram to go: a burst
// less one interval.
constexpr BatchSender::Clock::duration AHEAD = static_cast<int>(BatchSender::BURST - 1) * BatchSender::INTERVAL;

}  // namespace

std::vector<BatchSender::Telegram> BatchSender::TelegramsOf(const Plan& plan) {
    std::vector<Telegram> telegrams;
    if (plan.Blocked()) return telegrams;
    for (std::size_t i = 0; i < plan.changes.size(); ++i) {
        const PlannedChange& change = plan.changes[i];
        if (change.Changes()) telegrams.push_back({change.set_telegram, change.device->interface_index, i});
    }
    return telegrams;
}

BatchSender::BatchSender(std::vector<Telegram> telegrams, Send send, Sent sent, Clock::time_point start)
    : m_telegrams(std::move(telegrams)),
      m_states(m_telegrams.size(), State::WAITING),
      m_send(std::move(send)),
      m_sent(std::move(sent)),
      m_start(start),
      m_paced_at(start) {
    m_count.total = m_telegrams.size();
}

void BatchSender::Advance(Clock::time_point now) {
    // Each telegram moves the paced time on by one interval, so that no more
    // than BURST go out at once however late the call comes.
    if (now < m_start) return;
    while (!Done() && m_paced_at - now <= AHEAD) {
        const Telegram& telegram = m_telegrams[m_next];
        const bool went = m_send(telegram.set, telegram.interface_index, now).Sent();
        m_states[m_next] = went ? State::SENT : State::FAILED;
        ++(went ? m_count.sent : m_count.failed);
        ++m_next;
        m_paced_at = std::max(m_paced_at, now) + INTERVAL;
        if (m_sent) m_sent(telegram.set, went, now);
    }
}

std::optional<BatchSender::Clock::time_point> BatchSender::NextDeadline() const {
    if (Done()) return std::nullopt;
    return std::max(m_start, m_paced_at - AHEAD);
}

void BatchSender::Cancel() {
    for (; m_next < m_telegrams.size(); ++m_next) {
        m_states[m_next] = State::CANCELLED;
        ++m_count.cancelled;
    }
}

std::string BatchSender::ProgressText() const {
    const std::string sent = std::to_string(m_count.sent);
    const std::string total = std::to_string(m_count.total);
    std::string text;
    if (!Done()) {
        text = FilledIn(TranslatedNow("Sending settings: %s of %s sent…"), {sent, total});
    } else if (m_count.cancelled != 0) {
        text = FilledIn(TranslatedNow("Sending cancelled: %s of %s sent"), {sent, total});
    } else {
        text = FilledIn(TranslatedNow("Settings sent to %s of %s devices"), {sent, total});
    }
    if (m_count.failed != 0) {
        text += " · " + FilledIn(TranslatedNowPlural("%s could not be sent on any network card",
                                                     "%s could not be sent on any network card", m_count.failed),
                                 {std::to_string(m_count.failed)});
    }
    return text;
}

}  // namespace plim
