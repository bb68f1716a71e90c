#include "discovery/port_owner.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace plim {
namespace {

namespace fs = std::filesystem;

// Socket inodes of the lines of a /proc/net/udp-style table whose local
// address ends in `port` (hex, as the kernel writes it).
void CollectInodes(const std::string& table, std::uint16_t port, std::vector<std::string>& inodes) {
    std::ifstream file(table);
    std::string line;
    std::getline(file, line);  // headings
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode)) {
            continue;
        }
        const auto colon = local.rfind(':');
        if (colon == std::string::npos) continue;
        char* end = nullptr;
        const unsigned long local_port = std::strtoul(local.c_str() + colon + 1, &end, 16);
        if (*end == '\0' && local_port == port && inode != "0") inodes.push_back(inode);
    }
}

std::string FirstLine(const fs::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

}  // namespace

PortOwner FindUdpPortOwner(std::uint16_t port, const std::string& proc) {
    PortOwner owner;
    std::vector<std::string> inodes;
    CollectInodes(proc + "/net/udp", port, inodes);
    CollectInodes(proc + "/net/udp6", port, inodes);
    if (inodes.empty()) return owner;
    owner.held = true;

    std::vector<std::string> links;
    links.reserve(inodes.size());
    for (const std::string& inode : inodes) links.push_back("socket:[" + inode + "]");

    // A process may end while it is looked at: every step takes an error
    // code instead of throwing, and what can't be read is skipped (another
    // user's process, one that is gone).
    std::error_code error;
    for (fs::directory_iterator process(proc, error), end; !error && process != end; process.increment(error)) {
        const std::string name = process->path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        std::error_code unreadable;
        for (fs::directory_iterator fd(process->path() / "fd", unreadable); !unreadable && fd != end;
             fd.increment(unreadable)) {
            std::error_code gone;
            const std::string target = fs::read_symlink(fd->path(), gone).string();
            if (gone || std::find(links.begin(), links.end(), target) == links.end()) continue;
            owner.program = FirstLine(process->path() / "comm");
            owner.pid = static_cast<int>(std::strtol(name.c_str(), nullptr, 10));
            if (!owner.program.empty()) return owner;
        }
    }
    return owner;
}

}  // namespace plim
