// What differs between the systems the program runs on: starting the
// socket layer, its UDP sockets, waking the receiver to stop, the network
// interfaces with their addresses, who holds a port, naming a thread, and
// the few things around them that the system does its own way (the words
// for an error, the local time, writing a file whole, the program's own
// folder and arguments, text on a console). Everything else in the program
// is the same on every system. This header is implemented once per system:
// platform_linux.cpp on Linux, platform_windows.cpp on Windows.
//
// A failure comes back as a std::error_code of std::system_category(), so
// that the system's own error number (errno; WSAGetLastError() or
// GetLastError() on Windows) stays with it; ErrorText() says it in words.
//
// Threads: a ReceiveSocket is made, bound and read by one thread (the
// receiver's); Wake() may be called from any other thread while it lives.
// Every free function keeps no state and may run on any thread.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "discovery/telegram.h"

namespace plim {

// The systems, for the few texts that name a thing of the system's own
// (its firewall, the command that shows who holds a port).
enum class System { LINUX, WINDOWS };
System ThisSystem();

// Starts the socket layer, which must run while any socket is used: on
// Windows, Windows Sockets 2.2 (the receiver waits and reads with calls
// that 1.1 lacks); nothing on Linux. Each start that succeeded is matched
// by one StopSocketLayer().
std::error_code StartSocketLayer();
void StopSocketLayer();

// The socket layer for as long as it lives.
class SocketLayer {
public:
    SocketLayer() : m_error(StartSocketLayer()) {}
    ~SocketLayer() {
        if (!m_error) StopSocketLayer();
    }
    SocketLayer(const SocketLayer&) = delete;
    SocketLayer& operator=(const SocketLayer&) = delete;
    // Why it did not start; empty when it runs.
    const std::error_code& Error() const { return m_error; }

private:
    std::error_code m_error;
};

// The error in words, in UTF-8 and in the system's language. (On Windows
// message() of a system error gives the text in the ANSI code page.)
std::string ErrorText(const std::error_code& error);

// Makes ErrorText() speak the user's language, without changing how
// numbers are written or read. (The windows set the whole locale.)
void UseUserLanguageForErrorTexts();

// True when `error` says that another socket holds the address and port.
bool IsAddressInUse(const std::error_code& error);

// One IPv4 address of one network interface.
struct InterfaceAddress {
    std::string name;    // the interface's name ("eth0")
    unsigned index = 0;  // the system's index for it, as a datagram's arrival interface is named
    bool up = false;         // switched on (Linux IFF_UP; Windows: its administrative state)
    bool running = false;    // with a carrier as well: a cable in, a link to a switch (IFF_RUNNING; media state)
    bool broadcast = false;  // it can send broadcasts
    bool loopback = false;
    WireIp address = 0;
    WireIp mask = 0;

    // Field by field, so that two listings can be sorted and compared.
    // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy takes the defaulted comparison's 0 for a pointer
    auto operator<=>(const InterfaceAddress&) const = default;
};

// Every IPv4 address of every interface, an interface with several once for
// each, also of interfaces that are down or have no carrier; empty with the
// reason in `error` when the system can't list them. An interface without
// an IPv4 address is not listed.
std::vector<InterfaceAddress> ListInterfaceAddresses(std::error_code& error);

// The name of the interface with index `index` ("eth0"), or an empty text
// when no interface has it (any more). 0 is never an interface's index.
std::string InterfaceName(unsigned index);

// Sends `datagram` to 255.255.255.255:`port` from a fresh socket with
// broadcasts allowed and an ephemeral source port: once through each
// interface in `interfaces` whatever the routes say, an index of 0 meaning
// "by the routes". The outcome of each send in the order of `interfaces`
// (an empty error: it went out); the socket's error when no socket can be
// had.
std::vector<std::error_code> SendBroadcasts(std::span<const std::uint8_t> datagram, std::uint16_t port,
                                            std::span<const unsigned> interfaces);

// The most of a datagram the receiver reads: a reply is 43 bytes, whatever
// follows is cut.
inline constexpr std::size_t RECV_BUFFER_SIZE = 1500;

// One datagram read by a ReceiveSocket: its bytes, valid until the next
// Read(), and the interface it arrived on (0 when not known).
struct Datagram {
    std::span<const std::uint8_t> bytes;
    unsigned interface_index = 0;
};

// What a drop counter counts.
enum class DropScope {
    // Exactly the datagrams this socket's full buffer dropped (Linux).
    SOCKET,
    // The whole system's UDP datagrams that were discarded although a socket
    // had their port open, whatever the socket: never fewer than this
    // socket's drops, often more (Windows).
    SYSTEM,
};

// A drop counter as read: it only grows, wrapping at 2^32.
struct DropReading {
    std::uint32_t counter = 0;
    DropScope scope = DropScope::SOCKET;

    bool operator==(const DropReading&) const = default;
};

// The receiver's socket, and the signal that wakes the receiver to stop.
class ReceiveSocket {
public:
    // Read() hands over at most this many datagrams at a time.
    static constexpr std::size_t BATCH = 64;

    enum class Event {
        DATAGRAMS,      // datagrams wait
        SOCKET_FAULT,   // the socket reports an error (perhaps with datagrams waiting)
        CARDS_CHANGED,  // ListInterfaceAddresses() says something else than at the last such event
        STOP,           // Wake() was called
        FAILED,         // waiting itself failed, for the reason Wait() gives
    };

    // Fewer than BATCH datagrams: nothing more waited, or reading failed.
    struct Batch {
        std::span<const Datagram> datagrams;
        std::error_code error;
    };

    virtual ~ReceiveSocket() = default;

    // Binds a UDP socket to 0.0.0.0:`port` that hears broadcasts, the arrival
    // interface of each datagram reported, with a receive buffer of
    // `buffer_bytes` asked for (the system may grant less), and starts
    // watching the network cards. The error of the socket, of an option that
    // it cannot do without (the arrival interface: without it a set telegram
    // could not be kept on its device's card) or of the bind otherwise;
    // once only.
    virtual std::error_code Bind(std::uint16_t port, int buffer_bytes) = 0;
    // The receive buffer the system granted, as it reports it (Linux counts
    // its own bookkeeping in and reports twice what it allows for data); 0
    // before Bind or when the system does not say.
    virtual int GrantedBufferBytes() const = 0;

    // Blocks until one of the events; STOP before any other. With FAILED,
    // `error` says why; otherwise it is left empty.
    virtual Event Wait(std::error_code& error) = 0;
    // Blocks for at most `milliseconds`; true when Wake() was called.
    virtual bool WaitForStop(int milliseconds) = 0;
    // Reads what waits without blocking, at most BATCH datagrams.
    virtual Batch Read() = 0;
    // The system's count of datagrams dropped because a receive buffer was
    // full, this socket's own where the system keeps one (from 0 at the
    // bind); none when nothing can be read.
    virtual std::optional<DropReading> DropCounter() const = 0;

    // Makes Wait() and WaitForStop() return, now and ever after. Any thread.
    virtual void Wake() = 0;
};

// A receive socket with its stop signal made, nothing bound yet; null with
// the reason in `error` when the system refuses.
std::unique_ptr<ReceiveSocket> MakeReceiveSocket(std::error_code& error);

// Who holds a UDP port, so that the user can be told which program keeps
// the receiver from listening.
struct PortOwner {
    bool held = false;    // some IPv4 or IPv6 UDP socket is bound to the port
    std::string program;  // its program's name, when the system shows it
    int pid = 0;          // with the name, its process id
};

// An ordinary user may not see another user's processes: their program
// then stays nameless (`held` alone).
PortOwner FindUdpPortOwner(std::uint16_t port);

// Names the calling thread for debuggers and process lists (at most 15
// characters are kept).
void NameThisThread(const char* name);

// The local time of `wall`.
std::tm LocalTime(std::time_t wall);

// Writes `contents` to `path` through a temporary file in the same folder
// that then replaces `path`, so that `path` is either left as it was or
// holds all of `contents`, also when the program or the system stops
// halfway. A new file is an ordinary one of the user's. The error of the
// step that failed otherwise; nothing is left behind then.
std::error_code WriteFileWhole(const std::filesystem::path& path, std::string_view contents);

// True when `path` is an existing file that its owner marked as not to be
// written (no write permission on Linux, also for root; the read-only
// attribute on Windows), or that the calling user may not write.
bool IsReadOnlyFile(const std::filesystem::path& path);

// The folder of the running program's executable; empty when the system
// does not say.
std::filesystem::path ProgramFolder();

// The program's arguments (without its name) in UTF-8, as the user typed
// them; `argv` of main() on Windows holds them in the ANSI code page, which
// loses what that lacks.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// True when the standard output leads somewhere (a terminal, console, pipe
// or file): not so for a window program started on Windows.
bool StandardOutputIsOpen();

// Makes the UTF-8 text that std::cout and std::cerr are given reach a
// console as the characters it encodes (a Windows console would show the
// bytes in its own code page); to a pipe or a file it goes byte for byte,
// lines ending in \n (not \r\n) as on Linux. For console programs, first
// thing in main().
void WriteUtf8ToConsole();

}  // namespace plim
