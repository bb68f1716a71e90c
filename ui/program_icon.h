// The program's icon, for every window of its own: on Windows every size
// of the icon "plimdisc" in the program's resources (16, 32, 48 and 256
// pixels), elsewhere its 32-pixel image.
#pragma once

#include <wx/iconbndl.h>

namespace plim {

wxIconBundle ProgramIcons();

}  // namespace plim
