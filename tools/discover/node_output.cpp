#include "tools/discover/node_output.h"

#include <algorithm>
#include <array>
#include <map>

#include "tools/discover/translated.h"

namespace plim::cli {
namespace {

// The title stays an untranslated key, since COLUMNS is built before main can choose a language.
// The text member is a plain function pointer, so the lambdas in COLUMNS can capture nothing.
struct Column {
    const char* title;
    std::string (*text)(const NodeInfo&);
};

// Columns count characters, not bytes, so that Latin-1 names line up.
std::size_t DisplayWidth(const std::string& utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

const std::array<Column, 6> COLUMNS = {{
    {TranslatedLater("MAC"), [](const NodeInfo& node) { return node.mac; }},
    {TranslatedLater("IP"), [](const NodeInfo& node) { return node.ip; }},
    {TranslatedLater("Mask"), [](const NodeInfo& node) { return node.mask; }},
    {TranslatedLater("Gate"), [](const NodeInfo& node) { return node.gate; }},
    {TranslatedLater("Config IP"), [](const NodeInfo& node) { return node.config_ip; }},
    {TranslatedLater("Host"), [](const NodeInfo& node) { return VisibleHost(node.host); }},
}};

}  // namespace

std::vector<NodeInfo> LatestByMac(const std::vector<TelegramBytes>& replies) {
    std::map<std::string, TelegramBytes> latest;
    // Needs the replies in arrival order: a later one replaces an earlier one under the same MAC,
    // where insert would keep the first.
    for (const auto& reply : replies) latest.insert_or_assign(NodeInfo(reply).mac, reply);
    std::vector<NodeInfo> nodes;
    nodes.reserve(latest.size());
    for (const auto& [mac, reply] : latest) nodes.emplace_back(reply);
    return nodes;
}

std::string FormatTable(const std::vector<NodeInfo>& nodes) {
    std::array<std::size_t, COLUMNS.size()> widths{};
    for (std::size_t c = 0; c < COLUMNS.size(); ++c) {
        widths[c] = DisplayWidth(Translated(COLUMNS[c].title));
        // Rows take their cells from the same functions, so no cell is wider than its column and
        // the subtraction in the padding can't wrap below zero.
        for (const auto& node : nodes) widths[c] = std::max(widths[c], DisplayWidth(COLUMNS[c].text(node)));
    }
    const auto line = [&](auto&& cell) {
        std::string text;
        for (std::size_t c = 0; c < COLUMNS.size(); ++c) {
            const std::string value = cell(c);
            text += value;
            if (c + 1 < COLUMNS.size()) text += std::string(widths[c] - DisplayWidth(value) + 2, ' ');
        }
        // The last column may be empty: no blanks at the end of a line.
        text.erase(text.find_last_not_of(' ') + 1);
        return text + "\n";
    };
    std::string table = line([](std::size_t c) { return std::string(Translated(COLUMNS[c].title)); });
    for (const auto& node : nodes) table += line([&](std::size_t c) { return COLUMNS[c].text(node); });
    return table;
}

std::string FormatNodes(const std::vector<NodeInfo>& nodes, OutputFormat format) {
    switch (format) {
        case OutputFormat::JSON: return FormatJson(nodes);
        case OutputFormat::CSV: return FormatCsv(nodes);
        case OutputFormat::TABLE: break;
    }
    return FormatTable(nodes);
}

std::string DropsMessage(const DropCounts& dropped) {
    if (dropped.Total() == 0) return {};
    // The number goes in as text, so the formats take %s and not a conversion for 64-bit integers.
    const auto count = [](std::uint64_t number, const char* translated) {
        return Formatted(translated, std::to_string(number));
    };
    std::string text = count(dropped.Total(), TranslatedPlural("%s reply was dropped", "%s replies were dropped",
                                                               dropped.Total())) +
                       " (";
    if (dropped.by_system != 0) {
        text += count(dropped.by_system,
                      TranslatedPlural(
                          "%s datagram by the system, its receive buffer full; net.core.rmem_max allows a larger one",
                          "%s datagrams by the system, its receive buffer full; net.core.rmem_max allows a larger one",
                          dropped.by_system));
    }
    if (dropped.by_system != 0 && dropped.by_store != 0) text += "; ";
    if (dropped.by_store != 0) {
        text += Formatted(Translated("%s by the receiver, its store full"), std::to_string(dropped.by_store));
    }
    return text + "): " + Translated("devices may be missing");
}

}  // namespace plim::cli
