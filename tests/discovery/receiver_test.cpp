// The receiver thread against real sockets in the network lab: what it sends
// at start, what it keeps of what it hears, the cards it watches, a socket
// it cannot do without, and how it stops.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "discovery/address_text.h"
#include "discovery/discovery_thread.h"
#include "discovery/platform_linux.h"
#include "discovery/transport.h"
#include "tests/support/lab_helpers.h"

namespace plim::test {
namespace {

std::string Lan(std::size_t index) {
    const auto lans = LabLans();
    return index < lans.size() ? lans[index] : std::string();
}

UniqueFd BindDiscoveryPort() { return BindUdpPort(DISCOVERY_PORT).fd; }

// Every datagram line the simulator printed from `from` before the one that
// matches `last_hex` (which must be there).
std::vector<std::string> DatagramsBefore(const LabProcess& devsim, const std::string& from,
                                         const std::string& last_hex) {
    std::vector<std::string> before;
    for (const auto& line : devsim.Lines()) {
        if (JsonField(line, "event") != "datagram" || JsonField(line, "from") != from) continue;
        if (JsonField(line, "hex") == last_hex) break;
        before.push_back(line);
    }
    return before;
}

TEST(ReceiverLab, StartupQueryIsFortyThreeZeroBytesToTheLimitedBroadcastFromAnEphemeralPort) {
    Devsim devsim(Lan(0), {"--count", "1", "--seconds", "60"});
    ASSERT_TRUE(devsim.Ready());
    ReplyCollector collector;
    DiscoveryThread thread(collector.Notify());
    thread.Run();
    const auto start = collector.WaitForStart();
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->Listening()) << start->listen_error.message();
    ASSERT_TRUE(start->query) << "the start-up query's outcome is in the report";
    EXPECT_TRUE(start->query->Sent()) << start->query->error.message();

    const auto query = devsim.WaitForDatagram("from", LabVariable("PLIM_LAB_PC_ADDR"));
    ASSERT_TRUE(query);
    EXPECT_EQ(JsonField(*query, "length"), "43");
    EXPECT_EQ(JsonField(*query, "hex"), std::string(2 * TELEGRAM_SIZE, '0'));
    EXPECT_EQ(JsonField(*query, "to"), "255.255.255.255");
    const auto port = JsonField(*query, "port");
    ASSERT_TRUE(port);
    EXPECT_NE(*port, std::to_string(DISCOVERY_PORT));
    EXPECT_GE(std::stoi(*port), 1024);

    // The simulated device answers, and the receiver takes its reply.
    ASSERT_TRUE(collector.WaitForCount(1));
    EXPECT_EQ(DiscoveryTelegram(collector.Replies()[0]).Host(), "dev00001");

    // One query only: nothing else came from the program before a marker it sends now.
    const auto marker = ToHex(MarkedReply(0x51000001));
    ASSERT_TRUE(SendFrom("", "broadcast", DISCOVERY_PORT, marker));
    ASSERT_TRUE(devsim.WaitForDatagram("hex", marker));
    EXPECT_EQ(DatagramsBefore(devsim.Process(), LabVariable("PLIM_LAB_PC_ADDR"), marker).size(), 1u);
}

struct FilterCase {
    const char* name;
    std::string datagram_hex;
    bool accepted;
    TelegramBytes kept;  // when accepted
};

std::vector<FilterCase> FilterCases() {
    auto reply = [](std::uint32_t mark, std::uint8_t type) {
        auto bytes = ReplyBytes({.type = type, .tag = mark});
        for (std::size_t i = 5; i < TELEGRAM_SIZE; ++i) bytes[i] = static_cast<std::uint8_t>(i);  // after the tag
        return bytes;
    };
    const auto exact = reply(0xF0000043, TELE_REPLY);
    const auto long_one = reply(0xF0000100, TELE_REPLY);
    const auto short_one = reply(0xF0000042, TELE_REPLY);
    return {
        {"43 bytes of type 1", ToHex(exact), true, exact},
        {"100 bytes of type 1, cut to 43", ToHex(long_one) + std::string(2 * (100 - TELEGRAM_SIZE), 'e'), true,
         long_one},
        {"42 bytes of type 1", ToHex(short_one).substr(0, 2 * std::size_t{42}), false, {}},
        {"empty datagram", "", false, {}},
        {"43 bytes of type 0", ToHex(reply(0xF0000000, TELE_QUERY)), false, {}},
        {"43 bytes of type 2", ToHex(reply(0xF0000002, TELE_SET)), false, {}},
        {"43 bytes of type 7", ToHex(reply(0xF0000007, 7)), false, {}},
        {"43 bytes of type 255", ToHex(reply(0xF00000FF, 0xFF)), false, {}},
    };
}

TEST(ReceiverLab, KeepsTheFirstFortyThreeBytesOfRepliesAndDropsEverythingElse) {
    ReplyCollector collector;
    DiscoveryThread thread(collector.Notify());
    thread.Run();

    // After each datagram a marker reply follows on the same path; once the
    // marker is in, the datagram before it has been taken or dropped.
    std::vector<TelegramBytes> expected;
    std::uint32_t mark = 0x4D000000;
    for (const auto& test : FilterCases()) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(SendFrom(Lan(0), "broadcast", DISCOVERY_PORT, test.datagram_hex));
        const auto marker = MarkedReply(++mark);
        ASSERT_TRUE(SendFrom(Lan(0), "broadcast", DISCOVERY_PORT, ToHex(marker)));
        ASSERT_TRUE(collector.WaitFor([&](const TelegramBytes& reply) { return reply == marker; }));
        if (test.accepted) expected.push_back(test.kept);
        expected.push_back(marker);
        EXPECT_EQ(collector.Replies(), expected);
    }
}

TEST(ReceiverLab, OwnQueryAndSetTelegramHeardBackAreDropped) {
    {
        // The premise: a socket on the discovery port hears this host's own broadcasts.
        UniqueFd listener = BindDiscoveryPort();
        ASSERT_TRUE(listener.Valid());
        timeval wait{10, 0};
        setsockopt(listener.Get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ASSERT_TRUE(SendQuery().Sent());
        std::uint8_t heard[RECV_BUFFER_SIZE];
        EXPECT_EQ(recv(listener.Get(), heard, sizeof heard, 0), static_cast<ssize_t>(TELEGRAM_SIZE));
    }

    Devsim devsim(Lan(0), {"--count", "1", "--seconds", "60"});
    ASSERT_TRUE(devsim.Ready());
    ReplyCollector collector;
    DiscoveryThread thread(collector.Notify());
    thread.Run();
    ASSERT_TRUE(devsim.WaitForDatagram("type", "0"));  // the query is out, its own copy is on its way back
    ASSERT_TRUE(collector.WaitForCount(1));

    auto set = DiscoveryTelegram(collector.Replies()[0]);
    set.SetType(TELE_SET);
    ASSERT_TRUE(BroadcastTelegram(set.Bytes()).Sent());
    ASSERT_TRUE(devsim.WaitForDatagram("type", "2"));

    const auto marker = MarkedReply(0x0BAC0001);
    ASSERT_TRUE(SendFrom(Lan(0), "broadcast", DISCOVERY_PORT, ToHex(marker)));
    ASSERT_TRUE(collector.WaitFor([&](const TelegramBytes& reply) { return reply == marker; }));
    const auto replies = collector.Replies();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0][TYPE_OFFSET], TELE_REPLY);
    EXPECT_EQ(replies[1], marker);
}

struct SenderCase {
    const char* name;
    std::size_t lan;  // index into the lab's lans; npos: the program's own namespace
    std::string destination;
    std::uint16_t from_port;
    std::string arrives_on;  // the interface the reply comes in through
};

// The name of this namespace's interface with the IPv4 address `address`.
std::string InterfaceWithAddress(const std::string& address) {
    std::error_code error;
    for (const InterfaceAddress& own : ListInterfaceAddresses(error)) {
        if (FormatIp(own.address) == address) return own.name;
    }
    return {};
}

TEST(ReceiverLab, AcceptsRepliesFromAnySenderAddressAndPort) {
    ASSERT_GE(LabLans().size(), 2u) << "needs scripts/lab --lans 2";
    const std::string pc = LabVariable("PLIM_LAB_PC_ADDR");
    const std::string card = InterfaceWithAddress(pc);
    ASSERT_FALSE(card.empty());
    const SenderCase cases[] = {
        {"lan1, broadcast from port 10999", 0, "broadcast", DISCOVERY_PORT, card},
        {"lan1, broadcast from an ephemeral port", 0, "broadcast", 0, card},
        {"lan1, broadcast from port 1", 0, "broadcast", 1, card},
        {"lan2, broadcast from port 40000", 1, "broadcast", 40000, card},
        {"lan2, to the program's address", 1, pc, 0, card},
        {"the program's own host, over loopback", std::string::npos, "127.0.0.1", 0, "lo"},
    };
    ReplyCollector collector;
    DiscoveryThread thread(collector.Notify());
    thread.Run();
    std::uint32_t mark = 0xA0000000;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto reply = MarkedReply(++mark);
        const std::string netns = test.lan == std::string::npos ? std::string() : Lan(test.lan);
        ASSERT_TRUE(SendFrom(netns, test.destination, DISCOVERY_PORT, ToHex(reply), test.from_port));
        ASSERT_TRUE(collector.WaitFor([&](const TelegramBytes& got) { return got == reply; }));
        // Each reply keeps the card it came in on, for a set telegram to go back there.
        EXPECT_EQ(collector.Received().back().interface_index, if_nametoindex(test.arrives_on.c_str()));
        EXPECT_EQ(InterfaceName(collector.Received().back().interface_index), test.arrives_on);
    }
}

TEST(ReceiverLab, ADeviceThatAnswersTwiceGivesTwoBlocks) {
    ReplyCollector collector;
    DiscoveryThread thread(collector.Notify());
    thread.Run();
    const auto reply = MarkedReply(0x00770077);
    ASSERT_TRUE(SendFrom(Lan(0), "broadcast", DISCOVERY_PORT, ToHex(reply)));
    ASSERT_TRUE(SendFrom(Lan(0), "broadcast", DISCOVERY_PORT, ToHex(reply)));
    ASSERT_TRUE(collector.WaitForCount(2));
    EXPECT_EQ(collector.Replies(), (std::vector<TelegramBytes>{reply, reply}));
}

TEST(ReceiverLab, WithThePortTakenTheThreadSaysWhoHoldsItAndSendsNoQuery) {
    UniqueFd holder = BindDiscoveryPort();
    ASSERT_TRUE(holder.Valid());
    Devsim devsim(Lan(0), {"--count", "1", "--seconds", "60"});
    ASSERT_TRUE(devsim.Ready());

    ReplyCollector collector;
    DiscoveryThread thread(collector.Notify());
    thread.Run();
    const auto start = collector.WaitForStart();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->listen_error, std::errc::address_in_use) << start->listen_error.message();
    EXPECT_TRUE(start->owner.held);
    EXPECT_EQ(start->owner.program, OwnProgramName()) << "this test holds the port";
    EXPECT_EQ(start->owner.pid, getpid());
    EXPECT_FALSE(start->query);

    // Had a query gone out, the simulator would have printed it before this marker.
    const auto marker = ToHex(MarkedReply(0xE0D0E0D0));
    ASSERT_TRUE(SendFrom("", "broadcast", DISCOVERY_PORT, marker));
    ASSERT_TRUE(devsim.WaitForDatagram("hex", marker));
    EXPECT_TRUE(DatagramsBefore(devsim.Process(), LabVariable("PLIM_LAB_PC_ADDR"), marker).empty());
    EXPECT_TRUE(collector.Replies().empty()) << "not listening, so nothing read";
    thread.Stop();  // harmless after the end
}

TEST(ReceiverLab, StopWhileBlockedReturnsPromptlyAndFreesThePort) {
    Devsim devsim(Lan(0), {"--count", "0", "--seconds", "60"});
    ASSERT_TRUE(devsim.Ready());
    ReplyCollector collector;
    DiscoveryThread thread(collector.Notify());
    thread.Run();
    ASSERT_TRUE(devsim.WaitForDatagram("type", "0"));  // running, and waiting for datagrams that never come

    auto stopped = std::async(std::launch::async, [&] { thread.Stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(BindDiscoveryPort().Valid());
    EXPECT_TRUE(collector.Replies().empty());
}

// Sends `count` marked replies to the receiver over loopback in bursts, as
// fast as the system takes them.
void Burst(std::uint32_t count) {
    UniqueFd sender(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(sender.Valid());
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(DISCOVERY_PORT);
    destination.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<TelegramBytes> replies;
    for (std::uint32_t mark = 0; mark < count; ++mark) replies.push_back(MarkedReply(mark));
    std::vector<iovec> vectors(count);
    std::vector<mmsghdr> messages(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        vectors[i] = {replies[i].data(), replies[i].size()};
        messages[i] = {};
        messages[i].msg_hdr.msg_name = &destination;
        messages[i].msg_hdr.msg_namelen = sizeof destination;
        messages[i].msg_hdr.msg_iov = &vectors[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    for (std::uint32_t sent = 0; sent < count;) {
        const int burst = sendmmsg(sender.Get(), messages.data() + sent, count - sent, 0);
        ASSERT_GT(burst, 0) << std::strerror(errno);
        sent += static_cast<std::uint32_t>(burst);
    }
}

struct LossCase {
    const char* name;
    int buffer_bytes;
    std::size_t store_limit;
    bool consumer_takes;
};

// Whatever is lost is counted: every reply sent is either received or
// counted as dropped by the system (a socket buffer of a few datagrams) or
// refused by the store (a consumer that takes nothing), exactly. A consumer
// that takes learns the final count from a notice, also when the last drops
// came after the last reply it got.
TEST(ReceiverLab, EveryReplyIsReceivedOrCountedAsDropped) {
    constexpr std::uint32_t SENT = 1000;
    const LossCase cases[] = {
        {"the socket buffer overflows", 1, PendingReplies::DEFAULT_LIMIT, true},
        {"the store overflows", 212992, 100, false},
    };
    for (const LossCase& test : cases) {
        SCOPED_TRACE(test.name);
        ReplyCollector collector;
        const auto notify = collector.Notify();
        DiscoveryThread::Options options;
        options.send_startup_query = false;
        options.receive_buffer_bytes = test.buffer_bytes;  // the kernel's minimum when 1
        options.pending_limit = test.store_limit;
        // The start report is always taken; a consumer that takes nothing
        // afterwards leaves the store full.
        std::atomic<bool> starting{true};
        DiscoveryThread thread(
            [&](const std::shared_ptr<PendingReplies>& pending) {
                if (test.consumer_takes || starting) notify(pending);
            },
            options);
        thread.Run();
        // Waiting for the report, not probing the port: a probe's bind could
        // take the port from the receiver just before its own bind.
        const auto start = collector.WaitForStart();
        ASSERT_TRUE(start && start->Listening()) << "the receiver holds the port";
        starting = false;
        Burst(SENT);

        // Taken only at the end when the consumer takes nothing, so that the store stays full.
        const auto pending = thread.Pending();
        std::size_t kept = 0;
        const auto all_accounted = [&] {
            if (test.consumer_takes) return collector.Replies().size() + collector.NoticedDrops().Total() == SENT;
            if (pending->Drops().Total() + test.store_limit >= SENT) kept += pending->Take().replies.size();
            return kept + pending->Drops().Total() == SENT;
        };
        ASSERT_TRUE(WaitFor("every reply received or counted as dropped", all_accounted))
            << collector.Replies().size() << " + " << kept << " received, " << pending->Drops().by_system << " + "
            << pending->Drops().by_store << " dropped (" << collector.NoticedDrops().Total() << " told) of " << SENT;
        if (test.consumer_takes) {
            EXPECT_GT(pending->Drops().by_system, 0u) << "the premise: a buffer of a few datagrams overflows";
            EXPECT_EQ(pending->Drops().by_store, 0u);
        } else {
            EXPECT_EQ(kept, test.store_limit);
            EXPECT_GT(pending->Drops().by_store, 0u);
        }
    }
}

TEST(ReceiverLab, TheThreadIsNamedForTopAndGdb) {
    const auto names = [] {
        std::vector<std::string> found;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            if (std::getline(comm, name)) found.push_back(name);
        }
        return found;
    };
    const auto running = [&] {
        const auto found = names();
        return std::count(found.begin(), found.end(), "plim-receiver") == 1;
    };
    ReplyCollector collector;
    DiscoveryThread::Options quiet;
    quiet.send_startup_query = false;
    {
        DiscoveryThread thread(collector.Notify(), quiet);
        thread.Run();
        EXPECT_TRUE(WaitFor("one thread named plim-receiver", running));
    }
    EXPECT_FALSE(running()) << "gone with its object";
}

// The receiver's socket, found among this process's descriptors: a UDP
// socket bound to the discovery port. -1 when there is none.
int FindReceiverSocket() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in address{};
        socklen_t length = sizeof address;
        int type = 0;
        socklen_t type_length = sizeof type;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sin_family == AF_INET &&
            ntohs(address.sin_port) == DISCOVERY_PORT &&
            getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &type_length) == 0 && type == SOCK_DGRAM) {
            return fd;
        }
    }
    return -1;
}

// CPU time (user and system, in clock ticks) the thread named `name` has used.
long ThreadTicks(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string thread_name;
        if (!std::getline(comm, thread_name) || thread_name != name) continue;
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // After the name in parentheses: the state, then utime and stime as the 12th and 13th fields.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        for (int index = 1; fields >> field && index <= 13; ++index) {
            if (index >= 12) ticks += std::stol(field);
        }
        return ticks;
    }
    return -1;
}

// A socket error that receiving does not clear (ICMP errors queued on the
// socket's error queue, here made by hand) neither ends the receiver nor
// makes it spin; replies after it still arrive.
TEST(ReceiverLab, ASocketErrorNeitherEndsTheReceiverNorMakesItSpin) {
    ReplyCollector collector;
    DiscoveryThread::Options quiet;
    quiet.send_startup_query = false;
    DiscoveryThread thread(collector.Notify(), quiet);
    thread.Run();
    // Once a reply is in, the socket exists (and the collector's lock orders
    // its making before what this thread does with it).
    const auto first = MarkedReply(0x0E770000);
    ASSERT_TRUE(SendFrom(Lan(0), "broadcast", DISCOVERY_PORT, ToHex(first)));
    ASSERT_TRUE(collector.WaitFor([&](const TelegramBytes& got) { return got == first; }));
    const int socket_fd = FindReceiverSocket();
    ASSERT_GE(socket_fd, 0);
    const int on = 1;
    ASSERT_EQ(setsockopt(socket_fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on), 0);
    sockaddr_in closed_port{};
    closed_port.sin_family = AF_INET;
    closed_port.sin_port = htons(9);  // nobody listens: each datagram comes back as "port unreachable"
    closed_port.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::uint8_t byte = 0;
    const auto send = [&] {
        return sendto(socket_fd, &byte, 1, 0, reinterpret_cast<const sockaddr*>(&closed_port), sizeof closed_port);
    };
    ASSERT_EQ(send(), 1);
    // A send may instead report the error the last one caused; each adds one to the queue.
    for (int i = 0; i < 3; ++i) send();

    const long before = ThreadTicks("plim-receiver");
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long spent = ThreadTicks("plim-receiver") - before;
    // A spinning thread would have used about all of that second (100 ticks).
    EXPECT_LT(spent, 30) << "CPU ticks in one second with the error pending";

    const auto reply = MarkedReply(0x0E770001);
    ASSERT_TRUE(SendFrom(Lan(0), "broadcast", DISCOVERY_PORT, ToHex(reply)));
    EXPECT_TRUE(collector.WaitFor([&](const TelegramBytes& got) { return got == reply; }));
}

// The lab's switch, which holds the far end of the program's card: the
// lab names its namespaces alike, "...pc" and "...sw".
// This namespace's addresses of the card named `name`.
std::vector<InterfaceAddress> AddressesOf(const std::string& name) {
    std::error_code error;
    std::vector<InterfaceAddress> found;
    for (InterfaceAddress& address : ListInterfaceAddresses(error)) {
        if (address.name == name) found.push_back(std::move(address));
    }
    return found;
}

// A cable pulled (the switch's end of the link set down: the card loses its
// carrier but stays up) and plugged in again, an address added and removed:
// each is told within moments, and the listing says what changed. A change
// the listing does not show is not told.
TEST(ReceiverLab, ACardsCarrierAndAddressesComingAndGoingAreTold) {
    const std::string sw = SwitchNamespace();
    ASSERT_FALSE(sw.empty());
    const std::string card = InterfaceWithAddress(LabVariable("PLIM_LAB_PC_ADDR"));
    ASSERT_EQ(card, "eth0");
    ASSERT_FALSE(AddressesOf(card).empty());
    EXPECT_TRUE(AddressesOf(card).front().running) << "the premise: the cable is in";

    // The lab as it was for the tests after this one, whatever happens here.
    struct Restore {
        std::string sw, card;
        ~Restore() {
            Ip({"-n", sw, "link", "set", "pc0", "up"});
            Ip({"addr", "del", "198.18.7.1/24", "dev", card});
            Ip({"link", "set", "dev", card, "mtu", "1500"});
        }
    } restore{sw, card};

    ReplyCollector collector;
    DiscoveryThread::Options quiet;
    quiet.send_startup_query = false;
    DiscoveryThread thread(collector.Notify(), quiet);
    thread.Run();
    const auto start = collector.WaitForStart();
    ASSERT_TRUE(start && start->Listening());

    struct Step {
        const char* name;
        std::vector<std::string> command;
        std::function<bool(const std::vector<InterfaceAddress>&)> then;
    };
    const auto running = [](bool expected) {
        return [expected](const std::vector<InterfaceAddress>& addresses) {
            return !addresses.empty() && std::all_of(addresses.begin(), addresses.end(), [&](const auto& address) {
                       return address.up && address.running == expected;
                   });
        };
    };
    const auto has = [](const std::string& text, bool expected) {
        return [text, expected](const std::vector<InterfaceAddress>& addresses) {
            const bool found = std::any_of(addresses.begin(), addresses.end(),
                                           [&](const auto& address) { return FormatIp(address.address) == text; });
            return found == expected;
        };
    };
    const Step steps[] = {
        {"the cable pulled", {"-n", sw, "link", "set", "pc0", "down"}, running(false)},
        {"the cable plugged in", {"-n", sw, "link", "set", "pc0", "up"}, running(true)},
        {"an address added", {"addr", "add", "198.18.7.1/24", "dev", card}, has("198.18.7.1", true)},
        {"the address removed", {"addr", "del", "198.18.7.1/24", "dev", card}, has("198.18.7.1", false)},
    };
    std::uint32_t mark = 0xCA4D0000;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::size_t before = collector.CardsNotices();
        const auto changing = std::chrono::steady_clock::now();
        ASSERT_TRUE(Ip(step.command));
        ASSERT_TRUE(collector.WaitForCardsNotices(before + 1, std::chrono::milliseconds(2000)));
        const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - changing);
        std::cout << step.name << ": told within " << took.count() << " ms of starting ip\n";
        EXPECT_TRUE(step.then(AddressesOf(card)));

        // The listing is what the notice says: the receiver tells of changes
        // it sees there, once each. A reply sent after the change (over
        // loopback: the cable may be out) arrives only once the receiver has
        // looked at what woke it with it.
        const auto reply = MarkedReply(++mark);
        ASSERT_TRUE(SendFrom("", "127.0.0.1", DISCOVERY_PORT, ToHex(reply)));
        ASSERT_TRUE(collector.WaitFor([&](const TelegramBytes& got) { return got == reply; }));
        EXPECT_EQ(collector.CardsNotices(), before + 1);
    }

    // A change the listing does not show (the card's MTU) wakes the receiver
    // with its message, and is not told.
    const std::size_t before = collector.CardsNotices();
    ASSERT_TRUE(Ip({"link", "set", "dev", card, "mtu", "1400"}));
    const auto reply = MarkedReply(++mark);
    ASSERT_TRUE(SendFrom("", "127.0.0.1", DISCOVERY_PORT, ToHex(reply)));
    ASSERT_TRUE(collector.WaitFor([&](const TelegramBytes& got) { return got == reply; }));
    EXPECT_EQ(collector.CardsNotices(), before);
}

// Makes the system refuse setsockopt(IPPROTO_IP, IP_PKTINFO) with EPERM to
// the calling thread and the threads it starts, through a seccomp filter;
// nothing else changes. False when the system refuses the filter.
bool RefuseArrivalInterface() {
#if defined(__x86_64__)
    constexpr std::uint32_t ARCH = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t ARCH = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ARCH, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_setsockopt, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // The low halves of the level and the option name (little-endian).
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, IPPROTO_IP, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, IP_PKTINFO, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Without the arrival interface no reply can name its card, and a set
// telegram could not be kept on it: the receiver does not listen, says why,
// and sends no query.
TEST(ReceiverLab, WhenTheSystemRefusesTheArrivalInterfaceTheReceiverSaysWhyAndSendsNothing) {
    Devsim devsim(Lan(0), {"--count", "1", "--seconds", "60"});
    ASSERT_TRUE(devsim.Ready());
    std::optional<ReceiverStart> start;
    // The filter holds for the thread that sets it and the receiver it starts.
    std::thread refused([&] {
        ASSERT_TRUE(RefuseArrivalInterface());
        UniqueFd probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        const int on = 1;
        ASSERT_NE(setsockopt(probe.Get(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on), 0) << "the premise";
        ASSERT_EQ(errno, EPERM);
        ReplyCollector collector;
        DiscoveryThread thread(collector.Notify());
        thread.Run();
        start = collector.WaitForStart();
    });
    refused.join();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->listen_error, std::errc::operation_not_permitted) << start->listen_error.message();
    EXPECT_EQ(start->listen_error.category(), std::system_category());
    EXPECT_FALSE(start->query);
    EXPECT_TRUE(BindDiscoveryPort().Valid()) << "the port is not held";

    const auto marker = ToHex(MarkedReply(0x9C0FF001));
    ASSERT_TRUE(SendFrom("", "broadcast", DISCOVERY_PORT, marker));
    ASSERT_TRUE(devsim.WaitForDatagram("hex", marker));
    EXPECT_TRUE(DatagramsBefore(devsim.Process(), LabVariable("PLIM_LAB_PC_ADDR"), marker).empty());
}

// What the start report says of the receive buffer is what the socket got.
TEST(ReceiverLab, TheStartReportSaysWhatReceiveBufferTheSystemGranted) {
    ReplyCollector collector;
    DiscoveryThread::Options options;
    options.send_startup_query = false;
    options.receive_buffer_bytes = 100000;
    DiscoveryThread thread(collector.Notify(), options);
    thread.Run();
    const auto start = collector.WaitForStart();
    ASSERT_TRUE(start && start->Listening());
    const int fd = FindReceiverSocket();
    ASSERT_GE(fd, 0);
    int granted = 0;
    socklen_t length = sizeof granted;
    ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &length), 0);
    EXPECT_EQ(start->receive_buffer_bytes, granted);
    EXPECT_EQ(granted, 200000) << "Linux reports twice what it allows for data";
}

TEST(ReceiverLab, StopIsHarmlessAfterTheThreadEndedAndWhenRepeated) {
    UniqueFd holder = BindDiscoveryPort();
    ASSERT_TRUE(holder.Valid());
    ReplyCollector collector;
    DiscoveryThread thread(collector.Notify());
    thread.Run();
    ASSERT_TRUE(collector.WaitForStart());
    thread.Stop();
    thread.Stop();

    DiscoveryThread never_run(collector.Notify());
    never_run.Stop();
}

}  // namespace
}  // namespace plim::test
