#include "tools/discover/apply_output.h"

#include <algorithm>
#include <vector>

#include "discovery/address_text.h"
#include "discovery/platform.h"
#include "model/change_check.h"
#include "model/node_export.h"
#include "model/plan_file.h"
#include "model/plan_preview.h"
#include "tools/discover/command_line.h"
#include "tools/discover/translated.h"

namespace plim::cli {
namespace {

// Columns count characters, not bytes, so that Latin-1 names line up.
std::size_t Width(const std::string& utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A row of a table and the lines below it (its problems).
struct Row {
    std::vector<std::string> cells;
    std::vector<std::string> notes;
};

std::string Table(const std::vector<std::string>& headings, const std::vector<Row>& rows) {
    std::vector<std::size_t> widths;
    for (const std::string& heading : headings) widths.push_back(Width(heading));
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < row.cells.size() && c < widths.size(); ++c) {
            widths[c] = std::max(widths[c], Width(row.cells[c]));
        }
    }
    const auto line = [&widths](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            text += cells[c];
            if (c + 1 < cells.size()) text += std::string(widths[c] - Width(cells[c]) + 2, ' ');
        }
        // The last column may be empty: no blanks at the end of a line.
        text.erase(text.find_last_not_of(' ') + 1);
        return text + "\n";
    };
    std::string table = line(headings);
    for (const Row& row : rows) {
        table += line(row.cells);
        for (const std::string& note : row.notes) table += "    " + note + "\n";
    }
    return table;
}

std::string LineText(std::size_t line) { return line != 0 ? std::to_string(line) : std::string(); }

const char* KindName(ChangeProblem::Kind kind) {
    using Kind = ChangeProblem::Kind;
    switch (kind) {
        case Kind::HOST_NOT_VALID: return "host_not_valid";
        case Kind::PAST_THE_SUBNET: return "past_the_subnet";
        case Kind::NETWORK_OR_BROADCAST: return "network_or_broadcast";
        case Kind::SAME_ADDRESS: return "same_address";
        case Kind::ADDRESS_IN_USE: return "address_in_use";
        case Kind::GATEWAY_OUTSIDE: return "gateway_outside";
        case Kind::UNREACHABLE: return "unreachable";
    }
    return "";
}

std::string SetJson(const TelegramBytes& set_telegram) {
    const DiscoveryTelegram set(set_telegram);
    return "{\"config_ip\": " + JsonText(FormatIp(set.ConfigIp())) + ", \"mask\": " + JsonText(FormatIp(set.Mask())) +
           ", \"gate\": " + JsonText(FormatIp(set.Gate())) + ", \"host\": " + JsonLatin1(set.Host()) + "}";
}

}  // namespace

std::string FormatPreview(const Plan& plan) {
    std::vector<Row> rows;
    for (const PreviewItem& item : PreviewItems(plan)) {
        Row row{{LineText(item.line), item.mac, item.host, item.change}, {}};
        if (item.planned != nullptr) {
            for (const ChangeProblem& problem : item.planned->problems) {
                row.notes.push_back(Formatted(problem.Blocks() ? Translated("problem: %s") : Translated("warning: %s"),
                                              problem.text));
            }
        }
        rows.push_back(std::move(row));
    }
    std::string text;
    if (!rows.empty()) {
        text = Table({Translated("Line"), Translated("MAC"), Translated("Host"), Translated("Change")}, rows);
    }
    for (const PlanLineProblem& problem : plan.wrong_lines) text += DescribeLineProblem(problem) + "\n";
    const PlanQuestion question = QuestionFor(plan);
    const std::size_t to_send = plan.ToSend();
    text += question.may_send ? Formatted(TranslatedPlural("%s device to update", "%s devices to update", to_send),
                                          std::to_string(to_send))
                              : question.question;
    text += "\n";
    for (const std::string& detail : question.details) text += "  " + detail + "\n";
    return text;
}

std::string PreviewAsJson(const Plan& plan) {
    std::string json = "{\"may_send\": ";
    json += QuestionFor(plan).may_send ? "true" : "false";
    json += ",\n \"wrong_lines\": [";
    for (std::size_t i = 0; i < plan.wrong_lines.size(); ++i) {
        const PlanLineProblem& problem = plan.wrong_lines[i];
        json += i == 0 ? "\n" : ",\n";
        json += "  {\"line\": " + std::to_string(problem.line) + ", \"column\": " + JsonText(problem.column) +
                ", \"text\": " + JsonText(problem.text) + "}";
    }
    json += plan.wrong_lines.empty() ? "],\n" : "\n ],\n";
    json += " \"devices\": [";
    const std::vector<PreviewItem> items = PreviewItems(plan);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PreviewItem& item = items[i];
        json += i == 0 ? "\n" : ",\n";
        const std::string line = item.line != 0 ? std::to_string(item.line) : "null";
        if (item.planned == nullptr) {
            json += "  {\"mac\": " + JsonText(item.mac) + ", \"line\": " + line +
                    ", \"host\": \"\", \"action\": \"not_found\", \"set\": null, \"problems\": []}";
            continue;
        }
        const PlannedChange& change = *item.planned;
        json += "  {\"mac\": " + JsonText(item.mac) + ", \"line\": " + line +
                ", \"host\": " + JsonLatin1(change.device->host) + ", \"action\": " +
                (change.Changes() ? "\"send\"" : "\"unchanged\"") +
                ", \"set\": " + (change.Changes() ? SetJson(change.set_telegram) : std::string("null")) +
                ", \"problems\": [";
        for (std::size_t p = 0; p < change.problems.size(); ++p) {
            const ChangeProblem& problem = change.problems[p];
            if (p != 0) json += ", ";
            json += std::string("{\"kind\": \"") + KindName(problem.kind) + "\", \"blocks\": " +
                    (problem.Blocks() ? "true" : "false") + ", \"text\": " + JsonText(problem.text) + "}";
        }
        json += "]}";
    }
    json += items.empty() ? "]}\n" : "\n ]}\n";
    return json;
}

std::string FormatReport(const CommissionReport& report) {
    std::vector<Row> rows;
    const auto values = [](const std::optional<TelegramBytes>& telegram) {
        if (!telegram) return std::string();
        const DiscoveryTelegram shown(*telegram);
        return FormatIp(shown.ConfigIp()) + " \"" + VisibleHost(shown.Host()) + "\"";
    };
    for (const ReportRow& row : report.rows) {
        std::string after;
        if (row.after) {
            const auto tenths = std::chrono::round<std::chrono::milliseconds>(*row.after).count() / 100;
            after = Formatted(Translated("%s s"), std::to_string(tenths / 10) + "." + std::to_string(tenths % 10));
        }
        rows.push_back({{FormatMac(row.mac), VisibleHost(row.host), StateText(row.state), values(row.set),
                         values(row.answer), after},
                        {}});
    }
    std::string text;
    if (!rows.empty()) {
        text = Table({Translated("MAC"), Translated("Host"), Translated("State"), Translated("Sent"),
                      Translated("Last answer"), Translated("After")},
                     rows);
    }
    return text + ReportSummary(report) + "\n";
}

int ApplyExitStatus(const Plan& plan, const CommissionReport* report, bool search_lost_replies) {
    using State = ReportRow::State;
    if (plan.Blocked()) return EXIT_PLAN_WRONG;
    if (report != nullptr) {
        const std::size_t failed = report->Count(State::SEND_FAILED);
        if (failed != 0 && failed == plan.ToSend()) return EXIT_NETWORK;
        for (const State state :
             {State::NOT_CONFIRMED, State::NO_ANSWER, State::WAITING, State::SEND_FAILED, State::CANCELLED}) {
            if (report->Count(state) != 0) return EXIT_NOT_CONFIRMED;
        }
    }
    if (!plan.not_found.empty()) return search_lost_replies ? EXIT_DROPPED : EXIT_NOT_FOUND;
    return EXIT_OK;
}

}  // namespace plim::cli
