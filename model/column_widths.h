// The widest text of each column of the main window's rows, free of windows.
//
// The node list tells it what its rows show (a device's row added, every row
// rebuilt after a known device's reply, the rows emptied, a label changed);
// it counts how many shown cells of each column hold each measured text and
// how many hold each width, so that a column's widest text stays exact when
// the widest one leaves.
//
// Every width is a real measurement by the measuring function (text widths
// depend on kerning, ligatures and the font, so no width is derived from
// other texts); each distinct text is measured once. A reply measures
// nothing and adds no text: a cell whose text has no known width waits in a
// queue until MeasureQueued, which the window calls in idle time, and counts
// for no width until its turn. A column is therefore never wider than its
// widest measured shown text, and exactly as wide once the queue is empty. A
// text that leaves its cell before its turn is never measured.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "model/node_info.h"

namespace plim {

inline constexpr int NODE_COLUMNS = 5;  // "MAC", "IP", "Mask", "Gate", "Host"

// The cell text of `node` in `column` (0 "MAC" ... 4 "Host"); "IP" is `ip`.
const std::string& CellText(const NodeInfo& node, int column);

class ColumnWidths {
    struct Text;
    using Texts = std::unordered_map<std::string, Text>;
    using Entry = Texts::value_type;

public:
    using Measure = std::function<int(const std::string& text)>;
    using Clock = std::chrono::steady_clock;

    // What the counter keeps of one device's row. The node list keeps one
    // for each device, as long as the counter, and hands it over with every
    // change of that row.
    class Row {
        friend class ColumnWidths;
        const NodeInfo* m_node = nullptr;  // the record the row shows
        // The text each cell is counted under; none while it waits in the
        // queue.
        std::array<Entry*, NODE_COLUMNS> m_cells{};
        std::uint8_t m_queued = 0;  // bit c: cell c is in the queue, at most once
        std::uint64_t m_since = 0;  // the emptying of the rows it came after
    };

    explicit ColumnWidths(Measure measure);

    // What the rows did. `node` is the device's record and must live until
    // the row's next change.
    // A new device: its row on top.
    void Added(Row& row, const NodeInfo& node);
    // A known device's reply replaced its record by `node`, and every device
    // has its row again.
    void Rebuilt(Row& row, const NodeInfo& node);
    // No row is left; the devices are kept.
    void Emptied();
    // The row's first cell shows `now` (a label edited, or the MAC again
    // when the label goes). `now` is measured at once: a label is one text.
    void Relabelled(Row& row, const std::string& now);

    // Widest measured text shown in `column`; 0 with no row.
    int WidestText(int column) const;
    // Takes queued cells in turn, measuring their texts where no width is
    // known, until the queue is empty or `deadline` has passed (checked
    // after each cell). True when the queue is empty.
    bool MeasureQueued(Clock::time_point deadline = Clock::time_point::max());
    bool Settled() const { return m_queue.empty(); }
    // The measuring function now gives other widths (another font or
    // theme): every width is forgotten and every shown text queued again.
    void Remeasure();

private:
    static constexpr int UNMEASURED = -1;
    using Counts = std::array<std::uint32_t, NODE_COLUMNS>;
    // One distinct measured text and how many cells of each column are
    // counted under it. Kept while no cell shows it, as a device may give
    // it again.
    struct Text {
        int width = UNMEASURED;  // only until remeasured
        bool queued = false;
        Counts in_table{};  // every device's row, shown or not
        // The rows added since the rows were emptied; stale unless
        // `rows_since` is the current emptying.
        Counts in_rows{};
        std::uint64_t rows_since = 0;
    };
    // How many counted cells have each width, per column: the widest is
    // the last key.
    using WidthCounts = std::array<std::map<int, std::size_t>, NODE_COLUMNS>;
    enum class Rows { TABLE, SINCE_EMPTIED };
    // A cell whose text had no width (row set), or after a new font a text
    // (entry set).
    struct Queued {
        Row* row;
        int column;
        Entry* entry;
    };

    // While every device has its row the table's counts are the rows'.
    Rows Shown() const { return m_all_rows ? Rows::TABLE : Rows::SINCE_EMPTIED; }
    bool InRows(const Row& row) const { return !m_all_rows && row.m_since == m_emptied; }
    // The cell is counted under its text's entry when the text has one,
    // else queued.
    void Show(Row& row, int column);
    // The cell is counted under its text, measured now when it must be.
    Entry& Count(Row& row, int column);
    void Count(Entry& entry, int column, Rows rows, bool shown);
    Counts& CountsOf(Text& text, Rows rows);
    WidthCounts& WidthsOf(Rows rows) { return rows == Rows::TABLE ? m_table_widths : m_row_widths; }
    // The text's entry, made (measured) when new.
    Entry& Measured(const std::string& text);
    void SetWidth(Entry& entry, int width);
    bool InUse(const Text& text) const;
    // Forgets the texts no cell shows once they far outnumber the shown ones.
    void Prune();

    Measure m_measure;
    Texts m_texts;
    WidthCounts m_table_widths;
    WidthCounts m_row_widths;
    bool m_all_rows = true;
    std::uint64_t m_emptied = 0;  // how often the rows were emptied
    std::size_t m_devices = 0;
    std::deque<Queued> m_queue;  // oldest first; rows and map nodes stay put
};

}  // namespace plim
