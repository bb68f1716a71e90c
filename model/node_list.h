// The node list: every answering device's latest record by MAC text, and the
// rows the main window shows of them, free of windows.
//
// The rows follow the window's rules: a new device's row goes on top; a
// reply of a known device replaces its record, moves it to the end of the
// arrival order and rebuilds every row, newest on top; activating a row
// empties the rows (the records stay); an edited label changes only its row
// until the next rebuild and names no device. Hence the rows are always the
// devices that arrived since the rows were last emptied, newest on top,
// which is what lets a reply cost O(log n) instead of a rebuild.
//
// The rows are shown in the order and with the filter the user chose: by
// arrival (the default), or by one column ascending or descending, ties
// newest on top; and, while a filter is set, only the rows one of whose
// shown cells contains it, case-insensitively. Every reply, row lookup and
// device lookup costs O(log n); changing the order or the filter re-sorts in
// O(n log n). The column widths follow the rows, whatever the order or the
// filter.
//
// It also keeps what a row's flags need (model/device_flags.h): how many
// devices answer with each IP value, this computer's subnets, which devices
// did not answer the last search, and the MACs that two senders answer
// with (the search finds them); and it holds at most `limit`
// devices, refusing further ones, so that a flood of forged MACs cannot
// exhaust memory (repeats of a known device only replace its record).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include "discovery/transport.h"
#include "model/column_widths.h"
#include "model/device_flags.h"
#include "model/node_info.h"

namespace plim {

// What the rows are sorted by.
struct RowOrder {
    static constexpr int ARRIVAL = -1;
    int column = ARRIVAL;  // ARRIVAL or 0 "MAC" ... 4 "Host"
    bool descending = false;

    bool operator==(const RowOrder&) const = default;
    bool IsArrival() const { return column == ARRIVAL; }
    // What a click on the heading of `clicked` makes of this order: that
    // column ascending, then descending, then arrival order again.
    RowOrder Clicked(int clicked) const;
    // As a settings value ("" for arrival, e.g. "ip" or "-host") and back;
    // anything unknown reads as arrival order.
    std::string ToText() const;
    static RowOrder FromText(const std::string& text);
};

class NodeList {
public:
    enum class Change {
        ROW_ON_TOP,
        REBUILT,
        REFUSED,  // a new device while the list is full: not listed
    };

    // As many devices as the receiver's store holds replies: far above any
    // real segment, about 100 MB.
    static constexpr std::size_t DEFAULT_LIMIT = 131072;

    // `measure` gives a text's width in the rows' font (ColumnWidths).
    explicit NodeList(ColumnWidths::Measure measure, std::size_t limit = DEFAULT_LIMIT);
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;

    // One reply, exactly as the window takes it.
    Change Apply(NodeRecord record);
    // The rows are removed; the records stay.
    void ClearRows();
    // The latest record of the device with exactly this MAC text.
    NodeRecord Find(const std::string& mac) const;

    void SetOrder(RowOrder order);
    const RowOrder& Order() const { return m_order; }
    // Bytes as the cells hold them; an empty filter shows every row. A
    // filter that can match no cell (a character no byte stands for) hides
    // every row.
    void SetFilter(std::string needle);
    void SetFilterMatchingNothing();
    // Shows only the rows of devices that did not answer the last search;
    // the next SetFilter ends it.
    void SetFilterNotAnswering();
    bool FilteringNotAnswering() const { return m_not_answering_only; }
    // Arrival order without a filter.
    bool IsDefault() const { return m_order.IsArrival() && !m_filtering; }

    // Rows shown, and rows there are (shown or hidden by the filter).
    std::size_t RowCount() const;
    std::size_t UnfilteredRowCount() const;
    // Row 0 is the top row.
    const NodeRecord& RowRecord(std::size_t row) const;
    // The cell as shown: column 0 is the edited label where there is one.
    const std::string& RowText(std::size_t row, int column) const;
    // The shown row of the device with this MAC text, if it has one.
    std::optional<std::size_t> RowOf(const std::string& mac) const;
    // Replaces the label (column-0 text) of `row` until the next rebuild or
    // emptying; under a filter the row goes when its cells no longer match.
    void SetLabel(std::size_t row, const std::string& text);

    // The shown rows' records, top to bottom.
    std::vector<NodeRecord> ShownRecords() const;
    // Every device's latest record, rows or not, by MAC text.
    std::vector<NodeRecord> AllRecords() const;

    // Devices with a record, rows or not.
    std::size_t DeviceCount() const { return m_items.size(); }
    // Marks the present in the arrival order (taken when a query goes out):
    // DevicesSince counts the devices whose latest reply came after it,
    // in O(log n).
    std::uint64_t ArrivalMark() const { return m_next_stamp; }
    std::size_t DevicesSince(std::uint64_t mark) const;

    // New devices refused because the list was full, since it was made.
    std::uint64_t Refused() const { return m_refused; }
    std::size_t Limit() const { return m_limit; }

    // The subnets of this computer's cards (LocalSubnets()).
    void SetSubnets(std::vector<Subnet> subnets) { m_subnets = std::move(subnets); }
    bool InLocalSubnet(WireIp ip) const;
    // Devices whose latest reply carries `ip`.
    std::size_t DevicesWithIp(WireIp ip) const;
    // Devices whose latest reply came before `mark` (an ArrivalMark) did not
    // answer the last search; none: no search has ended.
    void MarkNotAnsweringBefore(std::optional<std::uint64_t> mark);
    // The rows (shown or hidden by the filter) of devices that did not answer.
    std::size_t NotAnsweringRows() const;
    // The DeviceFlag bits of a row.
    unsigned RowFlags(std::size_t row) const;

    // Two senders answer with one MAC: `answers` (replies of one listed
    // device's MAC, with other settings or through other cards) are added
    // to what is kept of it, each distinct answer (settings and card) once
    // and at most MAX_MAC_ANSWERS of them, so that a forger sending endless
    // variants cannot fill memory. The row is flagged FLAG_MAC_CONFLICT while
    // they hold two different settings; ClearMacConflicts forgets every one.
    static constexpr std::size_t MAX_MAC_ANSWERS = 8;
    void MarkMacConflict(const std::vector<NodeRecord>& answers);
    void ClearMacConflicts();
    // The answers kept of a MAC marked so, in arrival order; empty for any
    // other.
    const std::vector<NodeRecord>& MacAnswers(const std::string& mac) const;
    // How many different settings they hold (1 or 0: no conflict).
    std::size_t MacSettings(const std::string& mac) const;

    // The widest text of each column of the rows (not only the shown ones).
    ColumnWidths& Widths() { return m_widths; }
    const ColumnWidths& Widths() const { return m_widths; }

private:
    struct Item {
        NodeRecord record;
        std::uint64_t stamp = 0;  // arrival; a known device's reply takes a new one
        // The counter's bookkeeping of the row, not a part of it.
        mutable ColumnWidths::Row widths;
    };
    // Sorted by `order` ascending, then newest on top.
    // MAC, IP, Mask and Gate by their bytes as on the wire (the numeric order
    // of the addresses), Host by its bytes with Latin-1 letters folded to
    // lower case; descending as the bytes' complements.
    struct Key {
        std::array<std::uint8_t, HOST_SIZE> order{};
        std::uint64_t stamp = 0;
        bool operator<(const Key& other) const {
            if (order != other.order) return order < other.order;
            return stamp > other.stamp;
        }
    };
    using Tree = __gnu_pbds::tree<Key, const Item*, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;

    static Key ArrivalKey(const Item& item) { return Key{{}, item.stamp}; }
    Key ShownKey(const Item& item) const;
    const std::string& Label(const Item& item) const;
    bool Matches(const Item& item) const;
    bool InRows(const Item& item) const { return item.stamp >= m_rows_from; }
    bool Answering(const Item& item) const { return !m_answered_from || item.stamp >= *m_answered_from; }
    // After a change of its cells: in or out of the shown rows.
    void Refilter(const Item& item);
    void Resort();
    const Item& RowItem(std::size_t row) const;
    void DropLabels();
    void CountIp(WireIp ip);
    void UncountIp(WireIp ip);

    std::unordered_map<std::string, Item> m_items;  // by MAC text, exact
    // Every device by arrival, newest first; the rows are those stamped from
    // m_rows_from on.
    Tree m_arrival;
    std::uint64_t m_next_stamp = 1;
    std::uint64_t m_rows_from = 0;
    // The shown rows in order, kept only while the view is not the default.
    Tree m_shown;
    RowOrder m_order;
    bool m_filtering = false;
    bool m_matches_nothing = false;
    bool m_not_answering_only = false;
    std::string m_needle;
    std::unordered_map<const Item*, std::string> m_labels;  // a handful at most
    ColumnWidths m_widths;
    std::size_t m_limit;
    std::uint64_t m_refused = 0;
    std::unordered_map<WireIp, std::size_t> m_devices_with_ip;
    std::vector<Subnet> m_subnets;
    std::optional<std::uint64_t> m_answered_from;
    // By MAC text, only of listed devices (so at most `limit` of them).
    std::unordered_map<std::string, std::vector<NodeRecord>> m_mac_answers;
};

}  // namespace plim
