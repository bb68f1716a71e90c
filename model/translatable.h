// Texts of the window-free code that the user reads. Whole texts are marked
// with TranslatedLater and translated where they are shown (the windows with
// wxGetTranslation, plim-discover with Translated). Texts with numbers or
// names in them are translated here, through the translator the program
// installs at start, so that this code needs neither wxWidgets nor gettext;
// without one they stay English.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace plim {

constexpr const char* TranslatedLater(const char* text) { return text; }

// The running program's catalogue; both return UTF-8.
struct Translator {
    std::string (*text)(const char* text) = nullptr;
    std::string (*plural)(const char* one, const char* many, std::uint64_t count) = nullptr;
};
void UseTranslator(Translator translator);

// The translation of `text`, or `text` itself.
std::string TranslatedNow(const char* text);
// The translation of `one` or `many`, whichever the language uses for `count`.
std::string TranslatedNowPlural(const char* one, const char* many, std::uint64_t count);

// `format` with its "%s" filled in by `texts` in turn, or "%1$s", "%2$s" ...
// where a language wants another order; a text left out (a singular without
// its number) is no error. "%%" is a "%".
std::string FilledIn(const std::string& format, std::initializer_list<std::string> texts);

}  // namespace plim
