#include "discovery/discovery_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <system_error>

namespace plim {
namespace {

// Datagrams read per system call, and the most replies handed over at once
// so that a long flood still reaches the GUI in steady portions.
constexpr unsigned kReceiveBatch = 64;
constexpr std::size_t kMaxRepliesPerDelivery = 4096;

}  // namespace

struct DeliveryReceipt::Signal {
    explicit Signal(std::shared_ptr<UniqueFd> fd) : handled(std::move(fd)) {}
    ~Signal() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(handled->Get(), &one, sizeof one);
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    std::shared_ptr<UniqueFd> handled;
};

DeliveryReceipt::DeliveryReceipt(std::shared_ptr<UniqueFd> handled)
    : m_signal(std::make_shared<Signal>(std::move(handled))) {}

DiscoveryThread::DiscoveryThread(Deliver deliver) : DiscoveryThread(std::move(deliver), Options{}) {}

DiscoveryThread::DiscoveryThread(Deliver deliver, Options options)
    : m_deliver(std::move(deliver)), m_options(options) {}

DiscoveryThread::DiscoveryThread(PacedDeliver deliver, Options options)
    : m_paced(std::move(deliver)), m_options(options) {}

DiscoveryThread::~DiscoveryThread() { Stop(); }

bool DiscoveryThread::Run() {
    if (m_thread.joinable()) return true;
    m_wake = UniqueFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    m_handled = std::make_shared<UniqueFd>(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_wake.Valid() || !m_handled->Valid()) {
        m_ended = true;
        return false;
    }
    try {
        m_thread = std::thread(&DiscoveryThread::Entry, this);
    } catch (const std::system_error&) {
        m_ended = true;
        return false;
    }
    return true;
}

void DiscoveryThread::Stop() {
    if (!m_thread.joinable()) return;
    const std::uint64_t one = 1;
    // The eventfd counter cannot overflow from one write; the result needs no check.
    [[maybe_unused]] const auto written = ::write(m_wake.Get(), &one, sizeof one);
    m_thread.join();
}

void DiscoveryThread::Entry() {
    UniqueFd socket_fd = OpenReceiveSocket(m_options.port, m_options.receive_buffer_bytes);
    if (socket_fd.Valid()) {
        if (m_options.send_startup_query) {
            const bool sent = SendTelegramToPort(nullptr, m_options.port);
            if (m_options.startup_query_sent) m_options.startup_query_sent(sent);
        }
        ReceiveLoop(socket_fd.Get());
    }
    m_ended = true;
}

void DiscoveryThread::ReceiveLoop(int socket_fd) {
    using Buffer = std::array<std::uint8_t, RECV_BUFFER_SIZE>;
    const auto buffers = std::make_unique<Buffer[]>(kReceiveBatch);
    iovec vectors[kReceiveBatch];
    mmsghdr messages[kReceiveBatch];

    // Replies gather here; each delivery gets a copy of exactly their size,
    // so that queued deliveries hold no spare room.
    std::vector<TelegramBytes> drained;
    drained.reserve(kMaxRepliesPerDelivery);
    // While a paced hand-over is out, the socket is not watched: datagrams
    // wait in its buffer until the consumer has dealt with the last ones.
    bool handed_over = false;
    for (;;) {
        pollfd watched[2] = {{handed_over ? m_handled->Get() : socket_fd, POLLIN, 0}, {m_wake.Get(), POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[1].revents != 0) return;
        if (handed_over) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto got = ::read(m_handled->Get(), &count, sizeof count);
            handed_over = false;
            continue;
        }

        drained.clear();
        while (drained.size() < kMaxRepliesPerDelivery) {
            for (unsigned i = 0; i < kReceiveBatch; ++i) {
                vectors[i] = {buffers[i].data(), buffers[i].size()};
                messages[i] = {};
                messages[i].msg_hdr.msg_iov = &vectors[i];
                messages[i].msg_hdr.msg_iovlen = 1;
            }
            const int count = recvmmsg(socket_fd, messages, kReceiveBatch, MSG_DONTWAIT, nullptr);
            if (count <= 0) break;  // drained, or a failed receive: dropped
            for (int i = 0; i < count; ++i) {
                const std::span<const std::uint8_t> datagram(buffers[i].data(), messages[i].msg_len);
                if (auto reply = AcceptReply(datagram)) drained.push_back(*reply);
            }
            if (count < static_cast<int>(kReceiveBatch)) break;
        }
        if (drained.empty()) continue;
        std::vector<TelegramBytes> replies(drained.begin(), drained.end());
        if (m_paced) {
            handed_over = true;
            m_paced(std::move(replies), DeliveryReceipt(m_handled));
        } else {
            m_deliver(std::move(replies));
        }
    }
}

}  // namespace plim
