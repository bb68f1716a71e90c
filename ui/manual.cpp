#include "ui/manual.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "discovery/platform.h"
#include "language/catalogues.h"

namespace plim {
namespace {

constexpr const char* MANUAL_FILE = "manual.html";
constexpr const char* FALLBACK_LANGUAGE = "en";

// The sections with a button of their own in the message bar.
struct LabelledSection {
    const char* section;
    const char* button;  // untranslated, for wxGetTranslation
};
constexpr LabelledSection LABELLED_SECTIONS[] = {
    // TRANSLATORS: a button of the message bar that opens the manual's section on firewalls.
    {manual_section::FIREWALL_LINUX, wxTRANSLATE("&Firewall help")},
    {manual_section::FIREWALL_WINDOWS, wxTRANSLATE("&Firewall help")},
    // TRANSLATORS: a button of the message bar that opens the manual's section "Many devices".
    {manual_section::MANY_DEVICES, wxTRANSLATE("Help on &many devices")},
};

// Where the manual's language folders may lie, in the order they are
// tried: where it is installed on this system (on Linux the package's doc
// folder, PREFIX/bin and PREFIX/share/doc; on Windows beside the program),
// then this program's build tree.
std::vector<std::filesystem::path> ManualFolders() {
    std::vector<std::filesystem::path> folders;
    const std::filesystem::path program = ProgramFolder();
    if (!program.empty()) {
        folders.push_back(ThisSystem() == System::WINDOWS
                              ? program / "manual"
                              : (program / ".." / "share" / "doc" / "plim-discoverer" / "manual").lexically_normal());
    }
#ifdef PLIM_BUILD_MANUAL_FOLDER
    folders.emplace_back(PLIM_BUILD_MANUAL_FOLDER);
#endif
    return folders;
}

std::string PageFile(const std::string& section) { return section.empty() ? MANUAL_FILE : section + ".html"; }

bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

wxString TextOf(const std::filesystem::path& path) { return wxString(path.wstring()); }

}  // namespace

std::string ManualLanguage() {
    wxTranslations* translations = wxTranslations::Get();
    if (translations == nullptr || !translations->IsLoaded(MESSAGE_CATALOGUE)) return FALLBACK_LANGUAGE;
    // "de_DE", "de_AT@euro": the manual's folders are named by language only.
    std::string language =
        translations->GetBestTranslation(MESSAGE_CATALOGUE, FALLBACK_LANGUAGE).BeforeFirst('_').BeforeFirst('@').utf8_string();
    if (language.empty()) return FALLBACK_LANGUAGE;
    for (const std::filesystem::path& folder : ManualFolders()) {
        if (IsFile(folder / language / MANUAL_FILE)) return language;
    }
    return FALLBACK_LANGUAGE;
}

wxString ManualPage(const std::string& section) {
    const std::string language = ManualLanguage();
    for (const std::filesystem::path& folder : ManualFolders()) {
        const std::filesystem::path page = folder / language / PageFile(section);
        if (IsFile(page)) return TextOf(std::filesystem::absolute(page));
    }
    return wxString();
}

bool OpenManual(wxWindow* parent, const std::string& section) {
    const wxString page = ManualPage(section);
    if (page.empty()) {
        const std::vector<std::filesystem::path> folders = ManualFolders();
        const std::filesystem::path expected =
            (folders.empty() ? std::filesystem::path("manual") : folders.front()) / ManualLanguage() / PageFile(section);
        wxMessageBox(wxString::Format(_("The manual is not installed: %s is missing."), TextOf(expected)),
                     _("Manual"), wxOK | wxICON_WARNING, parent);
        return false;
    }
    bool opened = false;
    {
        // The library's own complaint comes in a box titled as an error of
        // the program; the message below says what to do.
        wxLogNull quiet;
        opened = wxLaunchDefaultBrowser(wxFileName::FileNameToURL(page));
    }
    if (!opened) {
        wxMessageBox(wxString::Format(_("No web browser could be started to show the manual. Open this file in "
                                        "one:\n\n%s"),
                                      page),
                     _("Manual"), wxOK | wxICON_INFORMATION, parent);
    }
    return opened;
}

wxString ManualButtonLabel(const std::string& section) {
    for (const LabelledSection& labelled : LABELLED_SECTIONS) {
        if (section == labelled.section) return wxGetTranslation(labelled.button);
    }
    return _("&Manual");
}

}  // namespace plim
