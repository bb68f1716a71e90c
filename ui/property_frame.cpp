#include "ui/property_frame.h"

#include <wx/panel.h>

#include "ui/node_setup_view.h"
#include "ui/program_icon.h"
#include "ui/settings.h"
#include "ui/text_bytes.h"

namespace plim {
namespace {

constexpr const char* PLACEMENT_GROUP = "/PropertyFrame";

}  // namespace

PropertyFrame::PropertyFrame(std::unique_ptr<NodeSetupView> view, wxWindow* parent, const wxString& title,
                             const wxPoint& position, const wxSize& size, long style, const wxString& name)
    : wxFrame(parent, wxID_ANY, title, position, size, style, name), m_view(std::move(view)), m_held_keys(*this) {
    SetIcons(ProgramIcons());
    // The stored placement replaces the size given.
    const Placement stored = ReadPlacement(PLACEMENT_GROUP);
    const Placement usable = ApplyPlacement(*this, stored);

    // The only child, so the frame keeps it filling the client area.
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    m_view->ShowView(panel, this);
    // The first window, and one whose place no display shows, opens over its
    // parent (at the size the editor made it).
    if (parent != nullptr && (!HasStoredPosition(PLACEMENT_GROUP) || usable.x != stored.x || usable.y != stored.y)) {
        CentreOnParent();
    }
    Bind(wxEVT_CLOSE_WINDOW, &PropertyFrame::OnCloseWindow, this);
}

// A frame destroyed along with the main window was never closed: it writes no
// placement and sends no query. The editor goes before the controls it handles.
PropertyFrame::~PropertyFrame() = default;

void PropertyFrame::OnCloseWindow(wxCloseEvent& event) {
    if (m_closed) {
        // Already going: a second request changes nothing.
        if (event.CanVeto()) event.Veto();
        return;
    }
    m_closed = true;
    const wxSize client = GetClientSize();
    WritePlacement(PLACEMENT_GROUP, *this, wxSize(client.GetWidth(), client.GetHeight() - m_view->GrownBy()));
    m_view->OnClose();
    Destroy();
}

PropertyFrame* OpenNodeSetup(wxWindow* parent, NodeRecord node, DeviceSender send, SetupContext context) {
    // The host name as its cell shows it: a title gets no control character.
    const wxString title = ShownBytes(node->host);
    auto view = std::make_unique<NodeSetupView>(std::move(node), std::move(send), std::move(context));
    // Transient for the main window: kept above it and minimised with it.
    auto* frame = new PropertyFrame(std::move(view), parent, title, wxDefaultPosition, wxSize(400, 500),
                                    wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "frame");
    frame->Show();
    return frame;
}

}  // namespace plim
