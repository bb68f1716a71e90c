#include "ui/manual.h"

#include <vector>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/utils.h>

namespace plim {
namespace {

constexpr const char* MANUAL_FILE = "manual.html";

// The pages resources/doc/make-manual writes beside the manual, named by
// their anchors.
constexpr ManualSection SECTIONS[] = {
    // TRANSLATORS: a button of the message bar that opens the manual's section "Firewall".
    {"Firewall", "firewall", wxTRANSLATE("&Firewall help")},
    // TRANSLATORS: a button of the message bar that opens the manual's section "Many devices".
    {"Many devices", "many-devices", wxTRANSLATE("Help on &many devices")},
};

wxString PageFile(const ManualSection* section) {
    return section == nullptr ? wxString(MANUAL_FILE) : wxString(section->anchor) + ".html";
}

// Where the package puts it, beside the folder of the program: PREFIX/bin
// and PREFIX/share/doc (the library's install prefix is known on Unix only).
wxString InstalledFolder() {
    wxFileName folder = wxFileName::DirName(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() +
                                            "/../share/doc/plim-discoverer");
    folder.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return folder.GetPathWithSep();
}

}  // namespace

const ManualSection* SectionWithAnchor(const std::string& anchor) {
    // Both firewalls are one section of today's manual.
    const std::string page = anchor.rfind("firewall-", 0) == 0 ? "firewall" : anchor;
    for (const ManualSection& section : SECTIONS) {
        if (page == section.anchor) return &section;
    }
    return nullptr;
}

wxString ManualPage(const ManualSection* section) {
    std::vector<wxString> folders = {InstalledFolder(),
                                     wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPathWithSep()};
#ifdef PLIM_BUILD_MANUAL
    folders.push_back(wxFileName(PLIM_BUILD_MANUAL).GetPathWithSep());
#endif
    for (const wxString& folder : folders) {
        if (wxFileName::FileExists(folder + PageFile(section))) return folder + PageFile(section);
    }
    return wxString();
}

bool OpenManual(wxWindow* parent, const ManualSection* section) {
    const wxString page = ManualPage(section);
    if (page.empty()) {
        wxMessageBox(wxString::Format(_("The manual is not installed: %s is missing."),
                                      InstalledFolder() + PageFile(section)),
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

}  // namespace plim
