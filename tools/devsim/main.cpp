// plim-devsim: answers discovery queries as one or many Plim/OS devices.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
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
#include <vector>

#include "discovery/address_text.h"
#include "discovery/telegram.h"
#include "discovery/platform_linux.h"
#include "discovery/transport.h"
#include "tools/common/lab_network.h"
#include "tools/common/number_argument.h"
#include "tools/devsim/devices.h"

namespace {

using plim::tools::InLabRange;
using plim::tools::IsLoopback;
using plim::tools::ReadNumber;

using Clock = std::chrono::steady_clock;

// Repeats by hand the defaults of Options, the ranges of ParseOptions and the 109 bytes a reply
// that ReplySender works out, so a change to one of those needs a change here.
constexpr const char* USAGE = R"(Usage: plim-devsim [OPTIONS]

Simulates Plim/OS devices on the discovery port: binds UDP port 10999 and
answers every query (a datagram of at least 43 bytes whose first byte is 0)
with one 43-byte reply per device, broadcast to 255.255.255.255:10999 through
every broadcast-capable interface. A set telegram (first byte 2) is printed
and applied to the device whose MAC it carries, so the next query shows the
new configured IP, mask, gateway and host name.

Devices:
  --devices FILE      devices from FILE, one a line, whitespace separated:
                        MAC IP MASK GATE CONFIG_IP HOST [TAG]
                      e.g. "02:00:00:00:00:01 198.18.0.11 255.255.255.0
                      198.18.0.1 198.18.0.11 board1 0000002a"; HOST "-" is an
                      empty name, TAG 8 hex digits, '#' starts a comment
  --count N           N generated devices (after those of --devices): MACs
                      02:00:00:00:00:01 on, IPs 198.18.1.0 on, hosts dev00001..
                      Without either option: one generated device.

Replies:
  --unicast           also send each reply to the query's sender, port 10999
  --no-broadcast      do not broadcast replies (use with --unicast)
  --rate-mbit R       pace the replies at R Mbit/s of Ethernet line rate
                      (109 bytes a reply: 43 + UDP 8 + IP 20 + Ethernet 14
                      + FCS 4 + preamble and gap 20); default one burst
  --reply-delay-ms D  wait D ms after a query before replying
  --shuffle           answer each query in another order of the devices, as
                      real devices race each other (the same order for the
                      same query number: seeded by it)
  --adopt-config-ip   a set telegram also changes the device's used IP
  --restart-on-set S  a set telegram takes effect only after a restart, as
                      on many devices: the device answers with its old
                      values for --restart-after-ms, then is silent for S
                      seconds, then answers with the new values
  --restart-after-ms D  how long after a set telegram the restart begins
                      (default 0: at once)
  --port P            listen on and reply to port P instead of 10999

Running:
  --seconds S         stop after S seconds (default 30; 0 < S <= 86400)
  --queries K         stop after answering K queries
  --json              print every datagram heard as one line of JSON on
                      stdout (from, port, to, length, hex, and the decoded
                      type, tag, mac, ip, mask, gate, config_ip, host when it
                      holds 43 bytes), and events: {"event":"ready",...},
                      {"event":"replied",...}, {"event":"set",...},
                      {"event":"restarted",...} (back with the new values),
                      {"event":"done",...}
  --allow-any-network run although an interface has an address outside the
                      lab range 198.18.0.0/15 (by default it refuses, so that
                      it never answers on a network that is not a test one)
  -h, --help          this text

It prints "plim-devsim: ready ..." on stderr once it listens. Datagrams from
its own addresses (its broadcasts coming back) are ignored.
Exit status: 0 after a normal stop, 1 on a socket failure, 2 on bad options.
)";

// What the command line asked for. Zero means "off" for rate_mbit, restart_seconds and queries:
// one burst, no restart, no limit. ParseOptions accepts no zero for these three, so an option that
// is given can't be mistaken for one left out.
struct Options {
    std::string devices_file;
    std::size_t count = 0;
    // Tells "--count 0" (no generated devices) from no --count at all, for which main picks the
    // number itself.
    bool count_given = false;
    bool unicast = false;
    bool broadcast = true;
    double rate_mbit = 0;
    long reply_delay_ms = 0;
    bool shuffle = false;
    bool adopt_config_ip = false;
    double restart_seconds = 0;  // 0: a set telegram takes effect at once
    long restart_after_ms = 0;
    std::uint16_t port = plim::DISCOVERY_PORT;
    double seconds = 30;
    long queries = 0;
    bool json = false;
    bool allow_any_network = false;
};

// Goes through the arguments once, left to right, so an option given twice keeps its last value.
// Returns nothing on bad input, which main turns into exit status 2.
std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Reads the argument after the current option and, on success, steps `i` over it, so that
        // the loop doesn't take the number for an option. It captures `i` and `arg` by reference
        // and so works on the option of the current round.
        auto value = [&](double low, double high, double& out) {
            if (i + 1 >= argc || !ReadNumber(argv[i + 1], low, high, out)) {
                std::fprintf(stderr, "plim-devsim: %s needs a number from %g to %g\n", arg.c_str(), low, high);
                return false;
            }
            ++i;
            return true;
        };
        double number = 0;
        if (arg == "-h" || arg == "--help") {
            std::fputs(USAGE, stdout);
            // Ends the program here, before any device file is read or socket opened; arguments
            // after --help are not looked at.
            std::exit(0);
        } else if (arg == "--devices") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "plim-devsim: --devices needs a file\n");
                return std::nullopt;
            }
            options.devices_file = argv[++i];
        } else if (arg == "--count") {
            if (!value(0, 1e7, number) || number != std::floor(number)) return std::nullopt;
            options.count = static_cast<std::size_t>(number);
            options.count_given = true;
        } else if (arg == "--unicast") {
            options.unicast = true;
        } else if (arg == "--no-broadcast") {
            options.broadcast = false;
        } else if (arg == "--rate-mbit") {
            if (!value(0.001, 1e6, options.rate_mbit)) return std::nullopt;
        } else if (arg == "--reply-delay-ms") {
            if (!value(0, 60000, number)) return std::nullopt;
            // The cast drops a fraction: 1.9 ms becomes 1 ms.
            options.reply_delay_ms = static_cast<long>(number);
        } else if (arg == "--shuffle") {
            options.shuffle = true;
        } else if (arg == "--adopt-config-ip") {
            options.adopt_config_ip = true;
        } else if (arg == "--restart-on-set") {
            if (!value(0.001, 3600, options.restart_seconds)) return std::nullopt;
        } else if (arg == "--restart-after-ms") {
            if (!value(0, 600000, number)) return std::nullopt;
            options.restart_after_ms = static_cast<long>(number);
        } else if (arg == "--port") {
            if (!value(1, 65535, number) || number != std::floor(number)) return std::nullopt;
            options.port = static_cast<std::uint16_t>(number);
        } else if (arg == "--seconds") {
            if (!value(0.001, 86400, options.seconds)) return std::nullopt;
        } else if (arg == "--queries") {
            if (!value(1, 1e9, number) || number != std::floor(number)) return std::nullopt;
            options.queries = static_cast<long>(number);
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--allow-any-network") {
            options.allow_any_network = true;
        } else {
            std::fprintf(stderr, "plim-devsim: unknown option '%s' (see --help)\n", arg.c_str());
            return std::nullopt;
        }
    }
    // Can be checked only after the loop, since --unicast may come after --no-broadcast.
    if (!options.broadcast && !options.unicast) {
        std::fprintf(stderr, "plim-devsim: --no-broadcast without --unicast would never reply\n");
        return std::nullopt;
    }
    return options;
}

// The IPv4 addresses of this host (wire order).
std::vector<std::uint32_t> OwnAddresses() {
    std::vector<std::uint32_t> addresses;
    // A failure to list the addresses is not reported. The simulator still doesn't answer its own
    // replies then, because it reacts to queries and set telegrams only.
    std::error_code unlisted;
    for (const plim::InterfaceAddress& own : plim::ListInterfaceAddresses(unlisted)) addresses.push_back(own.address);
    return addresses;
}

// Two digits a byte, high half first and without separators: the bytes 02 2a give "022a".
std::string Hex(const std::uint8_t* bytes, std::size_t size) {
    static const char HEX_DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        text += HEX_DIGITS[bytes[i] >> 4];
        text += HEX_DIGITS[bytes[i] & 15];
    }
    return text;
}

// Host bytes as a JSON string: printable ASCII as is, every other byte as
// \u00XX (the byte taken as Latin-1), so no byte is lost.
std::string JsonText(const std::string& raw) {
    std::string text = "\"";
    for (const unsigned char c : raw) {
        if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            text += static_cast<char>(c);
        } else {
            // Six characters of escape and the closing zero take 7 bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            text += escaped;
        }
    }
    return text + "\"";
}

// The telegram's fields as text. With `json` they come without the surrounding braces, because Run
// appends them to an object it has already begun; otherwise they form the line that ApplySet
// prints. The host name goes through JsonText in both forms, so control bytes from the network
// don't reach the terminal raw.
std::string DecodedFields(const plim::TelegramBytes& bytes, bool json) {
    const plim::DiscoveryTelegram telegram(bytes);
    char line[512];
    // Taken from the raw bytes, so the digits stand in wire order, as in the TAG column of a
    // device file.
    const std::string tag = Hex(bytes.data() + plim::TAG_OFFSET, plim::TAG_SIZE);
    if (json) {
        std::snprintf(line, sizeof line,
                      "\"type\":%u,\"tag\":\"%s\",\"mac\":\"%s\",\"ip\":\"%s\",\"mask\":\"%s\",\"gate\":\"%s\","
                      "\"config_ip\":\"%s\",\"host\":%s",
                      telegram.Type(), tag.c_str(), plim::FormatMac(telegram.Mac()).c_str(),
                      plim::FormatIp(telegram.Ip()).c_str(), plim::FormatIp(telegram.Mask()).c_str(),
                      plim::FormatIp(telegram.Gate()).c_str(), plim::FormatIp(telegram.ConfigIp()).c_str(),
                      JsonText(telegram.Host()).c_str());
    } else {
        std::snprintf(line, sizeof line, "type %u tag %s mac %s ip %s mask %s gate %s config_ip %s host %s",
                      telegram.Type(), tag.c_str(), plim::FormatMac(telegram.Mac()).c_str(),
                      plim::FormatIp(telegram.Ip()).c_str(), plim::FormatIp(telegram.Mask()).c_str(),
                      plim::FormatIp(telegram.Gate()).c_str(), plim::FormatIp(telegram.ConfigIp()).c_str(),
                      JsonText(telegram.Host()).c_str());
    }
    return line;
}

// Flushes after each line: stdout into a pipe is buffered in blocks, and a script waiting for an
// event such as "ready" would otherwise not see it in time.
void Emit(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Sends every device's reply to one destination, through one interface when
// `interface_index` is not 0, in batches with sendmmsg, paced when asked.
class ReplySender {
public:
    // The sender borrows the socket and never closes it, so the socket must outlive it. The
    // deadline is that of the whole run: Send gives up at that time even in the middle of a long
    // paced round.
    ReplySender(int socket_fd, double rate_mbit, Clock::time_point deadline)
        : m_fd(socket_fd), m_deadline(deadline) {
        if (rate_mbit > 0) {
            // 43 + 8 + 20 + 14 + 4 + 20 = 109 bytes, or 872 bits. At 1 Mbit/s that makes one reply
            // every 872 microseconds, at 100 Mbit/s one every 8.72.
            constexpr double WIRE_BITS_PER_REPLY = (plim::TELEGRAM_SIZE + 8 + 20 + 14 + 4 + 20) * 8.0;
            m_interval = std::chrono::duration<double>(WIRE_BITS_PER_REPLY / (rate_mbit * 1e6));
        }
    }

    // Number of replies that went out.
    std::size_t Send(const std::vector<plim::TelegramBytes>& replies, const sockaddr_in& destination,
                     unsigned interface_index) {
        // The most replies handed to the kernel in one call. The three arrays below have this many
        // slots and are filled again for each batch.
        constexpr std::size_t SEND_BATCH = 256;
        std::vector<mmsghdr> messages(SEND_BATCH);
        std::vector<iovec> vectors(SEND_BATCH);
        std::vector<plim::InterfaceControl> controls(SEND_BATCH);
        // The pace is counted from here, anew for each call, so replies sent through two
        // interfaces one after the other are paced separately.
        const auto start = Clock::now();
        std::size_t sent = 0;
        while (sent < replies.size() && Clock::now() < m_deadline) {
            std::size_t batch = std::min(SEND_BATCH, replies.size() - sent);
            if (m_interval.count() > 0) {
                // Send what is due by now; sleep until the next reply is due.
                const auto elapsed = std::chrono::duration<double>(Clock::now() - start);
                // The + 1 makes the first reply due at once. At 872 microseconds a reply, 10 ms
                // after the start gives 11 + 1 = 12 due replies.
                const auto due = static_cast<std::size_t>(elapsed / m_interval) + 1;
                if (due <= sent) {
                    // Reply number `sent`, counted from 0, is due at start + sent * interval.
                    // Computing the time from the start, not from the last wake-up, keeps late
                    // wake-ups from adding up.
                    std::this_thread::sleep_until(
                        start + std::chrono::duration_cast<Clock::duration>(m_interval * static_cast<double>(sent)));
                    continue;
                }
                // After a late wake-up several replies are due and go out together, which holds
                // the average rate: 1 ms at 8.72 microseconds a reply makes 115 due.
                batch = std::min(batch, due - sent);
            }
            for (std::size_t i = 0; i < batch; ++i) {
                // The message structures want pointers to non-const data, though sending only
                // reads through them; the replies are not changed.
                auto& bytes = const_cast<plim::TelegramBytes&>(replies[sent + i]);
                vectors[i] = {bytes.data(), bytes.size()};
                // Clears what the previous batch left in this slot, such as flags and control
                // data, before the fields are set.
                messages[i] = {};
                messages[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&destination);
                messages[i].msg_hdr.msg_namelen = sizeof destination;
                messages[i].msg_hdr.msg_iov = &vectors[i];
                messages[i].msg_hdr.msg_iovlen = 1;
                // Each message has a control slot of its own, which has to live until sendmmsg has
                // returned. Index 0 leaves the choice of interface to the system's routing.
                if (interface_index != 0) plim::SendThroughInterface(messages[i].msg_hdr, controls[i], interface_index);
            }
            const int count = sendmmsg(m_fd, messages.data(), static_cast<unsigned>(batch), 0);
            if (count > 0) {
                // sendmmsg may take fewer messages than offered. Only those are counted, and the
                // next round starts with the first one left over, so none is skipped or sent
                // twice.
                sent += static_cast<std::size_t>(count);
            } else if (errno == ENOBUFS || errno == EAGAIN || errno == EINTR) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));  // device queue full: let it drain
            } else {
                std::fprintf(stderr, "plim-devsim: sending replies: %s\n", std::strerror(errno));
                // Any other error ends this round of replies but not the simulator: the caller
                // gets the number sent so far and goes on to the next query.
                break;
            }
        }
        return sent;
    }

private:
    int m_fd;
    Clock::time_point m_deadline;
    std::chrono::duration<double> m_interval{0};
};

// Listens on one socket and does everything in one thread: Run waits for a datagram or the end of
// a restart, brings the devices up to date, then hands queries to Reply and set telegrams to
// ApplySet. While Reply waits or sends at a slow pace nothing is read, and what arrives meanwhile
// queues up in the socket's receive buffer.
class Simulator {
public:
    Simulator(const Options& options, plim::devsim::DeviceSet& devices, std::vector<std::uint32_t> own_addresses)
        : m_options(options), m_devices(devices), m_own(std::move(own_addresses)) {}

    // Returns the program's exit status: 0 when the time or the number of queries is used up, 1
    // when the socket can't be made or bound or when poll fails. The "ready" messages come after
    // bind, so a script that waits for them can send its query at once.
    int Run() {
        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(m_options.seconds));
        plim::UniqueFd socket_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        if (!socket_fd.Valid()) return Fail("socket");
        const int on = 1;
        // Without SO_BROADCAST, Linux refuses to send to 255.255.255.255.
        setsockopt(socket_fd.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        // Has the kernel attach to each datagram the address it was sent to, which the "to" field
        // of the JSON output shows.
        setsockopt(socket_fd.Get(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        // Its own reply bursts come back to this socket; make room for them.
        const int buffer = 8 * 1024 * 1024;
        // SO_RCVBUFFORCE may go beyond the system's limit but needs the CAP_NET_ADMIN privilege;
        // without it the plain option asks for the same 8 MiB and gets what the limit allows.
        if (setsockopt(socket_fd.Get(), SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0) {
            setsockopt(socket_fd.Get(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_options.port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        if (bind(socket_fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            return Fail("bind to port " + std::to_string(m_options.port));
        }
        std::fprintf(stderr, "plim-devsim: ready, %zu devices on port %u\n", m_devices.Size(), m_options.port);
        if (m_options.json) {
            Emit("{\"event\":\"ready\",\"port\":" + std::to_string(m_options.port) +
                 ",\"devices\":" + std::to_string(m_devices.Size()) + "}");
        }

        ReplySender sender(socket_fd.Get(), m_options.rate_mbit, deadline);
        long queries = 0;
        // Larger than the longest UDP payload over IPv4 (65507 bytes), so no datagram is cut short
        // and the printed length and hex digits are complete.
        std::vector<std::uint8_t> datagram(65536);
        while (m_options.queries == 0 || queries < m_options.queries) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            pollfd watched{socket_fd.Get(), POLLIN, 0};
            // Wakes for a datagram, the end of the run or the end of a restart, whichever comes
            // first, and after a second at the latest. `left` is rounded down, so 1 ms is added:
            // with 5.7 ms left, poll may wait 6 ms and not wake just before the end.
            const int ready = poll(&watched, 1, static_cast<int>(std::min<long>(left.count() + 1, UntilRestartEnds())));
            if (ready < 0 && errno != EINTR) return Fail("poll");
            // Must come before the datagram is read, so that a query arriving just after a restart
            // ended is answered with the new values. It also runs when poll timed out, so the
            // "restarted" event doesn't wait for traffic.
            FinishRestarts();
            if (ready <= 0) continue;

            sockaddr_in from{};
            iovec vector{datagram.data(), datagram.size()};
            // Aligned for cmsghdr, because the CMSG macros below read headers straight out of this
            // buffer. recvmsg overwrites the lengths in `message`, which is why the structure is
            // set up afresh for each datagram.
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
            msghdr message{};
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &vector;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            // Doesn't block even if poll's report proves wrong: Linux may announce a datagram and
            // then discard it for a bad checksum, and a blocking read would hold up the deadline
            // and the restarts.
            const ssize_t length = recvmsg(socket_fd.Get(), &message, MSG_DONTWAIT);
            if (length < 0) continue;
            // Comes before the printing, so the simulator's own broadcasts don't appear in the
            // JSON output either.
            if (IsOwn(from.sin_addr.s_addr)) continue;

            std::uint32_t to = 0;
            for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
                 header = CMSG_NXTHDR(&message, header)) {
                if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
                    in_pktinfo info;
                    std::memcpy(&info, CMSG_DATA(header), sizeof info);
                    to = info.ipi_addr.s_addr;
                }
            }
            const auto size = static_cast<std::size_t>(length);
            plim::TelegramBytes telegram{};
            // Longer datagrams count as telegrams too: the first 43 bytes are decoded, while
            // "length" and "hex" cover everything received.
            const bool whole = size >= plim::TELEGRAM_SIZE;
            if (whole) std::memcpy(telegram.data(), datagram.data(), plim::TELEGRAM_SIZE);
            if (m_options.json) {
                std::string line = "{\"event\":\"datagram\",\"from\":\"" + plim::FormatIp(from.sin_addr.s_addr) +
                                   "\",\"port\":" + std::to_string(ntohs(from.sin_port)) + ",\"to\":\"" +
                                   plim::FormatIp(to) + "\",\"length\":" + std::to_string(size) + ",\"hex\":\"" +
                                   Hex(datagram.data(), size) + "\"";
                if (whole) line += "," + DecodedFields(telegram, true);
                Emit(line + "}");
            }
            // Short datagrams are shown in the JSON output but never acted on. Other telegram
            // types, such as the replies of other devices, pass both branches below without
            // effect.
            if (!whole) continue;
            if (telegram[plim::TYPE_OFFSET] == plim::TELE_QUERY) {
                // Counted before the reply, so the first query is number 1. The number seeds the
                // order of --shuffle, appears in the output and ends the loop at --queries.
                ++queries;
                Reply(sender, from, deadline, queries);
            } else if (telegram[plim::TYPE_OFFSET] == plim::TELE_SET) {
                ApplySet(telegram, from, size);
            }
        }
        if (m_options.json) Emit("{\"event\":\"done\",\"queries\":" + std::to_string(queries) + "}");
        return 0;
    }

private:
    // Reads errno, so it has to be called right after the call that failed, before anything else
    // can change it.
    int Fail(const std::string& what) {
        std::fprintf(stderr, "plim-devsim: %s: %s\n", what.c_str(), std::strerror(errno));
        return 1;
    }

    // A set telegram that waits for its device's restart.
    struct Restart {
        // Kept whole, because the stored reply isn't touched before the restart ends: until
        // silent_from the device must go on answering with its old values. With --restart-after-ms
        // 500 and --restart-on-set 2 it does so for 0.5 s, is silent until 2.5 s and then has the
        // new ones.
        plim::TelegramBytes set;
        Clock::time_point silent_from;
        Clock::time_point back_at;
    };

    // Milliseconds until the next restart ends, at most a second.
    long UntilRestartEnds() const {
        long wait = 1000;
        for (const Restart& restart : m_restarts) {
            // Rounded up, so that 0.3 ms left makes poll wait 1 ms; rounded down it would be 0 and
            // the loop would spin until the restart is over.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(restart.back_at - Clock::now()).count();
            // Never below 0, since poll takes a negative time as "wait for ever" and a restart may
            // have ended while a reply was being sent.
            wait = std::max(0L, std::min(wait, left));
        }
        return wait;
    }

    // Devices whose restart is over answer with their new values.
    void FinishRestarts() {
        const auto now = Clock::now();
        // The step forward is made only when an entry stays; erase returns the next one itself.
        for (auto restart = m_restarts.begin(); restart != m_restarts.end();) {
            if (now < restart->back_at) {
                ++restart;
                continue;
            }
            // The device is there to be found: ApplySet queues a restart only for a known MAC, and
            // devices are never removed.
            m_devices.ApplySet(restart->set, m_options.adopt_config_ip);
            const std::string mac = plim::FormatMac(plim::DiscoveryTelegram(restart->set).Mac());
            if (m_options.json) {
                Emit("{\"event\":\"restarted\",\"mac\":\"" + mac + "\"}");
            } else {
                std::printf("%s restarted with its new settings\n", mac.c_str());
                std::fflush(stdout);
            }
            restart = m_restarts.erase(restart);
        }
    }

    // Every device's reply but those of devices that are restarting.
    std::vector<plim::TelegramBytes> Answering() const {
        const auto now = Clock::now();
        // A copy, from which silent devices are taken out; the stored devices stay complete.
        std::vector<plim::TelegramBytes> replies = m_devices.Replies();
        for (const Restart& restart : m_restarts) {
            // The restart is announced but has not begun, so the device still answers with its old
            // values. back_at isn't looked at here: a device stays silent until FinishRestarts has
            // removed its entry, even if its time ran out during a reply delay.
            if (now < restart.silent_from) continue;
            const auto mac = restart.set.begin() + plim::MAC_OFFSET;
            std::erase_if(replies, [&](const plim::TelegramBytes& reply) {
                return std::equal(mac, mac + plim::MAC_SIZE, reply.begin() + plim::MAC_OFFSET);
            });
        }
        return replies;
    }

    bool IsOwn(std::uint32_t wire) const {
        for (const auto own : m_own) {
            if (own == wire) return true;
        }
        return false;
    }

    // Answers one query: waits if asked to, chooses the devices that answer, then sends by
    // broadcast, to the sender or both, and reports how many replies went out each way.
    void Reply(ReplySender& sender, const sockaddr_in& from, Clock::time_point deadline, long query) {
        if (m_options.reply_delay_ms > 0) {
            // Capped at the deadline, so that a long delay can't prolong the run; Send then finds
            // the time used up and sends nothing.
            std::this_thread::sleep_until(
                std::min(deadline, Clock::now() + std::chrono::milliseconds(m_options.reply_delay_ms)));
        }
        std::size_t broadcast = 0;
        std::size_t unicast = 0;
        // Chosen after the delay, so a device that fell silent meanwhile is left out. It has to be
        // a copy: shuffling the stored vector would break the positions that DeviceSet keeps for
        // each MAC.
        std::vector<plim::TelegramBytes> replies = m_restarts.empty() ? m_devices.Replies() : Answering();
        if (m_options.shuffle) {
            // Seeded with the query's number alone, so a second run of the same program with the
            // same devices answers its third query in the same order as the first run did.
            std::mt19937_64 order(static_cast<std::uint64_t>(query));
            std::shuffle(replies.begin(), replies.end(), order);
        }
        if (m_options.broadcast) {
            sockaddr_in destination{};
            destination.sin_family = AF_INET;
            destination.sin_port = htons(m_options.port);
            destination.sin_addr.s_addr = htonl(INADDR_BROADCAST);
            const auto interfaces = plim::ListBroadcastInterfaces();
            for (const auto& interface : interfaces) {
                // The same replies go out on each interface, so the largest number is reported,
                // not the sum: three devices on two interfaces give 3, not 6.
                broadcast = std::max(broadcast, sender.Send(replies, destination, interface.index));
            }
            // With no broadcast-capable interface listed, one try is made along the system's own
            // route.
            if (interfaces.empty()) broadcast = sender.Send(replies, destination, 0);
        }
        if (m_options.unicast) {
            // The range checks take host byte order, the socket address holds wire order.
            const auto host_order = ntohl(from.sin_addr.s_addr);
            if (InLabRange(host_order) || IsLoopback(host_order) || m_options.allow_any_network) {
                sockaddr_in destination = from;
                // The answer goes to the discovery port on the sender's machine, not to the port
                // the query came from.
                destination.sin_port = htons(m_options.port);
                unicast = sender.Send(replies, destination, 0);
            } else {
                std::fprintf(stderr, "plim-devsim: no unicast reply to %s, outside 198.18.0.0/15\n",
                             plim::FormatIp(from.sin_addr.s_addr).c_str());
            }
        }
        if (m_options.json) {
            Emit("{\"event\":\"replied\",\"query\":" + std::to_string(query) +
                 ",\"broadcast\":" + std::to_string(broadcast) + ",\"unicast\":" + std::to_string(unicast) + "}");
        } else {
            std::printf("query %ld from %s:%u: %zu replies broadcast, %zu sent to the sender\n", query,
                        plim::FormatIp(from.sin_addr.s_addr).c_str(), ntohs(from.sin_port), broadcast, unicast);
            std::fflush(stdout);
        }
    }

    // Applies a set telegram at once, or queues it when restarts are simulated, and reports it.
    // `size` is the full length of the datagram, of which `telegram` holds the first 43 bytes.
    void ApplySet(const plim::TelegramBytes& telegram, const sockaddr_in& from, std::size_t size) {
        // An unknown MAC starts no restart; it falls through to DeviceSet::ApplySet below, which
        // reports that no device has it.
        const bool restarts = m_options.restart_seconds > 0 && m_devices.Knows(telegram);
        if (restarts) {
            const auto silent_from = Clock::now() + std::chrono::milliseconds(m_options.restart_after_ms);
            const auto back_at = silent_from + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(m_options.restart_seconds));
            // A second set telegram before the restart takes the first one's place.
            std::erase_if(m_restarts, [&](const Restart& restart) {
                // Compares MACs, so at most one restart is queued for each device. Two entries
                // would apply two sets of values one after the other and announce the restart
                // twice.
                return std::ranges::equal(plim::DiscoveryTelegram(restart.set).Mac(),
                                          plim::DiscoveryTelegram(telegram).Mac());
            });
            m_restarts.push_back({telegram, silent_from, back_at});
        }
        // A queued telegram counts as applied although the values change only at the end of the
        // restart; "restart" in the JSON event tells the two apart. The order matters: with
        // `restarts` true, the right side isn't evaluated and the old values stay in place.
        const bool applied = restarts || m_devices.ApplySet(telegram, m_options.adopt_config_ip);
        const std::string mac = plim::FormatMac(plim::DiscoveryTelegram(telegram).Mac());
        if (m_options.json) {
            Emit("{\"event\":\"set\",\"mac\":\"" + mac + "\",\"applied\":" + (applied ? "true" : "false") +
                 ",\"restart\":" + (restarts ? "true" : "false") + "}");
            // The telegram's bytes and fields are already in the "datagram" line that Run printed,
            // so they aren't repeated.
            return;
        }
        std::printf("set telegram from %s:%u, %zu bytes: %s\n  %s\n  %s\n",
                    plim::FormatIp(from.sin_addr.s_addr).c_str(), ntohs(from.sin_port), size,
                    Hex(telegram.data(), telegram.size()).c_str(), DecodedFields(telegram, false).c_str(),
                    restarts ? "applied after a restart" : applied ? "applied" : "no device with this MAC");
        std::fflush(stdout);
    }

    // Options and devices are held by reference and must outlive the simulator; in main all three
    // are locals, with these two declared first.
    const Options& m_options;
    plim::devsim::DeviceSet& m_devices;
    // In wire order, as in a received sender address, so IsOwn compares without converting. Read
    // once at the start: an address given to this host later is not recognised as its own.
    std::vector<std::uint32_t> m_own;
    std::vector<Restart> m_restarts;
};

}  // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) return 2;

    plim::devsim::DeviceSet devices;
    std::string error;
    if (!options->devices_file.empty() && !devices.LoadFile(options->devices_file, error)) {
        std::fprintf(stderr, "plim-devsim: %s\n", error.c_str());
        return 2;
    }
    // An explicit --count wins, even 0. Otherwise a device file means no generated devices, and no
    // file means one. Generating comes after loading, because serial numbers go on from the
    // devices already there.
    const std::size_t generated = options->count_given ? options->count : (options->devices_file.empty() ? 1 : 0);
    if (!devices.Generate(generated, error)) {
        std::fprintf(stderr, "plim-devsim: %s\n", error.c_str());
        return 2;
    }

    // Checked before the simulator opens its socket, so on a refusal nothing has been received or
    // sent.
    const auto foreign = plim::tools::ForeignInterface();
    if (foreign && !options->allow_any_network) {
        std::fprintf(stderr,
                     "plim-devsim: refusing to run: interface %s lies outside the lab range 198.18.0.0/15 "
                     "(run it inside scripts/lab, or pass --allow-any-network on a network of your own)\n",
                     foreign->c_str());
        return 2;
    }
    Simulator simulator(*options, devices, OwnAddresses());
    return simulator.Run();
}
