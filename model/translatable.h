// Texts of the window-free code that the user reads: marked here for the
// message catalogue, translated where they are shown (the windows with
// wxGetTranslation, plim-discover with Translated), so that this code needs
// neither wxWidgets nor gettext.
#pragma once

namespace plim {

constexpr const char* TranslatedLater(const char* text) { return text; }

}  // namespace plim
