#include "ui/translations.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

namespace plim {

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
}

}  // namespace plim
