// The main window's list of answering devices: a virtual report list whose
// rows are those of the node table it owns.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/listctrl.h>

#include "model/row_view.h"

namespace plim {

inline constexpr int ID_NODE_LIST = 1000;

// Every row shows a flag image (a blank one for a device without flags).
inline constexpr int ROW_IMAGE_SIZE = 16;

// A virtual report list whose cells are the rows of its RowView (the node
// table's rows in the order and with the filter the user chose), so that a
// reply costs the same however many rows there are. The control owns the
// table and the view; the table measures its texts through the control in
// idle time, a few milliseconds at a time, and the columns widen as texts are
// measured. Shift or Ctrl with Enter or Space does not activate a row. The
// Menu key and Shift+F10 ask for the context menu of the selected row.
//
// Keys work as soon as there are rows: a list that gets rows while it has
// none (and so no current row) makes the top row the current one, focused
// but not selected. With nothing selected, the first Up or Down selects the
// current row instead of moving past it, Space selects it, and Enter
// activates it.
class NodeListCtrl : public wxListCtrl {
public:
    explicit NodeListCtrl(wxWindow* parent);

    NodeTable& Nodes() { return m_nodes; }
    RowView& Rows() { return m_rows; }

    // Sizes every column exactly as the plain list's automatic sizing would
    // for the measured texts shown; texts still queued are measured in idle
    // time, after which the columns follow.
    void FitColumns();

    bool SetFont(const wxFont& font) override;

    // Sets the number of rows shown (the table's first `rows`).
    void ShowRowCount(std::size_t rows);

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
    void OnKeyDown(wxKeyEvent& event);

    // The window the rows are drawn in, whose font and context the list's
    // own column sizing measures with: a window of its own in the generic
    // list (GTK), the system's list view itself on Windows.
    template <typename List>
    static wxWindow* RowsWindowOf(const List& list) {
        if constexpr (requires { list.GetTargetWindow(); }) {
            return list.GetTargetWindow();
        } else {
            return const_cast<List*>(&list);
        }
    }
    wxWindow* RowArea() const { return RowsWindowOf(*this); }
    int MeasureText(const std::string& text);
    // True when texts measure differently now: another font, or the window
    // was shown or hidden (before it is first shown, its rows measure off
    // screen).
    bool MeasuringIsStale();
    bool WindowShown();
    void RemeasureAll();

    NodeTable m_nodes;
    RowView m_rows;
    // One context for every measurement: making one costs more than a
    // measurement. Made again whenever it goes stale.
    std::unique_ptr<wxClientDC> m_measuring;
    wxFont m_measuring_font;
    bool m_measuring_shown = false;
    RowFlags m_flags_of_row;
};

}  // namespace plim
