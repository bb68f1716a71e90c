#include "app/command_line.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <wx/cmdline.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "ui/translations.h"

namespace plim {
namespace {

// The catalogues in LOCALE/LANG/LC_MESSAGES/DOMAIN.mo of the given folders.
// The library's own loader finds them through the application object, which
// does not exist yet when the command line is answered.
class CatalogueFolders : public wxTranslationsLoader {
public:
    explicit CatalogueFolders(std::vector<std::filesystem::path> folders) : m_folders(std::move(folders)) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& language) override {
        for (const auto& folder : m_folders) {
            const auto file = folder / language.utf8_string() / "LC_MESSAGES" / (domain.utf8_string() + ".mo");
            std::error_code error;
            if (std::filesystem::is_regular_file(file, error)) {
                return wxMsgCatalog::CreateFromFile(wxString::FromUTF8(file.string()), domain);
            }
        }
        return nullptr;
    }

    wxArrayString GetAvailableTranslations(const wxString& domain) const override {
        wxArrayString languages;
        for (const auto& folder : m_folders) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                const auto file = entry.path() / "LC_MESSAGES" / (domain.utf8_string() + ".mo");
                const wxString language = wxString::FromUTF8(entry.path().filename().string());
                if (std::filesystem::is_regular_file(file, error) && languages.Index(language) == wxNOT_FOUND) {
                    languages.Add(language);
                }
            }
        }
        return languages;
    }

private:
    std::vector<std::filesystem::path> m_folders;
};

// The user's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) for the command
// line's texts, the program's and the library's, for as long as it lives:
// from PREFIX/share/locale of the installed program or the build tree's
// locale/ beside app/, and the library's own prefix.
class LanguageWithoutWindow {
public:
    LanguageWithoutWindow();
    ~LanguageWithoutWindow() { wxTranslations::Set(nullptr); }
    LanguageWithoutWindow(const LanguageWithoutWindow&) = delete;
    LanguageWithoutWindow& operator=(const LanguageWithoutWindow&) = delete;
};

LanguageWithoutWindow::LanguageWithoutWindow() {
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        folders.push_back(program.parent_path() / "../share/locale");
        folders.push_back(program.parent_path() / "../locale");
    }
    folders.emplace_back((wxGetInstallPrefix() + "/share/locale").utf8_string());
    auto translations = std::make_unique<wxTranslations>();
    translations->SetLoader(new CatalogueFolders(std::move(folders)));  // the translations own it
    translations->AddStdCatalog();
    translations->AddCatalog(MESSAGE_CATALOGUE);
    wxTranslations::Set(translations.release());  // the library owns it from here
}

}  // namespace

void DescribeCommandLine(wxCmdLineParser& parser) {
    parser.SetLogo(_("Plim/OS Discoverer finds the Plim/OS devices on the local network and changes their network "
                     "settings."));
    // The library's own two switches, in its own words and catalogue.
    parser.AddSwitch("h", "help", wxGetTranslation("show this help message"), wxCMD_LINE_OPTION_HELP);
    parser.AddSwitch("", "verbose", wxGetTranslation("generate verbose log messages"));
    parser.AddSwitch("", "version", _("show the version and the licence"));
}

const char* VersionText() {
    return "plim-discoverer (Plim/OS Discoverer) " PLIM_VERSION "\n"
           "Copyright (C) 2026 Velmor\n"
           "License MIT: <https://opensource.org/licenses/MIT>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::optional<int> AnswerWithoutWindow(int argc, char** argv, std::ostream& out) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0) break;
        if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
            const LanguageWithoutWindow language;
            wxCmdLineParser parser(argc > 0 ? 1 : 0, argv);
            DescribeCommandLine(parser);
            out << parser.GetUsageString().utf8_str();
            return 0;
        }
        if (std::strcmp(argument, "--version") == 0) {
            out << VersionText();
            return 0;
        }
    }
    return std::nullopt;
}

bool CommandLineIsValid(int argc, wxChar** argv) {
    const LanguageWithoutWindow language;
    wxCmdLineParser parser(argc, argv);
    DescribeCommandLine(parser);
    // Says what is wrong and shows the usage text, on stderr.
    return parser.Parse(true) == 0;
}

}  // namespace plim
