#include "tools/discover/translated.h"

#include <mutex>
#include <unordered_set>

#include <wx/log.h>
#include <wx/translation.h>

#include "discovery/platform.h"
#include "language/catalogues.h"

namespace plim::cli {
namespace {

// The UTF-8 form of each translation handed out, kept for as long as the
// program runs (Translated returns a pointer into it).
std::mutex g_kept_mutex;
std::unordered_set<std::string> g_kept;

const char* Kept(const char* text, const wxString* translation) {
    if (translation == nullptr) return text;
    const std::lock_guard lock(g_kept_mutex);
    return g_kept.insert(translation->utf8_string()).first->c_str();
}

std::string TextFromCatalogue(const char* text) { return Translated(text); }

std::string PluralFromCatalogue(const char* one, const char* many, std::uint64_t count) {
    // Every plural rule tells a huge count by its last digits.
    return TranslatedPlural(one, many, static_cast<unsigned long>(count <= 1000000 ? count : 1000000 + count % 1000000));
}

}  // namespace

void UseUserLanguage() {
    UseUserLanguageForErrorTexts();
    // A language without a catalogue is no error.
    wxLogNull quiet;
    wxTranslations::Set(MakeTranslations(LibraryTexts::LEFT_OUT).release());  // the library owns it from here
    // The model's texts with numbers in them, as the setup values' check says them.
    UseTranslator({TextFromCatalogue, PluralFromCatalogue});
}

const char* Translated(const char* text) {
    const wxTranslations* translations = wxTranslations::Get();
    return translations ? Kept(text, translations->GetTranslatedString(wxString::FromUTF8(text), MESSAGE_CATALOGUE))
                        : text;
}

const char* TranslatedPlural(const char* one, const char* many, unsigned long count) {
    const wxTranslations* translations = wxTranslations::Get();
    const char* untranslated = count == 1 ? one : many;
    return translations ? Kept(untranslated, translations->GetTranslatedString(
                                                 wxString::FromUTF8(one), static_cast<unsigned>(count),
                                                 MESSAGE_CATALOGUE))
                        : untranslated;
}

}  // namespace plim::cli
