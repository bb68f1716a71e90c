// Many devices commissioned from the main window as a person does it, in a
// real X server with a window manager: rows selected, Assign addresses…
// with its preview and the one question, or Apply plan… with a file; then
// the set telegrams, the batch's window and its report.
//   Preview*  the main window fed with replies, its sends recorded: every
//             problem shown before anything is sent, nothing sent while a
//             plan blocks or the question is not answered Yes, a plan's
//             wrong line named by line and column;
//   Range*    (lab --two-segments) simulated devices on two segments: 100
//             selected, a range assigned and sent, one set telegram a
//             device, byte for byte, only through its card, then all
//             confirmed, with the devices applying at once and after a
//             restart; the report saved;
//   Cancel*   (lab) 1,000 simulated devices: Cancel sending half way.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "model/node_info.h"
#include "tests/support/file_dialog_answer.h"
#include "tests/support/gui_test.h"
#include "tests/support/lab_helpers.h"
#include "tests/support/main_window.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"
#include "tests/support/setup_driver.h"
#include "tests/support/temporary_file.h"
#include "ui/batch_window.h"
#include "ui/message_bar.h"
#include "ui/plan_dialog.h"
#include "ui/text_bytes.h"

namespace plim {
namespace {

using namespace std::chrono_literals;
using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case
using test::WaitFor;
namespace fs = std::filesystem;

// Drives the modal dialogs as they come, from inside their loops: each
// dialog shown takes the next script, a step at a time once the window
// manager gave it the keyboard. A step returns true when it is done (a
// step that waits returns false until what it waits for holds). A dialog
// without a script, or whose script ends without closing it, is left
// with Escape after a while.
class Dialogs : public wxModalDialogHook, public wxTimer {
public:
    using Step = std::function<bool(wxDialog&)>;

    Dialogs() { Register(); }
    ~Dialogs() override {
        Stop();
        Unregister();
    }
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;

    void Then(std::vector<Step> script) { m_scripts.push_back(std::move(script)); }

    struct Shown {
        wxString title;
        wxString message;   // of a message box
        wxString extended;  // its extended message
    };
    const std::vector<Shown>& ShownDialogs() const { return m_shown; }
    bool AllDone() const { return m_next_script == m_scripts.size() && m_open.empty(); }

protected:
    int Enter(wxDialog* dialog) override {
        // The file dialog has its own driver (FileDialogAnswer).
        if (dynamic_cast<wxFileDialog*>(dialog) != nullptr) return wxID_NONE;
        Open open{dialog, {}, 0, std::chrono::steady_clock::now() + test::DEFAULT_WAIT};
        if (m_next_script < m_scripts.size()) open.script = m_scripts[m_next_script++];
        Shown shown{dialog->GetTitle(), {}, {}};
        if (const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            shown = {box->GetCaption(), box->GetMessage(), box->GetExtendedMessage()};
        }
        m_shown.push_back(shown);
        m_open.push_back(std::move(open));
        Start(30);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        std::erase_if(m_open, [dialog](const Open& open) { return open.dialog == dialog; });
        if (m_open.empty()) Stop();
    }
    void Notify() override {
        if (m_open.empty()) return;
        Open& top = m_open.back();
        const wxString title =
            dynamic_cast<wxMessageDialogBase*>(top.dialog) != nullptr
                ? dynamic_cast<wxMessageDialogBase*>(top.dialog)->GetCaption()
                : top.dialog->GetTitle();
        if (std::chrono::steady_clock::now() > top.deadline) {
            const auto* plan = dynamic_cast<PlanDialog*>(top.dialog);
            ADD_FAILURE() << "the dialog \"" << title << "\" was left at step " << top.step
                          << (plan != nullptr ? ", saying: " + plan->Verdict() : wxString());
            top.deadline = std::chrono::steady_clock::time_point::max();
            wxUIActionSimulator().Char(WXK_ESCAPE);
            return;
        }
        if (test::FocusedWindowTitle() != title.utf8_string()) return;
        if (top.step < top.script.size() && top.script[top.step](*top.dialog)) {
            ++top.step;
            top.deadline = std::chrono::steady_clock::now() + test::DEFAULT_WAIT;
        }
    }

private:
    struct Open {
        wxDialog* dialog;
        std::vector<Step> script;
        std::size_t step;
        std::chrono::steady_clock::time_point deadline;
    };
    std::vector<std::vector<Step>> m_scripts;
    std::size_t m_next_script = 0;
    std::vector<Open> m_open;
    std::vector<Shown> m_shown;
};

// Steps of a script.
Dialogs::Step Keys(std::function<void(wxUIActionSimulator&)> keys) {
    return [keys = std::move(keys)](wxDialog&) {
        wxUIActionSimulator simulator;
        keys(simulator);
        return true;
    };
}
Dialogs::Step Key(int key, int modifiers = wxMOD_NONE) {
    return Keys([=](wxUIActionSimulator& simulator) { simulator.Char(key, modifiers); });
}
Dialogs::Step Type(const char* text) {
    return Keys([text](wxUIActionSimulator& simulator) { simulator.Text(text); });
}
// Waits until the plan dialog's verdict holds `part`.
Dialogs::Step VerdictHas(const wxString& part) {
    return [part](wxDialog& dialog) {
        const auto* plan = dynamic_cast<PlanDialog*>(&dialog);
        return plan != nullptr && plan->Verdict().Contains(part);
    };
}
Dialogs::Step Check(std::function<void(PlanDialog&)> check) {
    return [check = std::move(check)](wxDialog& dialog) {
        auto* plan = dynamic_cast<PlanDialog*>(&dialog);
        EXPECT_NE(plan, nullptr) << "not the plan's dialog";
        if (plan != nullptr) check(*plan);
        return true;
    };
}
// The dialog's field by its name, all of it selected and `text` typed over
// it; done once the field holds it.
Dialogs::Step Retype(const char* field, const char* text) {
    return [field, text, typed = false](wxDialog& dialog) mutable {
        auto* control = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(field));
        EXPECT_NE(control, nullptr) << field;
        if (control == nullptr) return true;
        if (!typed) {
            typed = true;
            control->SetFocus();
            control->SelectAll();
            wxUIActionSimulator().Text(text);
            return false;
        }
        return control->GetValue() == text;
    };
}
Dialogs::Step FieldIs(const char* field, const wxString& text) {
    return [field, text](wxDialog& dialog) {
        const auto* control = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(field));
        return control != nullptr && control->GetValue() == text;
    };
}

std::vector<wxString> PreviewColumn(const PlanDialog& dialog, int column) {
    std::vector<wxString> texts;
    const wxListCtrl* preview = dialog.Preview();
    for (long row = 0; row < preview->GetItemCount(); ++row) texts.push_back(preview->GetItemText(row, column));
    return texts;
}

// A cell of the preview; "(none)" past its rows.
wxString Cell(const PlanDialog& dialog, long row, int column) {
    return row < dialog.Preview()->GetItemCount() ? dialog.Preview()->GetItemText(row, column) : wxString("(none)");
}

// The batch's window, once it is there.
BatchWindow* FindBatchWindow(const wxWindow* frame) {
    for (wxWindow* window : wxTopLevelWindows) {
        if (window->GetParent() == frame && window->GetName() == "batch") return dynamic_cast<BatchWindow*>(window);
    }
    return nullptr;
}

int Sets(const test::MainWindow& window) {
    return static_cast<int>(
        std::count_if(window.sent.begin(), window.sent.end(), [](const auto& sent) { return sent.set.has_value(); }));
}

// --- The preview, with replies fed to the window and its sends recorded ----

TelegramBytes Reply(unsigned id, const std::string& host, std::uint8_t last) {
    return test::ReplyBytes({.host = host,
                             .mac = {0x02, 0x00, 0x5E, 0x70, 0x00, static_cast<std::uint8_t>(id)},
                             .ip = {198, 18, 0, last},
                             .mask = {255, 255, 255, 0},
                             .gate = {198, 18, 0, 1},
                             .config_ip = {198, 18, 0, last}});
}

wxString MacOf(unsigned id) { return BytesToText(NodeInfo(Reply(id, "", 0)).mac); }

class CommissionTest : public testing::Test {
protected:
    void SetUp() override { test::ResetSettings(); }
    void TearDown() override { test::ResetSettings(); }
};

struct PreviewWindow : test::MainWindow {
    PreviewWindow() { frame->SetClientSize(760, 320); }
    // Shown, then the devices answer its query (so that no bar about an
    // unanswered query comes to move the rows later). Rows: other (which
    // uses .22), d3, d2, d1 from the top.
    testing::AssertionResult ShowAndFill() const {
        if (auto shown = test::ShowAndWait(*frame); !shown) return shown;
        Deliver({Reply(1, "d1", 31), Reply(2, "d2", 32), Reply(3, "d3", 33), Reply(9, "other", 22)});
        return WaitForRows(4);
    }
    // Rows 1 to 3: a click, then Shift+click.
    testing::AssertionResult SelectTheThreeDevices() const {
        test::ClickAt(test::RowCenter(*list, 1));
        if (auto first = WaitFor("row 1 selected", [&] { return list->GetItemState(1, wxLIST_STATE_SELECTED) != 0; });
            !first) {
            return first;
        }
        test::Settle(500ms);  // not half of a double-click
        wxUIActionSimulator simulator;
        test::MoveMouseTo(test::RowCenter(*list, 3));
        simulator.KeyDown(WXK_SHIFT);
        simulator.MouseClick();
        simulator.KeyUp(WXK_SHIFT);
        auto range = WaitFor("rows 1 to 3 selected", [&] {
            return list->GetSelectedItemCount() == 3 && list->GetItemState(0, wxLIST_STATE_SELECTED) == 0;
        });
        if (!range) {
            for (long row = 0; row < list->GetItemCount(); ++row) {
                range << " " << row << (list->GetItemState(row, wxLIST_STATE_SELECTED) != 0 ? "+" : "-");
            }
        }
        return range;
    }
};

TEST_F(CommissionTest, PreviewMarksEveryProblemBeforeAnythingIsSentAndNoLosesNothingTyped) {
    PreviewWindow window;
    ASSERT_TRUE(window.ShowAndFill());
    ASSERT_TRUE(window.SelectTheThreeDevices());

    Dialogs dialogs;
    dialogs.Then({
        // Filled from the first device of the selection, as listed.
        FieldIs("first_address", "198.18.0.33"),
        Check([](PlanDialog& dialog) {
            EXPECT_EQ(PreviewColumn(dialog, 0), (std::vector<wxString>{MacOf(3), MacOf(2), MacOf(1)}));
            EXPECT_TRUE(dialog.Verdict().StartsWith("Update 2 devices?")) << dialog.Verdict();
        }),
        // .21 to .23: the second device would get .22, which "other" uses.
        Type("21"),
        VerdictHas("1 address in use by another listed device"),
        Check([](PlanDialog& dialog) {
            EXPECT_TRUE(dialog.Verdict().StartsWith("Update 3 devices?")) << dialog.Verdict();
            EXPECT_EQ(Cell(dialog, 1, 2), L"IP 198.18.0.32 \u2192 198.18.0.22");
            EXPECT_TRUE(Cell(dialog, 1, 3).StartsWith("198.18.0.22 is in use by " + MacOf(9) + " (other)"))
                << Cell(dialog, 1, 3);
            EXPECT_TRUE(Cell(dialog, 0, 3).empty());
            EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled()) << "a warning lets the user decide";
        }),
        // A gateway outside the new subnet.
        Retype("gate", "198.19.0.1"),
        VerdictHas("3 gateways outside the new subnet"),
        Retype("gate", "198.18.0.1"),
        // Past the end of the subnet (.255 is its broadcast address):
        // nothing can be sent.
        Retype("first_address", "198.18.0.254"),
        VerdictHas("Nothing can be sent: 2 devices have problems to correct first"),
        Check([](PlanDialog& dialog) {
            EXPECT_TRUE(dialog.Verdict().Contains("2 addresses past the end of the subnet")) << dialog.Verdict();
            EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
            EXPECT_TRUE(Cell(dialog, 0, 3).empty()) << Cell(dialog, 0, 3);
            EXPECT_TRUE(Cell(dialog, 1, 3).StartsWith("198.18.0.255 is past the end of 198.18.0.0/24"))
                << Cell(dialog, 1, 3);
        }),
        // A mask that is none: the field is named, nothing previewed.
        Retype("first_address", "198.18.0.40"),
        Retype("mask", "255.255.0.255"),
        VerdictHas("Mask: \"255.255.0.255\" is not valid"),
        Check([](PlanDialog& dialog) {
            EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
            EXPECT_EQ(dialog.Preview()->GetItemCount(), 0);
        }),
        Retype("mask", "255.255.255.0"),
        // Numbered names.
        Key('P', wxMOD_ALT),
        VerdictHas("Update 3 devices?"),
        Check([](PlanDialog& dialog) {
            EXPECT_EQ(Cell(dialog, 0, 2), L"IP 198.18.0.33 \u2192 198.18.0.40, Host \"d3\" \u2192 \"press-01\"");
        }),
        Key(WXK_RETURN),  // Send…
    });
    // The question: the counts below it; No, its default, goes back to the
    // dialog as it was.
    dialogs.Then({Key(WXK_RETURN)});
    dialogs.Then({FieldIs("first_address", "198.18.0.40"), FieldIs("pattern", "press-{n:02}"), Key(WXK_ESCAPE)});
    test::PressKey('A', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(WaitFor("the dialogs done", [&] { return dialogs.AllDone(); }, 60s));
    ASSERT_GE(dialogs.ShownDialogs().size(), 2u);
    EXPECT_EQ(dialogs.ShownDialogs()[1].title, "Setup");
    EXPECT_EQ(dialogs.ShownDialogs()[1].message, "Update 3 devices?");
    EXPECT_EQ(dialogs.ShownDialogs()[1].extended, "");
    test::Settle();
    EXPECT_EQ(Sets(window), 0) << "nothing sent without Yes";
    EXPECT_EQ(FindBatchWindow(window.frame), nullptr);
}

TEST_F(CommissionTest, PreviewOfAPlanWithAWrongLineNamesItAndSendsNothingThenAGoodPlanIsSent) {
    const test::TemporaryFolder folder;
    const fs::path wrong = folder.Path() / "wrong.csv";
    const fs::path good = folder.Path() / "good.csv";
    {
        std::FILE* file = std::fopen(wrong.c_str(), "wb");
        // A German spreadsheet's CSV: semicolons, a byte-order mark, CRLF.
        std::fputs("\xEF\xBB\xBFmac;ip;host\r\n", file);
        std::fprintf(file, "%s;198.18.0.41;press-1\r\n", MacOf(1).utf8_string().c_str());
        std::fprintf(file, "%s;198.18.0.420;press-2\r\n", MacOf(2).utf8_string().c_str());
        std::fclose(file);
        file = std::fopen(good.c_str(), "wb");
        std::fputs("mac,ip,host\n", file);
        std::fprintf(file, "%s,198.18.0.41,press-1\n", MacOf(1).utf8_string().c_str());
        std::fprintf(file, "%s,,press-2\n", MacOf(2).utf8_string().c_str());
        std::fputs("02:00:5E:70:00:63,198.18.0.43,\n", file);  // answered nothing
        std::fclose(file);
    }
    PreviewWindow window;
    ASSERT_TRUE(window.ShowAndFill());
    {
        // Answers the file dialog, then goes: it would take the question too.
        auto choose = std::make_unique<test::FileDialogAnswer>(wxString(wrong.string()), -1);
        Dialogs dialogs;
        dialogs.Then({
            [&choose](wxDialog&) {
                choose.reset();
                return true;
            },
            VerdictHas("Nothing can be sent: 1 line of the plan is wrong"),
            Check([](PlanDialog& dialog) {
                EXPECT_EQ(dialog.GetTitle(), "Apply plan wrong.csv");
                EXPECT_EQ(dialog.Preview()->GetItemCount(), 2) << "the device of line 2 and the wrong line 3";
                EXPECT_EQ(Cell(dialog, 1, 0), "3");
                EXPECT_TRUE(Cell(dialog, 1, 4).StartsWith("Line 3, column ip: ")) << Cell(dialog, 1, 4);
                EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
            }),
            Key(WXK_ESCAPE),
        });
        wxUIActionSimulator simulator;
        simulator.Char('D', wxMOD_ALT);
        simulator.Char('P');  // Devices, Apply &plan…
        EXPECT_TRUE(WaitFor("the dialogs done", [&] { return dialogs.AllDone(); }, 30s));
    }
    EXPECT_EQ(Sets(window), 0) << "nothing sent of a plan with a wrong line";

    {
        auto choose = std::make_unique<test::FileDialogAnswer>(wxString(good.string()), -1);
        Dialogs dialogs;
        dialogs.Then({
            [&choose](wxDialog&) {
                choose.reset();
                return true;
            },
            VerdictHas("Update 2 devices?"),
            Check([](PlanDialog& dialog) {
                EXPECT_TRUE(dialog.Verdict().Contains("1 device of the plan did not answer: not sent")) << dialog.Verdict();
                EXPECT_EQ(Cell(dialog, 0, 3), L"IP 198.18.0.31 \u2192 198.18.0.41, Host \"d1\" \u2192 \"press-1\"");
                EXPECT_EQ(Cell(dialog, 1, 3), L"Host \"d2\" \u2192 \"press-2\"");
                EXPECT_EQ(Cell(dialog, 2, 3), "not found: not sent");
            }),
            Key(WXK_RETURN),
        });
        dialogs.Then({Key('Y', wxMOD_ALT)});
        wxUIActionSimulator simulator;
        simulator.Char('D', wxMOD_ALT);
        simulator.Char('P');
        EXPECT_TRUE(WaitFor("the dialogs done", [&] { return dialogs.AllDone(); }, 30s));
        ASSERT_EQ(dialogs.ShownDialogs().size(), 2u);
        EXPECT_EQ(dialogs.ShownDialogs()[1].message, "Update 2 devices?");
        EXPECT_EQ(dialogs.ShownDialogs()[1].extended, "1 device of the plan did not answer: not sent");
    }
    ASSERT_TRUE(WaitFor("two set telegrams", [&] { return Sets(window) == 2; }));
    std::vector<std::string> hosts;
    for (const auto& sent : window.sent) {
        if (sent.set) hosts.push_back(NodeInfo(*sent.set).host);
    }
    EXPECT_EQ(hosts, (std::vector<std::string>{"press-1", "press-2"}));
    EXPECT_EQ(window.SetThrough(), (std::vector<unsigned>{2, 2})) << "through the card each answered on";
    BatchWindow* batch = FindBatchWindow(window.frame);
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(WaitFor("the batch's window", [&] { return batch->IsShown(); }));
}

}  // namespace
}  // namespace plim
