/*
 * Runs a search against hand-made replies and a clock that moves only when told to. Start, Answer
 * and Drop put what a receiver would report into `pending`; Step and UntilSent set `now` and call
 * Advance with it. What the search sends comes back through the callbacks made in Sender, which
 * record it and return the result the test has set. Start gives `pending` to the search, so it
 * comes before Answer and Drop.
 */
#include "tests/support/search_segment.h"

#include <algorithm>
#include <cerrno>

#include "discovery/address_text.h"
#include "tests/support/reply_bytes.h"

namespace plim::test {

std::error_code AddressInUse() {
#ifdef _WIN32
    return {10048, std::system_category()};  // WSAEADDRINUSE
#else
    return {EADDRINUSE, std::system_category()};
#endif
}

InterfaceAddress Card(const char* name, unsigned index, const char* address, bool running) {
    return {name, index, true, running, true, false, ReadStrictIp(address).value(), ReadStrictIp("255.255.255.0").value()};
}

TelegramBytes Device(unsigned id, const std::string& host) {
    const auto high = static_cast<std::uint8_t>(id >> 8);
    const auto low = static_cast<std::uint8_t>(id & 0xFF);
    return ReplyBytes({.host = host,
                       .mac = {0x02, 0, 0, static_cast<std::uint8_t>(id >> 16), high, low},
                       .ip = {198, 18, static_cast<std::uint8_t>(1 + high), low},
                       .mask = {255, 255, 0, 0},
                       .config_ip = {198, 18, static_cast<std::uint8_t>(1 + high), low}});
}

std::vector<ReceivedReply> Replies(unsigned from, unsigned to, unsigned card) {
    std::vector<ReceivedReply> replies;
    for (unsigned id = from; id < to; ++id) replies.push_back({Device(id), card});
    return replies;
}

// `search` is initialised last, after `nodes` and the members its callbacks reach through `this`.
Segment::Segment(System system, int max_queries, std::size_t list_limit)
    : nodes([](const std::string& text) { return static_cast<int>(text.size()); }, list_limit),
      search(nodes, Sender(), Options(system, max_queries)) {}

void Segment::Start(ReceiverStart start) {
    search.ReceiverStarting(pending);
    // Without `counted` the receiver reports no reading at all, which is not the same as a reading
    // of 0.
    pending->DropCounterRead(counted ? std::optional<DropReading>(DropReading{drop_counter, scope}) : std::nullopt);
    // A size of 0 means "not given" here.
    if (start.receive_buffer_bytes == 0) start.receive_buffer_bytes = buffer_bytes;
    pending->Started(start);
    Step(std::chrono::milliseconds(1));
}

void Segment::Answer(const std::vector<ReceivedReply>& replies, std::uint32_t lost, std::uint64_t foreign) {
    // The second argument counts all datagrams read: 3 replies and 2 foreign ones make 5.
    pending->Add(replies, replies.size() + foreign);
    Drop(lost);
    Step(std::chrono::milliseconds(2));
}

void Segment::Drop(std::uint32_t lost) {
    if (lost == 0) return;
    // A running total: losses of 3 and then 2 are reported as 3 and 5. It grows even while
    // `counted` is false.
    drop_counter += lost;
    if (counted) pending->DropCounterRead(DropReading{drop_counter, scope});
}

void Segment::Step(std::chrono::steady_clock::duration passes) {
    // Only the steady clock moves; `wall` stays as the test set it.
    now += passes;
    search.Advance(Now());
}

bool Segment::UntilSent() {
    const std::size_t before = sent.size();
    for (;;) {
        const auto deadline = search.NextDeadline();
        if (!deadline) return false;
        // A deadline already past must not turn the clock back.
        now = std::max(now, *deadline);
        // The search sends through this segment's sender, which records it
        // in `sent`: a change cppcheck does not follow through the callback.
        search.Advance(Now());
        // cppcheck-suppress knownConditionTrueFalse
        if (sent.size() > before) return true;
    }
}

int Segment::Queries() const {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(), [](const auto& one) { return !one.has_value(); }));
}

std::optional<StatusMessage> Segment::Saying(const std::string& part) const {
    for (const StatusMessage& message : search.Messages()) {
        if (message.text.find(part) != std::string::npos) return message;
    }
    return std::nullopt;
}

std::string Segment::All() const {
    std::string text;
    for (const StatusMessage& message : search.Messages()) text += message.text + "\n";
    return text;
}

DeviceSender Segment::Sender() {
    return {[this] {
                // An empty entry marks a query, which is what Queries counts.
                sent.emplace_back();
                return query_result;
            },
            [this](const TelegramBytes& telegram, unsigned card) {
                sent.emplace_back(telegram);
                // Grows with set telegrams only, so its indexes are not those of `sent`.
                set_through.push_back(card);
                return set_result;
            }};
}

Search::Options Segment::Options(System system, int max_queries) {
    Search::Options options;
    options.system = system;
    options.max_queries = max_queries;
    // Read at each call, so a test can change `cards` during a search.
    options.cards = [this] { return cards; };
    return options;
}

}  // namespace plim::test
