// The sorted and filtered rows without a display, checked against a plain
// re-enactment: the window's rows kept literally (new device on top, known
// device rebuilds newest first, activation empties, labels until the next
// rebuild), then filtered with std::string::find on lower-cased texts and
// sorted as a whole with std::stable_sort.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/telegram.h"
#include "model/node_table.h"
#include "model/row_view.h"

namespace plim {
namespace {

// Feeds the same replies, emptied rows, labels and filters to a RowView, a NodeTable and
// LiteralRows, a slow model that is easy to read, and compares what they hold. A Device becomes
// telegram bytes in Reply and a NodeRecord in Record; Fixture hands that one record to all three.
// Expected filters and sorts the model's rows afresh for each comparison, while the view has taken
// the steps one by one. Steps go through Fixture, because one given to the view alone leaves the
// others behind; the order is the exception, as Check reads it back from the view.
struct Device {
    unsigned id;
    std::array<std::uint8_t, 4> ip;
    std::array<std::uint8_t, 4> mask;
    std::string host;
};

TelegramBytes Reply(const Device& device) {
    TelegramBytes bytes{};
    bytes[TYPE_OFFSET] = TELE_REPLY;
    // The last two bytes keep ids up to 65535 apart. The first byte, id * 37 cut to eight bits,
    // makes the MAC order differ from the id order: id 1 begins with 0x25, but id 7 gives 259, cut
    // to 0x03, and sorts before it.
    const std::uint8_t mac[MAC_SIZE] = {static_cast<std::uint8_t>(device.id * 37), 0x50, 0xC2, 0x12,
                                        static_cast<std::uint8_t>(device.id >> 8),
                                        static_cast<std::uint8_t>(device.id)};
    std::copy(std::begin(mac), std::end(mac), bytes.begin() + MAC_OFFSET);
    std::copy(device.ip.begin(), device.ip.end(), bytes.begin() + IP_OFFSET);
    std::copy(device.mask.begin(), device.mask.end(), bytes.begin() + MASK_OFFSET);
    // Just three gates exist, so sorting by that column meets many ties: ids 1 and 4 both get
    // 1.0.0.1.
    const std::uint8_t gate[IPV4_SIZE] = {static_cast<std::uint8_t>(device.id % 3), 0, 0, 1};
    std::copy(std::begin(gate), std::end(gate), bytes.begin() + GATE_OFFSET);
    // A longer host is cut to the field; after a shorter one the zeros from the initialisation
    // stay.
    std::copy_n(device.host.begin(), std::min(device.host.size(), HOST_SIZE), bytes.begin() + HOST_OFFSET);
    return bytes;
}

// Each call makes a new object, and two NodeRecords are equal only if they point to the same one.
// Tests that compare records therefore need the record that was applied, not a second one from the
// same device.
NodeRecord Record(const Device& device) { return std::make_shared<const NodeInfo>(Reply(device)); }

// ---- the re-enactment ----

struct LiteralRow {
    NodeRecord record;
    std::optional<std::string> label;
    // A label replaces only the text of column 0. The record keeps its MAC, which is what Before
    // sorts by, so a label can change what a filter finds but not where the row stands.
    std::string Cell(int column) const { return column == 0 && label ? *label : CellText(*record, column); }
};

struct LiteralRows {
    std::vector<NodeRecord> entries;  // first added first
    std::vector<LiteralRow> rows;     // top first

    // Replays one reply. An unknown MAC adds one row and leaves the others alone, with their
    // labels; a known one rebuilds the rows from all entries. After A, B, A the entries are B, A
    // and the rows, top first, A, B.
    void Apply(NodeRecord record) {
        const auto known = std::find_if(entries.begin(), entries.end(),
                                        [&](const NodeRecord& entry) { return entry->mac == record->mac; });
        if (known == entries.end()) {
            entries.push_back(record);
            rows.insert(rows.begin(), LiteralRow{record, std::nullopt});
            return;
        }
        entries.erase(known);
        entries.push_back(record);
        // Rebuilding from the entries, not from the old rows, drops the labels and brings back
        // rows that were emptied earlier.
        rows.clear();
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) rows.push_back({*entry, std::nullopt});
    }
};

std::string Lower(std::string text) {
    for (char& c : text) {
        // std::tolower is undefined for negative values other than EOF, and a plain char above
        // 0x7F may be negative, hence the unsigned byte.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            c = static_cast<char>(std::tolower(byte));
        } else if (byte >= 0xC0 && byte < 0xDF && byte != 0xD7) {
            // In this range a capital and its small letter differ by 0x20 alone: 0xC4 becomes
            // 0xE4. 0xD7 is the multiplication sign and 0xDF the sharp s, neither of them a
            // capital, so the condition leaves both out.
            c = static_cast<char>(byte | 0x20);  // Latin-1 capitals
        }
    }
    return text;
}

std::uint32_t Numeric(const std::string& dotted) {
    std::uint32_t value = 0;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t end = dotted.find('.', start);
        // For the last part `end` is npos; the length is then huge and substr stops at the end of
        // the text.
        value = value * 256 + static_cast<std::uint32_t>(std::stoul(dotted.substr(start, end - start)));
        start = end + 1;
    }
    return value;
}

// Strictly before in ascending order of `column`, from the shown texts.
bool Before(const LiteralRow& a, const LiteralRow& b, int column) {
    switch (column) {
        case 0: return a.record->mac < b.record->mac;  // fixed-width upper-case hex
        // Hosts that differ only in case are equal here, so their order is left to the stable
        // sort.
        case 4: return Lower(a.record->host) < Lower(b.record->host);
        default: return Numeric(CellText(*a.record, column)) < Numeric(CellText(*b.record, column));
    }
}

// Filters first, then sorts, starting from the arrival order of the literal rows. Since the filter
// keeps that order, equal rows reach the sort with the newest on top.
std::vector<std::string> Expected(const LiteralRows& literal, RowOrder order, const std::string& filter) {
    std::vector<LiteralRow> rows;
    for (const LiteralRow& row : literal.rows) {
        bool matches = filter.empty();
        for (int column = 0; column < NODE_COLUMNS && !matches; ++column) {
            // Each cell is searched by itself, so a filter cannot match text that runs from one
            // cell into the next. Going through Cell means that a label is searched in place of
            // the MAC it covers.
            matches = Lower(row.Cell(column)).find(Lower(filter)) != std::string::npos;
        }
        if (matches) rows.push_back(row);
    }
    if (!order.IsArrival()) {
        // Stable: ties keep the newest on top either way.
        std::stable_sort(rows.begin(), rows.end(), [&](const LiteralRow& a, const LiteralRow& b) {
            // Descending swaps the arguments instead of negating the result. A negated comparison
            // would call equal rows "before" each other, which std::stable_sort does not allow.
            return order.descending ? Before(b, a, order.column) : Before(a, b, order.column);
        });
    }
    std::vector<std::string> shown;
    for (const LiteralRow& row : rows) {
        std::string line;
        for (int column = 0; column < NODE_COLUMNS; ++column) line += row.Cell(column) + "|";
        shown.push_back(line);
    }
    return shown;
}

// Builds the lines just as Expected does, separator included, so that the two lists compare cell
// by cell and a mismatch prints readable rows.
std::vector<std::string> Shown(const RowView& view) {
    std::vector<std::string> shown;
    for (std::size_t row = 0; row < view.RowCount(); ++row) {
        std::string line;
        for (int column = 0; column < NODE_COLUMNS; ++column) line += view.RowText(row, column) + "|";
        shown.push_back(line);
    }
    return shown;
}

// The view, the node table it mirrors and the re-enactment, driven alike.
struct Fixture {
    RowView view;
    NodeTable table{[](const std::string& text) { return static_cast<int>(text.size()) * 7; }};
    LiteralRows literal;
    std::string filter;

    void Apply(const Device& device) {
        const NodeRecord record = Record(device);
        // The view must report the same kind of change as the table for the same reply, besides
        // showing the same rows.
        const auto change = view.Apply(record);
        EXPECT_EQ(change, table.Apply(record));
        literal.Apply(record);
    }
    void Clear() {
        view.ClearRows();
        table.ClearRows();
        // Only the rows go. The entries stay, so a later reply from a known device rebuilds them
        // all.
        literal.rows.clear();
    }
    // Labels the device shown at `row` of the view. Its table row and MAC are read before the view
    // changes, because under a filter the new label can hide the row, and `row` would then mean
    // another device or none.
    void Label(std::size_t row, const std::string& text) {
        const std::size_t table_row = view.TableRow(row);
        const std::string mac = view.RowRecord(row)->mac;
        view.SetLabel(row, text);
        table.SetLabel(table_row, text);
        // The literal rows stand in arrival order, so the view's row number is of no use here and
        // the MAC finds the row.
        for (LiteralRow& literal_row : literal.rows) {
            if (literal_row.record->mac == mac) literal_row.label = text;
        }
    }
    void Filter(const std::string& text) {
        // Expected needs the text too; a filter set on the view directly would make Check compare
        // against the old one.
        filter = text;
        view.SetFilter(text);
    }
    // Compares texts, row counts and both lookups, RowOf and TableRow. A failed ASSERT leaves only
    // this function, so a caller that should stop has to ask for the failure itself.
    void Check() const {
        EXPECT_EQ(Shown(view), Expected(literal, view.Order(), filter));
        EXPECT_EQ(view.UnfilteredRowCount(), table.RowCount());
        for (std::size_t row = 0; row < view.RowCount(); ++row) {
            ASSERT_EQ(view.RowOf(view.RowRecord(row)->mac), row);
            // The table's row of the same device shows the same cells.
            const std::size_t table_row = view.TableRow(row);
            for (int column = 0; column < NODE_COLUMNS; ++column) {
                ASSERT_EQ(view.RowText(row, column), table.RowText(table_row, column)) << row << " " << column;
            }
        }
    }
};

// The devices are chosen for their order: A and B differ between numeric and text order of the
// address, A, C and E share a mask, and the hosts mix upper and lower case.
const Device A{1, {198, 18, 0, 10}, {255, 255, 0, 0}, "Pump"};
const Device B{2, {198, 18, 0, 9}, {255, 255, 255, 0}, "boiler"};
const Device C{3, {10, 0, 0, 200}, {255, 255, 0, 0}, "PUMP-2"};
const Device D{4, {198, 19, 1, 2}, {255, 0, 0, 0}, "\xC4gypten"};  // Latin-1 capital A umlaut
const Device E{5, {198, 18, 0, 100}, {255, 255, 0, 0}, ""};
// Same id as A and so the same MAC: a known device with a new address and a host that differs only
// in case.
const Device A2{1, {192, 168, 1, 1}, {255, 255, 0, 0}, "pump"};

TEST(RowOrder, HeadingClicksGoAscendingDescendingArrival) {
    const RowOrder ip_up = RowOrder{}.Clicked(1);
    EXPECT_EQ(ip_up, (RowOrder{1, false}));
    EXPECT_EQ(ip_up.Clicked(1), (RowOrder{1, true}));
    EXPECT_TRUE(ip_up.Clicked(1).Clicked(1).IsArrival());
    EXPECT_EQ(ip_up.Clicked(1).Clicked(4), (RowOrder{4, false})) << "another column starts ascending";
}

TEST(RowOrder, SettingsTextRoundTripsAndUnknownTextIsArrival) {
    for (int column = RowOrder::ARRIVAL; column < NODE_COLUMNS; ++column) {
        for (bool descending : {false, true}) {
            if (column == RowOrder::ARRIVAL && descending) continue;
            const RowOrder order{column, descending};
            EXPECT_EQ(RowOrder::FromText(order.ToText()), order) << order.ToText();
        }
    }
    EXPECT_EQ((RowOrder{1, true}.ToText()), "-ip");
    // Names must match exactly: a lone sign, other case, a trailing space, a doubled sign or a
    // column number is not accepted.
    for (const char* text : {"", "-", "IP", "ip ", "colour", "--mac", "5"}) {
        EXPECT_TRUE(RowOrder::FromText(text).IsArrival()) << text;
    }
}

// The steps run on a fresh Fixture twice for each order, so they must not depend on state outside
// it. GoogleTest takes the name into the test's name, which limits it to letters, digits and
// underscores.
struct Case {
    const char* name;
    std::function<void(Fixture&)> steps;
};

class RowViewCase : public testing::TestWithParam<Case> {};

TEST_P(RowViewCase, ShowsWhatTheReEnactmentShowsInEveryOrder) {
    // Each case once for every order set before it and once set after it,
    // so that both the re-sort and the updates under an order are checked.
    for (int column = RowOrder::ARRIVAL; column < NODE_COLUMNS; ++column) {
        for (bool descending : {false, true}) {
            // Expected does not look at the direction in arrival order, so this pair would only
            // repeat the one before.
            if (column == RowOrder::ARRIVAL && descending) continue;
            const RowOrder order{column, descending};
            SCOPED_TRACE(order.ToText());
            Fixture before;
            before.view.SetOrder(order);
            GetParam().steps(before);
            before.Check();
            Fixture after;
            GetParam().steps(after);
            after.view.SetOrder(order);
            after.Check();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowViewCase,
    testing::Values(
        Case{"Empty", [](Fixture&) {}},
        Case{"NewDevices", [](Fixture& f) { for (const Device& d : {A, B, C, D, E}) f.Apply(d); }},
        Case{"KnownDeviceMovesToItsNewPlace",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C, D}) f.Apply(d);
                 f.Apply(A2);
             }},
        Case{"SameReplyTwice", [](Fixture& f) { for (const Device& d : {A, B, A, B, A}) f.Apply(d); }},
        Case{"EmptiedRowsThenNewDevicesAlone",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C}) f.Apply(d);
                 f.Clear();
                 f.Apply(D);
                 f.Apply(E);
             }},
        Case{"EmptiedRowsThenAKnownDeviceBringsAllBack",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C}) f.Apply(d);
                 f.Clear();
                 f.Apply(D);
                 // The entries are now B, C, D, A2, so in arrival order the rows read A2, D, C, B.
                 f.Apply(A2);
             }},
        Case{"FilterIgnoresCase",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C, D, E}) f.Apply(d);
                 f.Filter("pUmP");
             }},
        Case{"FilterOnLatin1Capitals",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C, D, E}) f.Apply(d);
                 f.Filter("\xE4g");  // small a umlaut finds the capital
             }},
        Case{"FilterOnAddressAndMacTexts",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C, D, E}) f.Apply(d);
                 f.Filter("198.18.0.1");
             }},
        Case{"FilterMatchesNoCellAcrossTwoCells",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C}) f.Apply(d);
                 f.Filter("0Pump");  // end of the gate, start of the host: two cells
             }},
        Case{"FilterThenRepliesArrive",
             [](Fixture& f) {
                 // With the filter set first, each reply is tested as it comes. In arrival order
                 // A2 and C are left, also after B, which is known but hidden, has caused another
                 // rebuild.
                 f.Filter("pump");
                 for (const Device& d : {A, B, C, D}) f.Apply(d);
                 f.Apply(A2);
                 f.Apply(B);
             }},
        Case{"FilterWithEmptiedRows",
             [](Fixture& f) {
                 f.Filter("198.1");
                 for (const Device& d : {A, B, C}) f.Apply(d);
                 f.Clear();
                 f.Apply(D);
                 // B is known, so the rebuild brings A back as well; C has no cell with this text
                 // and stays hidden.
                 f.Apply(B);
             }},
        Case{"FilterClearedAgain",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C, D}) f.Apply(d);
                 f.Filter("boiler");
                 // E arrives while the filter hides it and must still be taken into the rows
                 // behind the filter.
                 f.Apply(E);
                 f.Filter("");
             }},
        Case{"LabelsUntilTheNextRebuild",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C}) f.Apply(d);
                 // Row 1 is a row of the view, so which device gets the label depends on the order
                 // under test; in arrival order it is B.
                 f.Label(1, "hall-3");
                 f.Apply(D);
                 f.Check();
                 f.Apply(A2);
             }},
        Case{"LabelMatchingOrNotTheFilter",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C, D}) f.Apply(d);
                 f.Label(0, "kessel");
                 // Only the label contains this text, so the labelled device is the one row left,
                 // and row 0 below means the same device again.
                 f.Filter("KESS");
                 f.Check();
                 f.Label(0, "other");  // no longer matches: it goes
                 f.Check();
                 f.Filter("");
                 f.Apply(C);  // the rebuild takes the label away
             }}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(RowView, TheDefaultViewIsTheTablesRowsExactly) {
    Fixture f;
    EXPECT_TRUE(f.view.IsDefault());
    for (const Device& d : {A, B, C}) f.Apply(d);
    // The rows are C, B, A, so the label goes to A; D then pushes it down to row 3, and both sides
    // must carry it along.
    f.Label(2, "first");
    f.Apply(D);
    for (std::size_t row = 0; row < f.table.RowCount(); ++row) {
        EXPECT_EQ(f.view.TableRow(row), row);
        for (int column = 0; column < NODE_COLUMNS; ++column) {
            EXPECT_EQ(f.view.RowText(row, column), f.table.RowText(row, column));
        }
    }
    f.view.SetOrder(RowOrder{4, false});
    EXPECT_FALSE(f.view.IsDefault());
    // Back in arrival order, so that the next check sees the effect of the filter alone.
    f.view.SetOrder(RowOrder{});
    f.Filter("x");
    EXPECT_FALSE(f.view.IsDefault());
}

TEST(RowView, AFilterNoByteCanMatchHidesEveryRowUntilReplaced) {
    Fixture f;
    for (const Device& d : {A, B}) f.Apply(d);
    // Set on the view directly, without Fixture's copy of the filter, so this test counts rows
    // instead of calling Check.
    f.view.SetFilterMatchingNothing();
    EXPECT_EQ(f.view.RowCount(), 0u);
    f.Apply(C);
    EXPECT_EQ(f.view.RowCount(), 0u);
    EXPECT_EQ(f.view.UnfilteredRowCount(), 3u);
    f.Filter("");
    EXPECT_EQ(f.view.RowCount(), 3u);
}

TEST(RowView, RowOfFindsOnlyShownDevices) {
    Fixture f;
    for (const Device& d : {A, B, C}) f.Apply(d);
    f.Filter("boiler");
    EXPECT_EQ(f.view.RowOf(NodeInfo(Reply(B)).mac), 0u);
    EXPECT_EQ(f.view.RowOf(NodeInfo(Reply(A)).mac), std::nullopt) << "filtered out";
    EXPECT_EQ(f.view.RowOf("no such device"), std::nullopt);
    f.Filter("");
    f.Clear();
    EXPECT_EQ(f.view.RowOf(NodeInfo(Reply(B)).mac), std::nullopt) << "rows emptied";
}

TEST(RowView, ShownRecordsAreTheRowsTopToBottom) {
    Fixture f;
    for (const Device& d : {A, B, C, D}) f.Apply(d);
    // Of the devices with 198. in their address, descending order gives D, A, B, which differs
    // from the arrival order D, B, A.
    f.view.SetOrder(RowOrder{1, true});
    f.Filter("198.");
    const std::vector<NodeRecord> records = f.view.ShownRecords();
    ASSERT_EQ(records.size(), f.view.RowCount());
    for (std::size_t row = 0; row < records.size(); ++row) EXPECT_EQ(records[row], f.view.RowRecord(row));
}

TEST(RowView, AllRecordsAreEveryDevicesLatestByMacAlsoWithoutRows) {
    Fixture f;
    for (const Device& d : {C, A, B}) f.Apply(d);
    f.Apply(A2);
    f.Clear();
    f.Filter("boiler");
    const std::vector<NodeRecord> records = f.view.AllRecords();
    ASSERT_EQ(records.size(), 3u);
    // The first MAC bytes are 0x25 for A, 0x4A for B and 0x6F for C, so A comes first although C
    // was added first.
    EXPECT_EQ(records[0]->host, "pump") << "the latest reply of A";
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(),
                               [](const NodeRecord& a, const NodeRecord& b) { return a->mac < b->mac; }));
}

// Long random runs of replies, emptied rows, labels, orders and filters,
// checked after every step.
class RowViewRandom : public testing::TestWithParam<unsigned> {};

TEST_P(RowViewRandom, AgreesAfterEveryStep) {
    std::mt19937 random(GetParam());
    // Several hosts are equal once lower-cased, among them the two Latin-1 ones, so that sorting
    // by host often has to settle ties.
    const std::vector<std::string> hosts = {"pump", "Pump", "PUMP", "boiler", "", "b", "\xC9t\xE9", "\xE9T\xC9", "zz"};
    const std::vector<std::string> filters = {"", "", "pu", "1", ".2", "\xE9", "02:", "xyz"};
    Fixture f;
    for (int step = 0; step < 1500; ++step) {
        // Of 100 draws about 70 are replies, 4 empty the rows, 10 set labels, 8 change the order
        // and 8 the filter.
        const unsigned action = random() % 100;
        if (action < 70) {
            // Some 1050 replies over 60 ids mean that new devices come mainly at the start and
            // later replies mostly rebuild the rows.
            const unsigned id = random() % 60;
            f.Apply(Device{id,
                           {198, static_cast<std::uint8_t>(18 + random() % 2), static_cast<std::uint8_t>(random() % 3),
                            static_cast<std::uint8_t>(random() % 256)},
                           {255, static_cast<std::uint8_t>(random() % 2 ? 255 : 0), 0, 0},
                           hosts[random() % hosts.size()]});
        } else if (action < 74) {
            f.Clear();
        } else if (action < 84) {
            // A filter or emptied rows can leave nothing to label, and the remainder by zero would
            // be undefined.
            if (f.view.RowCount() > 0) f.Label(random() % f.view.RowCount(), hosts[random() % hosts.size()] + "x");
        } else if (action < 92) {
            // Draws from -1 to NODE_COLUMNS - 1, one value more than there are columns.
            f.view.SetOrder(RowOrder{static_cast<int>(random() % (NODE_COLUMNS + 1)) - 1, random() % 2 == 0});
        } else {
            f.Filter(filters[random() % filters.size()]);
        }
        f.Check();
        // Stops at the first step that fails; after it the view and the model may differ for good,
        // and later failures would hide the cause.
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "at step " << step;
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RowViewRandom, testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace plim
