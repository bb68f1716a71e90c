// Checks of what leaves the program: a strict reader of the JSON it writes
// for devices, and the search for a control character left raw. Header
// only, so that the fuzz targets use them too.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plim::test {

using JsonRecord = std::map<std::string, std::string>;

namespace json_detail {

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    std::optional<std::vector<JsonRecord>> Records() {
        std::vector<JsonRecord> records;
        if (!Take('[')) return std::nullopt;
        if (!Take(']')) {
            do {
                auto record = Object();
                if (!record) return std::nullopt;
                records.push_back(std::move(*record));
            } while (Take(','));
            if (!Take(']')) return std::nullopt;
        }
        SkipBlanks();
        if (m_at != m_text.size()) return std::nullopt;
        return records;
    }

private:
    void SkipBlanks() {
        while (m_at < m_text.size() && std::string_view(" \t\r\n").find(m_text[m_at]) != std::string_view::npos) ++m_at;
    }
    bool Take(char c) {
        SkipBlanks();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    std::optional<JsonRecord> Object() {
        JsonRecord record;
        if (!Take('{')) return std::nullopt;
        if (Take('}')) return record;
        do {
            auto key = String();
            if (!key || !Take(':')) return std::nullopt;
            auto value = String();
            if (!value || record.count(*key) != 0) return std::nullopt;
            record.emplace(std::move(*key), std::move(*value));
        } while (Take(','));
        if (!Take('}')) return std::nullopt;
        return record;
    }
    static void AddUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    // One UTF-8 sequence at m_at, copied to `out`; false when it is not one.
    bool Utf8Character(std::string& out) {
        const auto lead = static_cast<unsigned char>(m_text[m_at]);
        std::size_t length = 0;
        unsigned code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        } else {
            return false;
        }
        if (m_at + length > m_text.size()) return false;
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(m_text[m_at + i]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        const bool shortest = (length == 3 && code >= 0x800) || (length == 4 && code >= 0x10000) || length == 2;
        if (!shortest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        out.append(m_text.substr(m_at, length));
        m_at += length;
        return true;
    }
    std::optional<std::string> String() {
        if (!Take('"')) return std::nullopt;
        std::string value;
        while (m_at < m_text.size()) {
            const auto c = static_cast<unsigned char>(m_text[m_at]);
            if (c == '"') {
                ++m_at;
                return value;
            }
            if (c < 0x20) return std::nullopt;
            if (c >= 0x80) {
                if (!Utf8Character(value)) return std::nullopt;
                continue;
            }
            ++m_at;
            if (c != '\\') {
                value += static_cast<char>(c);
                continue;
            }
            if (m_at >= m_text.size()) return std::nullopt;
            const char escape = m_text[m_at++];
            const std::string_view simple = "\"\\/bfnrt";
            const std::string_view meaning = "\"\\/\b\f\n\r\t";
            if (const auto at = simple.find(escape); at != std::string_view::npos) {
                value += meaning[at];
            } else if (escape == 'u' && m_at + 4 <= m_text.size()) {
                unsigned code = 0;
                for (int i = 0; i < 4; ++i) {
                    const auto at_digit = std::string_view("0123456789abcdefABCDEF").find(m_text[m_at++]);
                    if (at_digit == std::string_view::npos) return std::nullopt;
                    code = code * 16 + static_cast<unsigned>(at_digit < 16 ? at_digit : at_digit - 6);
                }
                // The program writes no surrogate pairs (its texts are Latin-1).
                if (code >= 0xD800 && code <= 0xDFFF) return std::nullopt;
                AddUtf8(value, code);
            } else {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

}  // namespace json_detail

// The records of `text`, or nothing when it is not an array of objects whose
// values are strings. Anything it accepts is valid JSON (RFC 8259):
// structure, escapes, no raw control character in a string, well-formed
// UTF-8.
inline std::optional<std::vector<JsonRecord>> ReadJsonRecords(std::string_view text) {
    return json_detail::Reader(text).Records();
}

// Where UTF-8 `text` holds a control character other than the line ends
// `allowed` (C0, DEL, or C1 as U+0080-U+009F), or npos.
inline std::size_t FirstRawControl(std::string_view text, std::string_view allowed = "\n") {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if ((byte < 0x20 || byte == 0x7F) && allowed.find(text[at]) == std::string_view::npos) return at;
        if (byte == 0xC2 && at + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[at + 1]);
            if (next >= 0x80 && next < 0xA0) return at;
        }
    }
    return std::string_view::npos;
}

}  // namespace plim::test
