// The Windows side of FontWarmUp: the system's fonts need no reading ahead.

#include "window/FontWarmUp.h"

namespace gyvar::FontWarmUp {

void start() {}

} // namespace gyvar::FontWarmUp
