// Who holds a UDP port in this network namespace, so that the user can be
// told which program keeps the receiver from listening.
#pragma once

#include <cstdint>
#include <string>

namespace plim {

struct PortOwner {
    bool held = false;    // some IPv4 or IPv6 UDP socket is bound to the port
    std::string program;  // its program's name, when /proc shows it
    int pid = 0;          // with the name, its process id
};

// Reads /proc/net/udp and udp6 for a socket on `port`, then the open files
// of the processes for that socket. An ordinary user sees only the files of
// their own processes, so another user's program stays nameless (`held`
// alone). `proc` is the /proc folder, for tests.
PortOwner FindUdpPortOwner(std::uint16_t port, const std::string& proc = "/proc");

}  // namespace plim
