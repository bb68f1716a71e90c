// platform.h (and platform_linux.h) on Linux: BSD sockets, an eventfd to
// wake the receiver, getifaddrs and a routing netlink socket for the cards,
// /proc for who holds a port.
#include "discovery/platform_linux.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <net/if.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace plim {
namespace {

// Call this directly after the call that failed: any library call in between may overwrite errno.
std::error_code LastError() { return {errno, std::system_category()}; }

// SOCK_CLOEXEC keeps the descriptor from being inherited by a program started with exec.
OpenedFd NewUdpSocket() {
    UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) return {UniqueFd(), LastError()};
    return {std::move(fd), {}};
}

// An error already in `opened` passes through without a bind, so callers can chain this onto
// opening the socket and still get the first error.
OpenedFd Bound(OpenedFd opened, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!opened.error && bind(opened.fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {UniqueFd(), LastError()};
    }
    return opened;
}

// The cards as ListInterfaceAddresses gives them, in an order of their own,
// to be compared with an earlier listing; none when they can't be listed.
std::vector<InterfaceAddress> SortedCards() {
    std::error_code unlisted;
    std::vector<InterfaceAddress> cards = ListInterfaceAddresses(unlisted);
    std::sort(cards.begin(), cards.end());
    return cards;
}

// A routing netlink socket that becomes readable when a card's flags (up,
// carrier) or its IPv4 addresses change; an invalid one when the system
// refuses, and changes then go unnoticed.
UniqueFd WatchCards() {
    UniqueFd fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
    if (!fd.Valid()) return fd;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return UniqueFd();
    return fd;
}

class LinuxReceiveSocket final : public ReceiveSocket {
public:
    explicit LinuxReceiveSocket(UniqueFd wake) : m_wake(std::move(wake)) {}

    std::error_code Bind(std::uint16_t port, int buffer_bytes) override {
        OpenedFd opened = OpenReceiveSocket(port, buffer_bytes);
        if (opened.error) return opened.error;
        m_socket = std::move(opened.fd);
        int granted = 0;
        socklen_t length = sizeof granted;
        if (getsockopt(m_socket.Get(), SOL_SOCKET, SO_RCVBUF, &granted, &length) == 0) m_granted = granted;
        // Watching first, then listing: a change in between is told, not lost.
        m_cards = WatchCards();
        m_known_cards = SortedCards();
        return {};
    }

    int GrantedBufferBytes() const override { return m_granted; }

    Event Wait(std::error_code& error) override {
        error.clear();
        for (;;) {
            // poll() passes over the card watch's -1 when there is none.
            std::array<pollfd, 3> watched = {
                {{m_socket.Get(), POLLIN, 0}, {m_wake.Get(), POLLIN, 0}, {m_cards.Get(), POLLIN, 0}}};
            int ready = 0;
            do {
                ready = poll(watched.data(), watched.size(), -1);
            } while (ready < 0 && errno == EINTR);
            if (watched[1].revents != 0) return Event::STOP;
            if (ready < 0) {
                error = LastError();
                return Event::FAILED;
            }
            if (watched[2].revents != 0 && CardsChanged()) return Event::CARDS_CHANGED;
            if (watched[0].revents != 0) {
                return (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 ? Event::SOCKET_FAULT
                                                                                   : Event::DATAGRAMS;
            }
            // Only the card watch woke it, for nothing that the list shows.
        }
    }

    // False after the timeout, but also when a signal ends the poll early: it does not prove that
    // the whole time has passed.
    bool WaitForStop(int milliseconds) override {
        pollfd wake{m_wake.Get(), POLLIN, 0};
        return poll(&wake, 1, milliseconds) > 0;
    }

    Batch Read() override { return m_reader.Read(m_socket.Get()); }

    // Read after each wake-up's reading, the socket's own count says all that
    // a control message with each datagram (SO_RXQ_OVFL) would.
    std::optional<DropReading> DropCounter() const override {
        const auto counter = SocketDropCounter(m_socket.Get());
        if (!counter) return std::nullopt;
        return DropReading{*counter, DropScope::SOCKET};
    }

    // Nothing in this class reads the eventfd, so its counter stays above zero after the first
    // call and each later poll on it returns at once. That is what makes a stop permanent.
    void Wake() override {
        const std::uint64_t one = 1;
        // The eventfd counter cannot overflow from one write; the result needs no check.
        [[maybe_unused]] const auto written = ::write(m_wake.Get(), &one, sizeof one);
    }

private:
    // Takes every message that waits on the card watch (one change of a card
    // brings several), then compares the cards with the last listing: what
    // the messages were about (a wireless scan, a card the list leaves out)
    // needs no telling.
    bool CardsChanged() {
        alignas(nlmsghdr) std::array<char, 8192> message{};
        for (;;) {
            const ssize_t received = recv(m_cards.Get(), message.data(), message.size(), MSG_DONTWAIT);
            if (received > 0 || (received < 0 && errno == EINTR)) continue;
            // ENOBUFS: messages were lost as the socket's buffer overflowed; the
            // listing below says what they would have.
            if (received < 0 && errno == ENOBUFS) continue;
            if (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK) m_cards.Reset();  // it would wake every wait
            break;
        }
        std::vector<InterfaceAddress> cards = SortedCards();
        if (cards == m_known_cards) return false;
        m_known_cards = std::move(cards);
        return true;
    }

    UniqueFd m_wake;  // eventfd written by Wake()
    UniqueFd m_socket;
    UniqueFd m_cards;  // the routing netlink socket
    std::vector<InterfaceAddress> m_known_cards;
    int m_granted = 0;
    BatchReader m_reader;
};

// Walks the control messages the kernel attached to one received datagram. The header must be as
// the receive call left it, since msg_controllen then tells how much of the buffer is filled.
unsigned ArrivalInterface(msghdr& header) {
    for (cmsghdr* control = CMSG_FIRSTHDR(&header); control != nullptr; control = CMSG_NXTHDR(&header, control)) {
        if (control->cmsg_level == IPPROTO_IP && control->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            // Copied out because CMSG_DATA does not promise the alignment that in_pktinfo needs.
            std::memcpy(&info, CMSG_DATA(control), sizeof info);
            return static_cast<unsigned>(info.ipi_ifindex);
        }
    }
    return 0;
}

// Socket inodes of the lines of a /proc/net/udp-style table whose local
// address ends in `port` (hex, as the kernel writes it).
void CollectInodes(const std::string& table, std::uint16_t port, std::vector<std::string>& inodes) {
    std::ifstream file(table);
    std::string line;
    std::getline(file, line);  // headings
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        // The two queue sizes are joined by a colon, and so are the timer and its expiry, so each
        // pair reads as one field and the inode is the tenth. A shorter line is skipped.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode)) {
            continue;
        }
        // The port follows the last colon in both the IPv4 and the IPv6 table: 00000000:14E9 gives
        // 0x14E9, port 5353.
        const auto colon = local.rfind(':');
        if (colon == std::string::npos) continue;
        char* end = nullptr;
        const unsigned long local_port = std::strtoul(local.c_str() + colon + 1, &end, 16);
        if (*end == '\0' && local_port == port && inode != "0") inodes.push_back(inode);
    }
}

// Empty when the file cannot be opened or read, which the caller takes as "no name".
std::string FirstLine(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

}  // namespace

// The returned spans point into this object's own arrays: they last until the next Read() and no
// longer than the reader itself.
ReceiveSocket::Batch BatchReader::Read(int fd) {
    for (std::size_t i = 0; i < BATCH; ++i) {
        m_vectors[i] = {m_buffers[i].data(), m_buffers[i].size()};
        // Rebuilt before each call because recvmmsg overwrites the headers with its results. A
        // control length left from the last batch would shrink the room for the next one's control
        // messages.
        m_messages[i] = {};
        m_messages[i].msg_hdr.msg_iov = &m_vectors[i];
        m_messages[i].msg_hdr.msg_iovlen = 1;
        m_messages[i].msg_hdr.msg_control = m_controls[i].bytes;
        m_messages[i].msg_hdr.msg_controllen = sizeof m_controls[i].bytes;
    }
    int count = 0;
    do {
        count = recvmmsg(fd, m_messages.data(), BATCH, MSG_DONTWAIT, nullptr);
    } while (count < 0 && errno == EINTR);
    // EAGAIN only means that nothing waited, so it comes back as an empty batch without an error.
    if (count < 0) return {{}, errno == EAGAIN || errno == EWOULDBLOCK ? std::error_code() : LastError()};
    const auto read = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < read; ++i) {
        // msg_len is the number of bytes stored, so a datagram of 1,600 bytes shows up as its
        // first 1,500.
        m_datagrams[i] = {std::span<const std::uint8_t>(m_buffers[i].data(), m_messages[i].msg_len),
                          ArrivalInterface(m_messages[i].msg_hdr)};
    }
    return {std::span<const Datagram>(m_datagrams.data(), read), {}};
}

std::optional<std::uint32_t> SocketDropCounter(int fd) {
    std::array<std::uint32_t, SK_MEMINFO_VARS> memory{};
    socklen_t length = sizeof memory;
    // The kernel sets `length` to what it filled in. The drop count sits at index 8, so at least
    // 36 bytes must have come back; with fewer, the zero in the array would pass for a real count.
    if (getsockopt(fd, SOL_SOCKET, SO_MEMINFO, memory.data(), &length) != 0 ||
        length < (SK_MEMINFO_DROPS + 1) * sizeof(std::uint32_t)) {
        return std::nullopt;
    }
    return memory[SK_MEMINFO_DROPS];
}

System ThisSystem() { return System::LINUX; }

// BSD sockets need no start.
std::error_code StartSocketLayer() { return {}; }
void StopSocketLayer() {}

std::string ErrorText(const std::error_code& error) { return error.message(); }

// strerror() follows LC_MESSAGES.
void UseUserLanguageForErrorTexts() { std::setlocale(LC_MESSAGES, ""); }

// Comparing with std::errc goes through the category's mapping, so the system's EADDRINUSE matches
// the portable condition.
bool IsAddressInUse(const std::error_code& error) { return error == std::errc::address_in_use; }

std::vector<InterfaceAddress> ListInterfaceAddresses(std::error_code& error) {
    std::vector<InterfaceAddress> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        error = LastError();
        return found;
    }
    error.clear();
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        sockaddr_in address{};
        sockaddr_in mask{};
        std::memcpy(&address, entry->ifa_addr, sizeof address);
        if (entry->ifa_netmask != nullptr) std::memcpy(&mask, entry->ifa_netmask, sizeof mask);
        const unsigned flags = entry->ifa_flags;
        // s_addr holds the bytes as they lie on the wire, as WireIp does.
        found.push_back({entry->ifa_name, if_nametoindex(entry->ifa_name), (flags & IFF_UP) != 0,
                         (flags & IFF_RUNNING) != 0, (flags & IFF_BROADCAST) != 0, (flags & IFF_LOOPBACK) != 0,
                         address.sin_addr.s_addr, mask.sin_addr.s_addr});
    }
    freeifaddrs(list);
    return found;
}

std::string InterfaceName(unsigned index) {
    char name[IF_NAMESIZE] = {};
    if (index == 0 || if_indextoname(index, name) == nullptr) return {};
    return name;
}

// `message` only points at `control`, so `control` must live, unmoved, until sendmsg has returned.
void SendThroughInterface(msghdr& message, InterfaceControl& control, unsigned interface_index) {
    control = {};
    message.msg_control = control.bytes;
    // The buffer and its length must be set before CMSG_FIRSTHDR, which returns null when the
    // length has no room for a header.
    message.msg_controllen = sizeof control.bytes;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    // The other fields stay zero, which leaves the choice of source address to the kernel.
    in_pktinfo info{};
    info.ipi_ifindex = static_cast<int>(interface_index);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
}

std::vector<std::error_code> SendBroadcasts(std::span<const std::uint8_t> datagram, std::uint16_t port,
                                            std::span<const unsigned> interfaces) {
    const OpenedFd opened = NewUdpSocket();
    if (opened.error) return std::vector<std::error_code>(interfaces.size(), opened.error);
    const int on = 1;
    if (setsockopt(opened.fd.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        return std::vector<std::error_code>(interfaces.size(), LastError());
    }

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    destination.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    std::vector<std::error_code> outcomes;
    for (const unsigned interface_index : interfaces) {
        iovec payload{const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
        msghdr message{};
        message.msg_name = &destination;
        message.msg_namelen = sizeof destination;
        message.msg_iov = &payload;
        message.msg_iovlen = 1;
        InterfaceControl control;
        if (interface_index != 0) SendThroughInterface(message, control, interface_index);
        const ssize_t sent = sendmsg(opened.fd.Get(), &message, 0);
        outcomes.push_back(sent == static_cast<ssize_t>(datagram.size()) ? std::error_code()
                           : sent < 0                                   ? LastError()
                                                                        : std::make_error_code(std::errc::message_size));
    }
    return outcomes;
}

OpenedFd BindUdpPort(std::uint16_t port) { return Bound(NewUdpSocket(), port); }

OpenedFd OpenReceiveSocket(std::uint16_t port, int buffer_bytes) {
    OpenedFd opened = NewUdpSocket();
    if (opened.error) return opened;
    const int fd = opened.fd.Get();
    // The kernel hands broadcasts to every socket bound to their port; this
    // one sends nothing, so it needs no SO_BROADCAST. Without the arrival
    // interface no reply could name its card.
    const int on = 1;
    if (setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0) return {UniqueFd(), LastError()};
    // A query reaches every device at once; their replies arrive in one
    // burst that the default buffer (about 256 replies) cannot hold. Less
    // than asked for is no failure: the granted size says what there is.
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer_bytes, sizeof buffer_bytes);
    int granted = 0;
    socklen_t length = sizeof granted;
    if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &length) == 0 && granted < buffer_bytes) {
        // Allowed past net.core.rmem_max only with CAP_NET_ADMIN; fails harmlessly otherwise.
        setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer_bytes, sizeof buffer_bytes);
    }
    return Bound(std::move(opened), port);
}

std::unique_ptr<ReceiveSocket> MakeReceiveSocket(std::error_code& error) {
    // Non-blocking, so that the write in Wake() can never hold up its caller.
    UniqueFd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.Valid()) {
        error = LastError();
        return nullptr;
    }
    error.clear();
    return std::make_unique<LinuxReceiveSocket>(std::move(wake));
}

PortOwner FindUdpPortOwner(std::uint16_t port) { return FindUdpPortOwner(port, "/proc"); }

// Goes from port to socket inodes, then from inodes to the process with such a socket among its
// open files. The result is not held, held without a name, or held with program and process id.
PortOwner FindUdpPortOwner(std::uint16_t port, const std::string& proc) {
    namespace fs = std::filesystem;
    PortOwner owner;
    std::vector<std::string> inodes;
    CollectInodes(proc + "/net/udp", port, inodes);
    // An IPv6 socket can take the port for IPv4 as well, and it is listed only in this table.
    CollectInodes(proc + "/net/udp6", port, inodes);
    if (inodes.empty()) return owner;
    owner.held = true;

    std::vector<std::string> links;
    links.reserve(inodes.size());
    // The same text that a socket's link in /proc/<pid>/fd reads as, for example socket:[48213]
    // for inode 48213.
    for (const std::string& inode : inodes) links.push_back("socket:[" + inode + "]");

    // A process may end while it is looked at: every step takes an error
    // code instead of throwing, and what can't be read is skipped (another
    // user's process, one that is gone).
    std::error_code error;
    for (fs::directory_iterator process(proc, error), end; !error && process != end; process.increment(error)) {
        const std::string name = process->path().filename().string();
        // Only folders named by digits are processes; this passes over entries such as "self" and
        // "net".
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        // Kept apart from `error`, so that one process whose files can't be listed does not end
        // the walk over the others.
        std::error_code unreadable;
        for (fs::directory_iterator fd(process->path() / "fd", unreadable); !unreadable && fd != end;
             fd.increment(unreadable)) {
            std::error_code gone;
            const std::string target = fs::read_symlink(fd->path(), gone).string();
            if (gone || std::find(links.begin(), links.end(), target) == links.end()) continue;
            owner.program = FirstLine(process->path() / "comm");
            owner.pid = static_cast<int>(std::strtol(name.c_str(), nullptr, 10));
            // Without a readable name the search goes on, as another process may share the same
            // socket, for example one inherited from its parent.
            if (!owner.program.empty()) return owner;
        }
    }
    return owner;
}

void NameThisThread(const char* name) {
    // Shown by top -H, ps -L and gdb.
    char kept[16] = {};
    // Linux rejects a longer name outright instead of cutting it. "receiver-thread-1" is kept as
    // "receiver-thread", and the last byte of `kept` stays zero to end the text.
    std::strncpy(kept, name, sizeof kept - 1);
    pthread_setname_np(pthread_self(), kept);
}

// localtime_r fills the caller's own structure; localtime would share one between threads.
std::tm LocalTime(std::time_t wall) {
    std::tm local{};
    localtime_r(&wall, &local);
    return local;
}

// The steps run in a fixed order: create, set the mode, write, flush, close, rename. The first
// error is kept and the steps after it are skipped, except the close, which is always made.
std::error_code WriteFileWhole(const std::filesystem::path& path, std::string_view contents) {
    // Beside the target, so that the rename stays within one file system.
    std::string temporary = path.string() + ".XXXXXX";
    // mkstemp replaces the X's in place, so from here on `temporary` holds the real name that the
    // rename and the unlink need.
    UniqueFd fd(mkstemp(temporary.data()));
    if (!fd.Valid()) return LastError();
    // mkstemp makes the file private; a saved list is an ordinary file.
    const mode_t mask = umask(0);
    // The umask can be read only by setting a new one, so the old one is put back at once.
    umask(mask);
    std::error_code error;
    // With a umask of 022 this gives 0644.
    if (fchmod(fd.Get(), 0666 & ~mask) != 0) error = LastError();
    // write may take only part: if 4,096 of 10,000 bytes went out, the next round asks for the
    // remaining 5,904. Empty contents skip the loop and give an empty file.
    for (std::size_t written = 0; !error && written < contents.size();) {
        const ssize_t done = write(fd.Get(), contents.data() + written, contents.size() - written);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) error = LastError();
        if (done > 0) written += static_cast<std::size_t>(done);
    }
    // Flushed before the rename; otherwise a system crash could leave the new name on a file whose
    // data never reached the disk.
    if (!error && fsync(fd.Get()) != 0) error = LastError();
    // close() reports what the file system could not write.
    if (close(fd.Release()) != 0 && !error) error = LastError();
    // rename swaps the file in as one step, so a reader of `path` finds the old contents or the
    // new, never a mixture.
    if (!error && std::rename(temporary.c_str(), path.c_str()) != 0) error = LastError();
    if (error) unlink(temporary.c_str());
    return error;
}

bool IsReadOnlyFile(const std::filesystem::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // access() lets root write anything: the mode says what the owner meant.
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

std::filesystem::path ProgramFolder() {
    std::error_code error;
    // The kernel's link to the running executable, so the answer depends neither on the working
    // directory nor on how the program was called.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // The test also covers an argc of 0, where argv + 1 would lie beyond argv + argc.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

// Asking for the descriptor's flags changes nothing and fails when descriptor 1 is closed.
bool StandardOutputIsOpen() { return fcntl(STDOUT_FILENO, F_GETFD) != -1; }

// A terminal takes the UTF-8 bytes as they are.
void WriteUtf8ToConsole() {}

}  // namespace plim
