// The status line as an ATK status bar (what AT-SPI and so Orca read), built
// over the public wxStatusBar interface: its children are labels, one a
// field, whose names and texts are the fields' whole texts. Changes are
// told in idle time, as the device list's table tells its own.
#include "ui/accessible_status.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <wx/statusbr.h>
#include <wx/weakref.h>

#include "ui/accessible_object_gtk.h"

namespace plim {
namespace {

// Converts to an owned UTF-8 string, the encoding ATK and GLib expect, so the result outlives the
// temporary buffer that utf8_str() makes.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// ---------------------------------------------------------------------------
// The bar: a widget accessible (focus, place among its siblings come from
// GTK) whose children are the fields.

struct PlimStatusBar {
    // The parent instance must be the first member: GObject casts the same pointer to the type and
    // to its ancestors. The C++ state lives apart, in the private data.
    GtkWidgetAccessible parent;
};
struct PlimStatusBarClass {
    GtkWidgetAccessibleClass parent_class;
};

// Lives in the GObject's private memory, which is raw storage to C++: plim_status_bar_init
// constructs it in place and BarFinalize destroys it by hand. A member added here needs nothing
// more than its own constructor and destructor.
struct BarState {
    // Turns null by itself when the wxStatusBar is destroyed, so an accessible object still held
    // by someone else reads no dead window.
    wxWeakRef<wxStatusBar> bar;
    // One a field, made as the fields are; each holds the bar as its parent.
    std::vector<AtkObject*> fields;
    // Null once the bar's object is gone: the idle handler then does nothing.
    std::shared_ptr<AtkObject*> link = std::make_shared<AtkObject*>(nullptr);
};

using PlimStatusBarPrivate = BarState;
// G_ADD_PRIVATE takes its size from the name PlimStatusBarPrivate, which is why BarState has that
// alias.
G_DEFINE_TYPE_WITH_CODE(PlimStatusBar, plim_status_bar, GTK_TYPE_WIDGET_ACCESSIBLE, G_ADD_PRIVATE(PlimStatusBar))

BarState& BarOf(AtkObject* bar) {
    return *static_cast<BarState*>(plim_status_bar_get_instance_private(reinterpret_cast<PlimStatusBar*>(bar)));
}

// ---------------------------------------------------------------------------
// A field: its text, read from the bar.

struct PlimStatusField {
    AtkObject parent;
};
struct PlimStatusFieldClass {
    AtkObjectClass parent_class;
};

// Constructed and destroyed by hand in private memory, as BarState is.
struct FieldState {
    // Counted from 0, and equal to the place in BarState::fields, since fields are added and
    // removed only at the end.
    int field = 0;
    // Set once by DropField and never taken back. A reader may keep its reference longer than the
    // bar keeps the field, and must then get empty text and the defunct state.
    bool gone = false;
    // get_name returns a pointer the caller does not free, so the characters must stay somewhere:
    // they hold until the next get_name on this field.
    std::string name;       // what get_name last handed out
    std::string announced;  // what a screen reader was last told
};

using PlimStatusFieldPrivate = FieldState;
// Declared ahead because the type macro below names both functions, while their bodies need
// functions that come later.
void FieldTextInit(AtkTextIface* iface);
void FieldComponentInit(AtkComponentIface* iface);
G_DEFINE_TYPE_WITH_CODE(PlimStatusField, plim_status_field, ATK_TYPE_OBJECT,
                        G_ADD_PRIVATE(PlimStatusField) G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, FieldTextInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, FieldComponentInit))

FieldState& FieldOf(AtkObject* field) {
    return *static_cast<FieldState*>(plim_status_field_get_instance_private(reinterpret_cast<PlimStatusField*>(field)));
}

// Goes through the ATK parent instead of a pointer of its own. Null when there is no parent, when
// the parent is of another type or when the wxStatusBar is gone; callers check for it.
wxStatusBar* StatusBarOf(AtkObject* field) {
    AtkObject* bar = atk_object_get_parent(field);
    if (bar == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(bar, plim_status_bar_get_type())) return nullptr;
    return BarOf(bar).bar.get();
}

// The field's whole text now; empty once the field is gone.
std::string CurrentText(AtkObject* field) {
    const FieldState& state = FieldOf(field);
    const wxStatusBar* bar = StatusBarOf(field);
    // The index is checked against the bar's present count because the bar may have lost fields
    // before the next Announce drops their objects.
    if (state.gone || bar == nullptr || state.field >= bar->GetFieldsCount()) return std::string();
    return Utf8(bar->GetStatusText(state.field));
}

// The returned reference belongs to the caller, which puts it into BarState::fields. `index` must
// be the place it gets there.
AtkObject* NewField(AtkObject* bar, int index) {
    auto* field = ATK_OBJECT(g_object_new(plim_status_field_get_type(), nullptr));
    FieldOf(field).field = index;
    // Comes before the text is read below: CurrentText finds the bar through this parent. The
    // field also takes a reference to the bar here, so the two hold each other until DropField
    // lets the field go.
    atk_object_set_parent(field, bar);
    atk_object_set_role(field, ATK_ROLE_LABEL);
    // The text at birth counts as told, so that the next Announce reports no change for a field
    // that has just been added.
    FieldOf(field).announced = CurrentText(field);
    return field;
}

// Gives up the reference held in BarState::fields, so the caller must take the field out of that
// vector. `gone` is set before the signal: a listener that asks back at once finds the field
// defunct already.
void DropField(AtkObject* field) {
    FieldOf(field).gone = true;
    atk_object_notify_state_change(field, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(field);
}

// Tells a screen reader what changed since it was last told: fields come or
// gone, their texts.
void Announce(AtkObject* bar) {
    // Compares the bar as it is now with what was last told, so several changes between two idle
    // events become one announcement, and a text that changed and changed back none.
    BarState& state = BarOf(bar);
    const wxStatusBar* status = state.bar.get();
    if (status == nullptr) return;
    // The lower bound of 0 keeps a negative count from becoming a huge unsigned one.
    const auto count = static_cast<std::size_t>(std::max(0, status->GetFieldsCount()));
    while (state.fields.size() > count) {
        AtkObject* field = state.fields.back();
        state.fields.pop_back();
        // The field is already out of the vector, so its size is the index the field had: going
        // from 3 fields to 2, the signal carries 2. DropField follows the signal, which still
        // needs a live object.
        g_signal_emit_by_name(bar, "children-changed::remove", static_cast<guint>(state.fields.size()), field);
        DropField(field);
    }
    while (state.fields.size() < count) {
        state.fields.push_back(NewField(bar, static_cast<int>(state.fields.size())));
        // Sent after the field is in the vector, so a listener can fetch it at once. Going from 2
        // fields to 3, the new one has index 2.
        g_signal_emit_by_name(bar, "children-changed::add", static_cast<guint>(state.fields.size() - 1),
                              state.fields.back());
    }
    for (AtkObject* field : state.fields) {
        FieldState& place = FieldOf(field);
        std::string text = CurrentText(field);
        if (text == place.announced) continue;
        // ATK counts characters, not bytes: "Zürich" is 7 bytes but 6 characters. The old length
        // must be taken before the old text is overwritten below.
        const auto before = static_cast<gint>(g_utf8_strlen(place.announced.c_str(), -1));
        place.announced = std::move(text);
        // The whole text is replaced, with position and length in each signal: from "Ready" to
        // "Scanning" it is a delete of 0, 5 and then an insert of 0, 8.
        g_signal_emit_by_name(field, "text-changed::delete", 0, before);
        g_signal_emit_by_name(field, "text-changed::insert", 0,
                              static_cast<gint>(g_utf8_strlen(place.announced.c_str(), -1)));
        // The name is worked out in FieldName and never set through ATK, so nobody else would tell
        // listeners that it changed.
        g_object_notify(G_OBJECT(field), "accessible-name");
    }
}

// --- AtkObject of the bar ---------------------------------------------------------

gint BarChildCount(AtkObject* bar) { return static_cast<gint>(BarOf(bar).fields.size()); }

// The caller gets a reference of its own to release, as ref_child requires; an index out of range
// gives null.
AtkObject* BarRefChild(AtkObject* bar, gint index) {
    const auto& fields = BarOf(bar).fields;
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) return nullptr;
    return ATK_OBJECT(g_object_ref(fields[static_cast<std::size_t>(index)]));
}

// Runs when the widget lets go of this object (OnWidgetDestroyed in accessible_object_gtk.cpp).
// Clearing the link first stops the idle handler from announcing; dropping the fields ends the
// mutual references between them and the bar.
void BarWidgetUnset(GtkAccessible* accessible) {
    BarState& state = BarOf(ATK_OBJECT(accessible));
    *state.link = nullptr;
    for (AtkObject* field : state.fields) DropField(field);
    state.fields.clear();
    GTK_ACCESSIBLE_CLASS(plim_status_bar_parent_class)->widget_unset(accessible);
}

void BarFinalize(GObject* object) {
    BarState& state = BarOf(ATK_OBJECT(object));
    for (AtkObject* field : state.fields) DropField(field);
    // Before the parent's finalize, after which the private memory must no longer be touched.
    state.~BarState();
    G_OBJECT_CLASS(plim_status_bar_parent_class)->finalize(object);
}

void plim_status_bar_init(PlimStatusBar* bar) { new (plim_status_bar_get_instance_private(bar)) BarState(); }

void plim_status_bar_class_init(PlimStatusBarClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = BarFinalize;
    ATK_OBJECT_CLASS(klass)->get_n_children = BarChildCount;
    ATK_OBJECT_CLASS(klass)->ref_child = BarRefChild;
    GTK_ACCESSIBLE_CLASS(klass)->widget_unset = BarWidgetUnset;
}

// --- AtkObject of a field ------------------------------------------------------------

const gchar* FieldName(AtkObject* field) {
    FieldState& state = FieldOf(field);
    state.name = CurrentText(field);
    return state.name.c_str();
}

// -1 is ATK's answer for an object that is no longer among its parent's children.
gint FieldIndexInParent(AtkObject* field) {
    const FieldState& state = FieldOf(field);
    return state.gone ? -1 : state.field;
}

// Builds a new set, which the caller owns. A defunct field has that state alone; a live one is
// always visible, but showing only while the bar and its parents are shown.
AtkStateSet* FieldRefStateSet(AtkObject* field) {
    AtkStateSet* states = atk_state_set_new();
    const wxStatusBar* bar = StatusBarOf(field);
    if (FieldOf(field).gone || bar == nullptr) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    if (bar->IsShownOnScreen()) atk_state_set_add_state(states, ATK_STATE_SHOWING);
    return states;
}

void plim_status_field_init(PlimStatusField* field) {
    new (plim_status_field_get_instance_private(field)) FieldState();
}

void FieldFinalize(GObject* object) {
    FieldOf(ATK_OBJECT(object)).~FieldState();
    G_OBJECT_CLASS(plim_status_field_parent_class)->finalize(object);
}

void plim_status_field_class_init(PlimStatusFieldClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = FieldFinalize;
    ATK_OBJECT_CLASS(klass)->get_name = FieldName;
    ATK_OBJECT_CLASS(klass)->get_index_in_parent = FieldIndexInParent;
    ATK_OBJECT_CLASS(klass)->ref_state_set = FieldRefStateSet;
}

// --- AtkText: the field's one line --------------------------------------------------------

gchar* FieldText(AtkText* text, gint start, gint end) {
    // A negative `end` means the end of the text. `end` is limited first, since `start` is then
    // held between 0 and it: for "Ready", 1 to -1 gives "eady", and 9 to -1 gives an empty string.
    // The caller frees the result.
    const std::string whole = CurrentText(ATK_OBJECT(text));
    const glong length = g_utf8_strlen(whole.c_str(), -1);
    if (end < 0 || end > length) end = static_cast<gint>(length);
    start = std::clamp<gint>(start, 0, end);
    return g_utf8_substring(whole.c_str(), start, end);
}

gint FieldCharacterCount(AtkText* text) {
    return static_cast<gint>(g_utf8_strlen(CurrentText(ATK_OBJECT(text)).c_str(), -1));
}

gint FieldCaretOffset(AtkText*) { return 0; }

gunichar FieldCharacterAt(AtkText* text, gint offset) {
    const std::string whole = CurrentText(ATK_OBJECT(text));
    // g_utf8_offset_to_pointer does not check its offset, so the range is checked here; the offset
    // just past the last character gives 0 too.
    if (offset < 0 || offset >= g_utf8_strlen(whole.c_str(), -1)) return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(whole.c_str(), offset));
}

// A field holds one line: a character is a character, any larger piece the
// whole text.
gchar* FieldPiece(AtkText* text, gint offset, bool character, gint* start, gint* end) {
    // For "Ready", the character at 4 is "y" with the range 4 to 5, and offset 5 gives an empty
    // piece from 5 to 5. Any other unit gives 0 to 5, whatever the offset.
    const gint length = FieldCharacterCount(text);
    if (character) {
        *start = std::clamp<gint>(offset, 0, length);
        *end = std::min<gint>(*start + 1, length);
    } else {
        *start = 0;
        *end = length;
    }
    return FieldText(text, *start, *end);
}

gchar* FieldStringAt(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
    return FieldPiece(text, offset, granularity == ATK_TEXT_GRANULARITY_CHAR, start, end);
}

// The older ATK call for the same question as FieldStringAt; both end in FieldPiece and so agree.
gchar* FieldTextAt(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return FieldPiece(text, offset, boundary == ATK_TEXT_BOUNDARY_CHAR, start, end);
}

void FieldTextInit(AtkTextIface* iface) {
    iface->get_text = FieldText;
    iface->get_character_count = FieldCharacterCount;
    iface->get_caret_offset = FieldCaretOffset;
    iface->get_character_at_offset = FieldCharacterAt;
    iface->get_string_at_offset = FieldStringAt;
    iface->get_text_at_offset = FieldTextAt;
}

// --- AtkComponent: where the field is drawn -------------------------------------------------

void FieldExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
    *x = *y = *width = *height = -1;
    AtkObject* field = ATK_OBJECT(component);
    const wxStatusBar* bar = StatusBarOf(field);
    wxRect rect;
    // Leaves all four values at -1, which says that the field has no place on screen.
    if (bar == nullptr || FieldOf(field).gone || !bar->GetFieldRect(FieldOf(field).field, rect)) return;
    // GetFieldRect counts from the bar's client area, so the position is first brought to the
    // screen and then, where asked, made relative: a field at 300, 900 in a bar at 100, 890 lies
    // at 200, 10 in its parent.
    wxPoint origin = bar->ClientToScreen(rect.GetPosition());
    if (coords != ATK_XY_SCREEN) {
        // Relative to the bar's own object for the parent, else to the
        // top-level window's drawing area, as GTK counts.
        gint left = 0;
        gint upper = 0;
        if (coords == ATK_XY_PARENT) {
            atk_component_get_extents(ATK_COMPONENT(atk_object_get_parent(field)), &left, &upper, nullptr, nullptr,
                                      ATK_XY_SCREEN);
        } else if (GtkWidget* top = gtk_widget_get_toplevel(bar->m_widget)) {
            if (GdkWindow* window = gtk_widget_get_window(top)) gdk_window_get_origin(window, &left, &upper);
        }
        origin -= wxPoint(left, upper);
    }
    *x = origin.x;
    *y = origin.y;
    *width = rect.width;
    *height = rect.height;
}

void FieldComponentInit(AtkComponentIface* iface) { iface->get_extents = FieldExtents; }

}  // namespace

void MakeStatusAccessible(wxStatusBar& bar) {
    // The maker below is kept with the GTK widget and may run much later, so it holds the bar
    // weakly.
    const wxWeakRef<wxStatusBar> source(&bar);
    ReplaceAccessible(bar.m_widget, [source](GtkWidget* widget) {
        wxStatusBar* status = source.get();
        // Null leaves the widget to GTK. The cast gives both returns of the lambda the same type,
        // without which its return type could not be deduced.
        if (status == nullptr) return static_cast<AtkObject*>(nullptr);
        // As GTK makes a widget's accessible object.
        AtkObject* object = ATK_OBJECT(g_object_new(plim_status_bar_get_type(), "widget", widget, nullptr));
        BarState& state = BarOf(object);
        // Must be set before the fields are made: NewField reads their texts through it.
        state.bar = status;
        atk_object_initialize(object, widget);
        atk_object_set_role(object, ATK_ROLE_STATUSBAR);
        *state.link = object;
        for (int field = 0; field < status->GetFieldsCount(); ++field) state.fields.push_back(NewField(object, field));
        // The handler stays bound to the bar and may outlive the accessible object. The weak
        // pointer fails once BarState is destroyed; the null inside it covers the time between the
        // widget's end and that.
        const std::weak_ptr<AtkObject*> link = state.link;
        status->Bind(wxEVT_IDLE, [link](wxIdleEvent& event) {
            if (const auto held = link.lock(); held && *held != nullptr) Announce(*held);
            // Lets the other idle handlers have the event as well.
            event.Skip();
        });
        return object;
    });
}

}  // namespace plim
