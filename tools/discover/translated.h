// plim-discover's messages in the user's language, from the catalogue the
// windows use ("plim-discoverer"), through gettext (no wxWidgets here).
// Machine output (--json, --csv) and anything on the wire stay as they are.
#pragma once

namespace plim::cli {

// Takes the language from the environment (LANG, LC_ALL, LC_MESSAGES,
// LANGUAGE) for messages only (written in UTF-8), so that numbers and the
// parsing of arguments never depend on it. The
// catalogue comes from the install prefix's share/locale, or from a build
// tree's locale/ folder. Call first thing in main.
void UseUserLanguage();

// The translation of `text`, or `text` itself.
const char* Translated(const char* text);

}  // namespace plim::cli
