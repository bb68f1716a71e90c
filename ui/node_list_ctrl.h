// The main window's list of answering devices: a virtual report list whose
// rows are those of a NodeTable.
#pragma once

#include <wx/listctrl.h>

#include "model/node_table.h"

namespace plim {

inline constexpr int ID_NODE_LIST = 1000;

// When the generic list control sizes a column to its contents it adds this
// much to the widest text, and never goes below the minimum.
inline constexpr int AUTOSIZE_MARGIN = 10;
inline constexpr int AUTOSIZE_MINIMUM = 20;
// Rows carry image index 0 without an image list: the first column keeps this
// gap before its text, and its automatic width includes it.
inline constexpr int ROW_IMAGE_MARGIN = 5;

// A virtual report list whose cells are the rows of a NodeTable, so that a
// reply costs the same however many rows there are. Shift or Ctrl with Enter
// or Space does not activate a row, and neither key does without a selection.
class NodeListCtrl : public wxListCtrl {
public:
    NodeListCtrl(wxWindow* parent, const NodeTable& table);

    // The window the rows are drawn in, whose font and context the list's
    // own column sizing measures with.
    wxWindow* RowArea() const { return GetTargetWindow(); }

private:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    void OnChar(wxKeyEvent& event);

    const NodeTable& m_table;
};

}  // namespace plim
