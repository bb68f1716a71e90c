/*
 * Runs a search on the command's thread while a receiver thread collects replies. The receiver's
 * callback only raises a flag and wakes the waiting thread; RunUntil then lets the search take its
 * next step and asks the caller's condition again. Start has to succeed before RunUntil is of use
 * to a caller.
 */
#include "tools/discover/command_search.h"

#include "tools/discover/translated.h"

namespace plim::cli {
namespace {

DiscoveryThread::Options WithoutOwnQuery(DiscoveryThread::Options receiver) {
    // The search sends every query, the first one too.
    receiver.send_startup_query = false;
    return receiver;
}

}  // namespace

CommandSearch::CommandSearch(DiscoveryThread::Options receiver, Search::Options options)
    // Nothing measures texts here: a width is a text's length.
    : m_nodes([](const std::string& text) { return static_cast<int>(text.size()); }),
      m_search(m_nodes, NetworkSender(), std::move(options)),
      m_receiver([this](const std::shared_ptr<PendingReplies>&) { Notice(); }, WithoutOwnQuery(receiver)) {}

void CommandSearch::Notice() {
    {
        // Set under the mutex, so a notice that comes between Advance and the wait is not lost.
        const std::lock_guard lock(m_mutex);
        m_notice = true;
    }
    m_noticed.notify_all();
}

bool CommandSearch::Start(std::string* error) {
    // The search is given the receiver's pending replies before the receiver runs.
    m_search.ReceiverStarting(m_receiver.Pending());
    m_receiver.Run();
    // The receiver says how it started in every case.
    RunUntil([this] { return m_search.Listening() || m_search.ReceiverFailed(); }, Clock::now() + std::chrono::hours(1));
    if (m_search.ReceiverFailed()) {
        *error = m_search.ReceiverProblem();
        return false;
    }
    const auto& query = m_search.LastQuery();
    // Told apart from other failures because its text names the likely cause instead of a system
    // error.
    if (query && query->outcome == SendResult::Outcome::NO_CARD) {
        *error = Translated("could not send the query: no network interface could send a broadcast "
                            "(is an interface up with an IPv4 address?)");
        return false;
    }
    if (query && !query->Sent()) {
        *error = Formatted(Translated("could not send the query: %s"), ErrorText(query->error));
        return false;
    }
    return true;
}

bool CommandSearch::RunUntil(const std::function<bool()>& done, Clock::time_point deadline) {
    for (;;) {
        // Advance comes first, so even a deadline already past gets one step, and success at the
        // deadline still counts.
        m_search.Advance(Search::Current());
        if (done()) return true;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return false;
        const Clock::time_point wake = std::min(deadline, m_search.NextDeadline().value_or(deadline));
        std::unique_lock lock(m_mutex);
        m_noticed.wait_until(lock, wake, [this] { return m_notice; });
        // Cleared before the next Advance: a notice during that step causes another round.
        m_notice = false;
    }
}

}  // namespace plim::cli
