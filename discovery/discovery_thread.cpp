#include "discovery/discovery_thread.h"

#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <system_error>
#include <vector>

namespace plim {
namespace {

// Datagrams read per system call, and the most read before the stop request
// is looked at again, so that an endless flood cannot delay Stop().
constexpr unsigned kReceiveBatch = 64;
constexpr unsigned kReadsPerWakeUp = 1024;
// After a failed poll or receive: a short wait, so that an error that does
// not go away cannot make the thread spin.
constexpr int kErrorPauseMs = 10;

// Room for the two control messages asked for on the receive socket.
constexpr std::size_t kControlSize = CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(std::uint32_t));

struct ReceiveSlots {
    std::array<std::array<std::uint8_t, RECV_BUFFER_SIZE>, kReceiveBatch> buffers;
    struct Control {
        alignas(cmsghdr) std::array<char, kControlSize> bytes;
    };
    std::array<Control, kReceiveBatch> controls;
    std::array<iovec, kReceiveBatch> vectors;
    std::array<mmsghdr, kReceiveBatch> messages;

    void Prepare() {
        for (unsigned i = 0; i < kReceiveBatch; ++i) {
            vectors[i] = {buffers[i].data(), buffers[i].size()};
            messages[i] = {};
            messages[i].msg_hdr.msg_iov = &vectors[i];
            messages[i].msg_hdr.msg_iovlen = 1;
            messages[i].msg_hdr.msg_control = controls[i].bytes.data();
            messages[i].msg_hdr.msg_controllen = controls[i].bytes.size();
        }
    }
};

// The arrival interface and, when the kernel sent it, the socket's drop counter.
void ReadControl(msghdr& header, unsigned& interface_index, std::uint32_t& drop_counter, bool& counter_seen) {
    for (cmsghdr* control = CMSG_FIRSTHDR(&header); control != nullptr; control = CMSG_NXTHDR(&header, control)) {
        if (control->cmsg_level == IPPROTO_IP && control->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(control), sizeof info);
            interface_index = static_cast<unsigned>(info.ipi_ifindex);
        } else if (control->cmsg_level == SOL_SOCKET && control->cmsg_type == SO_RXQ_OVFL) {
            std::memcpy(&drop_counter, CMSG_DATA(control), sizeof drop_counter);
            counter_seen = true;
        }
    }
}

// The same counter read directly. SO_RXQ_OVFL comes only with a datagram
// that got in, so datagrams dropped after the last one queued would stay
// uncounted until the next arrives; read once the socket is empty, the count
// is exact whenever the receiver has caught up.
bool ReadDropCounter(int socket_fd, std::uint32_t& drop_counter) {
    std::array<std::uint32_t, SK_MEMINFO_VARS> memory{};
    socklen_t length = sizeof memory;
    if (getsockopt(socket_fd, SOL_SOCKET, SO_MEMINFO, memory.data(), &length) != 0 ||
        length < (SK_MEMINFO_DROPS + 1) * sizeof(std::uint32_t)) {
        return false;
    }
    drop_counter = memory[SK_MEMINFO_DROPS];
    return true;
}

}  // namespace

DiscoveryThread::DiscoveryThread(Notify notify) : DiscoveryThread(std::move(notify), Options{}) {}

DiscoveryThread::DiscoveryThread(Notify notify, Options options)
    : m_notify(std::move(notify)),
      m_options(options),
      m_pending(std::make_shared<PendingReplies>(options.pending_limit)) {}

DiscoveryThread::~DiscoveryThread() { Stop(); }

bool DiscoveryThread::Run() {
    if (m_thread.joinable()) return true;
    m_wake = UniqueFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_wake.Valid()) {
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
    // Shown by top -H, ps -L and gdb; at most 15 characters.
    pthread_setname_np(pthread_self(), "plim-receiver");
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

bool DiscoveryThread::PauseUnlessStopped() const {
    pollfd wake{m_wake.Get(), POLLIN, 0};
    return poll(&wake, 1, kErrorPauseMs) > 0;
}

void DiscoveryThread::ReceiveLoop(int socket_fd) {
    const auto slots = std::make_unique<ReceiveSlots>();
    std::vector<ReceivedReply> accepted;
    accepted.reserve(kReceiveBatch);
    std::uint32_t drop_counter = 0;

    for (;;) {
        std::array<pollfd, 2> watched = {{{socket_fd, POLLIN, 0}, {m_wake.Get(), POLLIN, 0}}};
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno != EINTR && PauseUnlessStopped()) return;
            continue;
        }
        if (watched[1].revents != 0) return;

        bool failed = false;
        bool caught_up = false;
        unsigned read = 0;
        while (read < kReadsPerWakeUp && !caught_up && !failed) {
            slots->Prepare();
            const int count = recvmmsg(socket_fd, slots->messages.data(), kReceiveBatch, MSG_DONTWAIT, nullptr);
            if (count < 0) {
                caught_up = errno == EAGAIN || errno == EWOULDBLOCK;
                failed = !caught_up && errno != EINTR;
                continue;
            }
            read += static_cast<unsigned>(count);
            caught_up = count < static_cast<int>(kReceiveBatch);
            accepted.clear();
            bool counter_seen = false;
            for (int i = 0; i < count; ++i) {
                mmsghdr& message = slots->messages[static_cast<std::size_t>(i)];
                const std::span<const std::uint8_t> datagram(slots->buffers[static_cast<std::size_t>(i)].data(),
                                                             message.msg_len);
                unsigned interface_index = 0;
                ReadControl(message.msg_hdr, interface_index, drop_counter, counter_seen);
                if (auto reply = AcceptReply(datagram)) accepted.push_back({*reply, interface_index});
            }
            if (counter_seen) m_pending->SystemDropCounter(drop_counter);
            if (m_pending->Add(accepted)) m_notify(m_pending);
        }
        if (caught_up && ReadDropCounter(socket_fd, drop_counter)) m_pending->SystemDropCounter(drop_counter);
        // A socket error that reading does not clear (one queued for the error
        // queue) would wake poll at once, again and again.
        const bool error_only = read == 0 && (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        if ((failed || error_only) && PauseUnlessStopped()) return;
    }
}

}  // namespace plim
