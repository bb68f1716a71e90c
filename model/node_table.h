// The node table and the rows the main window shows of it, free of windows.
//
// Rows follow the window's rules: a new device's row goes on top; a reply of
// a known device replaces its entry, moves it to the end and rebuilds every
// row from the table, newest on top; activating a row empties the rows; an
// edited label changes only its row until the next rebuild. Hence the rows
// are always the last K entries of the table in reverse order (with edited
// labels), which is what lets every reply cost O(log n) instead of a rebuild.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "discovery/telegram.h"
#include "model/node_info.h"

namespace plim {

inline constexpr int NODE_COLUMNS = 5;  // "MAC", "IP", "Mask", "Gate", "Host"

// Measured widths of a record's five cell texts.
using CellWidths = std::array<int, NODE_COLUMNS>;

// The cell text of `node` in `column` (0 "MAC" ... 4 "Host"); "IP" is `ip`.
const std::string& CellText(const NodeInfo& node, int column);

// Text widths in pixels from a measuring function that is exact but slow
// (about 10 us a text with the toolkit). A text is estimated from its bytes'
// widths, the adjustment of each adjacent pair (kerning) and of each run of
// three (ligatures such as "ffi"), each measured once. Estimates are checked
// against real measurements by the caller; the first mismatch ends
// estimating for good.
class TextWidths {
public:
    using Measure = std::function<int(const std::string& text)>;
    explicit TextWidths(Measure measure) : m_measure(std::move(measure)) { m_bytes.fill(UNKNOWN); }

    int Exact(const std::string& text) const { return text.empty() ? 0 : m_measure(text); }
    // The estimate while estimates hold, else the exact width.
    int Estimate(const std::string& text);
    // Measures `text` for real: false, and no more estimates, on a mismatch.
    bool Confirm(const std::string& text, int estimate);
    bool Estimating() const { return m_estimating; }

private:
    int Byte(unsigned char byte);
    int Pair(unsigned char first, unsigned char second);
    int Triple(unsigned char first, unsigned char second, unsigned char third);

    Measure m_measure;
    bool m_estimating = true;
    static constexpr int UNKNOWN = INT_MIN;
    std::array<int, 256> m_bytes{};
    std::vector<int> m_pairs;                         // 256 x 256, made on first use
    std::unordered_map<std::uint32_t, int> m_triples;  // only those met
};

// Records keyed by MAC text (exact, byte for byte), in the order they were
// added. Lookup by key and by position are O(log n) at worst; appending and
// removing are amortised O(log n).
class NodeList {
public:
    struct Entry {
        NodeRecord record;
        CellWidths widths{};
        std::uint64_t serial = 0;  // unique per entry, stable while it lives
    };

    NodeRecord Find(const std::string& mac) const;
    // Adds `record` at the end under its `mac`; the key must not be present.
    const Entry& Append(NodeRecord record, const CellWidths& widths);
    // Removes the entry with this key, if any; its record lives on while
    // anyone else holds it.
    bool Remove(const std::string& mac);
    const Entry* FindEntry(const std::string& mac) const;

    std::size_t Size() const { return m_alive; }
    bool Empty() const { return m_alive == 0; }
    // The entry at `index`, 0 being the first added.
    const Entry& At(std::size_t index) const;
    // All records, first to last.
    std::vector<NodeRecord> Records() const;
    // Replaces the measured widths of the entry at `index`.
    void SetWidths(std::size_t index, const CellWidths& widths);

private:
    std::size_t SlotOf(std::size_t index) const;
    void Compact();
    void RebuildTree(std::size_t capacity);
    void TreeAdd(std::size_t slot, int delta);

    std::vector<Entry> m_slots;  // insertion slots; removed ones have no record
    std::unordered_map<std::string, std::size_t> m_slot_of;
    std::vector<int> m_tree;     // Fenwick tree of live slots, 1-based
    std::size_t m_capacity = 0;  // power of two, size of the tree
    std::size_t m_alive = 0;
    std::uint64_t m_next_serial = 0;
};

// The node table together with the rows shown of it and each column's widest
// shown text. The measuring function gives a text's width in pixels; most
// widths are estimated from it (TextWidths), and every text that would widen
// a column is measured for real, as are the first ones.
class NodeTable {
public:
    using Measure = std::function<int(const std::string& text)>;
    enum class Change { ROW_ON_TOP, REBUILT };

    explicit NodeTable(Measure measure);

    // One reply, exactly as the window takes it.
    Change Apply(const TelegramBytes& reply);
    Change Apply(NodeRecord record);
    // The rows are removed (the table keeps its records).
    void ClearRows();
    // Replaces the label (column-0 text) of `row` until the next rebuild.
    void SetLabel(std::size_t row, const std::string& text);

    std::size_t RowCount() const { return m_row_count; }
    // Row 0 is the top row.
    const NodeRecord& RowRecord(std::size_t row) const;
    const std::string& RowText(std::size_t row, int column) const;
    // Widest measured text among the shown cells of `column`; 0 with no row.
    int WidestText(int column) const;

    const NodeList& Nodes() const { return m_nodes; }
    NodeRecord Find(const std::string& mac) const { return m_nodes.Find(mac); }

private:
    struct Label {
        std::string text;
        int width = 0;
        int mac_width = 0;
    };
    using WidthCounts = std::map<int, std::size_t>;

    const NodeList::Entry& RowEntry(std::size_t row) const;
    int CellWidth(int column, const std::string& text);
    void RemeasureAll();
    std::array<WidthCounts, NODE_COLUMNS>& ShownWidths();
    void DropLabels();
    static void AddWidth(WidthCounts& counts, int width);
    static void RemoveWidth(WidthCounts& counts, int width);

    TextWidths m_widths;
    std::size_t m_checked = 0;  // estimates compared with real measurements
    NodeList m_nodes;
    std::size_t m_row_count = 0;
    // While every entry has its row, the shown widths are those of the whole
    // table; after the rows were emptied, only those of the rows added since.
    bool m_rows_show_all = true;
    std::array<WidthCounts, NODE_COLUMNS> m_all_widths;
    std::array<WidthCounts, NODE_COLUMNS> m_partial_widths;
    std::unordered_map<std::uint64_t, Label> m_labels;  // edited labels by entry serial
};

}  // namespace plim
