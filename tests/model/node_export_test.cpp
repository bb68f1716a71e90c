// The formats of a saved list, for node records as for nodes. The formats
// themselves are checked with plim-discover's output
// (tests/cli/node_output_test.cpp), the writing of the file with the
// platform (tests/discovery/file_write_test.cpp).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/node_export.h"

namespace plim {
namespace {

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
