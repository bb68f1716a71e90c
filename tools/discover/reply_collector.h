// Collects the replies that arrive on the discovery port while a command
// waits for them; the receiving is the library's DiscoveryThread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "discovery/discovery_thread.h"
#include "discovery/pending_replies.h"
#include "discovery/transport.h"

namespace plim::cli {

class ReplyCollector {
public:
    using Clock = std::chrono::steady_clock;

    // What came since the last Wait(): replies in arrival order, and the
    // losses counted since the last query.
    struct News {
        std::vector<ReceivedReply> replies;
        DropCounts lost;
    };

    explicit ReplyCollector(DiscoveryThread::Options receiver = {});
    ReplyCollector(const ReplyCollector&) = delete;
    ReplyCollector& operator=(const ReplyCollector&) = delete;

    // Binds the discovery port and broadcasts one query. False, with the
    // reason in `error`, when the port cannot be had (another program holds
    // it), the receiver cannot start or the query could not be sent.
    bool Start(std::string* error);

    // Waits until replies arrive or the count of losses changes, or until
    // `deadline`; what came since the last call either way.
    News Wait(Clock::time_point deadline);

    // Broadcasts another query; the counts of losses start again.
    SendResult Query();

    // Replies lost since the last query: the system's drops and the store's
    // refusals.
    DropCounts Drops() const { return m_receiver.Pending()->Drops(); }

private:
    void TakeFrom(PendingReplies& pending);

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<ReceivedReply> m_replies;  // not yet handed out
    DropCounts m_lost;
    bool m_lost_changed = false;
    std::optional<ReceiverStart> m_start;
    std::vector<ReceivedReply> m_taken;  // the receiver thread's alone: the last batch, handed back
    // Last, so that it stops (and delivers no more) before the rest goes.
    DiscoveryThread m_receiver;
};

}  // namespace plim::cli
