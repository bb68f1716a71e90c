// The list's rows as an ATK table (what AT-SPI and so Orca read), built over
// the public wxListCtrl interface. The rows' window is a plain drawing widget
// of the library; its accessible object is replaced by a table whose children
// are the column headings and then the cells, row by row, as GTK's own tree
// view lays them out. The table manages its descendants: cells are made only
// when asked for, and a screen reader follows the current one through
// active-descendant events instead of walking every row. A row's
// description (its flags in words) is the table's row description and its
// first cell's description.
#include "ui/accessible_list.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <wx/listctrl.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "ui/accessible_object_gtk.h"

namespace plim {
namespace {

// A GObject reference, released with its holder.
template <typename T>
class ObjectRef {
public:
    // Holds nothing: the destructor and the copy both allow for null.
    ObjectRef() = default;
    // Takes over a reference the caller already owns, such as the one g_object_new returns, and so
    // adds none. Adopting a borrowed pointer would release a reference that belongs to somebody
    // else.
    static ObjectRef Adopt(T* object) {
        ObjectRef held;
        held.m_object = object;
        return held;
    }
    ObjectRef(const ObjectRef& other) : m_object(other.m_object) {
        if (m_object != nullptr) g_object_ref(m_object);
    }
    // The source is left null, so its destructor releases nothing and the count stays as it was.
    ObjectRef(ObjectRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    // The parameter is taken by value, so the copy or move has already happened at the call. The
    // swap leaves the old object in the parameter, whose destructor releases it; assigning a
    // holder to itself therefore works too.
    ObjectRef& operator=(ObjectRef other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~ObjectRef() {
        if (m_object != nullptr) g_object_unref(m_object);
    }
    T* get() const { return m_object; }

private:
    T* m_object = nullptr;
};

// The row of the column headings.
constexpr long HEADING_ROW = -1;
// Cells a screen reader asked for are kept, so that it meets the same object
// again; past this many the oldest requests are forgotten (a forgotten cell
// keeps working, it is only no longer told of changes).
constexpr std::size_t KEPT_CELLS = 1024;

// Returns a copy, because the buffer of the conversion is a temporary that ends with the
// statement.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// ---------------------------------------------------------------------------
// The table: a widget accessible (focus, name, place among its siblings come
// from GTK) with the table and selection interfaces.

struct PlimListTable {
    // The parent's structure has to come first: GObject treats a pointer to the instance as a
    // pointer to its parent type. The C++ state lives in the private data instead.
    GtkWidgetAccessible parent;
};
struct PlimListTableClass {
    GtkWidgetAccessibleClass parent_class;
};

// Told by the list's events, read back in idle time; null once the table is
// gone.
struct TableLink {
    // Not a reference. TableWidgetUnset clears it, after which the list's handlers find no table
    // to act on.
    AtkObject* table = nullptr;
};

// The C++ side of the table, kept in GObject's private data. GObject runs no C++ constructors or
// destructors there, so plim_list_table_init constructs it in place and TableFinalize destroys it.
struct TableState {
    // Becomes null by itself when the list is destroyed, which may happen while a screen reader
    // still holds the table. ListOf passes that null on, so its callers check for it.
    wxWeakRef<wxListCtrl> list;
    // The table owns the link, and the list's handlers hold it weakly, since they stay bound for
    // as long as the list lives.
    std::shared_ptr<TableLink> link = std::make_shared<TableLink>();
    // By (row, column); the headings in HEADING_ROW.
    std::map<std::pair<long, int>, ObjectRef<AtkObject>> cells;
    // The keys of the kept cells, oldest first. It must name exactly the keys in the map: CellAt
    // adds to both and forgets from both, and Announce and ForgetCells keep them in step.
    std::vector<std::pair<long, int>> kept_order;
    // Storage for the headings that TableColumnDescription hands out as plain pointers, one string
    // per column.
    std::vector<std::string> descriptions;
    RowDescriber describe_row;
    std::string row_description;  // what get_row_description last handed out
    // What a screen reader was last told.
    long rows = 0;
    // Minus one stands for no row, here and in the three row fields that follow.
    long focused = -1;
    long selected = -1;
    bool had_focus = false;
    // What the list's events said since.
    long current_row = -1;
    // Also read directly by the selection functions between two announcements. It can lag behind
    // the list, so they check it with RowSelected before relying on it.
    long selected_row = -1;
    // Every row was removed, whether or not as many came back since.
    bool emptied = false;
};

using PlimListTablePrivate = TableState;
// Declared ahead because the type macro below names both initialisers.
void TableInterfaceInit(AtkTableIface* iface);
void SelectionInterfaceInit(AtkSelectionIface* iface);
// Generates the type's registration, the parent class pointer and the accessor for the private
// data, whose type must be named PlimListTablePrivate; hence the alias above. It expects
// plim_list_table_init and plim_list_table_class_init, which are defined further down.
G_DEFINE_TYPE_WITH_CODE(PlimListTable, plim_list_table, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_ADD_PRIVATE(PlimListTable) G_IMPLEMENT_INTERFACE(ATK_TYPE_TABLE, TableInterfaceInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, SelectionInterfaceInit))

TableState& StateOf(AtkObject* table) {
    // Checks nothing: the object must really be one of these tables. ListOf is the way in for a
    // pointer that may be null or of another type.
    return *static_cast<TableState*>(plim_list_table_get_instance_private(reinterpret_cast<PlimListTable*>(table)));
}

// Null in three cases: there is no table (a cell without a parent), the object is of another type,
// or the list has been destroyed. Callers treat all three as a list without content.
wxListCtrl* ListOf(AtkObject* table) {
    if (table == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(table, plim_list_table_get_type())) return nullptr;
    return StateOf(table).list.get();
}

// ---------------------------------------------------------------------------
// A cell (or a column heading): its place, its text read from the list.

struct PlimListCell {
    AtkObject parent;
};
struct PlimListCellClass {
    AtkObjectClass parent_class;
};

// A cell stands for a place, not for a record: when rows shift, the same cell shows whatever text
// is now at its row and column. Constructed and destroyed by hand, as the table's state is.
struct CellState {
    long row = 0;
    int column = 0;
    // Set when the row disappears or the table loses its widget, and not taken back. If the row
    // returns later, CellAt makes a new cell for it.
    bool gone = false;
    // ATK's get_name returns a pointer the caller does not free, so the characters have to live
    // here; the next request for the name replaces them.
    std::string text;       // what get_name last handed out
    // Kept apart from the text above, because a screen reader may ask for the name at any time.
    // Were they one field, such a request would hide the change from Announce.
    std::string announced;  // what a screen reader was last told
    std::string description;            // what get_description last handed out
    std::string announced_description;  // the description a screen reader was last told
};

using PlimListCellPrivate = CellState;
void TextInterfaceInit(AtkTextIface* iface);
void ComponentInterfaceInit(AtkComponentIface* iface);
void TableCellInterfaceInit(AtkTableCellIface* iface);
G_DEFINE_TYPE_WITH_CODE(PlimListCell, plim_list_cell, ATK_TYPE_OBJECT,
                        G_ADD_PRIVATE(PlimListCell) G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, TextInterfaceInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, ComponentInterfaceInit)
                                G_IMPLEMENT_INTERFACE(ATK_TYPE_TABLE_CELL, TableCellInterfaceInit))

CellState& CellOf(AtkObject* cell) {
    return *static_cast<CellState*>(plim_list_cell_get_instance_private(reinterpret_cast<PlimListCell*>(cell)));
}

// A borrowed pointer: atk_object_get_parent adds no reference, so anyone who gives the table away
// must add one, as CellTable does.
AtkObject* TableOfCell(AtkObject* cell) { return atk_object_get_parent(cell); }

wxString Heading(const wxListCtrl& list, int column) {
    wxListItem item;
    // The mask says which fields GetColumn should fill in; without it the text would not be asked
    // for.
    item.SetMask(wxLIST_MASK_TEXT);
    if (!list.GetColumn(column, item)) return wxString();
    return item.GetText();
}

// The cell's text now; empty once it stands beyond the rows.
std::string CurrentText(AtkObject* cell) {
    const CellState& state = CellOf(cell);
    const wxListCtrl* list = ListOf(TableOfCell(cell));
    if (state.gone || list == nullptr || state.column >= list->GetColumnCount()) return std::string();
    if (state.row == HEADING_ROW) return Utf8(Heading(*list, state.column));
    // Rows can be removed before the next idle time marks their cells as gone, so the row is
    // compared with the list's present count as well.
    if (state.row >= list->GetItemCount()) return std::string();
    return Utf8(list->GetItemText(state.row, state.column));
}

// What the row says beyond its cells; empty without a describer.
std::string RowDescription(AtkObject* table, long row) {
    const TableState& state = StateOf(table);
    const wxListCtrl* list = state.list.get();
    // The describer is called only for rows the list has now, so it need not handle the heading
    // row or a row just removed.
    if (!state.describe_row || list == nullptr || row < 0 || row >= list->GetItemCount()) return std::string();
    return Utf8(state.describe_row(row));
}

// A row's first cell carries its description: the cell a screen reader
// reads as the current row.
std::string CurrentDescription(AtkObject* cell) {
    const CellState& state = CellOf(cell);
    // A heading in column 0 gets past this test, but its row of -1 makes RowDescription return an
    // empty text.
    if (state.gone || state.column != 0) return std::string();
    return RowDescription(TableOfCell(cell), state.row);
}

// Returns the kept cell for the place or makes one. The reference stays with the table, so a
// function that must give its caller one adds it with g_object_ref. The row and column are not
// checked here; callers do that first.
AtkObject* CellAt(AtkObject* table, long row, int column) {
    TableState& state = StateOf(table);
    const auto key = std::make_pair(row, column);
    if (const auto found = state.cells.find(key); found != state.cells.end()) return found->second.get();
    // With 1024 cells kept, the 512 oldest go and the new one makes 513. Dropping half at once
    // spares the next several hundred requests this work.
    if (state.cells.size() >= KEPT_CELLS) {
        // The oldest half goes; what a screen reader holds of it stays usable.
        const auto forget = state.kept_order.begin() + static_cast<long>(state.kept_order.size() / 2);
        for (auto it = state.kept_order.begin(); it != forget; ++it) state.cells.erase(*it);
        state.kept_order.erase(state.kept_order.begin(), forget);
    }
    // Creating the object runs plim_list_cell_init, so the state exists by the time the place is
    // written to it.
    auto* cell = ATK_OBJECT(g_object_new(plim_list_cell_get_type(), nullptr));
    CellState& place = CellOf(cell);
    place.row = row;
    place.column = column;
    // The cell now holds a reference to the table while the table holds the cell. ForgetCells
    // breaks this circle; until then neither would be released.
    atk_object_set_parent(cell, table);
    atk_object_set_role(cell, row == HEADING_ROW ? ATK_ROLE_TABLE_COLUMN_HEADER : ATK_ROLE_TABLE_CELL);
    state.cells.emplace(key, ObjectRef<AtkObject>::Adopt(cell));
    state.kept_order.push_back(key);
    // The starting point for Announce, so that a new cell is not reported as changed. This needs
    // the place and the parent set above, because the list is found through the parent.
    CellOf(cell).announced = CurrentText(cell);
    CellOf(cell).announced_description = CurrentDescription(cell);
    return cell;
}

int ColumnCount(AtkObject* table) {
    const wxListCtrl* list = ListOf(table);
    return list != nullptr ? list->GetColumnCount() : 0;
}

long RowCount(AtkObject* table) {
    const wxListCtrl* list = ListOf(table);
    // Without columns there are no cells to reach, so the table reports no rows either, whatever
    // the list's item count.
    return list != nullptr && list->GetColumnCount() > 0 ? list->GetItemCount() : 0;
}

// Any row number may be passed in, including -1 for none: the range is tested before the list is
// asked for the state.
bool RowSelected(const wxListCtrl& list, long row) {
    return row >= 0 && row < list.GetItemCount() && list.GetItemState(row, wxLIST_STATE_SELECTED) != 0;
}

// The focus may rest on the control itself or on the inner window that draws the rows; both count.
bool RowsHaveFocus(const wxListCtrl& list) {
    const wxWindow* focus = wxWindow::FindFocus();
    return focus != nullptr && (focus == &list || focus == list.GetTargetWindow());
}

// The cell's rectangle in the list's client coordinates.
bool CellRect(AtkObject* cell, wxRect& rect) {
    const CellState& state = CellOf(cell);
    wxListCtrl* list = ListOf(TableOfCell(cell));
    if (list == nullptr || state.gone || state.column >= list->GetColumnCount()) return false;
    if (state.row == HEADING_ROW) {
        // Headings move sideways with the rows, so they start at the negative scroll offset.
        // Scrolled by 40 pixels, with a first column 100 wide, the second heading starts at -40 +
        // 100 = 60.
        int x = -list->CalcUnscrolledPosition(wxPoint(0, 0)).x;
        for (int column = 0; column < state.column; ++column) x += list->GetColumnWidth(column);
        const wxWindow* rows = list->GetTargetWindow();
        // The headings fill the space above the rows' window: when that window starts at y 24 they
        // are 24 high, and when it starts at 0 their height is zero.
        rect = wxRect(x, 0, list->GetColumnWidth(state.column), rows != nullptr ? rows->GetPosition().y : 0);
        return true;
    }
    return state.row < list->GetItemCount() && list->GetSubItemRect(state.row, state.column, rect);
}

bool CellShowing(AtkObject* cell) {
    wxRect rect;
    const wxListCtrl* list = ListOf(TableOfCell(cell));
    if (list == nullptr || !list->IsShownOnScreen() || !CellRect(cell, rect)) return false;
    // A row shows in the rows' window, not under the headings.
    const wxWindow* rows = list->GetTargetWindow();
    const wxRect area = CellOf(cell).row == HEADING_ROW || rows == nullptr
                            ? wxRect(list->GetClientSize())
                            : wxRect(rows->GetPosition(), rows->GetClientSize());
    // A cell that is partly in view counts as showing. A heading of zero height intersects nothing
    // and so does not.
    return rect.Intersects(area);
}

// Tells a screen reader what changed since it was last told: rows gone or
// come, cell texts, the selection, the current row. Runs in idle time and
// reads only states and the cells it has handed out.
void Announce(AtkObject* table) {
    // The order matters: cells of vanished rows go first, so that the comparisons after it meet
    // only rows that exist. What was last told is stored before the matching signal goes out, in
    // case the listener asks back at once.
    TableState& state = StateOf(table);
    wxListCtrl* list = state.list.get();
    if (list == nullptr) return;

    const long rows = list->GetItemCount();
    // The count alone would miss a list that was emptied and refilled with the same number of rows
    // between two idle times; the flag catches that.
    if (rows != state.rows || state.emptied) {
        for (auto it = state.cells.begin(); it != state.cells.end();) {
            // Going from 10 rows to 6 retires the cells of rows 6 to 9. Headings, at row -1, stay,
            // and so do rows 0 to 5, whose texts are compared below.
            if (it->first.first >= rows) {
                // Marked before the notification, so that a listener asking for the cell's states
                // already finds it defunct.
                CellOf(it->second.get()).gone = true;
                atk_object_notify_state_change(it->second.get(), ATK_STATE_DEFUNCT, TRUE);
                // Releases the table's reference only; the object lives on for as long as somebody
                // else holds one.
                it = state.cells.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(state.kept_order, [&](const auto& key) { return !state.cells.contains(key); });
        state.rows = rows;
        state.emptied = false;
        g_signal_emit_by_name(table, "model-changed");
    }

    // Looks at the kept cells, not at the whole list, so the cost in a long list is bounded by
    // what has been asked for.
    for (auto& [key, cell] : state.cells) {
        CellState& place = CellOf(cell.get());
        const std::string text = CurrentText(cell.get());
        if (text != place.announced) {
            place.announced = text;
            g_object_notify(G_OBJECT(cell.get()), "accessible-name");
        }
        if (key.second != 0) continue;
        // This calls the describer for each kept first cell whenever the list gets an idle event.
        // It should therefore be quick, and return the same text as long as the row's state is the
        // same.
        if (std::string description = CurrentDescription(cell.get()); description != place.announced_description) {
            place.announced_description = std::move(description);
            g_object_notify(G_OBJECT(cell.get()), "accessible-description");
        }
    }

    // The events' rows, checked: the list forgets its current row without
    // telling when rows are emptied.
    const long selected = RowSelected(*list, state.selected_row) ? state.selected_row : -1;
    // The remembered row must still exist and still be the list's current one; otherwise there is
    // no current row to tell of.
    const long focused = state.current_row >= 0 && state.current_row < rows &&
                                 list->GetItemState(state.current_row, wxLIST_STATE_FOCUSED) != 0
                             ? state.current_row
                             : -1;
    // Reaches the cells kept for the row. If none has been asked for, there is nobody to notify
    // and no cell is made for it.
    const auto notify_row = [&](long row, AtkStateType type, bool on) {
        for (auto& [key, cell] : state.cells) {
            if (key.first == row) atk_object_notify_state_change(cell.get(), type, on);
        }
    };
    if (selected != state.selected) {
        // The old row is reported as deselected before the new one is reported as selected, so a
        // listener does not see two selected rows in a single-selection list.
        notify_row(state.selected, ATK_STATE_SELECTED, false);
        notify_row(selected, ATK_STATE_SELECTED, true);
        state.selected = selected;
        g_signal_emit_by_name(table, "selection-changed");
    }
    const bool has_focus = RowsHaveFocus(*list);
    // The second condition covers the user moving into the list while its current row stays the
    // same: without it, a screen reader would hear nothing of the row on arrival.
    if (focused != state.focused || (has_focus && !state.had_focus)) {
        if (focused != state.focused) notify_row(state.focused, ATK_STATE_FOCUSED, false);
        state.focused = focused;
        if (focused >= 0) {
            // Made here if need be, since the signal has to carry an object. Column 0 is used
            // because that cell also carries the row's description.
            AtkObject* cell = CellAt(table, focused, 0);
            // The focused state is reported only while the rows have the keyboard focus, which
            // agrees with CellRefStateSet. The active descendant is told either way.
            if (has_focus) atk_object_notify_state_change(cell, ATK_STATE_FOCUSED, TRUE);
            g_signal_emit_by_name(table, "active-descendant-changed", cell);
        }
    }
    state.had_focus = has_focus;
}

// Retires all cells, headings included, when the table loses its widget. Those still held
// elsewhere answer as defunct from then on.
void ForgetCells(TableState& state) {
    for (auto& [key, cell] : state.cells) {
        CellOf(cell.get()).gone = true;
        atk_object_notify_state_change(cell.get(), ATK_STATE_DEFUNCT, TRUE);
    }
    // The cells hold the table as their parent: letting go of them here
    // lets both go.
    state.cells.clear();
    state.kept_order.clear();
}

void SelectRow(wxListCtrl& list, long row) {
    // The second set of flags is the mask of what may change, the first the values: the row
    // becomes both selected and current. The table's own fields are not touched here; they follow
    // through the list's events. The row must exist, which callers check.
    list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list.EnsureVisible(row);
}

// Listens to the list, once the table exists.
void FollowList(AtkObject* table) {
    // Needs the list to be set in the state already, and is called once for each table, as every
    // call binds another set of handlers.
    TableState& state = StateOf(table);
    wxListCtrl* list = state.list.get();
    state.link->table = table;
    // The handlers are never unbound and can outlive the table. They capture the weak link instead
    // of the table, so a late event does nothing once the table is finalised or has lost its
    // widget.
    std::weak_ptr<TableLink> link = state.link;
    const auto with_state = [link](auto&& act) {
        if (const auto held = link.lock(); held && held->table != nullptr) act(StateOf(held->table), held->table);
    };
    list->Bind(wxEVT_LIST_ITEM_FOCUSED, [with_state](wxListEvent& event) {
        with_state([&](TableState& s, AtkObject*) { s.current_row = event.GetIndex(); });
        // Skipping passes the event on, so the program's own handlers and the control still
        // receive it; the same holds for each handler below.
        event.Skip();
    });
    list->Bind(wxEVT_LIST_ITEM_SELECTED, [with_state](wxListEvent& event) {
        with_state([&](TableState& s, AtkObject*) { s.selected_row = event.GetIndex(); });
        event.Skip();
    });
    list->Bind(wxEVT_LIST_ITEM_DESELECTED, [with_state](wxListEvent& event) {
        with_state([&](TableState& s, AtkObject*) {
            // The deselection of the old row may arrive after the selection of the new one. With
            // row 5 already noted, an event for row 2 must leave it alone.
            if (s.selected_row == event.GetIndex()) s.selected_row = -1;
        });
        event.Skip();
    });
    list->Bind(wxEVT_LIST_DELETE_ALL_ITEMS, [with_state](wxListEvent& event) {
        with_state([&](TableState& s, AtkObject*) {
            s.current_row = s.selected_row = -1;
            s.emptied = true;
        });
        event.Skip();
    });
    // Several events between two idle times lead to one announcement of the final state. Moving
    // quickly from row 2 to row 9 is told as one step.
    list->Bind(wxEVT_IDLE, [with_state](wxIdleEvent& event) {
        with_state([](TableState&, AtkObject* t) { Announce(t); });
        event.Skip();
    });

    // Where the list stands now; looked up once.
    state.current_row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    state.selected_row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // What was last told starts out equal to how things stand, so the first announcement does not
    // report the existing rows as changes. The focus flag stays false, so a list that already has
    // the focus gets its current row announced at the next idle time.
    state.rows = list->GetItemCount();
    state.focused = state.current_row;
    state.selected = state.selected_row;
}

// --- AtkObject of the table ---------------------------------------------------

gint TableChildCount(AtkObject* table) {
    // The extra row is the headings: 3 columns and 10 rows make 3 * 11 = 33 children.
    const long count = ColumnCount(table) * (RowCount(table) + 1);
    return static_cast<gint>(std::min<long>(count, G_MAXINT));
}

AtkObject* TableRefChild(AtkObject* table, gint index) {
    const int columns = ColumnCount(table);
    // Also rules out zero columns before the division below.
    if (index < 0 || columns == 0 || index >= TableChildCount(table)) return nullptr;
    // The first row of children is the headings. With 3 columns, index 2 gives 2 / 3 - 1 = -1, a
    // heading, and index 7 gives 7 / 3 - 1 = 1 with column 7 % 3 = 1.
    const long row = index / columns - 1;
    return ATK_OBJECT(g_object_ref(CellAt(table, row, index % columns)));
}

AtkStateSet* TableRefStateSet(AtkObject* table) {
    // The parent class supplies the widget's own states, in a new set that belongs to the caller.
    AtkStateSet* states = ATK_OBJECT_CLASS(plim_list_table_parent_class)->ref_state_set(table);
    atk_state_set_add_state(states, ATK_STATE_MANAGES_DESCENDANTS);
    return states;
}

void TableWidgetUnset(GtkAccessible* accessible) {
    TableState& state = StateOf(ATK_OBJECT(accessible));
    // The link is cut first, so that no idle event can announce through a table whose widget is
    // going. Then the cells are let go, without which the table would never reach TableFinalize.
    state.link->table = nullptr;
    ForgetCells(state);
    GTK_ACCESSIBLE_CLASS(plim_list_table_parent_class)->widget_unset(accessible);
}

void TableFinalize(GObject* object) {
    // Matches the placement construction in plim_list_table_init. It must come before the parent's
    // finalize, after which the instance's memory is no longer ours.
    StateOf(ATK_OBJECT(object)).~TableState();
    G_OBJECT_CLASS(plim_list_table_parent_class)->finalize(object);
}

// --- AtkTable -------------------------------------------------------------------

AtkObject* TableRefAt(AtkTable* table, gint row, gint column) {
    AtkObject* object = ATK_OBJECT(table);
    // Rows count from 0 here, without the headings; those are reached through TableColumnHeader or
    // as children.
    if (row < 0 || row >= RowCount(object) || column < 0 || column >= ColumnCount(object)) return nullptr;
    return ATK_OBJECT(g_object_ref(CellAt(object, row, column)));
}

gint TableIndexAt(AtkTable* table, gint row, gint column) {
    const int columns = ColumnCount(ATK_OBJECT(table));
    if (row < 0 || column < 0 || column >= columns || row >= RowCount(ATK_OBJECT(table))) return -1;
    // The inverse of the division in TableRefChild: with 3 columns, row 1 and column 1 give (1 +
    // 1) * 3 + 1 = 7.
    return (row + 1) * columns + column;
}

gint TableColumnAtIndex(AtkTable* table, gint index) {
    const int columns = ColumnCount(ATK_OBJECT(table));
    // Indices below the column count are headings and belong to no data cell, so they give -1, as
    // negative ones do.
    return columns > 0 && index >= columns ? index % columns : -1;
}

gint TableRowAtIndex(AtkTable* table, gint index) {
    const int columns = ColumnCount(ATK_OBJECT(table));
    // No upper limit is tested: an index past the last child gives a row past the last one. The
    // selection functions that use the result check the row against the list.
    return columns > 0 && index >= columns ? index / columns - 1 : -1;
}

gint TableColumns(AtkTable* table) { return ColumnCount(ATK_OBJECT(table)); }

gint TableRows(AtkTable* table) {
    return static_cast<gint>(std::min<long>(RowCount(ATK_OBJECT(table)), G_MAXINT));
}

AtkObject* TableColumnHeader(AtkTable* table, gint column) {
    AtkObject* object = ATK_OBJECT(table);
    if (column < 0 || column >= ColumnCount(object)) return nullptr;
    // Not a new reference: the table keeps its headings.
    return CellAt(object, HEADING_ROW, column);
}

const gchar* TableColumnDescription(AtkTable* table, gint column) {
    const wxListCtrl* list = ListOf(ATK_OBJECT(table));
    if (list == nullptr || column < 0 || column >= list->GetColumnCount()) return nullptr;
    // The caller gets a pointer it does not own, so the text must outlast this call. It is
    // refreshed on each request, since headings can change.
    auto& descriptions = StateOf(ATK_OBJECT(table)).descriptions;
    descriptions.resize(static_cast<std::size_t>(list->GetColumnCount()));
    descriptions[static_cast<std::size_t>(column)] = Utf8(Heading(*list, column));
    return descriptions[static_cast<std::size_t>(column)].c_str();
}

const gchar* TableRowDescription(AtkTable* table, gint row) {
    // One string serves all rows, so the pointer holds until the next request. A row out of range
    // gives an empty text, not null.
    auto& description = StateOf(ATK_OBJECT(table)).row_description;
    description = RowDescription(ATK_OBJECT(table), row);
    return description.c_str();
}

gint TableSelectedRows(AtkTable* table, gint** selected) {
    const wxListCtrl* list = ListOf(ATK_OBJECT(table));
    const long row = list != nullptr ? StateOf(ATK_OBJECT(table)).selected_row : -1;
    // The noted row may have been removed or deselected since the last event, so the list has the
    // final word.
    if (list == nullptr || !RowSelected(*list, row)) {
        if (selected != nullptr) *selected = nullptr;
        return 0;
    }
    // The array is allocated with GLib because the caller frees it with g_free. SelectionCount
    // passes null, as it needs just the number.
    if (selected != nullptr) {
        *selected = g_new(gint, 1);
        (*selected)[0] = static_cast<gint>(row);
    }
    return 1;
}

gboolean TableRowSelected(AtkTable* table, gint row) {
    const wxListCtrl* list = ListOf(ATK_OBJECT(table));
    return list != nullptr && RowSelected(*list, row);
}

gboolean TableCellSelected(AtkTable* table, gint row, gint column) {
    return column >= 0 && column < ColumnCount(ATK_OBJECT(table)) && TableRowSelected(table, row);
}

gboolean TableAddRowSelection(AtkTable* table, gint row) {
    wxListCtrl* list = ListOf(ATK_OBJECT(table));
    if (list == nullptr || row < 0 || row >= list->GetItemCount()) return FALSE;
    // This also makes the row current and scrolls to it, so a selection made through a screen
    // reader looks like one made by hand.
    SelectRow(*list, row);
    return TRUE;
}

gboolean TableRemoveRowSelection(AtkTable* table, gint row) {
    wxListCtrl* list = ListOf(ATK_OBJECT(table));
    if (list == nullptr || !RowSelected(*list, row)) return FALSE;
    // The mask names the selection alone, so the row stays the current one.
    list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    return TRUE;
}

void TableInterfaceInit(AtkTableIface* iface) {
    iface->ref_at = TableRefAt;
    iface->get_index_at = TableIndexAt;
    iface->get_column_at_index = TableColumnAtIndex;
    iface->get_row_at_index = TableRowAtIndex;
    iface->get_n_columns = TableColumns;
    iface->get_n_rows = TableRows;
    iface->get_column_header = TableColumnHeader;
    iface->get_column_description = TableColumnDescription;
    iface->get_row_description = TableRowDescription;
    iface->get_selected_rows = TableSelectedRows;
    iface->is_row_selected = TableRowSelected;
    iface->is_selected = TableCellSelected;
    iface->add_row_selection = TableAddRowSelection;
    iface->remove_row_selection = TableRemoveRowSelection;
}

// --- AtkSelection: the selected row, by its first cell --------------------------------

gboolean SelectionAdd(AtkSelection* selection, gint index) {
    // The index here is a child's, counted with the headings. A heading turns into row -1, which
    // TableAddRowSelection refuses; any cell of a row selects the whole row.
    return TableAddRowSelection(ATK_TABLE(selection), TableRowAtIndex(ATK_TABLE(selection), index));
}

gboolean SelectionClear(AtkSelection* selection) {
    wxListCtrl* list = ListOf(ATK_OBJECT(selection));
    if (list == nullptr) return FALSE;
    const long row = StateOf(ATK_OBJECT(selection)).selected_row;
    // Having nothing to clear is a success too; only a missing list makes this fail.
    if (RowSelected(*list, row)) list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    return TRUE;
}

AtkObject* SelectionRef(AtkSelection* selection, gint index) {
    gint* rows = nullptr;
    const gint count = TableSelectedRows(ATK_TABLE(selection), &rows);
    // Here the index counts selected rows, not children, so with single selection 0 is the only
    // one that can succeed. When nothing is selected the array is null, and the count of 0 keeps
    // it from being read.
    AtkObject* cell = index >= 0 && index < count ? TableRefAt(ATK_TABLE(selection), rows[index], 0) : nullptr;
    g_free(rows);
    return cell;
}

gint SelectionCount(AtkSelection* selection) { return TableSelectedRows(ATK_TABLE(selection), nullptr); }

gboolean SelectionChildSelected(AtkSelection* selection, gint index) {
    // Takes a child's index again, so each cell of the selected row counts as selected, not just
    // the first.
    return TableRowSelected(ATK_TABLE(selection), TableRowAtIndex(ATK_TABLE(selection), index));
}

gboolean SelectionRemove(AtkSelection* selection, gint index) {
    gint* rows = nullptr;
    const gint count = TableSelectedRows(ATK_TABLE(selection), &rows);
    // As in SelectionRef, the index counts the selected rows; 0 deselects the one there is.
    const gboolean removed = index >= 0 && index < count && TableRemoveRowSelection(ATK_TABLE(selection), rows[index]);
    g_free(rows);
    return removed;
}

gboolean SelectionAll(AtkSelection*) { return FALSE; }  // one row at most

void SelectionInterfaceInit(AtkSelectionIface* iface) {
    iface->add_selection = SelectionAdd;
    iface->clear_selection = SelectionClear;
    iface->ref_selection = SelectionRef;
    iface->get_selection_count = SelectionCount;
    iface->is_child_selected = SelectionChildSelected;
    iface->remove_selection = SelectionRemove;
    iface->select_all_selection = SelectionAll;
}

void plim_list_table_init(PlimListTable* table) {
    // Private data arrives as raw zeroed memory; the strings, map and shared pointer in it have to
    // be constructed before use.
    new (plim_list_table_get_instance_private(table)) TableState();
}

void plim_list_table_class_init(PlimListTableClass* klass) {
    // What is not replaced here stays with the GTK parent class, including the name, which
    // MakeListAccessible sets on the object.
    G_OBJECT_CLASS(klass)->finalize = TableFinalize;
    ATK_OBJECT_CLASS(klass)->get_n_children = TableChildCount;
    ATK_OBJECT_CLASS(klass)->ref_child = TableRefChild;
    ATK_OBJECT_CLASS(klass)->ref_state_set = TableRefStateSet;
    GTK_ACCESSIBLE_CLASS(klass)->widget_unset = TableWidgetUnset;
}

// --- AtkObject of a cell ---------------------------------------------------------

const gchar* CellName(AtkObject* cell) {
    CellState& state = CellOf(cell);
    // Read from the list on each request, so the name is right even before Announce has told of a
    // change.
    state.text = CurrentText(cell);
    return state.text.c_str();
}

const gchar* CellDescription(AtkObject* cell) {
    CellState& state = CellOf(cell);
    state.description = CurrentDescription(cell);
    return state.description.c_str();
}

gint CellIndexInParent(AtkObject* cell) {
    const CellState& state = CellOf(cell);
    const int columns = ColumnCount(TableOfCell(cell));
    if (state.gone || columns == 0) return -1;
    // Agrees with TableChildCount and TableRefChild: with 3 columns, the last heading is (-1 + 1)
    // * 3 + 2 = 2, and row 0 starts at 3.
    return static_cast<gint>((state.row + 1) * columns + state.column);
}

AtkStateSet* CellRefStateSet(AtkObject* cell) {
    AtkStateSet* states = atk_state_set_new();
    const CellState& state = CellOf(cell);
    const wxListCtrl* list = ListOf(TableOfCell(cell));
    // The row count is tested too, for the time between a row's removal and the announcement that
    // marks its cell as gone. The list must not be asked for the state of a row it no longer has.
    if (state.gone || list == nullptr ||
        (state.row != HEADING_ROW && state.row >= list->GetItemCount())) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    for (AtkStateType type : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_TRANSIENT}) {
        atk_state_set_add_state(states, type);
    }
    if (CellShowing(cell)) atk_state_set_add_state(states, ATK_STATE_SHOWING);
    // Headings end here: they can be neither selected nor focused.
    if (state.row == HEADING_ROW) return states;
    atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    if (RowSelected(*list, state.row)) atk_state_set_add_state(states, ATK_STATE_SELECTED);
    // The list remembers a current row while the focus is elsewhere, so both are needed before the
    // cell counts as focused.
    if (list->GetItemState(state.row, wxLIST_STATE_FOCUSED) != 0 && RowsHaveFocus(*list)) {
        atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    }
    return states;
}

void CellFinalize(GObject* object) {
    // Frees the strings constructed in plim_list_cell_init, before the parent's finalize ends the
    // instance.
    CellOf(ATK_OBJECT(object)).~CellState();
    G_OBJECT_CLASS(plim_list_cell_parent_class)->finalize(object);
}

// --- AtkText: the cell's one line -------------------------------------------------------

gchar* CellText(AtkText* text, gint start, gint end) {
    const std::string whole = CurrentText(ATK_OBJECT(text));
    // ATK counts offsets in characters, not bytes: "Büro" is 5 bytes in UTF-8 but 4 characters, so
    // start 1 and end -1 give "üro".
    const glong length = g_utf8_strlen(whole.c_str(), -1);
    if (end < 0 || end > length) end = static_cast<gint>(length);
    // The end was brought into range first, because std::clamp needs an upper limit that is not
    // below the lower one. A start past the end then gives an empty text.
    start = std::clamp<gint>(start, 0, end);
    return g_utf8_substring(whole.c_str(), start, end);
}

gint CellCharacterCount(AtkText* text) {
    return static_cast<gint>(g_utf8_strlen(CurrentText(ATK_OBJECT(text)).c_str(), -1));
}

// The text cannot be edited and has no caret, so the position is always the start.
gint CellCaretOffset(AtkText*) { return 0; }

gunichar CellCharacterAt(AtkText* text, gint offset) {
    const std::string whole = CurrentText(ATK_OBJECT(text));
    // Zero means no character there. The test has to come first, as stepping to an offset beyond
    // the text would read past its end.
    if (offset < 0 || offset >= g_utf8_strlen(whole.c_str(), -1)) return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(whole.c_str(), offset));
}

// A cell holds one short line: a character is a character, any larger piece
// (word, sentence, line) the whole text.
gchar* CellPiece(AtkText* text, gint offset, bool character, gint* start, gint* end) {
    const gint length = CellCharacterCount(text);
    // In a text of 4 characters, offset 2 gives the piece from 2 to 3, and offset 4 the empty
    // piece from 4 to 4.
    if (character) {
        *start = std::clamp<gint>(offset, 0, length);
        *end = std::min<gint>(*start + 1, length);
    } else {
        *start = 0;
        *end = length;
    }
    return CellText(text, *start, *end);
}

// This and CellTextAt answer ATK's two ways of asking for a piece of text; both come down to
// whether a single character is wanted.
gchar* CellStringAt(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
    return CellPiece(text, offset, granularity == ATK_TEXT_GRANULARITY_CHAR, start, end);
}

gchar* CellTextAt(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return CellPiece(text, offset, boundary == ATK_TEXT_BOUNDARY_CHAR, start, end);
}

void TextInterfaceInit(AtkTextIface* iface) {
    iface->get_text = CellText;
    iface->get_character_count = CellCharacterCount;
    iface->get_caret_offset = CellCaretOffset;
    iface->get_character_at_offset = CellCharacterAt;
    iface->get_string_at_offset = CellStringAt;
    iface->get_text_at_offset = CellTextAt;
}

// --- AtkComponent: where the cell is drawn ------------------------------------------------

void CellExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
    *x = *y = *width = *height = -1;
    AtkObject* cell = ATK_OBJECT(component);
    wxRect rect;
    wxListCtrl* list = ListOf(TableOfCell(cell));
    // The -1 values set above remain as the answer when the cell has no place.
    if (list == nullptr || !CellRect(cell, rect)) return;
    // Everything starts from screen coordinates; the two branches below subtract the origin of the
    // other systems, and a request for screen coordinates takes neither.
    wxPoint origin = list->ClientToScreen(rect.GetPosition());
    if (coords == ATK_XY_WINDOW) {
        // Relative to the top-level window's own drawing area, as GTK counts.
        GtkWidget* top = gtk_widget_get_toplevel(list->m_widget);
        if (GdkWindow* window = top != nullptr ? gtk_widget_get_window(top) : nullptr) {
            gint left = 0;
            gint upper = 0;
            gdk_window_get_origin(window, &left, &upper);
            origin -= wxPoint(left, upper);
        }
    } else if (coords == ATK_XY_PARENT) {
        gint left = 0;
        gint upper = 0;
        // The table's own place on the screen is the origin: a cell at (300, 200) in a table at
        // (280, 150) is reported at (20, 50).
        atk_component_get_extents(ATK_COMPONENT(TableOfCell(cell)), &left, &upper, nullptr, nullptr, ATK_XY_SCREEN);
        origin -= wxPoint(left, upper);
    }
    *x = origin.x;
    *y = origin.y;
    *width = rect.width;
    *height = rect.height;
}

gboolean CellGrabFocus(AtkComponent* component) {
    AtkObject* cell = ATK_OBJECT(component);
    const CellState& state = CellOf(cell);
    wxListCtrl* list = ListOf(TableOfCell(cell));
    if (list == nullptr || state.row == HEADING_ROW || state.row >= list->GetItemCount()) return FALSE;
    // Focus and selection change in the list itself; the table learns of them through the events
    // and tells the screen reader in the next idle time.
    list->SetFocus();
    SelectRow(*list, state.row);
    return TRUE;
}

void ComponentInterfaceInit(AtkComponentIface* iface) {
    iface->get_extents = CellExtents;
    iface->grab_focus = CellGrabFocus;
}

// --- AtkTableCell ----------------------------------------------------------------------

gint CellSpan(AtkTableCell*) { return 1; }

gboolean CellPosition(AtkTableCell* cell, gint* row, gint* column) {
    const CellState& state = CellOf(ATK_OBJECT(cell));
    // A cell whose row has vanished has no position; the outputs are then left untouched.
    if (state.gone) return FALSE;
    *row = static_cast<gint>(state.row);
    *column = state.column;
    return TRUE;
}

gboolean CellRowColumnSpan(AtkTableCell* cell, gint* row, gint* column, gint* row_span, gint* column_span) {
    *row_span = *column_span = 1;
    return CellPosition(cell, row, column);
}

GPtrArray* CellColumnHeaders(AtkTableCell* cell) {
    // The array releases its elements when it is freed, so each one added needs a reference of its
    // own.
    GPtrArray* headers = g_ptr_array_new_with_free_func(g_object_unref);
    const CellState& state = CellOf(ATK_OBJECT(cell));
    AtkObject* table = TableOfCell(ATK_OBJECT(cell));
    // A heading has no heading above it and gets an empty array, as does a cell that is gone.
    if (!state.gone && state.row != HEADING_ROW && ListOf(table) != nullptr) {
        g_ptr_array_add(headers, g_object_ref(CellAt(table, HEADING_ROW, state.column)));
    }
    return headers;
}

// Rows have no headings; the answer is an empty array, not null, which the caller frees like any
// other.
GPtrArray* CellRowHeaders(AtkTableCell*) { return g_ptr_array_new_with_free_func(g_object_unref); }

AtkObject* CellTable(AtkTableCell* cell) {
    AtkObject* table = TableOfCell(ATK_OBJECT(cell));
    return table != nullptr ? ATK_OBJECT(g_object_ref(table)) : nullptr;
}

void TableCellInterfaceInit(AtkTableCellIface* iface) {
    iface->get_column_span = CellSpan;
    iface->get_row_span = CellSpan;
    iface->get_position = CellPosition;
    iface->get_row_column_span = CellRowColumnSpan;
    iface->get_column_header_cells = CellColumnHeaders;
    iface->get_row_header_cells = CellRowHeaders;
    iface->get_table = CellTable;
}

void plim_list_cell_init(PlimListCell* cell) {
    // Constructs the strings in the raw private data; CellFinalize is the counterpart.
    new (plim_list_cell_get_instance_private(cell)) CellState();
}

void plim_list_cell_class_init(PlimListCellClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = CellFinalize;
    // Name and description are computed by functions, not stored on the object, so they follow the
    // list. Changes are announced by property notifications in Announce.
    ATK_OBJECT_CLASS(klass)->get_name = CellName;
    ATK_OBJECT_CLASS(klass)->get_description = CellDescription;
    ATK_OBJECT_CLASS(klass)->get_index_in_parent = CellIndexInParent;
    ATK_OBJECT_CLASS(klass)->ref_state_set = CellRefStateSet;
}

}  // namespace

void MakeListAccessible(wxListCtrl& list, const wxString& name, RowDescriber describe_row) {
    wxWindow* rows = list.GetTargetWindow();
    // Without a separate window for the rows there is no widget to give a table to, and the list
    // stays as it is.
    if (rows == nullptr) return;
    // The function below runs later, perhaps when the list is already gone, so it keeps a weak
    // reference instead of the list's address.
    const wxWeakRef<wxListCtrl> source(&list);
    ReplaceAccessible(rows->m_wxwindow, [source, name = Utf8(name), describe_row = std::move(describe_row)](GtkWidget* widget) {
        // The cast gives both returns of the function the same type, which its deduced return type
        // requires.
        if (!source) return static_cast<AtkObject*>(nullptr);
        // As GTK makes a widget's accessible object.
        AtkObject* table = ATK_OBJECT(g_object_new(plim_list_table_get_type(), "widget", widget, nullptr));
        // The list and the describer must be in place before FollowList, which uses the list at
        // once. The describer is copied, so the function keeps its own for a further call.
        StateOf(table).list = source.get();
        StateOf(table).describe_row = describe_row;
        atk_object_initialize(table, widget);
        atk_object_set_role(table, ATK_ROLE_TABLE);
        atk_object_set_name(table, name.c_str());
        // Comes last, as from here on events and idle time can reach the table.
        FollowList(table);
        return table;
    });
}

}  // namespace plim
