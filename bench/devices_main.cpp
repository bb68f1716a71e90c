// plim-bench-devices: answers queries as N devices in one burst, either as
// fast as the stack takes them (sendmmsg) or paced exactly at a line rate.
// The k-th query heard is answered with the content of the k-th letter of
// --waves (A: first wave, B: second, C: third); after the last letter it exits.
#include <arpa/inet.h>
#include <linux/filter.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/fleet.h"
#include "bench/measure.h"
#include "discovery/platform_linux.h"
#include "discovery/transport.h"
#include "tools/common/lab_guard.h"

namespace {

using plim::bench::Wave;

// One reply on an Ethernet wire: 43 bytes + UDP 8 + IPv4 20 + Ethernet 14
// + FCS 4 + preamble 8 + inter-frame gap 12.
constexpr double kWireBitsPerReply = (43 + 8 + 20 + 14 + 4 + 8 + 12) * 8;
constexpr unsigned kSendBatch = 256;

struct Options {
    std::size_t count = 1000;
    double rate_mbit = 0;  // 0: unpaced
    std::string waves = "AAB";
    std::string ready_file;
    int seconds = 60;
};

void Usage() {
    std::fprintf(stderr,
                 "Usage: plim-bench-devices --count N [--rate-mbit R] [--waves AAB] [--ready-file F] [--seconds S]\n");
}

bool Parse(int argc, char** argv, Options& options) {
    using plim::bench::ParseNumber;
    for (int i = 1; i < argc; ++i) {
        using plim::bench::OptionValue;
        bool good = true;
        if (const char* v = OptionValue(argc, argv, &i, "--count")) {
            good = ParseNumber(v, 1, static_cast<double>(plim::bench::kMaxDevices), &options.count);
        } else if (const char* v = OptionValue(argc, argv, &i, "--rate-mbit")) {
            good = ParseNumber(v, 0.001, 100000, &options.rate_mbit);
        } else if (const char* v = OptionValue(argc, argv, &i, "--waves")) {
            options.waves = v;
        } else if (const char* v = OptionValue(argc, argv, &i, "--ready-file")) {
            options.ready_file = v;
        } else if (const char* v = OptionValue(argc, argv, &i, "--seconds")) {
            good = ParseNumber(v, 1, 3600, &options.seconds);
        } else {
            good = false;
        }
        if (!good) return false;
    }
    return options.waves.find_first_not_of("ABC") == std::string::npos && !options.waves.empty();
}

// The host hears its own broadcasts: every reply sent comes back to the
// query socket. A burst of them would fill its buffer and crowd out the next
// query, so a socket filter lets only queries in (the filter sees the UDP
// header, 8 bytes, before the telegram).
plim::UniqueFd OpenQuerySocket() {
    plim::UniqueFd fd = plim::BindUdpPort(plim::DISCOVERY_PORT).fd;
    if (!fd.Valid()) return fd;
    constexpr std::uint32_t kTypeAt = 8 + plim::TYPE_OFFSET;
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_B | BPF_ABS, kTypeAt),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, plim::TELE_QUERY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    if (setsockopt(fd.Get(), SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0) return {};
    return fd;
}

// Broadcasts leave through the lab interface. Multicast loop off spares the
// host a copy of multicasts; its own broadcasts it hears all the same.
plim::UniqueFd OpenReplySocket() {
    plim::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) return {};
    const int on = 1, off = 0, buffer = 4 * 1024 * 1024;
    setsockopt(fd.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    setsockopt(fd.Get(), IPPROTO_IP, IP_MULTICAST_LOOP, &off, sizeof off);
    setsockopt(fd.Get(), SOL_SOCKET, SO_SNDBUFFORCE, &buffer, sizeof buffer);
    const auto interfaces = plim::ListBroadcastInterfaces();
    if (interfaces.empty()) return {};
    const std::string& name = interfaces.front().name;
    if (setsockopt(fd.Get(), SOL_SOCKET, SO_BINDTODEVICE, name.c_str(), static_cast<socklen_t>(name.size())) != 0) {
        return {};
    }
    return fd;
}

struct WaveResult {
    std::size_t sent = 0;
    std::size_t retries = 0;
    std::size_t errors = 0;
    std::int64_t first_ns = 0;
    std::int64_t last_ns = 0;
};

class ReplySender {
public:
    ReplySender(int fd, const std::vector<plim::TelegramBytes>& replies) : m_fd(fd), m_replies(replies) {
        m_destination.sin_family = AF_INET;
        m_destination.sin_port = htons(plim::DISCOVERY_PORT);
        m_destination.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    }

    WaveResult Burst(std::int64_t deadline_ns) {
        WaveResult result;
        result.first_ns = plim::bench::MonotonicNs();
        while (m_next < m_replies.size() && plim::bench::MonotonicNs() < deadline_ns) {
            SendUpTo(m_replies.size(), result);
        }
        result.last_ns = plim::bench::MonotonicNs();
        return result;
    }

    // Reply i is due at start + i * interval and leaves as soon as it is due;
    // replies that fell due together (the sender was late) leave in one call.
    WaveResult Paced(double rate_mbit, std::int64_t deadline_ns) {
        WaveResult result;
        const double interval_ns = kWireBitsPerReply / (rate_mbit * 1e6) * 1e9;
        const std::int64_t start = plim::bench::MonotonicNs();
        result.first_ns = start;
        while (m_next < m_replies.size()) {
            const std::int64_t now = plim::bench::MonotonicNs();
            if (now > deadline_ns) break;
            const auto due = static_cast<std::size_t>(static_cast<double>(now - start) / interval_ns) + 1;
            if (due > m_next) SendUpTo(std::min(due, m_replies.size()), result);
        }
        result.last_ns = plim::bench::MonotonicNs();
        return result;
    }

private:
    // Sends replies from m_next on, at most up to `end` and one batch.
    void SendUpTo(std::size_t end, WaveResult& result) {
        const std::size_t batch = std::min<std::size_t>(kSendBatch, end - m_next);
        for (std::size_t i = 0; i < batch; ++i) {
            const auto& reply = m_replies[m_next + i];
            m_vectors[i] = {const_cast<std::uint8_t*>(reply.data()), reply.size()};
            m_messages[i] = {};
            m_messages[i].msg_hdr.msg_name = &m_destination;
            m_messages[i].msg_hdr.msg_namelen = sizeof m_destination;
            m_messages[i].msg_hdr.msg_iov = &m_vectors[i];
            m_messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int count = sendmmsg(m_fd, m_messages.data(), static_cast<unsigned>(batch), 0);
        if (count > 0) {
            m_next += static_cast<std::size_t>(count);
            result.sent += static_cast<std::size_t>(count);
        } else if (errno == ENOBUFS || errno == EAGAIN || errno == EINTR) {
            ++result.retries;  // the device queue is full: the same reply again
        } else {
            ++result.errors;
            ++m_next;
        }
    }

    int m_fd;
    const std::vector<plim::TelegramBytes>& m_replies;
    std::size_t m_next = 0;
    sockaddr_in m_destination{};
    std::vector<iovec> m_vectors = std::vector<iovec>(kSendBatch);
    std::vector<mmsghdr> m_messages = std::vector<mmsghdr>(kSendBatch);
};

std::vector<plim::TelegramBytes> MakeReplies(std::size_t count, Wave wave) {
    std::vector<plim::TelegramBytes> replies;
    replies.reserve(count);
    for (std::size_t i = 0; i < count; ++i) replies.push_back(plim::bench::DeviceReply(i, wave));
    return replies;
}

bool IsQuery(const std::uint8_t* bytes, ssize_t length) {
    return length >= static_cast<ssize_t>(plim::TELEGRAM_SIZE) && bytes[plim::TYPE_OFFSET] == plim::TELE_QUERY;
}

}  // namespace

int main(int argc, char** argv) {
    plim::tools::RequireLab();
    Options options;
    if (!Parse(argc, argv, options)) {
        Usage();
        return 2;
    }
    const plim::UniqueFd query_socket = OpenQuerySocket();
    const plim::UniqueFd reply_socket = OpenReplySocket();
    if (!query_socket.Valid() || !reply_socket.Valid()) {
        std::fprintf(stderr, "plim-bench-devices: cannot open the sockets: %s\n", std::strerror(errno));
        return 1;
    }
    const std::vector<plim::TelegramBytes> first = MakeReplies(options.count, Wave::First);
    const std::vector<plim::TelegramBytes> second = MakeReplies(options.count, Wave::Second);
    const std::vector<plim::TelegramBytes> third = MakeReplies(options.count, Wave::Third);
    if (!options.ready_file.empty()) std::ofstream(options.ready_file) << "ready\n";

    const std::int64_t deadline = plim::bench::MonotonicNs() + std::int64_t{options.seconds} * plim::bench::NS_PER_S;
    std::size_t answered = 0;
    std::size_t ignored = 0;  // datagrams heard that were no query
    std::uint8_t buffer[plim::RECV_BUFFER_SIZE];
    while (answered < options.waves.size()) {
        const std::int64_t left_ms = (deadline - plim::bench::MonotonicNs()) / plim::bench::NS_PER_MS;
        if (left_ms <= 0) {
            std::fprintf(stderr, "plim-bench-devices: time is up after %zu of %zu queries\n", answered,
                         options.waves.size());
            return 1;
        }
        pollfd watched{query_socket.Get(), POLLIN, 0};
        if (poll(&watched, 1, static_cast<int>(std::min<std::int64_t>(left_ms, 200))) <= 0) continue;
        const ssize_t length = recv(query_socket.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (!IsQuery(buffer, length)) {
            ++ignored;
            continue;
        }
        const std::int64_t query_ns = plim::bench::MonotonicNs();
        const char letter = options.waves[answered];
        ReplySender sender(reply_socket.Get(), letter == 'A' ? first : letter == 'B' ? second : third);
        const WaveResult result =
            options.rate_mbit > 0 ? sender.Paced(options.rate_mbit, deadline) : sender.Burst(deadline);
        ++answered;
        plim::bench::Report()
            .Add("query", static_cast<std::int64_t>(answered))
            .Add("content", std::string_view(&letter, 1))
            .Add("count", static_cast<std::int64_t>(options.count))
            .Add("sent", static_cast<std::int64_t>(result.sent))
            .Add("retries", static_cast<std::int64_t>(result.retries))
            .Add("errors", static_cast<std::int64_t>(result.errors))
            .Add("query_ns", query_ns)
            .Add("first_ns", result.first_ns)
            .Add("last_ns", result.last_ns)
            .Add("send_ms", plim::bench::Milliseconds(result.last_ns - result.first_ns))
            .Add("ignored", static_cast<std::int64_t>(ignored))
            .Add("lan_rcvbuf_drops", plim::bench::UdpReceiveBufferErrors())
            .Print();
    }
    return 0;
}
