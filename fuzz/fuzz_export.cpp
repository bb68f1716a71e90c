// Devices with any reply bytes, as everything that writes them out for a
// person or a program gets them: the JSON must be valid and give every value
// back exactly; the CSV (for scripts and for spreadsheets), the CLI's table,
// a copied row and a window title must hold no control character raw, keep
// one line a device, and a CSV read back by its own quoting rules must give
// the fields, the host as CsvHostText has it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/wx_asserts.h"
#include "model/commission_report.h"
#include "model/node_export.h"
#include "model/node_info.h"
#include "tests/support/output_checks.h"
#include "tools/discover/apply_output.h"
#include "tools/discover/node_output.h"
#include "ui/text_bytes.h"

namespace {

// RFC 4180 lines as a spreadsheet or a plan reader splits them; nothing when
// the quoting is broken.
std::vector<std::vector<std::string>> SplitCsv(const std::string& text, char separator) {
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    bool in_quotes = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (in_quotes) {
            if (c != '"') {
                field += c;
            } else if (at + 1 < text.size() && text[at + 1] == '"') {
                field += '"';
                ++at;
            } else {
                in_quotes = false;
            }
        } else if (c == '"' && field.empty() && !quoted) {
            in_quotes = quoted = true;
        } else if (c == separator || c == '\n') {
            fields.push_back(field);
            field.clear();
            quoted = false;
            if (c == '\n') {
                lines.push_back(fields);
                fields.clear();
            }
        } else {
            FUZZ_CHECK(!quoted);  // nothing after a closing quote
            field += c;
        }
    }
    FUZZ_CHECK(!in_quotes && field.empty() && fields.empty());
    return lines;
}

// Each UTF-8 sequence well formed; the count of characters.
std::size_t Utf8Characters(const std::string& text) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : 0;
        FUZZ_CHECK(length != 0 && at + length <= text.size());
        for (std::size_t i = 1; i < length; ++i) FUZZ_CHECK((static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80);
        at += length;
    }
    return characters;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::DisableAssertsAsTheProgramDoes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One reply of every 43 bytes (the last one padded), at most 8.
    std::vector<plim::NodeInfo> nodes;
    // The same replies as a batch's report has them: sent, answered, in a
    // state the first byte chooses.
    plim::CommissionReport report;
    for (std::size_t start = 0; start < size && nodes.size() < 8; start += plim::TELEGRAM_SIZE) {
        plim::TelegramBytes reply{};
        std::copy(data + start, data + std::min(size, start + plim::TELEGRAM_SIZE), reply.begin());
        nodes.emplace_back(reply);
        plim::ReportRow row;
        row.state = static_cast<plim::ReportRow::State>(reply[0] % plim::ReportRow::STATE_COUNT);
        row.host = nodes.back().host;
        row.line = nodes.size();
        row.set = reply;
        row.answer = reply;
        report.rows.push_back(row);
    }

    const auto records = plim::test::ReadJsonRecords(plim::FormatJson(nodes));
    FUZZ_CHECK(records.has_value() && records->size() == nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto& record = (*records)[i];
        FUZZ_CHECK(record.size() == 6);
        FUZZ_CHECK(record.at("host") == plim::HostAsUtf8(nodes[i].host));
        FUZZ_CHECK(record.at("mac") == nodes[i].mac && record.at("ip") == nodes[i].ip);
        FUZZ_CHECK(record.at("mask") == nodes[i].mask && record.at("gate") == nodes[i].gate);
        FUZZ_CHECK(record.at("config_ip") == nodes[i].config_ip);
    }
    FUZZ_CHECK(plim::test::FirstRawControl(plim::FormatJson(nodes)) == std::string::npos);

    for (const plim::CsvStyle style :
         {plim::CSV_FOR_SCRIPTS, plim::CsvForSpreadsheet(","), plim::CsvForSpreadsheet(".")}) {
        std::string csv = plim::FormatCsv(nodes, style);
        FUZZ_CHECK(plim::test::FirstRawControl(csv) == std::string::npos);
        const std::string mark = "\xEF\xBB\xBF";
        FUZZ_CHECK(csv.starts_with(mark) == style.byte_order_mark);
        if (style.byte_order_mark) csv.erase(0, mark.size());
        const auto lines = SplitCsv(csv, style.separator);
        FUZZ_CHECK(lines.size() == nodes.size() + 1);
        FUZZ_CHECK(lines[0] == (std::vector<std::string>{"mac", "ip", "mask", "gate", "config_ip", "host"}));
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const auto& fields = lines[i + 1];
            FUZZ_CHECK(fields.size() == 6);
            FUZZ_CHECK(fields[0] == nodes[i].mac && fields[4] == nodes[i].config_ip);
            FUZZ_CHECK(fields[5] == plim::CsvHostText(nodes[i].host));
            // Nothing a spreadsheet would evaluate.
            FUZZ_CHECK(fields[5].empty() || std::string("=+-@\t\r").find(fields[5].front()) == std::string::npos);
        }
    }

    const std::string table = plim::cli::FormatTable(nodes);
    FUZZ_CHECK(plim::test::FirstRawControl(table) == std::string::npos);
    FUZZ_CHECK(static_cast<std::size_t>(std::count(table.begin(), table.end(), '\n')) == nodes.size() + 1);

    // The batch's report: its CSV (the window's Save report…), JSON and
    // table (plim-discover apply) by the same rules.
    for (const plim::CsvStyle style :
         {plim::CSV_FOR_SCRIPTS, plim::CsvForSpreadsheet(","), plim::CsvForSpreadsheet(".")}) {
        std::string csv = plim::ReportAsCsv(report, style);
        FUZZ_CHECK(plim::test::FirstRawControl(csv) == std::string::npos);
        if (style.byte_order_mark && csv.starts_with("\xEF\xBB\xBF")) csv.erase(0, 3);
        const auto lines = SplitCsv(csv, style.separator);
        FUZZ_CHECK(lines.size() == report.rows.size() + 1);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            FUZZ_CHECK(lines[i].size() == lines[0].size());
            for (const std::string& field : lines[i]) {
                FUZZ_CHECK(field.empty() || std::string("=+-@\t\r").find(field.front()) == std::string::npos);
            }
        }
    }
    FUZZ_CHECK(plim::test::FirstRawControl(plim::ReportAsJson(report)) == std::string::npos);
    const std::string report_table = plim::cli::FormatReport(report);
    FUZZ_CHECK(plim::test::FirstRawControl(report_table) == std::string::npos);

    for (const plim::NodeInfo& node : nodes) {
        // One character a byte wherever a person sees the name.
        const std::string visible = plim::VisibleHost(node.host);
        FUZZ_CHECK(Utf8Characters(visible) == node.host.size());
        FUZZ_CHECK(plim::test::FirstRawControl(visible, "") == std::string::npos);
        FUZZ_CHECK(Utf8Characters(plim::HostAsUtf8(node.host)) == node.host.size());
        // The window's rule (cells, titles, the clipboard) is the model's.
        FUZZ_CHECK(plim::ShownBytes(node.host) == wxString::FromUTF8(visible));
        const std::string copied = plim::CsvHostText(node.host);
        FUZZ_CHECK(copied == visible || copied == "'" + visible);
    }
    return 0;
}
