// Device flags without a display, as the node list keeps them: duplicate
// IPs counted per value as replies replace each other (checked against a
// recount over random runs), addresses outside this computer's subnets,
// configured IPs not in use, and the words that explain them.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "discovery/address_text.h"
#include "discovery/telegram.h"
#include "model/device_flags.h"
#include "model/node_list.h"
#include "tests/support/printers.h"
#include "tests/support/reply_bytes.h"

namespace plim {
namespace {

using test::PrintTo;  // NOLINT(misc-unused-using-decls): GoogleTest finds it to print a case

// `id` fills the last two MAC bytes, high byte first (300 gives 01 2C), so ids up to 65535 stay
// distinct devices. Without `config_ip` the configured address equals `ip`, so a reply raises
// FLAG_CONFIG_IP_DIFFERS only when a test asks for it.
TelegramBytes Reply(unsigned id, const char* ip, const char* config_ip = nullptr) {
    return test::ReplyBytes({.mac = {0x02, 0x00, 0x5E, 0x40, static_cast<std::uint8_t>(id >> 8),
                                     static_cast<std::uint8_t>(id)},
                             .ip = test::Ipv4(ip),
                             .mask = {255, 255, 255, 0},
                             .config_ip = test::Ipv4(config_ip != nullptr ? config_ip : ip)});
}

Subnet Net(const char* address, const char* mask) { return {ReadStrictIp(address).value(), ReadStrictIp(mask).value()}; }

// A node list fed reply by reply, asked for the flags of a device's row.
class DeviceFlags {
public:
    void Apply(const TelegramBytes& reply) { m_nodes.Apply(std::make_shared<const NodeInfo>(reply)); }
    void SetSubnets(std::vector<Subnet> subnets) { m_nodes.SetSubnets(std::move(subnets)); }
    unsigned Of(const TelegramBytes& reply) const { return m_nodes.RowFlags(RowOf(reply)); }
    std::size_t DevicesWithIp(WireIp ip) const { return m_nodes.DevicesWithIp(ip); }
    bool InLocalSubnet(WireIp ip) const { return m_nodes.InLocalSubnet(ip); }
    std::vector<std::string> Explain(const TelegramBytes& reply) const {
        return ExplainFlags(m_nodes, *m_nodes.RowRecord(RowOf(reply)), Of(reply), {});
    }

private:
    // Only the MAC of the reply passed in counts, so Of() and Explain() answer for the device's
    // latest reply, even when given an older or rebuilt one. A device without a row makes value()
    // throw.
    std::size_t RowOf(const TelegramBytes& reply) const { return m_nodes.RowOf(NodeInfo(reply).mac).value(); }

    // NodeList needs a measuring function for its column widths; one unit a byte will do, as no
    // test here looks at a width.
    NodeList m_nodes{[](const std::string& text) { return static_cast<int>(text.size()); }};
};

// This computer on the lab's segment.
class InLab : public DeviceFlags {
public:
    // With this subnet set before the first reply, addresses in 198.18.0.x don't raise
    // FLAG_OUTSIDE_SUBNETS, so the tests can compare the whole flag value instead of one bit.
    InLab() { SetSubnets({Net("198.18.0.1", "255.255.255.0")}); }
};

TEST(DeviceFlags, EveryDeviceSharingAnIpIsFlaggedForAsLongAsItShares) {
    InLab flags;
    const TelegramBytes first = Reply(1, "198.18.0.20");
    const TelegramBytes second = Reply(2, "198.18.0.20");
    flags.Apply(first);
    flags.Apply(first);  // the same device twice is no duplicate
    EXPECT_EQ(flags.Of(first), FLAG_NONE);
    EXPECT_EQ(flags.DevicesWithIp(ReadStrictIp("198.18.0.20").value()), 1u);

    flags.Apply(second);
    EXPECT_EQ(flags.Of(first), FLAG_DUPLICATE_IP);
    EXPECT_EQ(flags.Of(second), FLAG_DUPLICATE_IP);

    // The second device moves to an address of its own: neither is flagged.
    const TelegramBytes moved = Reply(2, "198.18.0.21");
    // The newer reply must take device 2 out of the count for .20 (2 to 1) as well as into the one
    // for .21 (0 to 1); a count that only grew would leave `first` flagged.
    flags.Apply(moved);
    EXPECT_EQ(flags.Of(first), FLAG_NONE);
    EXPECT_EQ(flags.Of(moved), FLAG_NONE);
    EXPECT_EQ(flags.DevicesWithIp(ReadStrictIp("198.18.0.20").value()), 1u);
    EXPECT_EQ(flags.DevicesWithIp(ReadStrictIp("198.18.0.21").value()), 1u);

    // And back, with a third one.
    flags.Apply(second);
    flags.Apply(Reply(3, "198.18.0.20"));
    EXPECT_EQ(flags.DevicesWithIp(ReadStrictIp("198.18.0.20").value()), 3u);
    EXPECT_EQ(flags.DevicesWithIp(ReadStrictIp("198.18.0.21").value()), 0u);
    // The text counts the others, not the sharers: three devices hold the address, so it says 2.
    EXPECT_EQ(flags.Explain(first), std::vector<std::string>{"IP 198.18.0.20 is used by 2 other devices too"});
    EXPECT_EQ(flags.Explain(second).front(), "IP 198.18.0.20 is used by 2 other devices too");
}

TEST(DeviceFlags, CountsMatchARecountOverRandomReplies) {
    DeviceFlags flags;
    std::map<unsigned, std::string> latest;  // device -> IP of its latest reply
    // A fixed seed repeats the same replies in each run, so a step named in a failure can be
    // reached again.
    std::mt19937 random(13);
    const std::vector<std::string> addresses = {"198.18.0.1", "198.18.0.2", "198.18.0.3", "10.0.0.1", "0.0.0.0"};
    for (int step = 0; step < 20000; ++step) {
        const unsigned device = random() % 40;
        const std::string& ip = addresses[random() % addresses.size()];
        flags.Apply(Reply(device, ip.c_str()));
        latest[device] = ip;
        // Recounts at step 0 and every 97th after it, 207 times in all, since each recount walks
        // every device for every address.
        if (step % 97 != 0) continue;
        for (const std::string& address : addresses) {
            std::size_t count = 0;
            for (const auto& [id, used] : latest) count += used == address ? 1 : 0;
            ASSERT_EQ(flags.DevicesWithIp(ReadStrictIp(address).value()), count) << address << " at step " << step;
        }
    }
}

struct SubnetCase {
    const char* name;
    std::vector<Subnet> subnets;
    const char* ip;
    bool inside;
};

class SubnetTest : public testing::TestWithParam<SubnetCase> {};

// Only the one bit is looked at, whatever other flags the reply has; it must be the exact opposite
// of InLocalSubnet() for the same address.
TEST_P(SubnetTest, AnAddressIsFlaggedWhenNoCardsSubnetHoldsIt) {
    const SubnetCase& c = GetParam();
    DeviceFlags flags;
    flags.SetSubnets(c.subnets);
    const TelegramBytes reply = Reply(1, c.ip);
    flags.Apply(reply);
    EXPECT_EQ(flags.InLocalSubnet(ReadStrictIp(c.ip).value()), c.inside);
    EXPECT_EQ((flags.Of(reply) & FLAG_OUTSIDE_SUBNETS) != 0, !c.inside);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, SubnetTest,
    testing::Values(SubnetCase{"SameSlash24", {Net("198.18.0.1", "255.255.255.0")}, "198.18.0.200", true},
                    SubnetCase{"NextSlash24", {Net("198.18.0.1", "255.255.255.0")}, "198.18.1.5", false},
                    SubnetCase{"WiderMaskHoldsIt", {Net("198.18.0.1", "255.254.0.0")}, "198.19.7.5", true},
                    SubnetCase{"SecondCard", {Net("198.18.0.1", "255.255.255.0"), Net("10.1.0.9", "255.255.0.0")},
                               "10.1.200.3", true},
                    SubnetCase{"NoCardAtAll", {}, "198.18.0.5", false},
                    SubnetCase{"NoAddressYet", {Net("198.18.0.1", "255.255.255.0")}, "0.0.0.0", false},
                    SubnetCase{"PointToPointHost", {Net("198.18.0.1", "255.255.255.255")}, "198.18.0.2", false}),
    test::CASE_NAME);

TEST(DeviceFlags, AConfiguredIpNotInUseIsFlaggedAndEveryFlagExplained) {
    InLab flags;
    // Both addresses are in the lab's subnet and used by nobody else, so the difference between
    // them is the sole cause of a flag.
    const TelegramBytes pending = Reply(1, "198.18.0.31", "198.18.0.99");
    flags.Apply(pending);
    EXPECT_EQ(flags.Of(pending), FLAG_CONFIG_IP_DIFFERS);
    EXPECT_EQ(flags.Explain(pending), std::vector<std::string>{"Configured IP 198.18.0.99 takes effect after a "
                                                               "restart"});

    // All three at once, most serious first.
    const TelegramBytes stray = Reply(2, "10.9.9.9", "198.18.0.40");
    flags.Apply(stray);
    // The duplicate flag on `stray` comes from this reply; the other two come from its own
    // addresses.
    flags.Apply(Reply(3, "10.9.9.9"));
    EXPECT_EQ(flags.Of(stray), FLAG_DUPLICATE_IP | FLAG_OUTSIDE_SUBNETS | FLAG_CONFIG_IP_DIFFERS);
    const std::vector<std::string> texts = flags.Explain(stray);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "IP 10.9.9.9 is used by another device too");
    EXPECT_EQ(texts[1], "IP 10.9.9.9 is in no subnet of this computer's cards: reachable only by broadcast "
                        "(its web page won't open)");
    // rfind() from position 0 can match only at the start, so the rest of the sentence is left
    // open.
    EXPECT_EQ(texts[2].rfind("Configured IP 198.18.0.40 takes effect", 0), 0u);
    flags.Apply(Reply(4, "198.18.0.50"));
    EXPECT_TRUE(flags.Explain(Reply(4, "198.18.0.50")).empty());
}

}  // namespace
}  // namespace plim
