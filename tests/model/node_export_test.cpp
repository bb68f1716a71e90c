// Writing a saved list: all of it or nothing, and a clear reason when it
// can't be written. The formats themselves are checked with plim-discover's
// output (tests/cli/node_output_test.cpp).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "model/node_export.h"

namespace plim {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class WriteFileWholeTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plim-export.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }
    // Nothing but the files named.
    std::size_t FileCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()));
    }
    fs::path m_folder;
};

TEST_F(WriteFileWholeTest, WritesANewFileAndReplacesAnOldOne) {
    const fs::path path = m_folder / "list.csv";
    EXPECT_EQ(WriteFileWhole(path.string(), "first\n"), "");
    EXPECT_EQ(Read(path), "first\n");
    const std::string large(1 << 20, 'x');
    EXPECT_EQ(WriteFileWhole(path.string(), large), "");
    EXPECT_EQ(Read(path), large);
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
    fs::create_directory(m_folder / "a-folder");
    std::ofstream(m_folder / "a-folder" / "keep") << "kept";
    const fs::path path = m_folder / GetParam().relative;
    const std::string message = WriteFileWhole(path.string(), "contents\n");
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    EXPECT_EQ(FileCount(), 1u) << "only the folder made here";
    EXPECT_EQ(Read(m_folder / "a-folder" / "keep"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFileWholeFailure,
                         testing::Values(Unwritable{"MissingFolder", "no-such-folder/list.csv", "No such file"},
                                         Unwritable{"AFolderInTheWay", "a-folder", "Is a directory"},
                                         Unwritable{"BelowAFile", "a-folder/keep/list.csv", "Not a directory"}),
                         [](const testing::TestParamInfo<Unwritable>& info) { return std::string(info.param.name); });

TEST(FormatForRecords, RecordsGiveWhatTheirNodesGive) {
    TelegramBytes reply{};
    reply[TYPE_OFFSET] = TELE_REPLY;
    reply[MAC_OFFSET + 5] = 7;
    reply[HOST_OFFSET] = 'a';
    reply[HOST_OFFSET + 1] = ',';
    const NodeRecord record = std::make_shared<const NodeInfo>(reply);
    EXPECT_EQ(RecordsAsCsv(std::vector<NodeRecord>{record}), FormatCsv(std::vector<NodeInfo>{*record}));
    EXPECT_EQ(RecordsAsJson(std::vector<NodeRecord>{record, record}), FormatJson(std::vector<NodeInfo>{*record, *record}));
    EXPECT_EQ(RecordsAsJson(std::vector<NodeRecord>{}), "[]\n");
}

}  // namespace
}  // namespace plim
