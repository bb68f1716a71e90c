// Collects the replies that arrive on the discovery port while a command
// waits for them; the receiving is the library's DiscoveryThread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "discovery/discovery_thread.h"
#include "discovery/pending_replies.h"

namespace plim::cli {

class ReplyCollector {
public:
    using Clock = std::chrono::steady_clock;
    // Looks at all replies so far, in arrival order.
    using Condition = std::function<bool(const std::vector<ReceivedReply>& replies)>;

    ReplyCollector();
    ReplyCollector(const ReplyCollector&) = delete;
    ReplyCollector& operator=(const ReplyCollector&) = delete;

    // Binds the discovery port and broadcasts one query. False, with the
    // reason in `error`, when the port cannot be had (another program holds
    // it), the receiver cannot start or the query could not be sent.
    bool Start(std::string* error);

    // Waits until `condition` holds or `deadline` passes; returns the replies
    // received so far either way.
    std::vector<ReceivedReply> WaitUntil(Clock::time_point deadline, const Condition& condition);

    // Replies lost since Start(): the system's drops and the store's refusals.
    DropCounts Drops() const { return m_receiver.Pending()->Drops(); }

private:
    void TakeFrom(PendingReplies& pending);

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<ReceivedReply> m_replies;
    std::optional<ReceiverStart> m_start;
    std::vector<ReceivedReply> m_taken;  // the receiver thread's alone: the last batch, handed back
    // Last, so that it stops (and delivers no more) before the rest goes.
    DiscoveryThread m_receiver;
};

}  // namespace plim::cli
