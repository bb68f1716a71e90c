// Numbers given on the command lines of the lab tools.
#pragma once

namespace plim::tools {

// Reads all of `text` as a number (as strtod does) in [low, high] into
// `value`; false, with `value` untouched, when it is not one or lies outside.
bool ReadNumber(const char* text, double low, double high, double& value);

}  // namespace plim::tools
