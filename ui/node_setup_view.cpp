#include "ui/node_setup_view.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/translation.h>

#include "model/set_telegram.h"
#include "ui/accessible_name.h"
#include "ui/list_scrolling.h"
#include "ui/text_bytes.h"
#include "ui/update_question.h"

namespace plim {
namespace {

constexpr long LINE_COUNT = static_cast<long>(SETUP_LINE_COUNT);

SetupLine LineOf(long line) { return SETUP_LINES[static_cast<std::size_t>(line)]; }
std::size_t Index(SetupLine line) { return static_cast<std::size_t>(line); }

constexpr int NAME_COLUMN = 0;
constexpr int VALUE_COLUMN = 1;
constexpr int GAP = 2;
constexpr int COLUMN_PADDING = 12;

}  // namespace

NodeSetupView::NodeSetupView(NodeRecord node, DeviceSender send)
    : m_node(std::move(node)), m_send(std::move(send)) {
    // "IP" is the address in the device's configuration, not the one it uses.
    m_reported[Index(SetupLine::MAC)] = BytesToText(m_node->mac);
    m_reported[Index(SetupLine::IP)] = BytesToText(m_node->config_ip);
    m_reported[Index(SetupLine::MASK)] = BytesToText(m_node->mask);
    m_reported[Index(SetupLine::GATE)] = BytesToText(m_node->gate);
    m_reported[Index(SetupLine::HOST)] = BytesToText(m_node->host);
    m_values = m_reported;
}

void NodeSetupView::ShowView(wxPanel* panel, wxTopLevelWindow* frame) {
    m_frame = frame;

    // Created in the order that Tab follows: tick, cross, field, list, OK, Cancel.
    auto* confirm = new wxBitmapButton(panel, wxID_ANY, wxArtProvider::GetBitmapBundle(wxART_TICK_MARK, wxART_BUTTON),
                                       wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "confirm");
    auto* revert = new wxBitmapButton(panel, wxID_ANY, wxArtProvider::GetBitmapBundle(wxART_CROSS_MARK, wxART_BUTTON),
                                      wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "revert");
    m_field = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                             wxDefaultValidator, "value");
    m_field->Disable();
    m_list = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER | wxBORDER_SUNKEN, wxDefaultValidator,
                            "properties");
    m_list->SetFont(wxFont(wxFontInfo(panel->GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE)));
    auto* ok = new wxButton(panel, wxID_OK, _("OK"));
    auto* cancel = new wxButton(panel, wxID_CANCEL, _("Cancel"));
    // The tick, the cross, the field and the list have no text of their own.
    SetAccessibleName(*confirm, _("Commit the value"));
    SetAccessibleName(*revert, _("Drop the typed value"));
    SetAccessibleName(*m_field, _("Value of the selected setting"));
    SetAccessibleListName(*m_list, _("Settings"));
    // A long value makes the list wider than the window.
    ScrollSideways(*m_list);

    m_list->AppendColumn(_("Name"));
    m_list->AppendColumn(_("Value"));
    int name_width = 0;
    for (long line = 0; line < LINE_COUNT; ++line) {
        const wxString name = wxGetTranslation(LineName(LineOf(line)));
        m_list->InsertItem(line, name);
        m_list->SetItem(line, VALUE_COLUMN, ShownInCell(m_values[line]));
        name_width = std::max(name_width, m_list->GetTextExtent(name).GetWidth());
    }
    m_list->SetColumnWidth(NAME_COLUMN, name_width + COLUMN_PADDING);

    auto* field_row = new wxBoxSizer(wxHORIZONTAL);
    field_row->Add(confirm, wxSizerFlags().Centre());
    field_row->Add(revert, wxSizerFlags().Centre().Border(wxLEFT, GAP));
    field_row->Add(m_field, wxSizerFlags(1).Centre().Border(wxLEFT, GAP));
    auto* button_row = new wxBoxSizer(wxHORIZONTAL);
    button_row->AddStretchSpacer();
    button_row->Add(ok);
    button_row->Add(cancel, wxSizerFlags().Border(wxLEFT, GAP));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(field_row, wxSizerFlags().Expand().Border(wxALL, GAP));
    // The list alone gives up height when the window is small.
    m_list->SetMinSize(wxSize(-1, 0));
    column->Add(m_list, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, GAP));
    column->Add(button_row, wxSizerFlags().Expand().Border(wxALL, GAP));
    panel->SetSizer(column);

    ok->SetDefault();
    ok->SetFocus();

    confirm->Bind(wxEVT_BUTTON, &NodeSetupView::OnConfirm, this);
    revert->Bind(wxEVT_BUTTON, &NodeSetupView::OnRevert, this);
    m_field->Bind(wxEVT_TEXT_ENTER, &NodeSetupView::OnFieldEnter, this);
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &NodeSetupView::OnPropertySelected, this);
    m_list->Bind(wxEVT_SIZE, &NodeSetupView::OnListSize, this);
    m_list->Bind(wxEVT_CHAR, &NodeSetupView::OnListChar, this);
    ok->Bind(wxEVT_BUTTON, &NodeSetupView::OnOk, this);
    cancel->Bind(wxEVT_BUTTON, &NodeSetupView::OnCancel, this);
    panel->Bind(wxEVT_CHAR_HOOK, &NodeSetupView::OnCharHook, this);
    panel->Layout();
}

void NodeSetupView::OnClose() {
    m_closed = true;
    m_send.query();
}

void NodeSetupView::OnPropertySelected(wxListEvent& event) {
    if (m_closed) return;
    Select(event.GetIndex());
}

void NodeSetupView::Select(long line) {
    if (line == m_selected || line < 0 || line >= LINE_COUNT) return;
    Commit();
    m_selected = line;
    m_field->Enable();
    m_field->ChangeValue(m_values[line]);
}

void NodeSetupView::Commit() {
    if (m_selected < 0) return;
    // Every text is taken as typed: nothing refused, nothing trimmed.
    m_values[m_selected] = m_field->GetValue();
    m_list->SetItem(m_selected, VALUE_COLUMN, ShownInCell(m_values[m_selected]));
    FitValueColumn();
}

void NodeSetupView::Revert() {
    if (m_selected < 0) return;
    m_field->ChangeValue(m_values[m_selected]);
}

void NodeSetupView::OnConfirm(wxCommandEvent&) {
    if (!m_closed) Commit();
}

void NodeSetupView::OnRevert(wxCommandEvent&) {
    if (!m_closed) Revert();
}

void NodeSetupView::OnFieldEnter(wxCommandEvent&) {
    // Handled here, so Enter in the field never reaches the default button.
    if (!m_closed) Commit();
}

void NodeSetupView::OnOk(wxCommandEvent&) {
    if (m_closed) return;
    Commit();
    // A value that is not well formed never goes out; the window stays open
    // on its line so that the user can correct it.
    const auto values = CheckedValues();
    if (!values) return;
    const TelegramBytes telegram = BuildSetTelegram(m_node->telegram, *values);
    if (AskUpdate(m_frame, ChangesOf(m_node->telegram, telegram)) &&
        m_send.set(telegram, m_node->interface_index).outcome == SendResult::Outcome::CARD_GONE) {
        // Sent through another card, it would reach a segment the device is
        // not on; the device's answers tell which card is right.
        wxMessageBox(_("Nothing was sent: the network card this device answered on is not up any more.") + "\n" +
                         _("Search again (F5) to find the device on the card it is on now, then open its setup."),
                     _("Setup"), wxOK | wxICON_ERROR, m_frame);
    }
    m_frame->Close(true);
}

std::optional<SetupValues> NodeSetupView::CheckedValues() {
    SetupValues values;
    for (long line = 0; line < LINE_COUNT; ++line) {
        // What the device reported goes back as it came, checked or not.
        if (m_values[line] == m_reported[line]) continue;
        if (const auto problem = ReadSetupLine(LineOf(line), m_values[line].utf8_string(), values)) {
            ShowProblem(*problem, m_values[line]);
            return std::nullopt;
        }
    }
    return values;
}

void NodeSetupView::ShowProblem(const SetupProblem& problem, const wxString& text) {
    const auto line = static_cast<long>(problem.line);
    wxMessageDialog box(m_frame,
                        wxString::Format(_("%s: \"%s\" is not valid."), wxGetTranslation(LineName(problem.line)),
                                         ShownInCell(text)),
                        _("Setup"), wxOK | wxICON_WARNING);
    box.SetExtendedMessage(wxString::Format(_("Expected %s.\n\nNothing has been sent."),
                                            wxGetTranslation(wxString::FromUTF8(problem.expected))));
    box.ShowModal();
    if (m_closed) return;
    m_list->SetItemState(line, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(line);
    Select(line);
    // Typing replaces the wrong text at once.
    m_field->SetFocus();
    m_field->SelectAll();
}

void NodeSetupView::OnCancel(wxCommandEvent&) {
    if (!m_closed) m_frame->Close(true);
}

void NodeSetupView::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE && !m_closed) {
        m_frame->Close(true);
        return;
    }
    event.Skip();
}

void NodeSetupView::OnListChar(wxKeyEvent& event) {
    // With nothing selected the list's current line is the first one; the
    // first Up or Down selects it instead of moving past it.
    const int key = event.GetKeyCode();
    if ((key == WXK_UP || key == WXK_DOWN) && event.GetModifiers() == wxMOD_NONE && !m_closed &&
        m_list->GetSelectedItemCount() == 0) {
        long current = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        if (current < 0) current = 0;
        m_list->SetItemState(current, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        m_list->EnsureVisible(current);
        Select(current);
        return;
    }
    event.Skip();
}

void NodeSetupView::OnListSize(wxSizeEvent& event) {
    FitValueColumn();
    event.Skip();
}

void NodeSetupView::FitValueColumn() {
    // The value column fills the list, and grows past it for a long value.
    int widest = 0;
    for (const auto& value : m_values) widest = std::max(widest, m_list->GetTextExtent(ShownInCell(value)).GetWidth());
    const int room = m_list->GetClientSize().GetWidth() - m_list->GetColumnWidth(NAME_COLUMN);
    m_list->SetColumnWidth(VALUE_COLUMN, std::max(room, widest + COLUMN_PADDING));
}

}  // namespace plim
