// plim-lab-send: sends one datagram from inside the lab, for tests that need
// a sender in another namespace or on a chosen source port.
//   plim-lab-send [--from-port P] DESTINATION PORT HEX
// DESTINATION is "broadcast" (255.255.255.255) or an address in
// 198.18.0.0/15 or 127.0.0.0/8; HEX the bytes of the datagram (may be empty).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "discovery/unique_fd.h"
#include "tools/common/lab_guard.h"

namespace {

// Returns the exit status so that main can return the call itself. 2 means bad arguments, 1 a
// failed socket call and 3 a refused destination.
int Usage() {
    std::fprintf(stderr, "usage: plim-lab-send [--from-port P] DESTINATION PORT HEX\n");
    return 2;
}

// Appends one byte for every two digits: "0a2b" gives 0x0a and 0x2b. Empty text succeeds and adds
// nothing. On failure the bytes read so far stay in the vector, so the caller must not use it.
bool FromHex(const std::string& text, std::vector<unsigned char>& bytes) {
    if (text.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        // strtol stops at the first character it can't use; in "1g" that is the g, not the end of
        // the pair.
        if (*end != '\0') return false;
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    plim::tools::RequireLab();
    int arg = 1;
    long from_port = 0;
    // The option is recognised only in first place. Skipping it here lets the rest be read by
    // position either way.
    if (arg + 1 < argc && std::strcmp(argv[arg], "--from-port") == 0) {
        from_port = std::strtol(argv[arg + 1], nullptr, 10);
        arg += 2;
    }
    // Two arguments are enough: without HEX the datagram is empty.
    if (argc - arg != 3 && argc - arg != 2) return Usage();
    const std::string destination_text = argv[arg];
    const long port = std::strtol(argv[arg + 1], nullptr, 10);
    std::vector<unsigned char> bytes;
    if (argc - arg == 3 && !FromHex(argv[arg + 2], bytes)) return Usage();

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(static_cast<std::uint16_t>(port));
    if (destination_text == "broadcast") {
        destination.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    } else if (inet_pton(AF_INET, destination_text.c_str(), &destination.sin_addr) != 1) {
        return Usage();
    }
    const auto host_order = ntohl(destination.sin_addr.s_addr);
    const bool allowed = host_order == INADDR_BROADCAST || (host_order >> 24) == 127 ||
                         (host_order & 0xFFFE0000u) == 0xC6120000u;
    if (!allowed) {
        std::fprintf(stderr, "plim-lab-send: refusing %s: not a lab address\n", destination_text.c_str());
        return 3;
    }

    plim::UniqueFd socket_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket_fd.Valid()) return 1;
    const int on = 1;
    // Without this option the system refuses a send to the broadcast address.
    setsockopt(socket_fd.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (from_port != 0) {
        // Has to be set before bind to have any effect on it. With no port chosen, the bind is
        // skipped and the system picks a source port at the send.
        setsockopt(socket_fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        source.sin_port = htons(static_cast<std::uint16_t>(from_port));
        if (bind(socket_fd.Get(), reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0) {
            std::perror("plim-lab-send: bind");
            return 1;
        }
    }
    // An empty datagram is sent too: sendto then returns 0, which equals the size and counts as
    // success.
    if (sendto(socket_fd.Get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&destination),
               sizeof destination) != static_cast<ssize_t>(bytes.size())) {
        std::perror("plim-lab-send: sendto");
        return 1;
    }
    return 0;
}
