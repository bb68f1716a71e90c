#include "ui/translations.h"

#include <wx/log.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

#include "language/catalogues.h"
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
    wxTranslations::Set(MakeTranslations(LibraryTexts::TRANSLATED).release());  // the library owns it from here
    UseTranslator({TextFromCatalogue, PluralFromCatalogue});
}

}  // namespace plim
