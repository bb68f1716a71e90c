#include "tools/discover/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "discovery/telegram.h"

namespace plim::cli {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "2", "0.5", "1.250": whole seconds with up to three decimals.
std::optional<std::chrono::milliseconds> ParseSeconds(std::string_view text) {
    const auto dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (whole.empty() || whole.size() > 6 || !std::all_of(whole.begin(), whole.end(), IsDigit)) return std::nullopt;
    if (dot != std::string_view::npos &&
        (fraction.empty() || fraction.size() > 3 || !std::all_of(fraction.begin(), fraction.end(), IsDigit))) {
        return std::nullopt;
    }
    long long milliseconds = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), milliseconds);  // digits only, checked above
    milliseconds *= 1000;
    long long scale = 100;
    for (const char c : fraction) {
        milliseconds += (c - '0') * scale;
        scale /= 10;
    }
    return std::chrono::milliseconds(milliseconds);
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

class ArgumentReader {
public:
    explicit ArgumentReader(const std::vector<std::string>& arguments) : m_arguments(arguments) {}

    bool AtEnd() const { return m_next >= m_arguments.size(); }
    const std::string& Take() { return m_arguments[m_next++]; }

    // The value of an option given as "--name value" or "--name=value".
    std::optional<std::string> ValueOf(const std::string& option, std::string_view name, std::string* error) {
        const std::string prefix = std::string(name) + "=";
        if (option.rfind(prefix, 0) == 0) return option.substr(prefix.size());
        if (AtEnd()) {
            *error = std::string(name) + " needs a value";
            return std::nullopt;
        }
        return Take();
    }

private:
    const std::vector<std::string>& m_arguments;
    std::size_t m_next = 0;
};

// "--name" or "--name=...".
bool Names(const std::string& option, std::string_view name) {
    return option == name || (option.size() > name.size() && option.compare(0, name.size(), name) == 0 &&
                              option[name.size()] == '=');
}

// The value of --timeout (as "--timeout S" or "--timeout=S"), in range.
std::optional<std::chrono::milliseconds> TimeoutValue(ArgumentReader& reader, const std::string& option,
                                                      std::string* error) {
    const auto text = reader.ValueOf(option, "--timeout", error);
    if (!text) return std::nullopt;
    const auto timeout = ParseSeconds(*text);
    if (!timeout || *timeout < MIN_TIMEOUT || *timeout > MAX_TIMEOUT) {
        *error = "--timeout needs a number of seconds from 0.1 to 600, not " + Quoted(*text);
        return std::nullopt;
    }
    return timeout;
}

std::string AddressError(std::string_view option, const std::string& text) {
    return std::string(option) + ": " + Quoted(text) +
           " is not an IPv4 address (four numbers 0-255 joined by dots, e.g. 198.18.0.20)";
}

Request ParseList(ArgumentReader& reader) {
    ListRequest request;
    bool json = false;
    bool csv = false;
    while (!reader.AtEnd()) {
        const std::string& argument = reader.Take();
        std::string error;
        if (argument == "--json") {
            json = true;
        } else if (argument == "--csv") {
            csv = true;
        } else if (Names(argument, "--timeout")) {
            const auto timeout = TimeoutValue(reader, argument, &error);
            if (!timeout) return UsageError{error};
            request.timeout = *timeout;
        } else if (!argument.empty() && argument[0] == '-') {
            return UsageError{"unknown option " + Quoted(argument) + " for list"};
        } else {
            return UsageError{"list takes no argument " + Quoted(argument)};
        }
    }
    if (json && csv) return UsageError{"--json and --csv exclude each other"};
    if (json) request.format = OutputFormat::Json;
    if (csv) request.format = OutputFormat::Csv;
    return request;
}

Request ParseSet(ArgumentReader& reader) {
    SetRequest request;
    bool have_mac = false;
    while (!reader.AtEnd()) {
        const std::string& argument = reader.Take();
        std::string error;
        std::optional<std::string>* address = nullptr;
        std::string_view address_option;
        if (Names(argument, "--ip")) {
            address = &request.config_ip;
            address_option = "--ip";
        } else if (Names(argument, "--mask")) {
            address = &request.mask;
            address_option = "--mask";
        } else if (Names(argument, "--gate")) {
            address = &request.gate;
            address_option = "--gate";
        }
        if (address != nullptr) {
            const auto value = reader.ValueOf(argument, address_option, &error);
            if (!value) return UsageError{error};
            if (!IsStrictIpv4(*value)) return UsageError{AddressError(address_option, *value)};
            *address = *value;
        } else if (Names(argument, "--host")) {
            const auto value = reader.ValueOf(argument, "--host", &error);
            if (!value) return UsageError{error};
            if (value->size() > HOST_SIZE - 1) {
                return UsageError{"--host: " + Quoted(*value) + " is " + std::to_string(value->size()) +
                                  " bytes long; a host name has at most 15"};
            }
            request.host = *value;
        } else if (Names(argument, "--timeout")) {
            const auto timeout = TimeoutValue(reader, argument, &error);
            if (!timeout) return UsageError{error};
            request.timeout = *timeout;
        } else if (!argument.empty() && argument[0] == '-') {
            return UsageError{"unknown option " + Quoted(argument) + " for set"};
        } else if (have_mac) {
            return UsageError{"set takes one MAC address, not also " + Quoted(argument)};
        } else {
            if (!IsStrictMac(argument)) {
                return UsageError{Quoted(argument) +
                                  " is not a MAC address (six pairs of hex digits joined by colons, e.g. "
                                  "02:00:5E:00:00:01)"};
            }
            request.mac = argument;
            have_mac = true;
        }
    }
    if (!have_mac) return UsageError{"set needs the MAC address of the device"};
    if (!request.config_ip && !request.mask && !request.gate && !request.host) {
        return UsageError{"nothing to set: give --ip, --mask, --gate or --host"};
    }
    return request;
}

}  // namespace

bool IsStrictIpv4(std::string_view text) {
    int parts = 0;
    std::string_view rest = text;
    for (;;) {
        const auto dot = rest.find('.');
        const std::string_view part = rest.substr(0, dot);
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), IsDigit)) return false;
        if (part.size() > 1 && part[0] == '0') return false;
        int value = 0;
        std::from_chars(part.data(), part.data() + part.size(), value);  // one to three digits, checked above
        if (value > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        rest = rest.substr(dot + 1);
    }
    return parts == 4;
}

bool IsStrictMac(std::string_view text) {
    if (text.size() != 17) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool separator_place = i % 3 == 2;
        if (separator_place ? text[i] != ':' : !IsHexDigit(text[i])) return false;
    }
    return true;
}

Request ParseCommandLine(const std::vector<std::string>& arguments) {
    if (std::any_of(arguments.begin(), arguments.end(),
                    [](const std::string& argument) { return argument == "-h" || argument == "--help"; })) {
        return HelpRequest{};
    }
    ArgumentReader reader(arguments);
    if (reader.AtEnd()) return UsageError{"no command given: use list or set"};
    const std::string& command = reader.Take();
    if (command == "--version") {
        if (!reader.AtEnd()) return UsageError{"--version takes no arguments"};
        return VersionRequest{};
    }
    if (command == "list") return ParseList(reader);
    if (command == "set") return ParseSet(reader);
    if (!command.empty() && command[0] == '-') return UsageError{"unknown option " + Quoted(command)};
    return UsageError{"unknown command " + Quoted(command) + ": use list or set"};
}

std::string HelpText() {
    return R"(Usage: plim-discover list [--timeout S] [--json | --csv]
       plim-discover set MAC [--ip A] [--mask A] [--gate A] [--host NAME] [--timeout S]
       plim-discover --help | --version

Finds the Plim/OS devices on the local Ethernet segments by a UDP broadcast
on port 10999, and changes a device's network settings.

Commands:
  list      broadcast a query, collect the replies for --timeout seconds and
            print one line per device (by MAC, the latest reply of each),
            sorted by MAC: a table, or JSON (--json) or CSV (--csv).
            Fields: mac, ip (the address in use), mask, gate, config_ip
            (the configured address), host.
  set MAC   find the device with this MAC by a query, send it a set telegram
            built from its reply with the given values (the others as it
            reported them; --ip is its configured address), query again and
            report whether it now shows the new values.

Options:
  --timeout S     seconds to wait for replies, 0.1 to 600 (default 2)
  --json, --csv   output format of list (default: a table)
  --ip A          configured IPv4 address
  --mask A        net mask
  --gate A        default gateway
  --host NAME     host name, at most 15 bytes (may be empty)
  -h, --help      this text
  --version       the version

An address is four numbers 0-255 joined by dots, without leading zeros
(198.18.0.20); a MAC is six pairs of hex digits joined by colons
(02:00:5E:00:00:01). Anything else is refused before anything is sent.

Replies arrive on UDP port 10999: no other program on this computer may
use that port meanwhile (the Plim/OS Discoverer window uses it too), and
a firewall must let them in.

Exit status: 0 done (set: the device shows the new values); 1 set sent but
the device does not show the new values; 2 bad arguments, nothing sent;
3 port 10999 in use or nothing could be sent; 4 set: no device with that
MAC answered; 5 replies were dropped (list: devices may be missing; set:
the device's reply or answer may be among them), how many on stderr.
)";
}

}  // namespace plim::cli
