#include "discovery/discovery_thread.h"

#include <system_error>
#include <vector>

namespace plim {
namespace {

using Clock = std::chrono::steady_clock;

// While batches come full the thread reads on without waiting (a wait that
// finds datagrams waiting costs milliseconds under Wine); the drop counter
// is read after this many datagrams meanwhile, so that what a long burst
// loses is told while it lasts.
constexpr std::size_t READS_PER_DROP_READING = 1024;
// After a failed wait or read: a short pause, so that an error that does
// not go away cannot make the thread spin.
constexpr int ERROR_PAUSE_MS = 10;

// Wake-ups that failed one after another, since the first of them.
class FailureRun {
public:
    // The error to tell after one more failure: none until the run has
    // lasted long enough.
    std::error_code Failed(const std::error_code& error, Clock::time_point now) {
        if (!m_failing) m_since = now;
        m_failing = true;
        return now - m_since >= DiscoveryThread::RECEIVE_ERROR_TOLD_AFTER ? error : std::error_code();
    }
    void Succeeded() { m_failing = false; }

private:
    bool m_failing = false;
    Clock::time_point m_since;
};

}  // namespace

DiscoveryThread::DiscoveryThread(Notify notify) : DiscoveryThread(std::move(notify), Options{}) {}

DiscoveryThread::DiscoveryThread(Notify notify, Options options)
    : m_notify(std::move(notify)),
      m_options(std::move(options)),
      m_pending(std::make_shared<PendingReplies>(m_options.pending_limit)) {}

DiscoveryThread::~DiscoveryThread() { Stop(); }

void DiscoveryThread::Run() {
    if (m_thread.joinable()) return;
    std::error_code error;
    m_socket = m_options.make_socket ? m_options.make_socket(error) : MakeReceiveSocket(error);
    if (m_socket) {
        m_stopping = false;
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
    m_stopping = true;
    m_socket->Wake();
    m_thread.join();
    m_socket.reset();  // frees the port
}

void DiscoveryThread::Report(const ReceiverStart& start) {
    if (m_pending->Started(start)) m_notify(m_pending);
}

void DiscoveryThread::ReadDropCounter() {
    if (m_pending->DropCounterRead(m_socket->DropCounter())) m_notify(m_pending);
}

void DiscoveryThread::Entry() {
    NameThisThread("plim-receiver");
    ReceiverStart start;
    start.listen_error = m_socket->Bind(m_options.port, m_options.receive_buffer_bytes);
    if (IsAddressInUse(start.listen_error)) start.owner = FindUdpPortOwner(m_options.port);
    if (!start.Listening()) {
        Report(start);
        return;
    }
    start.receive_buffer_bytes = m_socket->GrantedBufferBytes();
    // Before the query: a count of the whole system's drops starts here.
    const bool counted = m_pending->DropCounterRead(m_socket->DropCounter());
    if (m_options.send_startup_query) start.query = SendQuery(m_options.port);
    // One notice for both (a notice due for the count is out already).
    if (m_pending->Started(start) || counted) m_notify(m_pending);
    ReceiveLoop();
}

void DiscoveryThread::ReceiveLoop() {
    ReceiveSocket& socket = *m_socket;
    std::vector<ReceivedReply> accepted;
    accepted.reserve(ReceiveSocket::BATCH);
    FailureRun failures;

    while (!m_stopping) {
        std::error_code error;
        const ReceiveSocket::Event event = socket.Wait(error);
        if (event == ReceiveSocket::Event::STOP) return;
        if (event == ReceiveSocket::Event::CARDS_CHANGED) {
            if (m_pending->CardsChanged()) m_notify(m_pending);
            continue;
        }

        std::size_t read = 0;
        std::size_t since_reading = 0;
        // Reads on while batches come full: datagrams are still waiting then.
        while (event != ReceiveSocket::Event::FAILED && !m_stopping) {
            const ReceiveSocket::Batch batch = socket.Read();
            read += batch.datagrams.size();
            since_reading += batch.datagrams.size();
            accepted.clear();
            for (const Datagram& datagram : batch.datagrams) {
                if (auto reply = AcceptReply(datagram.bytes)) accepted.push_back({*reply, datagram.interface_index});
            }
            if (m_pending->Add(accepted, batch.datagrams.size())) m_notify(m_pending);
            if (batch.error) error = batch.error;
            if (batch.error || batch.datagrams.size() < ReceiveSocket::BATCH) break;
            if (since_reading >= READS_PER_DROP_READING) {
                ReadDropCounter();
                since_reading = 0;
            }
        }
        // Read whenever the thread has read what woke it, so that drops after
        // the last datagram are told as soon as those before it.
        ReadDropCounter();

        if (error) {
            if (m_pending->ReceiveFailing(failures.Failed(error, Clock::now()))) m_notify(m_pending);
        } else {
            failures.Succeeded();
            if (m_pending->ReceiveFailing({})) m_notify(m_pending);
        }
        // A socket error that reading does not clear (one queued for the error
        // queue) would wake the wait at once, again and again.
        const bool error_only = read == 0 && event == ReceiveSocket::Event::SOCKET_FAULT;
        if ((error || error_only) && socket.WaitForStop(ERROR_PAUSE_MS)) return;
    }
}

}  // namespace plim
