#include "discovery/pending_replies.h"

#include <algorithm>

namespace plim {

bool PendingReplies::Add(std::span<const ReceivedReply> replies) {
    const std::lock_guard lock(m_mutex);
    const std::size_t room = m_limit - std::min(m_limit, m_pending.size());
    const std::size_t kept = std::min(room, replies.size());
    m_pending.insert(m_pending.end(), replies.begin(), replies.begin() + static_cast<std::ptrdiff_t>(kept));
    m_refused += replies.size() - kept;
    if (m_notice_out || m_pending.empty()) return false;
    m_notice_out = true;
    return true;
}

void PendingReplies::SystemDropCounter(std::uint32_t counter) {
    const std::lock_guard lock(m_mutex);
    // A datagram queued just before the counter was read directly carries an
    // older value; the counter only ever grows (modulo its wrap).
    if (!m_counter_known || static_cast<std::int32_t>(counter - m_counter) > 0) m_counter = counter;
    m_counter_known = true;
}

std::vector<ReceivedReply> PendingReplies::Take(std::vector<ReceivedReply> spare) {
    spare.clear();
    const std::lock_guard lock(m_mutex);
    spare.swap(m_pending);
    m_notice_out = false;
    return spare;
}

DropCounts PendingReplies::Drops() const {
    const std::lock_guard lock(m_mutex);
    // Unsigned subtraction: right across one wrap of the 32-bit counter.
    return {static_cast<std::uint32_t>(m_counter - m_counter_at_query), m_refused};
}

void PendingReplies::MarkQuery() {
    const std::lock_guard lock(m_mutex);
    m_counter_at_query = m_counter;
    m_refused = 0;
}

}  // namespace plim
