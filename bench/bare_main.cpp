// plim-bench-bare: the least a receiver can do. Opens its socket and reads
// with the program's own helpers (same port, same buffer request unless told
// another, the same recvmmsg batches), sends a query and only counts the
// replies that come back (once or several times, one line each): the limit
// of this machine's network stack against which the program is measured.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench/measure.h"
#include "discovery/discovery_thread.h"
#include "discovery/platform_linux.h"
#include "discovery/transport.h"
#include "tools/common/lab_guard.h"

namespace {

// The socket's cumulative drop counter; -1 when the system does not say.
std::int64_t SocketDrops(int fd) {
    const auto counter = plim::SocketDropCounter(fd);
    return counter ? std::int64_t{*counter} : -1;
}

struct Options {
    std::size_t count = 1000;
    int receive_buffer = plim::DiscoveryThread::Options{}.receive_buffer_bytes;  // bytes asked for
    int idle_ms = 500;   // no reply for this long after the last one: done
    int seconds = 30;    // bound on each query
    int queries = 1;     // one after another, each answered by the whole fleet
};

// The program's receiver socket itself, so both get the same buffer; the
// size granted is reported beside the figures.
plim::UniqueFd OpenSocket(int request, int* granted) {
    plim::UniqueFd fd = plim::OpenReceiveSocket(plim::DISCOVERY_PORT, request).fd;
    socklen_t length = sizeof *granted;
    if (fd.Valid()) getsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUF, granted, &length);
    return fd;
}

// What one query brought back.
struct Collected {
    std::size_t received = 0;
    std::int64_t kernel_drops = 0;
    std::int64_t query_ns = 0, first_ns = 0, last_ns = 0;
    // The longest time between two reads that brought replies, from the
    // first reply to the last: how long a burst can seem over while it is not.
    std::int64_t longest_pause_ns = 0;
    std::int64_t cpu_ns = 0;  // includes the idle wait after the last reply: poll sleeps, it costs next to nothing
};

class Receiver {
public:
    explicit Receiver(int fd) : m_fd(fd), m_reader(std::make_unique<plim::BatchReader>()) {}

    // Sends one query and counts its replies until all came or none came for
    // a while.
    Collected Collect(const Options& options) {
        Collected result;
        const std::int64_t drops_before = plim::bench::UdpReceiveBufferErrors();
        const std::int64_t query_ns = plim::bench::MonotonicNs();
        result.query_ns = query_ns;
        const std::int64_t cpu_before_ns = plim::bench::ProcessCpuNs();
        plim::SendQuery();
        const std::int64_t deadline = query_ns + static_cast<std::int64_t>(options.seconds) * plim::bench::NS_PER_S;
        while (result.received < options.count) {
            const std::int64_t now = plim::bench::MonotonicNs();
            const std::int64_t quiet_since = result.received > 0 ? result.last_ns : query_ns;
            // Before the first reply the wait is longer: a sender may still be starting.
            const std::int64_t idle_limit =
                std::int64_t{options.idle_ms} * (result.received > 0 ? 1 : 4) * plim::bench::NS_PER_MS;
            const std::int64_t wait_ns = std::min(quiet_since + idle_limit, deadline) - now;
            if (wait_ns <= 0) break;
            pollfd watched{m_fd, POLLIN, 0};
            if (poll(&watched, 1, static_cast<int>(wait_ns / plim::bench::NS_PER_MS) + 1) <= 0) continue;
            const auto batch = m_reader->Read(m_fd);
            if (batch.datagrams.empty()) continue;
            const std::int64_t at = plim::bench::MonotonicNs();
            for (const plim::Datagram& datagram : batch.datagrams) {
                if (datagram.bytes.size() < plim::TELEGRAM_SIZE || datagram.bytes[0] != plim::TELE_REPLY) continue;
                if (result.received == 0) result.first_ns = at;
                if (result.received > 0) result.longest_pause_ns = std::max(result.longest_pause_ns, at - result.last_ns);
                ++result.received;
                result.last_ns = at;
            }
        }
        result.kernel_drops = plim::bench::UdpReceiveBufferErrors() - drops_before;
        result.cpu_ns = plim::bench::ProcessCpuNs() - cpu_before_ns;
        return result;
    }

private:
    int m_fd;
    std::unique_ptr<plim::BatchReader> m_reader;
};

}  // namespace

int main(int argc, char** argv) {
    plim::tools::RequireLab();
    Options options;
    for (int i = 1; i < argc; ++i) {
        using plim::bench::OptionValue;
        using plim::bench::ParseNumber;
        bool good = false;
        if (const char* v = OptionValue(argc, argv, &i, "--count")) {
            good = ParseNumber(v, 1, 1e7, &options.count);
        } else if (const char* v = OptionValue(argc, argv, &i, "--receive-buffer")) {
            good = ParseNumber(v, 1024, 1 << 30, &options.receive_buffer);
        } else if (const char* v = OptionValue(argc, argv, &i, "--idle-ms")) {
            good = ParseNumber(v, 1, 60000, &options.idle_ms);
        } else if (const char* v = OptionValue(argc, argv, &i, "--seconds")) {
            good = ParseNumber(v, 1, 3600, &options.seconds);
        } else if (const char* v = OptionValue(argc, argv, &i, "--queries")) {
            good = ParseNumber(v, 1, 100, &options.queries);
        }
        if (!good) {
            std::fprintf(stderr, "Usage: plim-bench-bare --count N [--queries K] [--receive-buffer BYTES] [--idle-ms MS] "
                         "[--seconds S]\n");
            return 2;
        }
    }
    int granted = 0;
    const plim::UniqueFd fd = OpenSocket(options.receive_buffer, &granted);
    if (!fd.Valid()) {
        std::perror("plim-bench-bare: socket");
        return 1;
    }

    Receiver receiver(fd.Get());
    std::int64_t socket_drops_before = 0;
    for (int query = 1; query <= options.queries; ++query) {
        const Collected collected = receiver.Collect(options);
        plim::bench::Report()
            .Add("query", std::int64_t{query})
            .Add("count", static_cast<std::int64_t>(options.count))
            .Add("received", static_cast<std::int64_t>(collected.received))
            .Add("lost", static_cast<std::int64_t>(options.count - collected.received))
            .Add("rcvbuf_drops", collected.kernel_drops)
            // As the socket itself counted them; -1 when the system does not say.
            .Add("socket_drops", SocketDrops(fd.Get()) < 0 ? -1 : SocketDrops(fd.Get()) - socket_drops_before)
            .Add("rcvbuf_request", static_cast<std::int64_t>(options.receive_buffer))
            .Add("rcvbuf", static_cast<std::int64_t>(granted))
            .Add("uid", static_cast<std::int64_t>(getuid()))
            .Add("may_force", std::int64_t{plim::bench::MayForceReceiveBuffer() ? 1 : 0})
            .Add("query_ns", collected.query_ns)
            .Add("first_ns", collected.first_ns)
            .Add("last_ns", collected.last_ns)
            .Add("ms", plim::bench::Milliseconds(collected.received > 0 ? collected.last_ns - collected.first_ns : 0))
            .Add("cpu_ms", plim::bench::Milliseconds(collected.cpu_ns))
            .Add("longest_pause_ms", plim::bench::Milliseconds(collected.longest_pause_ns))
            .Add("query_to_last_ms",
                 plim::bench::Milliseconds(collected.received > 0 ? collected.last_ns - collected.query_ns : 0))
            .Print();
        socket_drops_before = SocketDrops(fd.Get());
    }
    return 0;
}
