// The bar above the device list that says what the search has to say (why
// the list is empty or incomplete, how a set telegram went), wrapped to the
// window's width so that it reads whole however narrow the window is, with
// a button for the command that helps: Search again, or the manual's
// section that the message names. Hidden while there is nothing to say, or
// after its close button until the messages change.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "model/status_message.h"

class wxBoxSizer;
class wxButton;
class wxStaticBitmap;
class wxStaticText;

namespace plim {

class MessageBar : public wxPanel {
public:
    // `search_again` runs the window's Search again (F5), `show_not_answering`
    // shows only the rows of the devices that did not answer.
    MessageBar(wxWindow* parent, std::function<void()> search_again, std::function<void()> show_not_answering);

    // The messages that hold now, most important first; none hides the bar.
    void ShowMessages(const std::vector<StatusMessage>& messages);

    // The messages as shown, one a line, before wrapping.
    const wxString& Text() const { return m_text; }
    wxStaticText* Label() const { return m_label; }
    // The button of `action`; hidden when no message offers it.
    wxButton* ActionButton(StatusMessage::Action action) const;
    // The section of the manual its manual button opens; empty for the
    // whole manual.
    const std::string& ManualSection() const { return m_section; }

private:
    void OnSize(wxSizeEvent& event);
    // Wraps the text to the room beside the icon and the close button.
    void Wrap();

    std::function<void()> m_search_again;
    std::function<void()> m_show_not_answering;
    std::vector<StatusMessage> m_messages;
    wxString m_text;
    // The section the manual's button opens (an anchor id; the whole manual
    // without one).
    std::string m_section;
    int m_wrapped_at = -1;
    wxStaticBitmap* m_icon = nullptr;
    wxStaticText* m_label = nullptr;
    wxButton* m_close = nullptr;
    wxBoxSizer* m_buttons = nullptr;
    wxButton* m_search_again_button = nullptr;
    wxButton* m_manual_button = nullptr;
    wxButton* m_show_button = nullptr;
};

}  // namespace plim
