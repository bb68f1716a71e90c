// A datagram of any length and content, as the receiver gets it: the filter
// must keep exactly the replies, and the node record built from a kept reply
// must hold texts of the expected shapes that the windows can show unchanged.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "discovery/address_text.h"
#include "discovery/telegram.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/wx_asserts.h"
#include "model/node_info.h"
#include "ui/text_bytes.h"

namespace {

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// "XX:XX:XX:XX:XX:XX" with upper-case digits.
bool HasMacShape(const std::string& text) {
    if (text.size() != 17) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool separator = i % 3 == 2;
        if (separator ? text[i] != ':' : !IsUpperHex(text[i])) return false;
    }
    return true;
}

// Four decimal numbers 0-255 without leading zeros, joined by '.'.
bool HasDottedShape(const std::string& text) {
    if (text.size() < 7 || text.size() > 15) return false;
    int parts = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('.', start), text.size());
        const std::string part = text.substr(start, end - start);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        if (!std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
        if (std::stoi(part) > 255) return false;
        ++parts;
        start = end + 1;
    }
    return parts == 4;
}

void CheckAddress(const std::string& text, plim::WireIp value) {
    FUZZ_CHECK(HasDottedShape(text));
    FUZZ_CHECK(plim::ReadStrictIp(text) == value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::TreatAssertsAsFailures();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> datagram(data, size);
    const auto reply = plim::AcceptReply(datagram);
    const bool is_reply = size >= plim::TELEGRAM_SIZE && data[0] == plim::TELE_REPLY;
    FUZZ_CHECK(reply.has_value() == is_reply);
    if (!reply) return 0;
    FUZZ_CHECK(std::equal(reply->begin(), reply->end(), data));

    const plim::NodeInfo node(*reply);
    FUZZ_CHECK(node.telegram == *reply);

    FUZZ_CHECK(HasMacShape(node.mac));
    const auto mac = plim::ReadStrictMac(node.mac);
    FUZZ_CHECK(mac.has_value());
    FUZZ_CHECK(std::equal(mac->begin(), mac->end(), data + plim::MAC_OFFSET));

    const plim::DiscoveryTelegram telegram(*reply);
    CheckAddress(node.ip, telegram.Ip());
    CheckAddress(node.mask, telegram.Mask());
    CheckAddress(node.gate, telegram.Gate());
    CheckAddress(node.config_ip, telegram.ConfigIp());

    // The host name: the field's bytes up to the first zero byte, at most 16.
    const auto* field = data + plim::HOST_OFFSET;
    const std::size_t length = static_cast<std::size_t>(std::find(field, field + plim::HOST_SIZE, 0) - field);
    FUZZ_CHECK(node.host.size() == length);
    FUZZ_CHECK(node.host.find('\0') == std::string::npos);
    FUZZ_CHECK(std::equal(node.host.begin(), node.host.end(), reinterpret_cast<const char*>(field)));

    // Shown in a cell: one character per byte, and back byte for byte.
    const wxString shown = plim::BytesToText(node.host);
    FUZZ_CHECK(shown.length() == node.host.size());
    FUZZ_CHECK(plim::TextToBytes(shown) == node.host);

    // In a list cell: still one character a byte, none of them a control
    // character that could break the row's line or reach a terminal, and each
    // byte recognisable (C1, which has no symbols, as U+FFFD).
    const wxString cell = plim::ShownInCell(shown);
    FUZZ_CHECK(cell.length() == node.host.size());
    std::string recognised;
    for (std::size_t at = 0; at < cell.length(); ++at) {
        const auto code = cell[at].GetValue();
        FUZZ_CHECK(code >= 0x20 && !(code >= 0x7F && code < 0xA0));
        if (code >= 0x2400 && code < 0x2420) {
            recognised += static_cast<char>(code - 0x2400);
        } else if (code == 0x2421) {
            recognised += '\x7F';
        } else if (code == 0xFFFD) {
            const auto byte = static_cast<unsigned char>(node.host[at]);
            FUZZ_CHECK(byte >= 0x80 && byte < 0xA0);
            recognised += node.host[at];
        } else {
            FUZZ_CHECK(code <= 0xFF);
            recognised += static_cast<char>(code);
        }
    }
    FUZZ_CHECK(recognised == node.host);

    // Sent back unedited: at most 15 bytes and a zero byte behind them.
    plim::DiscoveryTelegram sent(*reply);
    sent.SetHost(plim::TextToBytes(shown));
    FUZZ_CHECK(sent.Host() == node.host.substr(0, plim::HOST_SIZE - 1));
    FUZZ_CHECK(sent.Bytes()[plim::HOST_OFFSET + plim::HOST_SIZE - 1] == 0);
    return 0;
}
