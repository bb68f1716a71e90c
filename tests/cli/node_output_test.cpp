// plim-discover's output: one record per device, and host names that stay
// valid JSON, CSV and terminal text whatever bytes they hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/address_text.h"
#include "discovery/telegram.h"
#include "tests/support/output_checks.h"
#include "tests/support/reply_bytes.h"
#include "tools/discover/node_output.h"

namespace plim::cli {
namespace {

// Builds the raw telegram a device would send. Mask and gateway are the same for each reply, and
// the default config_ip differs from the ip values used here, so that swapped columns show up. A
// malformed MAC makes value() throw, which fails the test.
TelegramBytes Reply(const std::string& mac, const std::string& ip, const std::string& host,
                    const std::string& config_ip = "198.18.0.99") {
    // All 16 host bytes, so that a 16-byte name arrives whole as from a device.
    return test::ReplyBytes({.host = host,
                             .mac = ReadStrictMac(mac).value(),
                             .ip = test::Ipv4(ip),
                             .mask = {255, 255, 255, 0},
                             .gate = {198, 18, 0, 1},
                             .config_ip = test::Ipv4(config_ip)});
}

// Replies are given in order of arrival. 0B answers twice, and its later reply replaces the
// earlier one in address and name alike. 0A arrives second but is listed first.
TEST(LatestByMac, KeepsTheLatestReplyOfEachDeviceSortedByMac) {
    const auto nodes = LatestByMac({
        Reply("02:00:00:00:00:0B", "198.18.0.11", "first"),
        Reply("02:00:00:00:00:0A", "198.18.0.10", "alpha"),
        Reply("02:00:00:00:00:0B", "198.18.0.12", "second"),
    });
    // Must end the test on failure, as the lines below index both entries.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].mac, "02:00:00:00:00:0A");
    EXPECT_EQ(nodes[1].mac, "02:00:00:00:00:0B");
    EXPECT_EQ(nodes[1].ip, "198.18.0.12");
    EXPECT_EQ(nodes[1].host, "second");
}

TEST(FormatJson, ListsEveryFieldAndEscapesTheHostName) {
    const auto nodes = LatestByMac({
        Reply("02:00:00:00:00:01", "198.18.0.11", "say \"hi\"\\\x01", "198.18.0.21"),
        Reply("02:00:00:00:00:02", "198.18.0.12", "caf\xE9"),
    });
    EXPECT_EQ(FormatJson(nodes),
              "[\n"
              "  {\"mac\": \"02:00:00:00:00:01\", \"ip\": \"198.18.0.11\", \"mask\": \"255.255.255.0\", "
              "\"gate\": \"198.18.0.1\", \"config_ip\": \"198.18.0.21\", \"host\": \"say \\\"hi\\\"\\\\\\u0001\"},\n"
              "  {\"mac\": \"02:00:00:00:00:02\", \"ip\": \"198.18.0.12\", \"mask\": \"255.255.255.0\", "
              "\"gate\": \"198.18.0.1\", \"config_ip\": \"198.18.0.99\", \"host\": \"caf\xC3\xA9\"}\n"
              "]\n");
    // No devices still gives a valid, empty array, so a script can parse the output without a
    // special case.
    EXPECT_EQ(FormatJson({}), "[]\n");
}

// A comma or quote puts the field in quotes and doubles the quotes inside: a,"b" becomes
// "a,""b""". An empty name leaves the line ending in a comma, which keeps six fields in the row.
TEST(FormatCsv, QuotesOnlyHostNamesThatNeedIt) {
    const auto nodes = LatestByMac({
        Reply("02:00:00:00:00:01", "198.18.0.11", "plain"),
        Reply("02:00:00:00:00:02", "198.18.0.12", "a,\"b\""),
        Reply("02:00:00:00:00:03", "198.18.0.13", ""),
    });
    EXPECT_EQ(FormatCsv(nodes),
              "mac,ip,mask,gate,config_ip,host\n"
              "02:00:00:00:00:01,198.18.0.11,255.255.255.0,198.18.0.1,198.18.0.99,plain\n"
              "02:00:00:00:00:02,198.18.0.12,255.255.255.0,198.18.0.1,198.18.0.99,\"a,\"\"b\"\"\"\n"
              "02:00:00:00:00:03,198.18.0.13,255.255.255.0,198.18.0.1,198.18.0.99,\n");
}

// What a hostile device could put in its name reaches the terminal as the
// window's cell shows it: escapes, C1 controls and line breaks as symbols,
// each one column wide, so that the columns still line up.
TEST(FormatTable, ShowsControlCharactersAsTheirSymbols) {
    // Bytes below 0x20 map to U+2400 plus the byte, so 0x1B gives U+241B; 0x7F gives U+2421, and
    // the C1 bytes 0x9B and 0x85 give U+FFFD. The third name is split after \x9B because the
    // digits 3 and 1 would otherwise join the escape.
    const auto nodes = LatestByMac({
        Reply("02:00:00:00:00:01", "198.18.0.11", "\x1B]0;PWNED\x07"),
        Reply("02:00:00:00:00:02", "198.18.0.12", "x\nreboot\n\x1B[2J"),
        Reply("02:00:00:00:00:03", "198.18.0.13", "\x9B" "31m\x7F\x85"),
    });
    const std::string table = FormatTable(nodes);
    EXPECT_EQ(test::FirstRawControl(table), std::string::npos) << table;
    EXPECT_EQ(table,
              "MAC                IP           Mask           Gate        Config IP    Host\n"
              "02:00:00:00:00:01  198.18.0.11  255.255.255.0  198.18.0.1  198.18.0.99  \xE2\x90\x9B]0;PWNED\xE2\x90\x87\n"
              "02:00:00:00:00:02  198.18.0.12  255.255.255.0  198.18.0.1  198.18.0.99  "
              "x\xE2\x90\x8Areboot\xE2\x90\x8A\xE2\x90\x9B[2J\n"
              "02:00:00:00:00:03  198.18.0.13  255.255.255.0  198.18.0.1  198.18.0.99  "
              "\xEF\xBF\xBD" "31m\xE2\x90\xA1\xEF\xBF\xBD\n");
}

// A leading = gets an apostrophe in front, so that a spreadsheet reads text and not a formula. Tab
// and carriage return become U+2409 and U+240D, after which the field needs no quotes.
TEST(FormatCsv, IsForScriptsAndKeepsSpreadsheetsFromEvaluatingHostNames) {
    const auto nodes = LatestByMac({
        Reply("02:00:00:00:00:01", "198.18.0.11", "=cmd|'/C calc'!A"),
        Reply("02:00:00:00:00:02", "198.18.0.12", "\tx\r"),
    });
    EXPECT_EQ(FormatCsv(nodes),
              "mac,ip,mask,gate,config_ip,host\n"
              "02:00:00:00:00:01,198.18.0.11,255.255.255.0,198.18.0.1,198.18.0.99,'=cmd|'/C calc'!A\n"
              "02:00:00:00:00:02,198.18.0.12,255.255.255.0,198.18.0.1,198.18.0.99,\xE2\x90\x89x\xE2\x90\x8D\n");
}

TEST(FormatTable, AlignsColumnsForEmptyFullAndLatin1Names) {
    const auto nodes = LatestByMac({
        Reply("02:00:00:00:00:01", "198.18.0.11", ""),
        Reply("02:00:00:00:00:02", "198.18.0.200", "sixteen-chars-ab"),
        Reply("02:00:00:00:00:03", "198.18.0.13", "\xE9t\x07"),
    });
    EXPECT_EQ(FormatTable(nodes),
              "MAC                IP            Mask           Gate        Config IP    Host\n"
              "02:00:00:00:00:01  198.18.0.11   255.255.255.0  198.18.0.1  198.18.0.99\n"
              "02:00:00:00:00:02  198.18.0.200  255.255.255.0  198.18.0.1  198.18.0.99  sixteen-chars-ab\n"
              "02:00:00:00:00:03  198.18.0.13   255.255.255.0  198.18.0.1  198.18.0.99  \xC3\xA9t\xE2\x90\x87\n");
}

// Latin-1 codes equal the first 256 Unicode code points, so 0xFF becomes U+00FF, bytes C3 BF. The
// control 0x80 is kept as U+0080 here; replacing controls is a separate matter, seen in the
// FormatTable tests.
TEST(HostAsUtf8, MapsEveryByteToItsOwnCharacter) {
    EXPECT_EQ(HostAsUtf8("abc"), "abc");
    EXPECT_EQ(HostAsUtf8("\x80\xFF"), "\xC2\x80\xC3\xBF");
}

TEST(DropsMessage, SaysHowManyWereLostWhereAndNothingWhenNoneWere) {
    struct Case {
        DropCounts dropped;
        const char* message;
    };
    // The system's count comes first, the receiver's second. The leading number is their sum, 2 +
    // 3 = 5 in the last row, and a cause with a count of zero is left out. One lost reply changes
    // both noun and verb: "1 reply was", "465 replies were".
    const Case cases[] = {
        {{0, 0}, ""},
        {{1, 0},
         "1 reply was dropped (1 datagram by the system, its receive buffer full; net.core.rmem_max allows a "
         "larger one): devices may be missing"},
        {{465, 0},
         "465 replies were dropped (465 datagrams by the system, its receive buffer full; net.core.rmem_max "
         "allows a larger one): devices may be missing"},
        {{0, 7}, "7 replies were dropped (7 by the receiver, its store full): devices may be missing"},
        {{2, 3},
         "5 replies were dropped (2 datagrams by the system, its receive buffer full; net.core.rmem_max allows a "
         "larger one; 3 by the receiver, its store full): devices may be missing"},
    };
    for (const Case& c : cases) EXPECT_EQ(DropsMessage(c.dropped), c.message);
}

}  // namespace
}  // namespace plim::cli
