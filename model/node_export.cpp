/*
 * Writes device lists as CSV or JSON and holds the quoting and host name conversions that other
 * exports share. Host names come in as Latin-1 bytes and leave as UTF-8, in one of three ways:
 * escaped for JSON, unchanged in meaning, or with control characters made visible. The public
 * functions at the end feed two kinds of list into the same two templates, so both kinds give the
 * same text.
 */
#include "model/node_export.h"

#include <cstdio>
#include <string_view>

namespace plim {
namespace {

std::string CsvLine(const NodeInfo& node, const CsvStyle& style) {
    std::string line;
    // The field order has to match the column names in Csv, with the host last and no separator
    // after it.
    for (const std::string* field : {&node.mac, &node.ip, &node.mask, &node.gate, &node.config_ip}) {
        line += CsvField(*field, style);
        line += style.separator;
    }
    return line + CsvField(CsvHostText(node.host), style) + "\n";
}

std::string JsonObject(const NodeInfo& node) {
    return "  {\"mac\": " + JsonLatin1(node.mac) + ", \"ip\": " + JsonLatin1(node.ip) +
           ", \"mask\": " + JsonLatin1(node.mask) + ", \"gate\": " + JsonLatin1(node.gate) +
           ", \"config_ip\": " + JsonLatin1(node.config_ip) + ", \"host\": " + JsonLatin1(node.host) +
           "}";
}

const NodeInfo& Node(const NodeInfo& node) { return node; }
// These overloads let the templates take plain nodes and records alike. A record is dereferenced
// unchecked, so a list must hold no empty one.
const NodeInfo& Node(const NodeRecord& node) { return *node; }

template <typename Nodes>
std::string Csv(const Nodes& nodes, CsvStyle style) {
    std::string csv = style.byte_order_mark ? "\xEF\xBB\xBF" : "";
    for (const char* column : {"mac", "ip", "mask", "gate", "config_ip"}) {
        csv += column;
        csv += style.separator;
    }
    csv += "host\n";
    for (const auto& node : nodes) csv += CsvLine(Node(node), style);
    return csv;
}

template <typename Nodes>
std::string Json(const Nodes& nodes) {
    if (nodes.empty()) return "[]\n";
    std::string json = "[\n";
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        json += JsonObject(Node(nodes[i]));
        json += i + 1 < nodes.size() ? ",\n" : "\n";
    }
    return json + "]\n";
}

}  // namespace

// A JSON string of Latin-1 bytes: exact, but no control character raw
// (C0, DEL and C1 as \u escapes), so that the file stays readable on a
// terminal.
std::string JsonLatin1(const std::string& latin1) {
    std::string quoted = "\"";
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) {
            // Room for a backslash, the u, four hex digits and the closing null.
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04X", byte);
            quoted += escape;
        } else if (byte < 0x80) {
            quoted += c;
        } else {
            // Latin-1 values equal their Unicode code points, so two UTF-8 bytes are enough: 0xE9
            // becomes 0xC3 0xA9.
            quoted += static_cast<char>(0xC0 | (byte >> 6));
            quoted += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return quoted + "\"";
}

// As RFC 4180, but lines end in \n for shell tools: a field with the
// separator, a quote or a line break goes in quotes, its quotes doubled.
std::string CsvField(const std::string& text, const CsvStyle& style) {
    // The closing null is needed because find_first_of reads the array as a C string.
    const char special[] = {style.separator, '"', '\r', '\n', '\0'};
    // With quote_commas_and_semicolons set, both characters cause quotes whichever of them
    // separates, so a reader that splits at the other one still sees one field.
    const bool needs_quotes = text.find_first_of(special) != std::string::npos ||
                              (style.quote_commas_and_semicolons && text.find_first_of(",;") != std::string::npos);
    if (!needs_quotes) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}


std::string JsonText(const std::string& utf8) {
    std::string quoted = "\"";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto byte = static_cast<unsigned char>(c);
        const bool c1 = byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F || c1) {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04X", c1 ? static_cast<unsigned char>(utf8[++i]) : byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}


// Control characters pass through as they are, unlike in VisibleHost.
std::string HostAsUtf8(const std::string& host) {
    std::string utf8;
    for (const char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// Meant for showing, not for reading back: the bytes 0x80 to 0x9F all become the same replacement
// character.
std::string VisibleHost(const std::string& host) {
    std::string shown;
    const auto add = [&shown](unsigned code) {
        if (code < 0x80) {
            shown += static_cast<char>(code);
        } else if (code < 0x800) {
            shown += static_cast<char>(0xC0 | (code >> 6));
            shown += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            shown += static_cast<char>(0xE0 | (code >> 12));
            shown += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            shown += static_cast<char>(0x80 | (code & 0x3F));
        }
    };
    for (const char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            // Unicode's control pictures lie in the order of the control codes: a tab, 0x09,
            // becomes U+2409, encoded as 0xE2 0x90 0x89.
            add(0x2400u + byte);
        } else if (byte == 0x7F) {
            add(0x2421u);
        } else if (byte >= 0x80 && byte < 0xA0) {
            add(0xFFFDu);
        } else {
            add(byte);
        }
    }
    return shown;
}

std::string CsvHostText(const std::string& host) {
    std::string text = VisibleHost(host);
    // A tab or a carriage return in front, also formulas to a spreadsheet,
    // are symbols by now.
    if (!text.empty() && std::string_view("=+-@'").find(text.front()) != std::string_view::npos) {
        text.insert(text.begin(), '\'');
    }
    return text;
}

CsvStyle CsvForSpreadsheet(const std::string& decimal_separator) {
    // Where the comma is the decimal sign, spreadsheets usually expect semicolons between the
    // fields.
    return {decimal_separator == "," ? ';' : ',', true, true};
}

std::string FormatCsv(const std::vector<NodeInfo>& nodes, CsvStyle style) { return Csv(nodes, style); }
std::string RecordsAsCsv(const std::vector<NodeRecord>& nodes, CsvStyle style) { return Csv(nodes, style); }
std::string FormatJson(const std::vector<NodeInfo>& nodes) { return Json(nodes); }
std::string RecordsAsJson(const std::vector<NodeRecord>& nodes) { return Json(nodes); }

}  // namespace plim
