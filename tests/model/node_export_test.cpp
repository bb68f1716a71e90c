// Writing a saved list: all of it or nothing, and a clear reason when it
// can't be written. The formats themselves are checked with plim-discover's
// output (tests/cli/node_output_test.cpp).
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "model/node_export.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"
#include "tests/support/temporary_file.h"

namespace plim {
namespace {

namespace fs = std::filesystem;
using test::PrintTo;
using test::ReadFile;

class WriteFileWholeTest : public testing::Test {
protected:
    // Nothing but the files named.
    std::size_t FileCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_temporary.Path()), fs::directory_iterator()));
    }
    test::TemporaryFolder m_temporary;
};

TEST_F(WriteFileWholeTest, WritesANewFileAndReplacesAnOldOne) {
    const fs::path path = m_temporary.Path() / "list.csv";
    EXPECT_EQ(WriteFileWhole(path.string(), "first\n"), "");
    EXPECT_EQ(ReadFile(path), "first\n");
    const std::string large(1 << 20, 'x');
    EXPECT_EQ(WriteFileWhole(path.string(), large), "");
    EXPECT_EQ(ReadFile(path), large);
    EXPECT_EQ(FileCount(), 1u) << "no temporary file stays behind";
    // An ordinary file, readable by others as the user's other files are.
    const fs::perms perms = fs::status(path).permissions();
    EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(perms & fs::perms::owner_exec, fs::perms::none);
}

struct Unwritable {
    const char* name;
    const char* relative;  // below the test folder
    const char* reason;    // in the message
};

class WriteFileWholeFailure : public WriteFileWholeTest, public testing::WithParamInterface<Unwritable> {};

TEST_P(WriteFileWholeFailure, SaysWhyAndLeavesNothingBehind) {
    fs::create_directory(m_temporary.Path() / "a-folder");
    std::ofstream(m_temporary.Path() / "a-folder" / "keep") << "kept";
    const fs::path path = m_temporary.Path() / GetParam().relative;
    const std::string message = WriteFileWhole(path.string(), "contents\n");
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    EXPECT_EQ(FileCount(), 1u) << "only the folder made here";
    EXPECT_EQ(ReadFile(m_temporary.Path() / "a-folder" / "keep"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFileWholeFailure,
                         testing::Values(Unwritable{"MissingFolder", "no-such-folder/list.csv", "No such file"},
                                         Unwritable{"AFolderInTheWay", "a-folder", "Is a directory"},
                                         Unwritable{"BelowAFile", "a-folder/keep/list.csv", "Not a directory"}),
                         test::CASE_NAME);

TEST(FormatForRecords, RecordsGiveWhatTheirNodesGive) {
    const NodeRecord record =
        std::make_shared<const NodeInfo>(test::ReplyBytes({.host = "a,", .mac = {0, 0, 0, 0, 0, 7}}));
    EXPECT_EQ(RecordsAsCsv(std::vector<NodeRecord>{record}), FormatCsv(std::vector<NodeInfo>{*record}));
    EXPECT_EQ(RecordsAsJson(std::vector<NodeRecord>{record, record}), FormatJson(std::vector<NodeInfo>{*record, *record}));
    EXPECT_EQ(RecordsAsJson(std::vector<NodeRecord>{}), "[]\n");
}

}  // namespace
}  // namespace plim
