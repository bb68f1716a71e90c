// Below platform.h on Linux: the descriptors and socket calls that the lab
// tools, the benchmark and the lab tests use directly. Implemented in
// platform_linux.cpp with the rest; nothing of the program needs it.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "discovery/platform.h"
#include "discovery/unique_fd.h"

namespace plim {

// A descriptor, or why there is none.
struct OpenedFd {
    UniqueFd fd;
    std::error_code error;
};

// A UDP socket bound to 0.0.0.0:`port`.
OpenedFd BindUdpPort(std::uint16_t port);

// The receiver's socket as ReceiveSocket::Bind makes it: each datagram's
// arrival interface reported (IP_PKTINFO, or the error when the system
// refuses it), a receive buffer of `buffer_bytes` asked for (forced past
// net.core.rmem_max where the process may), bound to 0.0.0.0:`port`.
OpenedFd OpenReceiveSocket(std::uint16_t port, int buffer_bytes);

// Room for one IP_PKTINFO control message: the interface a datagram is
// sent through or arrived on.
struct InterfaceControl {
    alignas(cmsghdr) char bytes[CMSG_SPACE(sizeof(in_pktinfo))];
};

// The receiver's read, also the benchmark's bare receiver's: what waits on
// `fd` without blocking, at most ReceiveSocket::BATCH datagrams with one
// recvmmsg, each with its arrival interface.
class BatchReader {
public:
    ReceiveSocket::Batch Read(int fd);

private:
    static constexpr std::size_t BATCH = ReceiveSocket::BATCH;
    std::array<std::array<std::uint8_t, RECV_BUFFER_SIZE>, BATCH> m_buffers{};
    std::array<InterfaceControl, BATCH> m_controls{};
    std::array<iovec, BATCH> m_vectors{};
    std::array<mmsghdr, BATCH> m_messages{};
    std::array<Datagram, BATCH> m_datagrams{};
};

// The socket's count of datagrams dropped on its full buffer (SO_MEMINFO);
// none when the kernel does not say.
std::optional<std::uint32_t> SocketDropCounter(int fd);

// Makes `message` leave through the interface `interface_index` (an
// IP_PKTINFO control message written into `control`), whatever the routes
// say; no privilege is needed.
void SendThroughInterface(msghdr& message, InterfaceControl& control, unsigned interface_index);

// FindUdpPortOwner on the /proc folder `proc`: /proc/net/udp and udp6 for a
// socket on `port`, then the open files of the processes for that socket.
PortOwner FindUdpPortOwner(std::uint16_t port, const std::string& proc);

}  // namespace plim
