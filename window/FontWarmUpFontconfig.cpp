// The fontconfig side of FontWarmUp. FcInit is safe to call from any thread, and again later: a
// second caller finds the configuration loaded, and two loading at once keep one of the two.

#include "window/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace gyvar::FontWarmUp {

void start()
{
    // Detached: the program may end (--help) while it still reads, which does no harm.
    std::thread([] { FcInit(); }).detach();
}

} // namespace gyvar::FontWarmUp
