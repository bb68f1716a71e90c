#include "tools/common/lab_network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace plim::tools {

bool InLabRange(std::uint32_t host_order) { return (host_order & 0xFFFE0000u) == 0xC6120000u; }
bool IsLoopback(std::uint32_t host_order) { return (host_order >> 24) == 127; }

std::optional<std::string> ForeignInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::string("(the interfaces can't be listed)");
    std::optional<std::string> foreign;
    for (const ifaddrs* entry = list; entry != nullptr && !foreign; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        const in_addr wire = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        if (InLabRange(ntohl(wire.s_addr)) || IsLoopback(ntohl(wire.s_addr))) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &wire, text, sizeof text);
        foreign = std::string(entry->ifa_name) + " " + text;
    }
    freeifaddrs(list);
    return foreign;
}

}  // namespace plim::tools
