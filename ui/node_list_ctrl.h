// The main window's list of answering devices: a virtual report list whose
// rows are those of a NodeTable.
#pragma once

#include <functional>
#include <memory>

#include <wx/listctrl.h>

#include "model/row_view.h"

namespace plim {

inline constexpr int ID_NODE_LIST = 1000;

// When the generic list control sizes a column to its contents it adds this
// much to the widest text, and never goes below the minimum.
inline constexpr int AUTOSIZE_MARGIN = 10;
inline constexpr int AUTOSIZE_MINIMUM = 20;
// Every row shows a flag image (a blank one for a device without flags): the
// first column keeps the image and a 5-pixel gap before its text, and its
// automatic width includes them.
inline constexpr int ROW_IMAGE_SIZE = 16;
inline constexpr int ROW_IMAGE_MARGIN = ROW_IMAGE_SIZE + 5;

// A virtual report list whose cells are the rows of a RowView, so that a
// reply costs the same however many rows there are. Shift or Ctrl with Enter
// or Space does not activate a row, and neither key does without a selection.
// The Menu key and Shift+F10 ask for the context menu of the selected row.
class NodeListCtrl : public wxListCtrl {
public:
    NodeListCtrl(wxWindow* parent, const RowView& rows);

    // The window the rows are drawn in, whose font and context the list's
    // own column sizing measures with.
    wxWindow* RowArea() const { return GetTargetWindow(); }

    // Gives each row's DeviceFlag bits; the row shows the most serious one's
    // icon. Null shows none.
    using RowFlags = std::function<unsigned(std::size_t row)>;
    void ShowRowFlags(RowFlags flags_of_row) { m_flags_of_row = std::move(flags_of_row); }

private:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    void OnChar(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    const RowView& m_rows;
    RowFlags m_flags_of_row;
};

}  // namespace plim
