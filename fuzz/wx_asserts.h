// How the fuzz targets treat wxWidgets' own assertions.
#pragma once

#include <cstdio>
#include <cstdlib>

#include <wx/debug.h>
#include <wx/string.h>

namespace fuzz {

// An assertion inside the library while it converts our texts means that we
// call it wrongly: stop like any other failed check.
inline void AbortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
    std::fprintf(stderr, "%s:%d: wxWidgets assertion in %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
    std::abort();
}

inline void TreatAssertsAsFailures() { wxSetAssertHandler(AbortOnAssert); }

// The program is built with NDEBUG, so its application macro switches the
// library's assertions off (wxDISABLE_DEBUG_SUPPORT); do the same where the
// library is fed outside input, and judge its behaviour instead.
inline void DisableAssertsAsTheProgramDoes() { wxDisableAsserts(); }

}  // namespace fuzz
