/*
 * Runs one batch: Advance lets the sender send what is due through the search and, after the last
 * telegram, asks for one more query. Reports are computed afresh from the plan, the sender and the
 * search's follow-up until Stop freezes one; from then on the kept copy is the answer.
 */
#include "model/commissioning.h"

#include <algorithm>
#include <utility>

namespace plim {

// The telegrams are made from m_plan, as plan has been moved from by then; m_plan must therefore
// stay declared before m_sender. The lambda holds this and reads m_wall at each send.
Commissioning::Commissioning(Search& search, Plan plan, const Search::Now& now)
    : m_search(search),
      m_plan(std::move(plan)),
      m_sender(
          BatchSender::TelegramsOf(m_plan),
          [this](const TelegramBytes& set_telegram, unsigned card, Clock::time_point at) {
              // The search follows each device from its own telegram on.
              return m_search.SendSet(set_telegram, card, Search::Now{at, m_wall});
          },
          {}, now.at),
      m_wall(now.wall) {}

void Commissioning::Advance(const Search::Now& now) {
    if (m_stopped) return;
    // Set before the sender runs, because its send callback passes m_wall on to the search.
    m_wall = now.wall;
    m_sender.Advance(now.at);
    // Asked once, and not at all when no telegram went out.
    if (m_sender.Done() && !m_asked && m_sender.Count().sent > 0) {
        // As a setup window's closing: every device answers again, the
        // devices sent to with the values they show now.
        m_asked = true;
        m_search.SearchAgain(now);
    }
}

std::optional<Commissioning::Clock::time_point> Commissioning::NextDeadline() const {
    if (m_stopped) return std::nullopt;
    return m_sender.NextDeadline();
}

void Commissioning::Cancel(const Search::Now& now) {
    if (m_stopped) return;
    m_sender.Cancel();
    // Cancelling may finish the sender, so the closing query goes out in this same call.
    Advance(now);
}

void Commissioning::Stop() {
    if (m_stopped) return;
    // Comes before the report is made, so that telegrams the sender marks as cancelled aren't
    // taken for unanswered ones below.
    m_sender.Cancel();
    CommissionReport report = MakeReport(m_plan, m_sender, m_search.FollowUp());
    for (ReportRow& row : report.rows) {
        if (row.state != ReportRow::State::WAITING) continue;
        // Moves the row from one count to the other, so the counts still add up to the number of
        // rows.
        --report.counts[static_cast<std::size_t>(ReportRow::State::WAITING)];
        row.state = row.answer ? ReportRow::State::NOT_CONFIRMED : ReportRow::State::NO_ANSWER;
        ++report.counts[static_cast<std::size_t>(row.state)];
    }
    m_kept = std::move(report);
    m_stopped = true;
}

bool Commissioning::Settled() const {
    if (m_stopped) return true;
    if (!m_sender.Done()) return false;
    // Builds a whole report on each call.
    return MakeReport(m_plan, m_sender, m_search.FollowUp()).Count(ReportRow::State::WAITING) == 0;
}

CommissionReport Commissioning::Report() const {
    if (m_kept) return *m_kept;
    return MakeReport(m_plan, m_sender, m_search.FollowUp());
}

std::string Commissioning::ProgressText() const {
    if (Sending()) return m_sender.ProgressText();
    return ReportSummary(Report());
}

}  // namespace plim
