#include "model/node_list.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace plim {
namespace {

constexpr std::array<const char*, NODE_COLUMNS> COLUMN_NAMES = {"mac", "ip", "mask", "gate", "host"};

// Host names are Latin-1: A-Z and the accented capitals (not the
// multiplication sign) have their small letter 0x20 above.
unsigned char FoldCase(unsigned char byte) {
    // For example 0xC9 becomes 0xE9, while 0xDF lies above the range and stays.
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) return byte + 0x20;
    return byte;
}

bool ContainsFolded(const std::string& text, const std::string& needle) {
    const auto same = [](char a, char b) {
        return FoldCase(static_cast<unsigned char>(a)) == FoldCase(static_cast<unsigned char>(b));
    };
    return std::search(text.begin(), text.end(), needle.begin(), needle.end(), same) != text.end();
}

}  // namespace

RowOrder RowOrder::Clicked(int clicked) const {
    if (column != clicked) return RowOrder{clicked, false};
    if (!descending) return RowOrder{clicked, true};
    return RowOrder{};
}

std::string RowOrder::ToText() const {
    // Must come first: ARRIVAL is -1 and would index outside the names.
    if (IsArrival()) return "";
    return (descending ? "-" : "") + std::string(COLUMN_NAMES[static_cast<std::size_t>(column)]);
}

RowOrder RowOrder::FromText(const std::string& text) {
    // "-host" gives the name "host", descending; a lone "-" leaves an empty name, which matches no
    // column and so reads as arrival order.
    const bool descending = !text.empty() && text[0] == '-';
    const std::string name = descending ? text.substr(1) : text;
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        if (name == COLUMN_NAMES[static_cast<std::size_t>(column)]) return RowOrder{column, descending};
    }
    return RowOrder{};
}

NodeList::NodeList(ColumnWidths::Measure measure, std::size_t limit) : m_widths(std::move(measure)), m_limit(limit) {}

NodeList::Change NodeList::Apply(NodeRecord record) {
    const auto found = m_items.find(record->mac);
    if (found == m_items.end()) {
        if (m_items.size() >= m_limit) {
            ++m_refused;
            return Change::REFUSED;
        }
        CountIp(DiscoveryTelegram(record->telegram).Ip());
        std::string mac = record->mac;
        Item& item = m_items.emplace(std::move(mac), Item{std::move(record), m_next_stamp++, {}}).first->second;
        m_arrival.insert({ArrivalKey(item), &item});
        if (!IsDefault() && Matches(item)) m_shown.insert({ShownKey(item), &item});
        m_widths.Added(item.widths, *item.record);
        return Change::ROW_ON_TOP;
    }

    // A known device: every device gets its row back, labels go, and the
    // device's row moves to its new place.
    Item& item = found->second;
    DropLabels();
    if (!IsDefault()) {
        if (InRows(item)) m_shown.erase(ShownKey(item));
        // Devices without a row since the rows were emptied come back.
        for (auto entry = m_arrival.find_by_order(UnfilteredRowCount()); entry != m_arrival.end(); ++entry) {
            if (entry->second != &item && Matches(*entry->second)) {
                m_shown.insert({ShownKey(*entry->second), entry->second});
            }
        }
    }
    m_rows_from = 0;
    m_arrival.erase(ArrivalKey(item));
    UncountIp(DiscoveryTelegram(item.record->telegram).Ip());
    CountIp(DiscoveryTelegram(record->telegram).Ip());
    item.record = std::move(record);
    item.stamp = m_next_stamp++;
    m_arrival.insert({ArrivalKey(item), &item});
    if (!IsDefault() && Matches(item)) m_shown.insert({ShownKey(item), &item});
    m_widths.Rebuilt(item.widths, *item.record);
    return Change::REBUILT;
}

void NodeList::ClearRows() {
    DropLabels();
    // No stamp given so far reaches this value: after stamps 1 to 5 it is 6, so no device has a
    // row until the next new one takes 6.
    m_rows_from = m_next_stamp;
    m_shown.clear();
    m_widths.Emptied();
}

NodeRecord NodeList::Find(const std::string& mac) const {
    const auto found = m_items.find(mac);
    return found != m_items.end() ? found->second.record : NodeRecord{};
}

void NodeList::SetOrder(RowOrder order) {
    if (order.column < RowOrder::ARRIVAL || order.column >= NODE_COLUMNS) order = RowOrder{};
    // Arrival order has no direction; clearing it lets equal orders compare equal.
    if (order.IsArrival()) order.descending = false;
    if (order == m_order) return;
    m_order = order;
    Resort();
}

void NodeList::SetFilter(std::string needle) {
    if (m_filtering && !m_matches_nothing && !m_not_answering_only && needle == m_needle) return;
    m_needle = std::move(needle);
    m_filtering = !m_needle.empty();
    m_matches_nothing = false;
    m_not_answering_only = false;
    Resort();
}

void NodeList::SetFilterMatchingNothing() {
    m_needle.clear();
    m_filtering = true;
    m_matches_nothing = true;
    m_not_answering_only = false;
    Resort();
}

void NodeList::SetFilterNotAnswering() {
    m_needle.clear();
    m_filtering = true;
    m_matches_nothing = false;
    m_not_answering_only = true;
    Resort();
}

void NodeList::MarkNotAnsweringBefore(std::optional<std::uint64_t> mark) {
    if (mark == m_answered_from) return;
    m_answered_from = mark;
    if (m_not_answering_only) Resort();
}

std::size_t NodeList::UnfilteredRowCount() const {
    // Newest first: the rows are the entries before the first one stamped
    // before m_rows_from.
    return DevicesSince(m_rows_from);
}

std::size_t NodeList::DevicesSince(std::uint64_t mark) const {
    // Stamps start at 1, so 0 means every device; mark - 1 would wrap around to the largest number
    // and count none.
    if (mark == 0) return m_arrival.size();
    // Counts the keys sorted before stamp mark - 1, which are the newer ones: with stamps 5, 4 and
    // 2 and mark 4, two come before 3.
    return m_arrival.order_of_key(Key{{}, mark - 1});
}

std::size_t NodeList::RowCount() const { return IsDefault() ? UnfilteredRowCount() : m_shown.size(); }

const NodeRecord& NodeList::RowRecord(std::size_t row) const { return RowItem(row).record; }

const std::string& NodeList::RowText(std::size_t row, int column) const {
    const Item& item = RowItem(row);
    return column == 0 ? Label(item) : CellText(*item.record, column);
}

std::optional<std::size_t> NodeList::RowOf(const std::string& mac) const {
    const auto found = m_items.find(mac);
    if (found == m_items.end() || !InRows(found->second)) return std::nullopt;
    const Item& item = found->second;
    if (IsDefault()) return m_arrival.order_of_key(ArrivalKey(item));
    const Key key = ShownKey(item);
    const auto shown = m_shown.find(key);
    if (shown == m_shown.end()) return std::nullopt;
    return m_shown.order_of_key(key);
}

void NodeList::SetLabel(std::size_t row, const std::string& text) {
    const Item& item = RowItem(row);
    // Stored before Refilter, which reads the new text through Label.
    m_labels[&item] = text;
    m_widths.Relabelled(item.widths, text);
    if (m_filtering) Refilter(item);
}

std::vector<NodeRecord> NodeList::ShownRecords() const {
    std::vector<NodeRecord> records;
    const std::size_t count = RowCount();
    records.reserve(count);
    const Tree& rows = IsDefault() ? m_arrival : m_shown;
    // Stops at the count because m_arrival goes on with devices that have no row.
    for (auto entry = rows.begin(); records.size() < count; ++entry) records.push_back(entry->second->record);
    return records;
}

std::vector<NodeRecord> NodeList::AllRecords() const {
    std::vector<NodeRecord> records;
    records.reserve(m_items.size());
    for (const auto& [mac, item] : m_items) records.push_back(item.record);
    // The hash map has no useful order, so the MAC texts give the list a fixed one.
    std::sort(records.begin(), records.end(), [](const NodeRecord& a, const NodeRecord& b) { return a->mac < b->mac; });
    return records;
}

void NodeList::CountIp(WireIp ip) { ++m_devices_with_ip[ip]; }

void NodeList::UncountIp(WireIp ip) {
    const auto counted = m_devices_with_ip.find(ip);
    if (counted != m_devices_with_ip.end() && --counted->second == 0) m_devices_with_ip.erase(counted);
}

std::size_t NodeList::DevicesWithIp(WireIp ip) const {
    const auto found = m_devices_with_ip.find(ip);
    return found == m_devices_with_ip.end() ? 0 : found->second;
}

bool NodeList::InLocalSubnet(WireIp ip) const {
    return std::any_of(m_subnets.begin(), m_subnets.end(),
                       [ip](const Subnet& subnet) { return (ip & subnet.mask) == (subnet.address & subnet.mask); });
}

std::size_t NodeList::NotAnsweringRows() const {
    if (!m_answered_from) return 0;
    // The rows are the devices stamped from m_rows_from on; those stamped
    // before the mark did not answer.
    return DevicesSince(m_rows_from) - DevicesSince(std::max(m_rows_from, *m_answered_from));
}

unsigned NodeList::RowFlags(std::size_t row) const {
    const Item& item = RowItem(row);
    const DiscoveryTelegram telegram(item.record->telegram);
    unsigned flags = FLAG_NONE;
    if (DevicesWithIp(telegram.Ip()) > 1) flags |= FLAG_DUPLICATE_IP;
    if (!InLocalSubnet(telegram.Ip())) flags |= FLAG_OUTSIDE_SUBNETS;
    if (telegram.ConfigIp() != telegram.Ip()) flags |= FLAG_CONFIG_IP_DIFFERS;
    if (!Answering(item)) flags |= FLAG_NOT_ANSWERING;
    if (!m_mac_answers.empty() && MacSettings(item.record->mac) > 1) flags |= FLAG_MAC_CONFLICT;
    return flags;
}

void NodeList::MarkMacConflict(const std::vector<NodeRecord>& answers) {
    if (answers.empty() || !m_items.contains(answers.front()->mac)) return;
    std::vector<NodeRecord>& kept = m_mac_answers[answers.front()->mac];
    for (const NodeRecord& answer : answers) {
        if (kept.size() >= MAX_MAC_ANSWERS) break;
        const bool known = std::any_of(kept.begin(), kept.end(), [&](const NodeRecord& other) {
            return other->interface_index == answer->interface_index && SameSettings(*other, *answer);
        });
        if (!known && answer->mac == answers.front()->mac) kept.push_back(answer);
    }
}

void NodeList::ClearMacConflicts() { m_mac_answers.clear(); }

const std::vector<NodeRecord>& NodeList::MacAnswers(const std::string& mac) const {
    static const std::vector<NodeRecord> none;
    const auto found = m_mac_answers.find(mac);
    return found != m_mac_answers.end() ? found->second : none;
}

std::size_t NodeList::MacSettings(const std::string& mac) const {
    const std::vector<NodeRecord>& answers = MacAnswers(mac);
    std::size_t different = 0;
    for (auto answer = answers.begin(); answer != answers.end(); ++answer) {
        const bool seen = std::any_of(answers.begin(), answer, [&](const NodeRecord& earlier) {
            return SameSettings(*earlier, **answer);
        });
        if (!seen) ++different;
    }
    return different;
}

NodeList::Key NodeList::ShownKey(const Item& item) const {
    // The stamp is part of every key, so devices with equal column values stay distinct entries.
    Key key{{}, item.stamp};
    if (m_order.IsArrival()) return key;
    const TelegramBytes& bytes = item.record->telegram;
    switch (m_order.column) {
        case 0: std::copy_n(bytes.begin() + MAC_OFFSET, MAC_SIZE, key.order.begin()); break;
        case 1: std::copy_n(bytes.begin() + IP_OFFSET, IPV4_SIZE, key.order.begin()); break;
        case 2: std::copy_n(bytes.begin() + MASK_OFFSET, IPV4_SIZE, key.order.begin()); break;
        case 3: std::copy_n(bytes.begin() + GATE_OFFSET, IPV4_SIZE, key.order.begin()); break;
        default: {
            // A host name ends at its first zero byte, so zero padding sorts
            // a shorter name before any longer one it begins.
            const std::string& host = item.record->host;
            for (std::size_t i = 0; i < host.size() && i < HOST_SIZE; ++i) {
                key.order[i] = FoldCase(static_cast<unsigned char>(host[i]));
            }
        }
    }
    if (m_order.descending) {
        // Complementing reverses the byte order: 10 and 20 become 245 and 235, so 20 sorts first.
        // The stamp is left alone, which keeps ties newest on top.
        for (std::uint8_t& byte : key.order) byte = static_cast<std::uint8_t>(~byte);
    }
    return key;
}

bool NodeList::Matches(const Item& item) const {
    if (!m_filtering) return true;
    if (m_matches_nothing) return false;
    if (m_not_answering_only) return !Answering(item);
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        const std::string& text = column == 0 ? Label(item) : CellText(*item.record, column);
        if (ContainsFolded(text, m_needle)) return true;
    }
    return false;
}

void NodeList::Refilter(const Item& item) {
    if (IsDefault() || !InRows(item)) return;
    // The key does not depend on the label, so it finds the entry whether the label was just set
    // or dropped.
    const Key key = ShownKey(item);
    const bool shown = m_shown.find(key) != m_shown.end();
    const bool matches = Matches(item);
    if (shown && !matches) m_shown.erase(key);
    if (!shown && matches) m_shown.insert({key, &item});
}

void NodeList::Resort() {
    m_shown.clear();
    // The default view reads its rows straight from m_arrival, so m_shown stays empty.
    if (IsDefault()) return;
    const std::size_t rows = UnfilteredRowCount();
    auto entry = m_arrival.begin();
    for (std::size_t row = 0; row < rows; ++row, ++entry) {
        if (Matches(*entry->second)) m_shown.insert({ShownKey(*entry->second), entry->second});
    }
}

const NodeList::Item& NodeList::RowItem(std::size_t row) const {
    // The caller must keep the row in range; this is checked only in builds without NDEBUG.
    assert(row < RowCount());
    const Tree& rows = IsDefault() ? m_arrival : m_shown;
    return *rows.find_by_order(row)->second;
}

const std::string& NodeList::Label(const Item& item) const {
    if (m_labels.empty()) return item.record->mac;
    const auto label = m_labels.find(&item);
    return label != m_labels.end() ? label->second : item.record->mac;
}

void NodeList::DropLabels() {
    if (m_labels.empty()) return;
    // The labels are taken out before the loop, so that Label already returns the MAC when
    // Refilter matches each row again.
    const auto labels = std::move(m_labels);
    m_labels.clear();
    for (const auto& labelled : labels) {
        const Item& item = *labelled.first;
        m_widths.Relabelled(item.widths, item.record->mac);
        if (m_filtering) Refilter(item);
    }
}

}  // namespace plim
