#include "ui/settings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/toplevel.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "discovery/platform.h"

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

// Where a settings file at `path` really is: through symbolic links (a
// relative one from its own folder), so that writing it keeps the links.
std::filesystem::path LinkTarget(std::filesystem::path path) {
    std::error_code error;
    // As the system's own limit on links in a row.
    for (int hop = 0; hop < 40 && std::filesystem::is_symlink(path, error); ++hop) {
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

bool HoldsAlready(const std::filesystem::path& path, const std::string& text) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::string held((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return !file.bad() && held == text;
}

std::vector<wxRect> DisplayAreas() {
    std::vector<wxRect> areas;
    for (unsigned index = 0; index < wxDisplay::GetCount(); ++index) areas.push_back(wxDisplay(index).GetGeometry());
    return areas;
}

// The settings file the library's store reads and the program writes; empty
// without an application object, which names it.
wxString SettingsFile() {
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return app != nullptr ? wxFileConfig::GetLocalFileName(app->GetAppName()) : wxString();
}

void SayNotSaved(const wxString& reason) {
    const wxString file = SettingsFile();
    wxString message = file.empty() ? wxString(_("could not save the window placement"))
                                    : wxString::Format(_("could not save the window placement to %s"), file);
    if (!reason.empty()) message += ": " + reason;
    std::fprintf(stderr, "plim-discoverer: %s\n", message.utf8_str().data());
}

// The library's store, made on first use (also after a release). A settings
// file that holds a zero byte is read again without them: the library keeps
// a zero inside a line's text and, writing that line, ends it there, so that
// the line break goes too and the next line is lost in it.
// The store already looked at (reset when it goes, whose address a new one may take).
const wxConfigBase* checked = nullptr;

wxConfigBase* Store() {
    wxConfigBase* store = wxConfigBase::Get();
    if (store == nullptr || store == checked || dynamic_cast<wxFileConfig*>(store) == nullptr) return store;
    checked = store;
    std::error_code error;
    const std::filesystem::path path(SettingsFile().utf8_string());
    if (!std::filesystem::is_regular_file(path, error)) return store;
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file || bytes.find('\0') == std::string::npos) return store;
    std::erase(bytes, '\0');
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    auto cleaned = std::make_unique<wxFileConfig>(stream);
    checked = cleaned.get();
    // Nothing was written to the store yet: it goes unsaved.
    const std::unique_ptr<wxConfigBase> unread(wxConfigBase::Set(cleaned.release()));
    return wxConfigBase::Get();
}

// The settings file of `store` written as ReleaseSettingsStore says.
bool SaveFile(wxFileConfig& store) {
    // The library would write the file again as the store goes, replacing
    // a link or a read-only file: this is the one writing.
    store.DisableAutoSave();
    wxMemoryOutputStream out;
    if (!store.Save(out)) {
        SayNotSaved(wxString());
        return false;
    }
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    const std::filesystem::path path = LinkTarget(std::filesystem::path(SettingsFile().utf8_string()));
    if (HoldsAlready(path, bytes)) return true;
    if (IsReadOnlyFile(path)) {
        SayNotSaved(_("the file is read-only and was left as it is"));
        return false;
    }
    if (const std::error_code error = WriteFileWhole(path, bytes)) {
        SayNotSaved(wxString::FromUTF8(ErrorText(error)));
        return false;
    }
    return true;
}

}  // namespace

Placement UsablePlacement(const Placement& stored, const std::vector<wxRect>& displays, wxSize minimum,
                          Positioning positioning) {
    Placement usable = stored;
    const Placement defaults;
    if (usable.w < std::max(minimum.x, MIN_CLIENT_WIDTH)) usable.w = defaults.w;
    if (usable.h < std::max(minimum.y, MIN_CLIENT_HEIGHT)) usable.h = defaults.h;
    if (positioning == Positioning::BY_COMPOSITOR || displays.empty()) return usable;
    // In 64 bits: a stored corner near the ends of int plus a size overflows.
    const auto overlap = [](long long start, long long length, long long area_start, long long area_length) {
        return std::min(start + length, area_start + area_length) - std::max(start, area_start);
    };
    const bool on_a_display = std::any_of(displays.begin(), displays.end(), [&](const wxRect& area) {
        return overlap(usable.x, usable.w, area.x, area.width) >= MIN_ON_DISPLAY &&
               overlap(usable.y, usable.h, area.y, area.height) >= MIN_ON_DISPLAY;
    });
    return on_a_display ? usable : defaults;
}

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
    wxConfigBase* store = Store();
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

Placement ApplyPlacement(wxTopLevelWindow& window, const Placement& placement, Positioning positioning) {
    const Placement usable = UsablePlacement(placement, DisplayAreas(), window.GetMinClientSize(), positioning);
    if (positioning == Positioning::BY_PROGRAM) window.Move(usable.x, usable.y);
    window.SetClientSize(usable.w, usable.h);
    return usable;
}

bool HasStoredPosition(const wxString& group) {
    wxLogNull quiet;
    wxConfigBase* store = Store();
    if (store == nullptr) return false;
    // Read as ReadPlacement reads them: a value that is no int is none.
    const auto stored = [store](const wxString& key) {
        long value = 0;
        return store->Read(key, &value) && value >= std::numeric_limits<int>::min() &&
               value <= std::numeric_limits<int>::max();
    };
    return stored(Key(group, "x")) && stored(Key(group, "y"));
}

void WritePlacement(const wxString& group, const wxTopLevelWindow& window, Positioning positioning) {
    WritePlacement(group, window, window.GetClientSize(), positioning);
}

void WritePlacement(const wxString& group, const wxTopLevelWindow& window, const wxSize& client,
                    Positioning positioning) {
    wxLogNull quiet;
    wxConfigBase* store = Store();
    if (store == nullptr) return;
    if (positioning == Positioning::BY_PROGRAM) {
        const wxPoint position = window.GetPosition();
        store->Write(Key(group, "x"), static_cast<long>(position.x));
        store->Write(Key(group, "y"), static_cast<long>(position.y));
    }
    store->Write(Key(group, "w"), static_cast<long>(client.x));
    store->Write(Key(group, "h"), static_cast<long>(client.y));
}

wxString ReadText(const wxString& key) {
    wxLogNull quiet;
    wxString text;
    wxConfigBase* store = Store();
    if (store == nullptr || !store->Read(key, &text)) return wxString();
    return text;
}

void WriteText(const wxString& key, const wxString& text) {
    wxLogNull quiet;
    wxConfigBase* store = Store();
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
    checked = nullptr;
    if (!store) return true;
    // A file (not the registry, on Windows) is written here.
    if (auto* file = dynamic_cast<wxFileConfig*>(store.get()); file != nullptr && !SettingsFile().empty()) {
        return SaveFile(*file);
    }
    if (store->Flush()) return true;
    SayNotSaved(wxString());
    return false;
}

}  // namespace plim
