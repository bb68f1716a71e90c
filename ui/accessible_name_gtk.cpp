#include "ui/accessible_name.h"

#include <gtk/gtk.h>

#include <utility>

#include <wx/listctrl.h>
#include <wx/window.h>

#include "ui/accessible_list.h"

namespace plim {

void SetAccessibleName(const wxWindow& window, const wxString& name) {
    const wxScopedCharBuffer text = name.utf8_str();
    for (GtkWidget* widget : {window.m_widget, window.m_wxwindow}) {
        if (widget == nullptr) continue;
        if (AtkObject* accessible = gtk_widget_get_accessible(widget)) atk_object_set_name(accessible, text.data());
    }
}

void SetAccessibleNotice(const wxWindow& window, const wxString& text) {
    SetAccessibleName(window, text);
    if (AtkObject* accessible = gtk_widget_get_accessible(window.m_widget)) {
        atk_object_set_role(accessible, ATK_ROLE_INFO_BAR);
    }
}

void SetAccessibleDialog(const wxWindow& dialog, const wxString& text) {
    // The library's dialogs are plain GTK windows, which are frames to ATK.
    if (AtkObject* accessible = gtk_widget_get_accessible(dialog.m_widget)) {
        atk_object_set_role(accessible, ATK_ROLE_DIALOG);
        atk_object_set_description(accessible, text.utf8_str().data());
    }
}

void SetAccessibleListName(wxListCtrl& list, const wxString& name, const wxString& headings, RowDescriber describe_row) {
    SetAccessibleName(list, name);
    // The generic list's children: the rows' window, whose table of cells is
    // made only when asked for, and, in report view with a header, the
    // headings' window.
    const wxWindow* rows = list.GetTargetWindow();
    for (const wxWindow* child : list.GetChildren()) {
        if (child != rows && !headings.empty()) SetAccessibleName(*child, headings);
    }
    MakeListAccessible(list, name, std::move(describe_row));
}

}  // namespace plim
