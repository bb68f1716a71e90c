// plim-flood: throws hostile traffic at the discovery port, inside the lab.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "discovery/address_text.h"
#include "discovery/telegram.h"
#include "discovery/transport.h"
#include "discovery/unique_fd.h"
#include "tools/common/lab_network.h"
#include "tools/common/number_argument.h"
#include "tools/flood/hostile_traffic.h"

namespace {

using plim::tools::ForeignInterface;
using plim::tools::InLabRange;
using plim::tools::IsLoopback;
using plim::tools::ReadNumber;

// Defaults and limits are written out by hand here, so a change in Options or ParseOptions needs
// the same change in this text.
constexpr const char* USAGE = R"(Usage: plim-flood [OPTIONS]

Throws hostile traffic at UDP port 10999: random datagrams of any length and
content that never pass as replies, decoys that come close (queries, set
telegrams, other types, 42-byte replies), and the valid replies of a few
devices whose host names hold control characters, bytes 0x80-0xFF, no zero
byte, invalid UTF-8, format and shell text. A listener must afterwards show
exactly those devices.

  --datagrams N       random datagrams to throw (default 200000)
  --max-length L      longest random datagram (default 1500)
  --devices M         valid devices (default 50, at most 65536)
  --reply-every K     a valid reply (and a set of decoys) after every K
                      random datagrams (default 100)
  --final-rounds R    after the flood, every valid reply R more times, 50 ms
                      apart, so that no device is lost to a full receive
                      buffer (default 3)
  --rate PPS          at most PPS datagrams a second (default: as fast as the
                      socket takes them)
  --seed S            random seed (default 1)
  --expect FILE       write the valid devices to FILE, one a line: MAC text,
                      then the 43 reply bytes in hex
  --query-every S     instead of a flood, send a query (43 zero bytes) every S
                      seconds (0.01..3600) until --seconds have passed
  --seconds T         how long --query-every runs (default 60, at most
                      86400); with a flood, stop throwing random datagrams
                      after T seconds even if fewer than N went out
  --forged N          instead of a flood, N valid replies of N devices that
                      exist nowhere else, each with a MAC of its own (at
                      most 4294967296), as fast as --rate allows
  --one-device T      instead of a flood, the reply of one device again and
                      again for T seconds (at most 86400), at --rate
  --to ADDR           destination, 255.255.255.255 (default) or an address in
                      198.18.0.0/15 or 127.0.0.0/8
  --port P            destination port (default 10999)
  -h, --help          this text

It refuses to run while any interface has an IPv4 address outside
198.18.0.0/15 and loopback: run it inside scripts/lab.
Exit status: 0 when everything was sent, 1 on a socket failure, 2 on bad
options, 3 outside the lab.
)";

struct Options {
    std::size_t datagrams = 200000;
    std::size_t max_length = plim::RECV_BUFFER_SIZE;
    std::size_t devices = 50;
    std::size_t reply_every = 100;
    std::size_t final_rounds = 3;
    double rate = 0;
    std::uint64_t seed = 1;
    std::string expect_file;
    double query_every = 0;
    double forged = 0;
    double one_device = 0;
    double seconds = 60;
    bool seconds_given = false;
    std::string to = "255.255.255.255";
    std::uint16_t port = plim::DISCOVERY_PORT;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        auto number = [&](double low, double high, bool whole, double& out) {
            if (next == nullptr || !ReadNumber(next, low, high, out) || (whole && out != std::floor(out))) {
                std::fprintf(stderr, "plim-flood: %s needs a number from %g to %g\n", arg.c_str(), low, high);
                return false;
            }
            ++i;
            return true;
        };
        double value = 0;
        if (arg == "-h" || arg == "--help") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        } else if (arg == "--datagrams") {
            if (!number(0, 1e9, true, value)) return std::nullopt;
            options.datagrams = static_cast<std::size_t>(value);
        } else if (arg == "--max-length") {
            if (!number(0, 65507, true, value)) return std::nullopt;
            options.max_length = static_cast<std::size_t>(value);
        } else if (arg == "--devices") {
            if (!number(0, 65536, true, value)) return std::nullopt;
            options.devices = static_cast<std::size_t>(value);
        } else if (arg == "--reply-every") {
            if (!number(1, 1e9, true, value)) return std::nullopt;
            options.reply_every = static_cast<std::size_t>(value);
        } else if (arg == "--final-rounds") {
            if (!number(0, 1000, true, value)) return std::nullopt;
            options.final_rounds = static_cast<std::size_t>(value);
        } else if (arg == "--rate") {
            if (!number(1, 1e8, false, options.rate)) return std::nullopt;
        } else if (arg == "--seed") {
            if (!number(0, 1e15, true, value)) return std::nullopt;
            options.seed = static_cast<std::uint64_t>(value);
        } else if (arg == "--expect" && next != nullptr) {
            options.expect_file = argv[++i];
        } else if (arg == "--query-every") {
            if (!number(0.01, 3600, false, options.query_every)) return std::nullopt;
        } else if (arg == "--seconds") {
            if (!number(0.001, 86400, false, options.seconds)) return std::nullopt;
            options.seconds_given = true;
        } else if (arg == "--forged") {
            if (!number(1, 4294967296.0, true, options.forged)) return std::nullopt;
        } else if (arg == "--one-device") {
            if (!number(0.001, 86400, false, options.one_device)) return std::nullopt;
        } else if (arg == "--to" && next != nullptr) {
            options.to = argv[++i];
        } else if (arg == "--port") {
            if (!number(1, 65535, true, value)) return std::nullopt;
            options.port = static_cast<std::uint16_t>(value);
        } else {
            std::fprintf(stderr, "plim-flood: unknown or incomplete option '%s' (see --help)\n", arg.c_str());
            return std::nullopt;
        }
    }
    return options;
}

// Sends datagrams to one fixed destination, at a limited rate if one is set, and counts those that
// went out. It owns the socket.
class Sender {
public:
    // The clock for the rate starts here, not at the first Send, so a Sender should be made just
    // before it is used.
    Sender(plim::UniqueFd socket_fd, sockaddr_in destination, double rate)
        : m_socket(std::move(socket_fd)), m_destination(destination), m_rate(rate),
          m_start(std::chrono::steady_clock::now()) {}

    bool Send(const std::uint8_t* data, std::size_t size) {
        if (m_rate > 0) {
            // Due times count from the start, not from the last datagram: at 1000 a second, number
            // 501 is due after 0.5 s. A sender that fell behind catches up without pauses, so the
            // rate holds as an average and short bursts can exceed it.
            const auto due = m_start + std::chrono::duration<double>(static_cast<double>(m_sent) / m_rate);
            std::this_thread::sleep_until(due);
        }
        for (;;) {
            const auto result = sendto(m_socket.Get(), data, size, 0, reinterpret_cast<const sockaddr*>(&m_destination),
                                       sizeof m_destination);
            // An empty datagram counts as sent too: its result 0 equals its size.
            if (result == static_cast<ssize_t>(size)) break;
            // A full queue or a signal is no failure: the same datagram is tried again after a
            // short pause, for as long as it takes. So a flood without a rate slows down to what
            // the socket accepts instead of stopping.
            if (result < 0 && (errno == ENOBUFS || errno == EAGAIN || errno == EINTR)) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            std::fprintf(stderr, "plim-flood: send failed: %s\n", std::strerror(errno));
            return false;
        }
        // Counted after success alone, so retries neither raise the total nor shift the due times.
        ++m_sent;
        return true;
    }
    // For containers of bytes with data() and size(), here both Datagram and TelegramBytes.
    template <typename Bytes>
    bool Send(const Bytes& bytes) { return Send(bytes.data(), bytes.size()); }

    std::size_t Sent() const { return m_sent; }

private:
    plim::UniqueFd m_socket;
    sockaddr_in m_destination;
    double m_rate;
    std::chrono::steady_clock::time_point m_start;
    std::size_t m_sent = 0;
};

// Writes what a listener should show after the flood. DeviceReply gives the same bytes for an
// index here and in Flood, so the file matches the traffic without any data passed between the
// two.
bool WriteExpected(const std::string& path, std::size_t devices) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        std::fprintf(stderr, "plim-flood: can't write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    for (std::size_t i = 0; i < devices; ++i) {
        const plim::TelegramBytes reply = plim::flood::DeviceReply(i);
        std::fprintf(file, "%s ", plim::FormatMac(plim::DiscoveryTelegram(reply).Mac()).c_str());
        for (const auto byte : reply) std::fprintf(file, "%02x", byte);
        std::fputc('\n', file);
    }
    // Buffered output may reach the disk only at fclose, so its result decides too.
    return std::fclose(file) == 0;
}

// Mixes junk, replies and decoys, then repeats the replies. With the defaults, 200000 random
// datagrams bring 2000 replies, 40 for each of the 50 devices, and 12000 decoys; the final rounds
// add 150 replies. Returns the exit status, 1 at the first failed send.
int Flood(const Options& options, Sender& sender) {
    std::mt19937_64 random(options.seed);
    std::size_t replies = 0;
    std::size_t decoys = 0;
    std::size_t next_device = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(options.seconds);
    std::size_t thrown = 0;
    for (std::size_t i = 0; i < options.datagrams; ++i) {
        // Ends the random part only; the final rounds below still run, so the devices are
        // announced even after an early stop.
        if (options.seconds_given && std::chrono::steady_clock::now() >= deadline) break;
        ++thrown;
        if (!sender.Send(plim::flood::RandomJunk(random, options.max_length))) return 1;
        // Counting from 1 puts the first reply after reply_every datagrams; a plain i would send
        // one right after the first.
        if ((i + 1) % options.reply_every != 0) continue;
        if (options.devices > 0) {
            if (!sender.Send(plim::flood::DeviceReply(next_device))) return 1;
            ++replies;
        }
        // Decoys go out even with no devices, when a listener should show nothing at all.
        for (const auto& decoy : plim::flood::Decoys(next_device)) {
            if (!sender.Send(decoy)) return 1;
            ++decoys;
        }
        // Goes round the devices in turn. With none there is nothing to divide by, so the index
        // just grows and the decoys keep changing.
        next_device = options.devices > 0 ? (next_device + 1) % options.devices : next_device + 1;
    }
    for (std::size_t round = 0; round < options.final_rounds && options.devices > 0; ++round) {
        // The pause gives the listener time to empty its receive buffer before each round.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (std::size_t device = 0; device < options.devices; ++device) {
            if (!sender.Send(plim::flood::DeviceReply(device))) return 1;
            ++replies;
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // The three counts add up to Sent(), as long as the Sender was new when Flood began.
    std::printf("plim-flood: sent %zu datagrams in %.2f s: %zu random, %zu decoys, %zu replies of %zu devices\n",
                sender.Sent(), took.count(), thrown, decoys, replies, options.devices);
    return 0;
}

int Forged(const Options& options, Sender& sender) {
    const auto start = std::chrono::steady_clock::now();
    const auto count = static_cast<std::uint64_t>(options.forged);
    for (std::uint64_t number = 0; number < count; ++number) {
        if (!sender.Send(plim::flood::ForgedReply(static_cast<std::uint32_t>(number)))) return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("plim-flood: sent %zu replies of as many forged devices in %.2f s\n", sender.Sent(), took.count());
    return 0;
}

int OneDevice(const Options& options, Sender& sender) {
    const plim::TelegramBytes reply = plim::flood::DeviceReply(0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.one_device);
    while (std::chrono::steady_clock::now() < end) {
        if (!sender.Send(reply)) return 1;
    }
    std::printf("plim-flood: sent %zu replies of one device\n", sender.Sent());
    return 0;
}

// Sends the same query at fixed intervals, the first at once. The end is exclusive: every 10 s for
// 60 s gives six queries, at 0 to 50 s. It returns after the last one without waiting for the rest
// of the time.
int Queries(const Options& options, Sender& sender) {
    const plim::TelegramBytes query = plim::QueryTelegram();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(options.seconds);
    std::size_t sent = 0;
    // Steps from the planned time, not from now, so that delays don't add up. The cast is needed
    // because a duration in double doesn't convert to the clock's integer ticks by itself.
    for (auto due = start; due < end; due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(options.query_every))) {
        std::this_thread::sleep_until(due);
        if (!sender.Send(query)) return 1;
        ++sent;
    }
    std::printf("plim-flood: sent %zu queries\n", sent);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) return 2;

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(options->port);
    if (inet_pton(AF_INET, options->to.c_str(), &destination.sin_addr) != 1) {
        std::fprintf(stderr, "plim-flood: --to needs an IPv4 address, not '%s'\n", options->to.c_str());
        return 2;
    }
    const auto target = ntohl(destination.sin_addr.s_addr);
    if (target != INADDR_BROADCAST && !InLabRange(target) && !IsLoopback(target)) {
        std::fprintf(stderr, "plim-flood: refusing to send to %s, outside 198.18.0.0/15\n", options->to.c_str());
        return 2;
    }
    if (const auto foreign = ForeignInterface()) {
        std::fprintf(stderr, "plim-flood: refusing to run: interface %s lies outside 198.18.0.0/15 (run it in scripts/lab)\n",
                     foreign->c_str());
        return 3;
    }
    if (!options->expect_file.empty() && !WriteExpected(options->expect_file, options->devices)) return 1;

    plim::UniqueFd socket_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket_fd.Valid()) {
        std::fprintf(stderr, "plim-flood: no socket: %s\n", std::strerror(errno));
        return 1;
    }
    const int on = 1;
    setsockopt(socket_fd.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    Sender sender(std::move(socket_fd), destination, options->rate);
    if (options->forged > 0) return Forged(*options, sender);
    if (options->one_device > 0) return OneDevice(*options, sender);
    return options->query_every > 0 ? Queries(*options, sender) : Flood(*options, sender);
}
