/*
 * Puts a script named xdg-open first on PATH; it appends its arguments as a line to the file
 * `opened`, which is read afresh at each look. That file is the only link between the script's
 * process and the test.
 */
#include "tests/support/stand_in_browser.h"

#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "tests/support/wait_for.h"

namespace plim::test {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

StandInBrowser::StandInBrowser() {
    const char* path = std::getenv("PATH");
    // Copied, since setenv below may invalidate the pointer from getenv.
    m_path = path != nullptr ? path : "";
    const std::filesystem::path script =
        m_folder.Write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + (m_folder.Path() / "opened").string() + "'\n");
    // Without the execute permission the search along PATH would pass the script over.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("PATH", (m_folder.Path().string() + ":" + m_path).c_str(), 1);
}

StandInBrowser::~StandInBrowser() { setenv("PATH", m_path.c_str(), 1); }

std::vector<std::string> StandInBrowser::Opened() const {
    std::vector<std::string> opened;
    // Before the first call there is no file, which reads as empty and gives an empty list.
    std::istringstream lines(ReadFile(m_folder.Path() / "opened"));
    for (std::string line; std::getline(lines, line);) opened.push_back(line);
    return opened;
}

testing::AssertionResult StandInBrowser::WaitForOpened(const std::vector<std::string>& opened) const {
    testing::AssertionResult seen = WaitFor("the browser to be handed " + Joined(opened), [&] { return Opened() == opened; });
    if (!seen) seen << "; it was handed " << Joined(Opened());
    return seen;
}

}  // namespace plim::test
