/*
 * Turns a whole command line argument into a number within bounds.
 */
#include "tools/common/number_argument.h"

#include <cerrno>
#include <cstdlib>

namespace plim::tools {

bool ReadNumber(const char* text, double low, double high, double& value) {
    char* end = nullptr;
    errno = 0;
    const double read = std::strtod(text, &end);
    // Written as !(in range) because NaN fails both comparisons and must be refused too.
    if (errno != 0 || end == text || *end != '\0' || !(read >= low && read <= high)) return false;
    value = read;
    return true;
}

}  // namespace plim::tools
