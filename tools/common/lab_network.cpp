#include "tools/common/lab_network.h"

namespace plim::tools {

bool InLabRange(std::uint32_t host_order) { return (host_order & 0xFFFE0000u) == 0xC6120000u; }
bool IsLoopback(std::uint32_t host_order) { return (host_order >> 24) == 127; }

}  // namespace plim::tools
