// The widest text of each column of the main window's rows, free of windows.
//
// The node list tells it what its rows show (a device's row added, every row
// rebuilt after a known device's reply, the rows emptied, a label changed);
// it counts how many shown cells of each column hold each text and how many
// hold each width, so that a column's widest text stays exact when the widest
// one leaves, at O(1) hash work and O(log w) per cell.
//
// Every width is a real measurement by the measuring function (text widths
// depend on kerning, ligatures and the font, so no width is derived from
// other texts); each distinct text is measured once. A reply measures
// nothing: a new text waits in a queue until MeasureQueued, which the window
// calls in idle time, and counts for no width until then. A column's width is
// therefore that of its widest measured shown text, and exactly that of its
// widest shown text once the queue is empty. A text that leaves every cell
// before its turn is never measured.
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

public:
    using Measure = std::function<int(const std::string& text)>;
    using Clock = std::chrono::steady_clock;

    // The texts a device's cells are counted under, so that a newer reply
    // need not look its old texts up. The node list keeps one per device and
    // hands it over with every change of that device's row.
    class Row {
        friend class ColumnWidths;
        std::array<Texts::value_type*, NODE_COLUMNS> m_cells{};
    };

    explicit ColumnWidths(Measure measure);

    // What the rows did.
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
    // Measures queued texts until the queue is empty or `deadline` has
    // passed (checked after each measurement). True when the queue is empty.
    bool MeasureQueued(Clock::time_point deadline = Clock::time_point::max());
    bool Settled() const { return m_queue.empty(); }
    // The measuring function now gives other widths (another font or
    // theme): every width is forgotten and every shown text queued again.
    void Remeasure();

private:
    static constexpr int UNMEASURED = -1;
    using Counts = std::array<std::uint32_t, NODE_COLUMNS>;
    // One distinct text: its width and how many cells of each column show
    // it. Kept while no cell shows it, as a device may give it again.
    struct Text {
        int width = UNMEASURED;
        bool queued = false;
        Counts in_table{};  // every device's row, shown or not
        // The rows added since the rows were emptied; stale unless
        // `rows_since` is the current emptying.
        Counts in_rows{};
        std::uint64_t rows_since = 0;
    };
    using Entry = Texts::value_type;
    // How many shown cells have each measured width, per column: the widest
    // is the last key.
    using WidthCounts = std::array<std::map<int, std::size_t>, NODE_COLUMNS>;
    enum class Rows { TABLE, SINCE_EMPTIED };

    // While every device has its row the table's counts are the rows'.
    Rows Shown() const { return m_all_rows ? Rows::TABLE : Rows::SINCE_EMPTIED; }
    // The text's entry, made when new.
    Entry& Find(const std::string& text);
    Counts& CountsOf(Text& text, Rows rows);
    WidthCounts& WidthsOf(Rows rows) { return rows == Rows::TABLE ? m_table_widths : m_row_widths; }
    void Count(Entry& entry, int column, Rows rows, bool shown);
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
    // Texts waiting to be measured, oldest first; map nodes stay put.
    std::deque<Entry*> m_queue;
};

}  // namespace plim
