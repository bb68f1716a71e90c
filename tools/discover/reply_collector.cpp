#include "tools/discover/reply_collector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "discovery/transport.h"
#include "discovery/unique_fd.h"

namespace plim::cli {
namespace {

// The receiver thread binds the port by itself and only ends when it fails;
// a trial bind beforehand turns a taken port into a message at once.
bool PortIsFree(std::string* error) {
    if (BindUdpPort(DISCOVERY_PORT).Valid()) return true;
    if (errno == EADDRINUSE) {
        *error = "UDP port 10999 is in use by another program (a running Plim/OS Discoverer?); close it and try again";
    } else {
        *error = std::string("cannot listen on UDP port 10999: ") + std::strerror(errno);
    }
    return false;
}

}  // namespace

// Taken on the receiver thread at once: the receiver's store stays empty and
// it never waits for this thread.
ReplyCollector::ReplyCollector()
    : m_receiver([this](const std::shared_ptr<PendingReplies>& pending) { TakeFrom(*pending); }) {}

bool ReplyCollector::Start(std::string* error) {
    if (!PortIsFree(error)) return false;
    if (!m_receiver.Run()) {
        *error = "cannot start the receiver thread";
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
