// The main window's list of answering devices: a virtual report list whose
// rows are those of the node table it owns.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/listctrl.h>

#include "model/node_table.h"

namespace plim {

inline constexpr int ID_NODE_LIST = 1000;

// Every row shows a flag image (a blank one for a device without flags).
inline constexpr int ROW_IMAGE_SIZE = 16;

// A virtual report list whose cells are the rows of its NodeTable, so that a
// reply costs the same however many rows there are. The control owns the
// table, which measures its texts through the control in idle time, a few
// milliseconds at a time, and the columns widen as texts are measured. Shift
// or Ctrl with Enter or Space does not activate a row, and neither key does
// without a selection.
class NodeListCtrl : public wxListCtrl {
public:
    explicit NodeListCtrl(wxWindow* parent);

    NodeTable& Nodes() { return m_nodes; }

    // Sizes every column exactly as the plain list's automatic sizing would
    // for the measured texts shown; texts still queued are measured in idle
    // time, after which the columns follow.
    void FitColumns();

    bool SetFont(const wxFont& font) override;

    // Gives each row's DeviceFlag bits; the row shows the most serious one's
    // icon. Null shows none.
    using RowFlags = std::function<unsigned(std::size_t row)>;
    void ShowRowFlags(RowFlags flags_of_row) { m_flags_of_row = std::move(flags_of_row); }

private:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    void OnChar(wxKeyEvent& event);
    void OnLookChanged(wxEvent& event);
    void OnIdle(wxIdleEvent& event);

    // The window the rows are drawn in, whose font and context the list's
    // own column sizing measures with.
    wxWindow* RowArea() const { return GetTargetWindow(); }
    int MeasureText(const std::string& text);
    // True when texts measure differently now: another font, or the window
    // was shown or hidden (before it is first shown, its rows measure off
    // screen).
    bool MeasuringIsStale();
    bool WindowShown();
    void RemeasureAll();

    NodeTable m_nodes;
    // One context for every measurement: making one costs more than a
    // measurement. Made again whenever it goes stale.
    std::unique_ptr<wxClientDC> m_measuring;
    wxFont m_measuring_font;
    bool m_measuring_shown = false;
    RowFlags m_flags_of_row;
};

}  // namespace plim
