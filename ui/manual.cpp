#include "ui/manual.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/utils.h>

namespace plim {
namespace {

constexpr const char* MANUAL_FILE = "manual.html";

wxString InstalledPlace() {
    return wxStandardPaths::Get().GetInstallPrefix() + "/share/doc/plim-discoverer/" + MANUAL_FILE;
}

}  // namespace

wxString ManualPage() {
    const wxString beside_program =
        wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPathWithSep() + MANUAL_FILE;
    for (const wxString& place : {InstalledPlace(), beside_program}) {
        if (wxFileName::FileExists(place)) return place;
    }
#ifdef PLIM_BUILD_MANUAL
    if (wxFileName::FileExists(PLIM_BUILD_MANUAL)) return PLIM_BUILD_MANUAL;
#endif
    return wxString();
}

bool OpenManual(wxWindow* parent) {
    const wxString page = ManualPage();
    if (page.empty()) {
        wxMessageBox(wxString::Format(_("The manual is not installed: %s is missing."), InstalledPlace()),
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
