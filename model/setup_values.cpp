/*
 * Checks the text typed for one setting and stores it in SetupValues in the form a telegram needs.
 * Each line is read on its own by ReadSetupLine(), which returns nothing on success or a
 * SetupProblem that says what was expected. A refused text leaves the values as they were. The
 * host name takes the longest path: it is decoded from UTF-8 one character at a time and stored as
 * Latin-1 bytes.
 */
#include "model/setup_values.h"

#include <cstdint>
#include <cstdio>

#include "model/translatable.h"

namespace plim {
namespace {

// The next code point of `text` from `at` (advanced past it); nullopt on a
// byte sequence that is not UTF-8 (overlong forms and surrogates included).
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at) {
    // Reads without a bounds check, so `at` must be below the size of the text; the loop in
    // ReadHost() sees to that.
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    std::size_t length = 0;
    char32_t code = 0;
    // The high bits of the lead byte tell how many bytes follow, and its low bits begin the code.
    // A stray continuation byte such as 0x80 fits none of the patterns and is refused.
    if ((lead & 0xE0) == 0xC0) {
        length = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3;
        code = lead & 0x07;
    } else {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (at >= text.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(text[at++]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each following byte adds six bits: for C3 A9 the lead gives 3, and 3 << 6 | 0x29 is
        // 0xE9, the letter é.
        code = code << 6 | (next & 0x3F);
    }
    // Indexed by the number of following bytes. C0 80 decodes to 0, which is below the 0x80 that a
    // two-byte form must reach, so it is refused as overlong.
    constexpr char32_t SMALLEST_OF_LENGTH[] = {0, 0x80, 0x800, 0x10000};
    if (code < SMALLEST_OF_LENGTH[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    return code;
}

std::string CodeName(char32_t code) {
    char name[16];
    // At least four hex digits, so 0xE9 would read U+00E9. The longest name, U+10FFFF, takes nine
    // bytes with its zero and fits the buffer.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

// The host name as the Latin-1 bytes a telegram carries: each character
// U+0001-U+00FF is the byte of the same value, as the windows show them.
std::optional<SetupProblem> ReadHost(std::string_view text, SetupValues& values) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size();) {
        // Remembered so that the message can quote the refused character in its original UTF-8
        // bytes.
        const std::size_t start = at;
        const auto code = NextCodePoint(text, at);
        if (!code) return SetupProblem{SetupLine::HOST, TranslatedLater("text in UTF-8")};
        // A zero byte would end the name there on the device.
        if (*code == 0) return SetupProblem{SetupLine::HOST, TranslatedLater("a name without the character U+0000")};
        if (*code > 0xFF) {
            return SetupProblem{
                SetupLine::HOST,
                FilledIn(TranslatedNow("Latin-1 characters only (up to U+00FF); \"%s\" (%s) is not one"),
                         {std::string(text.substr(start, at - start)), CodeName(*code)})};
        }
        // One byte per character, whatever its length in UTF-8: é arrives as two bytes and is kept
        // as the single byte E9. The limit below therefore counts characters.
        bytes += static_cast<char>(*code);
    }
    // Checked after the loop, so the message can give the full length; a character that cannot be
    // used is reported before an excessive length.
    if (bytes.size() > MAX_HOST_CHARACTERS) {
        return SetupProblem{SetupLine::HOST,
                            FilledIn(TranslatedNowPlural("at most %s character, not %s", "at most %s characters, not %s",
                                                         MAX_HOST_CHARACTERS),
                                     {std::to_string(MAX_HOST_CHARACTERS), std::to_string(bytes.size())})};
    }
    // Reached when all checks have passed. An empty text passes as well and is stored as an empty
    // name, which differs from a name not given: BuildSetTelegram() then writes the empty one.
    values.host = std::move(bytes);
    return std::nullopt;
}

}  // namespace

const char* LineName(SetupLine line) {
    switch (line) {
        case SetupLine::MAC: return TranslatedLater("MAC");
        case SetupLine::IP: return TranslatedLater("IP");
        case SetupLine::MASK: return TranslatedLater("Mask");
        case SetupLine::GATE: return TranslatedLater("Gate");
        case SetupLine::HOST: return TranslatedLater("Host");
    }
    // The switch has no default; this covers a value outside the enumeration.
    return "";
}

std::optional<SetupProblem> ReadSetupLine(SetupLine line, std::string_view text, SetupValues& values) {
    switch (line) {
        case SetupLine::MAC:
            if (const auto mac = ReadStrictMac(text)) {
                values.mac = *mac;
                return std::nullopt;
            }
            return SetupProblem{line,
                                TranslatedLater("six pairs of hex digits joined by colons, e.g. 02:00:5E:00:00:01")};
        case SetupLine::IP:
            if (const auto ip = ReadStrictIp(text)) {
                values.config_ip = *ip;
                return std::nullopt;
            }
            return SetupProblem{line, TranslatedLater("four numbers 0-255 joined by dots, without blanks or leading "
                                                      "zeros, e.g. 192.168.1.20")};
        case SetupLine::MASK: {
            const auto mask = ReadStrictIp(text);
            if (!mask) {
                return SetupProblem{line, TranslatedLater("four numbers 0-255 joined by dots, without blanks or "
                                                          "leading zeros, e.g. 255.255.255.0")};
            }
            if (!IsContiguousMask(*mask)) {
                return SetupProblem{line, TranslatedLater("a net mask whose one bits all come before its zero bits, "
                                                          "e.g. 255.255.255.0 or 255.255.252.0")};
            }
            values.mask = *mask;
            return std::nullopt;
        }
        case SetupLine::GATE:
            // No gateway is written as nothing at all, as 0.0.0.0.
            if (text.empty()) {
                // Stored as a given value of 0 rather than left unset; otherwise
                // BuildSetTelegram() would keep the gateway the device reported.
                values.gate = 0;
                return std::nullopt;
            }
            if (const auto gate = ReadStrictIp(text)) {
                values.gate = *gate;
                return std::nullopt;
            }
            return SetupProblem{line, TranslatedLater("four numbers 0-255 joined by dots, without blanks or leading "
                                                      "zeros, e.g. 192.168.1.1, or nothing for no gateway")};
        case SetupLine::HOST:
            return ReadHost(text, values);
    }
    return std::nullopt;
}

}  // namespace plim
