// plim-discover's argument checks: what is accepted, and the message for
// what is refused before anything is sent.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "discovery/address_text.h"
#include "tools/discover/command_line.h"

namespace plim::cli {
namespace {

using Arguments = std::vector<std::string>;

// With no --timeout the request carries two different times, 2000 ms and 10000 ms, while the next
// test shows that a --timeout given sets both to the same value. Code that reads only one of the
// fields would miss that difference.
TEST(CommandLine, ListDefaultsToATableAfterTwoSecondsAtLeastAndTenAtMost) {
    const auto request = ParseCommandLine({"list"});
    // std::get_if gives a null pointer when the variant holds another alternative, such as
    // UsageError. The assertion after it therefore has to end the test, since an EXPECT would go
    // on and dereference null. The pointer looks into request, so request must outlive it.
    const auto* list = std::get_if<ListRequest>(&request);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->listen_at_least, std::chrono::milliseconds(2000));
    EXPECT_EQ(list->timeout, std::chrono::milliseconds(10000));
    EXPECT_EQ(list->format, OutputFormat::TABLE);
    EXPECT_FALSE(list->once);
}

// Fractions of a second become whole milliseconds: 1.25 gives 1250. The rows with 0.1 and 600 sit
// on the ends of the accepted range and must pass; 0 and 601, just outside it, are refused in
// BadArgumentsGetTheirMessage.
TEST(CommandLine, ListTakesFormatAndTimeoutInBothSpellings) {
    struct Case {
        Arguments arguments;
        OutputFormat format;
        long long at_least;  // milliseconds listened at least
        long long at_most;
        // Last and with a default, so that rows without --once can leave it out.
        bool once = false;
    };
    // A --timeout given is listened to whole, as by one query.
    const std::vector<Case> cases = {
        {{"list", "--json"}, OutputFormat::JSON, 2000, 10000},
        {{"list", "--csv", "--timeout", "0.5"}, OutputFormat::CSV, 500, 500},
        {{"list", "--timeout=1.25", "--json", "--once"}, OutputFormat::JSON, 1250, 1250, true},
        {{"list", "--timeout", "600"}, OutputFormat::TABLE, 600000, 600000},
        {{"list", "--once", "--timeout", "0.1"}, OutputFormat::TABLE, 100, 100, true},
    };
    for (const auto& c : cases) {
        const auto request = ParseCommandLine(c.arguments);
        const auto* list = std::get_if<ListRequest>(&request);
        // Only the last argument is printed to tell the rows apart, and back() needs a row that is
        // not empty. A failure here leaves the whole test, so the rows after it are not tried.
        ASSERT_NE(list, nullptr) << c.arguments.back();
        EXPECT_EQ(list->format, c.format);
        // count() gives ticks in the duration's own unit. The numbers in the table hold only as
        // long as the request keeps its times in milliseconds.
        EXPECT_EQ(list->listen_at_least.count(), c.at_least);
        EXPECT_EQ(list->timeout.count(), c.at_most);
        EXPECT_EQ(list->once, c.once);
    }
}

// The MAC is the one argument without an option name, and here it stands between options. The
// parser must take --host=line-3 as complete and not read the MAC as its value, and must accept
// the lower-case 5e as 0x5E.
TEST(CommandLine, SetKeepsTheGivenValuesAndLeavesTheOthersOut) {
    const auto request =
        ParseCommandLine({"set", "--host=line-3", "02:00:5e:00:00:01", "--ip", "198.18.0.50", "--timeout", "3"});
    const auto* set = std::get_if<SetRequest>(&request);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->mac, (MacBytes{0x02, 0x00, 0x5E, 0x00, 0x00, 0x01}));
    // Compared with what ReadStrictIp makes of the same text, so the test does not depend on the
    // byte order of the stored address.
    EXPECT_EQ(set->values.config_ip, ReadStrictIp("198.18.0.50").value());
    EXPECT_EQ(set->values.host, "line-3");
    EXPECT_FALSE(set->values.mac.has_value()) << "the MAC names the device; it is not changed";
    // An option that was not given stays empty instead of becoming zero. Zero is a value a user
    // can ask for, as SetTakesAnEmptyGateAsNone shows for the gateway.
    EXPECT_FALSE(set->values.mask.has_value());
    EXPECT_FALSE(set->values.gate.has_value());
    EXPECT_EQ(set->timeout, std::chrono::milliseconds(3000));
}

// Converted to Latin-1 as the window does: 15 characters, not bytes.
TEST(CommandLine, SetTakesAHostNameOfUpTo15LatinOneCharacters) {
    // Typed and sent text are held apart because their lengths differ: an umlaut is two bytes in
    // UTF-8 and one in Latin-1.
    struct Case {
        std::string typed;  // UTF-8, as the shell hands it over
        std::string sent;   // Latin-1
    };
    // Fifteen times U+00E4 makes 30 bytes typed and 15 bytes sent. A limit counted on the typed
    // bytes would wrongly refuse this name.
    std::string fifteen_umlauts_typed;
    for (int i = 0; i < 15; ++i) fifteen_umlauts_typed += "\xC3\xA4";
    // The empty name is a value too. It is the only thing given in its row, and yet the command is
    // not refused with "nothing to set".
    const std::vector<Case> cases = {{"", ""},
                                     {std::string(15, 'h'), std::string(15, 'h')},
                                     {"M\xC3\xBCller", "M\xFCller"},
                                     {fifteen_umlauts_typed, std::string(15, '\xE4')}};
    for (const Case& c : cases) {
        const auto request = ParseCommandLine({"set", "02:00:5E:00:00:01", "--host", c.typed});
        const auto* set = std::get_if<SetRequest>(&request);
        ASSERT_NE(set, nullptr) << c.typed;
        EXPECT_EQ(set->values.host, c.sent);
    }
}

// The card whose device to change when two devices answer with the MAC.
TEST(CommandLine, SetTakesTheCardByName) {
    struct Case {
        Arguments arguments;
        std::optional<std::string> card;
    };
    // The parser only carries the name along. These rows must pass on a machine that has neither
    // eth1 nor enp0s31f6, so looking the card up while parsing would break them. In the last row
    // the option comes before the MAC, which must still be found.
    const std::vector<Case> cases = {
        {{"set", "02:00:5E:00:00:01", "--host", "x"}, std::nullopt},
        {{"set", "02:00:5E:00:00:01", "--host", "x", "--card", "eth1"}, "eth1"},
        {{"set", "--card=enp0s31f6", "02:00:5E:00:00:01", "--ip", "198.18.0.2"}, "enp0s31f6"},
    };
    for (const Case& c : cases) {
        const auto request = ParseCommandLine(c.arguments);
        const auto* set = std::get_if<SetRequest>(&request);
        ASSERT_NE(set, nullptr) << c.arguments.back();
        // An empty optional equals only another empty one, so the first row would fail if a
        // missing --card came back as an empty string.
        EXPECT_EQ(set->card, c.card);
    }
}

// Three near cases differ: --gate= is accepted as no gateway, a single blank is refused as a bad
// address, and --gate as the last argument lacks its value. The last two are in
// BadArgumentsGetTheirMessage.
TEST(CommandLine, SetTakesAnEmptyGateAsNone) {
    const auto request = ParseCommandLine({"set", "02:00:5E:00:00:01", "--gate="});
    const auto* set = std::get_if<SetRequest>(&request);
    ASSERT_NE(set, nullptr);
    // The optional must hold a value for this to be true. Zero means the gateway is to be cleared,
    // an empty optional that it was not mentioned.
    EXPECT_EQ(set->values.gate, WireIp{0});
}

// Two of these lines are wrong without the help option: --bogus is unknown to list, and set has no
// MAC. A parser that returned its first error before looking for help further on would fail here.
TEST(CommandLine, HelpWinsWherever) {
    // Arguments is spelled out for each entry because the loop cannot deduce a type from nested
    // braces.
    for (const Arguments& arguments : {Arguments{"--help"}, Arguments{"-h"}, Arguments{"list", "--bogus", "-h"},
                                       Arguments{"set", "--help"}}) {
        EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseCommandLine(arguments)));
    }
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(ParseCommandLine({"--version"})));
}

// Messages are compared whole, so a change of wording, even in the examples they quote, has to be
// made here as well.
TEST(CommandLine, BadArgumentsGetTheirMessage) {
    struct Case {
        Arguments arguments;
        std::string message;
    };
    // Some rows fix which rule applies first. A bare set lacks both MAC and values, and the MAC is
    // reported. After --timeout, -1 is taken as its value and not as an option. 1.0001 lies within
    // the range but is 1000.1 ms, no whole number of milliseconds, and is refused. Some literals
    // are split before a d because a hex escape swallows every hex digit that follows it.
    const std::vector<Case> cases = {
        {{}, "no command given: use list, set or apply"},
        {{"scan"}, "unknown command 'scan': use list, set or apply"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"list", "--bogus"}, "unknown option '--bogus' for list"},
        {{"list", "extra"}, "list takes no argument 'extra'"},
        {{"list", "--json", "--csv"}, "--json and --csv exclude each other"},
        {{"list", "--timeout"}, "--timeout needs a value"},
        {{"list", "--timeout", "0"}, "--timeout needs a number of seconds from 0.1 to 600, not '0'"},
        {{"list", "--timeout", "-1"}, "--timeout needs a number of seconds from 0.1 to 600, not '-1'"},
        {{"list", "--timeout", "2s"}, "--timeout needs a number of seconds from 0.1 to 600, not '2s'"},
        {{"list", "--timeout", "601"}, "--timeout needs a number of seconds from 0.1 to 600, not '601'"},
        {{"list", "--timeout", "1.0001"}, "--timeout needs a number of seconds from 0.1 to 600, not '1.0001'"},
        {{"set"}, "set needs the MAC address of the device"},
        {{"set", "--ip", "198.18.0.2"}, "set needs the MAC address of the device"},
        {{"set", "02:00:5E:00:00:01"}, "nothing to set: give --ip, --mask, --gate or --host"},
        {{"set", "02:00:5E:00:01", "--ip", "198.18.0.2"},
         "'02:00:5E:00:01' is not a MAC address (six pairs of hex digits joined by colons, e.g. 02:00:5E:00:00:01)"},
        {{"set", "02:00:5E:00:00:01", "02:00:5E:00:00:02", "--ip", "198.18.0.2"},
         "set takes one MAC address, not also '02:00:5E:00:00:02'"},
        {{"set", "02:00:5E:00:00:01", "--ip", "10.0.0"},
         "--ip: '10.0.0' is not valid; expected four numbers 0-255 joined by dots, without blanks or leading zeros, "
         "e.g. 192.168.1.20"},
        {{"set", "02:00:5E:00:00:01", "--mask=255.255.255.256"},
         "--mask: '255.255.255.256' is not valid; expected four numbers 0-255 joined by dots, without blanks or "
         "leading zeros, e.g. 255.255.255.0"},
        {{"set", "02:00:5E:00:00:01", "--mask", "255.255.0.255"},
         "--mask: '255.255.0.255' is not valid; expected a net mask whose one bits all come before its zero bits, "
         "e.g. 255.255.255.0 or 255.255.252.0"},
        {{"set", "02:00:5E:00:00:01", "--gate", " "},
         "--gate: ' ' is not valid; expected four numbers 0-255 joined by dots, without blanks or leading zeros, "
         "e.g. 192.168.1.1, or nothing for no gateway"},
        {{"set", "02:00:5E:00:00:01", "--gate"}, "--gate needs a value"},
        {{"set", "02:00:5E:00:00:01", "--host", "a-name-of-16-chr"},
         "--host: 'a-name-of-16-chr' is not valid; expected at most 15 characters, not 16"},
        // A character beyond Latin-1 has no byte of its own: named, not replaced.
        {{"set", "02:00:5E:00:00:01", "--host", "\xC5\x81\xC3\xB3" "d\xC5\xBA"},
         "--host: '\xC5\x81\xC3\xB3" "d\xC5\xBA' is not valid; expected Latin-1 characters only (up to U+00FF); "
         "\"\xC5\x81\" (U+0141) is not one"},
        {{"set", "02:00:5E:00:00:01", "--host", "M\xFCller"},
         "--host: 'M\xFCller' is not valid; expected text in UTF-8"},
        {{"set", "02:00:5E:00:00:01", "--port", "1"}, "unknown option '--port' for set"},
        {{"set", "02:00:5E:00:00:01", "--host", "x", "--card"}, "--card needs a value"},
        {{"set", "02:00:5E:00:00:01", "--host", "x", "--card="}, "--card needs the name of a network card, e.g. eth1"},
        {{"list", "--card", "eth0"}, "unknown option '--card' for list"},
        {{"apply"}, "apply needs a plan: a CSV or JSON file naming the devices by MAC"},
        {{"apply", "--dry-run"}, "apply needs a plan: a CSV or JSON file naming the devices by MAC"},
        {{"apply", ""}, "apply needs a plan: a CSV or JSON file naming the devices by MAC"},
        {{"apply", "a.csv", "b.csv"}, "apply takes one plan, not also 'b.csv'"},
        {{"apply", "a.csv", "--csv"}, "unknown option '--csv' for apply"},
        {{"apply", "a.csv", "--once"}, "unknown option '--once' for apply"},
        {{"apply", "a.csv", "--ip", "198.18.0.2"}, "unknown option '--ip' for apply"},
        {{"apply", "a.csv", "--wait"}, "--wait needs a value"},
        {{"apply", "a.csv", "--wait", "700"}, "--wait needs a number of seconds from 0.1 to 600, not '700'"},
        {{"apply", "a.csv", "--timeout=0.05"}, "--timeout needs a number of seconds from 0.1 to 600, not '0.05'"},
    };
    for (const auto& c : cases) {
        const auto request = ParseCommandLine(c.arguments);
        const auto* error = std::get_if<UsageError>(&request);
        // The expected message names the row here, not the last argument as in the tests above:
        // the first row has no arguments, and back() on an empty vector is undefined.
        ASSERT_NE(error, nullptr) << c.message;
        EXPECT_EQ(error->message, c.message);
    }
}

// The plan is named as typed; the search is list's unless --timeout says
// otherwise, each device followed 2 minutes unless --wait does.
TEST(CommandLine, ApplyTakesAPlanAndItsOptions) {
    struct Case {
        Arguments arguments;
        std::string plan;
        bool dry_run;
        OutputFormat format;
        long long at_least;  // milliseconds the search listens at least
        long long at_most;
        long long wait;
    };
    // --timeout and --wait do not touch each other: --timeout=0.1 leaves the wait at 120000, and
    // --wait 600 leaves the search at 2000 and 10000. After -- an argument is the plan even if it
    // begins with a dash. The path keeps its UTF-8 bytes and its blank, unlike a host name, which
    // is converted to Latin-1.
    const std::vector<Case> cases = {
        {{"apply", "plan.csv"}, "plan.csv", false, OutputFormat::TABLE, 2000, 10000, 120000},
        {{"apply", "--dry-run", "Pl\xC3\xA4ne/line 3.json"}, "Pl\xC3\xA4ne/line 3.json", true, OutputFormat::TABLE, 2000,
         10000, 120000},
        {{"apply", "p.csv", "--json", "--timeout", "5", "--wait=30.5"}, "p.csv", false, OutputFormat::JSON, 5000, 5000,
         30500},
        {{"apply", "--wait", "600", "--", "-plan.csv"}, "-plan.csv", false, OutputFormat::TABLE, 2000, 10000, 600000},
        {{"apply", "--json", "--dry-run", "p.csv", "--timeout=0.1"}, "p.csv", true, OutputFormat::JSON, 100, 100, 120000},
    };
    for (const auto& c : cases) {
        const auto request = ParseCommandLine(c.arguments);
        const auto* apply = std::get_if<ApplyRequest>(&request);
        ASSERT_NE(apply, nullptr) << c.plan;
        EXPECT_EQ(apply->plan, c.plan);
        EXPECT_EQ(apply->dry_run, c.dry_run);
        EXPECT_EQ(apply->format, c.format);
        EXPECT_EQ(apply->listen_at_least.count(), c.at_least);
        EXPECT_EQ(apply->timeout.count(), c.at_most);
        EXPECT_EQ(apply->wait.count(), c.wait);
    }
    // Here the command is complete and valid without --help, and help still wins over running it.
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseCommandLine({"apply", "plan.csv", "--help"})));
}

// Only phrases are looked for, so the text around them can change freely.
TEST(CommandLine, HelpTextNamesThePortAndTheExitStatuses) {
    const std::string help = HelpText();
    EXPECT_NE(help.find("UDP port 10999"), std::string::npos);
    EXPECT_NE(help.find("2 bad arguments"), std::string::npos);
    EXPECT_NE(help.find("5 replies were dropped"), std::string::npos);
    EXPECT_NE(help.find("plim-discover set MAC"), std::string::npos);
    EXPECT_NE(help.find("plim-discover apply PLAN [--dry-run] [--json] [--timeout S] [--wait S]"), std::string::npos);
    // The line break belongs to the phrase. Wrapping this paragraph of the help differently fails
    // the test even if no word changes; the same holds for status 7 below.
    EXPECT_NE(help.find("6 apply: the\nplan cannot be read"), std::string::npos);
    EXPECT_NE(help.find("7 set:\ntwo devices answer with the MAC"), std::string::npos);
    // The blanks before and after the option are part of the match and pin the columns of the
    // option list.
    EXPECT_NE(help.find("  --card NAME     set: change the device that answers on the network card"), std::string::npos);
}

}  // namespace
}  // namespace plim::cli
