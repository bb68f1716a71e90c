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
    UniqueFd probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!probe.Valid()) {
        *error = std::string("cannot open a UDP socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(DISCOVERY_PORT);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    if (errno == EADDRINUSE) {
        *error = "UDP port 10999 is in use by another program (a running Plim/OS Discoverer?); close it and try again";
    } else {
        *error = std::string("cannot listen on UDP port 10999: ") + std::strerror(errno);
    }
    return false;
}

}  // namespace

ReplyCollector::ReplyCollector()
    : m_receiver([this](std::vector<TelegramBytes>&& replies) { Deliver(std::move(replies)); }) {}

bool ReplyCollector::Start(std::string* error) {
    if (!PortIsFree(error)) return false;
    if (!m_receiver.Run()) {
        *error = "cannot start the receiver thread";
        return false;
    }
    return true;
}

void ReplyCollector::Deliver(std::vector<TelegramBytes>&& replies) {
    {
        const std::lock_guard lock(m_mutex);
        m_replies.insert(m_replies.end(), replies.begin(), replies.end());
    }
    m_arrived.notify_all();
}

std::vector<TelegramBytes> ReplyCollector::WaitUntil(Clock::time_point deadline, const Condition& condition) {
    std::unique_lock lock(m_mutex);
    m_arrived.wait_until(lock, deadline, [&] { return condition(m_replies); });
    return m_replies;
}

}  // namespace plim::cli
