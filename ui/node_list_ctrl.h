// The main window's list of answering devices: a virtual report list whose
// rows are those of the node list it owns.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/listctrl.h>

#include "model/node_list.h"

namespace plim {

inline constexpr int ID_NODE_LIST = 1000;

// Every row shows a flag image (a blank one for a device without flags).
inline constexpr int ROW_IMAGE_SIZE = 16;

// A virtual report list whose cells are the rows of its NodeList, in the
// order and with the filter the user chose, so that a reply costs the same
// however many rows there are. The node list measures its texts through the
// control in idle time, a few milliseconds at a time, and the columns widen
// as texts are measured. A click on a heading sorts by its column. An edited
// label goes to the node list. The selection stays with its device while
// rows move, and goes when the device's row does; selection events of the
// program's own moves are not passed on. Shift or Ctrl with Enter or Space
// does not activate a row. The Menu key and Shift+F10 ask for the context
// menu of the selected row.
//
// Keys work as soon as there are rows: a list that gets rows while it has
// none (and so no current row) makes the top row the current one, focused
// but not selected. With nothing selected, the first Up or Down selects the
// current row instead of moving past it, Space selects it, and Enter
// activates it.
class NodeListCtrl : public wxListCtrl {
public:
    explicit NodeListCtrl(wxWindow* parent);

    NodeList& Nodes() { return m_nodes; }
    const NodeList& Nodes() const { return m_nodes; }

    // After replies went to the node list (`rebuilt` when one was a known
    // device's): shows the rows and sizes the columns.
    void ShowReplies(bool rebuilt);
    // Sorts the rows and shows the order in the heading.
    void SetOrder(RowOrder order);
    // Shows only the rows one of whose cells contains `text`, ignoring case;
    // all rows when it is empty.
    void SetFilter(const wxString& text);
    // Shows only the rows of devices that did not answer the last search.
    void ShowNotAnswering();
    // Empties the rows (the node list keeps its records).
    void EmptyRows();
    // The selected device's row, -1 without one.
    long SelectedRow() const;
    // The row's flags (its icon, NodeList::RowFlags) in words, for screen
    // readers: "IP 198.18.0.50 is used by another device too"; empty
    // without flags.
    wxString RowDescription(long row) const;

    bool SetFont(const wxFont& font) override;

private:
    wxString OnGetItemText(long item, long column) const override;
    // The row's most serious flag as its icon (NodeList::RowFlags); a device
    // that did not answer the last search in grey.
    int OnGetItemImage(long item) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;
    void OnChar(wxKeyEvent& event);
    void OnLookChanged(wxEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnRowSelected(wxListEvent& event);
    void OnRowDeselected(wxListEvent& event);
    void OnEndLabelEdit(wxListEvent& event);

    // Shows the node list's rows with the selection on its device.
    void ShowRows();
    // The same rows in another order or filter: shown again, the widths
    // unchanged, the selected device's row scrolled into view.
    void ShowRearranged();
    // Puts the selection on the selected device's row, or clears it when the
    // device has no row shown.
    void SelectDevice();
    // Sizes every column exactly as the plain list's automatic sizing would
    // for the measured texts of the rows; texts still queued are measured in
    // idle time, after which the columns follow. Without rows (none yet, or
    // emptied) the columns keep their widths.
    void FitColumns();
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

    NodeList m_nodes;
    // One context for every measurement: making one costs more than a
    // measurement. Made again whenever it goes stale.
    std::unique_ptr<wxClientDC> m_measuring;
    wxFont m_measuring_font;
    bool m_measuring_shown = false;
    // Rows of devices that did not answer.
    mutable wxItemAttr m_not_answering;
    // The device whose row is selected, by MAC text; rows move under it.
    std::string m_selected_mac;
    // The row the list shows selected (it doesn't say without a scan).
    long m_highlighted_row = -1;
    bool m_selecting = false;  // selection changes of the program's own
};

}  // namespace plim
