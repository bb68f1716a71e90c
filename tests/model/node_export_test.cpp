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

}  // namespace
}  // namespace plim
