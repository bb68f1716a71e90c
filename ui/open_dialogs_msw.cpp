// Windows: every dialog the program opens modally runs the library's own loop.
// (The system's message box is ended by the system itself when the session
// ends; no signal reaches a window program there.)
#include <wx/dialog.h>

#include "ui/open_dialogs.h"

namespace plim {

void EndAsCancelled(wxDialog& dialog) {
    if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
}

}  // namespace plim
