// The receiver: a worker thread that listens on the discovery port, reads
// every datagram as soon as it waits and keeps the accepted replies in a
// bounded store until their consumer takes them; it also tells the consumer
// what was lost, when the network cards change and when receiving keeps
// failing.
//
// Threads: the receiver thread binds the port, sends the start-up query,
// reads the socket, fills Pending() and calls the notice function; it
// touches nothing else. Run, Stop and the destructor belong to the thread
// that owns the object. Pending() may be used from any thread, also after
// Stop().
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "discovery/pending_replies.h"
#include "discovery/platform.h"
#include "discovery/transport.h"

namespace plim {

class DiscoveryThread {
public:
    // Called when the store has news (replies, the start report, a changed
    // drop count, changed cards, a receive error) and no notice is out since
    // the consumer's last Take: at most one notice is outstanding, however
    // fast the replies come.
    // Meanwhile the receiver goes on reading. Called on the receiver thread,
    // or once on Run()'s caller when no thread could be started; never after
    // Stop() has returned.
    using Notify = std::function<void(const std::shared_ptr<PendingReplies>& pending)>;

    struct Options {
        std::uint16_t port = DISCOVERY_PORT;
        bool send_startup_query = true;
        // Asked for; an ordinary user gets at most twice net.core.rmem_max.
        int receive_buffer_bytes = 8 * 1024 * 1024;
        std::size_t pending_limit = PendingReplies::DEFAULT_LIMIT;
        // Makes the socket; MakeReceiveSocket() when empty.
        std::function<std::unique_ptr<ReceiveSocket>(std::error_code& error)> make_socket;
    };

    // A wait or a read that keeps failing for this long, with no success in
    // between, is told through the store (ReceiverNews::receive_error). A
    // passing shortage (of memory, of buffers) clears within milliseconds
    // and costs a few replies that the search asks for again; one that lasts
    // a second costs whole bursts, and the user has to know. After each
    // failure the thread pauses 10 ms, so that is a hundred tries or so.
    static constexpr std::chrono::milliseconds RECEIVE_ERROR_TOLD_AFTER{1000};

    explicit DiscoveryThread(Notify notify);
    DiscoveryThread(Notify notify, Options options);
    ~DiscoveryThread();

    DiscoveryThread(const DiscoveryThread&) = delete;
    DiscoveryThread& operator=(const DiscoveryThread&) = delete;

    // Starts the thread (named "plim-receiver"): it binds the port, sends one
    // query and reads until stopped. Whatever happens, the store's start
    // report says it: listening (with the granted receive buffer), or the
    // error of the socket or the bind (then the thread has ended and sent
    // nothing), or the error that kept the thread from starting at all.
    // Nothing else ends it.
    void Run();

    // Wakes the thread, lets it leave its loop and joins it, also while a
    // flood keeps it reading. Returns only when nothing more can be
    // noticed; harmless when the thread already ended or never ran, and
    // when called twice.
    void Stop();

    // The store the thread fills. Shared, so that a notice still on its way
    // to the consumer never refers to a store that is gone.
    const std::shared_ptr<PendingReplies>& Pending() const { return m_pending; }

private:
    void Entry();
    void ReceiveLoop();
    void Report(const ReceiverStart& start);
    void ReadDropCounter();

    Notify m_notify;
    Options m_options;
    std::shared_ptr<PendingReplies> m_pending;
    std::unique_ptr<ReceiveSocket> m_socket;
    // Set by Stop() before it wakes the socket; looked at between batches,
    // while datagrams keep coming and the thread does not wait.
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

}  // namespace plim
