#include "discovery/discovery_thread.h"

#include <system_error>
#include <vector>

namespace plim {
namespace {

// The most datagrams read before the stop request is looked at again, so
// that an endless flood cannot delay Stop().
constexpr std::size_t READS_PER_WAKE_UP = 1024;
// After a failed wait or read: a short pause, so that an error that does
// not go away cannot make the thread spin.
constexpr int ERROR_PAUSE_MS = 10;

}  // namespace

DiscoveryThread::DiscoveryThread(Notify notify) : DiscoveryThread(std::move(notify), Options{}) {}

DiscoveryThread::DiscoveryThread(Notify notify, Options options)
    : m_notify(std::move(notify)),
      m_options(options),
      m_pending(std::make_shared<PendingReplies>(options.pending_limit)) {}

DiscoveryThread::~DiscoveryThread() { Stop(); }

void DiscoveryThread::Run() {
    if (m_thread.joinable()) return;
    std::error_code error;
    m_socket = MakeReceiveSocket(error);
    if (m_socket) {
        try {
            m_thread = std::thread(&DiscoveryThread::Entry, this);
            return;
        } catch (const std::system_error& failure) {
            error = failure.code();
        }
    }
    // No receiver thread will say it.
    Report({error, {}, std::nullopt});
}

void DiscoveryThread::Stop() {
    if (!m_thread.joinable()) return;
    m_socket->Wake();
    m_thread.join();
    m_socket.reset();  // frees the port
}

void DiscoveryThread::Report(const ReceiverStart& start) {
    if (m_pending->Started(start)) m_notify(m_pending);
}

void DiscoveryThread::Entry() {
    NameThisThread("plim-receiver");
    ReceiverStart start;
    start.listen_error = m_socket->Bind(m_options.port, m_options.receive_buffer_bytes);
    if (IsAddressInUse(start.listen_error)) start.owner = FindUdpPortOwner(m_options.port);
    if (start.Listening() && m_options.send_startup_query) start.query = SendQuery(m_options.port);
    Report(start);
    if (start.Listening()) ReceiveLoop();
}

void DiscoveryThread::ReceiveLoop() {
    ReceiveSocket& socket = *m_socket;
    std::vector<ReceivedReply> accepted;
    accepted.reserve(ReceiveSocket::BATCH);

    for (;;) {
        const ReceiveSocket::Event event = socket.Wait();
        if (event == ReceiveSocket::Event::STOP) return;

        bool failed = event == ReceiveSocket::Event::FAILED;
        bool drained = failed;
        std::size_t read = 0;
        while (!drained && read < READS_PER_WAKE_UP) {
            const ReceiveSocket::Batch batch = socket.Read();
            read += batch.datagrams.size();
            drained = batch.datagrams.size() < ReceiveSocket::BATCH;
            failed = static_cast<bool>(batch.error);
            accepted.clear();
            for (const Datagram& datagram : batch.datagrams) {
                if (auto reply = AcceptReply(datagram.bytes)) accepted.push_back({*reply, datagram.interface_index});
            }
            if (m_pending->Add(accepted, batch.datagrams.size())) m_notify(m_pending);
        }
        // Read whenever the thread has read what woke it, so that drops after
        // the last datagram are told as soon as those before it.
        const auto counter = socket.DropCounter();
        if (counter ? m_pending->SystemDropCounter(*counter) : m_pending->NoSystemDropCounter()) m_notify(m_pending);
        // A socket error that reading does not clear (one queued for the error
        // queue) would wake the wait at once, again and again.
        const bool error_only = read == 0 && event == ReceiveSocket::Event::SOCKET_FAULT;
        if ((failed || error_only) && socket.WaitForStop(ERROR_PAUSE_MS)) return;
    }
}

}  // namespace plim
