// A settings file of any content, as the program finds it at start: reading
// the window placements must not crash and must give an integer or the
// default for every key; placements written over it must read back from the
// store, and from the saved file too when the library found nothing wrong
// with the original (a damaged file may misplace what is written after it, so
// the next start may fall back to defaults).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>

#include "fuzz/fuzz_check.h"
#include "fuzz/wx_asserts.h"
#include "ui/settings.h"

namespace {

// The library (strings, conversions, config) without an application object.
struct Library {
    Library() { wxInitialize(); }
    ~Library() { wxUninitialize(); }
};

// Counts what the library reports while it parses a file.
class CountingLog : public wxLog {
public:
    int complaints = 0;

protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++complaints; }
};

// The store made from `content`, and whether the library complained about it.
std::unique_ptr<wxFileConfig> StoreFrom(const wxString& content, bool* clean = nullptr) {
    CountingLog counting;
    wxLog* const previous = wxLog::SetActiveTarget(&counting);
    wxStringInputStream stream(content);
    auto store = std::make_unique<wxFileConfig>(stream);
    wxLog::SetActiveTarget(previous);
    if (clean != nullptr) *clean = counting.complaints == 0;
    return store;
}

// What the store says of `key`: its integer, or `fallback` when it has none
// or one that doesn't fit an int.
long Expected(const wxConfigBase& store, const wxString& key, long fallback) {
    long value = fallback;
    if (!store.Read(key, &value)) return fallback;
    const bool fits = value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    return fits ? value : fallback;
}

// The same for a size, which can't be negative.
long ExpectedSize(const wxConfigBase& store, const wxString& key, long fallback) {
    const long value = Expected(store, key, fallback);
    return value < 0 ? fallback : value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::DisableAssertsAsTheProgramDoes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Library library;
    // The library reads the file as UTF-8 and falls back to Latin-1 for bytes
    // that are not UTF-8, so every file gives some text.
    wxString content = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    if (content.empty() && size > 0) content = wxString::From8BitData(reinterpret_cast<const char*>(data), size);

    bool clean = false;
    auto store = StoreFrom(content, &clean);
    wxLogNull quiet;
    wxFileConfig* const raw = store.get();
    wxConfigBase::Set(store.release());
    for (const char* group : {"/MainFrame", "/PropertyFrame"}) {
        const plim::Placement placement = plim::ReadPlacement(group);
        const wxString prefix = wxString(group) + "/";
        FUZZ_CHECK(placement.x == static_cast<int>(Expected(*raw, prefix + "x", 50)));
        FUZZ_CHECK(placement.y == static_cast<int>(Expected(*raw, prefix + "y", 50)));
        FUZZ_CHECK(placement.w == static_cast<int>(ExpectedSize(*raw, prefix + "w", 350)));
        FUZZ_CHECK(placement.h == static_cast<int>(ExpectedSize(*raw, prefix + "h", 200)));
    }

    // Placements written over whatever the file held.
    const long written[4] = {-32000, 2147483647, 640, -1};
    const char* keys[4] = {"/MainFrame/x", "/MainFrame/y", "/MainFrame/w", "/MainFrame/h"};
    for (int i = 0; i < 4; ++i) FUZZ_CHECK(raw->Write(keys[i], written[i]));
    // A key written "!x=..." in the file is immutable: the library keeps its
    // value and still reports the write as done.
    const bool may_hold_immutable_keys = content.find('!') != wxString::npos;
    if (!may_hold_immutable_keys) {
        for (int i = 0; i < 4; ++i) FUZZ_CHECK(Expected(*raw, keys[i], 0) == written[i]);
    }
    wxString saved;
    {
        wxStringOutputStream out(&saved);
        FUZZ_CHECK(raw->Save(out));
    }
    std::unique_ptr<wxConfigBase> old(wxConfigBase::Set(nullptr));
    const auto reread = StoreFrom(saved);
    if (!clean || may_hold_immutable_keys) return 0;
    for (int i = 0; i < 4; ++i) {
        long value = 0;
        FUZZ_CHECK(reread->Read(keys[i], &value));
        FUZZ_CHECK(value == written[i]);
    }
    return 0;
}
