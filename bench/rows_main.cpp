// plim-bench-rows: what a reply costs the node list (its sorted and filtered
// rows and the count of their column widths) without a window. For each order
// (and one filter) it applies a first wave of new devices, then a second wave
// in which every device answers again (each reply moving its row), and reads
// the rows a window shows, measuring the time per reply and per visible
// screen. No network, no display; texts are measured in idle time, so the
// replies measure none.
//
//   plim-bench-rows [--count N]   (default 50000)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "discovery/telegram.h"
#include "model/node_list.h"

namespace {

using plim::NodeRecord;
using plim::RowOrder;
using plim::NodeList;
using plim::TelegramBytes;

int MeasureNothing(const std::string&) { return 0; }

// Device `i`'s reply; the second wave changes its IP and host name.
NodeRecord Reply(std::size_t i, bool second) {
    TelegramBytes bytes{};
    bytes[plim::TYPE_OFFSET] = plim::TELE_REPLY;
    const std::uint32_t mixed = static_cast<std::uint32_t>(i * 2654435761u);
    const std::uint8_t mac[plim::MAC_SIZE] = {0x02, 0x00, static_cast<std::uint8_t>(mixed >> 24),
                                             static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 8),
                                             static_cast<std::uint8_t>(i)};
    std::memcpy(bytes.data() + plim::MAC_OFFSET, mac, sizeof mac);
    const std::uint8_t ip[4] = {198, static_cast<std::uint8_t>(second ? 19 : 18), static_cast<std::uint8_t>(mixed >> 8),
                                static_cast<std::uint8_t>(mixed)};
    std::memcpy(bytes.data() + plim::IP_OFFSET, ip, sizeof ip);
    const std::uint8_t mask[4] = {255, 254, 0, 0};
    std::memcpy(bytes.data() + plim::MASK_OFFSET, mask, sizeof mask);
    const std::uint8_t gate[4] = {198, 18, static_cast<std::uint8_t>(i % 7), 1};
    std::memcpy(bytes.data() + plim::GATE_OFFSET, gate, sizeof gate);
    char host[17];
    std::snprintf(host, sizeof host, "%s-%05u", second ? "Pump" : "line", static_cast<unsigned>(mixed % 100000));
    std::memcpy(bytes.data() + plim::HOST_OFFSET, host, std::strlen(host));
    return std::make_shared<const plim::NodeInfo>(bytes);
}

struct Figures {
    double first_us;   // per reply of a new device
    double second_us;  // per reply of a known device
    double screen_us;  // reading 30 rows of 5 cells, as one repaint does
    double resort_ms;  // changing to this order with every device in
    std::size_t rows;
};

Figures Measure(std::size_t count, RowOrder order, const std::string& filter,
                const std::vector<NodeRecord>& first, const std::vector<NodeRecord>& second) {
    Figures figures{};
    NodeList view(MeasureNothing);
    view.SetOrder(order);
    view.SetFilter(filter);
    std::int64_t start = plim::bench::MonotonicNs();
    for (const NodeRecord& record : first) view.Apply(record);
    figures.first_us = static_cast<double>(plim::bench::MonotonicNs() - start) / 1000.0 / static_cast<double>(count);
    start = plim::bench::MonotonicNs();
    for (const NodeRecord& record : second) view.Apply(record);
    figures.second_us = static_cast<double>(plim::bench::MonotonicNs() - start) / 1000.0 / static_cast<double>(count);

    constexpr int SCREENS = 1000;
    std::size_t bytes = 0;
    start = plim::bench::MonotonicNs();
    for (int screen = 0; screen < SCREENS && view.RowCount() > 0; ++screen) {
        const std::size_t top = (static_cast<std::size_t>(screen) * 7919) % view.RowCount();
        for (std::size_t row = top; row < top + 30 && row < view.RowCount(); ++row) {
            for (int column = 0; column < plim::NODE_COLUMNS; ++column) bytes += view.RowText(row, column).size();
        }
    }
    figures.screen_us = static_cast<double>(plim::bench::MonotonicNs() - start) / 1000.0 / SCREENS;
    figures.rows = view.RowCount();
    if (bytes == 0 && view.RowCount() > 0) std::fprintf(stderr, "no text read\n");

    NodeList resorted(MeasureNothing);
    for (const NodeRecord& record : first) resorted.Apply(record);
    start = plim::bench::MonotonicNs();
    resorted.SetOrder(order);
    resorted.SetFilter(filter);
    figures.resort_ms = plim::bench::Milliseconds(plim::bench::MonotonicNs() - start);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t count = 50000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            count = std::strtoul(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: plim-bench-rows [--count N]\n");
            return 2;
        }
    }
    std::vector<NodeRecord> first;
    std::vector<NodeRecord> second;
    for (std::size_t i = 0; i < count; ++i) {
        first.push_back(Reply(i, false));
        second.push_back(Reply(i, true));
    }
    struct View {
        const char* name;
        RowOrder order;
        const char* filter;
    };
    const View views[] = {
        {"arrival (default)", RowOrder{}, ""},  {"MAC", RowOrder{0, false}, ""},
        {"IP", RowOrder{1, false}, ""},         {"Mask", RowOrder{2, false}, ""},
        {"Gate", RowOrder{3, false}, ""},       {"Host", RowOrder{4, false}, ""},
        {"Host descending", RowOrder{4, true}, ""}, {"arrival, find \"pump-1\"", RowOrder{}, "pump-1"},
        {"IP, find \"pump-1\"", RowOrder{1, false}, "pump-1"},
    };
    std::printf("%zu devices\n", count);
    std::printf("%-24s %14s %14s %14s %12s %8s\n", "view", "new us/reply", "known us/reply", "screen us", "re-sort ms",
                "rows");
    for (const View& view : views) {
        const Figures figures = Measure(count, view.order, view.filter, first, second);
        std::printf("%-24s %14.2f %14.2f %14.2f %12.1f %8zu\n", view.name, figures.first_us, figures.second_us,
                    figures.screen_us, figures.resort_ms, figures.rows);
    }
    return 0;
}
