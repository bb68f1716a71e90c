#include "tools/discover/translated.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include <wx/log.h>
#include <wx/translation.h>

#include "discovery/platform.h"

namespace plim::cli {
namespace {

constexpr const char* MESSAGE_CATALOGUE = "plim-discoverer";

// The catalogues in FOLDER/LANG/LC_MESSAGES/plim-discoverer.mo of the given
// folders. (The library's own loader looks for them through an application
// object, which this program has none of.)
class CatalogueFolders : public wxTranslationsLoader {
public:
    explicit CatalogueFolders(std::vector<std::filesystem::path> folders) : m_folders(std::move(folders)) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& language) override {
        for (const auto& folder : m_folders) {
            const auto file = folder / language.utf8_string() / "LC_MESSAGES" / (domain.utf8_string() + ".mo");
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
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                std::error_code unreadable;
                const auto file = entry.path() / "LC_MESSAGES" / (domain.utf8_string() + ".mo");
                const wxString language(entry.path().filename().wstring());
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
    const std::filesystem::path folder = ProgramFolder();
    std::vector<std::filesystem::path> folders;
    if (!folder.empty()) {
        // Installed in PREFIX/bin; in a build tree two levels below its top;
        // on Windows the catalogues lie beside the program.
        folders = {folder / ".." / "share" / "locale", folder / ".." / ".." / "locale", folder};
    }
    auto translations = std::make_unique<wxTranslations>();
    translations->SetLoader(new CatalogueFolders(std::move(folders)));  // the translations own it
    translations->AddCatalog(MESSAGE_CATALOGUE);
    wxTranslations::Set(translations.release());  // the library owns it from here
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
