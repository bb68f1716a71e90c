#include "ui/translations.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

#include "model/translatable.h"

namespace plim {
namespace {

std::string TextFromCatalogue(const char* text) { return wxGetTranslation(wxString::FromUTF8(text)).utf8_string(); }

std::string PluralFromCatalogue(const char* one, const char* many, std::uint64_t count) {
    // Every plural rule tells a huge count by its last digits.
    const auto n = static_cast<unsigned>(count <= 1000000 ? count : 1000000 + count % 1000000);
    return wxGetTranslation(wxString::FromUTF8(one), wxString::FromUTF8(many), n).utf8_string();
}

}  // namespace

void UseUserLanguage() {
    // A language without a locale of its own on this system is no error.
    wxLogNull quiet;
    wxUILocale::UseDefault();
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);  // the library owns it from here
    // Installed: PREFIX/share/locale, which the library looks in by itself.
    // From a build tree (make run): the catalogues built next to app/.
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(program.GetPath() + "/../locale");
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(program.GetPath() + "/../share/locale");
    translations->AddStdCatalog();
    translations->AddCatalog(MESSAGE_CATALOGUE);
    UseTranslator({TextFromCatalogue, PluralFromCatalogue});
}

}  // namespace plim
