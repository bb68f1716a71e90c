// What became of each device of a batch: confirmed, not confirmed (it
// answered with other values), no answer, not sent, not found, or unchanged;
// for the window's report and its "Save report", and for plim-discover
// apply's table and --json.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "discovery/telegram.h"
#include "model/batch_sender.h"
#include "model/planned_change.h"
#include "model/node_export.h"
#include "model/set_follow_up.h"

namespace plim {

struct ReportRow {
    enum class State {
        CONFIRMED,      // it answered with the values sent
        NOT_CONFIRMED,  // it answered, but only with other values
        NO_ANSWER,      // it did not answer after its set telegram
        WAITING,        // still followed
        SEND_FAILED,    // not sent: sending failed on every card
        CANCELLED,      // not sent: cancelled before its turn
        NOT_FOUND,      // not sent: it did not answer the search
        UNCHANGED,      // not sent: it has the planned values already
    };
    static constexpr std::size_t STATE_COUNT = 8;

    State state = State::NOT_FOUND;
    MacBytes mac{};
    std::string host;  // its name when it answered the search (bytes); empty when not found
    std::size_t line = 0;  // its line in a plan file; 0 for a range
    // The set telegram planned for it (sent unless its state says not).
    std::optional<TelegramBytes> set;
    // Its latest answer after the set telegram.
    std::optional<TelegramBytes> answer;
    // How long after its set telegram it was confirmed or given up.
    std::optional<SetFollowUp::Clock::duration> after;
};

struct CommissionReport {
    std::vector<ReportRow> rows;  // in the plan's order (by line for a plan file)
    std::array<std::size_t, ReportRow::STATE_COUNT> counts{};

    std::size_t Count(ReportRow::State state) const { return counts[static_cast<std::size_t>(state)]; }
};

// The report of `plan` as `sender` sent its telegrams and `follow_up`
// followed them, so far.
CommissionReport MakeReport(const Plan& plan, const BatchSender& sender, const SetFollowUp& follow_up);

// A state as a script reads it ("confirmed", "not_confirmed", "no_answer",
// "waiting", "send_failed", "cancelled", "not_found", "unchanged"), and as a
// person does (translated).
const char* StateName(ReportRow::State state);
std::string StateText(ReportRow::State state);

// "Confirmed 95 of 100 · 3 not confirmed · 1 no answer · 1 not found".
std::string ReportSummary(const CommissionReport& report);

// One line a device under a heading line:
//   mac,state,host,line,set_ip,set_mask,set_gate,set_host,
//   answer_ip,answer_mask,answer_gate,answer_config_ip,answer_host,seconds
// set_ip is the configured IP sent; answer_ip the IP the device used when
// it answered; seconds after its set telegram, with one decimal. Host names
// as CsvHostText writes them.
std::string ReportAsCsv(const CommissionReport& report, const CsvStyle& style = CSV_FOR_SCRIPTS);

// An array of objects {"mac", "state", "host", "line", "set": {"config_ip",
// "mask", "gate", "host"} or null, "answer": {"ip", "mask", "gate",
// "config_ip", "host"} or null, "seconds"}, host names as UTF-8.
std::string ReportAsJson(const CommissionReport& report);

}  // namespace plim
