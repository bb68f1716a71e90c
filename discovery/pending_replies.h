// The replies the receiver thread has read and the window has not taken yet,
// and what was lost on the way since the last query.
//
// Threads: the receiver thread calls Add and Noticed; any thread may call
// Take, Drops and MarkQuery. Every call locks one mutex for a short copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "discovery/telegram.h"

namespace plim {

// One accepted reply and the interface it arrived on (0 when not known).
struct ReceivedReply {
    TelegramBytes telegram{};
    unsigned interface_index = 0;

    bool operator==(const ReceivedReply&) const = default;
};

struct DropCounts {
    // Datagrams the system dropped because the socket's buffer was full:
    // replies, mostly; the system does not look at what it drops.
    std::uint64_t by_system = 0;
    // Replies read from the socket that the full store could not keep.
    std::uint64_t by_store = 0;

    std::uint64_t Total() const { return by_system + by_store; }
    bool operator==(const DropCounts&) const = default;
};

class PendingReplies {
public:
    // Holds 131,072 replies (about 6 MiB) at most: both answers of 50,000
    // devices even while the window takes nothing for a while.
    static constexpr std::size_t kDefaultLimit = 131072;

    explicit PendingReplies(std::size_t limit = kDefaultLimit) : m_limit(limit) {}

    // Appends `replies` in order, counting those beyond the limit as refused.
    // True when the consumer has to be told: something is pending and no
    // notice is out since its last Take.
    bool Add(std::span<const ReceivedReply> replies);

    // The socket's own cumulative drop counter as read (it wraps at 2^32); an
    // older value, read out of order, changes nothing.
    void SystemDropCounter(std::uint32_t counter);

    // Everything pending, oldest first; the store is empty afterwards and the
    // next Add that brings something notifies again. `spare` (emptied) takes
    // the place of what is taken: a consumer that hands back its previous
    // batch keeps the store from allocating, and so from touching fresh
    // memory while a burst comes in.
    std::vector<ReceivedReply> Take(std::vector<ReceivedReply> spare = {});

    DropCounts Drops() const;

    // A query is going out: the drop counts start again from zero.
    void MarkQuery();

private:
    mutable std::mutex m_mutex;
    const std::size_t m_limit;
    std::vector<ReceivedReply> m_pending;
    bool m_notice_out = false;
    std::uint64_t m_refused = 0;
    bool m_counter_known = false;
    std::uint32_t m_counter = 0;  // newest value of the socket's drop counter
    std::uint32_t m_counter_at_query = 0;
};

}  // namespace plim
