// main() of the lab tests that need no display: they refuse to run, and so
// to send anything, outside the network lab.
#include <gtest/gtest.h>

#include "tools/common/lab_guard.h"

int main(int argc, char** argv) {
    plim::tools::RequireLab();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
