#include "discovery/pending_replies.h"

#include <algorithm>
#include <utility>

namespace plim {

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
    const std::size_t room = m_limit - std::min(m_limit, m_pending.size());
    const std::size_t kept = std::min(room, replies.size());
    m_pending.insert(m_pending.end(), replies.begin(), replies.begin() + static_cast<std::ptrdiff_t>(kept));
    m_refused += replies.size() - kept;
    return NoticeDue();
}

bool PendingReplies::SystemDropCounter(std::uint32_t counter, DropScope scope) {
    const std::lock_guard lock(m_mutex);
    if (counter == m_counter && scope == m_scope && m_counted) return false;
    m_counter = counter;
    m_scope = scope;
    m_counted = true;
    return NoticeDue();
}

bool PendingReplies::NoSystemDropCounter() {
    const std::lock_guard lock(m_mutex);
    if (!m_counted) return false;
    m_counted = false;
    return NoticeDue();
}

bool PendingReplies::Started(const ReceiverStart& start) {
    const std::lock_guard lock(m_mutex);
    m_start = start;
    return NoticeDue();
}

ReceiverNews PendingReplies::Take(std::vector<ReceivedReply> spare) {
    spare.clear();
    const std::lock_guard lock(m_mutex);
    spare.swap(m_pending);
    m_notice_out = false;
    ReceiverNews news{std::move(spare), std::exchange(m_start, std::nullopt), DropsLocked()};
    news.datagrams = m_datagrams;
    return news;
}

DropCounts PendingReplies::Drops() const {
    const std::lock_guard lock(m_mutex);
    return DropsLocked();
}

DropCounts PendingReplies::DropsLocked() const {
    // Unsigned subtraction: right across one wrap of the 32-bit counter.
    return {static_cast<std::uint32_t>(m_counter - m_counter_at_query), m_refused, m_scope, m_counted};
}

void PendingReplies::MarkQuery() {
    const std::lock_guard lock(m_mutex);
    m_counter_at_query = m_counter;
    m_refused = 0;
    m_datagrams = 0;
}

}  // namespace plim
