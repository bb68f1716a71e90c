/*
 * Reads clocks, memory figures and socket state straight from the kernel and the allocator, and
 * turns results into output lines and arguments into values. The three clock functions share one
 * helper, so their results are all nanosecond counts that can be subtracted from an earlier
 * reading of the same clock. The readers of /proc and of sockets return -1 when they find no
 * figure, so a caller must tell that apart from a real count. Report gathers its pairs in one
 * string and writes nothing until Print.
 */
#include "bench/measure.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "discovery/unique_fd.h"

namespace plim::bench {
namespace {

std::int64_t Read(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * NS_PER_S + now.tv_nsec;
}

}  // namespace

std::int64_t MonotonicNs() { return Read(CLOCK_MONOTONIC); }
std::int64_t ProcessCpuNs() { return Read(CLOCK_PROCESS_CPUTIME_ID); }
std::int64_t ThreadCpuNs() { return Read(CLOCK_THREAD_CPUTIME_ID); }

std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    // The first two fields are total and resident size, counted in pages: 2500 resident pages of
    // 4096 bytes give 10240000.
    if (!(statm >> size >> resident)) return -1;
    return resident * sysconf(_SC_PAGESIZE);
}

std::int64_t HeapInUseBytes() {
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps on their own are missing from uordblks, so hblkhd is added.
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

std::int64_t UdpReceiveBufferErrors() {
    // Two lines start with "Udp:": the names, then the values.
    std::ifstream snmp("/proc/net/snmp");
    std::string line, names;
    while (std::getline(snmp, line)) {
        if (line.rfind("Udp: ", 0) != 0) continue;
        if (names.empty()) {
            names = line;
            continue;
        }
        std::istringstream keys(names), values(line);
        std::string key, value;
        // Both lines begin with the same "Udp:" label, so reading them word by word keeps each
        // name beside its value.
        while (keys >> key && values >> value) {
            if (key == "RcvbufErrors") return std::stoll(value);
        }
        return -1;
    }
    return -1;
}

std::int64_t ReceiveBufferOfUdpPort(std::uint16_t port) {
    std::error_code error;
    // With the error argument, a directory that cannot be opened gives an empty loop, and so -1,
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        const long fd = std::strtol(name.c_str(), &end, 10);
        if (name.empty() || *end != '\0') continue;
        const int descriptor = static_cast<int>(fd);
        struct stat status{};
        if (fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode)) continue;
        int type = 0;
        socklen_t length = sizeof type;
        if (getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_DGRAM) continue;
        sockaddr_in address{};
        // Each call overwrites length with the size it filled in, so it is set again before the
        // next one.
        length = sizeof address;
        if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            address.sin_family != AF_INET || ntohs(address.sin_port) != port) {
            continue;
        }
        int bytes = 0;
        length = sizeof bytes;
        return getsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &bytes, &length) == 0 ? bytes : -1;
    }
    return -1;
}

bool MayForceReceiveBuffer() {
    const UniqueFd probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const int bytes = 1024 * 1024;
    return probe.Valid() && setsockopt(probe.Get(), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) == 0;
}

double Milliseconds(std::int64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1e6; }

Report& Report::Add(std::string_view key, std::string_view value) {
    if (!m_line.empty()) m_line += ' ';
    m_line.append(key).append("=").append(value);
    return *this;
}

Report& Report::Add(std::string_view key, std::int64_t value) { return Add(key, std::to_string(value)); }

Report& Report::Add(std::string_view key, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return Add(key, std::string_view(text));
}

void Report::Print() const {
    std::printf("%s\n", m_line.c_str());
    std::fflush(stdout);
}

const char* OptionValue(int argc, char** argv, int* index, std::string_view name) {
    const std::string_view arg = argv[*index];
    if (arg == name) {
        if (*index + 1 >= argc) return nullptr;
        *index += 1;
        return argv[*index];
    }
    // The '=' check keeps longer names out: for "--count", "--count=5" yields "5" but
    // "--counter=5" does not match.
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        return argv[*index] + name.size() + 1;
    }
    return nullptr;
}

bool ParseNumber(const char* text, double min, double max, double* number) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // The range test is negated so that "nan", which strtod accepts, fails too; *number is
    // untouched on failure.
    if (*end != '\0' || !(value >= min && value <= max)) return false;
    *number = value;
    return true;
}

}  // namespace plim::bench
