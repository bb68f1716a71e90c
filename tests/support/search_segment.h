// The search (model/search.h) on a segment of the test's own, without a
// network or a display: a node list, a store of pending replies filled as
// the receiver fills one (with the system's drop count), two cards, a clock
// of the test's own, and a record of what the search sent.
#pragma once

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "discovery/pending_replies.h"
#include "discovery/platform.h"
#include "model/node_list.h"
#include "model/search.h"
#include "model/status_message.h"

namespace plim::test {

inline constexpr unsigned ETH0 = 2;
inline constexpr unsigned ETH1 = 3;

// The error a bind gives when another socket holds the port.
std::error_code AddressInUse();

// A card that is up and can broadcast, with a /24 address.
InterfaceAddress Card(const char* name, unsigned index, const char* address, bool running = true);

// Device `id`'s reply: MAC 02:00:00 and the id's three bytes, IP
// 198.18.(1+HH).LL/16 of its two lower ones.
TelegramBytes Device(unsigned id, const std::string& host = "dev");
// Devices `from` to `to` - 1, answering through `card`.
std::vector<ReceivedReply> Replies(unsigned from, unsigned to, unsigned card = ETH0);

class Segment {
public:
    explicit Segment(System system = ThisSystem(), int max_queries = SearchRounds::MAX_QUERIES,
                     std::size_t list_limit = NodeList::DEFAULT_LIMIT);
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

    // The receiver starts and says how: listening by default.
    void Start(ReceiverStart start = {});
    // `replies` read (and `foreign` datagrams that were none), `lost` more
    // dropped by the system; the search takes them 2 ms later.
    void Answer(const std::vector<ReceivedReply>& replies, std::uint32_t lost = 0, std::uint64_t foreign = 0);
    // `lost` more dropped, as the receiver reads the count.
    void Drop(std::uint32_t lost);
    void Step(std::chrono::steady_clock::duration passes);
    // Time passes from deadline to deadline until something is sent or
    // nothing waits any more; false when nothing was sent.
    bool UntilSent();
    Search::Now Now() const { return {now, wall}; }

    int Queries() const;
    bool Says(const std::string& part) const { return Saying(part).has_value(); }
    std::optional<StatusMessage> Saying(const std::string& part) const;
    // Every message, one a line.
    std::string All() const;

    std::vector<InterfaceAddress> cards = {Card("eth0", ETH0, "198.18.0.1"), Card("eth1", ETH1, "198.19.0.1")};
    SendResult query_result{};
    SendResult set_result{};
    // What was sent in order: a query (none) or a set telegram.
    std::vector<std::optional<TelegramBytes>> sent;
    std::vector<unsigned> set_through;
    std::shared_ptr<PendingReplies> pending = std::make_shared<PendingReplies>();
    std::uint32_t drop_counter = 0;
    DropScope scope = DropScope::SOCKET;
    bool counted = true;
    int buffer_bytes = 425984;  // what an ordinary user gets on a stock kernel
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + std::chrono::seconds(1000);
    std::time_t wall = 36000;
    NodeList nodes;
    Search search;

private:
    DeviceSender Sender();
    Search::Options Options(System system, int max_queries);
};

}  // namespace plim::test
