// The editor of one device's network settings: a value field with confirm
// and revert buttons above a two-column property list, OK and Cancel below.
#pragma once

#include <array>
#include <optional>

#include <wx/event.h>
#include <wx/string.h>

#include "discovery/transport.h"
#include "model/node_info.h"
#include "model/setup_values.h"

class wxButton;
class wxBitmapButton;
class wxListCtrl;
class wxListEvent;
class wxPanel;
class wxTextCtrl;
class wxTopLevelWindow;

namespace plim {

class NodeSetupView : public wxEvtHandler {
public:
    // Takes the values from `node`, which it keeps for as long as it lives:
    // the set telegram is built from this record even after a newer reply
    // has replaced it in the node table, and goes out through the interface
    // its reply arrived on. Creates no controls.
    NodeSetupView(NodeRecord node, DeviceSender send);

    // Creates the controls in `panel` and lays them out; `frame` is the
    // window that OK and Cancel close.
    void ShowView(wxPanel* panel, wxTopLevelWindow* frame);

    // Called by the window once while it closes: broadcasts a query so that
    // the devices answer again. The editor handles nothing afterwards.
    void OnClose();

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

    void Select(long line);
    void Commit();
    void Revert();
    void FitValueColumn();
    // The values to send when every line the user changed is well formed;
    // otherwise tells the user which line is wrong, selects it and gives
    // nothing back.
    std::optional<SetupValues> CheckedValues();
    void ShowProblem(const SetupProblem& problem, const wxString& text);

    const NodeRecord m_node;
    const DeviceSender m_send;
    // One a line of the property list, in the order of SETUP_LINES.
    std::array<wxString, SETUP_LINE_COUNT> m_reported;  // as the device reported them
    std::array<wxString, SETUP_LINE_COUNT> m_values;
    long m_selected = -1;  // no property selected yet
    bool m_closed = false;

    wxTopLevelWindow* m_frame = nullptr;
    wxTextCtrl* m_field = nullptr;
    wxListCtrl* m_list = nullptr;
};

}  // namespace plim
