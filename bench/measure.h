// Clocks, memory and counters that the benchmark's programs report, and the
// "key=value" lines in which they report them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plim::bench {

inline constexpr std::int64_t NS_PER_MS = 1000000;
inline constexpr std::int64_t NS_PER_S = 1000 * NS_PER_MS;

// CLOCK_MONOTONIC in nanoseconds: one clock for every process on the machine,
// whatever network namespace it runs in.
std::int64_t MonotonicNs();
// CPU time (user + system) of the whole process, and of the calling thread.
std::int64_t ProcessCpuNs();
std::int64_t ThreadCpuNs();
// Resident set size of this process.
std::int64_t ResidentBytes();
// Bytes the allocator has handed out and not got back, all arenas: what
// the program holds, without the allocator's free room.
std::int64_t HeapInUseBytes();
// UDP datagrams this network namespace dropped because a socket's receive
// buffer was full ("RcvbufErrors" of /proc/net/snmp); -1 when unreadable.
std::int64_t UdpReceiveBufferErrors();

// The receive buffer (SO_RCVBUF as the kernel reports it) of this process's
// UDP socket bound to `port`, found among its open descriptors; -1 when
// there is none. Reads the program's own socket, not a copy of its set-up.
std::int64_t ReceiveBufferOfUdpPort(std::uint16_t port);

// Whether this process may set a receive buffer past net.core.rmem_max
// (SO_RCVBUFFORCE, CAP_NET_ADMIN): an ordinary user may not.
bool MayForceReceiveBuffer();

double Milliseconds(std::int64_t nanoseconds);

// One line of space-separated key=value pairs on stdout.
class Report {
public:
    Report& Add(std::string_view key, std::string_view value);
    Report& Add(std::string_view key, std::int64_t value);
    Report& Add(std::string_view key, double value);
    void Print() const;

private:
    std::string m_line;
};

// Parses "--name=value" or "--name value" style options by hand: returns the
// value of `name` at argv[*index] and advances *index, or nullptr.
const char* OptionValue(int argc, char** argv, int* index, std::string_view name);

// A decimal number within [min, max] (converted to T), or false.
bool ParseNumber(const char* text, double min, double max, double* number);
template <typename T>
bool ParseNumber(const char* text, double min, double max, T* number) {
    double value = 0;
    if (!ParseNumber(text, min, max, &value)) return false;
    *number = static_cast<T>(value);
    return true;
}

}  // namespace plim::bench
