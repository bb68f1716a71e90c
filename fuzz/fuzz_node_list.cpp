// Any sequence of what the window does to its node list: replies of a few
// devices (so that they repeat), the rows emptied, orders, filters, edited
// labels and measuring in slices. After each step every shown row must be
// found at its place and no device twice; once everything queued is measured
// every column must be as wide as its widest row, over all rows, not only
// the shown ones.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz/fuzz_check.h"
#include "model/node_list.h"

namespace {

// Reads the input a byte at a time; zeros once it is used up.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::string Text(std::size_t most) {
        std::string text;
        const std::size_t length = Byte() % (most + 1);
        for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(Byte());
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Widths unlike any sum over characters, so that a text measured wrongly
// shows: each byte its own width, and a pair of equal bytes one more.
int Measure(const std::string& text) {
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        width += 1 + static_cast<unsigned char>(text[i]) % 7;
        if (i > 0 && text[i] == text[i - 1]) ++width;
    }
    return width;
}

void CheckRows(const plim::NodeList& nodes) {
    FUZZ_CHECK(nodes.RowCount() <= nodes.UnfilteredRowCount());
    FUZZ_CHECK(nodes.UnfilteredRowCount() <= nodes.DeviceCount());
    std::set<std::string> macs;
    for (std::size_t row = 0; row < nodes.RowCount(); ++row) {
        const plim::NodeRecord& record = nodes.RowRecord(row);
        FUZZ_CHECK(record != nullptr);
        FUZZ_CHECK(macs.insert(record->mac).second);
        FUZZ_CHECK(nodes.RowOf(record->mac) == row);
        FUZZ_CHECK(nodes.Find(record->mac) == record);
        for (int column = 1; column < plim::NODE_COLUMNS; ++column) {
            FUZZ_CHECK(!nodes.RowText(row, column).empty() || column == plim::NODE_COLUMNS - 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    plim::NodeList nodes(Measure);
    for (int step = 0; step < 200 && !input.Empty(); ++step) {
        const std::uint8_t what = input.Byte();
        switch (what % 8) {
            case 0:
            case 1:
            case 2: {
                plim::TelegramBytes reply{};
                reply[0] = 1;
                // One of six devices, so that replies repeat and replace.
                reply[21 + 5] = static_cast<std::uint8_t>(input.Byte() % 6);
                for (std::size_t at = 27; at < plim::TELEGRAM_SIZE; ++at) reply[at] = input.Byte() % 4;
                const std::string host = input.Text(plim::HOST_SIZE);
                std::copy(host.begin(), host.end(), reply.begin() + 5);
                const auto record = std::make_shared<const plim::NodeInfo>(reply);
                nodes.Apply(record);
                FUZZ_CHECK(nodes.Find(record->mac) == record);
                break;
            }
            case 3: nodes.ClearRows(); break;
            case 4: {
                const int column = input.Byte() % (plim::NODE_COLUMNS + 1) - 1;
                nodes.SetOrder(plim::RowOrder{column, column >= 0 && (what & 0x80) != 0});
                break;
            }
            case 5: nodes.SetFilter(input.Text(4)); break;
            case 6:
                if (nodes.RowCount() > 0) nodes.SetLabel(input.Byte() % nodes.RowCount(), input.Text(8));
                break;
            case 7:
                // A slice of the idle time's measuring: all of it, or none.
                if ((what & 0x80) != 0) nodes.Widths().MeasureQueued();
                break;
        }
        CheckRows(nodes);
    }

    // Every row, the widths settled: each column as wide as its widest cell.
    nodes.SetFilter("");
    CheckRows(nodes);
    FUZZ_CHECK(nodes.RowCount() == nodes.UnfilteredRowCount());
    nodes.Widths().MeasureQueued();
    FUZZ_CHECK(nodes.Widths().Settled());
    if (nodes.RowCount() == 0) return 0;
    for (int column = 0; column < plim::NODE_COLUMNS; ++column) {
        int widest = 0;
        for (std::size_t row = 0; row < nodes.RowCount(); ++row) {
            widest = std::max(widest, Measure(nodes.RowText(row, column)));
        }
        FUZZ_CHECK(nodes.Widths().WidestText(column) == widest);
    }
    return 0;
}
