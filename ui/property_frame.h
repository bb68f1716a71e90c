// The setup window: a top-level frame that hosts one device's setup editor.
#pragma once

#include <memory>

#include <wx/frame.h>

#include "discovery/transport.h"
#include "model/node_info.h"

namespace plim {

class NodeSetupView;

// Placed where the last setup window was closed ("/PropertyFrame" x, y and
// client w, h), whatever size it is given. Every way of closing it stores
// its placement and lets the editor broadcast a query, once; it then
// destroys itself. Destroyed along with its parent it does neither.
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
};

// Builds the editor and its window for `node` (a child of `parent`, titled
// with the node's host name) and shows it.
PropertyFrame* OpenNodeSetup(wxWindow* parent, NodeRecord node, DeviceSender send);

}  // namespace plim
