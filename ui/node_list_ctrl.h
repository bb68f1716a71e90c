// The main window's list of answering devices: a virtual report list whose
// rows are those of the node list it owns.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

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
// label goes to the node list. The Menu key and Shift+F10 ask for the
// context menu of the selected rows.
//
// Several rows can be selected: Ctrl+click adds or removes one, Shift+click
// and Shift with Up, Down, Home, End, Page Up or Page Down select every row
// from the anchor (the row last clicked or moved to without Shift) to
// there, SelectAll() every row shown. The selection is kept by device, not
// by row: it stays with its devices while rows move or are rebuilt, and a
// device goes out of it when its row goes (emptied, or hidden by a filter).
// The list's own record of the selection is by row number, so the user's
// changes are taken from it before rows move (TakeSelection), and the
// devices' rows are selected again after. Selection events of the
// program's own moves are not passed on.
//
// Activating (a double-click, Enter, Space) opens one device, the current
// row's: the current row stays with its device too, so a double-click opens
// the device its first click was on, wherever its row has moved since (rows
// move under the pointer as replies arrive). Shift or Ctrl with Enter or
// Space does not activate a row.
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
    // The row's flags (its icon, NodeList::RowFlags) in words, for screen
    // readers: "IP 198.18.0.50 is used by another device too"; empty
    // without flags.
    wxString RowDescription(long row) const;

    // Takes what the user selected since the last look from the list; call
    // before the node list's rows change (replies taken): the list keeps its
    // selection by row number.
    void TakeSelection();
    // The devices selected, in the order of their rows.
    std::vector<NodeRecord> SelectedRecords();
    std::size_t SelectedCount();
    // The row commands for one device act on: the current row when it is
    // selected, else the top selected row; -1 without a selection.
    long CurrentRow();
    // Selects every row shown.
    void SelectAll();
    // Told whenever the selected devices change by the user's hand.
    void OnSelectionChanged(std::function<void()> changed) { m_selection_changed = std::move(changed); }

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
    void OnLeftDown(wxMouseEvent& event);
    void OnActivated(wxListEvent& event);
    void OnRowSelected(wxListEvent& event);
    void OnRowDeselected(wxListEvent& event);
    void OnEndLabelEdit(wxListEvent& event);

    // Shows the node list's rows with the selection on its devices.
    void ShowRows();
    // The same rows in another order or filter: shown again, the widths
    // unchanged, the current device's row scrolled into view.
    void ShowRearranged();
    // Selects the rows of the selected devices (a device without a row
    // shown leaves the selection) and puts the current row on the current
    // device.
    void ShowSelection();
    // The user may have changed the selection: it is taken from the list
    // before anything else looks at it, and the change told soon.
    void SelectionMayChange();
    // Selects the rows from the anchor's to `row`, which becomes current.
    void SelectRangeTo(long row);
    // The row the keyboard or the pointer is on, -1 when none.
    long FocusedRow() const;
    long RowAt(const wxPoint& point) const;
    void Activate(long row);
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
    // The selected devices and the current one, by MAC text; rows move
    // under them. The anchor is the device a Shift range starts at.
    std::unordered_set<std::string> m_selected;
    std::string m_current_mac;
    std::string m_anchor_mac;
    // The rows the list shows selected, ascending (it doesn't say without a
    // scan).
    std::vector<long> m_highlighted;
    bool m_selecting = false;         // selection changes of the program's own
    bool m_selection_pending = false;  // the user may have changed it since
    bool m_selection_told = true;
    std::function<void()> m_selection_changed;
};

}  // namespace plim
