// A settings file of any content, on disk where the program looks for it,
// read and written through the program's own settings code as at a start and
// an exit. Reading must not crash; every placement must be usable (sizes not
// negative) and, as a window opens with it, lie on the display at no less
// than the least size. A value stored and the store released must be written
// to the file, and at the next start read back, with the placements as they
// were read before, unless the library found the file damaged (which may
// misplace what follows) or it holds keys marked immutable ("!x=").
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/init.h>
#include <wx/log.h>

#include "fuzz/fuzz_check.h"
#include "fuzz/wx_asserts.h"
#include "ui/settings.h"

namespace {

// Counts what the library reports while it reads the file.
class CountingLog : public wxLog {
public:
    int complaints = 0;

protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++complaints; }
};

// The library without a display, named as the program names itself, with a
// settings folder of its own.
struct Program {
    std::filesystem::path config;
    Program() {
        char folder[] = "/tmp/plim-fuzz-settings-XXXXXX";
        FUZZ_CHECK(mkdtemp(folder) != nullptr);
        config = std::filesystem::path(folder) / ".config";
        setenv("HOME", folder, 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        wxApp::SetInstance(new wxAppConsole);  // the library owns it
        FUZZ_CHECK(wxInitialize());
        wxAppConsole::GetInstance()->SetVendorName("velmor");
        wxAppConsole::GetInstance()->SetAppName("PlimDiscoverer");
        plim::PrepareSettingsStore();
    }
    ~Program() {
        wxUninitialize();
        std::error_code ignored;
        std::filesystem::remove_all(config.parent_path(), ignored);
    }
    std::filesystem::path File() const { return config / "PlimDiscoverer.conf"; }
};

struct Placements {
    plim::Placement main;
    plim::Placement setup;
};

// As the program reads them at a start; the library's complaints counted.
Placements Read(int* complaints) {
    CountingLog counting;
    wxLog* const previous = wxLog::SetActiveTarget(&counting);
    // The store is made from the file on first use.
    wxConfigBase::Get();
    wxLog::SetActiveTarget(previous);
    *complaints = counting.complaints;
    return {plim::ReadPlacement("/MainFrame"), plim::ReadPlacement("/PropertyFrame")};
}

bool Same(const plim::Placement& a, const plim::Placement& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

const std::vector<wxRect> DISPLAY = {wxRect(0, 0, 1280, 1024)};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::DisableAssertsAsTheProgramDoes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Program program;
    {
        std::ofstream file(program.File(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        FUZZ_CHECK(file.good());
    }
    int complaints = 0;
    const Placements read = Read(&complaints);
    for (const plim::Placement& placement : {read.main, read.setup}) {
        FUZZ_CHECK(placement.w >= 0 && placement.h >= 0);
        const plim::Placement opened =
            plim::UsablePlacement(placement, DISPLAY, wxSize(-1, -1), plim::Positioning::BY_PROGRAM);
        FUZZ_CHECK(opened.w >= plim::MIN_CLIENT_WIDTH && opened.h >= plim::MIN_CLIENT_HEIGHT);
        const wxRect on_display = wxRect(opened.x, opened.y, opened.w, opened.h).Intersect(DISPLAY[0]);
        FUZZ_CHECK(on_display.width >= plim::MIN_ON_DISPLAY && on_display.height >= plim::MIN_ON_DISPLAY);
    }

    // A value written as the window writes its own, then the exit.
    const wxString folder = wxString::FromUTF8("/home/user/f\xC3\xBCr Listen");
    plim::WriteText("/MainFrame/save_folder", folder);
    {
        wxLogNull quiet;
        plim::ReleaseSettingsStore();
    }
    // The next start.
    int complaints_again = 0;
    const Placements again = Read(&complaints_again);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool immutable_keys = bytes.find('!') != std::string::npos;
    if (complaints == 0 && !immutable_keys) {
        FUZZ_CHECK(plim::ReadText("/MainFrame/save_folder") == folder);
        FUZZ_CHECK(Same(again.main, read.main) && Same(again.setup, read.setup));
    }
    // Nothing beside the file: the writing leaves no temporary file.
    for (const auto& entry : std::filesystem::directory_iterator(program.config)) {
        FUZZ_CHECK(entry.path() == program.File());
    }
    wxLogNull quiet;
    plim::ReleaseSettingsStore();
    return 0;
}
