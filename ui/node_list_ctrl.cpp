#include "ui/node_list_ctrl.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/wupdlock.h>

#include "model/device_flags.h"
#include "ui/list_scrolling.h"
#include "ui/text_bytes.h"

namespace plim {
namespace {

// Images of the list, by index: a blank one, then one for each flag.
enum FlagImage {
    IMAGE_NONE,
    IMAGE_DUPLICATE_IP,
    IMAGE_OUTSIDE_SUBNETS,
    IMAGE_CONFIG_IP_DIFFERS,
    IMAGE_NOT_ANSWERING,
    IMAGE_MAC_CONFLICT,
};

wxBitmap BlankImage() {
    wxImage blank(ROW_IMAGE_SIZE, ROW_IMAGE_SIZE);
    blank.InitAlpha();
    std::fill_n(blank.GetAlpha(), ROW_IMAGE_SIZE * ROW_IMAGE_SIZE, wxIMAGE_ALPHA_TRANSPARENT);
    return wxBitmap(blank);
}

wxBitmap ArtImage(const wxArtID& id) {
    const wxSize size(ROW_IMAGE_SIZE, ROW_IMAGE_SIZE);
    wxBitmap bitmap = wxArtProvider::GetBitmap(id, wxART_LIST, size);
    // The library has these of its own; a blank keeps the list whole should
    // one still be missing.
    if (!bitmap.IsOk()) return BlankImage();
    // The theme may offer another size only; the list needs all of one size.
    if (bitmap.GetSize() != size) {
        bitmap = wxBitmap(bitmap.ConvertToImage().Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
    }
    return bitmap;
}

// When the generic list control sizes a column to its contents it adds this
// much to the widest text, and never goes below the minimum.
constexpr int AUTOSIZE_MARGIN = 10;
constexpr int AUTOSIZE_MINIMUM = 20;
// The first column keeps the row's image and a 5-pixel gap before its text,
// and its automatic width includes them.
constexpr int ROW_IMAGE_MARGIN = ROW_IMAGE_SIZE + 5;
// Measuring in idle time stops after this long, so that input and replies
// waiting behind it are handled without a noticeable delay.
constexpr auto MEASURING_SLICE = std::chrono::milliseconds(4);

}  // namespace

NodeListCtrl::NodeListCtrl(wxWindow* parent)
    : wxListCtrl(parent, ID_NODE_LIST, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_EDIT_LABELS | wxSUNKEN_BORDER | wxLC_VIRTUAL),
      m_nodes([this](const std::string& text) { return MeasureText(text); }) {
    // In the order of FlagImage; the list owns them.
    auto images = std::make_unique<wxImageList>(ROW_IMAGE_SIZE, ROW_IMAGE_SIZE, true, 5);
    images->Add(BlankImage());
    images->Add(ArtImage(wxART_ERROR));
    images->Add(ArtImage(wxART_WARNING));
    images->Add(ArtImage(wxART_INFORMATION));
    images->Add(ArtImage(wxART_QUESTION));
    // Two senders of one MAC are as wrong as two devices of one IP.
    images->Add(ArtImage(wxART_ERROR));
    m_not_answering.SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    AssignImageList(images.release(), wxIMAGE_LIST_SMALL);
    // The generic list hands its key presses to this control first.
    Bind(wxEVT_CHAR, &NodeListCtrl::OnChar, this);
    // A new theme or screen resolution may change the font and how it measures.
    Bind(wxEVT_SYS_COLOUR_CHANGED, &NodeListCtrl::OnLookChanged, this);
    Bind(wxEVT_DPI_CHANGED, &NodeListCtrl::OnLookChanged, this);
    Bind(wxEVT_IDLE, &NodeListCtrl::OnIdle, this);
    Bind(wxEVT_KEY_DOWN, &NodeListCtrl::OnKeyDown, this);
    ScrollSideways(*this);
    // The generic list hands its mouse events to this control first, too.
    Bind(wxEVT_LEFT_DOWN, &NodeListCtrl::OnLeftDown, this);
    for (const auto& type : {wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN}) {
        Bind(type, [this](wxMouseEvent& event) {
            SelectionMayChange();
            event.Skip();
        });
    }
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &NodeListCtrl::OnActivated, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &NodeListCtrl::OnRowSelected, this);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &NodeListCtrl::OnRowDeselected, this);
    Bind(wxEVT_LIST_END_LABEL_EDIT, &NodeListCtrl::OnEndLabelEdit, this);
    Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) {
        if (event.GetColumn() >= 0) SetOrder(m_nodes.Order().Clicked(event.GetColumn()));
        // The window's menu shows the new order.
        event.Skip();
    });
}

void NodeListCtrl::ShowReplies(bool rebuilt) {
    wxWindowUpdateLocker frozen(this);
    if (rebuilt && m_nodes.IsDefault()) {
        // Every row was removed and added again, as the list shows it; the
        // selection comes back with its devices.
        DeleteAllItems();
        m_highlighted.clear();
    }
    ShowRows();
    FitColumns();
}

void NodeListCtrl::SetOrder(RowOrder order) {
    TakeSelection();
    m_nodes.SetOrder(order);
    if (m_nodes.Order().IsArrival()) {
        RemoveSortIndicator();
    } else {
        ShowSortIndicator(m_nodes.Order().column, !m_nodes.Order().descending);
    }
    ShowRearranged();
}

void NodeListCtrl::SetFilter(const wxString& text) {
    // A character no byte stands for can be in no cell.
    const std::string bytes = TextToBytes(text);
    TakeSelection();
    if (BytesToText(bytes) == text) {
        m_nodes.SetFilter(bytes);
    } else {
        m_nodes.SetFilterMatchingNothing();
    }
    ShowRearranged();
}

void NodeListCtrl::ShowNotAnswering() {
    TakeSelection();
    m_nodes.SetFilterNotAnswering();
    ShowRearranged();
}

void NodeListCtrl::ShowRearranged() {
    {
        wxWindowUpdateLocker frozen(this);
        ShowRows();
    }
    const long row = CurrentRow();
    if (row >= 0) EnsureVisible(row);
}

void NodeListCtrl::EmptyRows() {
    m_nodes.ClearRows();
    DeleteAllItems();
    m_selected.clear();
    m_current_mac.clear();
    m_highlighted.clear();
    m_selection_pending = false;
}

void NodeListCtrl::ShowRows() {
    // An empty list has no current row; the list does not pick one by itself
    // when rows come, so arrows, Enter and Space would do nothing.
    const bool had_rows = GetItemCount() > 0;
    const std::size_t rows = m_nodes.RowCount();
    SetItemCount(static_cast<long>(rows));
    if (!had_rows && rows > 0) SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    ShowSelection();
    Refresh();
}

void NodeListCtrl::ShowSelection() {
    std::vector<long> rows;
    rows.reserve(m_selected.size());
    for (auto device = m_selected.begin(); device != m_selected.end();) {
        if (const auto row = m_nodes.RowOf(*device)) {
            rows.push_back(static_cast<long>(*row));
            ++device;
        } else {
            device = m_selected.erase(device);
        }
    }
    std::sort(rows.begin(), rows.end());
    const long count = GetItemCount();
    // Rows beyond the list's end lost their selection with them.
    while (!m_highlighted.empty() && m_highlighted.back() >= count) m_highlighted.pop_back();
    m_selecting = true;
    if (rows != m_highlighted) {
        if (!m_highlighted.empty()) SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        if (count > 0 && rows.size() == static_cast<std::size_t>(count)) {
            SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        } else {
            for (const long row : rows) SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
        m_highlighted = std::move(rows);
    }
    // With nothing selected the top row stays current, as for new rows.
    if (!m_highlighted.empty()) {
        const auto current = m_nodes.RowOf(m_current_mac);
        const long row = current ? static_cast<long>(*current) : m_highlighted.front();
        if (FocusedRow() != row) SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        m_current_mac = m_nodes.RowRecord(static_cast<std::size_t>(row))->mac;
    }
    m_selecting = false;
}

void NodeListCtrl::SelectionMayChange() {
    m_selection_pending = true;
    if (!m_selection_told) return;
    m_selection_told = false;
    // Once the list has done what the user asked for.
    CallAfter([this] {
        m_selection_told = true;
        TakeSelection();
    });
}

void NodeListCtrl::TakeSelection() {
    if (!m_selection_pending) return;
    m_selection_pending = false;
    const long count = std::min<long>(GetItemCount(), static_cast<long>(m_nodes.RowCount()));
    std::unordered_set<std::string> selected;
    std::vector<long> rows;
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0 && row < count;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        rows.push_back(row);
        selected.insert(m_nodes.RowRecord(static_cast<std::size_t>(row))->mac);
    }
    const long focused = FocusedRow();
    const std::string current =
        focused >= 0 && focused < count ? m_nodes.RowRecord(static_cast<std::size_t>(focused))->mac : std::string();
    // One row selected: a click or a key without Shift put it there, and a
    // range starts from it.
    if (rows.size() == 1) m_anchor_mac = m_nodes.RowRecord(static_cast<std::size_t>(rows.front()))->mac;
    m_highlighted = std::move(rows);
    const bool changed = selected != m_selected || current != m_current_mac;
    m_selected = std::move(selected);
    m_current_mac = current;
    if (changed && m_selection_changed) m_selection_changed();
}

std::vector<NodeRecord> NodeListCtrl::SelectedRecords() {
    TakeSelection();
    std::vector<std::size_t> rows;
    rows.reserve(m_selected.size());
    for (const std::string& device : m_selected) {
        if (const auto row = m_nodes.RowOf(device)) rows.push_back(*row);
    }
    std::sort(rows.begin(), rows.end());
    std::vector<NodeRecord> records;
    records.reserve(rows.size());
    for (const std::size_t row : rows) records.push_back(m_nodes.RowRecord(row));
    return records;
}

std::size_t NodeListCtrl::SelectedCount() {
    TakeSelection();
    return m_selected.size();
}

long NodeListCtrl::CurrentRow() {
    TakeSelection();
    if (m_selected.empty()) return -1;
    if (m_selected.contains(m_current_mac)) {
        if (const auto row = m_nodes.RowOf(m_current_mac)) return static_cast<long>(*row);
    }
    long top = -1;
    for (const std::string& device : m_selected) {
        if (const auto row = m_nodes.RowOf(device); row && (top < 0 || static_cast<long>(*row) < top)) {
            top = static_cast<long>(*row);
        }
    }
    return top;
}

void NodeListCtrl::SelectAll() {
    TakeSelection();
    const std::size_t rows = m_nodes.RowCount();
    if (rows == 0) return;
    m_selected.clear();
    m_selected.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row) m_selected.insert(m_nodes.RowRecord(row)->mac);
    if (!m_nodes.RowOf(m_current_mac)) m_current_mac = m_nodes.RowRecord(0)->mac;
    ShowSelection();
    if (m_selection_changed) m_selection_changed();
}

void NodeListCtrl::SelectRangeTo(long row) {
    TakeSelection();
    const long count = static_cast<long>(m_nodes.RowCount());
    if (row < 0 || row >= count) return;
    const auto anchor = m_nodes.RowOf(m_anchor_mac);
    const long from = anchor ? static_cast<long>(*anchor) : std::max(FocusedRow(), 0L);
    if (!anchor) m_anchor_mac = m_nodes.RowRecord(static_cast<std::size_t>(from))->mac;
    m_selected.clear();
    for (long line = std::min(from, row); line <= std::max(from, row); ++line) {
        m_selected.insert(m_nodes.RowRecord(static_cast<std::size_t>(line))->mac);
    }
    m_current_mac = m_nodes.RowRecord(static_cast<std::size_t>(row))->mac;
    ShowSelection();
    EnsureVisible(row);
    if (m_selection_changed) m_selection_changed();
}

long NodeListCtrl::FocusedRow() const { return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED); }

long NodeListCtrl::RowAt(const wxPoint& point) const {
    int flags = 0;
    const long row = HitTest(point, flags);
    return (flags & wxLIST_HITTEST_ONITEM) != 0 && row >= 0 && static_cast<std::size_t>(row) < m_nodes.RowCount() ? row
                                                                                                                 : -1;
}

void NodeListCtrl::Activate(long row) {
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, GetId());
    activated.SetEventObject(this);
    activated.SetIndex(row);
    ProcessWindowEvent(activated);
}

void NodeListCtrl::OnRowSelected(wxListEvent& event) {
    if (m_selecting) return;
    SelectionMayChange();
    event.Skip();
}

void NodeListCtrl::OnRowDeselected(wxListEvent& event) {
    if (m_selecting) return;
    SelectionMayChange();
    event.Skip();
}

void NodeListCtrl::OnLeftDown(wxMouseEvent& event) {
    const long row = RowAt(event.GetPosition());
    if (event.ShiftDown() && !event.ControlDown() && row >= 0) {
        // The range from the anchor, whatever rows moved since it was set.
        SetFocus();
        SelectRangeTo(row);
        return;
    }
    if (!event.ShiftDown() && row >= 0) m_anchor_mac = m_nodes.RowRecord(static_cast<std::size_t>(row))->mac;
    SelectionMayChange();
    event.Skip();
}

void NodeListCtrl::OnActivated(wxListEvent& event) {
    // The current row stays with its device while rows move, and a click
    // makes its row current: so the current row is the device a double-click
    // meant at its first click, even when a reply has since moved another
    // under the pointer, and the one Enter or Space is pressed on (the
    // system's list view names the first selected one instead).
    const long current = FocusedRow();
    if (current >= 0 && GetItemState(current, wxLIST_STATE_SELECTED) != 0) event.SetIndex(current);
    event.Skip();
}

void NodeListCtrl::OnEndLabelEdit(wxListEvent& event) {
    // The node list holds the label; the virtual list has nothing to store.
    event.Veto();
    const long row = event.GetIndex();
    if (event.IsEditCancelled() || row < 0 || static_cast<std::size_t>(row) >= m_nodes.RowCount()) return;
    TakeSelection();
    m_nodes.SetLabel(static_cast<std::size_t>(row), TextToBytes(event.GetLabel()));
    // Under a filter the row may no longer match: rows after it move up.
    ShowRows();
}

void NodeListCtrl::FitColumns() {
    if (MeasuringIsStale()) RemeasureAll();
    // No row to fit: emptied rows keep their columns, as after activation,
    // and a list without replies keeps its start widths.
    if (m_nodes.UnfilteredRowCount() == 0) return;
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        const int gap = column == 0 ? ROW_IMAGE_MARGIN : 0;
        const int width = std::max(m_nodes.Widths().WidestText(column) + gap + AUTOSIZE_MARGIN, AUTOSIZE_MINIMUM);
        if (GetColumnWidth(column) != width) SetColumnWidth(column, width);
    }
}

bool NodeListCtrl::SetFont(const wxFont& font) {
    const bool changed = wxListCtrl::SetFont(font);
    if (changed) FitColumns();
    return changed;
}

wxString NodeListCtrl::OnGetItemText(long item, long column) const {
    if (item < 0 || static_cast<std::size_t>(item) >= m_nodes.RowCount() || column < 0 || column >= NODE_COLUMNS) {
        return wxString();
    }
    return ShownInCell(BytesToText(m_nodes.RowText(static_cast<std::size_t>(item), static_cast<int>(column))));
}

int NodeListCtrl::OnGetItemImage(long item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= m_nodes.RowCount()) return IMAGE_NONE;
    const unsigned flags = m_nodes.RowFlags(static_cast<std::size_t>(item));
    // Its other flags speak of an answer that may no longer hold.
    if (flags & FLAG_NOT_ANSWERING) return IMAGE_NOT_ANSWERING;
    if (flags & FLAG_MAC_CONFLICT) return IMAGE_MAC_CONFLICT;
    if (flags & FLAG_DUPLICATE_IP) return IMAGE_DUPLICATE_IP;
    if (flags & FLAG_OUTSIDE_SUBNETS) return IMAGE_OUTSIDE_SUBNETS;
    if (flags & FLAG_CONFIG_IP_DIFFERS) return IMAGE_CONFIG_IP_DIFFERS;
    return IMAGE_NONE;
}

wxString NodeListCtrl::RowDescription(long row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_nodes.RowCount()) return wxString();
    const auto index = static_cast<std::size_t>(row);
    wxString description;
    for (const std::string& text : ExplainFlags(m_nodes, *m_nodes.RowRecord(index), m_nodes.RowFlags(index), {})) {
        description += (description.empty() ? wxString() : wxString("; ")) + wxString::FromUTF8(text);
    }
    return description;
}

wxItemAttr* NodeListCtrl::OnGetItemAttr(long item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= m_nodes.RowCount()) return nullptr;
    return (m_nodes.RowFlags(static_cast<std::size_t>(item)) & FLAG_NOT_ANSWERING) != 0 ? &m_not_answering : nullptr;
}

void NodeListCtrl::OnChar(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool activates = key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE;
    if (activates && (event.ShiftDown() || event.RawControlDown())) {
        // Ctrl+Space still toggles the selection, as the list does by itself.
        if (key == WXK_SPACE && event.RawControlDown() && !event.ShiftDown()) event.Skip();
        return;
    }
    if (event.GetModifiers() == wxMOD_NONE && GetItemCount() > 0 && GetSelectedItemCount() == 0) {
        // The list would move past the current row (Up, Down) and activates
        // only a selected one: the first key picks the current row, and Enter
        // goes on to open it.
        if (key == WXK_UP || key == WXK_DOWN || activates) {
            long current = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
            if (current < 0) current = 0;
            SetItemState(current, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            EnsureVisible(current);
            if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) return;
        }
    }
    event.Skip();
}

void NodeListCtrl::OnLookChanged(wxEvent& event) {
    // Even with the same font, the new look may draw it otherwise.
    RemeasureAll();
    FitColumns();
    event.Skip();
}

void NodeListCtrl::OnIdle(wxIdleEvent& event) {
    event.Skip();
    // Also without replies: the window shown for the first time measures
    // otherwise than before.
    if (MeasuringIsStale()) RemeasureAll();
    ColumnWidths& widths = m_nodes.Widths();
    if (widths.Settled()) return;
    if (!widths.MeasureQueued(ColumnWidths::Clock::now() + MEASURING_SLICE)) event.RequestMore();
    FitColumns();
}

int NodeListCtrl::MeasureText(const std::string& text) {
    if (!m_measuring) {
        // Measured with the font and context of the rows, as the list's own
        // column sizing does.
        m_measuring = std::make_unique<wxClientDC>(RowArea());
        m_measuring_font = RowArea()->GetFont();
        m_measuring_shown = WindowShown();
        m_measuring->SetFont(m_measuring_font);
    }
    wxCoord width = 0;
    wxCoord height = 0;
    m_measuring->GetTextExtent(ShownInCell(BytesToText(text)), &width, &height);
    return width;
}

bool NodeListCtrl::MeasuringIsStale() {
    return m_measuring &&
           (m_measuring_font != RowArea()->GetFont() || m_measuring_shown != WindowShown());
}

bool NodeListCtrl::WindowShown() {
    // The window's own flag: it stays set while the window is minimised, so
    // restoring it measures nothing again.
    const wxWindow* top = wxGetTopLevelParent(this);
    return top != nullptr && top->IsShown();
}

void NodeListCtrl::RemeasureAll() {
    m_measuring.reset();
    m_nodes.Widths().Remeasure();
}

void NodeListCtrl::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if ((key == WXK_MENU && event.GetModifiers() == wxMOD_NONE) ||
        (key == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT)) {
        // No position: the menu belongs to the selected rows, not the pointer.
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, GetId(), wxDefaultPosition);
        menu.SetEventObject(this);
        ProcessWindowEvent(menu);
        return;
    }
    const long count = static_cast<long>(m_nodes.RowCount());
    if (event.GetModifiers() == wxMOD_SHIFT && count > 0 && GetEditControl() == nullptr) {
        // A range from the anchor; the lists' own keep their anchor by row
        // number, which rows moving under it make wrong.
        const long current = std::max(FocusedRow(), 0L);
        const long page = std::max(GetCountPerPage() - 1, 1);
        std::optional<long> to;
        switch (key) {
            case WXK_UP: to = current - 1; break;
            case WXK_DOWN: to = current + 1; break;
            case WXK_HOME: to = 0; break;
            case WXK_END: to = count - 1; break;
            case WXK_PAGEUP: to = current - page; break;
            case WXK_PAGEDOWN: to = current + page; break;
            default: break;
        }
        if (to) {
            SelectRangeTo(std::clamp(*to, 0L, count - 1));
            return;
        }
    }
    if (key == WXK_SPACE && event.GetModifiers() == wxMOD_NONE && GetEditControl() == nullptr) {
        // Space activates the current row when it is selected (in a list of
        // several, the library's own Space would only select it).
        const long current = FocusedRow();
        if (current >= 0 && GetItemState(current, wxLIST_STATE_SELECTED) != 0) {
            Activate(current);
            return;
        }
    }
    SelectionMayChange();
    event.Skip();
}

}  // namespace plim
