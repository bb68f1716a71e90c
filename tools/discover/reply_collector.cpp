#include "tools/discover/reply_collector.h"

#include "tools/discover/translated.h"

namespace plim::cli {
namespace {

// Why the receiver does not listen or its query did not go out; empty when
// it did both.
std::string StartProblem(const ReceiverStart& start) {
    if (IsAddressInUse(start.listen_error)) {
        return Translated(
            "UDP port 10999 is in use by another program (a running Plim/OS Discoverer?); close it and try again");
    }
    if (!start.Listening()) {
        return Formatted(Translated("cannot listen on UDP port 10999: %s"), ErrorText(start.listen_error));
    }
    if (start.query && start.query->outcome == SendResult::Outcome::NO_CARD) {
        return Translated("could not send the query: no network interface could send a broadcast "
                          "(is an interface up with an IPv4 address?)");
    }
    if (start.query && !start.query->Sent()) {
        return Formatted(Translated("could not send the query: %s"), ErrorText(start.query->error));
    }
    return {};
}

}  // namespace

// Replies are taken on the receiver thread at once: the receiver's store
// stays empty and it never waits for this thread.
ReplyCollector::ReplyCollector(DiscoveryThread::Options receiver)
    : m_receiver([this](const std::shared_ptr<PendingReplies>& pending) { TakeFrom(*pending); }, receiver) {}

bool ReplyCollector::Start(std::string* error) {
    m_receiver.Run();
    std::unique_lock lock(m_mutex);
    // The receiver says how it started in every case.
    m_arrived.wait(lock, [&] { return m_start.has_value(); });
    *error = StartProblem(*m_start);
    return error->empty();
}

void ReplyCollector::TakeFrom(PendingReplies& pending) {
    ReceiverNews news = pending.Take(std::move(m_taken));
    {
        const std::lock_guard lock(m_mutex);
        m_replies.insert(m_replies.end(), news.replies.begin(), news.replies.end());
        if (!(news.drops == m_lost)) m_lost_changed = true;
        m_lost = news.drops;
        if (news.start) m_start = news.start;
    }
    m_taken = std::move(news.replies);
    m_arrived.notify_all();
}

ReplyCollector::News ReplyCollector::Wait(Clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    m_arrived.wait_until(lock, deadline, [&] { return !m_replies.empty() || m_lost_changed; });
    m_lost_changed = false;
    News news{std::move(m_replies), m_lost};
    m_replies.clear();
    return news;
}

SendResult ReplyCollector::Query() {
    m_receiver.Pending()->MarkQuery();
    {
        // A notice on its way may still carry the counts from before.
        const std::lock_guard lock(m_mutex);
        m_lost = {};
        m_lost_changed = false;
    }
    return SendQuery();
}

}  // namespace plim::cli
