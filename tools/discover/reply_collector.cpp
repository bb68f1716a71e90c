#include "tools/discover/reply_collector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "discovery/transport.h"
#include "discovery/unique_fd.h"
#include "tools/discover/translated.h"

namespace plim::cli {
namespace {

// The receiver thread binds the port by itself and only ends when it fails;
// a trial bind beforehand turns a taken port into a message at once.
bool PortIsFree(std::string* error) {
    if (BindUdpPort(DISCOVERY_PORT).Valid()) return true;
    if (errno == EADDRINUSE) {
        *error = Translated(
            "UDP port 10999 is in use by another program (a running Plim/OS Discoverer?); close it and try again");
    } else {
        *error = Formatted(Translated("cannot listen on UDP port 10999: %s"), std::strerror(errno));
    }
    return false;
}

}  // namespace

namespace {

DiscoveryThread::Options CollectorOptions(std::function<void(bool)> query_sent) {
    DiscoveryThread::Options options;
    options.startup_query_sent = std::move(query_sent);
    return options;
}

}  // namespace

// Replies are taken on the receiver thread at once: the receiver's store
// stays empty and it never waits for this thread.
ReplyCollector::ReplyCollector()
    : m_receiver([this](const std::shared_ptr<PendingReplies>& pending) { TakeFrom(*pending); },
                 CollectorOptions([this](bool sent) {
                     {
                         const std::lock_guard lock(m_mutex);
                         m_query_sent = sent;
                     }
                     m_arrived.notify_all();
                 })) {}

bool ReplyCollector::Start(std::string* error) {
    if (!PortIsFree(error)) return false;
    if (!m_receiver.Run()) {
        *error = Translated("cannot start the receiver thread");
        return false;
    }
    // The receiver either sends the query or ends (it lost the port), and
    // ending does not notify: look again now and then.
    std::unique_lock lock(m_mutex);
    while (!m_query_sent && !m_receiver.HasEnded()) m_arrived.wait_for(lock, std::chrono::milliseconds(20));
    if (!m_query_sent) {
        *error = "cannot listen on UDP port 10999: another program took it";
        return false;
    }
    if (!*m_query_sent) {
        *error = "could not send the query: no network interface could send a broadcast "
                 "(is an interface up with an IPv4 address?)";
        return false;
    }
    return true;
}

void ReplyCollector::TakeFrom(PendingReplies& pending) {
    m_taken = pending.Take(std::move(m_taken));
    {
        const std::lock_guard lock(m_mutex);
        m_replies.insert(m_replies.end(), m_taken.begin(), m_taken.end());
    }
    m_arrived.notify_all();
}

std::vector<ReceivedReply> ReplyCollector::WaitUntil(Clock::time_point deadline, const Condition& condition) {
    std::unique_lock lock(m_mutex);
    m_arrived.wait_until(lock, deadline, [&] { return condition(m_replies); });
    return m_replies;
}

}  // namespace plim::cli
