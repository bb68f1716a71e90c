/*
 * Looks for the first interface address that is neither loopback nor in the lab range.
 */
#include "tools/common/lab_network.h"

#include <arpa/inet.h>

#include "discovery/address_text.h"
#include "discovery/platform.h"

namespace plim::tools {

bool InLabRange(std::uint32_t host_order) { return (host_order & 0xFFFE0000u) == 0xC6120000u; }
bool IsLoopback(std::uint32_t host_order) { return (host_order >> 24) == 127; }

std::optional<std::string> ForeignInterface() {
    std::error_code unlisted;
    const auto addresses = ListInterfaceAddresses(unlisted);
    // A failed listing is reported like a foreign interface, so InsideLab refuses instead of
    // passing unchecked.
    if (unlisted) return std::string("(the interfaces can't be listed)");
    for (const InterfaceAddress& address : addresses) {
        const std::uint32_t host_order = ntohl(address.address);
        if (!InLabRange(host_order) && !IsLoopback(host_order)) return address.name + " " + FormatIp(address.address);
    }
    return std::nullopt;
}

}  // namespace plim::tools
