#include "ui/find_bar.h"

#include <utility>

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include "ui/accessible_name.h"
#include "ui/relayout.h"

namespace plim {
namespace {

wxString DefaultHint() { return _("MAC, address or host name"); }

}  // namespace

FindBar::FindBar(wxWindow* parent, wxWindow* focus_after_close, TextChanged changed)
    : wxPanel(parent, wxID_ANY), m_changed(std::move(changed)), m_focus_after_close(focus_after_close) {
    Hide();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, _("&Find:")), wxSizerFlags().CenterVertical().Border(wxLEFT | wxRIGHT, 4));
    m_field = new wxTextCtrl(this, wxID_ANY);
    m_field->SetHint(DefaultHint());
    // The label beside it names nothing for a screen reader.
    SetAccessibleName(*m_field, _("Find rows"));
    row->Add(m_field, wxSizerFlags(1).Expand().Border(wxALL, 2));
    SetSizer(row);
    m_field->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!m_field->IsEmpty()) m_field->SetHint(DefaultHint());
        m_changed(m_field->GetValue());
    });
    m_field->Bind(wxEVT_KEY_DOWN, &FindBar::OnKeyDown, this);
}

void FindBar::Open() {
    if (!IsShown()) {
        Show();
        LayOutAndRedraw(*GetParent());
    }
    m_field->SetFocus();
    m_field->SelectAll();
}

void FindBar::OpenShowing(const wxString& showing) {
    m_field->ChangeValue(wxString());
    m_field->SetHint(showing);
    Open();
}

void FindBar::Close() {
    m_field->SetHint(DefaultHint());
    // Emptied first, so that every row is back before the bar goes.
    m_field->Clear();
    Hide();
    LayOutAndRedraw(*GetParent());
    if (m_focus_after_close != nullptr) m_focus_after_close->SetFocus();
}

void FindBar::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        Close();
        return;
    }
    // Without this the field would not get the key and nothing could be typed.
    event.Skip();
}

}  // namespace plim
