// Refuses to let a test send datagrams outside the project's network lab.
#pragma once

#include <string>

namespace plim::test {

// True when this process runs in a lab namespace: PLIM_LAB is set, the
// network namespace is not the one the lab was started from, and every IPv4
// address outside loopback lies in 198.18.0.0/15. Otherwise false, with the
// reason in `why`.
bool InsideLab(std::string* why);

// Aborts the whole test program with a message unless InsideLab().
void RequireLab();

}  // namespace plim::test
