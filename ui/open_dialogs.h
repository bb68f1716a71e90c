// The modal dialogs open now, and how to end them all as if cancelled: what
// a request to end the program (a signal) does before it closes the main
// window, whose dialogs run loops of their own that must end first.
#pragma once

#include <vector>

#include <wx/modalhook.h>

class wxDialog;

namespace plim {

// Registered while it lives. Every dialog's ShowModal passes through the
// hook, also the toolkit's own file and message dialogs. GUI thread only.
class OpenDialogs : public wxModalDialogHook {
public:
    OpenDialogs() { Register(); }
    ~OpenDialogs() override { Unregister(); }
    OpenDialogs(const OpenDialogs&) = delete;
    OpenDialogs& operator=(const OpenDialogs&) = delete;

    bool Any() const { return !m_open.empty(); }
    // Ends each open dialog as its Cancel or Escape would (a question is
    // answered No), the innermost first. They are gone once their loops have
    // unwound, after this returns.
    void EndAll() const;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::vector<wxDialog*> m_open;  // innermost last
};

// Ends one modal dialog as if cancelled: its own loop through the library,
// a toolkit's native box through the toolkit (one file per toolkit).
void EndAsCancelled(wxDialog& dialog);

}  // namespace plim
