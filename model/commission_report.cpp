/*
 * Joins three records of one batch (the plan, what the sender did with each telegram, and what the
 * follow-up saw of the devices) into one list of rows, and writes that list out for scripts and
 * for people. MakeReport builds the rows first and the counts from them; the summary reads the
 * counts, while the CSV and JSON writers walk the rows. The writers need nothing but the finished
 * report, so it can be kept and written after following has ended. Rows and counts must stay in
 * step, because the summary subtracts counts from the number of rows.
 */
#include "model/commission_report.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "discovery/address_text.h"
#include "model/address_numbers.h"
#include "model/node_export.h"
#include "model/translatable.h"

namespace plim {
namespace {

using State = ReportRow::State;

// Used for telegrams the sender holds as SENT, yet the follow-up can still say NOT_SENT, which
// becomes SEND_FAILED. WAITING leaves the switch and shares the return below with values outside
// the enumeration.
State FollowedState(SetFollowUp::State state) {
    switch (state) {
        case SetFollowUp::State::CONFIRMED: return State::CONFIRMED;
        case SetFollowUp::State::OTHER_VALUES: return State::NOT_CONFIRMED;
        case SetFollowUp::State::NO_ANSWER: return State::NO_ANSWER;
        case SetFollowUp::State::NOT_SENT: return State::SEND_FAILED;
        case SetFollowUp::State::WAITING: break;
    }
    return State::WAITING;
}

// Gives seconds with one decimal, or an empty string when there is no duration. The time is
// rounded to milliseconds and then cut, not rounded, to tenths: 2.37 s gives 2370 ms, 23 tenths
// and "2.3". Integer arithmetic keeps the decimal point a dot in any locale, which the JSON number
// relies on.
std::string Seconds(const std::optional<SetFollowUp::Clock::duration>& after) {
    if (!after) return {};
    const auto tenths = std::chrono::round<std::chrono::milliseconds>(*after).count() / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace


CommissionReport MakeReport(const Plan& plan, const BatchSender& sender, const SetFollowUp& follow_up) {
    std::unordered_map<std::size_t, std::size_t> telegram_of_change;
    // A telegram names its change by index into plan.changes. Turning that round lets the loop
    // over the changes find a change's telegram, or learn that it has none, with one lookup.
    for (std::size_t i = 0; i < sender.Telegrams().size(); ++i) telegram_of_change[sender.Telegrams()[i].change] = i;
    std::unordered_map<std::uint64_t, SetFollowUp::Outcome> followed;
    for (const SetFollowUp::Outcome& outcome : follow_up.Outcomes()) {
        const std::uint64_t mac = MacNumber(outcome.set);
        // Outcomes are matched to rows by the MAC inside the set telegram. When a MAC occurs more
        // than once, the later outcome replaces the earlier one.
        followed.insert_or_assign(mac, outcome);
    }

    CommissionReport report;
    report.rows.reserve(plan.changes.size() + plan.not_found.size());
    for (std::size_t i = 0; i < plan.changes.size(); ++i) {
        const PlannedChange& change = plan.changes[i];
        ReportRow row;
        std::copy_n(change.device->telegram.begin() + MAC_OFFSET, MAC_SIZE, row.mac.begin());
        row.host = change.device->host;
        row.line = change.line;
        const auto telegram = telegram_of_change.find(i);
        // A change for which the sender holds no telegram had nothing to send. Its row keeps set,
        // answer and after empty.
        if (telegram == telegram_of_change.end()) {
            row.state = State::UNCHANGED;
        } else {
            // Filled in before the sender's state is looked at, so a failed or cancelled row still
            // shows the values that were planned for it.
            row.set = change.set_telegram;
            switch (sender.StateOf(telegram->second)) {
                case BatchSender::State::WAITING: row.state = State::WAITING; break;
                case BatchSender::State::CANCELLED: row.state = State::CANCELLED; break;
                case BatchSender::State::FAILED: row.state = State::SEND_FAILED; break;
                case BatchSender::State::SENT: {
                    const auto outcome = followed.find(MacNumber(*row.set));
                    // Sent, but the follow-up lists no outcome for this MAC: the row counts as
                    // waiting, not as unanswered.
                    if (outcome == followed.end()) {
                        row.state = State::WAITING;
                        break;
                    }
                    row.state = FollowedState(outcome->second.state);
                    row.answer = outcome->second.last_answer;
                    row.after = outcome->second.settled_after;
                    break;
                }
            }
        }
        report.rows.push_back(std::move(row));
    }
    // These devices have no telegram to copy from, so the MAC and the line come from the plan's
    // own entry and the host stays empty.
    for (const DeviceNotFound& missing : plan.not_found) {
        ReportRow row;
        row.state = State::NOT_FOUND;
        row.mac = missing.mac;
        row.line = missing.line;
        report.rows.push_back(std::move(row));
    }
    std::stable_sort(report.rows.begin(), report.rows.end(),
                     [](const ReportRow& a, const ReportRow& b) { return a.line < b.line; });
    // Counted last, when no state changes any more. The enumerator's value is the index, so
    // STATE_COUNT must grow with the enumeration or this writes past the array.
    for (const ReportRow& row : report.rows) ++report.counts[static_cast<std::size_t>(row.state)];
    return report;
}

// These words go into the CSV and JSON output, so rewording one changes what scripts have to
// match. The empty string is returned for a value outside the enumeration.
const char* StateName(ReportRow::State state) {
    switch (state) {
        case State::CONFIRMED: return "confirmed";
        case State::NOT_CONFIRMED: return "not_confirmed";
        case State::NO_ANSWER: return "no_answer";
        case State::WAITING: return "waiting";
        case State::SEND_FAILED: return "send_failed";
        case State::CANCELLED: return "cancelled";
        case State::NOT_FOUND: return "not_found";
        case State::UNCHANGED: return "unchanged";
    }
    return "";
}

std::string StateText(ReportRow::State state) {
    switch (state) {
        case State::CONFIRMED: return TranslatedNow("confirmed");
        case State::NOT_CONFIRMED: return TranslatedNow("not confirmed: answered with other values");
        case State::NO_ANSWER: return TranslatedNow("no answer");
        case State::WAITING: return TranslatedNow("waiting…");
        case State::SEND_FAILED: return TranslatedNow("not sent: sending failed");
        case State::CANCELLED: return TranslatedNow("not sent: cancelled");
        case State::NOT_FOUND: return TranslatedNow("not found");
        case State::UNCHANGED: return TranslatedNow("unchanged");
    }
    return {};
}

std::string ReportSummary(const CommissionReport& report) {
    // Failed and cancelled rows stay in the total, as they were meant to be sent. With 10 rows, 1
    // not found and 2 unchanged, the text says "of 7". The subtraction can't wrap while the counts
    // are those of the rows.
    const std::size_t to_send = report.rows.size() - report.Count(State::NOT_FOUND) - report.Count(State::UNCHANGED);
    std::string text =
        FilledIn(TranslatedNow("Confirmed %s of %s"), {std::to_string(report.Count(State::CONFIRMED)), std::to_string(to_send)});
    // Leaves out a part whose number is zero, so a batch that went through completely shows just
    // the "Confirmed" part.
    const auto add = [&text](std::size_t number, const std::string& translated) {
        if (number != 0) text += " · " + FilledIn(translated, {std::to_string(number)});
    };
    const std::size_t waiting = report.Count(State::WAITING);
    const std::size_t other = report.Count(State::NOT_CONFIRMED);
    const std::size_t silent = report.Count(State::NO_ANSWER);
    const std::size_t not_sent = report.Count(State::SEND_FAILED) + report.Count(State::CANCELLED);
    const std::size_t not_found = report.Count(State::NOT_FOUND);
    const std::size_t unchanged = report.Count(State::UNCHANGED);
    // The two English forms are alike, but the number is passed along so that a translation can
    // choose its form by it.
    add(waiting, TranslatedNowPlural("%s waiting…", "%s waiting…", waiting));
    add(other, TranslatedNowPlural("%s not confirmed (answered with other values)",
                                   "%s not confirmed (answered with other values)", other));
    add(silent, TranslatedNowPlural("%s did not answer", "%s did not answer", silent));
    add(not_sent, TranslatedNowPlural("%s not sent", "%s not sent", not_sent));
    add(not_found, TranslatedNowPlural("%s not found", "%s not found", not_found));
    add(unchanged, TranslatedNowPlural("%s unchanged", "%s unchanged", unchanged));
    return text;
}

// Each row must fill the 14 columns of the heading: 4 about the device, 4 for the set telegram, 5
// for the answer and 1 for the seconds. A new column needs its heading, its cell and its place in
// the empty filling changed together.
std::string ReportAsCsv(const CommissionReport& report, const CsvStyle& style) {
    const char s = style.separator;
    std::string csv = style.byte_order_mark ? "\xEF\xBB\xBF" : "";
    for (const char* heading : {"mac", "state", "host", "line", "set_ip", "set_mask", "set_gate", "set_host", "answer_ip",
                                "answer_mask", "answer_gate", "answer_config_ip", "answer_host", "seconds"}) {
        // Writes the separator before each heading but the first: "mac" is the one heading that
        // starts with an m. Another such heading would lose its separator.
        if (heading[0] != 'm') csv += s;
        csv += heading;
    }
    csv += '\n';
    for (const ReportRow& row : report.rows) {
        std::vector<std::string> cells = {FormatMac(row.mac), StateName(row.state), CsvHostText(row.host),
                                          row.line != 0 ? std::to_string(row.line) : std::string()};
        if (row.set) {
            const DiscoveryTelegram set(*row.set);
            cells.insert(cells.end(), {FormatIp(set.ConfigIp()), FormatIp(set.Mask()), FormatIp(set.Gate()),
                                       CsvHostText(set.Host())});
        } else {
            // Empty cells hold the places of the missing telegram, so that the columns after it
            // don't move left.
            cells.insert(cells.end(), 4, std::string());
        }
        if (row.answer) {
            const DiscoveryTelegram answer(*row.answer);
            cells.insert(cells.end(), {FormatIp(answer.Ip()), FormatIp(answer.Mask()), FormatIp(answer.Gate()),
                                       FormatIp(answer.ConfigIp()), CsvHostText(answer.Host())});
        } else {
            cells.insert(cells.end(), 5, std::string());
        }
        cells.push_back(Seconds(row.after));
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i != 0) csv += s;
            // Quoting is applied here, to all cells alike, so the cells above are collected as
            // plain text.
            csv += CsvField(cells[i], style);
        }
        csv += '\n';
    }
    return csv;
}

std::string ReportAsJson(const CommissionReport& report) {
    if (report.rows.empty()) return "[]\n";
    std::string json = "[\n";
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
        const ReportRow& row = report.rows[i];
        // JsonText takes text that is UTF-8 already, while host names are raw Latin-1 bytes and go
        // through JsonLatin1. Swapping the two would garble names with accented letters.
        json += "  {\"mac\": " + JsonText(FormatMac(row.mac)) + ", \"state\": " + JsonText(StateName(row.state)) +
                ", \"host\": " + JsonLatin1(row.host) +
                ", \"line\": " + (row.line != 0 ? std::to_string(row.line) : std::string("null")) + ", \"set\": ";
        if (row.set) {
            const DiscoveryTelegram set(*row.set);
            json += "{\"config_ip\": " + JsonText(FormatIp(set.ConfigIp())) + ", \"mask\": " +
                    JsonText(FormatIp(set.Mask())) + ", \"gate\": " + JsonText(FormatIp(set.Gate())) +
                    ", \"host\": " + JsonLatin1(set.Host()) + "}";
        } else {
            json += "null";
        }
        json += ", \"answer\": ";
        if (row.answer) {
            const DiscoveryTelegram answer(*row.answer);
            json += "{\"ip\": " + JsonText(FormatIp(answer.Ip())) + ", \"mask\": " + JsonText(FormatIp(answer.Mask())) +
                    ", \"gate\": " + JsonText(FormatIp(answer.Gate())) + ", \"config_ip\": " +
                    JsonText(FormatIp(answer.ConfigIp())) + ", \"host\": " + JsonLatin1(answer.Host()) + "}";
        } else {
            json += "null";
        }
        // The number is written without quotes. Without a duration, null has to be chosen here,
        // since Seconds would give an empty string and leave the JSON invalid.
        json += ", \"seconds\": " + (row.after ? Seconds(row.after) : std::string("null")) + "}";
        // JSON allows no comma after the last object.
        json += i + 1 < report.rows.size() ? ",\n" : "\n";
    }
    return json + "]\n";
}

}  // namespace plim
