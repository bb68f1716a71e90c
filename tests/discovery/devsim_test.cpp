// The device simulator, seen from the program's namespace: it answers a
// query as the devices of its file or as generated ones, applies set
// telegrams, and stops by itself.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "discovery/address_text.h"
#include "discovery/discovery_thread.h"
#include "discovery/transport.h"
#include "tests/support/lab_helpers.h"
#include "tests/support/printers.h"
#include "tests/support/temporary_file.h"

namespace plim::test {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

// Each test starts its own simulator inside the first lab network and talks to it from the test's
// namespace, over real broadcasts. The simulator must be ready before a query goes out, because a
// query sent earlier is lost and isn't repeated. What the tests judge comes from two sides: the
// replies a collector gathers through a DiscoveryThread, and the JSON lines the simulator prints.
class DevsimLab : public testing::Test {
protected:
    // With no lab network, at() throws and the test fails here instead of starting a simulator
    // nowhere.
    void SetUp() override { m_lan = LabLans().at(0); }

    // The counter gives each file a new name (devices1, devices2 and so on), so a test can write
    // several before it starts the first simulator.
    std::string DeviceFile(const std::string& text) {
        return m_folder.Write("devices" + std::to_string(++m_files), text).string();
    }

    // The delivered reply of the device with this MAC text, if any (the latest).
    static std::optional<DiscoveryTelegram> ReplyOf(const ReplyCollector& collector, const std::string& mac) {
        // No break on a match: a collector keeps the replies of earlier queries too, and a later
        // reply has to replace an earlier one. The MAC is compared as FormatMac writes it, so
        // callers pass upper-case digits.
        std::optional<DiscoveryTelegram> found;
        for (const auto& reply : collector.Replies()) {
            const DiscoveryTelegram telegram(reply);
            if (FormatMac(telegram.Mac()) == mac) found = telegram;
        }
        return found;
    }

    TemporaryFolder m_folder;
    std::string m_lan;
    int m_files = 0;
};

// The fields are MAC, IP, mask, gateway, configured IP, host name and an optional tag in hex. The
// text also holds what the reader must cope with: a comment line, an empty line, a lower-case MAC,
// "-" for an empty name, a missing tag and a comment after the fields.
constexpr const char* TWO_DEVICES =
    "# two boards\n"
    "02:00:00:00:00:AA 198.18.0.50 255.255.255.0 198.18.0.1 198.18.0.51 board-a 0000002a\n"
    "\n"
    "02:00:00:00:00:bb 198.18.0.60 255.255.0.0 198.18.0.254 198.18.0.61 -  # no name\n";

TEST_F(DevsimLab, AnswersAQueryFromAnotherNamespaceWithTheDevicesOfItsFile) {
    Devsim devsim(m_lan, {"--devices", DeviceFile(TWO_DEVICES), "--seconds", "60"});
    ASSERT_TRUE(devsim.Ready());
    ReplyCollector collector;
    DiscoveryThread thread(collector.Notify());
    // Run sends the start-up query, the only one in this test, so both replies answer it.
    thread.Run();
    ASSERT_TRUE(collector.WaitForCount(2));

    const auto a = ReplyOf(collector, "02:00:00:00:00:AA");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Type(), TELE_REPLY);
    EXPECT_EQ(FormatIp(a->Ip()), "198.18.0.50");
    EXPECT_EQ(FormatIp(a->Mask()), "255.255.255.0");
    EXPECT_EQ(FormatIp(a->Gate()), "198.18.0.1");
    EXPECT_EQ(FormatIp(a->ConfigIp()), "198.18.0.51");
    EXPECT_EQ(a->Host(), "board-a");
    // The tag is compared as raw bytes in the telegram, in the order the file's hex digits give
    // them.
    EXPECT_EQ(ToHex(a->Bytes().data() + TAG_OFFSET, TAG_SIZE), "0000002a");

    // The file spells this MAC with "bb"; the lookup needs "BB".
    const auto b = ReplyOf(collector, "02:00:00:00:00:BB");
    ASSERT_TRUE(b);
    EXPECT_EQ(FormatIp(b->Mask()), "255.255.0.0");
    EXPECT_EQ(FormatIp(b->Gate()), "198.18.0.254");
    EXPECT_EQ(b->Host(), "");
    // The wait ends once two replies are in; this checks that no third had come by then.
    EXPECT_EQ(collector.Replies().size(), 2u);
}

struct SetCase {
    const char* name;
    bool adopt_config_ip;
};

class DevsimSet : public DevsimLab, public testing::WithParamInterface<SetCase> {};

// The same set telegram goes out in both cases. The configured IP changes either way; the IP in
// use follows it only with --adopt-config-ip.
TEST_P(DevsimSet, ASetTelegramChangesWhatTheNextQueryShows) {
    std::vector<std::string> arguments{"--devices", DeviceFile(TWO_DEVICES), "--seconds", "60"};
    if (GetParam().adopt_config_ip) arguments.push_back("--adopt-config-ip");
    Devsim devsim(m_lan, arguments);
    ASSERT_TRUE(devsim.Ready());
    ReplyCollector collector;
    DiscoveryThread thread(collector.Notify());
    thread.Run();
    ASSERT_TRUE(collector.WaitForCount(2));

    // Starting from the device's own reply keeps its MAC, by which the simulator finds the device,
    // and its tag, which must come back unchanged below.
    auto set = *ReplyOf(collector, "02:00:00:00:00:AA");
    set.SetType(TELE_SET);
    set.SetConfigIp(ReadStrictIp("198.18.0.77").value());
    set.SetMask(ReadStrictIp("255.255.254.0").value());
    set.SetGate(ReadStrictIp("198.18.0.9").value());
    set.SetHost("renamed");
    ASSERT_TRUE(BroadcastTelegram(set.Bytes()).Sent());
    // Waiting for the simulator's report puts the set before the next query; otherwise the replies
    // could still show the old values.
    const auto applied = devsim.Process().WaitForLine(
        [](const std::string& line) { return JsonField(line, "event") == "set"; });
    ASSERT_TRUE(applied);
    EXPECT_EQ(JsonField(*applied, "applied"), "true");

    ASSERT_TRUE(SendQuery().Sent());
    // Four is two replies to the start-up query plus two to this one. With fewer, ReplyOf could
    // return a reply from before the set.
    ASSERT_TRUE(collector.WaitForCount(4));
    const auto a = ReplyOf(collector, "02:00:00:00:00:AA");
    EXPECT_EQ(a->Host(), "renamed");
    EXPECT_EQ(FormatIp(a->ConfigIp()), "198.18.0.77");
    EXPECT_EQ(FormatIp(a->Mask()), "255.255.254.0");
    EXPECT_EQ(FormatIp(a->Gate()), "198.18.0.9");
    EXPECT_EQ(FormatIp(a->Ip()), GetParam().adopt_config_ip ? "198.18.0.77" : "198.18.0.50");
    EXPECT_EQ(ToHex(a->Bytes().data() + TAG_OFFSET, TAG_SIZE), "0000002a");
    const auto b = ReplyOf(collector, "02:00:00:00:00:BB");
    EXPECT_EQ(FormatIp(b->ConfigIp()), "198.18.0.61");  // the other device is untouched
}

INSTANTIATE_TEST_SUITE_P(Devsim, DevsimSet,
                         testing::Values(SetCase{"KeepsUsedIp", false}, SetCase{"AdoptsConfigIp", true}),
                         CASE_NAME);

// No DiscoveryThread is needed here: the result is read from the simulator's own report, which
// must come even when no device matches.
TEST_F(DevsimLab, ASetTelegramForAnUnknownMacChangesNothing) {
    Devsim devsim(m_lan, {"--devices", DeviceFile(TWO_DEVICES), "--seconds", "60"});
    ASSERT_TRUE(devsim.Ready());
    DiscoveryTelegram set;
    set.SetType(TELE_SET);
    const MacBytes unknown = ReadStrictMac("02:00:00:00:00:CC").value();
    std::copy(unknown.begin(), unknown.end(), set.MacBytes());
    set.SetHost("nobody");
    ASSERT_TRUE(BroadcastTelegram(set.Bytes()).Sent());
    const auto line = devsim.Process().WaitForLine(
        [](const std::string& text) { return JsonField(text, "event") == "set"; });
    ASSERT_TRUE(line);
    EXPECT_EQ(JsonField(*line, "applied"), "false");
}

// The device count is both the --count argument and the number of replies expected; the options
// alter only how the replies are sent.
struct BurstCase {
    const char* name;
    std::vector<std::string> options;
    std::size_t devices;
};

class DevsimBurst : public DevsimLab, public testing::WithParamInterface<BurstCase> {};

TEST_P(DevsimBurst, EveryGeneratedDeviceAnswersOnce) {
    std::vector<std::string> arguments{"--count", std::to_string(GetParam().devices), "--seconds", "60"};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    Devsim devsim(m_lan, arguments);
    ASSERT_TRUE(devsim.Ready());
    ReplyCollector collector;
    DiscoveryThread thread(collector.Notify());
    thread.Run();
    ASSERT_TRUE(collector.WaitForCount(GetParam().devices)) << collector.Replies().size();

    // Sets drop duplicates, so a device that answers twice in place of another shows: 20 replies
    // with one repeated give 19 MACs, not 20.
    std::set<std::string> macs;
    std::set<std::string> hosts;
    for (const auto& reply : collector.Replies()) {
        const DiscoveryTelegram telegram(reply);
        macs.insert(FormatMac(telegram.Mac()));
        hosts.insert(telegram.Host());
    }
    EXPECT_EQ(macs.size(), GetParam().devices);
    EXPECT_TRUE(macs.count("02:00:00:00:00:01"));
    EXPECT_TRUE(hosts.count("dev00001"));
    char last[16];
    // Generated devices count from 1, with five digits in the name: for 1000 devices the last one
    // is dev01000.
    std::snprintf(last, sizeof last, "dev%05zu", GetParam().devices);
    EXPECT_TRUE(hosts.count(last));
}

INSTANTIATE_TEST_SUITE_P(Devsim, DevsimBurst,
                         testing::Values(BurstCase{"OneBurstLargerThanADefaultBuffer", {}, 1000},
                                         BurstCase{"PacedAtTenMbit", {"--rate-mbit", "10"}, 300},
                                         BurstCase{"UnicastOnly", {"--unicast", "--no-broadcast"}, 20},
                                         BurstCase{"AfterADelay", {"--reply-delay-ms", "50"}, 5}),
                         CASE_NAME);

// Each simulator has one limit meant to end it. The first would run for 60 seconds if its query
// count didn't stop it; the second gets no query from this test, so its half second has to.
TEST_F(DevsimLab, StopsByItselfAfterTheGivenQueriesOrSeconds) {
    Devsim by_queries(m_lan, {"--count", "1", "--queries", "2", "--seconds", "60"});
    ASSERT_TRUE(by_queries.Ready());
    ASSERT_TRUE(SendQuery().Sent());
    // The first query must show up in the simulator's output before the second is sent, so the two
    // are seen as separate datagrams.
    ASSERT_TRUE(by_queries.WaitForDatagram("type", "0"));
    ASSERT_TRUE(SendQuery().Sent());
    EXPECT_EQ(by_queries.Process().WaitForExit(), 0);
    EXPECT_TRUE(by_queries.Process().WaitForLine(
        [](const std::string& line) { return JsonField(line, "event") == "done" && JsonField(line, "queries") == "2"; }));

    Devsim by_time(m_lan, {"--count", "1", "--seconds", "0.5"});
    ASSERT_TRUE(by_time.Ready());
    EXPECT_EQ(by_time.Process().WaitForExit(), 0);
}

TEST_F(DevsimLab, RejectsABadDeviceFileAndUnboundedRuns) {
    // In order: too few fields, a MAC of five groups, an octet above 255, a host name of 17 bytes,
    // a tag of five hex digits, a time limit of zero and an unknown option.
    const std::vector<std::vector<std::string>> bad = {
        {"--devices", DeviceFile("02:00:00:00:00:01 198.18.0.1 255.255.255.0 198.18.0.1\n")},
        {"--devices", DeviceFile("02:00:00:00:01 198.18.0.1 255.255.255.0 198.18.0.1 198.18.0.1 x\n")},
        {"--devices", DeviceFile("02:00:00:00:00:01 198.18.0.300 255.255.255.0 198.18.0.1 198.18.0.1 x\n")},
        {"--devices", DeviceFile("02:00:00:00:00:01 198.18.0.1 255.255.255.0 198.18.0.1 198.18.0.1 "
                                 "seventeen-bytes-x\n")},
        {"--devices", DeviceFile("02:00:00:00:00:01 198.18.0.1 255.255.255.0 198.18.0.1 198.18.0.1 x 12345\n")},
        {"--seconds", "0"},
        {"--bogus"},
    };
    for (const auto& arguments : bad) {
        std::vector<std::string> argv{DevsimPath()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // For the file cases the last argument is the path, whose number is the row: devices3 is
        // the address with 300 in it.
        SCOPED_TRACE(arguments.back());
        LabProcess devsim(m_lan, argv);
        EXPECT_EQ(devsim.WaitForExit(), 2);
    }
}

}  // namespace
}  // namespace plim::test
