// The formats of a saved list, for node records as for nodes. The formats
// themselves are checked with plim-discover's output
// (tests/cli/node_output_test.cpp), the writing of the file with the
// platform (tests/discovery/file_write_test.cpp).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/node_export.h"
#include "tests/support/output_checks.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"

namespace plim {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

TEST(FormatForRecords, RecordsGiveWhatTheirNodesGive) {
    // A name with a comma needs quotes in CSV, so the comparison covers that path too.
    const NodeRecord record =
        std::make_shared<const NodeInfo>(test::ReplyBytes({.host = "a,", .mac = {0, 0, 0, 0, 0, 7}}));
    EXPECT_EQ(RecordsAsCsv(std::vector<NodeRecord>{record}), FormatCsv(std::vector<NodeInfo>{*record}));
    EXPECT_EQ(RecordsAsJson(std::vector<NodeRecord>{record, record}), FormatJson(std::vector<NodeInfo>{*record, *record}));
    // No records still give valid JSON, an empty array with its line end, not an empty text.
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

// C0 bytes map to U+2400 plus the byte (0x0A gives U+240A, bytes E2 90 8A), DEL to U+2421, C1
// bytes to U+FFFD, and 0xA0 stays a no-break space. A leading tab needs no apostrophe, as its
// symbol already replaced it, and a name's own apostrophe gets a second one. When adding cases,
// mind that \x takes in all hex digits that follow, so a letter a to f right after an escape needs
// a split literal.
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

// `last` ends both the MAC and the IP, so two calls with different values give two devices. The
// mask and configured IP are left to ReplyBytes.
NodeInfo Device(const std::string& host, std::uint8_t last = 1) {
    return NodeInfo(test::ReplyBytes(
        {.host = host, .mac = {2, 0, 0x5E, 0, 0, last}, .ip = {198, 18, 0, last}, .gate = {198, 18, 0, 254}}));
}

// The devices' line after the heading: as a spreadsheet or a script gets it.
struct CsvCase {
    const char* name;
    std::string host;
    CsvStyle style;
    // Includes the byte order mark where the style writes one, as that precedes the heading on the
    // first line.
    std::string heading;
    std::string host_field;
};

class CsvStyles : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvStyles, WriteTheSeparatorMarkAndQuotesOfTheStyle) {
    const CsvCase& c = GetParam();
    const NodeInfo node = Device(c.host);
    const std::string s(1, c.style.separator);
    // The full output is compared, so a stray byte at either end fails too. The first five fields
    // come from the node itself: the cases pin the separators, heading and host, not the address
    // texts.
    EXPECT_EQ(FormatCsv({node}, c.style), c.heading + "\n" + node.mac + s + node.ip + s + node.mask + s + node.gate +
                                              s + node.config_ip + s + c.host_field + "\n");
}

// Spelled out rather than taken from CsvForSpreadsheet(","), so the cases using it don't depend on
// how that function reads a locale.
constexpr CsvStyle SEMICOLONS{';', true, true};
const std::string BOM = "\xEF\xBB\xBF";

// Of commas and semicolons, a script's CSV quotes only its own separator; a spreadsheet's quotes
// both, whichever it splits on. The apostrophe goes in before the quotes: =A1;B1 becomes '=A1;B1
// and then "'=A1;B1". Quotes inside a name are doubled within the outer pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvStyles,
    testing::Values(
        CsvCase{"scripts_plain", "press-1", CSV_FOR_SCRIPTS, "mac,ip,mask,gate,config_ip,host", "press-1"},
        CsvCase{"scripts_comma_quoted", "a,b", CSV_FOR_SCRIPTS, "mac,ip,mask,gate,config_ip,host", "\"a,b\""},
        CsvCase{"scripts_semicolon_as_is", "a;b", CSV_FOR_SCRIPTS, "mac,ip,mask,gate,config_ip,host", "a;b"},
        CsvCase{"spreadsheet_semicolon_quoted", "a;b", SEMICOLONS, BOM + "mac;ip;mask;gate;config_ip;host",
                "\"a;b\""},
        // LibreOffice splits on both unless told otherwise.
        CsvCase{"spreadsheet_comma_quoted_too", "a,b", SEMICOLONS, BOM + "mac;ip;mask;gate;config_ip;host",
                "\"a,b\""},
        CsvCase{"spreadsheet_semicolon_quoted_too", "a;b", CsvForSpreadsheet("."), BOM + "mac,ip,mask,gate,config_ip,host",
                "\"a;b\""},
        CsvCase{"quotes_doubled", "say \"hi\"", SEMICOLONS, BOM + "mac;ip;mask;gate;config_ip;host",
                "\"say \"\"hi\"\"\""},
        CsvCase{"umlaut_as_utf8", "W\xE4ge", SEMICOLONS, BOM + "mac;ip;mask;gate;config_ip;host", "W\xC3\xA4ge"},
        CsvCase{"formula_behind_apostrophe", "=1+1", CsvForSpreadsheet("."), BOM + "mac,ip,mask,gate,config_ip,host",
                "'=1+1"},
        CsvCase{"formula_quoted_too", "=A1;B1", SEMICOLONS, BOM + "mac;ip;mask;gate;config_ip;host", "\"'=A1;B1\""},
        CsvCase{"line_break_as_symbol", "x\nreboot", CSV_FOR_SCRIPTS, "mac,ip,mask,gate,config_ip,host",
                "x\xE2\x90\x8Areboot"},
        CsvCase{"escape_as_symbol", "\x1B[2J\x9B", CSV_FOR_SCRIPTS, "mac,ip,mask,gate,config_ip,host",
                "\xE2\x90\x9B[2J\xEF\xBF\xBD"}),
    test::CASE_NAME);

TEST(CsvForSpreadsheet, SplitsOnSemicolonsWhereTheLocaleWritesADecimalComma) {
    struct Case {
        const char* decimal_separator;
        char separator;
    } const cases[] = {{",", ';'}, {".", ','}, {"", ','}, {"\xD9\xAB", ','}};
    // Only the exact text "," leads to semicolons; the others, a two-byte UTF-8 separator among
    // them, get the comma. The mark and the wider quoting don't depend on it.
    for (const Case& c : cases) {
        const CsvStyle style = CsvForSpreadsheet(c.decimal_separator);
        EXPECT_EQ(style.separator, c.separator) << c.decimal_separator;
        EXPECT_TRUE(style.byte_order_mark) << c.decimal_separator;
        EXPECT_TRUE(style.quote_commas_and_semicolons) << c.decimal_separator;
    }
}

// Every byte a host name can hold, in the middle and at the front: the JSON
// stays valid and gives the name back exactly; no format lets a control
// character out raw.
TEST(EveryHostByte, LeavesValidJsonAndNoRawControlCharacter) {
    for (int value = 0; value <= 0xFF; ++value) {
        const char byte = static_cast<char>(value);
        // Both names are built as std::string from the byte itself, so byte 0 is a character of
        // the name, not its end.
        for (const std::string& host : {std::string("a") + byte + "z", std::string(1, byte)}) {
            // The name goes through VisibleHost() so that a failure message doesn't send the raw
            // byte to the terminal.
            SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << value << " in \"" << VisibleHost(host) << "\"");
            const std::vector<NodeInfo> nodes = {Device(host, 1), Device("second", 2)};
            const std::string json = FormatJson(nodes);
            const auto records = test::ReadJsonRecords(json);
            ASSERT_TRUE(records.has_value()) << json;
            ASSERT_EQ(records->size(), 2u);
            // Compared with the name the node holds, not with `host`: this checks the formatting,
            // not how NodeInfo reads the telegram.
            EXPECT_EQ(records->at(0).at("host"), HostAsUtf8(nodes[0].host));
            EXPECT_EQ(records->at(0).at("mac"), nodes[0].mac);
            EXPECT_EQ(records->at(1).at("host"), "second");
            EXPECT_EQ(test::FirstRawControl(json), std::string::npos) << json;
            // SEMICOLONS adds the byte order mark and the wider quoting. Either way there are
            // three line feeds: the heading's and one for each of the two devices.
            for (const CsvStyle style : {CSV_FOR_SCRIPTS, SEMICOLONS}) {
                const std::string csv = FormatCsv(nodes, style);
                EXPECT_EQ(test::FirstRawControl(csv), std::string::npos) << csv;
                // One line a device: a host name breaks none.
                EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;
            }
            // A lone name has no line end of its own, so here, unlike in the JSON and CSV above,
            // not even a line feed may pass.
            EXPECT_EQ(test::FirstRawControl(VisibleHost(host), ""), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace plim
