// Help, About: the program's name, version, purpose and licence, and who
// translated it into the user's language.
#pragma once

class wxWindow;

namespace plim {

void ShowAboutBox(wxWindow* parent);

}  // namespace plim
