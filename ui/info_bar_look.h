// How the bar above the device list looks: as the system's own information
// bar for a message of its kind, following the theme.
#pragma once

#include <wx/colour.h>

#include "model/status_message.h"

namespace plim {

struct InfoBarLook {
    wxColour background;
    wxColour text;
    // The line under the bar; the background's colour where there is none.
    wxColour border;
};

// On GTK the colours the theme gives its information bar (GtkInfoBar) of
// the message type for `kind`; on Windows, which has no such bar, the
// tooltip's, as Windows programs draw their information bars.
InfoBarLook InfoBarLookFor(StatusMessage::Kind kind);

}  // namespace plim
