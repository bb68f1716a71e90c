// What the receiver thread has to tell its consumer and the consumer has not
// taken yet: the replies read, how the receiver started, what was lost on
// the way since the last query, that the network cards changed, and a
// receive error that keeps happening.
//
// Threads: the receiver thread calls Add, DropCounterRead, Started,
// CardsChanged and ReceiveFailing; any thread may call Take, Drops and
// MarkQuery. Every call locks one mutex for a short copy.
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
    // Datagrams the system dropped because a receive buffer was full. With
    // scope SOCKET this socket's own (replies, mostly: the system does not
    // look at what it drops); with SYSTEM those of every UDP socket, never
    // fewer than this socket's.
    std::uint64_t by_system = 0;
    // Replies read from the socket that the full store could not keep.
    std::uint64_t by_store = 0;
    DropScope scope = DropScope::SOCKET;
    // False when the system's drops cannot be read at all: by_system is then
    // 0 and says nothing.
    bool counted = true;

    std::uint64_t Total() const { return by_system + by_store; }
    bool operator==(const DropCounts&) const = default;
};

// How the receiver started.
struct ReceiverStart {
    // Why it does not listen (the socket's, an option's or the bind's
    // error); empty once the port is bound.
    std::error_code listen_error;
    // With a port in use: who holds it.
    PortOwner owner;
    // The start-up query; none when the receiver doesn't listen or was told
    // to send none.
    std::optional<SendResult> query;
    // The receive buffer the system granted, as it reports it
    // (ReceiveSocket::GrantedBufferBytes); 0 when not listening.
    int receive_buffer_bytes = 0;

    bool Listening() const { return !listen_error; }
};

// What a consumer takes at a notice.
struct ReceiverNews {
    std::vector<ReceivedReply> replies;  // oldest first
    std::optional<ReceiverStart> start;  // with the first notice after the start only
    DropCounts drops;                    // since the last query
    // The network cards (their state, carrier or addresses) changed since
    // the last Take: once for any number of changes meanwhile.
    bool cards_changed = false;
    // Why receiving has failed for a while, for as long as it goes on;
    // empty once it works again.
    std::error_code receive_error = {};
    // Every datagram read since the last query, replies or not.
    std::uint64_t datagrams = 0;
};

class PendingReplies {
public:
    // Holds 131,072 replies (about 6 MiB) at most: both answers of 50,000
    // devices even while the window takes nothing for a while.
    static constexpr std::size_t DEFAULT_LIMIT = 131072;

    explicit PendingReplies(std::size_t limit = DEFAULT_LIMIT) : m_limit(limit) {}

    // Each of these returns true when the consumer has to be told: there is
    // news (replies pending, the start report, a drop count that changed,
    // changed cards, a receive error come or gone) and no notice is out
    // since its last Take.

    // Appends `replies` in order, counting those beyond the limit as refused;
    // `datagrams_read` is how many datagrams the receiver read to find them.
    bool Add(std::span<const ReceivedReply> replies, std::uint64_t datagrams_read);
    bool Add(std::span<const ReceivedReply> replies) { return Add(replies, replies.size()); }
    // The system's drop counter as the socket read it (it wraps at 2^32), or
    // none when it could not be read. A socket's own count starts at 0 at
    // the bind; a system-wide one at its first reading. A failed reading
    // after a good one changes nothing; without any, the counts say that
    // nothing was counted.
    bool DropCounterRead(const std::optional<DropReading>& reading);
    // How the receiver started; made once.
    bool Started(const ReceiverStart& start);
    // The network cards changed.
    bool CardsChanged();
    // Receiving has kept failing for this reason; an empty error: it works
    // again.
    bool ReceiveFailing(const std::error_code& error);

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
    std::optional<DropReading> m_reading;  // the newest good reading of the drop counter
    bool m_counted = true;                  // false after a failed reading with no good one before it
    std::uint32_t m_counter_at_query = 0;
    bool m_cards_changed = false;
    std::error_code m_receive_error;
};

}  // namespace plim
