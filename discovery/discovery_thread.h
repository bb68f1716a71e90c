// The receiver: a worker thread that listens on the discovery port, reads
// every datagram as soon as it waits and keeps the accepted replies in a
// bounded store until their consumer takes them.
//
// Threads: the receiver thread reads the socket, fills Pending() and calls
// the notice function; it touches nothing else. Run, Stop and the destructor
// belong to the thread that owns the object. Pending() may be used from any
// thread, also after Stop().
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "discovery/pending_replies.h"
#include "discovery/transport.h"
#include "discovery/unique_fd.h"

namespace plim {

class DiscoveryThread {
public:
    // Called on the receiver thread when replies have come into the store
    // and no notice is out since the consumer's last Take: at most one notice
    // is outstanding, however fast the replies come. Meanwhile the receiver
    // goes on reading. Never called after Stop() has returned.
    using Notify = std::function<void(const std::shared_ptr<PendingReplies>& pending)>;

    struct Options {
        std::uint16_t port = DISCOVERY_PORT;
        bool send_startup_query = true;
        // Asked for; an ordinary user gets at most twice net.core.rmem_max.
        int receive_buffer_bytes = 8 * 1024 * 1024;
        std::size_t pending_limit = PendingReplies::kDefaultLimit;
        // Called on the receiver thread right after the start-up query:
        // true when it went out through at least one interface.
        std::function<void(bool sent)> startup_query_sent;
    };

    explicit DiscoveryThread(Notify notify);
    DiscoveryThread(Notify notify, Options options);
    ~DiscoveryThread();

    DiscoveryThread(const DiscoveryThread&) = delete;
    DiscoveryThread& operator=(const DiscoveryThread&) = delete;

    // Starts the thread (named "plim-receiver"): it binds the port, sends one
    // query and reads until stopped. If the socket or the bind fails the
    // thread ends by itself and sends nothing; nothing else ends it. False
    // only when the thread could not be started at all.
    bool Run();

    // Wakes the thread, lets it leave its loop and joins it. Returns only when
    // nothing more can be noticed; harmless when the thread already ended or
    // never ran, and when called twice.
    void Stop();

    // True once the thread body has returned (by itself or after Stop()).
    bool HasEnded() const { return m_ended.load(); }

    // The store the thread fills. Shared, so that a notice still on its way
    // to the consumer never refers to a store that is gone.
    const std::shared_ptr<PendingReplies>& Pending() const { return m_pending; }

private:
    void Entry();
    void ReceiveLoop(int socket_fd);
    bool PauseUnlessStopped() const;

    Notify m_notify;
    Options m_options;
    std::shared_ptr<PendingReplies> m_pending;
    UniqueFd m_wake;  // eventfd written by Stop()
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};

}  // namespace plim
