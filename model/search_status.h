// What the main window's status line says: how many devices are shown, when
// the last query went out, and each problem the program can see, in plain
// words, for as long as it holds. Free of windows: the window reports what
// happens and the time it happened, lets time pass with Advance() and asks
// NextDeadline() when to look again.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "discovery/pending_replies.h"
#include "discovery/platform.h"
#include "discovery/telegram.h"
#include "discovery/transport.h"

namespace plim {

class SearchStatus {
public:
    using Clock = std::chrono::steady_clock;
    // How long a query waits for a first answer, and a set telegram for the
    // device to show its new values.
    static constexpr std::chrono::seconds ANSWER_WAIT{3};

    // `system` names the firewall and the tools in the texts.
    explicit SearchStatus(System system = ThisSystem()) : m_system(system) {}

    // A new receiver is starting: what the last one said no longer holds.
    void ReceiverStarting();
    // How the receiver started (listening, or why not) and its start-up
    // query, learnt of at `at` (`wall` as with QuerySent).
    void ReceiverStarted(const ReceiverStart& start, Clock::time_point at, std::time_t wall);
    // A query went out, or could not: `at` starts its wait (a reply that
    // arrived at `at` or later answers it), `wall` is the time shown.
    void QuerySent(SendResult::Outcome result, Clock::time_point at, std::time_t wall);
    // Each reply the window takes, in arrival order.
    void ReplyArrived(const TelegramBytes& reply, Clock::time_point at);
    // Replies lost since the last query, as the receiver counts them: by the
    // system (receive buffer full) and refused by its full store.
    void SetDropped(std::uint64_t by_system, std::uint64_t by_store);
    // A set telegram the user agreed to send, and whether it went out.
    void SetTelegramSent(const TelegramBytes& set, bool sent, Clock::time_point at);
    // The report of the last set telegram is no longer of interest.
    void ForgetSetReport();

    // Lets every wait that ends by `now` end.
    void Advance(Clock::time_point now);
    // The end of the earliest wait still running.
    std::optional<Clock::time_point> NextDeadline() const;

    // The problems and reports that hold now, most important first.
    std::vector<std::string> Messages() const;
    // "3 devices · last query 10:42:13" (local time); while a filter hides
    // some of the `all` rows, "3 of 40 devices · …".
    std::string Summary(std::size_t devices) const { return Summary(devices, devices); }
    std::string Summary(std::size_t shown, std::size_t all) const;

private:
    enum class Receiver { STARTING, LISTENING, PORT_TAKEN, CANNOT_LISTEN };
    enum class SetReport { NONE, WAITING, CONFIRMED, NOT_CONFIRMED, NOT_SENT };

    System m_system;
    Receiver m_receiver = Receiver::STARTING;
    // With PORT_TAKEN the program that holds the port ("name (process
    // 123)"), when known; with CANNOT_LISTEN the system's reason.
    std::string m_receiver_detail;

    std::optional<std::time_t> m_last_query_wall;
    std::optional<SendResult::Outcome> m_query_failure;
    // The first query since the last reply; none while answers came.
    std::optional<Clock::time_point> m_unanswered_since;
    bool m_no_answer = false;
    std::optional<Clock::time_point> m_last_reply;

    std::uint64_t m_dropped_by_system = 0;
    std::uint64_t m_dropped_by_store = 0;

    SetReport m_set = SetReport::NONE;
    TelegramBytes m_set_telegram{};
    Clock::time_point m_set_at{};
};

}  // namespace plim
