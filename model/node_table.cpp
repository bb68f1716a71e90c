/*
 * Keeps one entry per MAC text in a list ordered by arrival and counts, per column, how many cells
 * have each text width. Apply adds or replaces an entry and queues texts of unknown width;
 * MeasureQueued measures them later and adds them to the counts that WidestText reads. List nodes
 * keep their address, so the queue, the labels and the MAC index can refer to entries directly.
 * m_rows_show_all decides which of the two sets of counts stands for the rows.
 */
#include "model/node_table.h"

#include <cassert>
#include <iterator>
#include <utility>

namespace plim {

const std::string& CellText(const NodeInfo& node, int column) {
    switch (column) {
        case 0: return node.mac;
        case 1: return node.ip;
        case 2: return node.mask;
        case 3: return node.gate;
        default: return node.host;
    }
}

NodeTable::NodeTable(Measure measure) : m_measure(std::move(measure)) {}

NodeTable::Change NodeTable::Apply(const TelegramBytes& reply) {
    return Apply(std::make_shared<const NodeInfo>(reply));
}

NodeTable::Change NodeTable::Apply(NodeRecord record) {
    // A new last entry shifts every row down by one and a splice reorders them, so a remembered
    // position would name the wrong row.
    m_cursor_valid = false;
    const auto known = m_entry_of.find(record->mac);
    if (known == m_entry_of.end()) {
        Entry& entry = m_entries.emplace_back(Entry{std::move(record), {}, m_next_arrival++, 0});
        m_entry_of.emplace(entry.record->mac, std::prev(m_entries.end()));
        // Done only once the entry is in the list, because the queue keeps its address.
        entry.widths = WidthsOf(entry);
        Count(m_all_counts, entry.widths);
        if (!m_rows_show_all) Count(m_row_counts, entry.widths);
        ++m_row_count;
        return Change::ROW_ON_TOP;
    }

    // Replaced, moved to the end, every row rebuilt: all entries shown,
    // newest on top, edited labels gone.
    DropLabels();
    Entry& entry = *known->second;
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        // The old width leaves the counts before it is overwritten. Without DropLabels first, a
        // label's width could be counted here in place of the MAC's.
        Uncount(m_all_counts[column], entry.widths[column]);
        // A device that answers again mostly repeats its texts. A cell still
        // queued stays queued: its new text is measured instead.
        const std::string& text = CellText(*record, column);
        if (text == CellText(*entry.record, column)) continue;
        entry.widths[column] = KnownWidth(text);
        if (entry.widths[column] == UNMEASURED) Queue(entry, column);
    }
    entry.record = std::move(record);
    entry.arrival = m_next_arrival++;
    Count(m_all_counts, entry.widths);
    // Splicing relinks the node without copying it, so the iterator in m_entry_of and the queued
    // pointers stay good.
    m_entries.splice(m_entries.end(), m_entries, known->second);
    m_rows_show_all = true;
    for (WidthCounts& counts : m_row_counts) counts.clear();
    m_row_count = m_entries.size();
    return Change::REBUILT;
}

void NodeTable::ClearRows() {
    // Must come before m_rows_show_all changes: DropLabels reads it to tell which counts the
    // labels went into.
    DropLabels();
    m_rows_show_all = false;
    // With arrivals 0 to 2 given out this becomes 3, so just the devices added from now on pass
    // the row test in SetMeasured.
    m_first_row_arrival = m_next_arrival;
    for (WidthCounts& counts : m_row_counts) counts.clear();
    m_row_count = 0;
}

void NodeTable::SetLabel(std::size_t row, const std::string& text) {
    const Entry& entry = RowEntry(row);
    WidthCounts& shown = ShownCounts()[0];
    const int width = Width(text);
    const auto [label, fresh] = m_labels.try_emplace(&entry);
    // Takes out what the row counted for so far: the MAC's width at the first edit, the previous
    // label's after that. A MAC of 90 with labels of 120 and then 60 leaves just 60 counted.
    Uncount(shown, fresh ? entry.widths[0] : label->second.width);
    Count(shown, width);
    label->second = Label{text, width};
}

void NodeTable::Remeasure() {
    m_width_of.clear();
    m_queue.clear();
    for (WidthCounts& counts : m_all_counts) counts.clear();
    for (WidthCounts& counts : m_row_counts) counts.clear();
    // Newest first: the top rows, the ones on screen first, are measured first.
    std::size_t rank = 0;
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry, ++rank) {
        // The queue was emptied, so a bit left set would make Queue skip this cell.
        entry->queued = 0;
        entry->widths = WidthsOf(*entry);
        Count(m_all_counts, entry->widths);
        if (!m_rows_show_all && rank < m_row_count) Count(m_row_counts, entry->widths);
    }
    for (auto& [entry, label] : m_labels) {
        label.width = Width(label.text);
        // The widths were taken with an empty cache, so this changes nothing unless the MAC is
        // empty and counted as 0.
        Uncount(ShownCounts()[0], entry->widths[0]);
        Count(ShownCounts()[0], label.width);
    }
}

bool NodeTable::MeasureQueued(Clock::time_point deadline) {
    while (!m_queue.empty()) {
        const QueuedCell cell = m_queue.front();
        m_queue.pop_front();
        Entry& entry = *cell.entry;
        entry.queued &= static_cast<std::uint8_t>(~(1U << cell.column));
        // Measured meanwhile: its text was replaced by one of known width.
        if (entry.widths[cell.column] != UNMEASURED) continue;
        const std::string& text = CellText(*entry.record, cell.column);
        int width = KnownWidth(text);
        const bool measured = width == UNMEASURED;
        if (measured) {
            width = m_measure(text);
            Remember(text, width);
        }
        SetMeasured(entry, cell.column, width);
        // Cells served from the cache don't look at the clock, and a deadline already past still
        // lets one text be measured, so repeated calls get through the queue.
        if (measured && Clock::now() >= deadline) break;
    }
    return m_queue.empty();
}

const std::string& NodeTable::RowText(std::size_t row, int column) const {
    const Entry& entry = RowEntry(row);
    if (column == 0 && !m_labels.empty()) {
        const auto label = m_labels.find(&entry);
        if (label != m_labels.end()) return label->second.text;
    }
    return CellText(*entry.record, column);
}

int NodeTable::WidestText(int column) const {
    const WidthCounts& counts = ShownCounts()[column];
    // Counts can be empty although there are rows, while none of their texts is measured yet.
    return m_row_count == 0 || counts.empty() ? 0 : counts.rbegin()->first;
}

NodeRecord NodeTable::Find(const std::string& mac) const {
    const auto found = m_entry_of.find(mac);
    return found != m_entry_of.end() ? found->second->record : NodeRecord{};
}

int NodeTable::Width(const std::string& text) {
    int width = KnownWidth(text);
    if (width == UNMEASURED) {
        width = m_measure(text);
        Remember(text, width);
    }
    return width;
}

int NodeTable::KnownWidth(const std::string& text) const {
    if (text.empty()) return 0;
    const auto cached = m_width_of.find(text);
    return cached != m_width_of.end() ? cached->second : UNMEASURED;
}

void NodeTable::Remember(const std::string& text, int width) {
    // Bounded, so that replies with ever new texts can't make it grow without end.
    if (m_width_of.size() >= m_entries.size() * 2 * NODE_COLUMNS + 1024) m_width_of.clear();
    m_width_of.emplace(text, width);
}

NodeTable::CellWidths NodeTable::WidthsOf(Entry& entry) {
    CellWidths widths{};
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        widths[column] = KnownWidth(CellText(*entry.record, column));
        if (widths[column] == UNMEASURED) Queue(entry, column);
    }
    return widths;
}

void NodeTable::Queue(Entry& entry, int column) {
    const auto bit = static_cast<std::uint8_t>(1U << column);
    if ((entry.queued & bit) != 0) return;
    entry.queued |= bit;
    m_queue.push_back(QueuedCell{&entry, column});
}

void NodeTable::SetMeasured(Entry& entry, int column, int width) {
    entry.widths[column] = width;
    // An edited label stands in for the MAC in the shown counts.
    const bool hidden_by_label = column == 0 && Labelled(entry);
    // While all entries are shown, a labelled row already counts with its label, so the MAC's
    // width is only stored; DropLabels counts it later.
    if (!(m_rows_show_all && hidden_by_label)) Count(m_all_counts[column], width);
    if (!m_rows_show_all && entry.arrival >= m_first_row_arrival && !hidden_by_label) {
        Count(m_row_counts[column], width);
    }
}

const NodeTable::Entry& NodeTable::RowEntry(std::size_t row) const {
    assert(row < m_row_count);
    // Row r is the r-th entry from the end. Walk from the nearest of the last
    // row found, the top row and the bottom one.
    const std::size_t bottom = m_entries.size() - 1;
    const auto distance = [row](std::size_t from) { return from > row ? from - row : row - from; };
    if (!m_cursor_valid || distance(m_cursor_row) > row) {
        m_cursor = std::prev(m_entries.end());
        m_cursor_row = 0;
    }
    // With 1000 entries, the cursor at row 600 and row 900 wanted, the bottom is 99 steps away
    // against 300, so the walk starts at row 999.
    if (distance(m_cursor_row) > bottom - row) {
        m_cursor = m_entries.begin();
        m_cursor_row = bottom;
    }
    m_cursor_valid = true;
    for (; m_cursor_row < row; ++m_cursor_row) --m_cursor;
    for (; m_cursor_row > row; --m_cursor_row) ++m_cursor;
    return *m_cursor;
}

void NodeTable::DropLabels() {
    // Labels edited while every entry was shown changed the whole table's
    // counts: give the MAC widths back. Row counts are cleared anyway.
    if (m_rows_show_all) {
        for (const auto& [entry, label] : m_labels) {
            Uncount(m_all_counts[0], label.width);
            // A MAC still unmeasured adds nothing now; with the label gone, SetMeasured can count
            // it later.
            Count(m_all_counts[0], entry->widths[0]);
        }
    }
    m_labels.clear();
}

void NodeTable::Count(ColumnCounts& counts, const CellWidths& widths) {
    for (int column = 0; column < NODE_COLUMNS; ++column) Count(counts[column], widths[column]);
}

void NodeTable::Count(WidthCounts& counts, int width) {
    if (width != UNMEASURED) ++counts[width];
}

void NodeTable::Uncount(WidthCounts& counts, int width) {
    if (width == UNMEASURED) return;
    const auto found = counts.find(width);
    assert(found != counts.end());
    // A width with no cells left must go, because WidestText takes the last key without looking at
    // its count.
    if (found != counts.end() && --found->second == 0) counts.erase(found);
}

}  // namespace plim
