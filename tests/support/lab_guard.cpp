/*
 * Decides whether a test program may run where it was started, from two environment variables, the
 * process's network namespace and its interface addresses. The checks run in a fixed order and the
 * first that fails supplies the reason. RequireLab prints that reason and ends the program with
 * exit status 3.
 */
#include "tests/support/lab_guard.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace plim::test {

bool InsideLab(std::string* why) {
    const char* lab = std::getenv("PLIM_LAB");
    if (lab == nullptr || *lab == '\0') {
        *why = "PLIM_LAB is not set: run this test through scripts/lab";
        return false;
    }
    struct stat own {};
    if (stat("/proc/self/ns/net", &own) != 0) {
        *why = "cannot read this process's network namespace";
        return false;
    }
    const char* host = std::getenv("PLIM_LAB_HOST_NETNS");
    // A namespace is identified by the inode number of its /proc entry, compared here as decimal
    // text. An unset variable counts as a refusal, since nothing then shows that the namespace
    // differs.
    if (host == nullptr || std::to_string(own.st_ino) == host) {
        *why = "still in the network namespace that the lab was started from";
        return false;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        *why = "cannot list the network interfaces";
        return false;
    }
    bool clean = true;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        const auto address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        const bool loopback = (address >> 24) == 127;
        const bool lab_range = (address & 0xFFFE0000u) == 0xC6120000u;  // 198.18.0.0/15
        if (!loopback && !lab_range) {
            *why = std::string("interface ") + entry->ifa_name + " has an address outside 198.18.0.0/15";
            clean = false;
            break;
        }
    }
    freeifaddrs(list);
    return clean;
}

void RequireLab() {
    std::string why;
    if (!InsideLab(&why)) {
        std::fprintf(stderr, "refusing to run outside the network lab: %s\n", why.c_str());
        std::exit(3);
    }
}

}  // namespace plim::test
