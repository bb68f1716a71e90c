#include "discovery/transport.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "discovery/unique_fd.h"

namespace plim {

std::vector<BroadcastInterface> ListBroadcastInterfaces() {
    std::vector<BroadcastInterface> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return found;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        const unsigned flags = entry->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_BROADCAST) || (flags & IFF_LOOPBACK)) continue;
        const unsigned index = if_nametoindex(entry->ifa_name);
        if (index == 0) continue;
        // An interface with several addresses is listed once per address.
        const bool known = std::any_of(found.begin(), found.end(),
                                       [index](const BroadcastInterface& other) { return other.index == index; });
        if (!known) found.push_back({entry->ifa_name, index});
    }
    freeifaddrs(list);
    return found;
}

void SendThroughInterface(msghdr& message, InterfaceControl& control, unsigned interface_index) {
    control = {};
    message.msg_control = control.bytes;
    message.msg_controllen = sizeof control.bytes;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = static_cast<int>(interface_index);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
}

std::string InterfaceName(unsigned interface_index) {
    char name[IF_NAMESIZE] = {};
    if (interface_index == 0 || if_indextoname(interface_index, name) == nullptr) return {};
    return name;
}

namespace {

bool SendOnce(int fd, const TelegramBytes& bytes, const sockaddr_in& destination, unsigned interface_index) {
    iovec payload{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&destination);
    message.msg_namelen = sizeof destination;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    InterfaceControl control;
    if (interface_index != 0) SendThroughInterface(message, control, interface_index);
    return sendmsg(fd, &message, 0) == static_cast<ssize_t>(bytes.size());
}

// Sends through each of `interfaces`, or once by the routes when the list is empty.
bool Broadcast(const TelegramBytes& bytes, std::uint16_t port, const std::vector<BroadcastInterface>& interfaces) {
    UniqueFd socket_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket_fd.Valid()) return false;
    const int on = 1;
    setsockopt(socket_fd.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    destination.sin_addr.s_addr = htonl(INADDR_BROADCAST);

    bool sent = false;
    for (const auto& interface : interfaces) {
        sent = SendOnce(socket_fd.Get(), bytes, destination, interface.index) || sent;
    }
    if (interfaces.empty()) sent = SendOnce(socket_fd.Get(), bytes, destination, 0);
    return sent;
}

}  // namespace

bool SendTelegramToPort(const TelegramBytes* telegram, std::uint16_t port) {
    const TelegramBytes query = QueryTelegram();
    return Broadcast(telegram != nullptr ? *telegram : query, port, ListBroadcastInterfaces());
}

bool SendTelegramThrough(const TelegramBytes& telegram, unsigned interface_index, std::uint16_t port) {
    auto interfaces = ListBroadcastInterfaces();
    const auto device_side = std::find_if(interfaces.begin(), interfaces.end(), [&](const BroadcastInterface& interface) {
        return interface.index == interface_index;
    });
    if (device_side != interfaces.end()) interfaces = {*device_side};
    return Broadcast(telegram, port, interfaces);
}

bool SendTelegram(const TelegramBytes* telegram) { return SendTelegramToPort(telegram, DISCOVERY_PORT); }

namespace {

bool BindAnyAddress(int fd, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    return bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

UniqueFd BindUdpPort(std::uint16_t port) {
    UniqueFd socket_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket_fd.Valid() || !BindAnyAddress(socket_fd.Get(), port)) return {};
    return socket_fd;
}

UniqueFd OpenReceiveSocket(std::uint16_t port, int buffer_bytes) {
    UniqueFd socket_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket_fd.Valid()) return {};
    const int on = 1;
    setsockopt(socket_fd.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    setsockopt(socket_fd.Get(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    setsockopt(socket_fd.Get(), SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
    // A query reaches every device at once; their replies arrive in one
    // burst that the default buffer (about 256 replies) cannot hold.
    setsockopt(socket_fd.Get(), SOL_SOCKET, SO_RCVBUF, &buffer_bytes, sizeof buffer_bytes);
    int granted = 0;
    socklen_t length = sizeof granted;
    if (getsockopt(socket_fd.Get(), SOL_SOCKET, SO_RCVBUF, &granted, &length) == 0 && granted < buffer_bytes) {
        // Allowed past net.core.rmem_max only with CAP_NET_ADMIN; fails harmlessly otherwise.
        setsockopt(socket_fd.Get(), SOL_SOCKET, SO_RCVBUFFORCE, &buffer_bytes, sizeof buffer_bytes);
    }
    if (!BindAnyAddress(socket_fd.Get(), port)) return {};
    return socket_fd;
}

}  // namespace plim
