/*
 * Shows the current status messages as one wrapped text with an icon, a close button and a button
 * for each action the messages ask for. ShowMessages takes a new list, rebuilds the text and the
 * buttons, wraps the text and has the parent lay itself out again. OnSize wraps anew when the
 * width changes, since the bar's height follows from the number of lines. The messages last shown
 * are kept even after the user closes the bar, which is how a repeated list is told from a new
 * one.
 */
#include "ui/message_bar.h"

#include <utility>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "ui/accessible_name.h"
#include "ui/manual.h"
#include "ui/relayout.h"

namespace plim {
namespace {

// Wrap() counts these margins as well, so a border changed in the constructor has to be changed
// there.
constexpr int MARGIN = 6;

// PROGRESS and DONE share the information icon.
wxArtID KindIcon(StatusMessage::Kind kind) {
    switch (kind) {
        case StatusMessage::Kind::PROBLEM:
            return wxART_ERROR;
        case StatusMessage::Kind::WARNING:
            return wxART_WARNING;
        case StatusMessage::Kind::PROGRESS:
        case StatusMessage::Kind::DONE:
            break;
    }
    return wxART_INFORMATION;
}

}  // namespace

MessageBar::MessageBar(wxWindow* parent, std::function<void()> search_again, std::function<void()> show_not_answering)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "message bar"),
      m_search_again(std::move(search_again)),
      m_show_not_answering(std::move(show_not_answering)) {
    // Hidden until there is a message; the parent's sizer gives a hidden bar no room.
    Hide();
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));

    m_icon = new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_BUTTON));
    m_label = new wxStaticText(this, wxID_ANY, wxEmptyString);
    // Tab follows the order of creation: the close button comes before the three action buttons.
    m_close = new wxBitmapButton(this, wxID_CLOSE, wxArtProvider::GetBitmap(wxART_CLOSE, wxART_BUTTON),
                                 wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    m_close->SetToolTip(_("Hide this message"));
    SetAccessibleName(*m_close, _("Hide this message"));
    m_search_again_button = new wxButton(this, wxID_ANY, _("Search &again"));
    m_manual_button = new wxButton(this, wxID_ANY, _("&Manual"));
    m_show_button = new wxButton(this, wxID_ANY, _("&Show them"));

    auto* message = new wxBoxSizer(wxHORIZONTAL);
    message->Add(m_icon, wxSizerFlags().Top().Border(wxLEFT | wxTOP, MARGIN));
    message->Add(m_label, wxSizerFlags(1).Border(wxLEFT | wxTOP, MARGIN));
    message->Add(m_close, wxSizerFlags().Top().Border(wxLEFT | wxRIGHT | wxTOP, MARGIN));
    m_buttons = new wxBoxSizer(wxHORIZONTAL);
    // The stretching space pushes the buttons to the right edge.
    m_buttons->AddStretchSpacer();
    m_buttons->Add(m_search_again_button, wxSizerFlags().Border(wxRIGHT, MARGIN));
    m_buttons->Add(m_manual_button, wxSizerFlags().Border(wxRIGHT, MARGIN));
    m_buttons->Add(m_show_button, wxSizerFlags().Border(wxRIGHT, MARGIN));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(message, wxSizerFlags().Expand());
    column->Add(m_buttons, wxSizerFlags().Expand().Border(wxTOP, MARGIN));
    column->AddSpacer(MARGIN);
    SetSizer(column);

    m_search_again_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_search_again(); });
    // m_section is read at the click, so the button opens the section of the messages shown then.
    m_manual_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenManual(this, m_section); });
    m_show_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_show_not_answering(); });
    // Closing leaves m_messages as it is: the same list stays closed, and a different one opens
    // the bar again.
    m_close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        Hide();
        LayOutAndRedraw(*GetParent());
    });
    // Bound once the children exist, because OnSize measures the icon, the label and the close
    // button.
    Bind(wxEVT_SIZE, &MessageBar::OnSize, this);
}

// Gives nullptr for NONE, so a caller has to check the result.
wxButton* MessageBar::ActionButton(StatusMessage::Action action) const {
    switch (action) {
        case StatusMessage::Action::SEARCH_AGAIN:
            return m_search_again_button;
        case StatusMessage::Action::READ_MANUAL:
            return m_manual_button;
        case StatusMessage::Action::SHOW_NOT_ANSWERING:
            return m_show_button;
        case StatusMessage::Action::NONE:
            break;
    }
    return nullptr;
}

void MessageBar::ShowMessages(const std::vector<StatusMessage>& messages) {
    // The same messages again leave the bar as it is, closed or not.
    if (messages == m_messages) return;
    m_messages = messages;
    m_text.clear();
    bool search_again = false;
    bool manual = false;
    bool show = false;
    m_section.clear();
    for (const StatusMessage& message : m_messages) {
        const wxString text = wxString::FromUTF8(message.text);
        m_text += (m_text.empty() ? wxString() : wxString("\n")) + text;
        search_again = search_again || message.action == StatusMessage::Action::SEARCH_AGAIN;
        show = show || message.action == StatusMessage::Action::SHOW_NOT_ANSWERING;
        // There is one manual button, so the first message that asks for the manual decides its
        // section. With a firewall message before one on many devices, the button opens the
        // firewall section and is labelled for it.
        if (message.action == StatusMessage::Action::READ_MANUAL && !manual) {
            manual = true;
            m_section = message.section;
        }
    }
    // The bar is named by what it says, so that a screen reader reads it as
    // the keyboard reaches its buttons.
    SetAccessibleNotice(*this, m_text);
    if (m_messages.empty()) {
        Hide();
    } else {
        // One icon stands for the whole list, and the first message's kind picks it: a warning
        // listed after a progress message shows the information icon.
        m_icon->SetBitmap(wxArtProvider::GetBitmap(KindIcon(m_messages.front().kind), wxART_BUTTON));
        m_manual_button->SetLabel(ManualButtonLabel(m_section));
        // The row of buttons first: showing it shows every button in it.
        GetSizer()->Show(m_buttons, search_again || manual || show);
        m_search_again_button->Show(search_again);
        m_manual_button->Show(manual);
        m_show_button->Show(show);
        m_wrapped_at = -1;
        // Before the parent's layout below, which needs the height of the wrapped text.
        Wrap();
        Show();
    }
    LayOutAndRedraw(*GetParent());
}

void MessageBar::OnSize(wxSizeEvent& event) {
    // Lets the panel's own size handling run too, which places the children.
    event.Skip();
    // A change of height alone ends here, including the one that the bar's own new layout brings
    // about; wrapping depends on the width only.
    if (GetClientSize().GetWidth() == m_wrapped_at) return;
    const wxSize before = GetBestSize();
    Wrap();
    InvalidateBestSize();
    // Narrower, the text takes more lines: the window gives the bar more room.
    if (GetBestSize().GetHeight() != before.GetHeight()) {
        // Put off until this size event is done, so that the parent's layout does not start again
        // from within itself.
        CallAfter([this] { LayOutAndRedraw(*GetParent()); });
    }
}

void MessageBar::Wrap() {
    // Hidden, the bar has no width yet: it will have the window's.
    m_wrapped_at = IsShown() ? GetClientSize().GetWidth() : GetParent()->GetClientSize().GetWidth();
    // The four margins are the icon's left, the label's left and both sides of the close button.
    // With a width of 400 and icons 16 and 24 wide, 400 - 16 - 24 - 24 leaves 336 for the text.
    const int room = m_wrapped_at - m_icon->GetBestSize().GetWidth() - m_close->GetBestSize().GetWidth() - 4 * MARGIN;
    // Wrap puts line breaks into the label itself, so each wrapping starts from the unbroken
    // m_text; otherwise the breaks of a narrower width would stay. SetLabelText also shows an "&"
    // in a message as it is instead of taking it for a mnemonic.
    m_label->SetLabelText(m_text);
    // With no room left the text keeps just the breaks between messages.
    if (room > 0) m_label->Wrap(room);
    m_label->InvalidateBestSize();
}

}  // namespace plim
