// The checked new values of a device's settings: the one check that the
// setup window and plim-discover both apply before a set telegram goes out.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/address_text.h"
#include "discovery/telegram.h"

namespace plim {

// The lines of the setup window, in their order; "IP" is the configured
// address (config_ip), never the one the device uses.
enum class SetupLine { MAC, IP, MASK, GATE, HOST };
inline constexpr std::size_t SETUP_LINE_COUNT = 5;
inline constexpr std::array<SetupLine, SETUP_LINE_COUNT> SETUP_LINES = {SetupLine::MAC, SetupLine::IP, SetupLine::MASK,
                                                                      SetupLine::GATE, SetupLine::HOST};

// "MAC", "IP", "Mask", "Gate", "Host".
const char* LineName(SetupLine line);

// The most characters of a host name that a set telegram carries.
inline constexpr std::size_t MAX_HOST_CHARACTERS = HOST_SIZE - 1;

// New values, each well formed; an absent one goes out as the device
// reported it.
struct SetupValues {
    std::optional<MacBytes> mac;
    std::optional<WireIp> config_ip;
    std::optional<WireIp> mask;
    std::optional<WireIp> gate;
    std::optional<std::string> host;  // Latin-1 bytes, at most 15
};

// Why a line's text can't be sent, in words for the user: what the line
// must hold (e.g. "four numbers 0-255 joined by dots, ...").
struct SetupProblem {
    SetupLine line;
    std::string expected;
};

// Reads `text` (UTF-8) as the new value of `line` and stores it in
// `values`, or leaves `values` alone and says what is wrong:
//   MAC   six pairs of hexadecimal digits joined by ':'
//   IP    four decimal numbers 0-255 joined by '.' (0.0.0.0 too)
//   Mask  the same, its one bits all before its zero bits
//   Gate  the same, or empty for 0.0.0.0 (no gateway)
//   Host  at most 15 characters, each within Latin-1 (U+0001-U+00FF),
//         stored as one byte each
// Nothing is trimmed: a blank is a character like any other.
std::optional<SetupProblem> ReadSetupLine(SetupLine line, std::string_view text, SetupValues& values);

}  // namespace plim
