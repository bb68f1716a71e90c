// platform.h on Windows: Windows Sockets 2.2, a socket to wake the receiver,
// GetAdaptersAddresses and the IP helper's change notices for the network
// cards, the system's UDP statistics for drops, its UDP table for who holds
// a port.
#include "discovery/platform.h"

// winsock2.h before windows.h, which would bring the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>
#include <windows.h>
#include <iphlpapi.h>
#include <netioapi.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <streambuf>
#include <utility>

namespace plim {
namespace {

std::error_code SocketError() { return {WSAGetLastError(), std::system_category()}; }
std::error_code SystemError() { return {static_cast<int>(GetLastError()), std::system_category()}; }
std::error_code SystemError(DWORD code) { return {static_cast<int>(code), std::system_category()}; }

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

// A socket, closed once.
class UniqueSocket {
public:
    UniqueSocket() = default;
    explicit UniqueSocket(SOCKET socket) : m_socket(socket) {}
    ~UniqueSocket() { Reset(); }
    UniqueSocket(UniqueSocket&& other) noexcept : m_socket(std::exchange(other.m_socket, INVALID_SOCKET)) {}
    UniqueSocket& operator=(UniqueSocket&& other) noexcept {
        if (this != &other) {
            Reset();
            m_socket = std::exchange(other.m_socket, INVALID_SOCKET);
        }
        return *this;
    }
    UniqueSocket(const UniqueSocket&) = delete;
    UniqueSocket& operator=(const UniqueSocket&) = delete;

    SOCKET Get() const { return m_socket; }
    bool Valid() const { return m_socket != INVALID_SOCKET; }
    void Reset() {
        if (m_socket != INVALID_SOCKET) closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }

private:
    SOCKET m_socket = INVALID_SOCKET;
};

// A kernel handle (event, process, file), closed once.
class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE handle = nullptr) : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~UniqueHandle() {
        if (m_handle != nullptr) CloseHandle(m_handle);
    }
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != nullptr; }
    // Closes it now; the error of the close.
    std::error_code Close() {
        const bool closed = CloseHandle(std::exchange(m_handle, nullptr)) != 0;
        return closed ? std::error_code() : SystemError();
    }

private:
    HANDLE m_handle;
};

struct OpenedSocket {
    UniqueSocket socket;
    std::error_code error;
};

// Not inherited: a program the user starts from the window (the browser)
// must not keep the port.
OpenedSocket NewUdpSocket() {
    UniqueSocket socket(WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
    if (!socket.Valid()) return {UniqueSocket(), SocketError()};
    return {std::move(socket), {}};
}

std::error_code BindTo(SOCKET socket, ULONG address, std::uint16_t port) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = address;
    if (bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return SocketError();
    return {};
}

std::error_code SetOption(SOCKET socket, int level, int name, DWORD value) {
    if (setsockopt(socket, level, name, reinterpret_cast<const char*>(&value), sizeof value) != 0) {
        return SocketError();
    }
    return {};
}

// A loopback socket connected to itself: a byte sent on it makes it
// readable, for WSAPoll, which waits on sockets only.
OpenedSocket SelfConnectedSocket() {
    OpenedSocket opened = NewUdpSocket();
    if (!opened.error) opened.error = BindTo(opened.socket.Get(), htonl(INADDR_LOOPBACK), 0);
    sockaddr_in itself{};
    int length = sizeof itself;
    if (!opened.error && getsockname(opened.socket.Get(), reinterpret_cast<sockaddr*>(&itself), &length) != 0) {
        opened.error = SocketError();
    }
    if (!opened.error && connect(opened.socket.Get(), reinterpret_cast<const sockaddr*>(&itself), sizeof itself) != 0) {
        opened.error = SocketError();
    }
    if (opened.error) opened.socket.Reset();
    return opened;
}

// Every network card with its IPv4 addresses, as the system lists them.
class Adapters {
public:
    explicit Adapters(std::error_code& error) {
        const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
        ULONG size = 16 * 1024;
        ULONG result = ERROR_BUFFER_OVERFLOW;
        // The list may grow between the two calls.
        for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
            m_buffer.resize(size);
            result = GetAdaptersAddresses(AF_INET, flags, nullptr, First(), &size);
        }
        if (result == ERROR_NO_DATA) result = ERROR_SUCCESS;
        if (result != ERROR_SUCCESS) {
            m_buffer.clear();
            error = SystemError(result);
        } else {
            error.clear();
        }
    }

    IP_ADAPTER_ADDRESSES* First() {
        return m_buffer.empty() ? nullptr : reinterpret_cast<IP_ADAPTER_ADDRESSES*>(m_buffer.data());
    }

private:
    // 8-byte aligned, as the list's structures need.
    std::vector<ULONGLONG> m_buffer;
};

bool CanBroadcast(const IP_ADAPTER_ADDRESSES& adapter) {
    // Point-to-point links and tunnels have no broadcast address.
    switch (adapter.IfType) {
        case IF_TYPE_SOFTWARE_LOOPBACK:
        case IF_TYPE_PPP:
        case IF_TYPE_TUNNEL:
            return false;
        default:
            return true;
    }
}

struct CardState {
    bool up = false;
    bool running = false;
};

// Whether `adapter` is switched on, and whether it is connected as well.
// The interface's row says both: its administrative state, and a media
// state that says "disconnected" where the operational state may not (Wine
// keeps that "up" while the cable is out). Without the row, as the adapter
// list says: listed, so switched on.
CardState StateOf(const IP_ADAPTER_ADDRESSES& adapter) {
    MIB_IF_ROW2 row{};
    row.InterfaceIndex = adapter.IfIndex;
    if (GetIfEntry2(&row) != NO_ERROR) return {true, adapter.OperStatus == IfOperStatusUp};
    return {row.AdminStatus == NET_IF_ADMIN_STATUS_UP,
            adapter.OperStatus == IfOperStatusUp && row.OperStatus == IfOperStatusUp &&
                row.MediaConnectState != MediaConnectStateDisconnected};
}

// The cards as ListInterfaceAddresses gives them, in an order of their own,
// to be compared with an earlier listing; none when they can't be listed.
std::vector<InterfaceAddress> SortedCards() {
    std::error_code unlisted;
    std::vector<InterfaceAddress> cards = ListInterfaceAddresses(unlisted);
    std::sort(cards.begin(), cards.end());
    return cards;
}

// While it lives, the system's notices of a changed card (its state,
// carrier or settings) or IPv4 address each send a byte on `signal`. The
// callbacks run on a thread of the system's; cancelling waits for one in
// progress, so `signal` must outlive this.
class CardNotices {
public:
    explicit CardNotices(SOCKET signal) {
        const auto context = reinterpret_cast<PVOID>(signal);
        if (NotifyIpInterfaceChange(AF_INET, &CardNotices::InterfaceChanged, context, FALSE, &m_interface) != NO_ERROR) {
            m_interface = nullptr;
        }
        if (NotifyUnicastIpAddressChange(AF_INET, &CardNotices::AddressChanged, context, FALSE, &m_address) !=
            NO_ERROR) {
            m_address = nullptr;
        }
    }
    ~CardNotices() {
        if (m_interface != nullptr) CancelMibChangeNotify2(m_interface);
        if (m_address != nullptr) CancelMibChangeNotify2(m_address);
    }
    CardNotices(const CardNotices&) = delete;
    CardNotices& operator=(const CardNotices&) = delete;

private:
    static void Signal(PVOID context) {
        const char changed = 1;
        send(reinterpret_cast<SOCKET>(context), &changed, 1, 0);
    }
    static VOID NETIOAPI_API_ InterfaceChanged(PVOID context, PMIB_IPINTERFACE_ROW, MIB_NOTIFICATION_TYPE) {
        Signal(context);
    }
    static VOID NETIOAPI_API_ AddressChanged(PVOID context, PMIB_UNICASTIPADDRESS_ROW, MIB_NOTIFICATION_TYPE) {
        Signal(context);
    }

    HANDLE m_interface = nullptr;
    HANDLE m_address = nullptr;
};

// The first IPv4 address of the card with index `index` that is up; 0 when
// there is none.
ULONG AddressOfCard(unsigned index) {
    std::error_code error;
    for (const InterfaceAddress& address : ListInterfaceAddresses(error)) {
        if (address.index == index && address.up) return address.address;
    }
    return 0;
}

class WindowsReceiveSocket final : public ReceiveSocket {
public:
    WindowsReceiveSocket(UniqueSocket wake, UniqueSocket cards_signal)
        : m_wake(std::move(wake)), m_cards_signal(std::move(cards_signal)) {}

    std::error_code Bind(std::uint16_t port, int buffer_bytes) override {
        OpenedSocket opened = NewUdpSocket();
        if (opened.error) return opened.error;
        const SOCKET socket = opened.socket.Get();
        // Windows' SO_REUSEADDR would let any other program bind the port as
        // well and take the replies away; SO_EXCLUSIVEADDRUSE makes the port
        // ours alone, and a second program is told that it is in use.
        if (std::error_code error = SetOption(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, 1)) return error;
        if (std::error_code error = SetOption(socket, SOL_SOCKET, SO_BROADCAST, 1)) return error;
        // Without the arrival card no reply could name its card.
        if (std::error_code error = SetOption(socket, IPPROTO_IP, IP_PKTINFO, 1)) return error;
        // A query reaches every device at once; their replies arrive in one
        // burst. Windows grants an ordinary user the size asked for; less is
        // no failure, the granted size says what there is.
        SetOption(socket, SOL_SOCKET, SO_RCVBUF, static_cast<DWORD>(buffer_bytes));
        // An ICMP "port unreachable" for something sent from this socket
        // would otherwise fail the next receive with WSAECONNRESET (which
        // Read() passes over anyway).
        BOOL report_resets = FALSE;
        DWORD returned = 0;
        WSAIoctl(socket, SIO_UDP_CONNRESET, &report_resets, sizeof report_resets, nullptr, 0, &returned, nullptr,
                 nullptr);
        GUID recvmsg_id = WSAID_WSARECVMSG;
        if (WSAIoctl(socket, SIO_GET_EXTENSION_FUNCTION_POINTER, &recvmsg_id, sizeof recvmsg_id, &m_recvmsg,
                     sizeof m_recvmsg, &returned, nullptr, nullptr) != 0) {
            return SocketError();
        }
        // Read() drains until WSAEWOULDBLOCK.
        u_long non_blocking = 1;
        if (ioctlsocket(socket, FIONBIO, &non_blocking) != 0) return SocketError();
        if (std::error_code error = BindTo(socket, htonl(INADDR_ANY), port)) return error;
        m_socket = std::move(opened.socket);
        DWORD granted = 0;
        int length = sizeof granted;
        if (getsockopt(m_socket.Get(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&granted), &length) == 0) {
            m_granted = static_cast<int>(granted);
        }
        // Notices first, then the listing: a change in between is told, not lost.
        m_notices.emplace(m_cards_signal.Get());
        m_known_cards = SortedCards();
        m_next_card_check = Clock::now() + CARD_CHECK;
        return {};
    }

    int GrantedBufferBytes() const override { return m_granted; }

    Event Wait(std::error_code& error) override {
        error.clear();
        for (;;) {
            std::array<WSAPOLLFD, 3> watched = {{{m_socket.Get(), POLLRDNORM, 0},
                                                 {m_wake.Get(), POLLRDNORM, 0},
                                                 {m_cards_signal.Get(), POLLRDNORM, 0}}};
            const auto until_check =
                std::chrono::ceil<std::chrono::milliseconds>(m_next_card_check - Clock::now()).count();
            const int ready = WSAPoll(watched.data(), static_cast<ULONG>(watched.size()),
                                      static_cast<INT>(std::clamp<long long>(until_check, 0, CARD_CHECK.count())));
            if (watched[1].revents != 0) return Event::STOP;
            if (ready == SOCKET_ERROR) {
                error = SocketError();
                return Event::FAILED;
            }
            const bool noticed = watched[2].revents != 0;
            if (noticed) TakeCardSignals();
            if ((noticed || Clock::now() >= m_next_card_check) && CardsChanged()) return Event::CARDS_CHANGED;
            if (watched[0].revents != 0) {
                return (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 ? Event::SOCKET_FAULT
                                                                                   : Event::DATAGRAMS;
            }
        }
    }

    bool WaitForStop(int milliseconds) override {
        WSAPOLLFD wake{m_wake.Get(), POLLRDNORM, 0};
        return WSAPoll(&wake, 1, milliseconds) > 0;
    }

    Batch Read() override {
        std::size_t count = 0;
        std::error_code error;
        while (count < BATCH) {
            std::vector<std::uint8_t>& buffer = m_buffers[count];
            WSABUF payload{static_cast<ULONG>(buffer.size()), reinterpret_cast<char*>(buffer.data())};
            sockaddr_in sender{};
            alignas(WSACMSGHDR) char control[WSA_CMSG_SPACE(sizeof(IN_PKTINFO))] = {};
            WSAMSG message{};
            message.name = reinterpret_cast<sockaddr*>(&sender);
            message.namelen = sizeof sender;
            message.lpBuffers = &payload;
            message.dwBufferCount = 1;
            message.Control = {sizeof control, control};
            DWORD received = 0;
            if (m_recvmsg(m_socket.Get(), &message, &received, nullptr, nullptr) != 0) {
                const int code = WSAGetLastError();
                if (code == WSAEWOULDBLOCK) break;
                if (code == WSAECONNRESET || code == WSAENETRESET) continue;  // about something sent, not a datagram
                if (code != WSAEMSGSIZE) {
                    error = {code, std::system_category()};
                    break;
                }
                // A datagram longer than the buffer: its first part is read,
                // as on Linux.
                received = payload.len;
            }
            m_datagrams[count] = {std::span<const std::uint8_t>(buffer.data(), received), ArrivalCard(message)};
            ++count;
        }
        return {std::span<const Datagram>(m_datagrams.data(), count), error};
    }

    // Windows counts no drops per socket. Its UDP statistics count, for the
    // whole system, datagrams that could not be delivered although their
    // port was open: a full receive buffer's among them, as the statistics'
    // definition (udpInErrors) has it.
    std::optional<DropReading> DropCounter() const override {
        MIB_UDPSTATS statistics{};
        if (GetUdpStatisticsEx(&statistics, AF_INET) != NO_ERROR) return std::nullopt;
        return DropReading{statistics.dwInErrors, DropScope::SYSTEM};
    }

    // The wake socket's datagram is never read: every later wait sees it.
    void Wake() override {
        const char stop = 1;
        send(m_wake.Get(), &stop, 1, 0);
    }

private:
    using Clock = std::chrono::steady_clock;
    // How often the cards are listed and compared even without a notice:
    // where notices do not come (Wine sends none), a change is told within
    // this time.
    static constexpr std::chrono::milliseconds CARD_CHECK{1000};

    void TakeCardSignals() {
        std::array<char, 64> bytes{};
        while (recv(m_cards_signal.Get(), bytes.data(), static_cast<int>(bytes.size()), 0) > 0) {
        }
    }

    // Whether the cards differ from the last listing; a notice of a change
    // that the list does not show (a card without IPv4) needs no telling.
    bool CardsChanged() {
        m_next_card_check = Clock::now() + CARD_CHECK;
        std::vector<InterfaceAddress> cards = SortedCards();
        if (cards == m_known_cards) return false;
        m_known_cards = std::move(cards);
        return true;
    }

    static unsigned ArrivalCard(WSAMSG& message) {
        for (WSACMSGHDR* control = WSA_CMSG_FIRSTHDR(&message); control != nullptr;
             control = WSA_CMSG_NXTHDR(&message, control)) {
            if (control->cmsg_level == IPPROTO_IP && control->cmsg_type == IP_PKTINFO) {
                IN_PKTINFO info{};
                std::memcpy(&info, WSA_CMSG_DATA(control), sizeof info);
                return static_cast<unsigned>(info.ipi_ifindex);
            }
        }
        return 0;
    }

    // Self-connected loopback sockets: written by Wake(), and by the
    // system's card notices (which must go before it).
    UniqueSocket m_wake;
    UniqueSocket m_cards_signal;
    std::optional<CardNotices> m_notices;
    std::vector<InterfaceAddress> m_known_cards;
    Clock::time_point m_next_card_check = Clock::time_point::max();
    int m_granted = 0;
    UniqueSocket m_socket;
    LPFN_WSARECVMSG m_recvmsg = nullptr;
    std::array<std::vector<std::uint8_t>, BATCH> m_buffers = [] {
        std::array<std::vector<std::uint8_t>, BATCH> buffers;
        for (auto& buffer : buffers) buffer.resize(RECV_BUFFER_SIZE);
        return buffers;
    }();
    std::array<Datagram, BATCH> m_datagrams{};
};

// The file name of the program of process `pid`, when the system shows it.
std::string ProgramOfProcess(DWORD pid) {
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process.Valid()) return {};
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process.Get(), 0, path.data(), &size) != 0) {
            path.resize(size);
            const std::size_t slash = path.find_last_of(L"\\/");
            return Utf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
        path.resize(path.size() * 4);
    }
    return {};
}

// The system's table of UDP sockets with their processes, of one family.
std::vector<ULONGLONG> UdpTable(ULONG family) {
    std::vector<ULONGLONG> buffer;
    DWORD size = 0;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    for (int attempt = 0; attempt < 4 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        buffer.resize(size / sizeof(ULONGLONG) + 1);
        size = static_cast<DWORD>(buffer.size() * sizeof(ULONGLONG));
        result = GetExtendedUdpTable(buffer.data(), &size, FALSE, family, UDP_TABLE_OWNER_PID, 0);
    }
    if (result != NO_ERROR) buffer.clear();
    return buffer;
}

// The processes of the sockets bound to `port` in a table of `Table`.
template <typename Table>
void CollectOwners(ULONG family, std::uint16_t port, std::vector<DWORD>& pids) {
    const std::vector<ULONGLONG> buffer = UdpTable(family);
    if (buffer.empty()) return;
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        // The port in network byte order, in the low 16 bits.
        if (ntohs(static_cast<u_short>(table->table[i].dwLocalPort)) == port) {
            pids.push_back(table->table[i].dwOwningPid);
        }
    }
}

// Writes the UTF-8 text it is given to a console as UTF-16 characters; a
// character cut between two writes waits for its remaining bytes.
class ConsoleBuffer final : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : m_console(console) { setp(m_bytes.data(), m_bytes.data() + m_bytes.size()); }

protected:
    int_type overflow(int_type byte) override {
        if (WriteOut() != 0) return traits_type::eof();
        if (!traits_type::eq_int_type(byte, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(byte);
            pbump(1);
        }
        return traits_type::not_eof(byte);
    }
    int sync() override { return WriteOut(); }

private:
    int WriteOut() {
        std::size_t length = static_cast<std::size_t>(pptr() - pbase());
        // Keep the bytes of a last character that is not complete yet.
        std::size_t whole = length;
        for (std::size_t back = 1; back <= 3 && back <= length; ++back) {
            const auto byte = static_cast<unsigned char>(m_bytes[length - back]);
            if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
            const std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (needed > back) whole = length - back;
            break;
        }
        const std::wstring text = Wide(std::string_view(m_bytes.data(), whole));
        for (std::size_t written = 0; written < text.size();) {
            DWORD done = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - written, 8192));
            if (WriteConsoleW(m_console, text.data() + written, chunk, &done, nullptr) == 0 || done == 0) return -1;
            written += done;
        }
        std::memmove(m_bytes.data(), m_bytes.data() + whole, length - whole);
        setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
        pbump(static_cast<int>(length - whole));
        return 0;
    }

    HANDLE m_console;
    std::array<char, 4096> m_bytes{};
};

// While it lives, `stream` writes to the console `console` through a
// ConsoleBuffer; then to what it wrote to before.
class ConsoleStream {
public:
    ConsoleStream(std::ostream& stream, HANDLE console) : m_stream(stream), m_buffer(console) {
        m_stream.flush();
        m_original = m_stream.rdbuf(&m_buffer);
    }
    ~ConsoleStream() {
        m_stream.flush();
        m_stream.rdbuf(m_original);
    }
    ConsoleStream(const ConsoleStream&) = delete;
    ConsoleStream& operator=(const ConsoleStream&) = delete;

private:
    std::ostream& m_stream;
    ConsoleBuffer m_buffer;
    std::streambuf* m_original = nullptr;
};

// The console that the standard handle `which` leads to, if it does.
HANDLE ConsoleOf(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0) return nullptr;
    return handle;
}

}  // namespace

System ThisSystem() { return System::WINDOWS; }

std::error_code StartSocketLayer() {
    WSADATA granted{};
    // WSAStartup gives its error itself; WSAGetLastError needs it started.
    if (const int result = WSAStartup(MAKEWORD(2, 2), &granted); result != 0) {
        return {result, std::system_category()};
    }
    if (LOBYTE(granted.wVersion) != 2 || HIBYTE(granted.wVersion) != 2) {
        WSACleanup();
        return {WSAVERNOTSUPPORTED, std::system_category()};
    }
    return {};
}

void StopSocketLayer() { WSACleanup(); }

std::string ErrorText(const std::error_code& error) {
    if (error.category() != std::system_category()) return error.message();
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(error.value()), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring words = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    // The system's texts end in a full stop and a line break.
    while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ' ||
                              words.back() == L'.')) {
        words.pop_back();
    }
    if (words.empty()) return "error " + std::to_string(error.value());
    return Utf8(words);
}

// FormatMessageW speaks the user's display language by itself.
void UseUserLanguageForErrorTexts() {}

bool IsAddressInUse(const std::error_code& error) {
    return error.category() == std::system_category() && error.value() == WSAEADDRINUSE;
}

std::vector<InterfaceAddress> ListInterfaceAddresses(std::error_code& error) {
    std::vector<InterfaceAddress> found;
    Adapters adapters(error);
    for (const IP_ADAPTER_ADDRESSES* adapter = adapters.First(); adapter != nullptr; adapter = adapter->Next) {
        const std::string name = Utf8(adapter->FriendlyName != nullptr ? adapter->FriendlyName : L"");
        const CardState state = StateOf(*adapter);
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
             unicast = unicast->Next) {
            const SOCKET_ADDRESS& socket_address = unicast->Address;
            if (socket_address.lpSockaddr == nullptr || socket_address.lpSockaddr->sa_family != AF_INET) continue;
            sockaddr_in address{};
            std::memcpy(&address, socket_address.lpSockaddr, sizeof address);
            ULONG mask = 0;
            ConvertLengthToIpv4Mask(unicast->OnLinkPrefixLength, &mask);
            // S_addr and the mask hold the bytes as they lie on the wire, as WireIp does.
            found.push_back({name, adapter->IfIndex, state.up, state.running, CanBroadcast(*adapter),
                             adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK, address.sin_addr.s_addr, mask});
        }
    }
    return found;
}

std::string InterfaceName(unsigned index) {
    if (index == 0) return {};
    NET_LUID luid{};
    if (ConvertInterfaceIndexToLuid(index, &luid) != NO_ERROR) return {};
    std::array<wchar_t, NDIS_IF_MAX_STRING_SIZE + 1> alias{};
    if (ConvertInterfaceLuidToAlias(&luid, alias.data(), alias.size()) != NO_ERROR) return {};
    return Utf8(alias.data());
}

std::vector<std::error_code> SendBroadcasts(std::span<const std::uint8_t> datagram, std::uint16_t port,
                                            std::span<const unsigned> interfaces) {
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    destination.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    std::vector<std::error_code> outcomes;
    for (const unsigned interface_index : interfaces) {
        // Windows sends a limited broadcast out of one card only, the one it
        // chooses; a socket bound to a card's address sends it out of that
        // card. So one socket per card, each with an ephemeral port.
        OpenedSocket opened = NewUdpSocket();
        if (opened.error) {
            outcomes.push_back(opened.error);
            continue;
        }
        const SOCKET socket = opened.socket.Get();
        if (std::error_code error = SetOption(socket, SOL_SOCKET, SO_BROADCAST, 1)) {
            outcomes.push_back(error);
            continue;
        }
        if (interface_index != 0) {
            const ULONG address = AddressOfCard(interface_index);
            if (address == 0) {
                outcomes.push_back({WSAEADDRNOTAVAIL, std::system_category()});
                continue;
            }
            if (std::error_code error = BindTo(socket, address, 0)) {
                outcomes.push_back(error);
                continue;
            }
        }
        const int sent = sendto(socket, reinterpret_cast<const char*>(datagram.data()), static_cast<int>(datagram.size()),
                                0, reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
        outcomes.push_back(sent == static_cast<int>(datagram.size()) ? std::error_code()
                           : sent == SOCKET_ERROR                    ? SocketError()
                                                                     : std::make_error_code(std::errc::message_size));
    }
    return outcomes;
}

std::unique_ptr<ReceiveSocket> MakeReceiveSocket(std::error_code& error) {
    OpenedSocket wake = SelfConnectedSocket();
    OpenedSocket cards_signal = SelfConnectedSocket();
    u_long non_blocking = 1;
    error = wake.error ? wake.error : cards_signal.error;
    if (!error && ioctlsocket(cards_signal.socket.Get(), FIONBIO, &non_blocking) != 0) error = SocketError();
    if (error) return nullptr;
    return std::make_unique<WindowsReceiveSocket>(std::move(wake.socket), std::move(cards_signal.socket));
}

PortOwner FindUdpPortOwner(std::uint16_t port) {
    PortOwner owner;
    std::vector<DWORD> pids;
    CollectOwners<MIB_UDPTABLE_OWNER_PID>(AF_INET, port, pids);
    CollectOwners<MIB_UDP6TABLE_OWNER_PID>(AF_INET6, port, pids);
    if (pids.empty()) return owner;
    owner.held = true;
    for (const DWORD pid : pids) {
        // Another user's or a protected process may not be looked at.
        if (std::string program = ProgramOfProcess(pid); !program.empty()) {
            owner.program = std::move(program);
            owner.pid = static_cast<int>(pid);
            break;
        }
    }
    return owner;
}

void NameThisThread(const char* name) {
    // Shown by debuggers and Process Explorer; since Windows 10 1607, so
    // looked up rather than linked.
    using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto describe =
        kernel ? reinterpret_cast<Describe>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")))
               : nullptr;
    if (describe == nullptr) return;
    std::string kept(name);
    kept.resize(std::min<std::size_t>(kept.size(), 15));
    describe(GetCurrentThread(), Wide(kept).c_str());
}

std::tm LocalTime(std::time_t wall) {
    std::tm local{};
    localtime_s(&local, &wall);
    return local;
}

std::error_code WriteFileWhole(const std::filesystem::path& path, std::string_view contents) {
    // Beside the target, so that the replacing stays within one volume.
    std::random_device random;
    std::wstring temporary;
    UniqueHandle file;
    for (int attempt = 0; attempt < 16 && !file.Valid(); ++attempt) {
        temporary = path.native() + L"." + std::to_wstring(random()) + L".tmp";
        file = UniqueHandle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid() && GetLastError() != ERROR_FILE_EXISTS) return SystemError();
    }
    if (!file.Valid()) return SystemError(ERROR_FILE_EXISTS);
    std::error_code error;
    for (std::size_t written = 0; !error && written < contents.size();) {
        DWORD done = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size() - written, 1 << 20));
        if (WriteFile(file.Get(), contents.data() + written, chunk, &done, nullptr) == 0) {
            error = SystemError();
        } else {
            written += done;
        }
    }
    if (!error && FlushFileBuffers(file.Get()) == 0) error = SystemError();
    if (const std::error_code closed = file.Close(); closed && !error) error = closed;
    if (!error && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        error = SystemError();
    }
    if (error) DeleteFileW(temporary.c_str());
    return error;
}

bool IsReadOnlyFile(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::filesystem::path ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 4);
    }
    return {};
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // The command line as the user typed it, in UTF-16.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

bool StandardOutputIsOpen() {
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void WriteUtf8ToConsole() {
    // To a pipe or a file the bytes go as they are, lines ending in \n as on
    // Linux (machine output, --json and --csv, is the same on both systems).
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Until the end of the program, and back to the original buffers before
    // the streams' last flush.
    static std::optional<ConsoleStream> out;
    static std::optional<ConsoleStream> error;
    if (const HANDLE console = ConsoleOf(STD_OUTPUT_HANDLE); console != nullptr && !out) out.emplace(std::cout, console);
    if (const HANDLE console = ConsoleOf(STD_ERROR_HANDLE); console != nullptr && !error) error.emplace(std::cerr, console);
}

}  // namespace plim
