// Refuses to let a test or a benchmark send datagrams outside the project's
// network lab.
#pragma once

#include <string>

namespace plim::tools {

// True when this process runs in a lab namespace: PLIM_LAB is set, the
// network namespace is not the one the lab was started from, and every IPv4
// address outside loopback lies in 198.18.0.0/15. Otherwise false, with the
// reason in `why`.
bool InsideLab(std::string* why);

// Ends the whole program with a message (status 3) unless InsideLab().
void RequireLab();

}  // namespace plim::tools
