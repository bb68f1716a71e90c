// Helpers for tests that run inside the network lab: processes started in
// other lab namespaces, the replies a receiver delivered, and the JSON lines
// of the device simulator.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "discovery/discovery_thread.h"
#include "discovery/telegram.h"
#include "tests/support/reply_bytes.h"
#include "tests/support/wait_for.h"

namespace plim::test {

// The lab's environment, read from the variables scripts/lab exports.
std::string LabVariable(const std::string& name);
std::vector<std::string> LabLans();
std::string BuildDir();
std::string DevsimPath();

// A process started (through `ip netns exec` when a namespace is given) with
// its stdout read line by line; stopped with SIGTERM, then SIGKILL, when it
// goes out of scope.
class LabProcess {
public:
    LabProcess(const std::string& netns, const std::vector<std::string>& argv);
    ~LabProcess();
    LabProcess(const LabProcess&) = delete;
    LabProcess& operator=(const LabProcess&) = delete;

    bool Started() const { return m_pid > 0; }

    // The first line from the start that satisfies `match`, waiting up to
    // `timeout` for more output.
    std::optional<std::string> WaitForLine(const std::function<bool(const std::string&)>& match,
                                           std::chrono::milliseconds timeout = DEFAULT_WAIT);
    // Every line read so far.
    const std::vector<std::string>& Lines() const { return m_lines; }

    // Waits for the process to end by itself; its exit status, or nullopt on timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout = DEFAULT_WAIT);

private:
    bool ReadMore(std::chrono::milliseconds timeout);

    pid_t m_pid = -1;
    int m_stdout = -1;
    std::string m_pending;
    std::vector<std::string> m_lines;
    std::optional<int> m_status;
};

// plim-devsim in a lan namespace, with --json, waited for until it listens.
class Devsim {
public:
    Devsim(const std::string& netns, const std::vector<std::string>& arguments);

    bool Ready() const { return m_ready; }
    LabProcess& Process() { return m_process; }

    // The first "datagram" line with the field `key` equal to `value`.
    std::optional<std::string> WaitForDatagram(const std::string& key, const std::string& value,
                                               std::chrono::milliseconds timeout = DEFAULT_WAIT);

private:
    LabProcess m_process;
    bool m_ready = false;
};

// Sends one datagram (bytes given as hex) from a lab namespace with the
// plim-lab-send helper; destination "broadcast" is 255.255.255.255. True
// when the helper reports success.
bool SendFrom(const std::string& netns, const std::string& destination, std::uint16_t port, const std::string& hex,
              std::uint16_t from_port = 0);

// The value of `key` in one line of the simulator's JSON: a string without
// its quotes, or a number as written.
std::optional<std::string> JsonField(const std::string& line, const std::string& key);

std::string ToHex(const std::uint8_t* bytes, std::size_t size);
inline std::string ToHex(const TelegramBytes& bytes) { return ToHex(bytes.data(), bytes.size()); }

// The name of this program as the system shows it (/proc/self/comm).
std::string OwnProgramName();

// Collects what a DiscoveryThread receives (taking it from the thread's
// store at each notice), for the test thread to wait on.
class ReplyCollector {
public:
    DiscoveryThread::Notify Notify();

    // Success once at least `count` replies have arrived within `timeout`.
    testing::AssertionResult WaitForCount(std::size_t count, std::chrono::milliseconds timeout = DEFAULT_WAIT);
    // Success once a reply satisfying `match` has arrived within `timeout`.
    testing::AssertionResult WaitFor(const std::function<bool(const TelegramBytes&)>& match,
                                     std::chrono::milliseconds timeout = DEFAULT_WAIT);

    std::vector<TelegramBytes> Replies() const;
    // The same with the interface each one arrived on.
    std::vector<ReceivedReply> Received() const;
    // The drop counts as the last notice told them.
    DropCounts NoticedDrops() const;
    // How the receiver started, once it said so within `timeout`.
    std::optional<ReceiverStart> WaitForStart(std::chrono::milliseconds timeout = DEFAULT_WAIT);
    // How many notices told of changed cards.
    std::size_t CardsNotices() const;
    // Success once `count` notices told of changed cards within `timeout`.
    testing::AssertionResult WaitForCardsNotices(std::size_t count, std::chrono::milliseconds timeout = DEFAULT_WAIT);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ReceivedReply> m_replies;
    std::optional<ReceiverStart> m_start;
    DropCounts m_drops;
    std::size_t m_cards_notices = 0;
};

// The lab's switch namespace, which holds the far end of every lan's and
// the pc's link ("pc0" for the pc's eth0): setting it down pulls the cable.
std::string SwitchNamespace();

// Runs `ip` with `arguments` in this namespace; true when it succeeded.
bool Ip(const std::vector<std::string>& arguments);

}  // namespace plim::test
