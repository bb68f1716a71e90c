// The fields of the window's "Assign addresses" dialog as the user types
// them, read into a range (address_range.h) by the setup window's rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "model/address_range.h"
#include "model/node_info.h"

namespace plim {

struct RangeForm {
    // As typed (UTF-8); empty keeps each device's own value. A gateway of
    // 0.0.0.0 is none, as in a plan file.
    std::string first_address;
    std::string mask;
    std::string gate;
    std::optional<std::string> host_pattern;  // none: the names stay
    std::uint64_t first_number = 1;
    AssignOrder order = AssignOrder::LIST;
};

struct RangeFormProblem {
    enum class Field { FIRST_ADDRESS, MASK, GATE, HOST_PATTERN };
    Field field;
    std::string text;  // "Mask: a net mask whose one bits ...", translated

    bool operator==(const RangeFormProblem&) const = default;
};

// The form filled from the first device to change: its configured address,
// mask and gateway; the names unchanged until a pattern is chosen.
RangeForm RangeFormFrom(const NodeInfo& first);

// The range the form asks for, or what is wrong with its first wrong field.
std::variant<RangeRequest, RangeFormProblem> ReadRangeForm(const RangeForm& form);

}  // namespace plim
