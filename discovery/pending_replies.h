// What the receiver thread has to tell its consumer and the consumer has not
// taken yet: the replies read, how the receiver started, and what was lost
// on the way since the last query.
//
// Threads: the receiver thread calls Add, SystemDropCounter and Started;
// any thread may call Take, Drops and MarkQuery. Every call locks one mutex
// for a short copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "discovery/platform.h"
#include "discovery/telegram.h"
#include "discovery/transport.h"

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
    // What by_system covers; false when the system gave no count at all.
    DropScope scope = DropScope::SOCKET;
    bool counted = true;

    std::uint64_t Total() const { return by_system + by_store; }
    bool operator==(const DropCounts&) const = default;
};

// How the receiver started.
struct ReceiverStart {
    // Why it does not listen (the socket's or the bind's error); empty once
    // the port is bound.
    std::error_code listen_error;
    // With a port in use: who holds it.
    PortOwner owner;
    // The start-up query; none when the receiver doesn't listen or was told
    // to send none.
    std::optional<SendResult> query;
    // The receive buffer the system granted; 0 when not known.
    int receive_buffer_bytes = 0;

    bool Listening() const { return !listen_error; }
};

// What a consumer takes at a notice.
struct ReceiverNews {
    std::vector<ReceivedReply> replies;  // oldest first
    std::optional<ReceiverStart> start;  // with the first notice after the start only
    DropCounts drops;                    // since the last query
    // Every datagram read since the last query, replies or not.
    std::uint64_t datagrams = 0;
    // A network card came, went, or changed its carrier or addresses since
    // the last notice.
    bool cards_changed = false;
    // Why receiving keeps failing; empty while it works.
    std::error_code receive_error = {};
};

class PendingReplies {
public:
    // Holds 131,072 replies (about 6 MiB) at most: both answers of 50,000
    // devices even while the window takes nothing for a while.
    static constexpr std::size_t DEFAULT_LIMIT = 131072;

    explicit PendingReplies(std::size_t limit = DEFAULT_LIMIT) : m_limit(limit) {}

    // Each of these returns true when the consumer has to be told: there is
    // news (replies pending, the start report, a drop count that changed) and
    // no notice is out since its last Take.

    // Appends `replies` in order, counting those beyond the limit as refused;
    // `datagrams_read` is how many datagrams the receiver read to find them.
    bool Add(std::span<const ReceivedReply> replies, std::uint64_t datagrams_read);
    bool Add(std::span<const ReceivedReply> replies) { return Add(replies, replies.size()); }
    // The system's cumulative drop counter as read (it wraps at 2^32), and
    // what it covers.
    bool SystemDropCounter(std::uint32_t counter, DropScope scope = DropScope::SOCKET);
    // The system gives no count of its drops.
    bool NoSystemDropCounter();
    // How the receiver started; made once.
    bool Started(const ReceiverStart& start);

    // The news, and the next news notifies again. `spare` (emptied) takes
    // the place of the replies taken: a consumer that hands back its previous
    // batch keeps the store from allocating, and so from touching fresh
    // memory while a burst comes in.
    ReceiverNews Take(std::vector<ReceivedReply> spare = {});

    DropCounts Drops() const;

    // A query is going out: the drop counts start again from zero.
    void MarkQuery();

private:
    bool NoticeDue();
    DropCounts DropsLocked() const;

    mutable std::mutex m_mutex;
    const std::size_t m_limit;
    std::vector<ReceivedReply> m_pending;
    std::optional<ReceiverStart> m_start;
    bool m_notice_out = false;
    std::uint64_t m_refused = 0;
    std::uint64_t m_datagrams = 0;  // read since the last query
    std::uint32_t m_counter = 0;  // newest value of the socket's drop counter
    DropScope m_scope = DropScope::SOCKET;
    bool m_counted = true;
    std::uint32_t m_counter_at_query = 0;
};

}  // namespace plim
