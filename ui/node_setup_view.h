// The editor of one device's network settings: a value field with confirm
// and revert buttons above a two-column property list, OK and Cancel below.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>

#include "discovery/platform.h"
#include "discovery/transport.h"
#include "model/node_info.h"
#include "model/setup_values.h"

class wxBoxSizer;
class wxButton;
class wxBitmapButton;
class wxChoice;
class wxListCtrl;
class wxListEvent;
class wxPanel;
class wxTextCtrl;
class wxTopLevelWindow;

namespace plim {

// What the editor asks of the rest of the program: when it opens, and again
// at OK, so that what it says is what holds then. Each may be left empty
// (nothing listed, no card known, no other answer).
struct SetupContext {
    // Every listed device's latest record, for the checks of the change.
    std::function<std::vector<NodeRecord>()> listed;
    // This computer's network cards.
    std::function<std::vector<InterfaceAddress>()> cards;
    // The answers of the device with this MAC text (Search::AnswersOf):
    // two senders where their settings differ.
    std::function<std::vector<NodeRecord>(const std::string& mac)> answers;
};

class NodeSetupView : public wxEvtHandler {
public:
    // Takes the values from `node`, which it keeps for as long as it lives:
    // the set telegram is built from this record even after a newer reply
    // has replaced it in the node table, and goes out through the interface
    // its reply arrived on. When two senders answer with its MAC, the user
    // chooses which one's answer (by the card it came through) is edited
    // and sent to. Creates no controls.
    NodeSetupView(NodeRecord node, DeviceSender send, SetupContext context = {});

    // Creates the controls in `panel` and lays them out; `frame` is the
    // window that OK and Cancel close.
    void ShowView(wxPanel* panel, wxTopLevelWindow* frame);

    // Called by the window once while it closes: broadcasts a query so that
    // the devices answer again. The editor handles nothing afterwards.
    void OnClose();

    // How much taller the editor made its window to offer two senders, so
    // that the lines keep their room: not the user's size.
    int GrownBy() const { return m_grown_by; }

private:
    void OnPropertySelected(wxListEvent& event);
    void OnConfirm(wxCommandEvent& event);
    void OnRevert(wxCommandEvent& event);
    void OnFieldEnter(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnListChar(wxKeyEvent& event);
    void OnListSize(wxSizeEvent& event);
    void OnSenderChosen(wxCommandEvent& event);

    void Select(long line);
    void Commit();
    void Revert();
    void FitValueColumn();
    // Each line's name, marked where its value is not the one reported, the
    // value of such a line bold.
    void ShowChangedLines();
    // The answers of two senders with the device's MAC, or none.
    std::vector<NodeRecord> TwoSenders() const;
    // Offers `senders`, each by its card, above the field; none chosen yet.
    void OfferSenders(std::vector<NodeRecord> senders);
    // Edits the answer of `sender` from now on: lines not changed show its
    // values, changed lines keep what was typed.
    void EditAnswerOf(const NodeRecord& sender);
    wxString CardName(unsigned index) const;
    // The values to send when every line the user changed is well formed;
    // otherwise tells the user which line is wrong, selects it and gives
    // nothing back.
    std::optional<SetupValues> CheckedValues();
    void ShowProblem(const SetupProblem& problem, const wxString& text);
    // What "Update?" warns of: the checks of the change, and another sender
    // on the card it goes through.
    std::vector<wxString> Warnings(const SetupValues& values) const;

    NodeRecord m_node;
    const DeviceSender m_send;
    const SetupContext m_context;
    // One a line of the property list, in the order of SETUP_LINES.
    std::array<wxString, SETUP_LINE_COUNT> m_reported;  // as the device reported them
    std::array<wxString, SETUP_LINE_COUNT> m_values;
    long m_selected = -1;  // no property selected yet
    bool m_closed = false;
    // Two senders: their answers as offered, and whether one was chosen.
    std::vector<NodeRecord> m_senders;
    bool m_sender_chosen = false;
    int m_grown_by = 0;

    wxTopLevelWindow* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    wxBoxSizer* m_column = nullptr;
    wxChoice* m_sender_choice = nullptr;
    wxTextCtrl* m_field = nullptr;
    wxListCtrl* m_list = nullptr;
};

}  // namespace plim
