// plim-discover's arguments, any bytes (split at zero bytes, as argv holds
// them): a request is either refused with a message or holds only values in
// range, and said again in its plainest form it is read back the same, so
// that nothing the parser accepts means something else than what was typed.
#include <cstddef>
#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "discovery/address_text.h"
#include "fuzz/fuzz_check.h"
#include "model/node_export.h"
#include "tools/discover/command_line.h"

namespace {

using plim::cli::DEFAULT_TIMEOUT;
using plim::cli::LIST_DEFAULT_TIMEOUT;
using plim::cli::ListRequest;
using plim::cli::MAX_TIMEOUT;
using plim::cli::MIN_TIMEOUT;
using plim::cli::OutputFormat;
using plim::cli::ParseCommandLine;
using plim::cli::Request;
using plim::cli::SetRequest;
using plim::cli::UsageError;

bool SameValues(const plim::SetupValues& a, const plim::SetupValues& b) {
    return a.mac == b.mac && a.config_ip == b.config_ip && a.mask == b.mask && a.gate == b.gate && a.host == b.host;
}

// Whole seconds and three decimals: "2.500".
std::string Seconds(std::chrono::milliseconds time) {
    // Adding 1000 keeps the leading zeros of the fraction: 2050 ms leaves 50, becomes "1050", and
    // without its first digit gives "2.050".
    const std::string thousandths = std::to_string(1000 + time.count() % 1000);
    return std::to_string(time.count() / 1000) + "." + thousandths.substr(1);
}

// The request said as a person would type it.
std::vector<std::string> Plainest(const ListRequest& request) {
    std::vector<std::string> arguments = {"list"};
    if (request.format == OutputFormat::JSON) arguments.emplace_back("--json");
    if (request.format == OutputFormat::CSV) arguments.emplace_back("--csv");
    if (request.once) arguments.emplace_back("--once");
    // --timeout sets both.
    if (request.timeout != LIST_DEFAULT_TIMEOUT || request.listen_at_least != DEFAULT_TIMEOUT) {
        // A typed timeout equal to LIST_DEFAULT_TIMEOUT can show in listen_at_least alone, so
        // testing only the timeout would lose it.
        arguments.push_back("--timeout=" + Seconds(request.timeout));
    }
    return arguments;
}

std::vector<std::string> Plainest(const SetRequest& request) {
    std::vector<std::string> arguments = {"set", plim::FormatMac(request.mac)};
    const plim::SetupValues& values = request.values;
    if (values.config_ip) arguments.insert(arguments.end(), {"--ip", plim::FormatIp(*values.config_ip)});
    if (values.mask) arguments.insert(arguments.end(), {"--mask", plim::FormatIp(*values.mask)});
    if (values.gate) arguments.insert(arguments.end(), {"--gate", plim::FormatIp(*values.gate)});
    // Joined with '=' so that a name starting with dashes, or an empty one, stays part of this
    // argument and can't be taken for an option.
    if (values.host) arguments.push_back("--host=" + plim::HostAsUtf8(*values.host));
    if (request.timeout != DEFAULT_TIMEOUT) arguments.push_back("--timeout=" + Seconds(request.timeout));
    // Written whenever it is present, whatever its value, because a missing wait is a state of its
    // own and not a default time.
    if (request.wait) arguments.push_back("--wait=" + Seconds(*request.wait));
    return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Starts with one empty argument, so empty input still tests the parser with an empty string.
    // Each zero byte opens the next argument: "list", zero, "--once" gives two, and a zero at the
    // very end adds an empty one. The loop stops as soon as a thirteenth is opened, which
    // therefore stays empty.
    std::vector<std::string> arguments(1);
    for (std::size_t at = 0; at < size && arguments.size() <= 12; ++at) {
        if (data[at] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[at]);
        }
    }
    const Request request = ParseCommandLine(arguments);
    if (const auto* refused = std::get_if<UsageError>(&request)) {
        FUZZ_CHECK(!refused->message.empty());
        return 0;
    }
    if (const auto* list = std::get_if<ListRequest>(&request)) {
        // The ranges are checked before the request is written out again, since Seconds formats
        // only times that aren't negative correctly.
        FUZZ_CHECK(list->timeout >= MIN_TIMEOUT && list->timeout <= MAX_TIMEOUT);
        FUZZ_CHECK(list->listen_at_least <= list->timeout);
        const Request again = ParseCommandLine(Plainest(*list));
        const auto* same = std::get_if<ListRequest>(&again);
        // If the plain form is refused or read as another kind of request, get_if gives null, and
        // the first test fails before anything is dereferenced.
        FUZZ_CHECK(same != nullptr && same->timeout == list->timeout && same->format == list->format &&
                   same->once == list->once && same->listen_at_least == list->listen_at_least);
    }
    if (const auto* set = std::get_if<SetRequest>(&request)) {
        FUZZ_CHECK(set->timeout >= MIN_TIMEOUT && set->timeout <= MAX_TIMEOUT);
        FUZZ_CHECK(!set->wait || (*set->wait >= MIN_TIMEOUT && *set->wait <= MAX_TIMEOUT));
        const plim::SetupValues& values = set->values;
        // A set command that names a device but no value to change must have been refused.
        FUZZ_CHECK(values.config_ip || values.mask || values.gate || values.host);
        FUZZ_CHECK(!values.mask || plim::IsContiguousMask(*values.mask));
        // SetHost copies at most 15 bytes, so a longer name accepted here would reach the device
        // cut short.
        FUZZ_CHECK(!values.host || values.host->size() <= plim::HOST_SIZE - 1);
        const Request again = ParseCommandLine(Plainest(*set));
        const auto* same = std::get_if<SetRequest>(&again);
        // Both waits are compared as optionals, so one that appears or vanishes on the second
        // reading fails as surely as a changed time.
        FUZZ_CHECK(same != nullptr && same->mac == set->mac && SameValues(same->values, values) &&
                   same->timeout == set->timeout && same->wait == set->wait);
    }
    return 0;
}
