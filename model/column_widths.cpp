/*
 * Counts, for each column, how many cells show a text of each width, so that the widest is simply
 * the last key of an ordered map. Each distinct text has one shared entry with its width and
 * counts. A cell with a known text is counted at once; one with a new text is queued, and
 * MeasureQueued works the queue off until a deadline. One set of counts covers the table, another
 * the rows added since Emptied, which WidestText reads until Rebuilt is called. Rows, nodes and
 * entries are held by pointer and must stay in place while referenced.
 */
#include "model/column_widths.h"

#include <algorithm>
#include <cassert>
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

ColumnWidths::ColumnWidths(Measure measure) : m_measure(std::move(measure)) {}

void ColumnWidths::Added(Row& row, const NodeInfo& node) {
    ++m_devices;
    row.m_node = &node;
    row.m_since = m_emptied;
    for (int column = 0; column < NODE_COLUMNS; ++column) Show(row, column);
}

void ColumnWidths::Rebuilt(Row& row, const NodeInfo& node) {
    m_all_rows = true;
    row.m_node = &node;
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        Entry*& cell = row.m_cells[static_cast<std::size_t>(column)];
        if (cell != nullptr) {
            // A device that answers again mostly repeats its texts.
            if (cell->first == CellText(node, column)) continue;
            Count(*cell, column, Rows::TABLE, false);
            cell = nullptr;
        }
        Show(row, column);
    }
}

void ColumnWidths::Emptied() {
    m_all_rows = false;
    // Every text's count of rows since emptied goes stale at once.
    ++m_emptied;
    for (auto& widths : m_row_widths) widths.clear();
}

void ColumnWidths::Relabelled(Row& row, const std::string& now) {
    // The text it showed is counted first, so that it can make way.
    Entry& before = row.m_cells[0] != nullptr ? *row.m_cells[0] : Count(row, 0);
    // Uncounted before Measured runs, whose sweep may then erase the entry, so `before` must not
    // be touched after this line.
    Count(before, 0, Shown(), false);
    Entry& label = Measured(now);
    row.m_cells[0] = &label;
    Count(label, 0, Shown(), true);
}

int ColumnWidths::WidestText(int column) const {
    const auto& widths = (m_all_rows ? m_table_widths : m_row_widths)[static_cast<std::size_t>(column)];
    return widths.empty() ? 0 : widths.rbegin()->first;
}

bool ColumnWidths::MeasureQueued(Clock::time_point deadline) {
    while (!m_queue.empty()) {
        const Queued queued = m_queue.front();
        m_queue.pop_front();
        if (queued.row != nullptr) {
            Row& row = *queued.row;
            row.m_queued &= static_cast<std::uint8_t>(~(1U << queued.column));
            // Counted meanwhile when its new text or a label was known.
            if (row.m_cells[static_cast<std::size_t>(queued.column)] == nullptr) Count(row, queued.column);
        } else {
            Text& text = queued.entry->second;
            text.queued = false;
            // Measured meanwhile, or shown nowhere any more.
            if (text.width == UNMEASURED && InUse(text)) SetWidth(*queued.entry, m_measure(queued.entry->first));
        }
        // Tested after the work, so even a deadline already past gets one item done and the queue
        // still drains.
        if (Clock::now() >= deadline) break;
    }
    return m_queue.empty();
}

void ColumnWidths::Remeasure() {
    // Queued entries are dropped because the loop below may erase them, and it queues those still
    // in use again. Queued cells stay, as they look up their text only when their turn comes.
    std::erase_if(m_queue, [](const Queued& queued) { return queued.entry != nullptr; });
    for (auto& widths : m_table_widths) widths.clear();
    for (auto& widths : m_row_widths) widths.clear();
    for (auto entry = m_texts.begin(); entry != m_texts.end();) {
        Text& text = entry->second;
        if (!InUse(text)) {
            entry = m_texts.erase(entry);
            continue;
        }
        // The cell counts survive; SetWidth adds them to the cleared width maps once the new width
        // is known.
        text.width = UNMEASURED;
        text.queued = !entry->first.empty();
        if (text.queued) {
            m_queue.push_back(Queued{nullptr, 0, &*entry});
        } else {
            SetWidth(*entry, 0);
        }
        ++entry;
    }
}

void ColumnWidths::Show(Row& row, int column) {
    const auto found = m_texts.find(CellText(*row.m_node, column));
    if (found != m_texts.end()) {
        row.m_cells[static_cast<std::size_t>(column)] = &*found;
        Count(*found, column, Rows::TABLE, true);
        if (InRows(row)) Count(*found, column, Rows::SINCE_EMPTIED, true);
        return;
    }
    // One bit a column, 8 for column 3, keeps a cell from being queued twice. If its text changes
    // while it waits, the latest one is measured.
    const auto bit = static_cast<std::uint8_t>(1U << column);
    if ((row.m_queued & bit) != 0) return;
    row.m_queued |= bit;
    m_queue.push_back(Queued{&row, column, nullptr});
}

ColumnWidths::Entry& ColumnWidths::Count(Row& row, int column) {
    Entry& entry = Measured(CellText(*row.m_node, column));
    row.m_cells[static_cast<std::size_t>(column)] = &entry;
    Count(entry, column, Rows::TABLE, true);
    if (InRows(row)) Count(entry, column, Rows::SINCE_EMPTIED, true);
    return entry;
}

// While three cells of a column show texts 72 wide, widths[72] is 3. Hiding one leaves 2, and at 0
// the key is erased, or WidestText would still find it.
void ColumnWidths::Count(Entry& entry, int column, Rows rows, bool shown) {
    Text& text = entry.second;
    std::uint32_t& count = CountsOf(text, rows)[static_cast<std::size_t>(column)];
    assert(shown || count > 0);
    count = shown ? count + 1 : count - 1;
    if (text.width == UNMEASURED) return;  // queued by Remeasure, counted when measured
    auto& widths = WidthsOf(rows)[static_cast<std::size_t>(column)];
    if (shown) {
        ++widths[text.width];
    } else if (const auto found = widths.find(text.width); found != widths.end() && --found->second == 0) {
        widths.erase(found);
    }
}

ColumnWidths::Counts& ColumnWidths::CountsOf(Text& text, Rows rows) {
    if (rows == Rows::TABLE) return text.in_table;
    // Counts stamped before the last Emptied are zeroed here on first use, which spares Emptied a
    // walk over the texts.
    if (text.rows_since != m_emptied) {
        text.in_rows = {};
        text.rows_since = m_emptied;
    }
    return text.in_rows;
}

ColumnWidths::Entry& ColumnWidths::Measured(const std::string& text) {
    // Comes before the insertion, since a new entry has no counts yet and the sweep would erase
    // it.
    Prune();
    Entry& entry = *m_texts.try_emplace(text).first;
    // An empty text is 0 wide without measuring.
    if (entry.second.width == UNMEASURED) SetWidth(entry, text.empty() ? 0 : m_measure(text));
    return entry;
}

// The entry must be in no width map yet, or its cells would be counted twice. Counts gathered
// while it was unmeasured go in together: 3 cells in column 1 at width 72 add 3 to
// m_table_widths[1][72].
void ColumnWidths::SetWidth(Entry& entry, int width) {
    Text& text = entry.second;
    text.width = width;
    const bool rows_current = !m_all_rows && text.rows_since == m_emptied;
    for (std::size_t column = 0; column < NODE_COLUMNS; ++column) {
        if (text.in_table[column] != 0) m_table_widths[column][width] += text.in_table[column];
        if (rows_current && text.in_rows[column] != 0) m_row_widths[column][width] += text.in_rows[column];
    }
}

bool ColumnWidths::InUse(const Text& text) const {
    const auto any = [](const Counts& counts) {
        return std::any_of(counts.begin(), counts.end(), [](std::uint32_t count) { return count != 0; });
    };
    return any(text.in_table) || (!m_all_rows && text.rows_since == m_emptied && any(text.in_rows));
}

void ColumnWidths::Prune() {
    // Bounded, so that replies with ever new texts can't make it grow
    // without end; each sweep leaves at most the shown texts, so it runs
    // again only after as many new ones. No cell is counted under a text
    // that no cell shows.
    if (m_texts.size() < m_devices * 2 * NODE_COLUMNS + 1024) return;
    // The queue is swept first, because its test reads entries that the next statement frees.
    std::erase_if(m_queue, [this](const Queued& queued) {
        return queued.entry != nullptr && !InUse(queued.entry->second);
    });
    std::erase_if(m_texts, [this](const Entry& text) { return !InUse(text.second); });
}

}  // namespace plim
