// Assigning addresses to a selection of devices in one go: a first address
// counted up device by device, one mask and gateway, and host names with a
// running number.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/telegram.h"
#include "model/planned_change.h"

namespace plim {

// A host name with a running number, e.g. "press-{n:02}". The language:
//   {n}      the number in decimal
//   {n:0W}   the number with at least W digits, zeros in front (W 1 to 15)
//   {{  }}   a brace itself
// Any other brace is refused. Everything else stands for itself (without
// {n} every device gets the same name). A name made from it must still pass
// the setup window's check (at most 15 characters, all within Latin-1).
class HostPattern {
public:
    // The pattern of `text` (UTF-8), or nullopt and what is wrong in
    // `problem` (translated, naming the character by its place from 1).
    static std::optional<HostPattern> Read(std::string_view text, std::string& problem);

    // The name for `number` (UTF-8).
    std::string For(std::uint64_t number) const;

private:
    struct Piece {
        std::string text;  // a piece of text, or
        int width = 0;     // with `text` empty, the number, at least this wide
    };
    std::vector<Piece> m_pieces;
};

enum class AssignOrder {
    LIST,  // as the selection lists them (the list's order)
    MAC,   // by MAC address, lowest first
};

// What a range gives the devices; a value left out stays as each device has
// it.
struct RangeRequest {
    std::optional<WireIp> first_address{};  // counted up: the first device gets it, the next one more...
    std::optional<WireIp> mask{};
    std::optional<WireIp> gate{};  // 0: no gateway
    std::optional<HostPattern> host{};
    std::uint64_t first_number = 1;  // {n} of the first device
    AssignOrder order = AssignOrder::LIST;
};

// The change of each device of `selection`, in the order asked for. A device
// whose address would lie beyond the last one of the first address's
// subnet (under the mask it gets), its broadcast address included, has
// PAST_THE_SUBNET and keeps its address; one whose name fails the host check
// has HOST_NOT_VALID and keeps its name. CheckPlan adds the rest.
Plan AssignRange(std::span<const NodeRecord> selection, const RangeRequest& request);

}  // namespace plim
