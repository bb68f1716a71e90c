/*
 * Runs helper programs inside the lab's network namespaces and lets a test wait, always up to a
 * deadline, for what they print, for their exit or for replies. A child's output arrives through a
 * pipe, is cut into lines that are kept, and is searched as flat JSON text. That pipe is read only
 * while a test waits for a line or for the exit, so no extra thread is needed. Replies from the
 * discovery thread take another way: a callback stores them under a mutex and wakes the waiting
 * test through a condition variable.
 */
#include "tests/support/lab_helpers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves the declaration to the program. It is handed to posix_spawnp below, so children
// inherit the lab's variables.
extern char** environ;

namespace plim::test {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll() takes a negative timeout as "wait for ever". Fractions are cut
// off, so less than 1 ms left already counts as over.
std::chrono::milliseconds Left(Clock::time_point deadline) {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

}  // namespace

// Unset and empty look the same to callers, and BuildDir() relies on that for its fallback.
std::string LabVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? value : "";
}

std::vector<std::string> LabLans() {
    std::istringstream words(LabVariable("PLIM_LAB_LANS"));
    std::vector<std::string> lans;
    for (std::string name; words >> name;) lans.push_back(name);
    return lans;
}

std::string BuildDir() {
    if (auto dir = LabVariable("PLIM_BUILD_DIR"); !dir.empty()) return dir;
    // Run by hand: this binary lies in BUILD/tests/discovery.
    char path[PATH_MAX] = {};
    // readlink() adds no terminator and returns -1 on failure, so the length decides what is used
    // and a failure gives an empty path.
    const auto length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    // Each turn drops the last path component: /b/tests/discovery/x becomes /b after three.
    // Without a slash rfind() gives npos, and min() then leaves the text as it is.
    for (int up = 0; up < 3; ++up) exe.resize(std::min(exe.size(), exe.rfind('/')));
    return exe;
}

std::string DevsimPath() { return BuildDir() + "/tools/plim-devsim"; }

LabProcess::LabProcess(const std::string& netns, const std::vector<std::string>& argv) {
    std::vector<std::string> full;
    if (!netns.empty()) full = {"ip", "netns", "exec", netns};
    full.insert(full.end(), argv.begin(), argv.end());
    // These pointers go into the strings of `full`, which must stay unchanged until the spawn;
    // execv-style arrays end with a null pointer.
    std::vector<char*> args;
    for (auto& arg : full) args.push_back(arg.data());
    args.push_back(nullptr);

    int pipe_fds[2];
    // Close-on-exec keeps both pipe ends out of this child and of others started later; the copy
    // that dup2 makes on stdout loses the flag and stays open.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or read() would never report the end of output after
    // the child exits.
    close(pipe_fds[1]);
    m_stdout = pipe_fds[0];
}

LabProcess::~LabProcess() {
    // Once m_status is set the child has been reaped and its pid may belong to another process, so
    // it must not be signalled. Otherwise it gets three seconds to end after SIGTERM, then SIGKILL
    // and a blocking wait, which leaves no zombie.
    if (m_pid > 0 && !m_status) {
        kill(m_pid, SIGTERM);
        if (!WaitForExit(std::chrono::milliseconds(3000))) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    if (m_stdout >= 0) close(m_stdout);
}

// Does at most one read. False means either that nothing came in time or that the output has
// ended; callers tell these apart by m_stdout, which is -1 after the end.
bool LabProcess::ReadMore(std::chrono::milliseconds timeout) {
    if (m_stdout < 0) return false;
    pollfd watched{m_stdout, POLLIN, 0};
    if (poll(&watched, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char buffer[65536];
    const auto got = read(m_stdout, buffer, sizeof buffer);
    if (got <= 0) {
        close(m_stdout);  // the process closed its output
        m_stdout = -1;
        return false;
    }
    m_pending.append(buffer, static_cast<std::size_t>(got));
    // A read may stop in the middle of a line; the rest waits in m_pending until its newline
    // arrives.
    for (auto end = m_pending.find('\n'); end != std::string::npos; end = m_pending.find('\n')) {
        m_lines.push_back(m_pending.substr(0, end));
        m_pending.erase(0, end + 1);
    }
    return true;
}

std::optional<std::string> LabProcess::WaitForLine(const std::function<bool(const std::string&)>& match,
                                                   std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Starts at the first line kept, not at the newest, so a line that came before the call
    // matches too, and the same one is found again by a later call. An index is used because
    // m_lines grows during the wait.
    std::size_t checked = 0;
    for (;;) {
        for (; checked < m_lines.size(); ++checked) {
            if (match(m_lines[checked])) return m_lines[checked];
        }
        if (Left(deadline).count() == 0) return std::nullopt;
        if (!ReadMore(Left(deadline)) && m_stdout < 0) {
            for (; checked < m_lines.size(); ++checked) {
                if (match(m_lines[checked])) return m_lines[checked];
            }
            return std::nullopt;
        }
    }
}

std::optional<int> LabProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (m_status) return m_status;
    if (m_pid <= 0) return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // Follows the shell's convention: a child ended by SIGTERM (15) gives 143, which can't
            // be mistaken for success.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_status;
        }
        if (done < 0 || Left(deadline).count() == 0) return std::nullopt;
        // Keep draining its output so that it never blocks on a full pipe.
        if (!ReadMore(std::chrono::milliseconds(20)) && m_stdout < 0) {
            // With the output closed ReadMore() returns at once, so without this pause the loop
            // would spin until the exit.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

Devsim::Devsim(const std::string& netns, const std::vector<std::string>& arguments)
    : m_process(netns, [&] {
          // Built in a lambda called on the spot, since m_process needs the complete argument list
          // in the initializer.
          std::vector<std::string> argv{DevsimPath(), "--json"};
          argv.insert(argv.end(), arguments.begin(), arguments.end());
          return argv;
      }()) {
    // Blocks until the simulator reports that it is ready; if it exits or stays silent instead,
    // m_ready is false.
    m_ready = m_process.WaitForLine([](const std::string& line) {
        return JsonField(line, "event") == "ready";
    }).has_value();
}

std::optional<std::string> Devsim::WaitForDatagram(const std::string& key, const std::string& value,
                                                   std::chrono::milliseconds timeout) {
    return m_process.WaitForLine(
        [&](const std::string& line) {
            return JsonField(line, "event") == "datagram" && JsonField(line, key) == value;
        },
        timeout);
}

bool SendFrom(const std::string& netns, const std::string& destination, std::uint16_t port, const std::string& hex,
              std::uint16_t from_port) {
    std::vector<std::string> argv{BuildDir() + "/tests/discovery/plim-lab-send"};
    if (from_port != 0) argv.insert(argv.end(), {"--from-port", std::to_string(from_port)});
    argv.insert(argv.end(), {destination, std::to_string(port), hex});
    LabProcess sender(netns, argv);
    // No exit in time gives an empty optional, which compares unequal to 0 and so counts as
    // failure.
    return sender.WaitForExit() == 0;
}

// Finds the first occurrence of the key by text search and returns strings and numbers alike as
// text: {"type":2,"hex":"02"} gives 2 for type and 02 for hex. It needs compact JSON, with no
// space after the colon.
std::optional<std::string> JsonField(const std::string& line, const std::string& key) {
    const std::string pattern = "\"" + key + "\":";
    const auto at = line.find(pattern);
    if (at == std::string::npos) return std::nullopt;
    auto start = at + pattern.size();
    if (start < line.size() && line[start] == '"') {
        const auto end = line.find('"', start + 1);
        if (end == std::string::npos) return std::nullopt;
        return line.substr(start + 1, end - start - 1);
    }
    const auto end = line.find_first_of(",}", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string ToHex(const std::uint8_t* bytes, std::size_t size) {
    static const char HEX_DIGITS[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        // High half first: 0x5e gives 5, then e.
        text += HEX_DIGITS[bytes[i] >> 4];
        text += HEX_DIGITS[bytes[i] & 15];
    }
    return text;
}

std::string OwnProgramName() {
    // The kernel cuts this name to 15 characters, so a longer program name comes back shortened.
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

DiscoveryThread::Notify ReplyCollector::Notify() {
    // The callback holds a bare pointer to the collector, which must therefore outlive whatever
    // calls it.
    return [this](const std::shared_ptr<PendingReplies>& pending) {
        const ReceiverNews news = pending->Take();
        {
            std::lock_guard lock(m_mutex);
            m_replies.insert(m_replies.end(), news.replies.begin(), news.replies.end());
            // News without a start must not wipe out one noted earlier. Replies add up, while the
            // drop counts are replaced by the latest.
            if (news.start) m_start = news.start;
            m_drops = news.drops;
            if (news.cards_changed) ++m_cards_notices;
        }
        m_changed.notify_all();
    };
}

testing::AssertionResult ReplyCollector::WaitForCount(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    if (m_changed.wait_for(lock, timeout, [&] { return m_replies.size() >= count; })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "gave up waiting for " << count << " replies after " << timeout.count()
                                       << " ms: " << m_replies.size() << " came";
}

testing::AssertionResult ReplyCollector::WaitFor(const std::function<bool(const TelegramBytes&)>& match,
                                                 std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    const bool came = m_changed.wait_for(lock, timeout, [&] {
        // Searches all replies so far, including those from before the call. `match` runs with
        // m_mutex held, so it must not call back into the collector.
        return std::any_of(m_replies.begin(), m_replies.end(),
                           [&](const ReceivedReply& reply) { return match(reply.telegram); });
    });
    if (came) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "gave up waiting for the reply after " << timeout.count() << " ms: "
                                       << m_replies.size() << " others came";
}

std::vector<TelegramBytes> ReplyCollector::Replies() const {
    std::lock_guard lock(m_mutex);
    std::vector<TelegramBytes> telegrams;
    for (const auto& reply : m_replies) telegrams.push_back(reply.telegram);
    return telegrams;
}

std::vector<ReceivedReply> ReplyCollector::Received() const {
    std::lock_guard lock(m_mutex);
    return m_replies;
}

DropCounts ReplyCollector::NoticedDrops() const {
    std::lock_guard lock(m_mutex);
    return m_drops;
}

std::optional<ReceiverStart> ReplyCollector::WaitForStart(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // The result of the wait is not needed: after a timeout m_start is still empty, and that tells
    // the caller.
    m_changed.wait_for(lock, timeout, [&] { return m_start.has_value(); });
    return m_start;
}

std::size_t ReplyCollector::CardsNotices() const {
    std::lock_guard lock(m_mutex);
    return m_cards_notices;
}

testing::AssertionResult ReplyCollector::WaitForCardsNotices(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    if (m_changed.wait_for(lock, timeout, [&] { return m_cards_notices >= count; })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "gave up waiting for " << count << " notices of changed cards after "
                                       << timeout.count() << " ms: " << m_cards_notices << " came";
}

std::string SwitchNamespace() {
    const std::string pc = LabVariable("PLIM_LAB_PC");
    // Swaps the last two characters for "sw", so lab-pc becomes lab-sw. An unset name, or one of
    // two characters or fewer, gives an empty string.
    return pc.size() > 2 ? pc.substr(0, pc.size() - 2) + "sw" : std::string();
}

bool Ip(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"ip"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // An empty namespace name runs the command directly, in the namespace of the test itself.
    LabProcess ip("", command);
    return ip.Started() && ip.WaitForExit() == 0;
}

}  // namespace plim::test
