/*
 * Makes a uniquely named folder, writes and reads files byte for byte, and removes the folder with
 * its contents on destruction.
 */
#include "tests/support/temporary_file.h"

#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace plim::test {

TemporaryFolder::TemporaryFolder() {
    // A name nobody else has: create_directory makes it only if it is new.
    std::random_device random;
    for (;;) {
        m_path = std::filesystem::temp_directory_path() / ("plim-test-" + std::to_string(random()));
        // False means the name is taken, so another is drawn; other failures throw and end the
        // loop.
        if (std::filesystem::create_directory(m_path)) return;
    }
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code, failures to remove don't throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TemporaryFolder::Write(const std::string& name, const std::string& text) const {
    std::filesystem::path path = m_path / name;
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace plim::test
