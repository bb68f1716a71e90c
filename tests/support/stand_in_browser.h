// A stand-in for the desktop's web browser, for as long as it lives: an
// xdg-open first on PATH that notes each page or address it is handed, one a
// line. The library falls back to xdg-open where GTK finds no browser of its
// own, as in the window tests, which run with an application list without
// browsers (tests/ui/CMakeLists.txt). A local file arrives as its path.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temporary_file.h"

namespace plim::test {

class StandInBrowser {
public:
    StandInBrowser();
    // PATH as it was before.
    ~StandInBrowser();
    StandInBrowser(const StandInBrowser&) = delete;
    StandInBrowser& operator=(const StandInBrowser&) = delete;

    // What it was handed so far, in order.
    std::vector<std::string> Opened() const;
    // Waits until it was handed exactly `opened`, in this order.
    testing::AssertionResult WaitForOpened(const std::vector<std::string>& opened) const;

private:
    TemporaryFolder m_folder;
    std::string m_path;  // PATH before
};

}  // namespace plim::test
