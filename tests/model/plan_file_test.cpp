// Reading a plan file as spreadsheets and the program write it: separators,
// encodings, byte-order marks, line ends, quotes, missing columns and empty
// cells, every wrong line named by its number and column; then the plan for
// the devices found: not found, host names unchanged or new, and the saved
// list read back unchanged and edited.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/address_text.h"
#include "model/node_export.h"
#include "model/plan_file.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"
#include "tests/support/temporary_file.h"

namespace plim {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

// The same addresses Device(1) to Device(3) carry, spelled as FormatMac writes them, with
// upper-case digits and colons. Results are compared as text, so a lower-case constant here would
// fail against a correctly read line.
const std::string MAC1 = "02:00:5E:00:00:01";
const std::string MAC2 = "02:00:5E:00:00:02";
const std::string MAC3 = "02:00:5E:00:00:03";

// A device of the plan as read, in texts (none: kept).
struct Read {
    std::size_t line;
    std::string mac;
    std::optional<std::string> config_ip{};
    std::optional<std::string> mask{};
    std::optional<std::string> gate{};
    // Held before any apostrophe is taken off or any character is checked against what a device
    // can store. An empty cell, quoted or not, is none rather than an empty name.
    std::optional<std::string> host{};  // the cell, UTF-8
};

// A problem expected from the reader, matched by position: the n-th entry of a case belongs to the
// n-th wrong line reported.
struct Wrong {
    std::size_t line;
    // Empty when the fault belongs to the line or the file as a whole. A column without a heading
    // is named by its position, as in "column 2".
    std::string column;
    std::string says;  // part of its text
};

// One input and everything the reader must make of it. The bytes are a std::string and not a C
// string so that a case can hold zero bytes, as the UTF-16 one does by giving its length.
struct FileCase {
    const char* name;
    std::string bytes;
    PlanFile::Form form;
    std::vector<Read> lines;
    // Left out means that no wrong line may be reported, since the test compares the count even
    // when the list is empty.
    std::vector<Wrong> wrong{};
};

// Lets an address that was read be compared with a wanted text in one EXPECT_EQ: none stays none,
// so a value that is missing on one side fails as a mismatch instead of being dereferenced.
std::optional<std::string> Text(const std::optional<WireIp>& address) {
    if (!address) return std::nullopt;
    return FormatIp(*address);
}

class PlanFiles : public testing::TestWithParam<FileCase> {};

TEST_P(PlanFiles, AreReadCellByCell) {
    const FileCase& c = GetParam();
    const PlanFile file = ReadPlanFile(c.bytes);
    EXPECT_EQ(file.form, c.form);
    // Must be an ASSERT: the loop below indexes file.lines by the length of the wanted list, so
    // going on after a difference could read past its end.
    ASSERT_EQ(file.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const PlanFile::Line& line = file.lines[i];
        const Read& wanted = c.lines[i];
        SCOPED_TRACE("line " + std::to_string(wanted.line));
        EXPECT_EQ(line.line, wanted.line);
        EXPECT_EQ(FormatMac(line.mac), wanted.mac);
        // The address may come from either of two columns. Without a config_ip column, ip is the
        // address to set; with one, ip is ignored, and an empty config_ip cell then means none,
        // whatever ip says.
        EXPECT_EQ(Text(line.values.config_ip), wanted.config_ip);
        EXPECT_EQ(Text(line.values.mask), wanted.mask);
        EXPECT_EQ(Text(line.values.gate), wanted.gate);
        EXPECT_EQ(line.host, wanted.host);
        // The reader leaves the host in line.host, and ResolvePlan fills values.host later,
        // because whether a cell is a change depends on the name the device has now.
        EXPECT_FALSE(line.values.host) << "a host name is checked once its device is known";
    }
    ASSERT_EQ(file.wrong_lines.size(), c.wrong.size());
    for (std::size_t i = 0; i < c.wrong.size(); ++i) {
        const PlanLineProblem& problem = file.wrong_lines[i];
        EXPECT_EQ(problem.line, c.wrong[i].line);
        EXPECT_EQ(problem.column, c.wrong[i].column);
        // The wanted text is only a part, so that the cases need not repeat the long explanations.
        // The problem's full text is printed on failure.
        EXPECT_NE(problem.text.find(c.wrong[i].says), std::string::npos) << problem.text;
    }
}

using Form = PlanFile::Form;

INSTANTIATE_TEST_SUITE_P(
    Read, PlanFiles,
    testing::Values(
        FileCase{"PlanWithCommas",
                 "mac,ip,mask,gate,host\n" + MAC1 + ",198.18.0.50,255.255.252.0,198.18.0.1,press-1\n",
                 Form::CSV,
                 {{2, MAC1, "198.18.0.50", "255.255.252.0", "198.18.0.1", "press-1"}}},
        FileCase{"SemicolonsCrlfAndAByteOrderMark",
                 "\xEF\xBB\xBFmac;ip;host\r\n" + MAC1 + ";198.18.0.51;W\xC3\xA4ge\r\n",
                 Form::CSV,
                 {{2, MAC1, "198.18.0.51", std::nullopt, std::nullopt, "W\xC3\xA4ge"}}},
        FileCase{"Windows1252",
                 "mac;host\r\n" + MAC1 + ";W\xE4ge\r\n" + MAC2 + ";\x80uro\r\n",
                 Form::CSV,
                 {{2, MAC1, std::nullopt, std::nullopt, std::nullopt, "W\xC3\xA4ge"},
                  {3, MAC2, std::nullopt, std::nullopt, std::nullopt, "\xE2\x82\xAC" "uro"}}},
        FileCase{"MissingColumnsEmptyCellsAndShortLines",
                 "mac,ip,host\n" + MAC1 + ",,\n" + MAC2 + ",198.18.0.5\n" + MAC3 + "\n",
                 Form::CSV,
                 {{2, MAC1}, {3, MAC2, "198.18.0.5"}, {4, MAC3}}},
        FileCase{"ColumnsInAnyOrderAndCase",
                 "Host, MAC ,Gate\nx,02:00:5e:00:00:01,0.0.0.0\n",
                 Form::CSV,
                 {{2, MAC1, std::nullopt, std::nullopt, "0.0.0.0", "x"}}},
        FileCase{"QuotedCells",
                 "mac,host\n\"" + MAC1 + "\",\"a,\"\"b\"\"\"\n" + MAC2 + ",\"two\nlines\"\n" + MAC3 + ",\"\"\n",
                 Form::CSV,
                 {{2, MAC1, std::nullopt, std::nullopt, std::nullopt, "a,\"b\""},
                  {3, MAC2, std::nullopt, std::nullopt, std::nullopt, "two\nlines"},
                  {5, MAC3}}},
        FileCase{"ASavedListSetsConfigIpAndIgnoresIp",
                 "mac,ip,mask,gate,config_ip,host\n" + MAC1 + ",in use,255.255.255.0,198.18.0.1,198.18.0.60,x\n",
                 Form::CSV,
                 {{2, MAC1, "198.18.0.60", "255.255.255.0", "198.18.0.1", "x"}}},
        FileCase{"ASavedListWithoutAConfigIpKeepsIt",
                 "mac,ip,config_ip\n" + MAC1 + ",198.18.0.9,\n",
                 Form::CSV,
                 {{2, MAC1}}},
        FileCase{"JsonWithoutAConfigIpKeepsIt",
                 "[{\"mac\": \"" + MAC1 + "\", \"ip\": \"198.18.0.9\", \"config_ip\": null},\n"
                 " {\"mac\": \"" + MAC2 + "\", \"ip\": \"198.18.0.10\", \"config_ip\": \"\"}]",
                 Form::JSON,
                 {{1, MAC1}, {2, MAC2}}},
        FileCase{"BlankLinesAndTrailingSeparators",
                 "mac;ip;;\n\n" + MAC1 + ";198.18.0.5;;\n;;;\n\n",
                 Form::CSV,
                 {{3, MAC1, "198.18.0.5"}}},
        FileCase{"JsonAsTheWindowSavesIt",
                 "[\n  {\"mac\": \"" + MAC1 +
                     "\", \"ip\": \"198.18.0.9\", \"mask\": \"255.255.255.0\", \"gate\": \"198.18.0.1\", "
                     "\"config_ip\": \"198.18.0.61\", \"host\": \"caf\\u00e9 \\\"\\\\\\u0001\"},\n"
                     "  {\"mac\": \"" + MAC2 + "\", \"ip\": \"198.18.0.62\", \"host\": null, \"gate\": \"\"}\n]\n",
                 Form::JSON,
                 {{2, MAC1, "198.18.0.61", "255.255.255.0", "198.18.0.1", "caf\xC3\xA9 \"\\\x01"},
                  {3, MAC2, "198.18.0.62"}}},
        FileCase{"JsonWithAByteOrderMarkAndSurrogates",
                 "\xEF\xBB\xBF [{\"mac\":\"" + MAC1 + "\",\"host\":\"\\ud83d\\ude00\"}]",
                 Form::JSON,
                 {{1, MAC1, std::nullopt, std::nullopt, std::nullopt, "\xF0\x9F\x98\x80"}}},
        FileCase{"AnEmptyJsonList", "[]\n", Form::JSON, {}},
        FileCase{"WrongAddressesNamedByLineAndColumn",
                 "mac,ip,mask\n" + MAC1 + ",198.18.0.5\n" + MAC2 + ",198.18.0.300,255.0.255.0\n" + MAC3 +
                     ", 198.18.0.7\n",
                 Form::CSV,
                 {{2, MAC1, "198.18.0.5"}},
                 {{3, "ip", "\"198.18.0.300\" is not valid; expected four numbers 0-255 joined by dots"},
                  {3, "mask", "\"255.0.255.0\" is not valid; expected a net mask whose one bits all come before"},
                  {4, "ip", "\" 198.18.0.7\" is not valid"}}},
        FileCase{"AWrongMac",
                 "mac,ip\n02:00:5E:00:01,198.18.0.5\n,198.18.0.6\n",
                 Form::CSV,
                 {},
                 {{2, "mac", "\"02:00:5E:00:01\" is not valid; expected six pairs of hex digits"},
                  {3, "mac", "no MAC address: the line names no device"}}},
        FileCase{"AMacTwice",
                 "mac,ip\n" + MAC1 + ",198.18.0.5\n02:00:5e:00:00:01,198.18.0.6\n",
                 Form::CSV,
                 {{2, MAC1, "198.18.0.5"}},
                 {{3, "mac", "the MAC address of line 2 again"}}},
        FileCase{"NoMacColumn", "ip,host\n198.18.0.5,x\n", Form::CSV, {}, {{1, "", "no column mac in the heading line"}}},
        FileCase{"AnUnknownColumn",
                 "mac,ip,hots\n" + MAC1 + ",198.18.0.5,x\n",
                 Form::CSV,
                 {},
                 {{1, "hots", "a column the plan does not know; the columns are mac, ip, mask, gate, config_ip and host"}}},
        FileCase{"AColumnTwice", "mac,ip,IP\n", Form::CSV, {}, {{1, "IP", "this column twice"}}},
        FileCase{"MoreCellsThanHeadings",
                 "mac,ip\n" + MAC1 + ",198.18.0.5,x\n" + MAC2 + ",198.18.0.6\n",
                 Form::CSV,
                 {{3, MAC2, "198.18.0.6"}},
                 {{2, "", "more cells than the heading line has: it names 2 columns"}}},
        FileCase{"AValueUnderAnEmptyHeading",
                 "mac,,ip\n" + MAC1 + ",x,198.18.0.5\n",
                 Form::CSV,
                 {},
                 {{2, "column 2", "a value in a column without a heading"}}},
        FileCase{"AQuoteNeverClosed", "mac,host\n" + MAC1 + ",\"abc\n", Form::CSV, {},
                 {{2, "", "a quote opened here is never closed"}}},
        FileCase{"AQuoteInsideAPlainCell", "mac,host\n" + MAC1 + ",ab\"c\n", Form::CSV, {},
                 {{2, "", "a quote inside a cell that does not begin with one"}}},
        FileCase{"TextAfterAClosingQuote", "mac,host\n" + MAC1 + ",\"ab\"c\n", Form::CSV, {},
                 {{2, "", "text after a closing quote"}}},
        FileCase{"Utf16", std::string("\xFF\xFEm\0a\0c\0", 8), Form::CSV, {}, {{1, "", "the file is in UTF-16"}}},
        FileCase{"MarkedUtf8ThatIsNot",
                 "\xEF\xBB\xBFmac,host\n" + MAC1 + ",W\xE4ge\n",
                 Form::CSV,
                 {},
                 {{2, "", "a byte that is not UTF-8, though the file begins with UTF-8's byte-order mark"}}},
        FileCase{"JsonThatIsNotUtf8",
                 "[{\"mac\": \"" + MAC1 + "\", \"host\": \"W\xE4ge\"}]",
                 Form::JSON,
                 {},
                 {{1, "", "JSON is written in UTF-8"}}},
        FileCase{"AnEmptyFile", "", Form::CSV, {}, {{1, "", "the plan is empty"}}},
        FileCase{"OnlyBlankLines", "\r\n;;\r\n", Form::CSV, {}, {{1, "", "the plan is empty"}}},
        FileCase{"JsonWithANumber",
                 "[\n{\"mac\": \"" + MAC1 + "\",\n \"ip\": 5}]",
                 Form::JSON,
                 {},
                 {{3, "ip", "a value that is neither a text nor null"}}},
        FileCase{"JsonWithAnUnknownKey",
                 "[{\"mac\": \"" + MAC1 + "\", \"hots\": \"x\"}]",
                 Form::JSON,
                 {},
                 {{1, "hots", "a key the plan does not know"}}},
        FileCase{"JsonWithAKeyTwice",
                 "[{\"mac\": \"" + MAC1 + "\", \"ip\": \"198.18.0.5\", \"ip\": \"198.18.0.6\"}]",
                 Form::JSON,
                 {},
                 {{1, "ip", "this key twice in one object"}}},
        FileCase{"JsonWithAWrongEscape",
                 "[{\"mac\": \"" + MAC1 + "\", \"host\": \"a\\x\"}]",
                 Form::JSON,
                 {},
                 {{1, "host", "a wrong escape inside a text"}}},
        FileCase{"JsonWithALoneSurrogate",
                 "[{\"mac\": \"" + MAC1 + "\", \"host\": \"\\udc00\"}]",
                 Form::JSON,
                 {},
                 {{1, "host", "a wrong escape inside a text"}}},
        FileCase{"JsonWithTextAfterTheList", "[] x", Form::JSON, {}, {{1, "", "text after the end of the list"}}},
        FileCase{"JsonCutShort", "[{\"mac\": \"" + MAC1 + "\"", Form::JSON, {}, {{1, "", "expected \"}\""}}},
        FileCase{"JsonWithoutAMac",
                 "[{\"ip\": \"198.18.0.5\"},\n{\"mac\": \"" + MAC2 + "\", \"mask\": \"255.255.0.255\"}]",
                 Form::JSON,
                 {},
                 {{1, "mac", "no MAC address"}, {2, "mask", "a net mask whose one bits"}}}),
    test::CASE_NAME);

// The plan's wrong lines, for a failure's message.
std::string Wrong(const Plan& plan) {
    // From here on the plain name Wrong means this function, which hides the struct above; naming
    // the type below this point takes the words "struct Wrong". Gives an empty text when the plan
    // has no wrong lines.
    std::string text;
    for (const PlanLineProblem& problem : plan.wrong_lines) text += DescribeLineProblem(problem) + "\n";
    return text;
}

// Builds a device by way of the bytes of a reply, so that the record goes through NodeInfo's own
// parsing. The id decides both addresses: Device(2, ...) has MAC 02:00:5E:00:00:02 and IP
// 198.18.0.12. Ids within one list must differ, since plan lines find their device by MAC.
NodeRecord Device(std::uint8_t id, const std::string& host) {
    // The sum is an int and needs the cast to go into a braced byte list without narrowing. It
    // stays a valid last number for ids up to 245.
    const std::uint8_t last = static_cast<std::uint8_t>(10 + id);
    // ip and config_ip are the same here, so a saved list holds the address twice in each row; a
    // test that edits one of them has to take care which it hits.
    return std::make_shared<const NodeInfo>(test::ReplyBytes({.host = host,
                                                              .mac = {0x02, 0x00, 0x5E, 0x00, 0x00, id},
                                                              .ip = {198, 18, 0, last},
                                                              .mask = {255, 255, 255, 0},
                                                              .gate = {198, 18, 0, 1},
                                                              .config_ip = {198, 18, 0, last}}),
                                      2);
}

// Host names that a careless reader would change: plain, Latin-1, none,
// taken for a formula, beginning with an apostrophe, all 16 bytes, with a
// line break and with a separator.
std::vector<NodeRecord> Devices() {
    // The ids follow the list order and the edit test relies on them. The 16-byte name is one
    // longer than the 15 characters allowed for a new name, so it passes only if an unchanged name
    // is recognised before its length is judged.
    return {Device(1, "press-1"),        Device(2, "W\xE4ge"),  Device(3, ""),     Device(4, "=SUM(A1)"),
            Device(5, "'quoted"),        Device(6, "conveyor-control"), Device(7, "two\nlines"), Device(8, "a;b,c\"d")};
}

// Quotes a cell just when it needs it, as spreadsheets do. With ';' as separator, a;b,c"d becomes
// "a;b,c""d", while press-1 and the empty text stay bare.
std::string CsvCell(const std::string& text, char separator) {
    if (text.find_first_of(std::string("\"\r\n") + separator) == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        // A quote inside a quoted cell is written twice; a single one would end the cell and make
        // the rest text after a closing quote.
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The list as the window saves it: UTF-8, in a German locale with a
// byte-order mark and semicolons, host names as CsvHostText.
std::string SavedCsv(const std::vector<NodeRecord>& devices, char separator, bool byte_order_mark) {
    std::string csv = byte_order_mark ? "\xEF\xBB\xBF" : "";
    // Puts the separator between cells and none after the last, so the host is directly followed
    // by the line end. The edit test finds host cells by that.
    const auto line = [&csv, separator](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i != 0) csv += separator;
            csv += cells[i];
        }
        csv += "\r\n";
    };
    // The order must match the cells written below. Having config_ip in the heading is what makes
    // the reader ignore ip.
    line({"mac", "ip", "mask", "gate", "config_ip", "host"});
    for (const NodeRecord& device : devices) {
        // Only the host can contain a separator, quote or line break, so it alone goes through
        // CsvCell. CsvHostText comes first: its apostrophes and symbols belong to the cell's
        // content, the quotes to the file format.
        line({device->mac, device->ip, device->mask, device->gate, device->config_ip,
              CsvCell(CsvHostText(device->host), separator)});
    }
    return csv;
}

// Pairs a name with a writer for one saved form. A plain function pointer is enough because the
// lambdas given to it capture nothing.
struct SavedCase {
    const char* name;
    std::string (*write)(const std::vector<NodeRecord>&);
};

class SavedLists : public testing::TestWithParam<SavedCase> {};

// Writes the devices, reads the text back and resolves it against the same devices. A reader that
// altered a single host name would show up as a change to send.
TEST_P(SavedLists, ReadBackUnchangedChangeNothing) {
    const std::vector<NodeRecord> devices = Devices();
    const Plan plan = ResolvePlan(ReadPlanFile(GetParam().write(devices)), devices);
    ASSERT_TRUE(plan.wrong_lines.empty()) << Wrong(plan);
    // A device whose line changes nothing still has its entry in plan.changes; Changes() tells the
    // two apart and ToSend() counts those that do. So the size of the list is not the number of
    // devices to be sent to.
    ASSERT_EQ(plan.changes.size(), devices.size());
    for (const PlannedChange& change : plan.changes) {
        EXPECT_FALSE(change.Changes()) << change.device->mac << " would be sent "
                                       << (change.values.host ? "host " + HostAsUtf8(*change.values.host) : "values");
    }
    EXPECT_EQ(plan.ToSend(), 0u);
    EXPECT_TRUE(plan.not_found.empty());
}

// The three CSV forms vary the separator and the byte-order mark independently enough to show that
// neither is needed to recognise the other.
INSTANTIATE_TEST_SUITE_P(
    Forms, SavedLists,
    testing::Values(SavedCase{"GermanCsv", [](const std::vector<NodeRecord>& d) { return SavedCsv(d, ';', true); }},
                    SavedCase{"EnglishCsv", [](const std::vector<NodeRecord>& d) { return SavedCsv(d, ',', true); }},
                    SavedCase{"PlainCsv", [](const std::vector<NodeRecord>& d) { return SavedCsv(d, ',', false); }},
                    SavedCase{"Json", [](const std::vector<NodeRecord>& d) { return RecordsAsJson(d); }}),
    test::CASE_NAME);

// What plim-discover --csv and the window write today reads back too, for
// the names a spreadsheet leaves alone.
TEST(SavedLists, TheListWriterReadsBackUnchanged) {
    // Uses RecordsAsCsv and not the SavedCsv above, so a change to the program's own writer that
    // the reader cannot follow fails here.
    const std::vector<NodeRecord> devices = {Device(1, "press-1"), Device(2, "W\xE4ge"), Device(3, ""),
                                             Device(4, "=SUM(A1)")};
    const Plan plan = ResolvePlan(ReadPlanFile(RecordsAsCsv(devices)), devices);
    EXPECT_TRUE(plan.wrong_lines.empty());
    ASSERT_EQ(plan.changes.size(), devices.size());
    EXPECT_EQ(plan.ToSend(), 0u);
}

// Makes four edits to the text of a saved list and expects four devices to change, each in one
// value, with the other four left alone.
TEST(SavedLists, EditedInASpreadsheetChangeExactlyWhatWasEdited) {
    const std::vector<NodeRecord> devices = Devices();
    std::string csv = SavedCsv(devices, ';', true);
    // Replaces the first match only. The ASSERT ends this lambda, not the test: after a text that
    // is not found the test goes on with that edit missing, and the comparison at the end fails as
    // well.
    const auto edit = [&csv](const std::string& from, const std::string& to) {
        const auto at = csv.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        csv.replace(at, from.size(), to);
    };
    edit("198.18.0.12;255.255.255.0;198.18.0.1;198.18.0.12;", "198.18.0.12;255.255.255.0;198.18.0.1;198.18.0.99;");
    // The separator before and the line end after tie the match to a whole host cell.
    edit(";press-1\r\n", ";press-9\r\n");
    edit(";'=SUM(A1)\r\n", ";'=A2\r\n");  // a name that looks like a formula, as the file writes it
    edit(";''quoted\r\n", ";'quoted\r\n");  // one apostrophe fewer: the name without it
    const Plan plan = ResolvePlan(ReadPlanFile(csv), devices);
    ASSERT_TRUE(plan.wrong_lines.empty()) << Wrong(plan);
    ASSERT_EQ(plan.changes.size(), devices.size());
    std::vector<std::string> sent;
    // Turns each real change into one text. Values hold just what differs from the device, so the
    // mask and gate the file repeats must stay unset; "more" appears if one of them, or a MAC, is
    // set after all.
    for (const PlannedChange& change : plan.changes) {
        if (!change.Changes()) continue;
        std::string what = change.device->mac;
        if (change.values.config_ip) what += " ip " + FormatIp(*change.values.config_ip);
        if (change.values.mask || change.values.gate || change.values.mac) what += " more";
        if (change.values.host) what += " host " + *change.values.host;
        sent.push_back(what);
    }
    // In the order of the file's lines. The apostrophe in front of =A2 and the one left before
    // quoted belong to the CSV form and are not part of the name sent.
    EXPECT_EQ(sent, (std::vector<std::string>{"02:00:5E:00:00:01 host press-9", "02:00:5E:00:00:02 ip 198.18.0.99",
                                              "02:00:5E:00:00:04 host =A2", "02:00:5E:00:00:05 host quoted"}));
}

// One host cell for the single device of the test, with either the bytes to send or the complaint
// expected.
struct HostCase {
    const char* name;
    std::string file;
    // Not looked at when wrong is set, because the test returns before it compares names.
    std::optional<std::string> sent;  // the new name's bytes; none: unchanged
    std::string wrong{};              // or the line is wrong, saying this
};

class HostCells : public testing::TestWithParam<HostCase> {};

TEST_P(HostCells, AreUnchangedWhenTheyAreWhatTheProgramWrites) {
    const HostCase& c = GetParam();
    // This name needs both treatments at once: the CSV form puts an apostrophe before its own, and
    // its line break is shown as the symbol U+240A.
    const std::vector<NodeRecord> devices = {Device(1, "'x\ny")};
    const Plan plan = ResolvePlan(ReadPlanFile(c.file), devices);
    if (!c.wrong.empty()) {
        ASSERT_EQ(plan.wrong_lines.size(), 1u);
        EXPECT_EQ(plan.wrong_lines[0].line, 2u);
        EXPECT_EQ(plan.wrong_lines[0].column, "host");
        EXPECT_NE(plan.wrong_lines[0].text.find(c.wrong), std::string::npos) << plan.wrong_lines[0].text;
        EXPECT_TRUE(plan.Blocked());
        return;
    }
    ASSERT_TRUE(plan.wrong_lines.empty()) << Wrong(plan);
    ASSERT_EQ(plan.changes.size(), 1u);
    EXPECT_EQ(plan.changes[0].values.host, c.sent);
}

// A cell equal to the written form of the current name is no change. Otherwise CSV loses one
// leading apostrophe, so ''z gives 'z, while JSON keeps it, so 'z stays 'z. The symbol U+240A is
// understood only as part of the unchanged name: with z in place of y the cell is a new name, and
// the symbol is refused as not Latin-1.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostCells,
    testing::Values(HostCase{"CsvAsWritten", "mac,host\n" + MAC1 + ",''x\xE2\x90\x8Ay\n", std::nullopt},
                    HostCase{"CsvOneApostropheTakenOff", "mac,host\n" + MAC1 + ",'x\n", "x"},
                    HostCase{"CsvOnlyOne", "mac,host\n" + MAC1 + ",''z\n", "'z"},
                    HostCase{"CsvAWrittenSymbolChanged", "mac,host\n" + MAC1 + ",''x\xE2\x90\x8Az\n", std::nullopt,
                             "\"''x\xE2\x90\x8Az\" is not valid; expected Latin-1 characters only"},
                    HostCase{"CsvTooLong", "mac,host\n" + MAC1 + ",sixteen-letters!\n", std::nullopt,
                             "at most 15 characters, not 16"},
                    HostCase{"JsonAsWritten", "[\n{\"mac\": \"" + MAC1 + "\", \"host\": \"'x\\ny\"}]", std::nullopt},
                    HostCase{"JsonAsShown", "[\n{\"mac\": \"" + MAC1 + "\", \"host\": \"'x\xE2\x90\x8Ay\"}]",
                             std::nullopt},
                    HostCase{"JsonKeepsItsApostrophe", "[\n{\"mac\": \"" + MAC1 + "\", \"host\": \"'z\"}]", "'z"},
                    HostCase{"JsonCharacterBeyondLatin1", "[\n{\"mac\": \"" + MAC1 + "\", \"host\": \"\\u0141\"}]",
                             std::nullopt, "(U+0141) is not one"}),
    test::CASE_NAME);

TEST(ResolvePlan, DevicesThatDidNotAnswerAreNotFoundAndNotJudged) {
    const std::vector<NodeRecord> devices = {Device(1, "a"), Device(3, "c")};
    // 02 did not answer: its host cell, too long, is no reason to refuse the plan.
    const Plan plan = ResolvePlan(
        ReadPlanFile("mac,ip,host\n" + MAC1 + ",198.18.0.51,\n" + MAC2 + ",198.18.0.52,sixteen-letters!\n" + MAC3 +
                     ",198.18.0.53,\n02:00:5E:00:00:09,198.18.0.59,\n"),
        devices);
    EXPECT_TRUE(plan.wrong_lines.empty());
    ASSERT_EQ(plan.changes.size(), 2u);
    EXPECT_EQ(plan.changes[0].line, 2u);
    EXPECT_EQ(plan.changes[1].line, 4u);
    // Compares shared pointers, so the plan must refer to the very record it was given and not to
    // an equal copy.
    EXPECT_EQ(plan.changes[1].device, devices[1]);
    ASSERT_EQ(plan.not_found.size(), 2u);
    EXPECT_EQ(FormatMac(plan.not_found[0].mac), MAC2);
    EXPECT_EQ(plan.not_found[0].line, 3u);
    EXPECT_EQ(plan.not_found[1].line, 5u);
    // Devices not found do not block the plan; the two that answered can still be sent to.
    EXPECT_FALSE(plan.Blocked());
    EXPECT_EQ(plan.ToSend(), 2u);
}

TEST(ResolvePlan, AWrongLineBlocksTheWholePlan) {
    const std::vector<NodeRecord> devices = {Device(1, "a"), Device(2, "b")};
    const Plan plan = ResolvePlan(ReadPlanFile("mac,ip\n" + MAC1 + ",198.18.0.51\n" + MAC2 + ",198.18.0.520\n"), devices);
    // The good line stays in changes although the plan is blocked, so a caller must ask Blocked()
    // before sending and cannot rely on the list being empty.
    EXPECT_EQ(plan.changes.size(), 1u);
    ASSERT_EQ(plan.wrong_lines.size(), 1u);
    EXPECT_TRUE(plan.Blocked()) << "nothing is sent while a line is wrong";
    // The whole text is compared here, where the other tests look for a part, so rewording the
    // message means changing this line too.
    EXPECT_EQ(DescribeLineProblem(plan.wrong_lines[0]),
              "Line 3, column ip: \"198.18.0.520\" is not valid; expected four numbers 0-255 joined by dots, without "
              "blanks or leading zeros, e.g. 192.168.1.20");
    // With an empty column name the ", column ..." part is left out.
    EXPECT_EQ(DescribeLineProblem({1, "", "the plan is empty"}), "Line 1: the plan is empty");
}

// The cell holds an escape character followed by [2J, which a terminal would take as an order to
// clear its screen. The message quotes the cell, so it must carry the visible symbol U+241B (E2 90
// 9B) in place of the raw byte.
TEST(ReadPlanFile, ShowsControlCharactersOfAWrongCellAsSymbols) {
    const PlanFile file = ReadPlanFile("mac,ip\n" + MAC1 + ",\"198.18.0.5\x1B[2J\"\n");
    ASSERT_EQ(file.wrong_lines.size(), 1u);
    EXPECT_NE(file.wrong_lines[0].text.find("\"198.18.0.5\xE2\x90\x9B[2J\""), std::string::npos)
        << file.wrong_lines[0].text;
    EXPECT_EQ(file.wrong_lines[0].text.find('\x1B'), std::string::npos);
}

// The file read whole, bytes as they are (the reader decides what they
// mean); a file that cannot be read is named with the reason.
TEST(ReadPlanBytes, ReadsTheWholeFileOrSaysWhyNot) {
    // The zero byte is added as a character because inside the literal it would end the string.
    // With it, the byte-order mark, the CRLF and the FF that is not UTF-8, a read that stops early
    // or converts anything would differ.
    const std::string bytes = std::string("\xEF\xBB\xBFmac;ip\r\n") + '\0' + "\xFF";
    const test::TemporaryFile file(bytes);
    std::string error;
    EXPECT_EQ(ReadPlanBytes(file.Path(), error), bytes);
    EXPECT_FALSE(ReadPlanBytes(file.Path() + ".missing", error));
    // The text after the colon is the reason and is not compared; the test requires the path to be
    // named in front of it.
    EXPECT_NE(error.find("cannot read the plan " + file.Path() + ".missing: "), std::string::npos) << error;
}

}  // namespace
}  // namespace plim
