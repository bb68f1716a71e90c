// The node table and the rows the main window shows of it, free of windows.
//
// Rows follow the window's rules: a new device's row goes on top; a reply of
// a known device replaces its entry, moves it to the end and rebuilds every
// row from the table, newest on top; activating a row empties the rows; an
// edited label changes only its row until the next rebuild. Hence the rows
// are always the last K entries of the table in reverse order (with edited
// labels), which is what lets a reply cost O(1) instead of a rebuild.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <unordered_map>

#include "discovery/telegram.h"
#include "model/node_info.h"

namespace plim {

inline constexpr int NODE_COLUMNS = 5;  // "MAC", "IP", "Mask", "Gate", "Host"

// The cell text of `node` in `column` (0 "MAC" ... 4 "Host"); "IP" is `ip`.
const std::string& CellText(const NodeInfo& node, int column);

// The node table together with the rows shown of it and each column's widest
// shown text. Every width is a real measurement by the measuring function
// (text widths depend on kerning, ligatures and the font, so no width is ever
// derived from other texts); each distinct text is measured once.
//
// A reply costs table work only: a text whose width is not known yet waits in
// a queue until MeasureQueued, which the window calls in idle time. Until
// then the text counts for no width, so a column's width is always that of
// its widest measured shown text, and exactly that of its widest shown text
// once the queue is empty. A text that leaves its cell first is never
// measured.
class NodeTable {
public:
    using Measure = std::function<int(const std::string& text)>;
    using Clock = std::chrono::steady_clock;
    enum class Change { ROW_ON_TOP, REBUILT };

    explicit NodeTable(Measure measure);

    // One reply, exactly as the window takes it.
    Change Apply(const TelegramBytes& reply);
    Change Apply(NodeRecord record);
    // The rows are removed (the table keeps its records).
    void ClearRows();
    // Replaces the label (column-0 text) of `row` until the next rebuild.
    void SetLabel(std::size_t row, const std::string& text);
    // Forgets every width and queues every text again: the measuring
    // function now gives other widths (another font or theme). Edited labels,
    // a handful, are measured at once.
    void Remeasure();
    // Measures queued texts until the queue is empty or `deadline` has
    // passed (checked after each text). True when the queue is empty.
    bool MeasureQueued(Clock::time_point deadline = Clock::time_point::max());
    bool WidthsSettled() const { return m_queue.empty(); }

    std::size_t RowCount() const { return m_row_count; }
    // Row 0 is the top row.
    const std::string& RowText(std::size_t row, int column) const;
    // The record shown in `row`, whatever its label.
    const NodeRecord& RowRecord(std::size_t row) const { return RowEntry(row).record; }
    // Width of the widest shown text of `column`; 0 with no row.
    int WidestText(int column) const;

    // Entries in the table, shown or not.
    std::size_t Size() const { return m_entries.size(); }
    NodeRecord Find(const std::string& mac) const;

private:
    using CellWidths = std::array<int, NODE_COLUMNS>;
    // The width of a cell whose text waits in the queue: counted nowhere.
    static constexpr int UNMEASURED = -1;
    struct Entry {
        NodeRecord record;
        CellWidths widths{};
        // Order of arrival at the end of the table: rows added since the
        // rows were emptied have the newest.
        std::uint64_t arrival = 0;
        // Bit c: column c is in the queue, so it is queued at most once.
        std::uint8_t queued = 0;
    };
    using Entries = std::list<Entry>;  // first added first; a known device moves to the end
    struct Label {
        std::string text;
        int width = 0;
    };
    // How many shown texts have each width, per column: the widest is the
    // last key, and it stays exact when the widest text leaves.
    using WidthCounts = std::map<int, std::size_t>;
    using ColumnCounts = std::array<WidthCounts, NODE_COLUMNS>;

    int Width(const std::string& text);
    // The cached width of `text`, or UNMEASURED.
    int KnownWidth(const std::string& text) const;
    void Remember(const std::string& text, int width);
    // The known widths of `entry`'s texts; the others are queued.
    CellWidths WidthsOf(Entry& entry);
    void Queue(Entry& entry, int column);
    // Gives `entry`'s cell in `column` its measured width in every count it
    // belongs to.
    void SetMeasured(Entry& entry, int column, int width);
    bool Labelled(const Entry& entry) const { return !m_labels.empty() && m_labels.count(&entry) != 0; }
    const Entry& RowEntry(std::size_t row) const;
    ColumnCounts& ShownCounts() { return m_rows_show_all ? m_all_counts : m_row_counts; }
    const ColumnCounts& ShownCounts() const { return m_rows_show_all ? m_all_counts : m_row_counts; }
    void DropLabels();
    // Unmeasured widths count for nothing.
    static void Count(ColumnCounts& counts, const CellWidths& widths);
    static void Count(WidthCounts& counts, int width);
    static void Uncount(WidthCounts& counts, int width);

    Measure m_measure;
    // Widths by text, also of texts no longer shown (a device may give them
    // again); emptied when it outgrows the table many times over.
    std::unordered_map<std::string, int> m_width_of;
    Entries m_entries;
    std::unordered_map<std::string, Entries::iterator> m_entry_of;  // by MAC text, exact
    std::size_t m_row_count = 0;
    std::uint64_t m_next_arrival = 0;
    // While every entry has its row, the shown widths are those of the whole
    // table; after the rows were emptied, only those of the rows added since,
    // which arrived from this one on.
    bool m_rows_show_all = true;
    std::uint64_t m_first_row_arrival = 0;
    ColumnCounts m_all_counts;
    ColumnCounts m_row_counts;
    std::unordered_map<const Entry*, Label> m_labels;
    // Cells waiting to be measured, oldest first. Entries are never removed,
    // so the pointers stay valid.
    struct QueuedCell {
        Entry* entry;
        int column;
    };
    std::deque<QueuedCell> m_queue;
    // The list asks for its cells row by row: the last row found, to walk on
    // from. Reset whenever the entries change.
    mutable std::size_t m_cursor_row = 0;
    mutable Entries::const_iterator m_cursor;
    mutable bool m_cursor_valid = false;
};

}  // namespace plim
