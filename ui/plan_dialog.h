// The preview before a batch of set telegrams is sent: every device, old →
// new, each problem marked, and below it the question's counts or why
// nothing can be sent. For "Assign addresses…" the range's fields stand
// above it and change the preview as they are typed; for "Apply plan…" it
// shows the plan read from a file, its wrong lines named by line and
// column. Send… is offered only while the plan may be sent; nothing is sent
// here (the caller asks the one question, then sends).
#pragma once

#include <vector>

#include <wx/dialog.h>

#include "discovery/platform.h"
#include "model/planned_change.h"
#include "model/range_form.h"

class wxButton;
class wxListCtrl;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace plim {

class PlanDialog : public wxDialog {
public:
    // Assigning a range to `selection` (in the list's order), checked
    // against every device `listed` and this computer's `cards`.
    PlanDialog(wxWindow* parent, std::vector<NodeRecord> selection, std::vector<NodeRecord> listed,
               std::vector<InterfaceAddress> cards);
    // A plan read from the file `file_name` (for the title), resolved and
    // checked.
    PlanDialog(wxWindow* parent, const wxString& file_name, Plan plan);

    const Plan& ThePlan() const { return m_plan; }
    // The plan as previewed, for sending; the dialog shows nothing after.
    Plan TakePlan();

    // What the line below the list says now (the question, why nothing can
    // be sent, or the wrong field), one text a line.
    wxString Verdict() const;
    wxListCtrl* Preview() const;

private:
    PlanDialog(wxWindow* parent, const wxString& title, bool with_fields);
    // The preview and the buttons, and above them the range's fields when
    // assigning (filled from `form`).
    void BuildLayout(const RangeForm& form);
    void Replan();
    void ShowPlan(const wxString& field_problem);

    Plan m_plan;
    std::vector<NodeRecord> m_selection;
    std::vector<NodeRecord> m_listed;
    std::vector<InterfaceAddress> m_cards;

    class PreviewList* m_preview = nullptr;
    wxStaticText* m_question = nullptr;
    wxStaticText* m_details = nullptr;
    wxButton* m_send = nullptr;
    // The range's fields (assigning only).
    wxTextCtrl* m_first_address = nullptr;
    wxTextCtrl* m_mask = nullptr;
    wxTextCtrl* m_gate = nullptr;
    wxRadioButton* m_names_unchanged = nullptr;
    wxRadioButton* m_names_pattern = nullptr;
    wxTextCtrl* m_pattern = nullptr;
    wxSpinCtrl* m_first_number = nullptr;
    wxRadioButton* m_order_list = nullptr;
    wxRadioButton* m_order_mac = nullptr;
};

// The one question before a batch goes out ("Update 100 devices?" with the
// counts below it), titled "Setup" as the one device's "Update?" is. No is
// the default, so that a Return held or pressed twice does not send to a
// hundred devices: Yes takes a click, Alt+Y, or Tab to it. True only for Yes.
bool AskToSend(wxWindow* parent, const Plan& plan);

}  // namespace plim
