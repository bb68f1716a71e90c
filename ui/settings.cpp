#include "ui/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/toplevel.h>
#include <wx/translation.h>
#include <wx/utils.h>

namespace plim {
namespace {

wxString Key(const wxString& group, const char* name) { return group + "/" + name; }

int ReadInt(wxConfigBase& store, const wxString& key, int fallback) {
    long value = fallback;
    // A number that is no int (say 4294967296) is as unusable as no number.
    if (!store.Read(key, &value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
        return fallback;
    }
    return static_cast<int>(value);
}

}  // namespace

void PrepareSettingsStore() {
    wxLogNull quiet;
    // Where the store is a file (not on Windows, whose store is the
    // registry): $XDG_CONFIG_HOME or ~/.config.
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    // The library does not make a missing config folder and would then fail
    // (with a dialog) when it writes the file on close.
    const wxString folder = wxStandardPaths::Get().GetUserConfigDir();
    if (!folder.empty() && !wxFileName::DirExists(folder)) {
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }
}

Placement ReadPlacement(const wxString& group) {
    wxLogNull quiet;
    Placement placement;
    wxConfigBase* store = wxConfigBase::Get();
    if (store == nullptr) return placement;
    placement.y = ReadInt(*store, Key(group, "y"), placement.y);
    placement.x = ReadInt(*store, Key(group, "x"), placement.x);
    placement.h = ReadInt(*store, Key(group, "h"), placement.h);
    placement.w = ReadInt(*store, Key(group, "w"), placement.w);
    // The library takes a negative size for "choose one yourself", so such a
    // stored size can't be used and gives the default, like a missing one.
    if (placement.h < 0) placement.h = Placement{}.h;
    if (placement.w < 0) placement.w = Placement{}.w;
    return placement;
}

Positioning DisplayPositioning() {
#ifdef __WXGTK__
    // The library tells X11 from Wayland on GTK only.
    return wxGetDisplayInfo().type == wxDisplayWayland ? Positioning::BY_COMPOSITOR : Positioning::BY_PROGRAM;
#else
    return Positioning::BY_PROGRAM;
#endif
}

void ApplyPlacement(wxTopLevelWindow& window, const Placement& placement, Positioning positioning) {
    if (positioning == Positioning::BY_PROGRAM) window.Move(placement.x, placement.y);
    window.SetClientSize(placement.w, placement.h);
}

void WritePlacement(const wxString& group, const wxTopLevelWindow& window, Positioning positioning) {
    wxLogNull quiet;
    wxConfigBase* store = wxConfigBase::Get();
    if (store == nullptr) return;
    if (positioning == Positioning::BY_PROGRAM) {
        const wxPoint position = window.GetPosition();
        store->Write(Key(group, "x"), static_cast<long>(position.x));
        store->Write(Key(group, "y"), static_cast<long>(position.y));
    }
    const wxSize client = window.GetClientSize();
    store->Write(Key(group, "w"), static_cast<long>(client.x));
    store->Write(Key(group, "h"), static_cast<long>(client.y));
}

wxString ReadText(const wxString& key) {
    wxLogNull quiet;
    wxString text;
    wxConfigBase* store = wxConfigBase::Get();
    if (store == nullptr || !store->Read(key, &text)) return wxString();
    return text;
}

void WriteText(const wxString& key, const wxString& text) {
    wxLogNull quiet;
    wxConfigBase* store = wxConfigBase::Get();
    if (store == nullptr) return;
    if (!text.empty()) {
        store->Write(key, text);
    } else if (store->HasEntry(key)) {
        store->DeleteEntry(key, false);
    }
}

bool ReleaseSettingsStore() {
    wxLogNull quiet;
    std::unique_ptr<wxConfigBase> store(wxConfigBase::Set(nullptr));
    if (!store) return true;
    errno = 0;
    if (store->Flush()) return true;
    const int error = errno;
    wxString message = wxTheApp != nullptr ? wxString::Format(_("could not save the window placement to %s"),
                                                              wxFileConfig::GetLocalFileName(wxTheApp->GetAppName()))
                                           : wxString(_("could not save the window placement"));
    if (error != 0) message += wxString(": ") + std::strerror(error);
    std::fprintf(stderr, "plim-discoverer: %s\n", message.utf8_str().data());
    return false;
}

}  // namespace plim
