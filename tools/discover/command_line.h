// plim-discover's command line: what the user asked for, checked strictly
// before anything is sent.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plim::cli {

inline constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{2000};
inline constexpr std::chrono::milliseconds MIN_TIMEOUT{100};
inline constexpr std::chrono::milliseconds MAX_TIMEOUT{600'000};

// Exit statuses, documented in --help and the man page.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_NOT_CONFIRMED = 1;  // set sent, the device does not show the new values
inline constexpr int EXIT_USAGE = 2;          // bad arguments; nothing was sent
inline constexpr int EXIT_NETWORK = 3;        // port 10999 taken, or nothing could be sent
inline constexpr int EXIT_NOT_FOUND = 4;      // set: no device with that MAC answered
inline constexpr int EXIT_DROPPED = 5;        // replies were dropped: the list may miss devices

enum class OutputFormat { Table, Json, Csv };

struct HelpRequest {};
struct VersionRequest {};

struct ListRequest {
    std::chrono::milliseconds timeout = DEFAULT_TIMEOUT;
    OutputFormat format = OutputFormat::Table;
};

// The values to change; an absent one is sent as the device reported it.
// Texts are kept as typed: they have passed the strict checks below.
struct SetRequest {
    std::string mac;
    std::optional<std::string> config_ip;
    std::optional<std::string> mask;
    std::optional<std::string> gate;
    std::optional<std::string> host;
    std::chrono::milliseconds timeout = DEFAULT_TIMEOUT;
};

struct UsageError {
    std::string message;
};

using Request = std::variant<HelpRequest, VersionRequest, ListRequest, SetRequest, UsageError>;

// `arguments` excludes the program name.
Request ParseCommandLine(const std::vector<std::string>& arguments);

// Exactly four decimal numbers 0-255 joined by dots: no signs, blanks,
// leading zeros, hex or missing parts.
bool IsStrictIpv4(std::string_view text);
// Exactly six pairs of hexadecimal digits (either case) joined by colons.
bool IsStrictMac(std::string_view text);

// The usage text printed by --help.
std::string HelpText();

}  // namespace plim::cli
