// Commissioning many devices in one go, free of windows: a checked plan's
// set telegrams sent through the search, paced, each through its device's
// card, then one query, as a setup window's closing sends one, and every
// device followed by the search until it answers with its new values or is
// given up. The window and plim-discover apply drive the same object.
//
// Driven like the search: the caller calls Advance() at NextDeadline()
// (the sender's pace) and lets the search run meanwhile; the search's own
// follow-up asks again while devices are waited for. Everything runs on the
// caller's thread, which owns the search.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "model/batch_sender.h"
#include "model/commission_report.h"
#include "model/planned_change.h"
#include "model/search.h"

namespace plim {

class Commissioning {
public:
    using Clock = Search::Clock;

    // Sends `plan` (checked: CheckPlan) through `search`, which must outlive
    // this; the first telegram is due at `now`. Nothing is sent while the
    // plan is blocked.
    Commissioning(Search& search, Plan plan, const Search::Now& now);
    Commissioning(const Commissioning&) = delete;
    Commissioning& operator=(const Commissioning&) = delete;

    // Sends what is due by `now`; once the last telegram went out (or the
    // rest was cancelled), the one query that every device answers.
    void Advance(const Search::Now& now);
    // When Advance() is next due; none once nothing is left to send.
    std::optional<Clock::time_point> NextDeadline() const;
    // The telegrams not sent yet stay unsent; those sent are still followed.
    void Cancel(const Search::Now& now);
    // The search follows the devices no more (F5, a setup window opened):
    // call before it forgets them. The rest is not sent, and the report
    // keeps what was known: a device still waited for counts as not
    // confirmed when it answered with other values, else as not answering.
    void Stop();

    // Telegrams are still to go out.
    bool Sending() const { return !m_stopped && !m_sender.Done(); }
    // Nothing is sent or waited for any more: every device sent to is
    // confirmed or given up, or following stopped.
    bool Settled() const;
    bool Stopped() const { return m_stopped; }

    const Plan& ThePlan() const { return m_plan; }
    const BatchSender& Sender() const { return m_sender; }
    // What became of each device so far.
    CommissionReport Report() const;
    // While sending "Sending settings: 250 of 1000 sent…", then the
    // report's summary ("Confirmed 95 of 100 · 5 waiting…").
    std::string ProgressText() const;

private:
    Search& m_search;
    Plan m_plan;
    BatchSender m_sender;
    std::time_t m_wall = 0;  // of the last Advance, for the sends it makes
    bool m_asked = false;    // the query after the last telegram went out
    bool m_stopped = false;
    std::optional<CommissionReport> m_kept;  // the report when following stopped
};

}  // namespace plim
