/*
 * Hands a screen reader the names of windows and lists: on GTK through the ATK object of the
 * widget, elsewhere through the window's own name. A list takes its name first, then its children
 * get theirs through the same function.
 */
#include "ui/accessible_name.h"

#include <wx/listctrl.h>
#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace plim {

void SetAccessibleName(wxWindow& window, const wxString& name) {
#ifdef __WXGTK__
    const wxScopedCharBuffer text = name.utf8_str();
    for (GtkWidget* widget : {window.m_widget, window.m_wxwindow}) {
        // A control without a drawing area of its own may have no inner widget.
        if (widget == nullptr) continue;
        if (AtkObject* accessible = gtk_widget_get_accessible(widget)) atk_object_set_name(accessible, text.data());
    }
#else
    window.SetName(name);
#endif
}

void SetAccessibleListName(wxListCtrl& list, const wxString& name, const wxString& headings) {
    SetAccessibleName(list, name);
    wxWindow* rows = list.GetTargetWindow();
    // The generic list's children: the rows' window and, in report view
    // with a header, the headings' window.
    for (wxWindow* child : list.GetChildren()) {
        if (child == rows) {
            SetAccessibleName(*child, name);
        } else if (!headings.empty()) {
            SetAccessibleName(*child, headings);
        }
    }
}

}  // namespace plim
