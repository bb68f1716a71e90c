#include "model/node_table.h"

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

// ---- TextWidths ----

int TextWidths::Estimate(const std::string& text) {
    if (!m_estimating) return Exact(text);
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        width += Byte(byte);
        if (i > 0) width += Pair(static_cast<unsigned char>(text[i - 1]), byte);
        if (i > 1) {
            width += Triple(static_cast<unsigned char>(text[i - 2]), static_cast<unsigned char>(text[i - 1]), byte);
        }
    }
    return width;
}

bool TextWidths::Confirm(const std::string& text, int estimate) {
    if (!m_estimating) return true;
    if (Exact(text) == estimate) return true;
    m_estimating = false;
    return false;
}

int TextWidths::Byte(unsigned char byte) {
    if (m_bytes[byte] == UNKNOWN) m_bytes[byte] = Exact(std::string(1, static_cast<char>(byte)));
    return m_bytes[byte];
}

int TextWidths::Pair(unsigned char first, unsigned char second) {
    if (m_pairs.empty()) m_pairs.assign(std::size_t{256} * 256, UNKNOWN);
    int& adjustment = m_pairs[first * 256u + second];
    if (adjustment == UNKNOWN) {
        const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
        adjustment = Exact(std::string(pair, 2)) - Byte(first) - Byte(second);
    }
    return adjustment;
}

int TextWidths::Triple(unsigned char first, unsigned char second, unsigned char third) {
    const std::uint32_t key = (std::uint32_t{first} << 16) | (std::uint32_t{second} << 8) | third;
    const auto [found, fresh] = m_triples.try_emplace(key, 0);
    if (fresh) {
        const char triple[3] = {static_cast<char>(first), static_cast<char>(second), static_cast<char>(third)};
        found->second = Exact(std::string(triple, 3)) - Byte(first) - Byte(second) - Byte(third) -
                        Pair(first, second) - Pair(second, third);
    }
    return found->second;
}

// ---- NodeList ----

NodeRecord NodeList::Find(const std::string& mac) const {
    const Entry* entry = FindEntry(mac);
    return entry != nullptr ? entry->record : NodeRecord{};
}

const NodeList::Entry* NodeList::FindEntry(const std::string& mac) const {
    const auto found = m_slot_of.find(mac);
    return found != m_slot_of.end() ? &m_slots[found->second] : nullptr;
}

const NodeList::Entry& NodeList::Append(NodeRecord record, const CellWidths& widths) {
    assert(record != nullptr && m_slot_of.count(record->mac) == 0);
    // A device answering again leaves a dead slot behind: reuse the room of
    // dead slots before the slots would grow, so that repeated answers from
    // the same devices need no more memory.
    const std::size_t dead = m_slots.size() - m_alive;
    if (m_slots.size() == m_slots.capacity() && dead > 0 && dead * 8 >= m_slots.size()) Compact();
    if (m_slots.size() == m_capacity) RebuildTree(m_capacity == 0 ? 64 : m_capacity * 2);
    const std::size_t slot = m_slots.size();
    m_slot_of.emplace(record->mac, slot);
    m_slots.push_back(Entry{std::move(record), widths, m_next_serial++});
    TreeAdd(slot, 1);
    ++m_alive;
    return m_slots.back();
}

bool NodeList::Remove(const std::string& mac) {
    const auto found = m_slot_of.find(mac);
    if (found == m_slot_of.end()) return false;
    const std::size_t slot = found->second;
    m_slot_of.erase(found);
    m_slots[slot].record.reset();
    TreeAdd(slot, -1);
    --m_alive;
    // Dead slots are dropped once they outnumber the live ones, so the
    // compaction costs O(1) per removal on average.
    const std::size_t dead = m_slots.size() - m_alive;
    if (dead > 64 && dead > m_alive) Compact();
    return true;
}

const NodeList::Entry& NodeList::At(std::size_t index) const { return m_slots[SlotOf(index)]; }

void NodeList::SetWidths(std::size_t index, const CellWidths& widths) { m_slots[SlotOf(index)].widths = widths; }

std::size_t NodeList::SlotOf(std::size_t index) const {
    assert(index < m_alive);
    // Smallest slot whose live prefix count exceeds `index`.
    std::size_t position = 0;
    std::size_t remaining = index + 1;
    for (std::size_t step = m_capacity; step > 0; step >>= 1) {
        const std::size_t next = position + step;
        if (next <= m_capacity && static_cast<std::size_t>(m_tree[next]) < remaining) {
            position = next;
            remaining -= static_cast<std::size_t>(m_tree[next]);
        }
    }
    return position;
}

std::vector<NodeRecord> NodeList::Records() const {
    std::vector<NodeRecord> records;
    records.reserve(m_alive);
    for (const Entry& entry : m_slots) {
        if (entry.record) records.push_back(entry.record);
    }
    return records;
}

void NodeList::Compact() {
    // In place, so that the slots keep their room.
    std::size_t kept = 0;
    for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
        if (!m_slots[slot].record) continue;
        if (kept != slot) m_slots[kept] = std::move(m_slots[slot]);
        m_slot_of[m_slots[kept].record->mac] = kept;
        ++kept;
    }
    m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(kept), m_slots.end());
    RebuildTree(m_capacity);
}

void NodeList::RebuildTree(std::size_t capacity) {
    m_capacity = capacity;
    m_tree.assign(capacity + 1, 0);
    for (std::size_t i = 1; i <= capacity; ++i) {
        if (i <= m_slots.size() && m_slots[i - 1].record) m_tree[i] += 1;
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= capacity) m_tree[parent] += m_tree[i];
    }
}

void NodeList::TreeAdd(std::size_t slot, int delta) {
    for (std::size_t i = slot + 1; i <= m_capacity; i += i & (~i + 1)) m_tree[i] += delta;
}

// ---- NodeTable ----

namespace {
// Estimates checked with a real measurement before any goes unchecked.
constexpr std::size_t FIRST_CHECKS = 64;
}  // namespace

NodeTable::NodeTable(Measure measure) : m_widths(std::move(measure)) {}

NodeTable::Change NodeTable::Apply(const TelegramBytes& reply) {
    return Apply(std::make_shared<const NodeInfo>(reply));
}

NodeTable::Change NodeTable::Apply(NodeRecord record) {
    // A device that answers again mostly repeats its texts: their widths are
    // taken over instead of measured.
    const NodeList::Entry* known = m_nodes.FindEntry(record->mac);
    const bool estimating = m_widths.Estimating();
    CellWidths widths{};
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        const std::string& text = CellText(*record, column);
        widths[column] = known != nullptr && CellText(*known->record, column) == text ? known->widths[column]
                                                                                     : CellWidth(column, text);
    }
    if (estimating && !m_widths.Estimating()) {
        // Estimates were given up on the way: every width of this record for real.
        known = m_nodes.FindEntry(record->mac);
        for (int column = 0; column < NODE_COLUMNS; ++column) {
            widths[column] = m_widths.Exact(CellText(*record, column));
        }
    }

    if (known != nullptr) {
        // Replaced, moved to the end, every row rebuilt: all entries shown,
        // newest on top, edited labels gone.
        DropLabels();
        for (int column = 0; column < NODE_COLUMNS; ++column) RemoveWidth(m_all_widths[column], known->widths[column]);
        m_nodes.Remove(record->mac);
        m_nodes.Append(std::move(record), widths);
        for (int column = 0; column < NODE_COLUMNS; ++column) AddWidth(m_all_widths[column], widths[column]);
        m_rows_show_all = true;
        for (WidthCounts& counts : m_partial_widths) counts.clear();
        m_row_count = m_nodes.Size();
        return Change::REBUILT;
    }

    m_nodes.Append(std::move(record), widths);
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        AddWidth(m_all_widths[column], widths[column]);
        if (!m_rows_show_all) AddWidth(m_partial_widths[column], widths[column]);
    }
    ++m_row_count;
    return Change::ROW_ON_TOP;
}

void NodeTable::ClearRows() {
    DropLabels();
    m_rows_show_all = false;
    for (WidthCounts& counts : m_partial_widths) counts.clear();
    m_row_count = 0;
}

void NodeTable::SetLabel(std::size_t row, const std::string& text) {
    const NodeList::Entry& entry = RowEntry(row);
    WidthCounts& shown = ShownWidths()[0];
    const int width = m_widths.Exact(text);
    auto [label, fresh] = m_labels.try_emplace(entry.serial);
    RemoveWidth(shown, fresh ? entry.widths[0] : label->second.width);
    AddWidth(shown, width);
    label->second = Label{text, width, entry.widths[0]};
}

const NodeRecord& NodeTable::RowRecord(std::size_t row) const { return RowEntry(row).record; }

const std::string& NodeTable::RowText(std::size_t row, int column) const {
    const NodeList::Entry& entry = RowEntry(row);
    if (column == 0 && !m_labels.empty()) {
        const auto label = m_labels.find(entry.serial);
        if (label != m_labels.end()) return label->second.text;
    }
    return CellText(*entry.record, column);
}

int NodeTable::WidestText(int column) const {
    if (m_row_count == 0) return 0;
    const WidthCounts& counts = m_rows_show_all ? m_all_widths[column] : m_partial_widths[column];
    return counts.empty() ? 0 : counts.rbegin()->first;
}

const NodeList::Entry& NodeTable::RowEntry(std::size_t row) const {
    assert(row < m_row_count);
    // The rows are the last m_row_count entries, newest on top.
    return m_nodes.At(m_nodes.Size() - 1 - row);
}

int NodeTable::CellWidth(int column, const std::string& text) {
    if (!m_widths.Estimating()) return m_widths.Exact(text);
    const int estimate = m_widths.Estimate(text);
    // No estimate widens a column unchecked: the first ones and any that
    // would make its column wider are measured for real.
    if (m_checked < FIRST_CHECKS || estimate > WidestText(column)) {
        ++m_checked;
        if (!m_widths.Confirm(text, estimate)) {
            RemeasureAll();
            return m_widths.Exact(text);
        }
    }
    return estimate;
}

void NodeTable::RemeasureAll() {
    for (std::size_t index = 0; index < m_nodes.Size(); ++index) {
        CellWidths widths{};
        for (int column = 0; column < NODE_COLUMNS; ++column) {
            widths[column] = m_widths.Exact(CellText(*m_nodes.At(index).record, column));
        }
        m_nodes.SetWidths(index, widths);
    }
    for (WidthCounts& counts : m_all_widths) counts.clear();
    for (WidthCounts& counts : m_partial_widths) counts.clear();
    for (std::size_t index = 0; index < m_nodes.Size(); ++index) {
        const CellWidths& widths = m_nodes.At(index).widths;
        for (int column = 0; column < NODE_COLUMNS; ++column) AddWidth(m_all_widths[column], widths[column]);
    }
    for (std::size_t row = 0; row < m_row_count; ++row) {
        const NodeList::Entry& entry = RowEntry(row);
        if (!m_rows_show_all) {
            for (int column = 0; column < NODE_COLUMNS; ++column) {
                AddWidth(m_partial_widths[column], entry.widths[column]);
            }
        }
        const auto label = m_labels.find(entry.serial);
        if (label != m_labels.end()) {
            label->second.mac_width = entry.widths[0];
            RemoveWidth(ShownWidths()[0], entry.widths[0]);
            AddWidth(ShownWidths()[0], label->second.width);
        }
    }
}

std::array<NodeTable::WidthCounts, NODE_COLUMNS>& NodeTable::ShownWidths() {
    return m_rows_show_all ? m_all_widths : m_partial_widths;
}

void NodeTable::DropLabels() {
    // Labels edited while every entry was shown changed the whole table's
    // counts: give the MAC widths back. Partial counts are cleared anyway.
    if (m_rows_show_all) {
        for (const auto& [serial, label] : m_labels) {
            RemoveWidth(m_all_widths[0], label.width);
            AddWidth(m_all_widths[0], label.mac_width);
        }
    }
    m_labels.clear();
}

void NodeTable::AddWidth(WidthCounts& counts, int width) { ++counts[width]; }

void NodeTable::RemoveWidth(WidthCounts& counts, int width) {
    const auto found = counts.find(width);
    assert(found != counts.end());
    if (found == counts.end()) return;
    if (--found->second == 0) counts.erase(found);
}

}  // namespace plim
