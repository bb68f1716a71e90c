#include "ui/accessible_name.h"

#include <gtk/gtk.h>

#include <wx/listctrl.h>
#include <wx/window.h>

namespace plim {

void SetAccessibleName(const wxWindow& window, const wxString& name) {
    const wxScopedCharBuffer text = name.utf8_str();
    for (GtkWidget* widget : {window.m_widget, window.m_wxwindow}) {
        if (widget == nullptr) continue;
        if (AtkObject* accessible = gtk_widget_get_accessible(widget)) atk_object_set_name(accessible, text.data());
    }
}

void SetAccessibleListName(const wxListCtrl& list, const wxString& name, const wxString& headings) {
    SetAccessibleName(list, name);
    const wxWindow* rows = list.GetTargetWindow();
    // The generic list's children: the rows' window and, in report view
    // with a header, the headings' window.
    for (const wxWindow* child : list.GetChildren()) {
        if (child == rows) {
            SetAccessibleName(*child, name);
        } else if (!headings.empty()) {
            SetAccessibleName(*child, headings);
        }
    }
}

}  // namespace plim
