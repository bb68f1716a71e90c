// plim-discover's messages in the user's language, from the catalogue the
// windows use ("plim-discoverer"), read with the base library of wxWidgets
// (no windows, no application object). Machine output (--json, --csv) and
// anything on the wire stay as they are.
#pragma once

#include <cstdio>
#include <string>

#include "model/translatable.h"  // TranslatedLater

namespace plim::cli {

// Takes the user's language (on Linux from LC_ALL, LC_MESSAGES, LANG and
// LANGUAGE; on Windows the display language) for messages only (written in
// UTF-8), so that numbers and the parsing of arguments never depend on it.
// The catalogue comes from the install prefix's share/locale, a build
// tree's locale/ folder, or the program's own folder (Windows). Call first
// thing in main.
void UseUserLanguage();

// The translation of `text`, or `text` itself.
const char* Translated(const char* text);

// The translation of `one` or `many`, whichever the language uses for `count`.
const char* TranslatedPlural(const char* one, const char* many, unsigned long count);


// `format` (a translated text whose %s, or %1$s, %2$s ... where a language
// wants another order, take the `texts` in turn) filled in.
template <typename... Texts>
std::string Formatted(const char* format, const Texts&... texts) {
    const int length = std::snprintf(nullptr, 0, format, std::string(texts).c_str()...);
    if (length < 0) return format;
    std::string result(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(result.data(), result.size(), format, std::string(texts).c_str()...);
    result.resize(static_cast<std::size_t>(length));
    return result;
}

}  // namespace plim::cli
