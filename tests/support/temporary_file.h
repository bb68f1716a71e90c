// Files and folders of a test's own in the system's temporary folder,
// removed with all they hold when the test is done with them.
#pragma once

#include <filesystem>
#include <string>

namespace plim::test {

class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Writes `text` into the file `name` here (replacing it); its path.
    std::filesystem::path Write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path m_path;
};

// A file holding `text`, alone in a folder of its own.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& text) : m_path(m_folder.Write("file", text).string()) {}
    const std::string& Path() const { return m_path; }

private:
    TemporaryFolder m_folder;
    std::string m_path;
};

// The whole file as it is now; empty when it can't be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace plim::test
