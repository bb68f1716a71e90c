// The status line's three fields as a person reads them, in a window 700
// pixels wide: what happened, the selected device and the count, each with
// the texts the program says. Where the texts fit together, none is cut;
// where they don't, a text that fits in half the room beside the count is
// still whole, the count always is, and a text that is cut still shows its
// start and stands whole in the line's tooltip. "Cut" is the library's own
// rule for drawing a field: its text wider than the field less its borders
// and margins (and, in the last field, the size grip).
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/weakref.h>

#include "tests/support/gui_test.h"
#include "ui/status_line.h"

namespace plim {
namespace {

using test::WaitFor;

constexpr int LINE_WIDTH = 700;
// What the library takes from a field for its borders and its text's
// margins, each side (wxStatusBarGeneric: 2 and 2).
constexpr int FIELD_EDGES = 2 * (2 + 2);
// A text that shows less of itself than this is as good as gone.
constexpr int SHOWN_AT_LEAST = 40;

enum class Expected {
    ALL_WHOLE,      // the texts fit together
    EVENT_WHOLE,    // only what happened is whole beside the count
    DEVICE_WHOLE,   // only the device's text
    BOTH_SHARE,     // both are wider than half the room: each shows its start
};

struct FieldsCase {
    const char* name;
    std::vector<std::string> course;
    std::string report;  // a command's report instead of the course
    std::vector<std::string> device;
    std::string summary;
    Expected expected;
};

void PrintTo(const FieldsCase& c, std::ostream* out) { *out << c.name; }

class StatusFields : public testing::TestWithParam<FieldsCase> {
protected:
    void SetUp() override {
        m_frame = new wxFrame(nullptr, wxID_ANY, "Status line");
        m_line = new StatusLine(m_frame);
        m_frame->SetStatusBar(m_line);
        m_frame->SetClientSize(LINE_WIDTH, 100);
        ASSERT_TRUE(test::ShowAndWait(*m_frame));
        ASSERT_EQ(m_line->GetClientSize().GetWidth(), LINE_WIDTH);
    }
    void TearDown() override {
        if (m_frame) m_frame->Destroy();
        WaitFor("the window to be gone", [this] { return !m_frame; });
    }

    int TextWidth(int field) const { return m_line->GetTextExtent(m_line->GetStatusText(field)).GetWidth(); }
    // The width of its text the field shows: all of it, or what the library
    // leaves for it.
    int Room(int field) const {
        wxRect rect;
        if (!m_line->GetFieldRect(field, rect)) return 0;
        int room = rect.GetWidth() - 2 * 2;
        // The size grip, beside the last field's text.
        if (field == m_line->GetFieldsCount() - 1) room -= m_line->GetClientSize().GetHeight() - 2;
        return room;
    }
    bool Whole(int field) const { return TextWidth(field) <= Room(field); }

    wxWeakRef<wxFrame> m_frame;
    StatusLine* m_line = nullptr;
};

TEST_P(StatusFields, AtSevenHundredPixelsNoTextIsCutThatFits) {
    const FieldsCase& c = GetParam();
    m_line->ShowTexts(c.course, c.device, c.summary);
    if (!c.report.empty()) m_line->ShowReport(wxString::FromUTF8(c.report));
    test::Settle();
    for (int field = 0; field < 3; ++field) {
        std::printf("  %d | %3d of %3d px | %s\n", field, TextWidth(field), Room(field),
                    static_cast<const char*>(m_line->GetStatusText(field).utf8_str()));
    }

    // The premise, by the texts' widths alone: whether they fit together,
    // and which fits in half the room the count leaves.
    const int grip = m_line->GetClientSize().GetHeight() - 2;
    const int summary = TextWidth(2) + FIELD_EDGES + grip;
    const int event = TextWidth(0) > 0 ? TextWidth(0) + FIELD_EDGES : 0;
    const int device = TextWidth(1) > 0 ? TextWidth(1) + FIELD_EDGES : 0;
    const int room = LINE_WIDTH - grip - summary;
    if (c.expected == Expected::ALL_WHOLE) {
        ASSERT_LE(event + device + summary + grip, LINE_WIDTH - 20) << "the premise: they fit together, with room to spare";
    } else {
        ASSERT_GT(event + device + summary + grip, LINE_WIDTH) << "the premise: they do not fit together";
    }
    if (c.expected == Expected::EVENT_WHOLE) {
        ASSERT_LE(event, room / 2 - 20) << "the premise";
    } else if (c.expected == Expected::DEVICE_WHOLE) {
        ASSERT_LE(device, room / 2 - 20) << "the premise";
    } else if (c.expected == Expected::BOTH_SHARE) {
        ASSERT_GT(std::min(event, device), room / 2) << "the premise";
    }

    EXPECT_TRUE(Whole(2)) << "the count";
    switch (c.expected) {
        case Expected::ALL_WHOLE:
            EXPECT_TRUE(Whole(0)) << "what happened";
            EXPECT_TRUE(Whole(1)) << "the device";
            break;
        case Expected::EVENT_WHOLE:
            EXPECT_TRUE(Whole(0)) << "what happened";
            EXPECT_FALSE(Whole(1));
            EXPECT_GE(Room(1), SHOWN_AT_LEAST) << "the device's text shows its start";
            break;
        case Expected::DEVICE_WHOLE:
            EXPECT_TRUE(Whole(1)) << "the device";
            EXPECT_FALSE(Whole(0));
            EXPECT_GE(Room(0), SHOWN_AT_LEAST) << "what happened shows its start";
            break;
        case Expected::BOTH_SHARE:
            EXPECT_GE(Room(0), SHOWN_AT_LEAST);
            EXPECT_GE(Room(1), SHOWN_AT_LEAST);
            break;
    }
    // Whatever is cut stands whole in the line's tooltip.
    for (int field = 0; field < 3; ++field) {
        if (Whole(field)) continue;
        EXPECT_NE(m_line->GetToolTipText().find(m_line->GetStatusText(field)), wxString::npos)
            << "field " << field << " in the tooltip: " << m_line->GetToolTipText();
    }
    if (c.expected == Expected::ALL_WHOLE) {
        EXPECT_EQ(m_line->GetToolTipText(), "") << "nothing cut, no tooltip";
    }
}

const char* const ANSWERED = "All 5 devices answered";
const char* const COUNT = "5 devices · last query 10:42:13";
const char* const COUNT_SILENT = "5 devices · 1 not answering · last query 10:42:13";
const char* const CARD = "Answered on eth0";

INSTANTIATE_TEST_SUITE_P(
    Texts, StatusFields,
    testing::Values(
        FieldsCase{"NothingSelected", {ANSWERED}, "", {}, COUNT, Expected::ALL_WHOLE},
        FieldsCase{"AskingAgainWithADeviceSilent", {"Answers were lost: asking again (2 of 5)…"}, "", {}, COUNT_SILENT,
                   Expected::ALL_WHOLE},
        FieldsCase{"ADeviceWithoutFlags", {ANSWERED}, "", {CARD}, COUNT, Expected::ALL_WHOLE},
        FieldsCase{"SeveralSelected", {ANSWERED}, "", {"3 selected"}, COUNT, Expected::ALL_WHOLE},
        FieldsCase{"AFollowUpUnderWay", {"Settings sent to 02:00:5E:C0:01:04, waiting for its answer"}, "", {}, COUNT,
                   Expected::ALL_WHOLE},
        FieldsCase{"AFollowUpBesideADevice", {"Settings sent to 02:00:5E:C0:01:04, waiting for its answer"}, "", {CARD},
                   COUNT, Expected::DEVICE_WHOLE},
        FieldsCase{"AReportBesideADevice", {ANSWERED}, "Saved 5 devices to /tmp/plant-7.csv", {CARD}, COUNT,
                   Expected::ALL_WHOLE},
        FieldsCase{"ADeviceWithADuplicateIp",
                   {ANSWERED}, "", {"IP 198.18.0.50 is used by another device too", CARD}, COUNT, Expected::EVENT_WHOLE},
        FieldsCase{"ADeviceOutsideTheSubnets",
                   {ANSWERED},
                   "",
                   {"IP 10.20.0.5 is in no subnet of this computer's cards: reachable only by broadcast (its web page "
                    "won't open)",
                    CARD},
                   COUNT,
                   Expected::EVENT_WHOLE},
        FieldsCase{"TheFollowUpAskingAgain",
                   {"Settings for 02:00:5E:C0:01:04 not shown yet: the device still answers with other values; asking "
                    "again every few seconds for up to 2 minutes…"},
                   "",
                   {CARD},
                   COUNT,
                   Expected::DEVICE_WHOLE},
        FieldsCase{"ALongProgressBesideASilentDevice",
                   {"Settings sent to 02:00:5E:C0:01:04, waiting for its answer"},
                   "",
                   {"Did not answer the search at 10:42:13; last answer 10:40:02", CARD},
                   COUNT_SILENT,
                   Expected::BOTH_SHARE}),
    [](const testing::TestParamInfo<FieldsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plim
