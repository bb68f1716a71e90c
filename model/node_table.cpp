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
    m_cursor_valid = false;
    const auto known = m_entry_of.find(record->mac);
    if (known == m_entry_of.end()) {
        const CellWidths widths = WidthsOf(*record);
        Count(m_all_counts, widths);
        if (!m_rows_show_all) Count(m_row_counts, widths);
        m_entries.push_back(Entry{std::move(record), widths});
        m_entry_of.emplace(m_entries.back().record->mac, std::prev(m_entries.end()));
        ++m_row_count;
        return Change::ROW_ON_TOP;
    }

    // Replaced, moved to the end, every row rebuilt: all entries shown,
    // newest on top, edited labels gone.
    DropLabels();
    Entry& entry = *known->second;
    // A device that answers again mostly repeats its texts.
    CellWidths widths{};
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        const std::string& text = CellText(*record, column);
        widths[column] = text == CellText(*entry.record, column) ? entry.widths[column] : Width(text);
        Uncount(m_all_counts[column], entry.widths[column]);
    }
    Count(m_all_counts, widths);
    entry = Entry{std::move(record), widths};
    m_entries.splice(m_entries.end(), m_entries, known->second);
    m_rows_show_all = true;
    for (WidthCounts& counts : m_row_counts) counts.clear();
    m_row_count = m_entries.size();
    return Change::REBUILT;
}

void NodeTable::ClearRows() {
    DropLabels();
    m_rows_show_all = false;
    for (WidthCounts& counts : m_row_counts) counts.clear();
    m_row_count = 0;
}

void NodeTable::SetLabel(std::size_t row, const std::string& text) {
    const Entry& entry = RowEntry(row);
    WidthCounts& shown = ShownCounts()[0];
    const int width = Width(text);
    const auto [label, fresh] = m_labels.try_emplace(&entry);
    Uncount(shown, fresh ? entry.widths[0] : label->second.width);
    ++shown[width];
    label->second = Label{text, width};
}

void NodeTable::Remeasure() {
    m_width_of.clear();
    for (WidthCounts& counts : m_all_counts) counts.clear();
    for (WidthCounts& counts : m_row_counts) counts.clear();
    for (Entry& entry : m_entries) {
        entry.widths = WidthsOf(*entry.record);
        Count(m_all_counts, entry.widths);
    }
    auto row = m_entries.rbegin();
    for (std::size_t shown = 0; shown < m_row_count; ++shown, ++row) {
        if (!m_rows_show_all) Count(m_row_counts, row->widths);
        const auto label = m_labels.find(&*row);
        if (label != m_labels.end()) {
            label->second.width = Width(label->second.text);
            Uncount(ShownCounts()[0], row->widths[0]);
            ++ShownCounts()[0][label->second.width];
        }
    }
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
    return m_row_count == 0 || counts.empty() ? 0 : counts.rbegin()->first;
}

NodeRecord NodeTable::Find(const std::string& mac) const {
    const auto found = m_entry_of.find(mac);
    return found != m_entry_of.end() ? found->second->record : NodeRecord{};
}

int NodeTable::Width(const std::string& text) {
    if (text.empty()) return 0;
    const auto cached = m_width_of.find(text);
    if (cached != m_width_of.end()) return cached->second;
    // Bounded, so that replies with ever new texts can't make it grow without end.
    if (m_width_of.size() >= m_entries.size() * 2 * NODE_COLUMNS + 1024) m_width_of.clear();
    const int width = m_measure(text);
    m_width_of.emplace(text, width);
    return width;
}

NodeTable::CellWidths NodeTable::WidthsOf(const NodeInfo& node) {
    CellWidths widths{};
    for (int column = 0; column < NODE_COLUMNS; ++column) widths[column] = Width(CellText(node, column));
    return widths;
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
            ++m_all_counts[0][entry->widths[0]];
        }
    }
    m_labels.clear();
}

void NodeTable::Count(ColumnCounts& counts, const CellWidths& widths) {
    for (int column = 0; column < NODE_COLUMNS; ++column) ++counts[column][widths[column]];
}

void NodeTable::Uncount(WidthCounts& counts, int width) {
    const auto found = counts.find(width);
    assert(found != counts.end());
    if (found != counts.end() && --found->second == 0) counts.erase(found);
}

}  // namespace plim
