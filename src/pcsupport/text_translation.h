// EHNAPPC.DLL's procedures: the router check and the four EBCDIC text translations, with the
// signatures of vxfrpcs/pcsupport.h. The tables come from the configuration in force.
#pragma once

#include <cstdint>

#include "vxfrpcs/pcsupport.h"

namespace vxfrpcs::pcsupport {

// Answers the configuration's routerLoaded (1 or 0) for any connection.
uint16_t IsRouterLoaded(uint16_t connection);

// window, source, target, length, count. Translates length bytes (source and target may be the
// same buffer) and stores length in *count when count is not null: every code page we use is
// single-byte, so the result is as long as the source. Result 0 = every byte translated; 1 = some
// byte had no equivalent and became the target's substitute (EBCDIC 0x3F, PC 0x1A), or an
// argument was null, or no tables could be built.
uint16_t EbcdicToAscii(Window window, const char* source, char* target, uint16_t length,
                       uint16_t* count);
uint16_t EbcdicToAnsi(Window window, const char* source, char* target, uint16_t length,
                      uint16_t* count);
uint16_t AsciiToEbcdic(Window window, const char* source, char* target, uint16_t length,
                       uint16_t* count);
uint16_t AnsiToEbcdic(Window window, const char* source, char* target, uint16_t length,
                      uint16_t* count);

}  // namespace vxfrpcs::pcsupport
