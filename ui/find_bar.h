// The search field above the device list: hidden until Find, it reports
// every change of its text; Escape empties and hides it.
#pragma once

#include <functional>

#include <wx/panel.h>

class wxTextCtrl;

namespace plim {

class FindBar : public wxPanel {
public:
    using TextChanged = std::function<void(const wxString& text)>;
    // Starts hidden; `changed` hears every change of the text, also the
    // emptying when the bar is closed; `focus_after_close` then gets the
    // keyboard.
    FindBar(wxWindow* parent, wxWindow* focus_after_close, TextChanged changed);

    // Shows the bar and puts the keyboard in its field.
    void Open();
    // Opens the bar empty, its field saying what the list shows instead of
    // found rows (`showing`) until the user types.
    void OpenShowing(const wxString& showing);
    // Empties the field and hides the bar.
    void Close();

    wxTextCtrl* Field() const { return m_field; }

private:
    void OnKeyDown(wxKeyEvent& event);

    wxTextCtrl* m_field = nullptr;
    TextChanged m_changed;
    wxWindow* m_focus_after_close = nullptr;
};

}  // namespace plim
