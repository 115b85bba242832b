// Binds a test's link to our real PC Support: the router module (EBCDIC translations, the
// extended ones included) and both transform modules come from the PC Support modules, while the
// transfer function stays the scripted one, so a test feeds real host bytes through the real
// conversions.
#pragma once

#include "support/platform_double.h"

namespace vxfrpcs::test {

// Replaces EHNAPPC.DLL, EHNDTW.DLL and NSDTW.DLL of the platform double with the real modules.
void AddRealPcSupport(PlatformDouble& platform);

}  // namespace vxfrpcs::test
