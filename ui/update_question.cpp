#include "ui/update_question.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "model/node_export.h"
#include "ui/accessible_name.h"
#include "ui/program_icon.h"
#include "ui/text_bytes.h"

namespace plim {
namespace {

// Bytes turn into characters one for one before control characters become symbols, so a host name
// of a, tab, b shows as "a␉b" and keeps its row on one line.
wxString Shown(const SetupChange& change, const std::string& text) {
    const wxString shown = ShownInCell(BytesToText(text));
    // Quoted, so that an empty name or a trailing blank can be seen.
    return change.line == SetupLine::HOST ? "\"" + shown + "\"" : shown;
}

// Where a warning is wrapped: the question stays a box, not a banner.
constexpr int WARNING_WIDTH = 420;

}  // namespace

wxString DeviceName(const std::string& mac, const std::string& host) {
    const wxString name = wxString::FromUTF8(mac);
    return host.empty() ? name : name + " (" + wxString::FromUTF8(VisibleHost(host)) + ")";
}

UpdateQuestion::UpdateQuestion(wxWindow* parent, const UpdateAsked& asked)
    : wxDialog(parent, wxID_ANY, _("Setup"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "update"),
      m_question(wxString::Format(_("Update %s?"), asked.device)),
      m_held_keys(*this) {
    SetIcons(ProgramIcons());
    const int gap = FromDIP(6);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* question = new wxStaticText(this, wxID_ANY, m_question);
    question->SetFont(question->GetFont().Bold());
    column->Add(question, wxSizerFlags().Border(wxALL, 2 * gap));

    if (asked.changes.empty()) {
        m_details = _("Nothing changes: the device gets the values it reported.");
        column->Add(new wxStaticText(this, wxID_ANY, m_details), wxSizerFlags().Border(wxLEFT | wxRIGHT, 2 * gap));
    } else {
        // name: old → new, aligned in columns.
        auto* table = new wxFlexGridSizer(4, gap / 2, gap);
        for (const SetupChange& change : asked.changes) {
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

    if (!asked.warnings.empty()) {
        auto* warnings = new wxFlexGridSizer(2, gap, gap);
        const wxBitmapBundle sign = wxArtProvider::GetBitmapBundle(wxART_WARNING, wxART_MENU);
        for (const wxString& warning : asked.warnings) {
            warnings->Add(new wxStaticBitmap(this, wxID_ANY, sign));
            auto* text = new wxStaticText(this, wxID_ANY, warning);
            text->Wrap(FromDIP(WARNING_WIDTH));
            warnings->Add(text);
            if (!m_warnings.empty()) m_warnings += "\n";
            m_warnings += warning;
        }
        column->Add(warnings, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, 2 * gap));
    }

    // Created No first, so that Shift+Tab from Yes reaches No and Tab from
    // No reaches Yes.
    auto* no = new wxButton(this, wxID_NO);
    auto* yes = new wxButton(this, wxID_YES);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(yes);
    buttons->AddButton(no);
    buttons->Realize();
    column->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 2 * gap));
    SetSizer(column);

    m_default = asked.changes.empty() ? wxID_NO : wxID_YES;
    wxButton* first = m_default == wxID_YES ? yes : no;
    first->SetDefault();
    first->SetFocus();
    SetAffirmativeId(wxID_YES);
    SetEscapeId(wxID_NO);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_NO); }, wxID_NO);

    // Read out whole when it opens, as a dialog's text is.
    wxString spoken = m_question + "\n" + m_details;
    if (!m_warnings.empty()) spoken += "\n" + m_warnings;
    SetAccessibleDialog(*this, spoken);

    // The window manager cuts a title that does not fit beside its buttons
    // to "…"; leave room for the title in a bold face and those buttons.
    const int title_width = GetTextExtent(GetTitle()).GetWidth() * 3 / 2 + FromDIP(180);
    const wxSize needed = column->GetMinSize();
    const wxSize client(std::max({needed.x, title_width, FromDIP(320)}), needed.y);
    SetClientSize(client);
    SetMinClientSize(client);
    CentreOnParent();
}

bool AskUpdate(wxWindow* parent, const UpdateAsked& asked) {
    UpdateQuestion question(parent, asked);
    return question.ShowModal() == wxID_YES;
}

}  // namespace plim
