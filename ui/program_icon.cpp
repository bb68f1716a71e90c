#include "ui/program_icon.h"

#include <wx/icon.h>

// In the program's resources where the system has them (Windows), else the
// image itself.
#ifndef wxHAS_IMAGES_IN_RESOURCES
#include "plimdisc.xpm"
#endif

namespace plim {

wxIconBundle ProgramIcons() {
#ifdef wxHAS_IMAGES_IN_RESOURCES
    return wxIconBundle("plimdisc", nullptr);
#else
    return wxIconBundle(wxIcon(plimdisc_xpm));
#endif
}

}  // namespace plim
