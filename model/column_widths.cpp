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
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        Entry& text = Find(CellText(node, column));
        row.m_cells[static_cast<std::size_t>(column)] = &text;
        Count(text, column, Rows::TABLE, true);
        if (!m_all_rows) Count(text, column, Rows::SINCE_EMPTIED, true);
    }
}

void ColumnWidths::Rebuilt(Row& row, const NodeInfo& node) {
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        Entry*& cell = row.m_cells[static_cast<std::size_t>(column)];
        // A device that answers again mostly repeats its texts.
        if (cell->first == CellText(node, column)) continue;
        Count(*cell, column, Rows::TABLE, false);
        cell = &Find(CellText(node, column));
        Count(*cell, column, Rows::TABLE, true);
    }
    m_all_rows = true;
}

void ColumnWidths::Emptied() {
    m_all_rows = false;
    // Every text's count of rows since emptied goes stale at once.
    ++m_emptied;
    for (auto& widths : m_row_widths) widths.clear();
}

void ColumnWidths::Relabelled(Row& row, const std::string& now) {
    Entry*& cell = row.m_cells[0];
    Count(*cell, 0, Shown(), false);
    cell = &Find(now);
    if (cell->second.width == UNMEASURED) SetWidth(*cell, m_measure(now));
    Count(*cell, 0, Shown(), true);
}

int ColumnWidths::WidestText(int column) const {
    const auto& widths = (m_all_rows ? m_table_widths : m_row_widths)[static_cast<std::size_t>(column)];
    return widths.empty() ? 0 : widths.rbegin()->first;
}

bool ColumnWidths::MeasureQueued(Clock::time_point deadline) {
    while (!m_queue.empty()) {
        Entry& text = *m_queue.front();
        m_queue.pop_front();
        text.second.queued = false;
        // Measured meanwhile as a label, or shown nowhere any more.
        if (text.second.width != UNMEASURED || !InUse(text.second)) continue;
        SetWidth(text, m_measure(text.first));
        if (Clock::now() >= deadline) break;
    }
    return m_queue.empty();
}

void ColumnWidths::Remeasure() {
    m_queue.clear();
    for (auto& widths : m_table_widths) widths.clear();
    for (auto& widths : m_row_widths) widths.clear();
    for (auto text = m_texts.begin(); text != m_texts.end();) {
        if (!InUse(text->second)) {
            text = m_texts.erase(text);
            continue;
        }
        text->second.width = UNMEASURED;
        text->second.queued = false;
        if (text->first.empty()) {
            SetWidth(*text, 0);
        } else {
            text->second.queued = true;
            m_queue.push_back(&*text);
        }
        ++text;
    }
}

ColumnWidths::Entry& ColumnWidths::Find(const std::string& text) {
    Prune();
    const auto [found, made] = m_texts.try_emplace(text);
    // An empty text is 0 wide without measuring.
    if (made && text.empty()) found->second.width = 0;
    return *found;
}

ColumnWidths::Counts& ColumnWidths::CountsOf(Text& text, Rows rows) {
    if (rows == Rows::TABLE) return text.in_table;
    if (text.rows_since != m_emptied) {
        text.in_rows = {};
        text.rows_since = m_emptied;
    }
    return text.in_rows;
}

void ColumnWidths::Count(Entry& entry, int column, Rows rows, bool shown) {
    Text& text = entry.second;
    std::uint32_t& count = CountsOf(text, rows)[static_cast<std::size_t>(column)];
    assert(shown || count > 0);
    count = shown ? count + 1 : count - 1;
    if (text.width != UNMEASURED) {
        auto& widths = WidthsOf(rows)[static_cast<std::size_t>(column)];
        if (shown) {
            ++widths[text.width];
        } else if (const auto found = widths.find(text.width); found != widths.end() && --found->second == 0) {
            widths.erase(found);
        }
    } else if (shown && !text.queued) {
        text.queued = true;
        m_queue.push_back(&entry);
    }
}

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
    // again only after as many new ones.
    if (m_texts.size() < m_devices * 2 * NODE_COLUMNS + 1024) return;
    std::erase_if(m_queue, [this](const Entry* text) { return !InUse(text->second); });
    std::erase_if(m_texts, [this](const Entry& text) { return !InUse(text.second); });
}

}  // namespace plim
