// Windows: the tooltip's colours, as Windows' own information bars (the
// browsers', Explorer's) have them.
#include "ui/info_bar_look.h"

#include <wx/settings.h>

namespace plim {

InfoBarLook InfoBarLookFor(StatusMessage::Kind) {
    const wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK);
    return {background, wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT), background};
}

}  // namespace plim
