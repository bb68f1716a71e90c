/*
 * Spreads a running address and a running host name over the selected devices. HostPattern::Read
 * splits the typed pattern into text and number pieces once, and For joins them again for each
 * device's number. AssignRange puts the devices in order, works out each one's values and passes
 * them to PlanChange. A value that does not fit becomes a problem of that device's change and does
 * not stop the rest.
 */
#include "model/address_range.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "discovery/address_text.h"
#include "model/address_numbers.h"
#include "model/translatable.h"

namespace plim {
namespace {

// The refusal text in Read names the same limit, so change both together.
constexpr int MOST_DIGITS = 15;

// The place of the character at byte `at` of `text`, from 1.
std::string PlaceOf(std::string_view text, std::size_t at) {
    // UTF-8 continuation bytes (10xxxxxx) are not counted: in "ü{" the brace is at byte 2 but is
    // character 2, not 3.
    const auto characters = std::count_if(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    return std::to_string(characters + 1);
}

}  // namespace

// Plain text gathers in `piece` until a number field or the end stores it: "press-{n:02}" gives
// the text "press-" and a number of width 2. `problem` is written only on refusal.
std::optional<HostPattern> HostPattern::Read(std::string_view text, std::string& problem) {
    HostPattern pattern;
    std::string piece;
    const auto refuse = [&](std::size_t at) {
        problem = FilledIn(TranslatedNow("a brace at character %s: write {n} or {n:0W} for the number (W digits at "
                                         "least, 1 to 15), {{ or }} for a brace"),
                           {PlaceOf(text, at)});
        return std::nullopt;
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // The brace that closes a field is skipped together with its field, so one met here must
        // be half of "}}".
        if (c == '}') {
            if (at + 1 < text.size() && text[at + 1] == '}') {
                piece += '}';
                ++at;
                continue;
            }
            return refuse(at);
        }
        if (c != '{') {
            piece += c;
            continue;
        }
        if (at + 1 < text.size() && text[at + 1] == '{') {
            piece += '{';
            ++at;
            continue;
        }
        const std::size_t end = text.find('}', at);
        if (end == std::string_view::npos) return refuse(at);
        const std::string_view field = text.substr(at + 1, end - at - 1);
        int width = 1;
        // "n:012" gives width 12, while "n:0" without a digit and "n:00" are refused.
        if (field != "n") {
            // "n:0" and one or two digits.
            const std::string_view digits = field.size() > 3 ? field.substr(3) : std::string_view{};
            if (field.substr(0, 3) != "n:0" || digits.empty() || digits.size() > 2 ||
                !std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; })) {
                return refuse(at);
            }
            width = digits.size() == 1 ? digits[0] - '0' : (digits[0] - '0') * 10 + (digits[1] - '0');
            if (width < 1 || width > MOST_DIGITS) return refuse(at);
        }
        // For takes a piece with empty text for the number, so empty text must never be stored as
        // a piece of its own.
        if (!piece.empty()) pattern.m_pieces.push_back({std::move(piece), 0});
        piece.clear();
        pattern.m_pieces.push_back({{}, width});
        // The loop's own step then moves past the closing brace.
        at = end;
    }
    if (!piece.empty()) pattern.m_pieces.push_back({std::move(piece), 0});
    return pattern;
}

std::string HostPattern::For(std::uint64_t number) const {
    std::string name;
    const std::string digits = std::to_string(number);
    for (const Piece& piece : m_pieces) {
        if (!piece.text.empty()) {
            name += piece.text;
        } else {
            // The width is a minimum: with width 3, 7 becomes "007" and 1234 stays whole. The test
            // also keeps the unsigned subtraction from wrapping.
            if (static_cast<int>(digits.size()) < piece.width) name.append(piece.width - digits.size(), '0');
            name += digits;
        }
    }
    return name;
}

Plan AssignRange(std::span<const NodeRecord> selection, const RangeRequest& request) {
    std::vector<NodeRecord> devices(selection.begin(), selection.end());
    if (request.order == AssignOrder::MAC) {
        // MACs compare byte by byte from the first; devices with equal MACs keep their order in
        // the selection.
        std::stable_sort(devices.begin(), devices.end(), [](const NodeRecord& a, const NodeRecord& b) {
            return std::ranges::lexicographical_compare(DiscoveryTelegram(a->telegram).Mac(),
                                                        DiscoveryTelegram(b->telegram).Mac());
        });
    }
    Plan plan;
    plan.changes.reserve(devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const NodeRecord& device = devices[i];
        SetupValues values;
        values.mask = request.mask;
        values.gate = request.gate;
        std::vector<ChangeProblem> problems;

        if (request.first_address) {
            // Without a requested mask each device's own applies, so the end of the range can
            // differ from device to device.
            const WireIp mask = request.mask.value_or(DiscoveryTelegram(device->telegram).Mask());
            const std::uint32_t first = AddressNumber(*request.first_address);
            const std::uint32_t host_bits = ~AddressNumber(mask);
            // The last address for a device: the broadcast address is none
            // (a /31 or /32 has none of its own).
            const std::uint32_t last = (first | host_bits) - (std::popcount(host_bits) >= 2 ? 1 : 0);
            const std::uint64_t wanted = std::uint64_t{first} + i;
            if (wanted <= last && InSubnet(AddressOf(static_cast<std::uint32_t>(wanted)), *request.first_address, mask)) {
                values.config_ip = AddressOf(static_cast<std::uint32_t>(wanted));
            } else {
                const std::string subnet = SubnetText(*request.first_address, mask);
                const std::uint64_t room = last >= first ? std::uint64_t{last} - first + 1 : 0;
                const std::string past = wanted <= std::numeric_limits<std::uint32_t>::max()
                                             ? FormatIp(AddressOf(static_cast<std::uint32_t>(wanted)))
                                             : std::string("255.255.255.255 + ") +
                                                   std::to_string(wanted - std::numeric_limits<std::uint32_t>::max());
                problems.push_back(
                    {ChangeProblem::Kind::PAST_THE_SUBNET,
                     FilledIn(TranslatedNowPlural("%s is past the end of %s: from %s it has room for %s device",
                                                  "%s is past the end of %s: from %s it has room for %s devices", room),
                              {past, subnet, FormatIp(*request.first_address), std::to_string(room)})});
            }
        }
        if (request.host) {
            // Tested before adding, since the unsigned sum would wrap to a small number and give a
            // wrong name.
            const bool too_large = request.first_number > std::numeric_limits<std::uint64_t>::max() - i;
            const std::string name = too_large ? std::string() : request.host->For(request.first_number + i);
            std::optional<SetupProblem> wrong;
            if (too_large) {
                wrong = SetupProblem{SetupLine::HOST, TranslatedNow("a running number of at most 20 digits")};
            } else {
                wrong = ReadSetupLine(SetupLine::HOST, name, values);
            }
            if (wrong) {
                problems.push_back({ChangeProblem::Kind::HOST_NOT_VALID,
                                    FilledIn(TranslatedNow("the host name \"%s\" is not valid; expected %s"),
                                             {name, TranslatedNow(wrong->expected.c_str())})});
            }
        }
        // A device with problems still gets its change, so the plan holds one entry per device, in
        // the order of assignment.
        PlannedChange change = PlanChange(device, values);
        change.problems = std::move(problems);
        plan.changes.push_back(std::move(change));
    }
    return plan;
}

}  // namespace plim
