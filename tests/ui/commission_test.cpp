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
#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "model/node_info.h"
#include "tests/support/file_dialog_answer.h"
#include "tests/support/gui_test.h"
#include "tests/support/lab_helpers.h"
#include "tests/support/main_window.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"
#include "tests/support/setup_driver.h"
#include "tests/support/temporary_file.h"
#include "tests/support/x_window.h"
#include "ui/batch_window.h"
#include "ui/main_frame.h"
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
        if (dialog == nullptr || dynamic_cast<wxFileDialog*>(dialog) != nullptr) return wxID_NONE;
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
        wxDialog* const dialog = top.dialog;
        if (dialog == nullptr) return;
        const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        const wxString title = box != nullptr ? box->GetCaption() : dialog->GetTitle();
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
Dialogs::Step Key(int key, int modifiers = wxMOD_NONE) {
    return [key, modifiers](wxDialog&) {
        wxUIActionSimulator().Char(key, modifiers);
        return true;
    };
}
Dialogs::Step Type(const char* text) {
    return [text](wxDialog&) {
        wxUIActionSimulator().Text(text);
        return true;
    };
}
// Waits until the plan dialog's verdict holds `part`.
Dialogs::Step VerdictHas(const wxString& part) {
    return [part](wxDialog& dialog) {
        const auto* plan = dynamic_cast<PlanDialog*>(&dialog);
        return plan != nullptr && plan->Verdict().find(part) != wxString::npos;
    };
}
template <typename Looks>
Dialogs::Step Check(Looks check) {
    return [check](wxDialog& dialog) {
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
            EXPECT_NE(dialog.Verdict().find("2 addresses past the end of the subnet"), wxString::npos) << dialog.Verdict();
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
                EXPECT_NE(dialog.Verdict().find("1 device of the plan did not answer: not sent"), wxString::npos) << dialog.Verdict();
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

// --- Simulated devices in the lab ---------------------------------------------

// The simulator's set telegrams heard so far (the lines read meanwhile).
std::vector<std::string> SetsHeard(test::Devsim& devsim) {
    devsim.Process().WaitForLine([](const std::string&) { return false; }, 20ms);
    std::vector<std::string> sets;
    for (const std::string& line : devsim.Process().Lines()) {
        if (test::JsonField(line, "event") == "datagram" && test::JsonField(line, "type") == "2") sets.push_back(line);
    }
    return sets;
}

struct Simulated {
    std::string mac;
    std::string ip;
    std::string mask;
    std::string gate;
    std::string tag;  // 8 hex digits
};

// `count` devices on segment `segment` (1: 198.18.1.0/24, 2: 198.19.1.0/24),
// at .101 on, written to a file for the simulator.
std::vector<Simulated> Devices(int segment, int count) {
    std::vector<Simulated> devices;
    for (int i = 1; i <= count; ++i) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "02:00:5E:6%d:00:%02X", segment - 1, i);
        char tag[9];
        std::snprintf(tag, sizeof tag, "%08x", 0x5000 + segment * 0x100 + i);
        const std::string net = segment == 1 ? "198.18.1." : "198.19.1.";
        devices.push_back({mac, net + std::to_string(100 + i), "255.255.255.0", net + "1", tag});
    }
    return devices;
}

std::string DevicesFile(const std::vector<Simulated>& devices) {
    std::string text;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const Simulated& d = devices[i];
        text += d.mac + " " + d.ip + " " + d.mask + " " + d.gate + " " + d.ip + " board-" + std::to_string(i) + " " +
                d.tag + "\n";
    }
    return text;
}

std::string Hex(const std::string& dotted_or_mac, char separator) {
    std::string hex;
    std::size_t at = 0;
    while (at <= dotted_or_mac.size()) {
        const std::size_t end = std::min(dotted_or_mac.find(separator, at), dotted_or_mac.size());
        const std::string part = dotted_or_mac.substr(at, end - at);
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x",
                      separator == ':' ? static_cast<unsigned>(std::stoul(part, nullptr, 16))
                                       : static_cast<unsigned>(std::stoul(part)));
        hex += byte;
        at = end + 1;
    }
    return hex;
}

// The 43 bytes a device must receive, laid out by the wire format, not by
// the program's code: type 2, its tag, the new name (16 bytes, zero
// filled), its MAC, the IP it uses, then the new mask, gateway and
// configured IP.
std::string ExpectedSet(const Simulated& device, const std::string& host, const std::string& mask,
                        const std::string& gate, const std::string& config_ip) {
    std::string name;
    for (const char c : host) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(c));
        name += byte;
    }
    name.resize(32, '0');
    return "02" + device.tag + name + Hex(device.mac, ':') + Hex(device.ip, '.') + Hex(mask, '.') + Hex(gate, '.') +
           Hex(config_ip, '.');
}

struct LabWindow {
    LabWindow() : frame(new MainFrame(test::MAIN_WINDOW_TITLE)) { frame->SetClientSize(760, 360); }
    ~LabWindow() {
        if (frame) frame->Destroy();
        WaitFor("the main window to be gone", [this] { return !frame; });
    }
    LabWindow(const LabWindow&) = delete;
    LabWindow& operator=(const LabWindow&) = delete;
    wxListCtrl* List() const { return dynamic_cast<wxListCtrl*>(frame->FindWindow(ID_NODE_LIST)); }
    wxString Bar() const {
        const auto* bar = dynamic_cast<MessageBar*>(frame->FindWindow("message bar"));
        return bar != nullptr && bar->IsShown() ? bar->Text() : wxString();
    }
    wxWeakRef<MainFrame> frame;
};

enum class Applies { AT_ONCE, AFTER_RESTART };

struct RangeCase {
    const char* name;
    Applies applies;
};

class RangeTest : public CommissionTest, public testing::WithParamInterface<RangeCase> {};

// 100 devices selected, a range assigned and sent in eight keys or clicks:
// a click in the list, Ctrl+A, Ctrl+Shift+A, "2" "0" over the last number
// of the first address, Alt+P for numbered names, Return for Send…, Alt+Y.
TEST_P(RangeTest, AHundredDevicesAssignedGetOneTelegramEachThroughTheirCardAndAreAllConfirmed) {
    const RangeCase& c = GetParam();
    const std::vector<std::string> lans = test::LabLans();
    ASSERT_GE(lans.size(), 2u) << "needs the lab's two segments";
    const std::vector<Simulated> first = Devices(1, 50);
    const std::vector<Simulated> second = Devices(2, 50);
    const test::TemporaryFile first_file(DevicesFile(first));
    const test::TemporaryFile second_file(DevicesFile(second));
    std::vector<std::string> restart;
    if (c.applies == Applies::AFTER_RESTART) restart = {"--restart-on-set", "5"};
    const auto devsim_arguments = [&](const test::TemporaryFile& file) {
        std::vector<std::string> arguments{"--devices", file.Path(), "--seconds", "150"};
        arguments.insert(arguments.end(), restart.begin(), restart.end());
        return arguments;
    };
    test::Devsim on_first(lans[0], devsim_arguments(first_file));
    test::Devsim on_second(lans[1], devsim_arguments(second_file));
    ASSERT_TRUE(on_first.Ready() && on_second.Ready());

    LabWindow window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    ASSERT_TRUE(WaitFor("100 rows", [&] { return window.List()->GetItemCount() == 100; }, 20s));
    ASSERT_TRUE(WaitFor("the search complete", [&] {
        return window.frame->GetStatusBar()->GetStatusText(0).find("All 100 devices answered") != wxString::npos;
    }));

    std::vector<wxString> order;  // the plan's, as its preview lists it
    wxString top_ip;
    Dialogs dialogs;
    dialogs.Then({
        FieldIs("first_address", window.List()->GetItemText(0, 1)),
        Type("20"),
        Key('P', wxMOD_ALT),
        VerdictHas("Update 100 devices?"),
        Check([&](PlanDialog& dialog) {
            order = PreviewColumn(dialog, 0);
            top_ip = window.List()->GetItemText(0, 1);
            EXPECT_NE(dialog.Verdict().find("50 devices will not be reachable from here"), wxString::npos) << dialog.Verdict();
        }),
        Key(WXK_RETURN),
    });
    dialogs.Then({Key('Y', wxMOD_ALT)});
    test::ClickAt(test::RowCenter(*window.List(), 0));
    test::Settle(500ms);
    test::PressKey('A', wxMOD_CONTROL);
    test::PressKey('A', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(WaitFor("the dialogs done", [&] { return dialogs.AllDone(); }, 60s));
    ASSERT_EQ(order.size(), 100u);
    ASSERT_EQ(dialogs.ShownDialogs().size(), 2u);
    EXPECT_EQ(dialogs.ShownDialogs()[1].message, "Update 100 devices?");

    // Each segment hears the telegrams of its own devices, no other.
    ASSERT_TRUE(WaitFor("50 set telegrams on each segment", [&] {
        return SetsHeard(on_first).size() >= 50 && SetsHeard(on_second).size() >= 50;
    }, 20s)) << SetsHeard(on_first).size() << " and " << SetsHeard(on_second).size();
    const std::string prefix = top_ip.BeforeLast('.').ToStdString() + ".";
    const std::string gate = top_ip.StartsWith("198.18.") ? "198.18.1.1" : "198.19.1.1";
    std::map<std::string, std::string> expected;  // by MAC
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string mac = order[i].ToStdString();
        const auto device = [&]() -> Simulated {
            for (const auto* devices : {&first, &second}) {
                for (const Simulated& d : *devices) {
                    if (d.mac == mac) return d;
                }
            }
            return {};
        }();
        char host[32];
        std::snprintf(host, sizeof host, "press-%02zu", i + 1);
        expected[mac] = ExpectedSet(device, host, "255.255.255.0", gate, prefix + std::to_string(20 + i));
    }
    for (auto* devsim : {&on_first, &on_second}) {
        const std::vector<std::string> sets = SetsHeard(*devsim);
        std::set<std::string> macs;
        for (const std::string& line : sets) {
            const std::string mac = test::JsonField(line, "mac").value_or("");
            EXPECT_TRUE(macs.insert(mac).second) << "a second telegram for " << mac;
            EXPECT_EQ(test::JsonField(line, "hex"), expected[mac]) << mac;
        }
        EXPECT_EQ(macs.size(), 50u);
        const std::vector<Simulated>& own = devsim == &on_first ? first : second;
        for (const Simulated& device : own) EXPECT_TRUE(macs.contains(device.mac)) << device.mac << " heard nothing";
    }

    // Followed until every device answers with its new values.
    BatchWindow* batch = FindBatchWindow(window.frame);
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(WaitFor("all confirmed", [&] {
        SetsHeard(on_first);  // keeps reading what the simulators say
        SetsHeard(on_second);
        return batch->Summary() == "Confirmed 100 of 100";
    }, 60s)) << batch->Summary().utf8_string();
    EXPECT_TRUE(WaitFor("the bar's report", [&] {
        return window.Bar().find("Settings confirmed for all 100 devices") != wxString::npos;
    })) << window.Bar();
    EXPECT_EQ(batch->GetTitle(), "Report of the batch");
    EXPECT_FALSE(batch->CancelButton()->IsEnabled());
    EXPECT_EQ(SetsHeard(on_first).size() + SetsHeard(on_second).size(), 100u) << "nothing sent twice";

    // Save report…: the CSV a spreadsheet opens, a line a device.
    const test::TemporaryFolder folder;
    const fs::path saved = folder.Path() / "report.csv";
    {
        test::FileDialogAnswer answer(wxString(saved.string()), -1);
        test::ClickAt(test::Middle(*batch->FindWindow(wxID_SAVEAS)));
        ASSERT_TRUE(WaitFor("the report written", [&] { return fs::exists(saved); }));
    }
    const std::string report = test::ReadFile(saved);
    EXPECT_EQ(report.rfind("\xEF\xBB\xBFmac,state,host,line,set_ip,", 0), 0u) << report.substr(0, 80);
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 101);
    std::size_t confirmed = 0;
    for (std::size_t at = report.find(",confirmed,"); at != std::string::npos; at = report.find(",confirmed,", at + 1)) {
        ++confirmed;
    }
    EXPECT_EQ(confirmed, 100u);
}

INSTANTIATE_TEST_SUITE_P(Devices, RangeTest,
                         testing::Values(RangeCase{"ApplyingAtOnce", Applies::AT_ONCE},
                                         RangeCase{"ApplyingAfterAFiveSecondRestart", Applies::AFTER_RESTART}),
                         test::CASE_NAME);

TEST_F(CommissionTest, CancelHalfWaySendsNoMoreAndTheSentAreStillFollowed) {
    const std::vector<std::string> lans = test::LabLans();
    test::Devsim devsim(lans.at(0), {"--count", "1000", "--seconds", "150"});
    ASSERT_TRUE(devsim.Ready());
    LabWindow window;
    ASSERT_TRUE(test::ShowAndWait(*window.frame));
    ASSERT_TRUE(WaitFor("1000 rows", [&] { return window.List()->GetItemCount() == 1000; }, 30s));

    Dialogs dialogs;
    // A range no device uses yet, so that every device changes.
    dialogs.Then({Retype("first_address", "198.18.8.1"), VerdictHas("Update 1000 devices?"), Key(WXK_RETURN)});
    dialogs.Then({Key('Y', wxMOD_ALT)});
    test::ClickAt(test::RowCenter(*window.List(), 0));
    test::Settle(500ms);
    test::PressKey('A', wxMOD_CONTROL);
    test::PressKey('A', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(WaitFor("the dialogs done", [&] { return dialogs.AllDone(); }, 60s));
    BatchWindow* batch = FindBatchWindow(window.frame);
    ASSERT_NE(batch, nullptr);

    // 1,000 take 4 s at the pace: a quarter in, the user cancels.
    ASSERT_TRUE(WaitFor("250 set telegrams", [&] { return SetsHeard(devsim).size() >= 250; }, 20s));
    test::ClickAt(test::Middle(*batch->CancelButton()));
    ASSERT_TRUE(WaitFor("sending cancelled", [&] { return !batch->CancelButton()->IsEnabled(); }));
    // The window and the simulator go on meanwhile.
    const auto pass = [&](std::chrono::milliseconds time) {
        const auto until = std::chrono::steady_clock::now() + time;
        WaitFor("time to pass", [&] {
            SetsHeard(devsim);
            return std::chrono::steady_clock::now() >= until;
        }, time + 5s);
    };
    pass(1s);
    const std::size_t heard = SetsHeard(devsim).size();
    EXPECT_LT(heard, 1000u);
    pass(3s);
    EXPECT_EQ(SetsHeard(devsim).size(), heard) << "sent after Cancel";
    const wxString done = wxString::Format(L"Confirmed %zu of 1000 \u00B7 %zu not sent", heard, 1000 - heard);
    EXPECT_TRUE(WaitFor("the sent confirmed, the rest not sent", [&] {
        SetsHeard(devsim);
        return batch->Summary() == done;
    }, 30s)) << batch->Summary().utf8_string() << " (" << heard << " heard)";
}

}  // namespace
}  // namespace plim
