// Which of this computer's addresses count, on a made-up list: the
// interfaces a broadcast goes out through and the subnets a device's IP is
// looked up in. No network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/address_text.h"
#include "discovery/transport.h"

namespace plim {
namespace {

struct Flags {
    bool up;
    bool running;
    bool broadcast;
    bool loopback;
};

InterfaceAddress Address(const std::string& name, unsigned index, Flags flags, const char* address, const char* mask) {
    return {name, index, flags.up, flags.running, flags.broadcast, flags.loopback, ReadStrictIp(address).value(),
            ReadStrictIp(mask).value()};
}

constexpr Flags UP{true, true, true, false};

// lo, two addresses on eth0, eth1 down, a point-to-point link without
// broadcasts, an address without a mask, one whose index is gone, a card
// without a carrier (its cable pulled).
const std::vector<InterfaceAddress> ADDRESSES = {
    Address("lo", 1, {true, true, false, true}, "127.0.0.1", "255.0.0.0"),
    Address("eth0", 2, UP, "198.18.0.1", "255.255.255.0"),
    Address("eth0", 2, UP, "10.20.0.1", "255.255.0.0"),
    Address("eth1", 3, {false, false, true, false}, "198.19.1.1", "255.255.255.0"),
    Address("tun0", 4, {true, true, false, false}, "172.16.0.1", "255.255.255.252"),
    Address("eth2", 5, UP, "192.168.7.1", "0.0.0.0"),
    Address("gone", 0, UP, "192.168.8.1", "255.255.255.0"),
    Address("eth3", 6, {true, false, true, false}, "192.168.9.1", "255.255.255.0"),
};

std::vector<std::string> Names(const std::vector<BroadcastInterface>& interfaces) {
    std::vector<std::string> names;
    for (const BroadcastInterface& interface : interfaces) {
        names.push_back(interface.name + "#" + std::to_string(interface.index) +
                        (interface.running ? "" : " (no carrier)"));
    }
    return names;
}

std::vector<std::string> Texts(const std::vector<Subnet>& subnets) {
    std::vector<std::string> texts;
    for (const Subnet& subnet : subnets) texts.push_back(FormatIp(subnet.address) + "/" + FormatIp(subnet.mask));
    return texts;
}

TEST(Interfaces, ABroadcastGoesOutOnceThroughEachBroadcastInterfaceThatIsUpWithOrWithoutCarrier) {
    EXPECT_EQ(Names(BroadcastInterfaces(ADDRESSES)),
              (std::vector<std::string>{"eth0#2", "eth2#5", "eth3#6 (no carrier)"}));
    EXPECT_TRUE(BroadcastInterfaces({}).empty());
}

TEST(Interfaces, LocalSubnetsAreThoseOfTheInterfacesThatAreUpLoopbackLeftOut) {
    EXPECT_EQ(Texts(LocalSubnets(ADDRESSES)),
              (std::vector<std::string>{"198.18.0.1/255.255.255.0", "10.20.0.1/255.255.0.0",
                                        "172.16.0.1/255.255.255.252", "192.168.8.1/255.255.255.0",
                                        "192.168.9.1/255.255.255.0"}));
}

}  // namespace
}  // namespace plim
