// plim-discover's command line: what the user asked for, checked strictly
// before anything is sent.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "discovery/address_text.h"
#include "model/setup_values.h"

namespace plim::cli {

// set: how long each wait for the device's reply and answer lasts.
inline constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{2000};
// list: how long the search may take at most without --timeout.
inline constexpr std::chrono::milliseconds LIST_DEFAULT_TIMEOUT{10000};
// apply: how long each device is followed after its set telegram.
inline constexpr std::chrono::milliseconds APPLY_DEFAULT_WAIT{120'000};
inline constexpr std::chrono::milliseconds MIN_TIMEOUT{100};
inline constexpr std::chrono::milliseconds MAX_TIMEOUT{600'000};

// Exit statuses, documented in --help and the man page.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_NOT_CONFIRMED = 1;  // set sent, the device does not show the new values
inline constexpr int EXIT_USAGE = 2;          // bad arguments; nothing was sent
inline constexpr int EXIT_NETWORK = 3;        // port 10999 taken, or nothing could be sent
inline constexpr int EXIT_NOT_FOUND = 4;      // set: no device with that MAC answered
inline constexpr int EXIT_DROPPED = 5;        // devices may be missing (the list not proven complete)
inline constexpr int EXIT_PLAN_WRONG = 6;     // apply: the plan can't be read or is wrong; nothing was sent
inline constexpr int EXIT_TWO_SENDERS = 7;    // set: two devices answer with the MAC; nothing was sent

enum class OutputFormat { TABLE, JSON, CSV };

struct HelpRequest {};
struct VersionRequest {};

struct ListRequest {
    // The search listens at least this long after its first query (devices
    // that answer late are still listed), and ends by itself after that as
    // soon as a query's answers came without a loss; never later than
    // `timeout`. A --timeout given sets both.
    std::chrono::milliseconds listen_at_least = DEFAULT_TIMEOUT;
    std::chrono::milliseconds timeout = LIST_DEFAULT_TIMEOUT;
    OutputFormat format = OutputFormat::TABLE;
    // One query only, however many of its answers are lost.
    bool once = false;
};

// The device and the values to change, checked by the same rules as the
// setup window's; an absent value is sent as the device reported it.
struct SetRequest {
    MacBytes mac{};
    SetupValues values;
    std::chrono::milliseconds timeout = DEFAULT_TIMEOUT;
    // How long after the set telegram to keep asking, backing off, while the
    // device does not answer with the new values (it may be restarting);
    // none: only the one query after the set telegram.
    std::optional<std::chrono::milliseconds> wait;
    // The network card (its name, e.g. "eth1") whose device to change when
    // two devices answer with the MAC; the set telegram goes only through it.
    std::optional<std::string> card;
};

// Reads a plan file, finds its devices by a search as list does, checks the
// plan and shows what it changes; unless a dry run, sends the set telegrams
// paced and follows every device until it shows its new values.
struct ApplyRequest {
    std::string plan;  // the file's path, as typed (UTF-8)
    bool dry_run = false;
    OutputFormat format = OutputFormat::TABLE;  // TABLE or JSON
    // The search for the devices, as list's (a --timeout given sets both).
    std::chrono::milliseconds listen_at_least = DEFAULT_TIMEOUT;
    std::chrono::milliseconds timeout = LIST_DEFAULT_TIMEOUT;
    // How long after its set telegram each device is followed at most.
    std::chrono::milliseconds wait = APPLY_DEFAULT_WAIT;
};

struct UsageError {
    std::string message;
};

using Request = std::variant<HelpRequest, VersionRequest, ListRequest, SetRequest, ApplyRequest, UsageError>;

// `arguments` excludes the program name; they are read as UTF-8.
Request ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text printed by --help.
std::string HelpText();

}  // namespace plim::cli
