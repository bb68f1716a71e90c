// The receiver: a worker thread that listens on the discovery port and hands
// every accepted reply to a delivery function.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "discovery/telegram.h"
#include "discovery/transport.h"
#include "discovery/unique_fd.h"

namespace plim {

// Stands for one hand-over that its consumer has not dealt with yet; when
// the last copy goes, the receiver may read and hand over the next replies.
class DeliveryReceipt {
public:
    DeliveryReceipt() = default;
    explicit DeliveryReceipt(std::shared_ptr<UniqueFd> handled);

private:
    struct Signal;
    std::shared_ptr<Signal> m_signal;
};

class DiscoveryThread {
public:
    // Called on the receiver thread with every reply drained in one wake-up,
    // in arrival order; never called after Stop() has returned.
    using Deliver = std::function<void(std::vector<TelegramBytes>&& replies)>;
    // The same, paced: the receiver reads no further datagram until the
    // receipt (and every copy of it) is gone, so a consumer that is slower
    // than the traffic never falls behind by more than one hand-over; the
    // excess waits in the socket's buffer and, when that is full, is dropped
    // by the system.
    using PacedDeliver = std::function<void(std::vector<TelegramBytes>&& replies, DeliveryReceipt receipt)>;

    struct Options {
        std::uint16_t port = DISCOVERY_PORT;
        bool send_startup_query = true;
        int receive_buffer_bytes = 8 * 1024 * 1024;
        // Called on the receiver thread right after the start-up query:
        // true when it went out through at least one interface.
        std::function<void(bool sent)> startup_query_sent;
    };

    explicit DiscoveryThread(Deliver deliver);
    DiscoveryThread(Deliver deliver, Options options);
    DiscoveryThread(PacedDeliver deliver, Options options);
    ~DiscoveryThread();

    DiscoveryThread(const DiscoveryThread&) = delete;
    DiscoveryThread& operator=(const DiscoveryThread&) = delete;

    // Starts the thread: it binds the port, sends one query and listens.
    // If the socket or the bind fails the thread ends by itself and sends
    // nothing. False only when the thread could not be started at all.
    bool Run();

    // Wakes the thread, lets it leave its loop and joins it. Returns only when
    // nothing more can be delivered; harmless when the thread already ended or
    // never ran, and when called twice.
    void Stop();

    // True once the thread body has returned (by itself or after Stop()).
    bool HasEnded() const { return m_ended.load(); }

    static bool SendTelegram(const TelegramBytes* telegram = nullptr) {
        return plim::SendTelegram(telegram);
    }

private:
    void Entry();
    void ReceiveLoop(int socket_fd);

    Deliver m_deliver;
    PacedDeliver m_paced;
    Options m_options;
    UniqueFd m_wake;  // eventfd written by Stop()
    // eventfd written when a paced hand-over has been dealt with; shared with
    // the receipts, which may outlive the thread.
    std::shared_ptr<UniqueFd> m_handled;
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};

}  // namespace plim
