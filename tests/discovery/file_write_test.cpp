// Writing a file whole (a saved list), on each system: all of it or nothing,
// and the reason in words when it can't be written. No network.
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "discovery/platform.h"
#include "tests/support/printers.h"
#include "tests/support/temporary_file.h"

namespace plim {
namespace {

namespace fs = std::filesystem;

fs::path Utf8Path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

class WriteFileWholeTest : public testing::Test {
protected:
    // Nothing but the files named.
    std::size_t FileCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()));
    }
    test::TemporaryFolder m_temporary;
    const fs::path& m_folder = m_temporary.Path();
};

TEST_F(WriteFileWholeTest, WritesANewFileAndReplacesAnOldOne) {
    // A name beyond the ANSI code page of a Windows system.
    const fs::path path = m_folder / Utf8Path("Geräte-Łódź.csv");
    EXPECT_FALSE(WriteFileWhole(path, "first\n"));
    EXPECT_EQ(test::ReadFile(path), "first\n");
    const std::string large(1 << 20, 'x');
    EXPECT_FALSE(WriteFileWhole(path, large));
    EXPECT_EQ(test::ReadFile(path), large);
    EXPECT_EQ(FileCount(), 1u) << "no temporary file stays behind";
    // An ordinary file, readable by others as the user's other files are.
    const fs::perms perms = fs::status(path).permissions();
    EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(perms & fs::perms::owner_exec, fs::perms::none);
}

struct Unwritable {
    const char* name;
    const char* relative;  // below the test folder
    // Why, as each system says it.
    std::errc on_linux;
    std::errc on_windows;
};

class WriteFileWholeFailure : public WriteFileWholeTest, public testing::WithParamInterface<Unwritable> {};

TEST_P(WriteFileWholeFailure, SaysWhyAndLeavesNothingBehind) {
    fs::create_directory(m_folder / "a-folder");
    std::ofstream(m_folder / "a-folder" / "keep") << "kept";
    const std::error_code error = WriteFileWhole(m_folder / GetParam().relative, "contents\n");
    ASSERT_TRUE(error);
    EXPECT_EQ(error, ThisSystem() == System::WINDOWS ? GetParam().on_windows : GetParam().on_linux) << error.value();
    // In words, not as a number.
    const std::string words = ErrorText(error);
    EXPECT_FALSE(words.empty());
    EXPECT_EQ(words.find(std::to_string(error.value())), std::string::npos) << words;
    EXPECT_EQ(FileCount(), 1u) << "only the folder made here";
    EXPECT_EQ(test::ReadFile(m_folder / "a-folder" / "keep"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFileWholeFailure,
                         testing::Values(Unwritable{"MissingFolder", "no-such-folder/list.csv",
                                                    std::errc::no_such_file_or_directory,
                                                    std::errc::no_such_file_or_directory},
                                         Unwritable{"AFolderInTheWay", "a-folder", std::errc::is_a_directory,
                                                    std::errc::permission_denied},
                                         Unwritable{"BelowAFile", "a-folder/keep/list.csv", std::errc::not_a_directory,
                                                    std::errc::no_such_file_or_directory}),
                         test::CASE_NAME);

}  // namespace
}  // namespace plim
