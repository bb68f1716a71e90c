// GTK: the library's message box runs gtk_dialog_run, a loop the library does
// not know as modal; a response ends it, as a click on its Cancel would.
#include <gtk/gtk.h>

#include <wx/dialog.h>

#include "ui/open_dialogs.h"

namespace plim {

void EndAsCancelled(wxDialog& dialog) {
    if (dialog.IsModal()) {
        dialog.EndModal(wxID_CANCEL);
        return;
    }
    auto* widget = static_cast<GtkWidget*>(dialog.GetHandle());
    if (widget != nullptr && GTK_IS_DIALOG(widget)) gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
}

}  // namespace plim
