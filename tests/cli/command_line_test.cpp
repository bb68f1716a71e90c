// plim-discover's argument checks: what is accepted, and the message for
// what is refused before anything is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/discover/command_line.h"

namespace plim::cli {
namespace {

using Arguments = std::vector<std::string>;

TEST(StrictIpv4, AcceptsFourDecimalPartsUpTo255) {
    for (const char* text : {"0.0.0.0", "198.18.0.20", "255.255.255.255", "10.0.0.1", "1.22.133.9"}) {
        EXPECT_TRUE(IsStrictIpv4(text)) << text;
    }
}

TEST(StrictIpv4, RefusesWhatTheWindowWouldStillRead) {
    // ParseIp would read most of these (1.2.3.4.5, 300, " 1", 010, -1); the
    // command line refuses them all.
    for (const char* text : {"", "10.0.0", "1.2.3.4.5", "192.168.1.300", "256.0.0.1", "1. 2.3.4", " 1.2.3.4",
                             "1.2.3.4 ", "010.0.0.1", "1.2.3.00", "-1.0.0.0", "+1.0.0.0", "0x10.1.1.1", "1..2.3",
                             "1.2.3.", ".1.2.3", "a.b.c.d", "1000.0.0.1", "1.2.3.4/24"}) {
        EXPECT_FALSE(IsStrictIpv4(text)) << "'" << text << "'";
    }
}

TEST(StrictMac, AcceptsSixHexPairsOfEitherCase) {
    for (const char* text : {"00:0A:1B:2C:3D:4E", "00:0a:1b:2c:3d:4e", "ff:FF:fF:00:00:01"}) {
        EXPECT_TRUE(IsStrictMac(text)) << text;
    }
}

TEST(StrictMac, RefusesEverythingElse) {
    for (const char* text : {"", "00:0A:1B:2C:3D", "00:0A:1B:2C:3D:4E:5F", "0:0A:1B:2C:3D:4E", "00-0A-1B-2C-3D-4E",
                             "000A1B2C3D4E", "00:0A:1B:2C:3D:4G", "00:0A:1B:2C:3D:4E ", "0x0:0A:1B:2C:3D:4E",
                             "00:0A:1B:2C:3D::4"}) {
        EXPECT_FALSE(IsStrictMac(text)) << "'" << text << "'";
    }
}

TEST(CommandLine, ListDefaultsToATableAfterTwoSeconds) {
    const auto request = ParseCommandLine({"list"});
    const auto* list = std::get_if<ListRequest>(&request);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->timeout, std::chrono::milliseconds(2000));
    EXPECT_EQ(list->format, OutputFormat::Table);
}

TEST(CommandLine, ListTakesFormatAndTimeoutInBothSpellings) {
    struct Case {
        Arguments arguments;
        OutputFormat format;
        long long milliseconds;
    };
    const std::vector<Case> cases = {
        {{"list", "--json"}, OutputFormat::Json, 2000},
        {{"list", "--csv", "--timeout", "0.5"}, OutputFormat::Csv, 500},
        {{"list", "--timeout=1.25", "--json"}, OutputFormat::Json, 1250},
        {{"list", "--timeout", "600"}, OutputFormat::Table, 600000},
        {{"list", "--timeout", "0.1"}, OutputFormat::Table, 100},
    };
    for (const auto& c : cases) {
        const auto request = ParseCommandLine(c.arguments);
        const auto* list = std::get_if<ListRequest>(&request);
        ASSERT_NE(list, nullptr) << c.arguments.back();
        EXPECT_EQ(list->format, c.format);
        EXPECT_EQ(list->timeout.count(), c.milliseconds);
    }
}

TEST(CommandLine, SetKeepsTheGivenValuesAndLeavesTheOthersOut) {
    const auto request =
        ParseCommandLine({"set", "--host=line-3", "02:00:5e:00:00:01", "--ip", "198.18.0.50", "--timeout", "3"});
    const auto* set = std::get_if<SetRequest>(&request);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->mac, "02:00:5e:00:00:01");
    EXPECT_EQ(set->config_ip, "198.18.0.50");
    EXPECT_EQ(set->host, "line-3");
    EXPECT_FALSE(set->mask.has_value());
    EXPECT_FALSE(set->gate.has_value());
    EXPECT_EQ(set->timeout, std::chrono::milliseconds(3000));
}

TEST(CommandLine, SetAcceptsAnEmptyAndA15ByteHostName) {
    for (const std::string& host : {std::string(), std::string(15, 'h')}) {
        const auto request = ParseCommandLine({"set", "02:00:5E:00:00:01", "--host", host});
        const auto* set = std::get_if<SetRequest>(&request);
        ASSERT_NE(set, nullptr) << host;
        EXPECT_EQ(set->host, host);
    }
}

TEST(CommandLine, HelpWinsWherever) {
    for (const Arguments& arguments : {Arguments{"--help"}, Arguments{"-h"}, Arguments{"list", "--bogus", "-h"},
                                       Arguments{"set", "--help"}}) {
        EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseCommandLine(arguments)));
    }
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(ParseCommandLine({"--version"})));
}

TEST(CommandLine, BadArgumentsGetTheirMessage) {
    struct Case {
        Arguments arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, "no command given: use list or set"},
        {{"scan"}, "unknown command 'scan': use list or set"},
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
         "--ip: '10.0.0' is not an IPv4 address (four numbers 0-255 joined by dots, e.g. 198.18.0.20)"},
        {{"set", "02:00:5E:00:00:01", "--mask=255.255.255.256"},
         "--mask: '255.255.255.256' is not an IPv4 address (four numbers 0-255 joined by dots, e.g. 198.18.0.20)"},
        {{"set", "02:00:5E:00:00:01", "--gate", ""},
         "--gate: '' is not an IPv4 address (four numbers 0-255 joined by dots, e.g. 198.18.0.20)"},
        {{"set", "02:00:5E:00:00:01", "--gate"}, "--gate needs a value"},
        {{"set", "02:00:5E:00:00:01", "--host", "a-name-of-16-chr"},
         "--host: 'a-name-of-16-chr' is 16 bytes long; a host name has at most 15"},
        // Bytes count, not characters: eight two-byte characters are 16 bytes.
        {{"set", "02:00:5E:00:00:01", "--host", "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"},
         "--host: '\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4' is 16 bytes long; a host name has "
         "at most 15"},
        {{"set", "02:00:5E:00:00:01", "--port", "1"}, "unknown option '--port' for set"},
    };
    for (const auto& c : cases) {
        const auto request = ParseCommandLine(c.arguments);
        const auto* error = std::get_if<UsageError>(&request);
        ASSERT_NE(error, nullptr) << c.message;
        EXPECT_EQ(error->message, c.message);
    }
}

TEST(CommandLine, HelpTextNamesThePortAndTheExitStatuses) {
    const std::string help = HelpText();
    EXPECT_NE(help.find("UDP port 10999"), std::string::npos);
    EXPECT_NE(help.find("2 bad arguments"), std::string::npos);
    EXPECT_NE(help.find("5 replies were dropped"), std::string::npos);
    EXPECT_NE(help.find("plim-discover set MAC"), std::string::npos);
}

}  // namespace
}  // namespace plim::cli
