#include "ui/node_list_ctrl.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/toplevel.h>

#include "model/device_flags.h"
#include "ui/list_scrolling.h"
#include "ui/text_bytes.h"

namespace plim {
namespace {

// Images of the list, by index: a blank one, then one for each flag.
enum FlagImage { IMAGE_NONE, IMAGE_DUPLICATE_IP, IMAGE_OUTSIDE_SUBNETS, IMAGE_CONFIG_IP_DIFFERS };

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
                 wxLC_REPORT | wxLC_EDIT_LABELS | wxLC_SINGLE_SEL | wxSUNKEN_BORDER | wxLC_VIRTUAL),
      m_nodes([this](const std::string& text) { return MeasureText(text); }) {
    // In the order of FlagImage; the list owns them.
    auto images = std::make_unique<wxImageList>(ROW_IMAGE_SIZE, ROW_IMAGE_SIZE, true, 4);
    images->Add(BlankImage());
    images->Add(ArtImage(wxART_ERROR));
    images->Add(ArtImage(wxART_WARNING));
    images->Add(ArtImage(wxART_INFORMATION));
    AssignImageList(images.release(), wxIMAGE_LIST_SMALL);
    // The generic list hands its key presses to this control first.
    Bind(wxEVT_CHAR, &NodeListCtrl::OnChar, this);
    // A new theme or screen resolution may change the font and how it measures.
    Bind(wxEVT_SYS_COLOUR_CHANGED, &NodeListCtrl::OnLookChanged, this);
    Bind(wxEVT_DPI_CHANGED, &NodeListCtrl::OnLookChanged, this);
    Bind(wxEVT_IDLE, &NodeListCtrl::OnIdle, this);
    Bind(wxEVT_KEY_DOWN, &NodeListCtrl::OnKeyDown, this);
    ScrollSideways(*this);
}

void NodeListCtrl::FitColumns() {
    if (MeasuringIsStale()) RemeasureAll();
    for (int column = 0; column < NODE_COLUMNS; ++column) {
        const int gap = column == 0 ? ROW_IMAGE_MARGIN : 0;
        const int width = std::max(m_nodes.WidestText(column) + gap + AUTOSIZE_MARGIN, AUTOSIZE_MINIMUM);
        if (GetColumnWidth(column) != width) SetColumnWidth(column, width);
    }
}

bool NodeListCtrl::SetFont(const wxFont& font) {
    const bool changed = wxListCtrl::SetFont(font);
    if (changed && m_nodes.RowCount() > 0) FitColumns();
    return changed;
}

wxString NodeListCtrl::OnGetItemText(long item, long column) const {
    if (item < 0 || static_cast<std::size_t>(item) >= m_rows.RowCount() || column < 0 || column >= NODE_COLUMNS) {
        return wxString();
    }
    return ShownInCell(BytesToText(m_rows.RowText(static_cast<std::size_t>(item), static_cast<int>(column))));
}

int NodeListCtrl::OnGetItemImage(long item) const {
    if (!m_flags_of_row || item < 0 || static_cast<std::size_t>(item) >= m_rows.RowCount()) return IMAGE_NONE;
    const unsigned flags = m_flags_of_row(static_cast<std::size_t>(item));
    if (flags & FLAG_DUPLICATE_IP) return IMAGE_DUPLICATE_IP;
    if (flags & FLAG_OUTSIDE_SUBNETS) return IMAGE_OUTSIDE_SUBNETS;
    if (flags & FLAG_CONFIG_IP_DIFFERS) return IMAGE_CONFIG_IP_DIFFERS;
    return IMAGE_NONE;
}

void NodeListCtrl::ShowRowCount(std::size_t rows) {
    // An empty list has no current row; the list does not pick one by itself
    // when rows come, so arrows, Enter and Space would do nothing.
    const bool had_rows = GetItemCount() > 0;
    SetItemCount(static_cast<long>(rows));
    if (!had_rows && rows > 0) SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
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
    if (m_nodes.WidthsSettled()) return;
    if (!m_nodes.MeasureQueued(NodeTable::Clock::now() + MEASURING_SLICE)) event.RequestMore();
    // Emptied rows keep their columns, as after activation.
    if (m_nodes.RowCount() > 0) FitColumns();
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
    m_nodes.Remeasure();
}

void NodeListCtrl::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if ((key == WXK_MENU && event.GetModifiers() == wxMOD_NONE) ||
        (key == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT)) {
        // No position: the menu belongs to the selected row, not the pointer.
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, GetId(), wxDefaultPosition);
        menu.SetEventObject(this);
        ProcessWindowEvent(menu);
        return;
    }
    event.Skip();
}

}  // namespace plim
