// The user's language for the windows: the library's locale and catalogues
// (its own, "wxstd", for its buttons and messages, and the program's).
#pragma once

namespace plim {

// Takes the language from the environment (LANG, LC_ALL, LC_MESSAGES,
// LANGUAGE) and loads the catalogues for it where CatalogueFolders() says.
// Call once, after the library has started and before the first window.
// Without a catalogue for the language, texts stay English.
void UseUserLanguage();

}  // namespace plim
