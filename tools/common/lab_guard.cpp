/*
 * Checks the environment, then the network namespace, then the interface addresses; the first
 * check to fail supplies the reason, which RequireLab prints before exiting.
 */
#include "tools/common/lab_guard.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "tools/common/lab_network.h"

namespace plim::tools {

bool InsideLab(std::string* why) {
    const char* lab = std::getenv("PLIM_LAB");
    if (lab == nullptr || *lab == '\0') {
        *why = "PLIM_LAB is not set: run it through scripts/lab";
        return false;
    }
    struct stat own {};
    if (stat("/proc/self/ns/net", &own) != 0) {
        *why = "cannot read this process's network namespace";
        return false;
    }
    const char* host = std::getenv("PLIM_LAB_HOST_NETNS");
    // The inode number identifies the namespace and is compared as decimal text. Without the
    // starting namespace's number the two can't be told apart, so that is refused too.
    if (host == nullptr || std::to_string(own.st_ino) == host) {
        *why = "still in the network namespace that the lab was started from";
        return false;
    }
    if (const auto foreign = ForeignInterface()) {
        *why = "interface " + *foreign + " has an address outside 198.18.0.0/15";
        return false;
    }
    return true;
}

void RequireLab() {
    std::string why;
    if (!InsideLab(&why)) {
        std::fprintf(stderr, "refusing to run outside the network lab: %s\n", why.c_str());
        std::exit(3);
    }
}

}  // namespace plim::tools
