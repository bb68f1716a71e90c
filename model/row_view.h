// The rows the main window shows, in the order and with the filter the user
// chose, free of windows.
//
// The set of rows is the node table's (NodeTable): a new device adds a row, a
// known device's reply brings back every entry, activation empties the rows,
// an edited label lasts until the next rebuild. The view only orders and
// filters that set: by arrival, newest on top (the default, exactly the
// table's own rows), or by one column ascending or descending, ties newest on
// top; and, while a filter is set, only the rows one of whose shown cells
// contains it, case-insensitively. Every reply, row lookup and device lookup
// costs O(log n); changing the order or the filter re-sorts in O(n log n).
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

#include "model/node_info.h"
#include "model/node_table.h"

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

class RowView {
public:
    RowView() = default;
    RowView(const RowView&) = delete;
    RowView& operator=(const RowView&) = delete;

    // The same calls, in the same order, as the node table gets.
    NodeTable::Change Apply(NodeRecord record);
    void ClearRows();

    void SetOrder(RowOrder order);
    const RowOrder& Order() const { return m_order; }
    // Bytes as the cells hold them; an empty filter shows every row. A
    // filter that can match no cell (a character no byte stands for) hides
    // every row.
    void SetFilter(std::string needle);
    void SetFilterMatchingNothing();
    bool Filtering() const { return m_filtering; }
    // Arrival order without a filter: the rows are exactly the table's.
    bool IsDefault() const { return m_order.IsArrival() && !m_filtering; }

    std::size_t RowCount() const;
    // Rows in the table's set, shown or not.
    std::size_t UnfilteredRowCount() const;
    // Row 0 is the top row.
    const NodeRecord& RowRecord(std::size_t row) const;
    // The cell as shown: column 0 is the edited label where there is one.
    const std::string& RowText(std::size_t row, int column) const;
    // The shown row of the device with this MAC text, if it has one.
    std::optional<std::size_t> RowOf(const std::string& mac) const;
    // The row's place among the table's rows (newest on top), where the
    // node table keeps its label.
    std::size_t TableRow(std::size_t row) const;
    // Records the label of `row` as the node table does; under a filter the
    // row goes when its cells no longer match.
    void SetLabel(std::size_t row, const std::string& text);

    // The shown rows' records, top to bottom.
    std::vector<NodeRecord> ShownRecords() const;
    // Every device's latest record, rows or not, by MAC text.
    std::vector<NodeRecord> AllRecords() const;

private:
    struct Item {
        NodeRecord record;
        std::uint64_t stamp = 0;  // arrival; a known device's reply takes a new one
        std::optional<std::string> label;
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
    using Tree = __gnu_pbds::tree<Key, Item*, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;

    static Key ArrivalKey(const Item& item) { return Key{{}, item.stamp}; }
    Key ShownKey(const Item& item) const;
    bool Matches(const Item& item) const;
    bool InRows(const Item& item) const { return item.stamp >= m_rows_from; }
    // After a change of its cells: in or out of the shown rows.
    void Refilter(Item& item);
    void Resort();
    Item& RowItem(std::size_t row) const;
    void DropLabels();

    std::unordered_map<std::string, Item> m_items;  // by MAC text, exact
    // Every entry by arrival, newest first; the rows are those stamped from
    // m_rows_from on.
    Tree m_arrival;
    std::uint64_t m_next_stamp = 1;
    std::uint64_t m_rows_from = 0;
    // The shown rows in order, kept only while the view is not the default.
    Tree m_shown;
    RowOrder m_order;
    bool m_filtering = false;
    bool m_matches_nothing = false;
    std::string m_needle;
    std::vector<std::string> m_labelled;  // MACs whose rows carry a label
};

}  // namespace plim
