#include "ui/node_list_ctrl.h"

#include "ui/text_bytes.h"

namespace plim {

NodeListCtrl::NodeListCtrl(wxWindow* parent, const NodeTable& table)
    : wxListCtrl(parent, ID_NODE_LIST, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_EDIT_LABELS | wxLC_SINGLE_SEL | wxSUNKEN_BORDER | wxLC_VIRTUAL),
      m_table(table) {
    // The generic list hands its key presses to this control first.
    Bind(wxEVT_CHAR, &NodeListCtrl::OnChar, this);
}

wxString NodeListCtrl::OnGetItemText(long item, long column) const {
    if (item < 0 || static_cast<std::size_t>(item) >= m_table.RowCount() || column < 0 || column >= NODE_COLUMNS) {
        return wxString();
    }
    return ShownInCell(BytesToText(m_table.RowText(static_cast<std::size_t>(item), static_cast<int>(column))));
}

int NodeListCtrl::OnGetItemImage(long) const { return 0; }

void NodeListCtrl::OnChar(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool activates = key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE;
    if (activates && (event.ShiftDown() || event.RawControlDown() || GetSelectedItemCount() == 0)) {
        // Ctrl+Space still toggles the selection, as the list does by itself.
        if (key == WXK_SPACE && event.RawControlDown() && !event.ShiftDown()) event.Skip();
        return;
    }
    event.Skip();
}

}  // namespace plim
