// The receiver's platform layer, driven line by line from standard input by
// a test script (receiver_lab_test.sh), which changes the network and
// floods the port meanwhile and checks what this says on standard output:
//   hold BYTES   a receive socket bound with BYTES asked for, not read:
//                "held buffer=GRANTED counter=C scope=socket|system"
//                (counter=none when nothing can be read)
//   query        the query broadcast: "query sent=0|1"
//   counter      the drop counter now: "counter=C scope=..."
//   drain        what the held socket holds, read: "drained read=N"
//   release      the held socket closed: "released"
//   watch        a receiver thread (no start-up query) whose notices are
//                printed as they come: "started listening=0|1 buffer=B
//                counted=0|1 scope=...", and for each notice of changed
//                cards "cards-changed" followed by the cards
//   cards        the cards now: "card NAME index=I up=0|1 running=0|1
//                address=A" lines, then "end"
//   quit         (or the end of the input) ends it
// Sends datagrams: run only inside scripts/lab.
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "discovery/address_text.h"
#include "discovery/discovery_thread.h"
#include "discovery/platform.h"
#include "discovery/transport.h"

namespace {

using plim::DropReading;
using plim::DropScope;

std::mutex output;

void Say(const std::string& line) {
    const std::lock_guard lock(output);
    std::cout << line << std::endl;
}

const char* ScopeName(DropScope scope) { return scope == DropScope::SOCKET ? "socket" : "system"; }

std::string Counter(const std::optional<DropReading>& reading) {
    if (!reading) return "counter=none";
    return "counter=" + std::to_string(reading->counter) + " scope=" + ScopeName(reading->scope);
}

std::string CardLines() {
    std::error_code error;
    std::string lines;
    for (const plim::InterfaceAddress& card : plim::ListInterfaceAddresses(error)) {
        lines += "card " + card.name + " index=" + std::to_string(card.index) + " up=" + (card.up ? "1" : "0") +
                 " running=" + (card.running ? "1" : "0") + " address=" + plim::FormatIp(card.address) + "\n";
    }
    return lines + "end";
}

}  // namespace

int main() {
    const plim::SocketLayer sockets;
    if (sockets.Error()) {
        std::cerr << "receiver-probe: " << plim::ErrorText(sockets.Error()) << "\n";
        return 3;
    }
    std::unique_ptr<plim::ReceiveSocket> held;
    std::unique_ptr<plim::DiscoveryThread> watching;
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "hold") {
            int bytes = 0;
            words >> bytes;
            std::error_code error;
            held = plim::MakeReceiveSocket(error);
            if (held) error = held->Bind(plim::DISCOVERY_PORT, bytes);
            if (error) {
                Say("hold-failed " + plim::ErrorText(error));
                held.reset();
                continue;
            }
            Say("held buffer=" + std::to_string(held->GrantedBufferBytes()) + " " + Counter(held->DropCounter()));
        } else if (command == "query") {
            Say(std::string("query sent=") + (plim::SendQuery().Sent() ? "1" : "0"));
        } else if (command == "counter" && held) {
            Say(Counter(held->DropCounter()));
        } else if (command == "drain" && held) {
            std::size_t read = 0;
            for (;;) {
                const plim::ReceiveSocket::Batch batch = held->Read();
                read += batch.datagrams.size();
                if (batch.error || batch.datagrams.size() < plim::ReceiveSocket::BATCH) break;
            }
            Say("drained read=" + std::to_string(read));
        } else if (command == "release") {
            held.reset();
            Say("released");
        } else if (command == "watch" && !watching) {
            plim::DiscoveryThread::Options quiet;
            quiet.send_startup_query = false;
            watching = std::make_unique<plim::DiscoveryThread>(
                [](const std::shared_ptr<plim::PendingReplies>& pending) {
                    const plim::ReceiverNews news = pending->Take();
                    if (news.start) {
                        Say(std::string("started listening=") + (news.start->Listening() ? "1" : "0") +
                            " buffer=" + std::to_string(news.start->receive_buffer_bytes) +
                            " counted=" + (news.drops.counted ? "1" : "0") + " scope=" + ScopeName(news.drops.scope));
                    }
                    if (news.cards_changed) Say("cards-changed\n" + CardLines());
                },
                quiet);
            watching->Run();
        } else if (command == "cards") {
            Say(CardLines());
        } else if (command == "quit") {
            break;
        } else if (!command.empty()) {
            Say("unknown " + command);
        }
    }
    if (watching) watching->Stop();
    return 0;
}
