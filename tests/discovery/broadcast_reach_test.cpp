// Broadcasts reach every attached segment, with or without a default route.
// Registered several times, each with another lab layout.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <fstream>
#include <iomanip>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "discovery/discovery_thread.h"
#include "discovery/transport.h"
#include "discovery/unique_fd.h"
#include "tests/support/lab_helpers.h"
#include "tests/support/temporary_file.h"

namespace plim::test {
namespace {

bool HasDefaultRoute() {
    std::ifstream routes("/proc/net/route");
    std::string interface, destination, rest;
    std::getline(routes, rest);  // header
    while (routes >> interface >> destination && std::getline(routes, rest)) {
        if (destination == "00000000") return true;
    }
    return false;
}

// The address of the program's interface on lan `index`'s segment.
std::string PcAddressFacing(std::size_t index) {
    const auto second = LabVariable("PLIM_LAB_PC_ADDR2");
    return !second.empty() && index % 2 == 1 ? second : LabVariable("PLIM_LAB_PC_ADDR");
}

class BroadcastReach : public testing::Test {
protected:
    void SetUp() override {
        const auto lans = LabLans();
        ASSERT_GE(lans.size(), 2u);
        for (std::size_t i = 0; i < lans.size(); ++i) {
            // One device a segment, told apart by the last byte of its MAC.
            std::ostringstream device;
            device << "02:00:00:00:00:" << std::hex << std::setw(2) << std::setfill('0') << i + 1
                   << " 198.18.0.50 255.255.255.0 198.18.0.1 198.18.0.50 board\n";
            const std::string file = m_folder.Write("lan" + std::to_string(i + 1), device.str()).string();
            m_devsims.push_back(std::make_unique<Devsim>(
                lans[i], std::vector<std::string>{"--devices", file, "--seconds", "60"}));
            ASSERT_TRUE(m_devsims.back()->Ready()) << lans[i];
        }
    }

    void TearDown() override { m_devsims.clear(); }

    TemporaryFolder m_folder;
    std::vector<std::unique_ptr<Devsim>> m_devsims;
};

TEST_F(BroadcastReach, OnePlainSendReachesOnlyTheDefaultRouteOrNothing) {
    // Why the transport sends once per interface: a plain limited broadcast
    // leaves through the default route's interface alone, or fails without one.
    UniqueFd socket_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    setsockopt(socket_fd.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(DISCOVERY_PORT);
    destination.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    const TelegramBytes query{};
    const auto sent = sendto(socket_fd.Get(), query.data(), query.size(), 0,
                             reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
    if (HasDefaultRoute()) {
        EXPECT_EQ(sent, static_cast<ssize_t>(query.size()));
    } else {
        EXPECT_EQ(sent, -1);
        EXPECT_EQ(errno, ENETUNREACH);
    }
}

TEST_F(BroadcastReach, AQueryReachesASimulatorOnEverySegment) {
    ASSERT_TRUE(SendQuery().Sent());
    for (std::size_t i = 0; i < m_devsims.size(); ++i) {
        SCOPED_TRACE(LabLans()[i]);
        const auto query = m_devsims[i]->WaitForDatagram("from", PcAddressFacing(i));
        ASSERT_TRUE(query);
        EXPECT_EQ(JsonField(*query, "to"), "255.255.255.255");
        EXPECT_EQ(JsonField(*query, "hex"), std::string(2 * TELEGRAM_SIZE, '0'));
    }
}

TEST_F(BroadcastReach, TheReceiversQueryReachesEverySegmentAndEveryAnswerComesBack) {
    ReplyCollector collector;
    DiscoveryThread thread(collector.Notify());
    thread.Run();
    for (std::size_t i = 0; i < m_devsims.size(); ++i) {
        SCOPED_TRACE(LabLans()[i]);
        EXPECT_TRUE(m_devsims[i]->WaitForDatagram("from", PcAddressFacing(i)));
    }
    ASSERT_TRUE(collector.WaitForCount(m_devsims.size()));
    std::set<std::uint8_t> answered;
    for (const auto& reply : collector.Replies()) answered.insert(reply[MAC_OFFSET + MAC_SIZE - 1]);
    std::set<std::uint8_t> every;
    for (std::size_t i = 0; i < m_devsims.size(); ++i) every.insert(static_cast<std::uint8_t>(i + 1));
    EXPECT_EQ(answered, every);
}

// How many set telegrams the simulator heard before `marker_hex`, which must arrive.
std::optional<std::size_t> SetTelegramsBefore(Devsim& devsim, const std::string& marker_hex) {
    if (!devsim.WaitForDatagram("hex", marker_hex)) return std::nullopt;
    std::size_t sets = 0;
    for (const auto& line : devsim.Process().Lines()) {
        if (JsonField(line, "event") != "datagram") continue;
        if (JsonField(line, "hex") == marker_hex) break;
        if (JsonField(line, "type") == "2") ++sets;
    }
    return sets;
}

// A set telegram goes through the card its device's reply came in on, so it
// reaches that device's segment alone; for a card that is gone, or not
// known, it goes nowhere.
TEST_F(BroadcastReach, ASetTelegramGoesThroughItsDevicesCardOnlyAndNowhereWhenThatOneIsGone) {
    ReplyCollector collector;
    DiscoveryThread thread(collector.Notify());
    thread.Run();
    ASSERT_TRUE(collector.WaitForCount(m_devsims.size()));
    const auto replies = collector.Received();
    const bool two_segments = PcAddressFacing(0) != PcAddressFacing(1);
    std::uint32_t mark = 0x5E700000;
    // A marker through every card after each set telegram: what a simulator
    // heard before it, it heard of that set telegram and the ones before.
    const auto send_marker = [&] {
        const TelegramBytes marker = MarkedReply(++mark);
        EXPECT_TRUE(BroadcastTelegram(marker).Sent());
        return ToHex(marker);
    };
    std::vector<std::size_t> expected(m_devsims.size(), 0);
    for (const ReceivedReply& reply : replies) {
        const std::size_t device = reply.telegram[MAC_OFFSET + MAC_SIZE - 1] - 1u;
        ASSERT_LT(device, m_devsims.size());
        SCOPED_TRACE("the device of " + LabLans()[device] + ", answering on " + InterfaceName(reply.interface_index));
        DiscoveryTelegram set(reply.telegram);
        set.SetType(TELE_SET);
        ASSERT_TRUE(SendTelegramThrough(set.Bytes(), reply.interface_index).Sent());
        const auto marker = send_marker();
        for (std::size_t lan = 0; lan < m_devsims.size(); ++lan) {
            if (lan == device || !two_segments) ++expected[lan];
            EXPECT_EQ(SetTelegramsBefore(*m_devsims[lan], marker), expected[lan]) << LabLans()[lan];
        }
    }

    // A card that is gone, and one not known: no segment hears them.
    DiscoveryTelegram set(replies.front().telegram);
    set.SetType(TELE_SET);
    EXPECT_EQ(SendTelegramThrough(set.Bytes(), 0x7FFFFFF0).outcome, SendResult::Outcome::CARD_GONE);
    EXPECT_EQ(SendTelegramThrough(set.Bytes(), 0).outcome, SendResult::Outcome::CARD_GONE);
    const auto marker = send_marker();
    for (std::size_t lan = 0; lan < m_devsims.size(); ++lan) {
        EXPECT_EQ(SetTelegramsBefore(*m_devsims[lan], marker), expected[lan]) << LabLans()[lan];
    }
}

}  // namespace
}  // namespace plim::test
