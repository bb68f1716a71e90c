// plim-discover: lists the Plim/OS devices on the local segments and changes
// a device's network settings, for scripts.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "discovery/address_text.h"
#include "discovery/platform.h"
#include "discovery/telegram.h"
#include "discovery/transport.h"
#include "tools/discover/command_line.h"
#include "tools/discover/node_output.h"
#include "tools/discover/reply_collector.h"
#include "tools/discover/translated.h"
#include "model/node_info.h"
#include "model/set_telegram.h"

namespace plim::cli {
namespace {

constexpr const char* kProgram = "plim-discover";

int Fail(int status, const std::string& message) {
    std::cerr << kProgram << ": " << message << "\n";
    return status;
}

std::string Seconds(std::chrono::milliseconds duration) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", static_cast<double>(duration.count()) / 1000.0);
    // TRANSLATORS: a number of seconds, e.g. "2 s"
    return Formatted(Translated("%s s"), number);
}

void WarnWithoutInterfaces() {
    if (ListBroadcastInterfaces().empty()) {
        std::cerr << kProgram << ": "
                  << Translated("warning: no network interface that can broadcast is up; the query may reach no device")
                  << "\n";
    }
}

// Host name in messages: quoted, as UTF-8 (Latin-1 bytes converted).
std::string QuotedHost(const std::string& host) { return "\"" + HostAsUtf8(host) + "\""; }

// Says how many replies were lost; true when any were.
bool ReportDrops(const ReplyCollector& collector) {
    const std::string message = DropsMessage(collector.Drops());
    if (message.empty()) return false;
    std::cerr << kProgram << ": " << message << "\n";
    return true;
}

std::vector<TelegramBytes> Telegrams(const std::vector<ReceivedReply>& replies) {
    std::vector<TelegramBytes> telegrams;
    telegrams.reserve(replies.size());
    for (const ReceivedReply& reply : replies) telegrams.push_back(reply.telegram);
    return telegrams;
}

std::string Describe(const NodeInfo& node) {
    return Formatted(Translated("host %s, configured IP %s, mask %s, gate %s"), QuotedHost(node.host), node.config_ip,
                     node.mask, node.gate);
}

int RunList(const ListRequest& request) {
    WarnWithoutInterfaces();
    ReplyCollector collector;
    std::string error;
    if (!collector.Start(&error)) return Fail(EXIT_NETWORK, error);
    const auto replies = collector.WaitUntil(ReplyCollector::Clock::now() + request.timeout,
                                             [](const std::vector<ReceivedReply>&) { return false; });
    const auto nodes = LatestByMac(Telegrams(replies));
    std::cout << FormatNodes(nodes, request.format) << std::flush;
    if (nodes.empty() && request.format == OutputFormat::Table) {
        std::cerr << kProgram << ": " << Formatted(Translated("no device answered within %s"), Seconds(request.timeout))
                  << "\n";
    }
    return ReportDrops(collector) ? EXIT_DROPPED : EXIT_OK;
}

std::string Differences(const NodeInfo& now, const NodeInfo& sent) {
    std::string text;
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

int RunSet(const SetRequest& request) {
    // Its canonical text is how replies name it.
    const std::string mac_text = FormatMac(request.mac);
    const auto from_device = [&](const ReceivedReply& reply) { return NodeInfo(reply.telegram).mac == mac_text; };

    WarnWithoutInterfaces();
    ReplyCollector collector;
    std::string error;
    if (!collector.Start(&error)) return Fail(EXIT_NETWORK, error);

    const auto start = ReplyCollector::Clock::now();
    const auto before = collector.WaitUntil(start + request.timeout, [&](const std::vector<ReceivedReply>& replies) {
        return std::any_of(replies.begin(), replies.end(), from_device);
    });
    const auto found = std::find_if(before.rbegin(), before.rend(), from_device);
    if (found == before.rend()) {
        // Its reply may be among those lost.
        if (ReportDrops(collector)) {
            return Fail(EXIT_DROPPED,
                        Formatted(Translated("no reply of %s arrived within %s"), mac_text, Seconds(request.timeout)));
        }
        return Fail(EXIT_NOT_FOUND, Formatted(Translated("no device with MAC %s answered within %s"), mac_text,
                                              Seconds(request.timeout)));
    }
    const NodeInfo device(found->telegram, found->interface_index);
    std::cout << Formatted(Translated("Found %s: %s"), device.mac, Describe(device)) << "\n";
    if (!request.values.host && device.host.size() > HOST_SIZE - 1) {
        std::cerr << kProgram << ": "
                  << Formatted(Translated("note: the host name %s fills all 16 bytes; a set telegram carries at most "
                                          "15, so it is cut"),
                               QuotedHost(device.host))
                  << "\n";
    }

    // Exactly as the setup window builds it: the values not given go back as
    // the device reported them.
    const TelegramBytes set_telegram = BuildSetTelegram(device.telegram, request.values);
    const NodeInfo sent(set_telegram);
    const std::size_t replies_before_set = before.size();
    // Through the card the device answered on only: no other segment hears it.
    if (!SendTelegramThrough(set_telegram, device.interface_index).Sent()) {
        return Fail(EXIT_NETWORK, Translated("could not send the set telegram"));
    }
    std::cout << Formatted(Translated("Sent: %s"), Describe(sent)) << std::endl;
    if (!SendQuery().Sent()) {
        return Fail(EXIT_NETWORK, Translated("could not send the query after the set telegram"));
    }

    // Only replies that arrive after the set telegram count.
    const auto since_set = [&](const std::vector<ReceivedReply>& replies) {
        return std::span<const ReceivedReply>(replies).subspan(replies_before_set);
    };
    const auto confirms = [&](const ReceivedReply& reply) {
        return ShowsSetValues(reply.telegram, set_telegram);
    };
    const auto after = collector.WaitUntil(ReplyCollector::Clock::now() + request.timeout,
                                           [&](const std::vector<ReceivedReply>& replies) {
                                               const auto answers = since_set(replies);
                                               return std::any_of(answers.begin(), answers.end(), confirms);
                                           });
    const auto answers = since_set(after);
    if (std::any_of(answers.begin(), answers.end(), confirms)) {
        std::cout << Formatted(Translated("Confirmed: %s now shows the new values."), device.mac) << "\n";
        // Confirmed is confirmed: lost replies of other devices change nothing.
        ReportDrops(collector);
        return EXIT_OK;
    }
    const bool dropped = ReportDrops(collector);
    const auto last_answer = std::find_if(answers.rbegin(), answers.rend(), from_device);
    if (last_answer == answers.rend()) {
        // Its answer may be among those lost.
        return Fail(dropped ? EXIT_DROPPED : EXIT_NOT_CONFIRMED,
                    Formatted(Translated("not confirmed: %s did not answer again within %s after the set telegram"),
                              device.mac, Seconds(request.timeout)));
    }
    return Fail(EXIT_NOT_CONFIRMED,
                Formatted(Translated("not confirmed: %s still shows %s"), device.mac,
                          Differences(NodeInfo(last_answer->telegram), sent)));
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
    return RunSet(std::get<SetRequest>(request));
}
