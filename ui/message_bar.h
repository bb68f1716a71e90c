// The bar above the device list that says what the search has to say (why
// the list is empty or incomplete, how a set telegram went), wrapped to the
// window's width so that it reads whole however narrow the window is, with
// a button for the command that helps. Hidden while there is nothing to say
// or after its close button, until the messages change.
#pragma once

#include <functional>
#include <vector>

#include <wx/panel.h>

#include "model/search_status.h"

class wxBoxSizer;
class wxButton;
class wxStaticBitmap;
class wxStaticText;

namespace plim {

class MessageBar : public wxPanel {
public:
    using Act = std::function<void(SearchMessage::Action)>;
    // `act` runs the command behind a message's button.
    MessageBar(wxWindow* parent, Act act);

    // The messages that hold now, most important first; none hides the bar.
    void ShowMessages(const std::vector<SearchMessage>& messages);

    // The messages as shown, one a line, before wrapping.
    const wxString& Text() const { return m_text; }
    wxStaticText* Label() const { return m_label; }
    wxButton* ActionButton(SearchMessage::Action action) const;

private:
    void OnSize(wxSizeEvent& event);
    // Wraps the text to the room beside the icon and the close button.
    void Wrap();

    Act m_act;
    std::vector<SearchMessage> m_messages;
    wxString m_text;
    bool m_closed = false;
    int m_wrapped_at = -1;
    wxStaticBitmap* m_icon = nullptr;
    wxStaticText* m_label = nullptr;
    wxButton* m_close = nullptr;
    wxBoxSizer* m_buttons = nullptr;
    wxButton* m_search_again = nullptr;
    wxButton* m_firewall_help = nullptr;
};

}  // namespace plim
