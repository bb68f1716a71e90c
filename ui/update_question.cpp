#include "ui/update_question.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "ui/program_icon.h"
#include "ui/text_bytes.h"

namespace plim {
namespace {

wxString Shown(const SetupChange& change, const std::string& text) {
    const wxString shown = ShownInCell(BytesToText(text));
    // Quoted, so that an empty name or a trailing blank can be seen.
    return change.line == SetupLine::HOST ? "\"" + shown + "\"" : shown;
}

}  // namespace

UpdateQuestion::UpdateQuestion(wxWindow* parent, const std::vector<SetupChange>& changes)
    : wxDialog(parent, wxID_ANY, _("Setup"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "update"),
      m_question(_("Update?")) {
    SetIcons(ProgramIcons());
    const int gap = FromDIP(6);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* question = new wxStaticText(this, wxID_ANY, m_question);
    question->SetFont(question->GetFont().Bold());
    column->Add(question, wxSizerFlags().Border(wxALL, 2 * gap));

    if (changes.empty()) {
        m_details = _("Nothing changes: the device gets the values it reported.");
        column->Add(new wxStaticText(this, wxID_ANY, m_details), wxSizerFlags().Border(wxLEFT | wxRIGHT, 2 * gap));
    } else {
        // name: old → new, aligned in columns.
        auto* table = new wxFlexGridSizer(4, gap / 2, gap);
        for (const SetupChange& change : changes) {
            const wxString name = wxGetTranslation(LineName(change.line)) + ":";
            const wxString before = Shown(change, change.before);
            const wxString after = Shown(change, change.after);
            table->Add(new wxStaticText(this, wxID_ANY, name));
            table->Add(new wxStaticText(this, wxID_ANY, before));
            table->Add(new wxStaticText(this, wxID_ANY, L"\u2192"));
            table->Add(new wxStaticText(this, wxID_ANY, after));
            if (!m_details.empty()) m_details += "\n";
            m_details += name + " " + before + L" \u2192 " + after;
        }
        column->Add(table, wxSizerFlags().Border(wxLEFT | wxRIGHT, 2 * gap));
    }

    // Created No first, so that Shift+Tab from Yes reaches No.
    auto* no = new wxButton(this, wxID_NO);
    auto* yes = new wxButton(this, wxID_YES);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(yes);
    buttons->AddButton(no);
    buttons->Realize();
    column->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 2 * gap));
    SetSizer(column);

    yes->SetDefault();
    yes->SetFocus();
    SetAffirmativeId(wxID_YES);
    SetEscapeId(wxID_NO);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_NO); }, wxID_NO);

    // The window manager cuts a title that does not fit beside its buttons
    // to "…"; leave room for the title in a bold face and those buttons.
    const int title_width = GetTextExtent(GetTitle()).GetWidth() * 3 / 2 + FromDIP(180);
    const wxSize needed = column->GetMinSize();
    const wxSize client(std::max({needed.x, title_width, FromDIP(320)}), needed.y);
    SetClientSize(client);
    SetMinClientSize(client);
    CentreOnParent();
}

bool AskUpdate(wxWindow* parent, const std::vector<SetupChange>& changes) {
    UpdateQuestion question(parent, changes);
    return question.ShowModal() == wxID_YES;
}

}  // namespace plim
