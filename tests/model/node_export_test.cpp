// The formats of a saved list, for node records as for nodes. The formats
// themselves are checked with plim-discover's output
// (tests/cli/node_output_test.cpp), the writing of the file with the
// platform (tests/discovery/file_write_test.cpp).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/node_export.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"

namespace plim {
namespace {

TEST(FormatForRecords, RecordsGiveWhatTheirNodesGive) {
    const NodeRecord record =
        std::make_shared<const NodeInfo>(test::ReplyBytes({.host = "a,", .mac = {0, 0, 0, 0, 0, 7}}));
    EXPECT_EQ(RecordsAsCsv(std::vector<NodeRecord>{record}), FormatCsv(std::vector<NodeInfo>{*record}));
    EXPECT_EQ(RecordsAsJson(std::vector<NodeRecord>{record, record}), FormatJson(std::vector<NodeInfo>{*record, *record}));
    EXPECT_EQ(RecordsAsJson(std::vector<NodeRecord>{}), "[]\n");
}

// What a person's tools would obey never leaves raw: C0, DEL and C1 as
// visible symbols, a formula's first character behind an apostrophe.
struct HostCase {
    const char* name;
    std::string host;
    std::string visible;
    std::string csv;
};

class HostTexts : public testing::TestWithParam<HostCase> {};

TEST_P(HostTexts, LeaveTheProgramHarmless) {
    EXPECT_EQ(VisibleHost(GetParam().host), GetParam().visible);
    EXPECT_EQ(CsvHostText(GetParam().host), GetParam().csv);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostTexts,
    testing::Values(HostCase{"plain", "press-1", "press-1", "press-1"},
                    HostCase{"latin1", "W\xE4ge", "W\xC3\xA4ge", "W\xC3\xA4ge"},
                    HostCase{"escape", "\x1B]0;X\x07", "\xE2\x90\x9B]0;X\xE2\x90\x87", "\xE2\x90\x9B]0;X\xE2\x90\x87"},
                    HostCase{"line_breaks", "x\nreboot\r", "x\xE2\x90\x8Areboot\xE2\x90\x8D",
                             "x\xE2\x90\x8Areboot\xE2\x90\x8D"},
                    HostCase{"del_and_c1", "a\x7F\x85\x9F", "a\xE2\x90\xA1\xEF\xBF\xBD\xEF\xBF\xBD",
                             "a\xE2\x90\xA1\xEF\xBF\xBD\xEF\xBF\xBD"},
                    HostCase{"nbsp_is_shown", "a\xA0", "a\xC2\xA0", "a\xC2\xA0"},
                    HostCase{"formula", "=cmd|'/C calc'!A", "=cmd|'/C calc'!A", "'=cmd|'/C calc'!A"},
                    HostCase{"plus", "+1", "+1", "'+1"},
                    HostCase{"minus", "-1", "-1", "'-1"},
                    HostCase{"at", "@SUM(A1)", "@SUM(A1)", "'@SUM(A1)"},
                    HostCase{"apostrophe", "'x", "'x", "''x"},
                    HostCase{"tab_first", "\tx", "\xE2\x90\x89x", "\xE2\x90\x89x"},
                    HostCase{"empty", "", "", ""}),
    test::CASE_NAME);

}  // namespace
}  // namespace plim
