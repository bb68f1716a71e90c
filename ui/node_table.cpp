/*
 * Keeps the devices in the order of their latest replies and presents them as rows, newest on top.
 * A NodeList entry is found by MAC through a map and by position through a binary indexed tree
 * that counts live slots. NodeTable shows the last m_row_count entries and keeps, for each column,
 * how many texts have each width, so the widest is known without a scan. Apply, ClearRows and
 * SetLabel keep those counts in step with the entries and labels.
 */
#include "ui/node_table.h"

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

// ---- NodeList ----

NodeRecord NodeList::Find(const std::string& mac) const {
    const Entry* entry = FindEntry(mac);
    return entry != nullptr ? entry->record : NodeRecord{};
}

// The pointer goes into m_slots and is good until the next Append or Remove, either of which may
// move the entries.
const NodeList::Entry* NodeList::FindEntry(const std::string& mac) const {
    const auto found = m_slot_of.find(mac);
    return found != m_slot_of.end() ? &m_slots[found->second] : nullptr;
}

const NodeList::Entry& NodeList::Append(NodeRecord record, const CellWidths& widths) {
    assert(record != nullptr && m_slot_of.count(record->mac) == 0);
    // Growing comes before the push: RebuildTree counts the slots present, so a slot pushed
    // earlier would be counted there and again by TreeAdd.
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
    // The slot stays as a dead one, so later slots keep their numbers and the map needs no update
    // for them.
    m_slots[slot].record.reset();
    TreeAdd(slot, -1);
    --m_alive;
    // Dead slots are dropped once they outnumber the live ones, so the
    // compaction costs O(1) per removal on average.
    const std::size_t dead = m_slots.size() - m_alive;
    if (dead > 64 && dead > m_alive) Compact();
    return true;
}

const NodeList::Entry& NodeList::At(std::size_t index) const {
    assert(index < m_alive);
    // Smallest slot whose live prefix count exceeds `index`.
    std::size_t position = 0;
    std::size_t remaining = index + 1;
    // The descent needs a capacity that is a power of two. m_tree[next] counts the live slots
    // among the `step` slots after `position`; a block with too few is skipped whole. For slots
    // live, dead, live, live and index 1, remaining is 2: the first two slots hold 1 and are
    // skipped, remaining becomes 1, and the answer is m_slots[2].
    for (std::size_t step = m_capacity; step > 0; step >>= 1) {
        const std::size_t next = position + step;
        if (next <= m_capacity && static_cast<std::size_t>(m_tree[next]) < remaining) {
            position = next;
            remaining -= static_cast<std::size_t>(m_tree[next]);
        }
    }
    return m_slots[position];
}

std::vector<NodeRecord> NodeList::Records() const {
    std::vector<NodeRecord> records;
    records.reserve(m_alive);
    for (const Entry& entry : m_slots) {
        if (entry.record) records.push_back(entry.record);
    }
    return records;
}

// Order and serials are kept, so positions among the live entries and labels, which go by serial,
// stay right.
void NodeList::Compact() {
    std::vector<Entry> live;
    live.reserve(m_alive);
    for (Entry& entry : m_slots) {
        if (entry.record) {
            m_slot_of[entry.record->mac] = live.size();
            live.push_back(std::move(entry));
        }
    }
    m_slots = std::move(live);
    // Leaves room for at least as many again: 100 live entries give 256.
    std::size_t capacity = 64;
    while (capacity < m_slots.size() * 2) capacity *= 2;
    RebuildTree(capacity);
}

void NodeList::RebuildTree(std::size_t capacity) {
    m_capacity = capacity;
    m_tree.assign(capacity + 1, 0);
    for (std::size_t i = 1; i <= capacity; ++i) {
        if (i <= m_slots.size() && m_slots[i - 1].record) m_tree[i] += 1;
        // i & (~i + 1) is the lowest set bit of i: for 6 it is 2, so the parent is 8. A parent has
        // a higher number than its children, so each count is complete before it is passed on.
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= capacity) m_tree[parent] += m_tree[i];
    }
}

void NodeList::TreeAdd(std::size_t slot, int delta) {
    // Slot 4 changes nodes 5, 6, 8, 16 and so on up to the capacity.
    for (std::size_t i = slot + 1; i <= m_capacity; i += i & (~i + 1)) m_tree[i] += delta;
}

// ---- NodeTable ----

NodeTable::NodeTable(Measure measure) : m_measure(std::move(measure)) {}

NodeTable::Change NodeTable::Apply(const TelegramBytes& reply) {
    return Apply(std::make_shared<const NodeInfo>(reply));
}

NodeTable::Change NodeTable::Apply(NodeRecord record) {
    CellWidths widths{};
    for (int column = 0; column < NODE_COLUMNS; ++column) widths[column] = m_measure(CellText(*record, column));

    if (const NodeList::Entry* known = m_nodes.FindEntry(record->mac)) {
        // Replaced, moved to the end, every row rebuilt: all entries shown,
        // newest on top, edited labels gone.
        DropLabels();
        // DropLabels has to come first: a label may have taken this device's MAC width out of the
        // counts, and RemoveWidth must find it there. Remove may leave `known` dangling, so its
        // widths are used before that.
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
        // These count the rows added since ClearRows, while older entries stay hidden.
        if (!m_rows_show_all) AddWidth(m_partial_widths[column], widths[column]);
    }
    ++m_row_count;
    return Change::ROW_ON_TOP;
}

void NodeTable::ClearRows() {
    // Runs before the flag changes, because it reads the flag to decide whether widths must be
    // given back.
    DropLabels();
    m_rows_show_all = false;
    for (WidthCounts& counts : m_partial_widths) counts.clear();
    m_row_count = 0;
}

void NodeTable::SetLabel(std::size_t row, const std::string& text) {
    const NodeList::Entry& entry = RowEntry(row);
    WidthCounts& shown = ShownWidths()[0];
    const int width = m_measure(text);
    auto [label, fresh] = m_labels.try_emplace(entry.serial);
    // Swaps one count: a first label of width 140 replaces the MAC's 90, and a later one of 60
    // replaces the 140.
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

// With 12 entries and 2 rows, row 0 is At(11) and row 1 is At(10).
const NodeList::Entry& NodeTable::RowEntry(std::size_t row) const {
    assert(row < m_row_count);
    // The rows are the last m_row_count entries, newest on top.
    return m_nodes.At(m_nodes.Size() - 1 - row);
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
    // A width that no text has any more must go, or WidestText would still report it.
    if (--found->second == 0) counts.erase(found);
}

}  // namespace plim
