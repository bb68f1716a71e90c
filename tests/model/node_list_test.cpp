// The node list without a display: the row order of new and known devices,
// emptied rows, edited labels, shared records, the sorted and filtered rows,
// and the widest text of each column with its queue of texts to measure.
// Most of it is checked against a literal re-enactment of the window's rows:
// a vector of rows, a new device's row inserted on top, a known device's
// reply re-adding every record from the first, activation emptying it, a
// label changing one row until the next rebuild (also while a search asks
// again: its repeats bring replies like any other); then filtered with
// std::string::find on lower-cased texts, sorted as a whole with
// std::stable_sort, and each column's width taken as the widest measured
// text of its rows.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/telegram.h"
#include "model/node_list.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"

namespace plim {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

struct Device {
    unsigned id;
    std::array<std::uint8_t, 4> ip;
    std::array<std::uint8_t, 4> mask;
    std::string host;
};

TelegramBytes Reply(const Device& device) {
    const auto low = static_cast<std::uint8_t>(device.id);
    // The first MAC byte makes MAC order differ from arrival order.
    return test::ReplyBytes({.host = device.host,
                             .mac = {static_cast<std::uint8_t>(device.id * 37), 0x50, 0xC2, 0x12,
                                     static_cast<std::uint8_t>(device.id >> 8), low},
                             .ip = device.ip,
                             .mask = device.mask,
                             .gate = {static_cast<std::uint8_t>(device.id % 3), 0, 0, 1},
                             .config_ip = {10, 0, 0, low}});
}

NodeRecord Record(const Device& device) { return std::make_shared<const NodeInfo>(Reply(device)); }

// Device `id` with its IP's third byte `variant`, so that a newer reply can
// be told from an older one.
Device Simple(unsigned id, unsigned variant = 0, const std::string& host = "node") {
    const std::array<std::uint8_t, 4> ip = {198, 18, static_cast<std::uint8_t>(variant), static_cast<std::uint8_t>(id)};
    return Device{id, ip, {255, 254, 0, 0}, host};
}

std::string MacOf(unsigned id) { return Record(Simple(id))->mac; }

using Measure = int (*)(const std::string&);

// 7 pixels a byte: enough to tell texts of different lengths apart.
int FakeWidth(const std::string& text) { return static_cast<int>(text.size()) * 7; }

// Font-like measures whose widths no sum over characters, pairs or runs of
// three gives: pair kerning ("Ta"), a ligature ("ffi"), an effect over four
// characters that widens ("wwww", as a shaping rule can), and one that depends
// on the whole text (as a fallback font for one character can).
int KernedWidth(const std::string& text) {
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        width += 5 + static_cast<unsigned char>(text[i]) % 4;
        if (i > 0 && text[i - 1] == 'T' && text[i] == 'a') width -= 2;
        if (i > 1 && text.compare(i - 2, 3, "ffi") == 0) width -= 3;
    }
    return width;
}

int FourCharacterWidth(const std::string& text) {
    return KernedWidth(text) + (text.find("wwww") != std::string::npos ? 5 : 0);
}

int WholeTextWidth(const std::string& text) {
    return KernedWidth(text) + static_cast<int>(std::hash<std::string>{}(text) % 9);
}

// ---- the re-enactment ----

struct LiteralRow {
    NodeRecord record;
    std::optional<std::string> label;
    std::string Cell(int column) const { return column == 0 && label ? *label : CellText(*record, column); }
};

struct LiteralRows {
    std::vector<NodeRecord> entries;  // first added first
    std::vector<LiteralRow> rows;     // top first

    void Apply(const NodeRecord& record) {
        const auto known = std::find_if(entries.begin(), entries.end(),
                                        [&](const NodeRecord& entry) { return entry->mac == record->mac; });
        if (known == entries.end()) {
            entries.push_back(record);
            rows.insert(rows.begin(), LiteralRow{record, std::nullopt});
            return;
        }
        entries.erase(known);
        entries.push_back(record);
        rows.clear();
        for (const NodeRecord& entry : entries) rows.insert(rows.begin(), LiteralRow{entry, std::nullopt});
    }
    // The widest of the texts of `column` that were measured; an empty one
    // is 0 wide.
    int Widest(int column, const std::set<std::string>& measured, Measure measure) const {
        int widest = 0;
        for (const LiteralRow& row : rows) {
            const std::string cell = row.Cell(column);
            if (!cell.empty() && measured.count(cell) != 0) widest = std::max(widest, measure(cell));
        }
        return widest;
    }
};

std::string Lower(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            c = static_cast<char>(std::tolower(byte));
        } else if (byte >= 0xC0 && byte < 0xDF && byte != 0xD7) {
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
        value = value * 256 + static_cast<std::uint32_t>(std::stoul(dotted.substr(start, end - start)));
        start = end + 1;
    }
    return value;
}

// Strictly before in ascending order of `column`, from the shown texts.
bool Before(const LiteralRow& a, const LiteralRow& b, int column) {
    switch (column) {
        case 0: return a.record->mac < b.record->mac;  // fixed-width upper-case hex
        case 4: return Lower(a.record->host) < Lower(b.record->host);
        default: return Numeric(CellText(*a.record, column)) < Numeric(CellText(*b.record, column));
    }
}

std::string Line(const std::function<std::string(int)>& cell) {
    std::string line;
    for (int column = 0; column < NODE_COLUMNS; ++column) line += cell(column) + "|";
    return line;
}

std::vector<std::string> Expected(const LiteralRows& literal, RowOrder order, const std::string& filter) {
    std::vector<LiteralRow> rows;
    for (const LiteralRow& row : literal.rows) {
        bool matches = filter.empty();
        for (int column = 0; column < NODE_COLUMNS && !matches; ++column) {
            matches = Lower(row.Cell(column)).find(Lower(filter)) != std::string::npos;
        }
        if (matches) rows.push_back(row);
    }
    if (!order.IsArrival()) {
        // Stable: ties keep the newest on top either way.
        std::stable_sort(rows.begin(), rows.end(), [&](const LiteralRow& a, const LiteralRow& b) {
            return order.descending ? Before(b, a, order.column) : Before(a, b, order.column);
        });
    }
    std::vector<std::string> shown;
    for (const LiteralRow& row : rows) shown.push_back(Line([&](int column) { return row.Cell(column); }));
    return shown;
}

std::vector<std::string> Shown(const NodeList& nodes) {
    std::vector<std::string> shown;
    for (std::size_t row = 0; row < nodes.RowCount(); ++row) {
        shown.push_back(Line([&](int column) { return nodes.RowText(row, column); }));
    }
    return shown;
}

// The node list and the re-enactment, driven alike; the measuring function
// notes every text it measures.
struct Fixture {
    explicit Fixture(Measure measure_with = FakeWidth) : measure(measure_with) {}

    void Apply(const Device& device) {
        const NodeRecord record = Record(device);
        const bool known = nodes.Find(record->mac) != nullptr;
        EXPECT_EQ(nodes.Apply(record), known ? NodeList::Change::REBUILT : NodeList::Change::ROW_ON_TOP);
        literal.Apply(record);
    }
    void Clear() {
        nodes.ClearRows();
        literal.rows.clear();
    }
    void Label(std::size_t row, const std::string& text) {
        const std::string mac = nodes.RowRecord(row)->mac;
        nodes.SetLabel(row, text);
        for (LiteralRow& literal_row : literal.rows) {
            if (literal_row.record->mac == mac) literal_row.label = text;
        }
    }
    void Filter(const std::string& text) {
        filter = text;
        nodes.SetFilter(text);
    }
    void Check() const {
        EXPECT_EQ(Shown(nodes), Expected(literal, nodes.Order(), filter));
        EXPECT_EQ(nodes.UnfilteredRowCount(), literal.rows.size());
        for (std::size_t row = 0; row < nodes.RowCount(); ++row) {
            ASSERT_EQ(nodes.RowOf(nodes.RowRecord(row)->mac), row);
        }
        for (const NodeRecord& entry : literal.entries) {
            const NodeRecord found = nodes.Find(entry->mac);
            ASSERT_TRUE(found != nullptr && found->telegram == entry->telegram) << entry->mac;
        }
        ASSERT_EQ(nodes.AllRecords().size(), literal.entries.size());
        // Whatever the order and the filter, the widths are those of the
        // rows: exactly once every queued cell had its turn, never wider
        // before (a cell waiting behind another of the same text counts
        // from its own turn).
        for (int column = 0; column < NODE_COLUMNS; ++column) {
            const int widest = literal.Widest(column, measured, measure);
            if (nodes.Widths().Settled()) {
                ASSERT_EQ(nodes.Widths().WidestText(column), widest) << column;
            } else {
                ASSERT_LE(nodes.Widths().WidestText(column), widest) << column;
            }
        }
    }

    Measure measure;
    std::set<std::string> measured;
    NodeList nodes{[this](const std::string& text) {
        measured.insert(text);
        return measure(text);
    }};
    LiteralRows literal;
    std::string filter;
};

constexpr unsigned P = 1, Q = 2, R = 3, S = 4;

TEST(NodeList, NewDevicesGoOnTopAndAKnownOneRebuildsNewestFirst) {
    Fixture f;
    for (const unsigned id : {P, Q, R}) f.Apply(Simple(id));
    EXPECT_EQ(f.nodes.RowCount(), 3u);
    EXPECT_EQ(f.nodes.RowText(0, 0), MacOf(R));
    f.Check();

    const NodeRecord held_by_editor = f.nodes.Find(MacOf(P));
    f.Apply(Simple(P, 1));
    f.Check();  // rows P, R, Q: the table's order is Q, R, P
    EXPECT_EQ(f.nodes.RowText(0, 1), "198.18.1.1") << "P's row shows its newer reply";
    EXPECT_EQ(held_by_editor->ip, "198.18.0.1") << "the replaced record stays valid for its holder";

    f.Clear();
    EXPECT_EQ(f.nodes.RowCount(), 0u);
    f.Check();  // the records stay
    f.Apply(Simple(S));
    EXPECT_EQ(f.nodes.RowCount(), 1u);
    f.Apply(Simple(R, 1));
    f.Check();  // rows R, S, P, Q: the table's order is Q, P, S, R
    EXPECT_EQ(f.literal.rows.size(), 4u);
    EXPECT_EQ(f.nodes.RowText(3, 0), MacOf(Q));
}

TEST(NodeList, AReplacedRecordIsFreedOnceNobodyHoldsIt) {
    NodeList nodes(FakeWidth);
    nodes.Apply(Record(Simple(P)));
    std::weak_ptr<const NodeInfo> first = nodes.Find(MacOf(P));
    NodeRecord editor = first.lock();
    nodes.Apply(Record(Simple(P, 1)));
    EXPECT_FALSE(first.expired());
    editor.reset();
    EXPECT_TRUE(first.expired());
}

TEST(NodeList, CellsShowIpNotConfigIpAndLookupIsByTheExactMacText) {
    NodeList nodes(FakeWidth);
    nodes.Apply(Record(Simple(0xAB, 3, "pump\xE9-7")));
    const std::vector<std::string> expected = {MacOf(0xAB), "198.18.3.171", "255.254.0.0", "0.0.0.1", "pump\xE9-7"};
    for (int column = 0; column < NODE_COLUMNS; ++column) EXPECT_EQ(nodes.RowText(0, column), expected[column]);
    EXPECT_EQ(nodes.Find(MacOf(0xAB))->config_ip, "10.0.0.171");
    const std::string mac = MacOf(0xAB);
    EXPECT_EQ(mac, "B7:50:C2:12:00:AB");
    EXPECT_EQ(nodes.Find("b7:50:c2:12:00:ab"), nullptr) << "case-sensitive";
    EXPECT_EQ(nodes.Find("B7:50:C2:12:00:A"), nullptr);
}

TEST(NodeList, AnEditedLabelNamesNoDevice) {
    NodeList nodes(FakeWidth);
    nodes.Apply(Record(Simple(P)));
    nodes.SetLabel(0, "pump room");
    EXPECT_EQ(nodes.RowText(0, 0), "pump room");
    EXPECT_EQ(nodes.Find("pump room"), nullptr);
    EXPECT_EQ(nodes.RowOf(MacOf(P)), 0u) << "the device keeps its row";
}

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
    for (const char* text : {"", "-", "IP", "ip ", "colour", "--mac", "5"}) {
        EXPECT_TRUE(RowOrder::FromText(text).IsArrival()) << text;
    }
}

const Device A{1, {198, 18, 0, 10}, {255, 255, 0, 0}, "Pump"};
const Device B{2, {198, 18, 0, 9}, {255, 255, 255, 0}, "boiler"};
const Device C{3, {10, 0, 0, 200}, {255, 255, 0, 0}, "PUMP-2"};
const Device D{4, {198, 19, 1, 2}, {255, 0, 0, 0}, "\xC4gypten"};  // Latin-1 capital A umlaut
const Device E{5, {198, 18, 0, 100}, {255, 255, 0, 0}, ""};
const Device A2{1, {192, 168, 1, 1}, {255, 255, 0, 0}, "pump"};
const Device B2{2, {198, 18, 0, 9}, {255, 255, 255, 0}, "a-much-longer-name"};  // B, another name

struct Case {
    const char* name;
    std::function<void(Fixture&)> steps;
};

class NodeListCase : public testing::TestWithParam<Case> {};

TEST_P(NodeListCase, ShowsWhatTheReEnactmentShowsInEveryOrder) {
    // Each case once for every order set before it and once set after it,
    // so that both the re-sort and the updates under an order are checked;
    // the widths, measured after each step, are the same in every order.
    for (int column = RowOrder::ARRIVAL; column < NODE_COLUMNS; ++column) {
        for (bool descending : {false, true}) {
            if (column == RowOrder::ARRIVAL && descending) continue;
            const RowOrder order{column, descending};
            SCOPED_TRACE(order.ToText());
            Fixture before;
            before.nodes.SetOrder(order);
            GetParam().steps(before);
            before.Check();
            ASSERT_TRUE(before.nodes.Widths().MeasureQueued());
            before.Check();
            Fixture after;
            GetParam().steps(after);
            after.nodes.SetOrder(order);
            after.Check();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeListCase,
    testing::Values(
        Case{"Empty", [](Fixture&) {}},
        Case{"NewDevices", [](Fixture& f) { for (const Device& d : {A, B, C, D, E}) f.Apply(d); }},
        Case{"KnownDeviceMovesToItsNewPlace",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C, D}) f.Apply(d);
                 f.Apply(A2);
             }},
        Case{"SameReplyTwice", [](Fixture& f) { for (const Device& d : {A, B, A, B, A}) f.Apply(d); }},
        Case{"TwoDevicesWithOneMacShareARow",
             [](Fixture& f) { for (const Device& d : {A, B, B2, C, B, B2}) f.Apply(d); }},
        Case{"EmptiedRowsThenNewDevicesAlone",
             [](Fixture& f) {
                 for (const Device& d : {A, B2, C}) f.Apply(d);
                 f.nodes.Widths().MeasureQueued();
                 f.Clear();
                 f.Apply(D);
                 f.Apply(E);
             }},
        Case{"EmptiedTwice",
             [](Fixture& f) {
                 for (const Device& d : {A, B2}) f.Apply(d);
                 f.Clear();
                 f.Apply(D);
                 f.nodes.Widths().MeasureQueued();
                 f.Check();
                 f.Clear();  // D's widths go with its row
                 f.Apply(E);
             }},
        Case{"EmptiedRowsThenAKnownDeviceBringsAllBack",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C}) f.Apply(d);
                 f.Clear();
                 f.Apply(D);
                 f.Apply(A2);
             }},
        // A search that asks again: the repeat's answers are replies like
        // any other, the rows are not emptied for it.
        Case{"ARepeatBringsTheMissingAndRebuildsOnTheFirstKnown",
             [](Fixture& f) {
                 for (const Device& d : {A, C}) f.Apply(d);  // B, D and E lost
                 f.Check();
                 for (const Device& d : {B, A2, D, C, E}) f.Apply(d);  // the repeat, in another order
                 f.Check();
                 for (const Device& d : {E, D, C, B, A}) f.Apply(d);  // a third
             }},
        Case{"ARepeatWhileRowsAreEmptiedByAnActivation",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C}) f.Apply(d);
                 f.Clear();  // a setup window opened during the search
                 f.Apply(D);  // the repeat's answers: a new device alone
                 f.Check();
                 f.Apply(B2);  // then a known one brings every row back
                 f.Apply(E);
             }},
        Case{"ARepeatKeepsLabelsUntilItsFirstKnownReply",
             [](Fixture& f) {
                 for (const Device& d : {A, B}) f.Apply(d);
                 f.Label(0, "hall-3");
                 f.Apply(C);  // a device missing from the first answers
                 f.Check();
                 f.Apply(A);
             }},
        Case{"TheWidestLeavesAndComesBack",
             [](Fixture& f) {
                 for (const Device& d : {A, B2, C}) f.Apply(d);
                 f.nodes.Widths().MeasureQueued();
                 f.Check();
                 f.Apply(B);  // the longest host name goes
                 f.Check();
                 f.Apply(B2);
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
                 f.Filter("1Pump");  // end of the gate, start of the host: two cells
             }},
        Case{"FilterThenRepliesArrive",
             [](Fixture& f) {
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
                 f.Apply(B);
             }},
        Case{"FilterClearedAgain",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C, D}) f.Apply(d);
                 f.Filter("boiler");
                 f.Apply(E);
                 f.Filter("");
             }},
        Case{"LabelsUntilTheNextRebuild",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C}) f.Apply(d);
                 f.Label(1, "hall-3, a label longer than a MAC");
                 f.Apply(D);
                 f.Check();
                 f.Apply(A2);
             }},
        Case{"LabelsUntilTheRowsAreEmptied",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C}) f.Apply(d);
                 f.Label(0, "a label longer than a MAC");
                 f.Clear();
                 f.Apply(D);
                 f.Label(0, "x");
                 f.Check();
                 f.Apply(C);
             }},
        Case{"LabelMatchingOrNotTheFilter",
             [](Fixture& f) {
                 for (const Device& d : {A, B, C, D}) f.Apply(d);
                 f.Label(0, "kessel");
                 f.Filter("KESS");
                 f.Check();
                 f.Label(0, "other");  // no longer matches: it goes
                 f.Check();
                 f.Filter("");
                 f.Apply(C);  // the rebuild takes the label away
             }}),
    test::CASE_NAME);

TEST(NodeList, AFilterNoByteCanMatchHidesEveryRowUntilReplaced) {
    Fixture f;
    for (const Device& d : {A, B}) f.Apply(d);
    f.nodes.SetFilterMatchingNothing();
    EXPECT_EQ(f.nodes.RowCount(), 0u);
    f.Apply(C);
    EXPECT_EQ(f.nodes.RowCount(), 0u);
    EXPECT_EQ(f.nodes.UnfilteredRowCount(), 3u);
    f.Filter("");
    EXPECT_EQ(f.nodes.RowCount(), 3u);
}

TEST(NodeList, RowOfFindsOnlyShownDevices) {
    Fixture f;
    for (const Device& d : {A, B, C}) f.Apply(d);
    f.Filter("boiler");
    EXPECT_EQ(f.nodes.RowOf(Record(B)->mac), 0u);
    EXPECT_EQ(f.nodes.RowOf(Record(A)->mac), std::nullopt) << "filtered out";
    EXPECT_EQ(f.nodes.RowOf("no such device"), std::nullopt);
    f.Filter("");
    f.Clear();
    EXPECT_EQ(f.nodes.RowOf(Record(B)->mac), std::nullopt) << "rows emptied";
}

TEST(NodeList, ShownRecordsAreTheRowsTopToBottomAndAllRecordsEveryDeviceByMac) {
    Fixture f;
    for (const Device& d : {A, B, C, D}) f.Apply(d);
    f.nodes.SetOrder(RowOrder{1, true});
    f.Filter("198.");
    const std::vector<NodeRecord> shown = f.nodes.ShownRecords();
    ASSERT_EQ(shown.size(), f.nodes.RowCount());
    for (std::size_t row = 0; row < shown.size(); ++row) EXPECT_EQ(shown[row], f.nodes.RowRecord(row));

    f.Apply(A2);
    f.Clear();
    const std::vector<NodeRecord> all = f.nodes.AllRecords();
    ASSERT_EQ(all.size(), 4u) << "also without rows";
    EXPECT_TRUE(std::find(all.begin(), all.end(), f.nodes.Find(Record(A)->mac)) != all.end()) << "A's latest";
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                               [](const NodeRecord& a, const NodeRecord& b) { return a->mac < b->mac; }));
}

// ---- the widths ----

// A reply measures nothing; its new texts wait until the window has time.
// Until then they widen nothing, and a text replaced while it waits is never
// measured at all.
TEST(ColumnWidths, RepliesQueueTheirNewTextsAndATextThatLeavesFirstIsNeverMeasured) {
    std::vector<std::string> measured;
    NodeList nodes([&](const std::string& text) {
        measured.push_back(text);
        return static_cast<int>(text.size());
    });
    const ColumnWidths& widths = nodes.Widths();
    for (int column = 0; column < NODE_COLUMNS; ++column) EXPECT_EQ(widths.WidestText(column), 0) << "no row";
    nodes.Apply(Record(Simple(P, 0, "tank")));
    nodes.Apply(Record(Simple(Q, 0, "compressor")));
    EXPECT_TRUE(measured.empty());
    EXPECT_FALSE(widths.Settled());
    for (int column = 0; column < NODE_COLUMNS; ++column) EXPECT_EQ(widths.WidestText(column), 0) << column;

    // Q answers again with another host name before anything was measured.
    nodes.Apply(Record(Simple(Q, 0, "pump")));
    // A deadline already passed: one text a call.
    EXPECT_FALSE(nodes.Widths().MeasureQueued(ColumnWidths::Clock::time_point::min()));
    EXPECT_EQ(measured, std::vector<std::string>{MacOf(P)});
    EXPECT_EQ(widths.WidestText(0), 17);
    EXPECT_EQ(widths.WidestText(4), 0);
    EXPECT_TRUE(nodes.Widths().MeasureQueued());
    EXPECT_TRUE(widths.Settled());
    EXPECT_EQ(std::count(measured.begin(), measured.end(), "compressor"), 0);
    EXPECT_EQ(std::count(measured.begin(), measured.end(), "pump"), 1);
    EXPECT_EQ(widths.WidestText(4), 4);

    // Known texts need no queue: a host P has.
    nodes.Apply(Record(Simple(Q, 0, "tank")));
    EXPECT_TRUE(widths.Settled());
    EXPECT_EQ(widths.WidestText(4), 4);
}

TEST(ColumnWidths, MeasuresEachTextOnceAndEveryTextAgainForAnotherFont) {
    int scale = 1;
    std::vector<std::string> measured;
    NodeList nodes([&](const std::string& text) {
        measured.push_back(text);
        return static_cast<int>(text.size()) * scale;
    });
    ColumnWidths& widths = nodes.Widths();
    const auto apply = [&](const Device& device) {
        nodes.Apply(Record(device));
        widths.MeasureQueued();
    };
    const Device p{P, {198, 18, 0, 1}, {255, 254, 0, 0}, "boiler"};  // gate 1.0.0.1
    const Device q{Q, {1, 0, 0, 1}, {255, 254, 0, 0}, "boiler"};     // IP P's gate, gate 2.0.0.1
    apply(p);
    apply(q);  // mask and host as P's
    apply(p);  // all as before
    apply(Device{P, {198, 18, 1, 1}, {255, 254, 0, 0}, "boiler"});  // a new IP
    apply(p);  // the first IP again
    std::vector<std::string> expected = {MacOf(P), "198.18.0.1", "255.254.0.0", "1.0.0.1", "boiler",
                                         MacOf(Q), "2.0.0.1",    "198.18.1.1"};
    std::sort(expected.begin(), expected.end());
    std::sort(measured.begin(), measured.end());
    EXPECT_EQ(measured, expected) << "each text once, in whichever column";
    nodes.SetLabel(1, "the pump room boiler");
    EXPECT_EQ(widths.WidestText(0), 20) << "a label is measured at once";

    // Another font: every width changes, none of the old font is kept.
    scale = 3;
    const auto first_font = static_cast<std::ptrdiff_t>(measured.size());
    widths.Remeasure();
    EXPECT_EQ(widths.WidestText(4), 0);
    EXPECT_TRUE(widths.MeasureQueued());
    EXPECT_EQ(widths.WidestText(0), 20 * 3) << "the edited label is measured again too";
    EXPECT_EQ(widths.WidestText(4), 6 * 3);
    EXPECT_EQ(std::count(measured.begin() + first_font, measured.end(), "boiler"), 1) << "once for both rows";
    EXPECT_EQ(std::count(measured.begin() + first_font, measured.end(), "198.18.1.1"), 0) << "a text no row shows";

    // Only the rows count: after emptying, those added since.
    nodes.ClearRows();
    nodes.Apply(Record(Device{R, {198, 18, 0, 3}, {255, 254, 0, 0}, "tank"}));
    widths.MeasureQueued();
    nodes.SetLabel(0, "a much longer label");
    scale = 2;
    widths.Remeasure();
    EXPECT_TRUE(widths.MeasureQueued());
    EXPECT_EQ(widths.WidestText(0), 19 * 2);
    EXPECT_EQ(widths.WidestText(4), 4 * 2);
}

// Replies with ever new texts don't make the widths' store grow without
// end, and forgetting never touches a shown text: its width stays and it is
// not measured again.
TEST(ColumnWidths, TextsNoRowShowsAreForgottenButShownOnesKept) {
    std::vector<std::string> measured;
    NodeList nodes([&](const std::string& text) {
        measured.push_back(text);
        return static_cast<int>(text.size());
    });
    nodes.Apply(Record(Simple(P, 0, "the-widest-host")));
    nodes.Apply(Record(Simple(Q, 0, "host-0")));
    nodes.Widths().MeasureQueued();
    for (int name = 1; name <= 3000; ++name) {
        nodes.Apply(Record(Simple(Q, 0, "host-" + std::to_string(name))));
        nodes.Widths().MeasureQueued();
    }
    EXPECT_EQ(nodes.Widths().WidestText(4), 15);
    EXPECT_EQ(nodes.Widths().WidestText(0), 17);
    EXPECT_EQ(std::count(measured.begin(), measured.end(), "the-widest-host"), 1);
    EXPECT_EQ(std::count(measured.begin(), measured.end(), MacOf(P)), 1);
    nodes.Apply(Record(Simple(Q, 0, "host-0")));  // forgotten long ago
    EXPECT_FALSE(nodes.Widths().Settled());
}

struct RandomRun {
    const char* name;
    unsigned devices;
    int steps;
    unsigned seed;
    Measure measure;
    std::vector<std::string> hosts;  // also the edited labels
};

class NodeListRandom : public testing::TestWithParam<RandomRun> {};

// Long random runs of replies, emptied rows, labels, orders and filters,
// with nothing, one text or every queued text measured in between, as the
// window's idle time allows; checked after every step.
TEST_P(NodeListRandom, AgreesWithTheReEnactmentAfterEveryStep) {
    const RandomRun& run = GetParam();
    std::mt19937 random(run.seed);
    const std::vector<std::string> filters = {"", "", "", "pu", "1", ".2", "\xE9", "02:", "xyz"};
    Fixture f(run.measure);
    for (int step = 0; step < run.steps; ++step) {
        const unsigned action = random() % 100;
        if (action < 70) {
            // Few texts per device, so that no text is ever forgotten.
            const unsigned id = random() % run.devices;
            f.Apply(Device{id,
                           {198, static_cast<std::uint8_t>(18 + random() % 2), static_cast<std::uint8_t>(random() % 3),
                            static_cast<std::uint8_t>(id)},
                           {255, static_cast<std::uint8_t>(random() % 2 ? 255 : 0), 0, 0},
                           run.hosts[random() % run.hosts.size()]});
        } else if (action < 74) {
            f.Clear();
        } else if (action < 84) {
            if (f.nodes.RowCount() > 0) f.Label(random() % f.nodes.RowCount(), run.hosts[random() % run.hosts.size()]);
        } else if (action < 92) {
            f.nodes.SetOrder(RowOrder{static_cast<int>(random() % (NODE_COLUMNS + 1)) - 1, random() % 2 == 0});
        } else {
            f.Filter(filters[random() % filters.size()]);
        }
        const unsigned measure = random() % 4;
        if (measure == 0) {
            f.nodes.Widths().MeasureQueued(ColumnWidths::Clock::time_point::min());
        } else if (measure == 1) {
            ASSERT_TRUE(f.nodes.Widths().MeasureQueued());
        }
        f.Check();
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "at step " << step;
            return;
        }
    }
    ASSERT_TRUE(f.nodes.Widths().MeasureQueued());
    f.Check();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, NodeListRandom,
    testing::Values(
        RandomRun{"FewDevices", 3, 400, 1, FakeWidth, {"", "a", "tank-12", "compressor-hall"}},
        RandomRun{"Latin1", 60, 1500, 2, FakeWidth,
                  {"pump", "Pump", "PUMP", "boiler", "", "b", "\xC9t\xE9", "\xE9T\xC9"}},
        RandomRun{"Kerning", 200, 3000, 3, KernedWidth, {"", "Ta", "office-ffi", "Tank-7", "affix"}},
        RandomRun{"FourCharacters", 200, 3000, 4, FourCharacterWidth,
                  {"", "pump", "xwwwwx", "wwwwwwwwwwwwwwww", "abcdefghijklmno"}},
        RandomRun{"WholeText", 300, 3000, 5, WholeTextWidth, {"", "a", "ab", "tank-12", "tank-13", "TankTank"}}),
    test::CASE_NAME);

// The edges of Latin-1's case pairs, with what is shown written out: capitals
// run from 0xC0 to 0xDE but for the sign 0xD7 (x, whose 0xF7 is the division
// sign), and 0xDF (sharp s) and 0xFF (y diaeresis) have none.
struct CaseFoldExample {
    const char* name;
    std::string filter;
    std::vector<std::string> shown;  // the hosts, by host ascending
};

class CaseFold : public testing::TestWithParam<CaseFoldExample> {};

TEST_P(CaseFold, FindsAndSortsLatin1CapitalsWithTheirSmallLettersOnly) {
    const std::vector<std::string> hosts = {"\xD7", "\xF7", "\xDE", "\xFE", "\xDF", "\xFF", "\xC0", "\xE0", "\xBF"};
    NodeList nodes(FakeWidth);
    unsigned id = 1;
    for (const std::string& host : hosts) nodes.Apply(Record(Simple(id++, 0, host)));
    nodes.SetOrder(RowOrder{4, false});
    nodes.SetFilter(GetParam().filter);
    std::vector<std::string> shown;
    for (std::size_t row = 0; row < nodes.RowCount(); ++row) shown.push_back(nodes.RowRecord(row)->host);
    // Equal once folded: the newer device first.
    EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaseFold,
    testing::Values(CaseFoldExample{"sorted", "", {"\xBF", "\xD7", "\xDF", "\xE0", "\xC0", "\xF7", "\xFE", "\xDE", "\xFF"}},
                    CaseFoldExample{"multiplication_sign_alone", "\xD7", {"\xD7"}},
                    CaseFoldExample{"division_sign_alone", "\xF7", {"\xF7"}},
                    CaseFoldExample{"small_thorn_finds_capital", "\xFE", {"\xFE", "\xDE"}},
                    CaseFoldExample{"capital_thorn_finds_small", "\xDE", {"\xFE", "\xDE"}},
                    CaseFoldExample{"sharp_s_alone", "\xDF", {"\xDF"}},
                    CaseFoldExample{"y_diaeresis_alone", "\xFF", {"\xFF"}},
                    CaseFoldExample{"a_grave_both", "\xC0", {"\xE0", "\xC0"}},
                    CaseFoldExample{"inverted_question_mark_alone", "\xBF", {"\xBF"}}),
    test::CASE_NAME);

}  // namespace
}  // namespace plim
