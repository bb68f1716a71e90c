/*
 * Gives a program its translated texts by building a wxTranslations object around a loader of its
 * own. MakeTranslations turns the running program's folder into an ordered list of search folders
 * and hands that list to the loader. The translations then ask the loader for a file whenever a
 * catalogue is added, so the loader has to be set first.
 */
#include "language/catalogues.h"

#include <string>
#include <system_error>
#include <utility>

#include <wx/translation.h>
#include <wx/utils.h>

#include "discovery/platform.h"

namespace plim {
namespace {

// The catalogues in FOLDER/LANG/LC_MESSAGES/DOMAIN.mo of the given folders.
// The library's own loader looks for them through an application object,
// which plim-discover has none of, and the window's command line is read
// before there is one.
class CatalogueLoader : public wxTranslationsLoader {
public:
    explicit CatalogueLoader(std::vector<std::filesystem::path> folders) : m_folders(std::move(folders)) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& language) override {
        // The first folder that holds the file decides; later folders are not looked at, so the
        // order of the list is the order of preference.
        for (const auto& folder : m_folders) {
            const auto file = folder / language.utf8_string() / "LC_MESSAGES" / (domain.utf8_string() + ".mo");
            // With an error code given, a missing or unreadable folder counts as "no such file"
            // instead of throwing.
            std::error_code error;
            if (std::filesystem::is_regular_file(file, error)) {
                return wxMsgCatalog::CreateFromFile(file.wstring(), domain);
            }
        }
        return nullptr;
    }

    wxArrayString GetAvailableTranslations(const wxString& domain) const override {
        wxArrayString languages;
        for (const auto& folder : m_folders) {
            std::error_code error;
            // A folder that cannot be opened gives an empty iteration, so the search goes on with
            // the next one.
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                std::error_code unreadable;
                const auto file = entry.path() / "LC_MESSAGES" / (domain.utf8_string() + ".mo");
                const wxString language(entry.path().filename().wstring());
                // The same language may lie in several folders but is listed once.
                if (std::filesystem::is_regular_file(file, unreadable) && languages.Index(language) == wxNOT_FOUND) {
                    languages.Add(language);
                }
            }
        }
        return languages;
    }

private:
    std::vector<std::filesystem::path> m_folders;
};

}  // namespace

std::vector<std::filesystem::path> CatalogueFolders(const std::filesystem::path& program_folder) {
    std::vector<std::filesystem::path> folders;
    // An empty path would turn these entries into relative ones, searched from the current
    // directory.
    if (!program_folder.empty()) {
        folders = {program_folder / ".." / "share" / "locale", program_folder / ".." / "locale",
                   program_folder / ".." / ".." / "locale", program_folder};
    }
    const wxString library_prefix = wxGetInstallPrefix();
    if (!library_prefix.empty()) folders.push_back(std::filesystem::path(library_prefix.wc_str()) / "share" / "locale");
    return folders;
}

std::unique_ptr<wxTranslations> MakeTranslations(LibraryTexts library) {
    auto translations = std::make_unique<wxTranslations>();
    translations->SetLoader(new CatalogueLoader(CatalogueFolders(ProgramFolder())));  // the translations own it
    if (library == LibraryTexts::TRANSLATED) translations->AddStdCatalog();
    translations->AddCatalog(MESSAGE_CATALOGUE);
    return translations;
}

}  // namespace plim
