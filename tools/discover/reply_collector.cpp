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
ReplyCollector::ReplyCollector()
    : m_receiver([this](const std::shared_ptr<PendingReplies>& pending) { TakeFrom(*pending); }) {}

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
        if (news.start) m_start = news.start;
    }
    m_taken = std::move(news.replies);
    m_arrived.notify_all();
}

std::vector<ReceivedReply> ReplyCollector::WaitUntil(Clock::time_point deadline, const Condition& condition) {
    std::unique_lock lock(m_mutex);
    m_arrived.wait_until(lock, deadline, [&] { return condition(m_replies); });
    return m_replies;
}

}  // namespace plim::cli
