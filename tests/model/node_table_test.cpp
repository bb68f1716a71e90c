// The node table and its rows without a display: the row order of new and
// known devices, emptied rows, edited labels, shared records and the widest
// text of each column with its queue of texts to measure, also checked
// against a literal re-enactment of the window's row handling over long
// random runs.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/telegram.h"
#include "model/node_table.h"

namespace plim {
namespace {

// A reply from the device whose MAC ends in `id`; `variant` changes its IP
// so that a newer reply can be told from an older one.
TelegramBytes Reply(unsigned id, unsigned variant = 0, const std::string& host = "node") {
    TelegramBytes bytes{};
    bytes[TYPE_OFFSET] = TELE_REPLY;
    const std::uint8_t mac[MAC_SIZE] = {0x00, 0x50, 0xC2, 0x12, static_cast<std::uint8_t>(id >> 8),
                                        static_cast<std::uint8_t>(id)};
    std::copy(std::begin(mac), std::end(mac), bytes.begin() + MAC_OFFSET);
    const std::uint8_t ip[IPV4_SIZE] = {198, 18, static_cast<std::uint8_t>(variant), static_cast<std::uint8_t>(id)};
    std::copy(std::begin(ip), std::end(ip), bytes.begin() + IP_OFFSET);
    const std::uint8_t mask[IPV4_SIZE] = {255, 254, 0, 0};
    std::copy(std::begin(mask), std::end(mask), bytes.begin() + MASK_OFFSET);
    const std::uint8_t gate[IPV4_SIZE] = {198, 18, 0, 1};
    std::copy(std::begin(gate), std::end(gate), bytes.begin() + GATE_OFFSET);
    const std::uint8_t config[IPV4_SIZE] = {10, 0, 0, static_cast<std::uint8_t>(id)};
    std::copy(std::begin(config), std::end(config), bytes.begin() + CONFIG_IP_OFFSET);
    std::copy_n(host.begin(), std::min(host.size(), HOST_SIZE), bytes.begin() + HOST_OFFSET);
    return bytes;
}

std::string MacOf(unsigned id) { return NodeInfo(Reply(id)).mac; }

// 7 pixels a byte: enough to tell texts of different lengths apart.
int FakeWidth(const std::string& text) { return static_cast<int>(text.size()) * 7; }

std::vector<std::string> RowMacs(const NodeTable& table) {
    std::vector<std::string> macs;
    for (std::size_t row = 0; row < table.RowCount(); ++row) macs.push_back(table.RowText(row, 0));
    return macs;
}

// The entries in the table, which the rows needn't show all of.
std::vector<std::string> KnownMacs(const NodeTable& table, std::initializer_list<unsigned> ids) {
    std::vector<std::string> known;
    for (const unsigned id : ids) {
        if (table.Find(MacOf(id)) != nullptr) known.push_back(MacOf(id));
    }
    return known;
}

std::vector<std::string> Macs(std::initializer_list<unsigned> ids) {
    std::vector<std::string> macs(ids.size());
    std::transform(ids.begin(), ids.end(), macs.begin(), MacOf);
    return macs;
}

constexpr unsigned P = 1, Q = 2, R = 3, S = 4;

TEST(NodeTable, NewDevicesGoOnTopAndAKnownOneRebuildsNewestFirst) {
    NodeTable table(FakeWidth);
    EXPECT_EQ(table.Apply(Reply(P)), NodeTable::Change::ROW_ON_TOP);
    EXPECT_EQ(table.Apply(Reply(Q)), NodeTable::Change::ROW_ON_TOP);
    EXPECT_EQ(table.Apply(Reply(R)), NodeTable::Change::ROW_ON_TOP);
    EXPECT_EQ(RowMacs(table), Macs({R, Q, P}));

    std::weak_ptr<const NodeInfo> first_p = table.Find(MacOf(P));
    const NodeRecord held_by_editor = first_p.lock();
    EXPECT_EQ(table.Apply(Reply(P, 1)), NodeTable::Change::REBUILT);
    EXPECT_EQ(RowMacs(table), Macs({P, R, Q})) << "the table's order is Q, R, P";
    EXPECT_EQ(table.RowText(0, 1), "198.18.1.1") << "P's row shows its newer reply";
    EXPECT_NE(table.Find(MacOf(P)), held_by_editor);
    EXPECT_EQ(held_by_editor->ip, "198.18.0.1") << "the replaced record stays valid for its holder";

    table.ClearRows();
    EXPECT_EQ(table.RowCount(), 0u);
    EXPECT_EQ(table.Size(), 3u);
    EXPECT_EQ(KnownMacs(table, {P, Q, R}), Macs({P, Q, R})) << "emptying the rows keeps the records";
    EXPECT_EQ(table.Apply(Reply(S)), NodeTable::Change::ROW_ON_TOP);
    EXPECT_EQ(RowMacs(table), Macs({S}));
    EXPECT_EQ(table.Apply(Reply(R, 1)), NodeTable::Change::REBUILT);
    EXPECT_EQ(RowMacs(table), Macs({R, S, P, Q})) << "the table's order is Q, P, S, R";
}

TEST(NodeTable, ReplacedRecordIsFreedOnceNobodyHoldsIt) {
    NodeTable table(FakeWidth);
    table.Apply(Reply(P));
    std::weak_ptr<const NodeInfo> first = table.Find(MacOf(P));
    NodeRecord editor = first.lock();
    table.Apply(Reply(P, 1));
    EXPECT_FALSE(first.expired());
    editor.reset();
    EXPECT_TRUE(first.expired());

    // Without any holder the old record goes with its replacement at once.
    std::weak_ptr<const NodeInfo> second = table.Find(MacOf(P));
    table.Apply(Reply(P, 2));
    EXPECT_TRUE(second.expired());
}

TEST(NodeTable, TheSameReplyTwiceLeavesOneRow) {
    NodeTable table(FakeWidth);
    table.Apply(Reply(P));
    table.Apply(Reply(P));
    EXPECT_EQ(RowMacs(table), Macs({P}));
    EXPECT_EQ(table.Size(), 1u);
}

TEST(NodeTable, TwoDevicesWithOneMacShareAnEntryAndARow) {
    NodeTable table(FakeWidth);
    table.Apply(Reply(Q));
    table.Apply(Reply(P, 0, "first"));
    table.Apply(Reply(P, 5, "second"));
    EXPECT_EQ(RowMacs(table), Macs({P, Q}));
    EXPECT_EQ(table.RowText(0, 4), "second");
    table.Apply(Reply(P, 0, "first"));
    EXPECT_EQ(RowMacs(table), Macs({P, Q}));
    EXPECT_EQ(table.RowText(0, 4), "first");
    EXPECT_EQ(table.Size(), 2u);
}

TEST(NodeTable, CellsShowIpNotConfigIpAndTheHostBytes) {
    NodeTable table(FakeWidth);
    table.Apply(Reply(7, 3, "pump\xE9-7"));
    const std::vector<std::string> expected = {MacOf(7), "198.18.3.7", "255.254.0.0", "198.18.0.1", "pump\xE9-7"};
    for (int column = 0; column < NODE_COLUMNS; ++column) EXPECT_EQ(table.RowText(0, column), expected[column]);
    EXPECT_EQ(table.Find(MacOf(7))->config_ip, "10.0.0.7");
}

TEST(NodeTable, EditedLabelStaysOnItsRowUntilTheNextRebuild) {
    NodeTable table(FakeWidth);
    table.Apply(Reply(P));
    table.Apply(Reply(Q));
    table.SetLabel(1, "pump room");
    EXPECT_EQ(table.RowText(1, 0), "pump room");
    EXPECT_EQ(table.RowText(0, 0), MacOf(Q));
    EXPECT_EQ(table.Find("pump room"), nullptr);

    table.Apply(Reply(R));  // a new row on top moves the edited row down
    EXPECT_EQ(table.RowText(2, 0), "pump room");
    EXPECT_EQ(table.RowText(1, 0), MacOf(Q));

    table.Apply(Reply(Q, 1));
    EXPECT_EQ(RowMacs(table), Macs({Q, R, P}));
}

TEST(NodeTable, WidestTextFollowsTheShownCells) {
    NodeTable table(FakeWidth);
    for (int column = 0; column < NODE_COLUMNS; ++column) EXPECT_EQ(table.WidestText(column), 0);
    table.Apply(Reply(P, 0, ""));
    table.Apply(Reply(Q, 0, "boiler"));
    EXPECT_TRUE(table.MeasureQueued());
    EXPECT_EQ(table.WidestText(0), 17 * 7);
    EXPECT_EQ(table.WidestText(4), 6 * 7);

    table.SetLabel(0, "a much longer label than any MAC");
    EXPECT_EQ(table.WidestText(0), 32 * 7) << "a label is measured at once";
    table.SetLabel(0, "x");
    EXPECT_EQ(table.WidestText(0), 17 * 7) << "a second edit replaces the first";

    table.ClearRows();
    table.Apply(Reply(R, 0, ""));
    table.MeasureQueued();
    EXPECT_EQ(table.WidestText(4), 0) << "only the rows shown count; empty host names measure nothing";
    table.Apply(Reply(P, 0, "a-long-host-nam"));
    table.MeasureQueued();
    EXPECT_EQ(table.WidestText(4), 15 * 7);
    table.Apply(Reply(P, 0, ""));
    EXPECT_EQ(table.WidestText(4), 6 * 7) << "the rebuild shows Q's host again, whose width is known";
}

// A reply measures nothing; its new texts wait until the window has time.
// Until then they widen nothing, and a text replaced while it waits is never
// measured at all.
TEST(NodeTable, RepliesQueueTheirNewTextsAndATextThatLeavesFirstIsNeverMeasured) {
    std::vector<std::string> measured;
    NodeTable table([&](const std::string& text) {
        measured.push_back(text);
        return static_cast<int>(text.size());
    });
    table.Apply(Reply(P, 0, "tank"));
    table.Apply(Reply(Q, 0, "compressor"));
    EXPECT_TRUE(measured.empty());
    EXPECT_FALSE(table.WidthsSettled());
    for (int column = 0; column < NODE_COLUMNS; ++column) EXPECT_EQ(table.WidestText(column), 0) << column;

    // Q answers again with another host name before anything was measured.
    table.Apply(Reply(Q, 0, "pump"));
    // A deadline already passed: one text a call.
    EXPECT_FALSE(table.MeasureQueued(NodeTable::Clock::time_point::min()));
    EXPECT_EQ(measured, std::vector<std::string>{MacOf(P)});
    EXPECT_EQ(table.WidestText(0), 17);
    EXPECT_EQ(table.WidestText(4), 0);
    EXPECT_TRUE(table.MeasureQueued());
    EXPECT_TRUE(table.WidthsSettled());
    EXPECT_EQ(std::count(measured.begin(), measured.end(), "compressor"), 0);
    EXPECT_EQ(std::count(measured.begin(), measured.end(), "pump"), 1);
    EXPECT_EQ(table.WidestText(4), 4);

    // Known texts need no queue: the first IP again, and a host P had.
    table.Apply(Reply(Q, 0, "tank"));
    EXPECT_TRUE(table.WidthsSettled());
    EXPECT_EQ(table.WidestText(4), 4);

    // An edited label over a MAC still queued: the label's width counts,
    // the MAC's is counted for its entry, not for the row.
    table.Apply(Reply(R));
    table.SetLabel(0, "L");
    EXPECT_TRUE(table.MeasureQueued());
    EXPECT_EQ(table.WidestText(0), 17) << "P's and Q's MACs";
    table.ClearRows();
    table.Apply(Reply(S, 0, ""));
    table.SetLabel(0, "L");
    EXPECT_TRUE(table.MeasureQueued());
    EXPECT_EQ(table.WidestText(0), 1) << "S's MAC, measured after the edit, is not shown";
    table.Apply(Reply(P));
    EXPECT_EQ(table.WidestText(0), 17) << "the rebuild shows every MAC again";
}

// The window's row handling done literally: a vector of rows, a new row
// inserted at the top, a rebuild re-adding every entry from the first.
class LiteralRows {
public:
    void Apply(const TelegramBytes& reply) {
        auto record = std::make_shared<const NodeInfo>(reply);
        const auto known = std::find_if(m_nodes.begin(), m_nodes.end(),
                                        [&](const NodeRecord& entry) { return entry->mac == record->mac; });
        if (known != m_nodes.end()) {
            m_nodes.erase(known);
            m_nodes.push_back(record);
            m_rows.clear();
            for (const NodeRecord& entry : m_nodes) AddRow(entry);
        } else {
            m_nodes.push_back(record);
            AddRow(record);
        }
    }
    void Clear() { m_rows.clear(); }
    void SetLabel(std::size_t row, const std::string& text) { m_rows[row][0] = text; }
    const std::vector<std::vector<std::string>>& Rows() const { return m_rows; }
    const std::vector<NodeRecord>& Nodes() const { return m_nodes; }
    // The widest of the shown texts that `measured` holds.
    int Widest(int column, const std::set<std::string>& measured) const {
        int widest = 0;
        for (const auto& row : m_rows) {
            if (measured.count(row[column]) != 0) widest = std::max(widest, FakeWidth(row[column]));
        }
        return widest;
    }

private:
    void AddRow(const NodeRecord& record) {
        std::vector<std::string> cells;
        for (int column = 0; column < NODE_COLUMNS; ++column) cells.push_back(CellText(*record, column));
        m_rows.insert(m_rows.begin(), cells);
    }
    std::vector<NodeRecord> m_nodes;
    std::vector<std::vector<std::string>> m_rows;
};

void ExpectSame(const NodeTable& table, const LiteralRows& literal, const std::set<std::string>& measured, int step) {
    ASSERT_EQ(table.RowCount(), literal.Rows().size()) << "step " << step;
    for (std::size_t row = 0; row < table.RowCount(); ++row) {
        for (int column = 0; column < NODE_COLUMNS; ++column) {
            ASSERT_EQ(table.RowText(row, column), literal.Rows()[row][column])
                << "step " << step << " row " << row << " column " << column;
        }
    }
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        ASSERT_EQ(table.WidestText(column), literal.Widest(column, measured)) << "step " << step << " column " << column;
    }
    ASSERT_EQ(table.Size(), literal.Nodes().size()) << "step " << step;
    for (const NodeRecord& node : literal.Nodes()) {
        const NodeRecord found = table.Find(node->mac);
        ASSERT_TRUE(found != nullptr && found->telegram == node->telegram) << "step " << step << " " << node->mac;
    }
}

struct RandomRun {
    unsigned devices;
    int steps;
    unsigned seed;
};

class NodeTableAgainstLiteralRows : public testing::TestWithParam<RandomRun> {};

// Replies arrive with nothing, one text or every text measured between
// them, as the window's idle time allows: `pick` 0 one text, 1 every text.
void MeasureSome(NodeTable& table, unsigned pick) {
    if (pick == 0) {
        table.MeasureQueued(NodeTable::Clock::time_point::min());
    } else if (pick == 1) {
        ASSERT_TRUE(table.MeasureQueued());
        ASSERT_TRUE(table.WidthsSettled());
    }
}

TEST_P(NodeTableAgainstLiteralRows, AgreeAfterEveryStep) {
    const RandomRun run = GetParam();
    std::mt19937 random(run.seed);
    std::set<std::string> measured = {""};  // an empty text is 0 wide without measuring
    NodeTable table([&measured](const std::string& text) {
        measured.insert(text);
        return FakeWidth(text);
    });
    LiteralRows literal;
    const std::vector<std::string> hosts = {"", "a", "tank-12", "compressor-hall"};
    for (int step = 0; step < run.steps; ++step) {
        const unsigned pick = random() % 100;
        if (pick < 4) {
            table.ClearRows();
            literal.Clear();
        } else if (pick < 10 && table.RowCount() > 0) {
            const std::size_t row = random() % table.RowCount();
            const std::string label(random() % 30, 'L');
            table.SetLabel(row, label);
            literal.SetLabel(row, label);
        } else {
            const TelegramBytes reply = Reply(random() % run.devices, random() % 3, hosts[random() % hosts.size()]);
            table.Apply(reply);
            literal.Apply(reply);
        }
        MeasureSome(table, random() % 4);
        ExpectSame(table, literal, measured, step);
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(table.MeasureQueued());
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        EXPECT_EQ(table.WidestText(column), literal.Widest(column, measured)) << column;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, NodeTableAgainstLiteralRows,
                         testing::Values(RandomRun{3, 400, 1}, RandomRun{40, 1500, 2}, RandomRun{300, 3000, 3},
                                         RandomRun{1000, 3000, 4}),
                         [](const testing::TestParamInfo<RandomRun>& info) {
                             return std::to_string(info.param.devices) + "Devices";
                         });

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

using Measure = int (*)(const std::string&);

int WidestShown(const NodeTable& table, int column, Measure measure) {
    int widest = 0;
    for (std::size_t row = 0; row < table.RowCount(); ++row) {
        widest = std::max(widest, measure(table.RowText(row, column)));
    }
    return widest;
}

// The table's widths once every queued text is measured.
int SettledWidth(NodeTable& table, int column) {
    table.MeasureQueued();
    return table.WidestText(column);
}

struct MeasureCase {
    const char* name;
    Measure measure;
    std::vector<std::string> hosts;  // also the edited labels
};

class NodeTableWidths : public testing::TestWithParam<MeasureCase> {};

// Random replies, emptied rows and edited labels, with nothing, one text or
// all queued texts measured in between; whenever the queue is empty, each
// column's widest text is that of the cells shown, measured for real.
TEST_P(NodeTableWidths, AreThoseOfTheShownTextsWheneverTheQueueIsEmpty) {
    const MeasureCase& run = GetParam();
    NodeTable table(run.measure);
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        const unsigned pick = random() % 100;
        if (pick < 3) {
            table.ClearRows();
        } else if (pick < 8 && table.RowCount() > 0) {
            table.SetLabel(random() % table.RowCount(), run.hosts[random() % run.hosts.size()]);
        } else {
            table.Apply(Reply(random() % 200, random() % 3, run.hosts[random() % run.hosts.size()]));
        }
        MeasureSome(table, random() % 4);
        if (!table.WidthsSettled()) continue;
        for (int column = 0; column < NODE_COLUMNS; ++column) {
            ASSERT_EQ(table.WidestText(column), WidestShown(table, column, run.measure))
                << "step " << step << " column " << column;
        }
    }
}

// The fault of width estimates: a text whose real width is more than any
// estimate gives widens nothing while a wider one is shown, and must still
// be the column's width once that one leaves.
TEST_P(NodeTableWidths, FollowTheNextWidestWhenTheWidestLeaves) {
    const MeasureCase& run = GetParam();
    NodeTable table(run.measure);
    const std::string wide = "compressor-hall-2";
    for (unsigned id = 0; id < 80; ++id) table.Apply(Reply(id, 0, run.hosts[id % run.hosts.size()]));
    table.Apply(Reply(80, 0, wide));
    EXPECT_EQ(SettledWidth(table, 4), WidestShown(table, 4, run.measure));

    table.Apply(Reply(80, 0, "x"));  // the widest answers again with a short name
    EXPECT_EQ(SettledWidth(table, 4), WidestShown(table, 4, run.measure));
    table.ClearRows();
    EXPECT_EQ(table.WidestText(4), 0);
    table.Apply(Reply(81, 0, run.hosts.back()));
    EXPECT_EQ(SettledWidth(table, 4), run.measure(run.hosts.back()));
    table.SetLabel(0, run.hosts.back());
    EXPECT_EQ(table.WidestText(0), run.measure(run.hosts.back())) << "the label is the only text of its column";
}

INSTANTIATE_TEST_SUITE_P(Fonts, NodeTableWidths,
                         testing::Values(MeasureCase{"Kerning", KernedWidth, {"", "Ta", "office-ffi", "Tank-7", "affix"}},
                                         MeasureCase{"FourCharacters", FourCharacterWidth,
                                                     {"", "pump", "xwwwwx", "wwwwwwwwwwwwwwww", "abcdefghijklmno"}},
                                         MeasureCase{"WholeText", WholeTextWidth,
                                                     {"", "a", "ab", "tank-12", "tank-13", "TankTank"}}),
                         [](const testing::TestParamInfo<MeasureCase>& info) { return info.param.name; });

TEST(NodeTable, MeasuresEachTextOnceAndEveryTextAgainOnRequest) {
    int scale = 1;
    std::vector<std::string> measured;
    NodeTable table([&](const std::string& text) {
        measured.push_back(text);
        return static_cast<int>(text.size()) * scale;
    });
    const auto apply = [&table](const TelegramBytes& reply) {
        table.Apply(reply);
        table.MeasureQueued();
    };
    apply(Reply(P, 0, "boiler"));
    apply(Reply(Q, 0, "boiler"));  // mask, gate and host as P's
    apply(Reply(P, 0, "boiler"));  // all as before
    apply(Reply(P, 1, "boiler"));  // a new IP
    apply(Reply(P, 0, "boiler"));  // the first IP again
    EXPECT_EQ(measured, (std::vector<std::string>{MacOf(P), "198.18.0.1", "255.254.0.0", "boiler", MacOf(Q),
                                                   "198.18.0.2", "198.18.1.1"}))
        << "the gate of every device is P's IP text";
    table.SetLabel(1, "the pump room boiler");
    EXPECT_EQ(table.WidestText(0), 20);

    // Another font: every width changes. The labels are measured at once,
    // the rest in the queue, newest row first.
    scale = 3;
    const auto first_pass = static_cast<std::ptrdiff_t>(measured.size());
    table.Remeasure();
    EXPECT_EQ(measured.back(), "the pump room boiler");
    EXPECT_EQ(table.WidestText(0), 20 * 3) << "the edited label is remeasured too";
    EXPECT_EQ(table.WidestText(4), 0) << "no width of the old font is kept";
    EXPECT_TRUE(table.MeasureQueued());
    EXPECT_EQ(measured[static_cast<std::size_t>(first_pass) + 1], MacOf(P)) << "P's row is on top";
    EXPECT_EQ(table.WidestText(0), 20 * 3);
    EXPECT_EQ(table.WidestText(4), 6 * 3);
    EXPECT_EQ(std::count(measured.begin() + first_pass, measured.end(), "boiler"), 1) << "once for both rows";
    table.ClearRows();
    table.Apply(Reply(R, 0, "tank"));
    table.MeasureQueued();
    table.SetLabel(0, "a much longer label");
    scale = 2;
    table.Remeasure();
    EXPECT_TRUE(table.MeasureQueued());
    EXPECT_EQ(table.WidestText(0), 19 * 2) << "only the shown rows count";
    EXPECT_EQ(table.WidestText(4), 4 * 2);
}

TEST(NodeTable, LooksUpByTheExactMacText) {
    NodeTable table(FakeWidth);
    table.Apply(Reply(0xAB));
    EXPECT_NE(table.Find("00:50:C2:12:00:AB"), nullptr);
    EXPECT_EQ(table.Find("00:50:c2:12:00:ab"), nullptr) << "case-sensitive";
    EXPECT_EQ(table.Find("00:50:C2:12:00:A"), nullptr);
}

TEST(NodeTable, RowsReadInAnyOrderAfterManyMoves) {
    NodeTable table(FakeWidth);
    std::vector<unsigned> order;  // first added first
    for (unsigned id = 0; id < 500; ++id) {
        table.Apply(Reply(id));
        order.push_back(id);
    }
    // Move devices to the end, as a second and third wave would.
    for (int wave = 0; wave < 2; ++wave) {
        for (unsigned id = 0; id < 500; id += (wave == 0 ? 1 : 3)) {
            table.Apply(Reply(id, wave + 1));
            order.erase(std::find(order.begin(), order.end(), id));
            order.push_back(id);
        }
    }
    ASSERT_EQ(table.RowCount(), order.size());
    // Jumps in both directions, from the top, the bottom and between.
    std::mt19937 random(11);
    for (int read = 0; read < 2000; ++read) {
        const std::size_t row = read % 7 == 0 ? order.size() - 1 - read % 5 : random() % order.size();
        ASSERT_EQ(table.RowText(row, 0), MacOf(order[order.size() - 1 - row])) << "row " << row;
    }
}

}  // namespace
}  // namespace plim
