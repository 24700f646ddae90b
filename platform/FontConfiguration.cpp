/*
 * Initialises fontconfig through FcInit and reports success as a plain bool.
 */
#include "platform/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

namespace kestrevane::platform {

bool loadFontConfiguration() { return FcInit() == FcTrue; }

}  // namespace kestrevane::platform
