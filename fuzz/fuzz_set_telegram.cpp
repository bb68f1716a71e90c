// A stored reply and five edited texts of any content, as the setup editor
// and plim-discover hand them to the one check: the set telegram must be a
// TELE_SET with the host name zero-terminated, the tag and used IP as
// stored, an accepted value exactly as typed and a refused one as stored;
// left unedited, it must give the stored reply back.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "discovery/address_text.h"
#include "discovery/telegram.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/wx_asserts.h"
#include "model/node_info.h"
#include "model/set_telegram.h"
#include "model/setup_values.h"
#include "ui/text_bytes.h"

namespace {

constexpr std::size_t kMaxText = 64;

bool SameBytes(const plim::TelegramBytes& a, const plim::TelegramBytes& b, std::size_t offset, std::size_t size) {
    return std::memcmp(a.data() + offset, b.data() + offset, size) == 0;
}

plim::WireIp IpAt(const plim::TelegramBytes& bytes, std::size_t offset) {
    plim::WireIp value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The host field as a set telegram must carry `name`: its first 15 bytes,
// then zero bytes up to 16.
bool HostFieldHolds(const plim::TelegramBytes& bytes, const std::string& name) {
    const std::size_t kept = std::min(name.size(), plim::HOST_SIZE - 1);
    const auto* field = bytes.data() + plim::HOST_OFFSET;
    if (std::memcmp(field, name.data(), kept) != 0) return false;
    return std::all_of(field + kept, field + plim::HOST_SIZE, [](std::uint8_t byte) { return byte == 0; });
}

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// One line's text checked: accepted, it is exactly what goes out and formats
// back to the text typed (a MAC in upper case, "" for no gateway); refused,
// the device's value goes out as stored.
void CheckLine(plim::SetupLine line, const std::string& text, const plim::TelegramBytes& stored) {
    plim::SetupValues values;
    const bool accepted = !plim::ReadSetupLine(line, text, values).has_value();
    const plim::TelegramBytes sent = plim::BuildSetTelegram(stored, values);
    FUZZ_CHECK(sent[plim::TYPE_OFFSET] == plim::TELE_SET);
    FUZZ_CHECK(SameBytes(sent, stored, plim::TAG_OFFSET, plim::TAG_SIZE));
    FUZZ_CHECK(SameBytes(sent, stored, plim::IP_OFFSET, plim::IPV4_SIZE));
    FUZZ_CHECK(sent[plim::HOST_OFFSET + plim::HOST_SIZE - 1] == 0);
    const plim::DiscoveryTelegram telegram(sent);
    switch (line) {
        case plim::SetupLine::MAC:
            if (accepted) {
                FUZZ_CHECK(plim::FormatMac(telegram.Mac()) == Upper(text));
            } else {
                FUZZ_CHECK(SameBytes(sent, stored, plim::MAC_OFFSET, plim::MAC_SIZE));
            }
            break;
        case plim::SetupLine::IP:
        case plim::SetupLine::MASK:
        case plim::SetupLine::GATE: {
            const std::size_t offset = line == plim::SetupLine::IP     ? plim::CONFIG_IP_OFFSET
                                       : line == plim::SetupLine::MASK ? plim::MASK_OFFSET
                                                                        : plim::GATE_OFFSET;
            const plim::WireIp value = IpAt(sent, offset);
            if (!accepted) {
                FUZZ_CHECK(value == IpAt(stored, offset));
            } else if (line == plim::SetupLine::GATE && text.empty()) {
                FUZZ_CHECK(value == 0);
            } else {
                FUZZ_CHECK(plim::FormatIp(value) == text);
                FUZZ_CHECK(plim::ReadStrictIp(text) == value);
                if (line == plim::SetupLine::MASK) FUZZ_CHECK(plim::IsContiguousMask(value));
            }
            break;
        }
        case plim::SetupLine::HOST:
            if (accepted) {
                // The window shows the sent bytes as the very text typed.
                FUZZ_CHECK(values.host->size() <= plim::HOST_SIZE - 1);
                FUZZ_CHECK(HostFieldHolds(sent, *values.host));
                FUZZ_CHECK(plim::BytesToText(*values.host).utf8_string() == text);
            } else {
                FUZZ_CHECK(HostFieldHolds(sent, plim::DiscoveryTelegram(stored).Host()));
            }
            break;
    }
}

// OK without an edit: the stored reply goes back, type 2 and the host name
// cut to 15 bytes aside.
void CheckUnedited(plim::TelegramBytes stored) {
    stored[plim::TYPE_OFFSET] = plim::TELE_REPLY;
    const plim::NodeInfo node(stored);
    const plim::TelegramBytes sent = plim::BuildSetTelegram(stored, plim::SetupValues{});

    plim::TelegramBytes expected = stored;
    expected[plim::TYPE_OFFSET] = plim::TELE_SET;
    std::memset(expected.data() + plim::HOST_OFFSET, 0, plim::HOST_SIZE);
    std::memcpy(expected.data() + plim::HOST_OFFSET, node.host.data(), std::min(node.host.size(), plim::HOST_SIZE - 1));
    FUZZ_CHECK(sent == expected);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::TreatAssertsAsFailures();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    plim::TelegramBytes stored{};
    const auto reply = input.ConsumeBytes<std::uint8_t>(plim::TELEGRAM_SIZE);
    std::copy(reply.begin(), reply.end(), stored.begin());

    for (const plim::SetupLine line : plim::SETUP_LINES) CheckLine(line, input.ConsumeRandomLengthString(kMaxText), stored);
    CheckUnedited(stored);
    return 0;
}
