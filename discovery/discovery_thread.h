// The receiver: a worker thread that listens on the discovery port and hands
// every accepted reply to a delivery function.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "discovery/telegram.h"
#include "discovery/transport.h"
#include "discovery/unique_fd.h"

namespace plim {

class DiscoveryThread {
public:
    // Called on the receiver thread with every reply drained in one wake-up,
    // in arrival order; never called after Stop() has returned.
    using Deliver = std::function<void(std::vector<TelegramBytes>&& replies)>;

    struct Options {
        std::uint16_t port = DISCOVERY_PORT;
        bool send_startup_query = true;
        int receive_buffer_bytes = 8 * 1024 * 1024;
    };

    explicit DiscoveryThread(Deliver deliver);
    DiscoveryThread(Deliver deliver, Options options);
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
    Options m_options;
    UniqueFd m_wake;  // eventfd written by Stop()
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};

}  // namespace plim
