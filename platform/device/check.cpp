// A broken invariant (check.h): said on stderr, then the process ends.
#include "device/check.h"

#include <cstdio>
#include <cstdlib>

namespace wce
{

void CheckFailed(const char *file, int line, const char *condition)
{
    std::fprintf(stderr, "ferrowyn: internal error at %s:%d: %s does not hold\n", file, line,
                 condition);
    std::abort();
}

} // namespace wce
