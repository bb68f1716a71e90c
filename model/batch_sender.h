// Sending the set telegrams of a plan one after another, paced, free of
// windows: driven like the search, it says when it next needs to run
// (NextDeadline) and sends what is due at Advance(now). The window lends it
// a timer, plim-discover its own loop.
//
// The pace: every device of a segment hears every broadcast set telegram
// and must at least read it to see that it is not its own. Small embedded
// network stacks keep a handful of receive buffers (four to eight) and may
// take a millisecond or more a datagram, so the telegrams go out at most
// RATE a second on average, never more than BURST back to back: a device
// with four buffers that takes up to 4 ms a datagram loses none. 1,000
// devices take 4 s, 10,000 take 40 s. A timer that fires late gets up to
// BURST at once instead of losing the pace; on Windows' 15.6 ms ticks that
// is 3 or 4 a tick, some 225 a second.
// An Advance() sends at most BURST telegrams, so the window never waits on
// more than four sends in one go.
//
// Every telegram sent, or that could not be sent, is reported to the
// callback with the time, for the follow-up (SetFollowUp) to follow its
// device. Cancel() stops the rest; those sent are still followed.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "discovery/telegram.h"
#include "discovery/transport.h"
#include "model/planned_change.h"

namespace plim {

class BatchSender {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int RATE = 250;  // telegrams a second, on average
    static constexpr Clock::duration INTERVAL = std::chrono::milliseconds(1000 / RATE);
    static constexpr std::size_t BURST = 4;

    struct Telegram {
        TelegramBytes set{};
        unsigned interface_index = 0;  // the card its device answered on
        std::size_t change = 0;        // its change in the plan
    };
    // The telegrams of the changes of `plan` that change something, in the
    // plan's order; none while the plan is blocked.
    static std::vector<Telegram> TelegramsOf(const Plan& plan);

    // How a telegram is sent at `at`: DeviceSender::set, or the search's
    // SendSet (which follows it itself).
    using Send =
        std::function<SendResult(const TelegramBytes& set_telegram, unsigned interface_index, Clock::time_point at)>;
    // Told of each telegram as it goes, or could not go out on any card
    // (SetFollowUp::SetTelegramSent); may be empty.
    using Sent = std::function<void(const TelegramBytes& set_telegram, bool sent, Clock::time_point at)>;

    // The first telegram is due at `start`.
    BatchSender(std::vector<Telegram> telegrams, Send send, Sent sent, Clock::time_point start);

    // Sends what is due by `now`, at most BURST telegrams.
    void Advance(Clock::time_point now);
    // When the next telegram is due; none once all are sent or cancelled.
    std::optional<Clock::time_point> NextDeadline() const;
    // The telegrams not sent yet stay unsent.
    void Cancel();

    enum class State {
        WAITING,    // not sent yet
        SENT,       // it went out
        FAILED,     // sending failed on every card
        CANCELLED,  // not sent: cancelled before its turn
    };
    const std::vector<Telegram>& Telegrams() const { return m_telegrams; }
    State StateOf(std::size_t telegram) const { return m_states[telegram]; }

    struct Counts {
        std::size_t total = 0;
        std::size_t sent = 0;
        std::size_t failed = 0;
        std::size_t cancelled = 0;
    };
    const Counts& Count() const { return m_count; }
    // Every telegram went out, failed or was cancelled.
    bool Done() const { return m_next >= m_telegrams.size(); }

    // "Sending settings: 250 of 1000 sent…", then what became of them.
    std::string ProgressText() const;

private:
    std::vector<Telegram> m_telegrams;
    std::vector<State> m_states;
    Send m_send;
    Sent m_sent;
    std::size_t m_next = 0;
    Clock::time_point m_start;
    // When the next telegram would be due at the average pace; one may go
    // out as soon as this lies at most BURST - 1 intervals ahead of now.
    Clock::time_point m_paced_at;
    Counts m_count;
};

}  // namespace plim
