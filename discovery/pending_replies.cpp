/*
 * Collects news from the receiver under one mutex and hands it over in a single Take. Each
 * reporting call first stores its news and then asks NoticeDue whether to notify, so news that
 * arrives while a notice is out is picked up by the same Take. Replies and one-time news leave
 * with Take, while counts and the receive error stay.
 */
#include "discovery/pending_replies.h"

#include <algorithm>
#include <utility>

namespace plim {

// Needs m_mutex held; only Take clears the flag again.
bool PendingReplies::NoticeDue() {
    if (m_notice_out) return false;
    m_notice_out = true;
    return true;
}

bool PendingReplies::Add(std::span<const ReceivedReply> replies, std::uint64_t datagrams_read) {
    if (datagrams_read == 0 && replies.empty()) return false;
    const std::lock_guard lock(m_mutex);
    m_datagrams += datagrams_read;
    if (replies.empty()) return false;
    // The inner min keeps the unsigned subtraction from wrapping. With a limit of 100, 90 pending
    // and 30 new, room is 10 and 20 are refused.
    const std::size_t room = m_limit - std::min(m_limit, m_pending.size());
    const std::size_t kept = std::min(room, replies.size());
    m_pending.insert(m_pending.end(), replies.begin(), replies.begin() + static_cast<std::ptrdiff_t>(kept));
    m_refused += replies.size() - kept;
    return NoticeDue();
}

bool PendingReplies::DropCounterRead(const std::optional<DropReading>& reading) {
    const std::lock_guard lock(m_mutex);
    if (!reading) {
        if (m_reading || !m_counted) return false;
        m_counted = false;
        return NoticeDue();
    }
    // A first reading, even of 0, differs from the empty optional and so counts as news.
    if (m_reading == reading) return false;
    // A socket's count is 0 at the bind; where the system counts for every
    // socket, what it counted before this receiver read it is no loss of its.
    if (!m_reading && reading->scope == DropScope::SYSTEM) m_counter_at_query = reading->counter;
    m_reading = reading;
    m_counted = true;
    return NoticeDue();
}

bool PendingReplies::Started(const ReceiverStart& start) {
    const std::lock_guard lock(m_mutex);
    m_start = start;
    return NoticeDue();
}

bool PendingReplies::CardsChanged() {
    const std::lock_guard lock(m_mutex);
    m_cards_changed = true;
    return NoticeDue();
}

bool PendingReplies::ReceiveFailing(const std::error_code& error) {
    const std::lock_guard lock(m_mutex);
    if (error == m_receive_error) return false;
    m_receive_error = error;
    return NoticeDue();
}

ReceiverNews PendingReplies::Take(std::vector<ReceivedReply> spare) {
    spare.clear();
    const std::lock_guard lock(m_mutex);
    spare.swap(m_pending);
    m_notice_out = false;
    ReceiverNews news{std::move(spare), std::exchange(m_start, std::nullopt), DropsLocked()};
    news.datagrams = m_datagrams;
    news.cards_changed = std::exchange(m_cards_changed, false);
    // Copied, not cleared: ReceiveFailing reports only changes, so a lasting error must remain for
    // later Takes.
    news.receive_error = m_receive_error;
    return news;
}

DropCounts PendingReplies::Drops() const {
    const std::lock_guard lock(m_mutex);
    return DropsLocked();
}

DropCounts PendingReplies::DropsLocked() const {
    // Without a reading the difference is 0. From 4294967290 to 5 it gives 11.
    const std::uint32_t counter = m_reading ? m_reading->counter : m_counter_at_query;
    // Unsigned subtraction: right across one wrap of the 32-bit counter.
    return {static_cast<std::uint32_t>(counter - m_counter_at_query), m_refused,
            m_reading ? m_reading->scope : DropScope::SOCKET, m_counted};
}

void PendingReplies::MarkQuery() {
    const std::lock_guard lock(m_mutex);
    // Starts from the last stored reading, so drops not yet read then count towards the new query.
    if (m_reading) m_counter_at_query = m_reading->counter;
    m_refused = 0;
    m_datagrams = 0;
}

}  // namespace plim
