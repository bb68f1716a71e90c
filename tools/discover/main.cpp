// plim-discover: lists the Plim/OS devices on the local segments and changes
// a device's network settings, for scripts.
#include <algorithm>
#include <iterator>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "discovery/address_text.h"
#include "discovery/platform.h"
#include "discovery/telegram.h"
#include "discovery/transport.h"
#include "tools/discover/apply_plan.h"
#include "tools/discover/command_line.h"
#include "tools/discover/node_output.h"
#include "tools/discover/command_search.h"
#include "tools/discover/translated.h"
#include "model/node_info.h"
#include "model/node_list.h"
#include "model/search.h"
#include "model/search_rounds.h"
#include "model/set_follow_up.h"
#include "model/set_telegram.h"
#include "tools/discover/list_search.h"

namespace plim::cli {
namespace {

constexpr const char* PROGRAM = "plim-discover";

// As the window says it when nothing answers.
const char* FirewallHint() {
    return ThisSystem() == System::WINDOWS
               ? Translated("Windows Defender Firewall may block incoming UDP port 10999 (see the manual, \"Firewall\")")
               : Translated("a firewall may drop incoming UDP port 10999 (see the manual, \"Firewall\")");
}

// Returns the status it was given, so callers can print and leave in one statement. Messages go to
// stderr, which keeps stdout for results that scripts read.
int Fail(int status, const std::string& message) {
    std::cerr << PROGRAM << ": " << message << "\n";
    return status;
}

// %g drops trailing zeros: 2000 ms gives "2", 1250 ms "1.25". Its six significant digits are
// enough for milliseconds up to the 600 s limit.
std::string Seconds(std::chrono::milliseconds duration) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", static_cast<double>(duration.count()) / 1000.0);
    // TRANSLATORS: a number of seconds, e.g. "2 s"
    return Formatted(Translated("%s s"), number);
}

// Only a warning: the caller goes on, and a failure to send is reported separately.
void WarnWithoutInterfaces() {
    if (ListBroadcastInterfaces().empty()) {
        std::cerr << PROGRAM << ": "
                  << Translated("warning: no network interface that can broadcast is up; the query may reach no device")
                  << "\n";
    }
}

// Host name in messages: quoted, as the table shows it (no control character raw).
std::string QuotedHost(const std::string& host) { return "\"" + VisibleHost(host) + "\""; }

// Says how many replies were lost; true when any were.
bool ReportDrops(const DropCounts& lost) {
    // An empty message stands for no loss.
    const std::string message = DropsMessage(lost);
    if (message.empty()) return false;
    std::cerr << PROGRAM << ": " << message << "\n";
    return true;
}

// Names the configured IP, not the address in use, because that is the one a set telegram changes.
// RunSet prints both the found and the sent values through it, so the two lines compare easily.
std::string Describe(const NodeInfo& node) {
    return Formatted(Translated("host %s, configured IP %s, mask %s, gate %s"), QuotedHost(node.host), node.config_ip,
                     node.mask, node.gate);
}

int RunList(const ListRequest& request) {
    WarnWithoutInterfaces();
    ListOutcome outcome;
    std::string error;
    if (!SearchList(request, DiscoveryThread::Options{}, outcome, &error)) return Fail(EXIT_NETWORK, error);
    std::cout << FormatNodes(outcome.nodes, request.format) << std::flush;
    if (outcome.nodes.empty() && request.format == OutputFormat::TABLE) {
        const auto waited = std::min<std::chrono::milliseconds>(
            request.timeout, std::max<std::chrono::milliseconds>(request.listen_at_least, SearchRounds::FIRST_ANSWER_WAIT));
        std::cerr << PROGRAM << ": " << Formatted(Translated("no device answered within %s"), Seconds(waited)) << "\n"
                  << PROGRAM << ": " << FirewallHint() << "\n";
    }
    if (outcome.list_full) {
        std::cerr << PROGRAM << ": "
                  << Formatted(Translated("the list is full: %s devices; further devices are not listed"),
                               std::to_string(NodeList::DEFAULT_LIMIT))
                  << "\n";
    }
    if (outcome.proven) return EXIT_OK;
    if (outcome.last.Lost() > 0) {
        if (outcome.queries > 1) {
            std::cerr << PROGRAM << ": "
                      << Formatted(TranslatedPlural("replies were lost in each of %s query; in the last one:",
                                                    "replies were lost in each of %s queries; in the last one:",
                                                    static_cast<unsigned long>(outcome.queries)),
                                   std::to_string(outcome.queries))
                      << "\n";
        }
        ReportDrops(outcome.last.lost);
    } else {
        std::cerr << PROGRAM << ": "
                  << Formatted(TranslatedPlural("the list could not be proven complete: %s query brought devices not "
                                                "heard before; devices may be missing",
                                                "the list could not be proven complete: each of %s queries brought "
                                                "devices not heard before; devices may be missing",
                                                static_cast<unsigned long>(outcome.queries)),
                               std::to_string(outcome.queries))
                  << "\n";
    }
    return EXIT_DROPPED;
}

std::string Differences(const NodeInfo& now, const NodeInfo& sent) {
    std::string text;
    // `what` arrives untranslated, marked by TranslatedLater at the calls below, and is looked up
    // only when a difference is printed.
    const auto add = [&](const char* what, const std::string& shown, const std::string& wanted) {
        if (shown == wanted) return;
        if (!text.empty()) text += ", ";
        text += Formatted(Translated("%s %s (sent %s)"), Translated(what), shown, wanted);
    };
    add(TranslatedLater("host"), QuotedHost(now.host), QuotedHost(sent.host));
    add(TranslatedLater("configured IP"), now.config_ip, sent.config_ip);
    add(TranslatedLater("mask"), now.mask, sent.mask);
    add(TranslatedLater("gate"), now.gate, sent.gate);
    return text;
}

// The card's name, or its number where it has none any more.
std::string CardName(const Search& search, unsigned index) {
    for (const InterfaceAddress& card : search.Cards()) {
        if (card.index == index) return card.name;
    }
    return "#" + std::to_string(index);
}

// One line for each answer: the card it came through and what it says.
std::string AnswerLines(const Search& search, const std::vector<NodeRecord>& answers) {
    std::string lines;
    for (const NodeRecord& answer : answers) {
        lines += "\n  " + Formatted(Translated("on %s: %s"), CardName(search, answer->interface_index), Describe(*answer));
    }
    return lines;
}

// The device's answer that the set telegram is built from and goes back
// through: its latest answer (`latest`), or with --card its latest answer on
// that card. None, with the message and the exit status, when two senders
// answer with the MAC and nothing tells them apart, or --card names a card
// it did not answer on.
NodeRecord ChosenAnswer(const SetRequest& request, const Search& search, const NodeRecord& latest,
                        std::string& problem, int& status) {
    std::vector<NodeRecord> answers = search.AnswersOf(latest->mac);
    if (answers.empty()) answers = {latest};
    const auto different = [](const std::vector<NodeRecord>& some) {
        return std::any_of(some.begin(), some.end(),
                           [&](const NodeRecord& answer) { return !SameSettings(*answer, *some.front()); });
    };
    if (!request.card) {
        if (!different(answers)) return latest;
        status = EXIT_TWO_SENDERS;
        problem = Formatted(Translated("two devices answer with MAC %s, with different settings:"), latest->mac) +
                  AnswerLines(search, answers) + "\n" +
                  Translated("nothing was sent; give --card with the network card of the one to change");
        return {};
    }
    const auto card = std::find_if(search.Cards().begin(), search.Cards().end(), [&](const InterfaceAddress& one) {
        return one.name == *request.card && one.up && one.broadcast && !one.loopback;
    });
    if (card == search.Cards().end()) {
        std::string names;
        for (const BroadcastInterface& up : ListBroadcastInterfaces()) names += (names.empty() ? "" : ", ") + up.name;
        status = EXIT_USAGE;
        problem = Formatted(Translated("--card: no network card named %s is up (the cards that are: %s)"),
                            *request.card, names);
        return {};
    }
    std::vector<NodeRecord> on_card;
    std::copy_if(answers.begin(), answers.end(), std::back_inserter(on_card),
                 [&](const NodeRecord& answer) { return answer->interface_index == card->index; });
    if (on_card.empty()) {
        status = EXIT_NOT_FOUND;
        problem = Formatted(Translated("no device with MAC %s answered on %s:"), latest->mac, card->name) +
                  AnswerLines(search, answers) + "\n" + Translated("nothing was sent");
        return {};
    }
    if (different(on_card)) {
        status = EXIT_TWO_SENDERS;
        problem = Formatted(Translated("two devices answer with MAC %s on %s itself, with different settings: a set "
                                       "telegram through it reaches both:"),
                            latest->mac, card->name) +
                  AnswerLines(search, on_card) + "\n" + Translated("nothing was sent");
        return {};
    }
    return on_card.back();
}

int RunSet(const SetRequest& request) {
    using Clock = CommandSearch::Clock;
    // Its canonical text is how replies name it.
    const std::string mac_text = FormatMac(request.mac);

    WarnWithoutInterfaces();
    Search::Options options;
    options.follow_up_answer_wait = request.timeout;
    options.follow_up_longest = request.wait.value_or(request.timeout);
    CommandSearch command(DiscoveryThread::Options{}, options);
    std::string error;
    if (!command.Start(&error)) return Fail(EXIT_NETWORK, error);
    Search& search = command.Searching();
    const NodeList& nodes = command.Nodes();

    const bool found = command.RunUntil([&] { return nodes.Find(mac_text) != nullptr; }, Clock::now() + request.timeout);
    if (!found) {
        // Its reply may be among those lost.
        if (ReportDrops(search.Lost())) {
            return Fail(EXIT_DROPPED,
                        Formatted(Translated("no reply of %s arrived within %s"), mac_text, Seconds(request.timeout)));
        }
        return Fail(EXIT_NOT_FOUND, Formatted(Translated("no device with MAC %s answered within %s"), mac_text,
                                              Seconds(request.timeout)));
    }
    // A second sender of the MAC answers the same query: its answers are
    // waited for before anything is sent.
    command.RunUntil([&] { return !search.Rounds().Running() || search.Rounds().Queries() > 1; },
                     Clock::now() + request.timeout);
    std::string problem;
    int status = EXIT_OK;
    const NodeRecord device = ChosenAnswer(request, search, nodes.Find(mac_text), problem, status);
    if (!device) return Fail(status, problem);
    std::cout << Formatted(Translated("Found %s: %s"), device->mac, Describe(*device)) << "\n";
    if (!request.values.host && device->host.size() > HOST_SIZE - 1) {
        std::cerr << PROGRAM << ": "
                  << Formatted(Translated("note: the host name %s fills all 16 bytes; a set telegram carries at most "
                                          "15, so it is cut"),
                               QuotedHost(device->host))
                  << "\n";
    }

    // Exactly as the setup window builds it: the values not given go back as
    // the device reported them.
    const TelegramBytes set_telegram = BuildSetTelegram(device->telegram, request.values);
    const NodeInfo sent(set_telegram);
    // Through the card the device answered on only: no other segment hears it.
    const SendResult set = search.SendSet(set_telegram, device->interface_index, Search::Current());
    if (set.outcome == SendResult::Outcome::CARD_GONE) {
        return Fail(EXIT_NETWORK, Translated("could not send the set telegram: the network interface the device "
                                             "answered on is not up any more; try again"));
    }
    if (!set.Sent()) return Fail(EXIT_NETWORK, Translated("could not send the set telegram"));
    std::cout << Formatted(Translated("Sent: %s"), Describe(sent)) << std::endl;
    // As a setup window does when it closes: every device answers again.
    if (!search.SearchAgain(Search::Current()).Sent()) {
        return Fail(EXIT_NETWORK, Translated("could not send the query after the set telegram"));
    }

    // The device's answer to that query, or with --wait to the queries that
    // follow while it does not show the new values.
    const SetFollowUp& follow_up = search.FollowUp();
    command.RunUntil([&] { return !follow_up.Waiting(); },
                     Clock::now() + options.follow_up_longest + options.follow_up_answer_wait);
    const DropCounts lost = search.Lost();
    if (follow_up.Confirmed()) {
        if (request.wait && follow_up.ConfirmedAfter() >= request.timeout) {
            const auto seconds = std::chrono::round<std::chrono::seconds>(follow_up.ConfirmedAfter()).count();
            std::cout << Formatted(Translated("Confirmed after %s s: %s now answers with the new values."),
                                   std::to_string(seconds), device->mac)
                      << "\n";
        } else {
            std::cout << Formatted(Translated("Confirmed: %s now shows the new values."), device->mac) << "\n";
        }
        // Confirmed is confirmed: lost replies of other devices change nothing.
        ReportDrops(lost);
        return EXIT_OK;
    }
    const bool dropped = ReportDrops(lost);
    const auto waited = request.wait.value_or(request.timeout);
    // With two senders of the MAC, the latest answer through the card sent to.
    NodeRecord answer = nodes.Find(mac_text);
    for (const NodeRecord& other : search.AnswersOf(mac_text)) {
        if (other->interface_index == device->interface_index) answer = other;
    }
    if (answer == device) {
        // Its answer may be among those lost.
        return Fail(dropped ? EXIT_DROPPED : EXIT_NOT_CONFIRMED,
                    Formatted(Translated("not confirmed: %s did not answer again within %s after the set telegram"),
                              device->mac, Seconds(waited)));
    }
    return Fail(EXIT_NOT_CONFIRMED,
                Formatted(Translated("not confirmed: %s still shows %s"), device->mac, Differences(*answer, sent)));
}

int RunApply(const ApplyRequest& request) {
    WarnWithoutInterfaces();
    return ApplyPlan(request, DiscoveryThread::Options{}, std::cout, std::cerr).status;
}

}  // namespace
}  // namespace plim::cli

int main(int argc, char** argv) {
    using namespace plim::cli;
    plim::WriteUtf8ToConsole();
    UseUserLanguage();
    const Request request = ParseCommandLine(plim::ProgramArguments(argc, argv));
    if (const auto* usage = std::get_if<UsageError>(&request)) {
        std::cerr << "plim-discover: " << usage->message << "\n" << Translated("Try 'plim-discover --help'.") << "\n";
        return EXIT_USAGE;
    }
    if (std::holds_alternative<HelpRequest>(request)) {
        std::cout << HelpText();
        return EXIT_OK;
    }
    if (std::holds_alternative<VersionRequest>(request)) {
        std::cout << "plim-discover " << PLIM_VERSION << "\n";
        return EXIT_OK;
    }
    // For every socket from here on.
    const plim::SocketLayer sockets;
    if (sockets.Error()) {
        return Fail(EXIT_NETWORK,
                    Formatted(Translated("the system's sockets could not be started: %s"), plim::ErrorText(sockets.Error())));
    }
    if (const auto* list = std::get_if<ListRequest>(&request)) return RunList(*list);
    if (const auto* apply = std::get_if<ApplyRequest>(&request)) return RunApply(*apply);
    return RunSet(std::get<SetRequest>(request));
}
