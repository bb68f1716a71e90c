#include "ui/node_setup_view.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/translation.h>

#include "model/change_check.h"
#include "model/set_telegram.h"
#include "ui/accessible_name.h"
#include "ui/list_scrolling.h"
#include "ui/text_bytes.h"
#include "ui/update_question.h"

namespace plim {
namespace {

constexpr long LINE_COUNT = static_cast<long>(SETUP_LINE_COUNT);

SetupLine LineOf(long line) { return SETUP_LINES[static_cast<std::size_t>(line)]; }
// Serves as an array index here, and ShowProblem casts to a list row the same way, so the enum's
// values must match the positions in SETUP_LINES.
std::size_t Index(SetupLine line) { return static_cast<std::size_t>(line); }

constexpr int NAME_COLUMN = 0;
constexpr int VALUE_COLUMN = 1;
constexpr int GAP = 2;
constexpr int COLUMN_PADDING = 12;

// Each line's text as `node` reports it. "IP" is the address in the
// device's configuration, not the one it uses.
std::array<wxString, SETUP_LINE_COUNT> ReportedTexts(const NodeInfo& node) {
    std::array<wxString, SETUP_LINE_COUNT> texts;
    texts[Index(SetupLine::MAC)] = BytesToText(node.mac);
    texts[Index(SetupLine::IP)] = BytesToText(node.config_ip);
    texts[Index(SetupLine::MASK)] = BytesToText(node.mask);
    texts[Index(SetupLine::GATE)] = BytesToText(node.gate);
    texts[Index(SetupLine::HOST)] = BytesToText(node.host);
    return texts;
}

wxString MarkedName(long line) {
    // TRANSLATORS: a line of the setup window whose value was changed, e.g. "IP (changed)"
    return wxString::Format(_("%s (changed)"), wxGetTranslation(LineName(LineOf(line))));
}

}  // namespace

NodeSetupView::NodeSetupView(NodeRecord node, DeviceSender send, SetupContext context)
    : m_node(std::move(node)), m_send(std::move(send)), m_context(std::move(context)) {
    m_reported = ReportedTexts(*m_node);
    m_values = m_reported;
}

void NodeSetupView::ShowView(wxPanel* panel, wxTopLevelWindow* frame) {
    m_frame = frame;
    m_panel = panel;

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
    const wxFont bold = m_list->GetFont().Bold();
    for (long line = 0; line < LINE_COUNT; ++line) {
        const wxString name = wxGetTranslation(LineName(LineOf(line)));
        m_list->InsertItem(line, name);
        m_list->SetItem(line, VALUE_COLUMN, ShownInCell(m_values[line]));
        // Wide enough for the mark of a changed line, so that nothing moves
        // when a line is changed.
        int width = 0;
        int height = 0;
        m_list->GetTextExtent(MarkedName(line), &width, &height, nullptr, nullptr, &bold);
        name_width = std::max(name_width, width);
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
    m_column = column;
    if (std::vector<NodeRecord> senders = TwoSenders(); !senders.empty()) OfferSenders(std::move(senders));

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

// The flag is needed because the frame's Destroy is deferred: events can still arrive before the
// controls are gone.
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
    ShowChangedLines();
    FitValueColumn();
}

void NodeSetupView::ShowChangedLines() {
    for (long line = 0; line < LINE_COUNT; ++line) {
        const bool changed = m_values[line] != m_reported[line];
        const wxString name = changed ? MarkedName(line) : wxGetTranslation(LineName(LineOf(line)));
        if (m_list->GetItemText(line, NAME_COLUMN) == name) continue;
        m_list->SetItem(line, NAME_COLUMN, name);
        wxFont font = m_list->GetFont();
        if (changed) font.MakeBold();
        m_list->SetItemFont(line, font);
    }
}

std::vector<NodeRecord> NodeSetupView::TwoSenders() const {
    if (!m_context.answers) return {};
    std::vector<NodeRecord> answers = m_context.answers(m_node->mac);
    const bool differ = std::any_of(answers.begin(), answers.end(),
                                    [&](const NodeRecord& answer) { return !SameSettings(*answer, *answers.front()); });
    return differ ? answers : std::vector<NodeRecord>{};
}

wxString NodeSetupView::CardName(unsigned index) const {
    if (m_context.cards) {
        for (const InterfaceAddress& card : m_context.cards()) {
            if (card.index == index) return wxString::FromUTF8(card.name);
        }
    }
    return wxString::Format("#%u", index);
}

void NodeSetupView::OfferSenders(std::vector<NodeRecord> senders) {
    m_senders = std::move(senders);
    wxWindow* const first = m_panel->GetChildren().GetFirst()->GetData();
    auto* sign = new wxStaticBitmap(m_panel, wxID_ANY, wxArtProvider::GetBitmapBundle(wxART_WARNING, wxART_MENU));
    auto* note = new wxStaticText(m_panel, wxID_ANY, _("Two devices answer with this MAC, with other settings."));
    auto* choose = new wxStaticText(m_panel, wxID_ANY, _("Change the one on:"));
    m_sender_choice = new wxChoice(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                   wxDefaultValidator, "sender");
    for (const NodeRecord& sender : m_senders) {
        // The card, the address in use (as the list shows it) and the name.
        m_sender_choice->Append(CardName(sender->interface_index) + ": " + wxString::FromUTF8(sender->ip) + " \"" +
                                ShownBytes(sender->host) + "\"");
    }
    SetAccessibleName(*m_sender_choice, _("Network card of the device to change"));
    // First in the Tab order, as it is first from the top.
    m_sender_choice->MoveBeforeInTabOrder(first);
    note->Wrap(std::max(m_frame->GetClientSize().GetWidth() - sign->GetBestSize().GetWidth() - 4 * GAP, 100));

    auto* note_row = new wxBoxSizer(wxHORIZONTAL);
    note_row->Add(sign, wxSizerFlags().Top());
    note_row->Add(note, wxSizerFlags(1).Border(wxLEFT, GAP));
    auto* choice_row = new wxBoxSizer(wxHORIZONTAL);
    choice_row->Add(choose, wxSizerFlags().Centre());
    choice_row->Add(m_sender_choice, wxSizerFlags(1).Centre().Border(wxLEFT, GAP));
    m_column->Insert(0, choice_row, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, GAP));
    m_column->Insert(0, note_row, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, GAP));
    m_sender_choice->Bind(wxEVT_CHOICE, &NodeSetupView::OnSenderChosen, this);
    // Taller by the two rows, so that the lines keep their room.
    m_grown_by = note_row->GetMinSize().GetHeight() + choice_row->GetMinSize().GetHeight() + 2 * GAP;
    const wxSize client = m_frame->GetClientSize();
    m_frame->SetClientSize(client.GetWidth(), client.GetHeight() + m_grown_by);
    m_panel->Layout();
}

void NodeSetupView::OnSenderChosen(wxCommandEvent&) {
    const int chosen = m_sender_choice->GetSelection();
    if (m_closed || chosen < 0) return;
    Commit();
    EditAnswerOf(m_senders[static_cast<std::size_t>(chosen)]);
    m_sender_chosen = true;
}

void NodeSetupView::EditAnswerOf(const NodeRecord& sender) {
    const std::array<wxString, SETUP_LINE_COUNT> before = m_reported;
    m_node = sender;
    m_reported = ReportedTexts(*m_node);
    for (long line = 0; line < LINE_COUNT; ++line) {
        if (m_values[line] == before[line]) m_values[line] = m_reported[line];
        m_list->SetItem(line, VALUE_COLUMN, ShownInCell(m_values[line]));
    }
    if (m_selected >= 0) m_field->ChangeValue(m_values[m_selected]);
    ShowChangedLines();
    FitValueColumn();
    // Titled with the host name of the device it edits, as cells show it.
    m_frame->SetTitle(ShownBytes(m_node->host));
}

// Goes back to the last committed text, not the reported one: with "a" reported, "ab" committed
// and "abc" typed, the field shows "ab" again.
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
    // Two senders may have answered since the window opened.
    if (m_senders.empty()) {
        if (std::vector<NodeRecord> senders = TwoSenders(); !senders.empty()) OfferSenders(std::move(senders));
    }
    if (!m_senders.empty() && !m_sender_chosen) {
        // Sent to the card of the answer shown, it could reach the other one.
        wxMessageDialog box(m_frame,
                            wxString::Format(_("Two devices answer with MAC %s, with other settings."),
                                             wxString::FromUTF8(m_node->mac)),
                            _("Setup"), wxOK | wxICON_WARNING);
        box.SetExtendedMessage(_("Choose the network card of the one to change, above the settings.\n\nNothing has "
                                 "been sent."));
        box.ShowModal();
        if (!m_closed) m_sender_choice->SetFocus();
        return;
    }
    // A value that is not well formed never goes out; the window stays open
    // on its line so that the user can correct it.
    const auto values = CheckedValues();
    if (!values) return;
    const TelegramBytes telegram = BuildSetTelegram(m_node->telegram, *values);
    const UpdateAsked asked{DeviceName(m_node->mac, m_node->host), ChangesOf(m_node->telegram, telegram),
                            Warnings(*values)};
    if (AskUpdate(m_frame, asked) &&
        m_send.set(telegram, m_node->interface_index).outcome == SendResult::Outcome::CARD_GONE) {
        // Sent through another card, it would reach a segment the device is
        // not on; the device's answers tell which card is right.
        wxMessageBox(_("Nothing was sent: the network card this device answered on is not up any more.") + "\n" +
                         _("Search again (F5) to find the device on the card it is on now, then open its setup."),
                     _("Setup"), wxOK | wxICON_ERROR, m_frame);
    }
    m_frame->Close(true);
}

// Compares texts, so a line changed and then typed back counts as unchanged. Lines are read in
// list order into the same `values`, and the first bad one ends the check, so one problem is shown
// at a time.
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

std::vector<wxString> NodeSetupView::Warnings(const SetupValues& values) const {
    const std::vector<NodeRecord> listed = m_context.listed ? m_context.listed() : std::vector<NodeRecord>{};
    const std::vector<InterfaceAddress> cards =
        m_context.cards ? m_context.cards() : std::vector<InterfaceAddress>{};
    std::vector<wxString> warnings;
    for (const ChangeProblem& problem : CheckChange(m_node, values, listed, cards)) {
        // Where no card is known, nothing can be said of what is reachable.
        if (problem.kind == ChangeProblem::Kind::UNREACHABLE && cards.empty()) continue;
        warnings.push_back(wxString::FromUTF8(problem.text));
    }
    if (m_context.answers) {
        for (const NodeRecord& answer : m_context.answers(m_node->mac)) {
            if (answer->interface_index == m_node->interface_index && !SameSettings(*answer, *m_node)) {
                warnings.push_back(wxString::Format(
                    _("Another device answers with this MAC on %s too: this set telegram reaches it as well"),
                    CardName(m_node->interface_index)));
                break;
            }
        }
    }
    return warnings;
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
    // The message box runs its own event loop, so the window may have been closed meanwhile; the
    // controls are then left alone.
    if (m_closed) return;
    m_list->SetItemState(line, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(line);
    // Returns at once if the selection event above has already loaded the line, or if it was
    // selected all along.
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
    // Without Skip the hook would swallow the key, and typing would not reach the field.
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
    // With 400 pixels of client width and a name column of 72, room is 328. A widest value of 150
    // needs 162, so the column takes 328; one of 500 takes 512 and the list scrolls sideways.
    m_list->SetColumnWidth(VALUE_COLUMN, std::max(room, widest + COLUMN_PADDING));
}

}  // namespace plim
