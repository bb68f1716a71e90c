// The setup window: a top-level frame that hosts one device's setup editor.
#pragma once

#include <memory>

#include <wx/frame.h>

#include "discovery/transport.h"
#include "model/node_info.h"
#include "ui/held_keys.h"
#include "ui/node_setup_view.h"

namespace plim {

// Transient for its parent (the main window), with the program's icon.
// Placed where the last setup window was closed ("/PropertyFrame" x, y and
// client w, h), whatever size it is given; the first time (nothing stored),
// or when that place is on no display, in the middle of its parent. Every
// way of closing it stores its placement and lets the editor broadcast a
// query, once; it then destroys itself. Destroyed along with its parent it
// does neither. A key held down since before it opened presses nothing in
// it (HeldKeys).
class PropertyFrame : public wxFrame {
public:
    PropertyFrame(std::unique_ptr<NodeSetupView> view, wxWindow* parent, const wxString& title,
                  const wxPoint& position, const wxSize& size, long style, const wxString& name);
    ~PropertyFrame() override;

private:
    void OnCloseWindow(wxCloseEvent& event);

    // Kept until the window itself goes, so that no event of its controls
    // can reach a destroyed editor; closed (OnClose) at most once.
    std::unique_ptr<NodeSetupView> m_view;
    bool m_closed = false;
    HeldKeys m_held_keys;
};

// Builds the editor and its window for `node` (a child of `parent`, titled
// with the node's host name) and shows it.
PropertyFrame* OpenNodeSetup(wxWindow* parent, NodeRecord node, DeviceSender send, SetupContext context = {});

}  // namespace plim
