// A stored reply and five edited texts of any content, as the setup editor
// hands them over: the set telegram must be a TELE_SET with the host name cut
// to 15 bytes and zero-terminated, the tag and used IP as stored, and the
// addresses as parsed; left unedited, it must give the stored reply back.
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

void CheckEdited(const plim::TelegramBytes& stored, const plim::SetupTexts& texts) {
    const plim::TelegramBytes sent = plim::BuildSetTelegram(stored, texts);
    FUZZ_CHECK(sent[plim::TYPE_OFFSET] == plim::TELE_SET);
    FUZZ_CHECK(SameBytes(sent, stored, plim::TAG_OFFSET, plim::TAG_SIZE));
    FUZZ_CHECK(SameBytes(sent, stored, plim::IP_OFFSET, plim::IPV4_SIZE));
    FUZZ_CHECK(HostFieldHolds(sent, texts.host));
    FUZZ_CHECK(sent[plim::HOST_OFFSET + plim::HOST_SIZE - 1] == 0);

    std::uint8_t mac[plim::MAC_SIZE];
    std::memcpy(mac, stored.data() + plim::MAC_OFFSET, sizeof mac);
    plim::ParseMac(texts.mac, mac);
    FUZZ_CHECK(std::memcmp(sent.data() + plim::MAC_OFFSET, mac, sizeof mac) == 0);

    FUZZ_CHECK(IpAt(sent, plim::CONFIG_IP_OFFSET) == plim::ParseIp(texts.config_ip));
    FUZZ_CHECK(IpAt(sent, plim::MASK_OFFSET) == plim::ParseIp(texts.mask));
    FUZZ_CHECK(IpAt(sent, plim::GATE_OFFSET) == plim::ParseIp(texts.gate));
}

// OK without an edit: the texts as the editor shows them, read back through
// the same text conversion as the windows use.
void CheckUnedited(plim::TelegramBytes stored) {
    stored[plim::TYPE_OFFSET] = plim::TELE_REPLY;
    const plim::NodeInfo node(stored);
    auto through_window = [](const std::string& bytes) { return plim::TextToBytes(plim::BytesToText(bytes)); };
    const plim::SetupTexts texts{through_window(node.mac), through_window(node.config_ip), through_window(node.mask),
                                 through_window(node.gate), through_window(node.host)};
    const plim::TelegramBytes sent = plim::BuildSetTelegram(stored, texts);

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

    plim::SetupTexts texts;
    texts.mac = input.ConsumeRandomLengthString(kMaxText);
    texts.config_ip = input.ConsumeRandomLengthString(kMaxText);
    texts.mask = input.ConsumeRandomLengthString(kMaxText);
    texts.gate = input.ConsumeRandomLengthString(kMaxText);
    texts.host = input.ConsumeRandomLengthString(kMaxText);

    CheckEdited(stored, texts);
    CheckUnedited(stored);
    return 0;
}
