// EHNAPPC.DLL: the router check and the EBCDIC text translations over the configured tables.
#include "pcsupport/text_translation.h"

#include "codec/code_pages.h"
#include "pcsupport/pcsupport_config.h"

namespace vxfrpcs::pcsupport {
namespace {

// Translates text between host EBCDIC and the two configured PC code pages, and reports the router
// flag. The four translations differ only in the table pair and direction they give to Translate.
// They fetch the tables on every call, for the calling thread, so the record CCSID set on that
// thread decides the result.
enum class Direction { kToPc, kToHost };

uint16_t Translate(const codec::CodePageTables* tables, Direction direction, const char* source,
                   char* target, uint16_t length, uint16_t* count) {
    // Stored ahead of the checks: a length of 10 with a null source still sets the count to 10,
    // though the result is 1.
    if (count) *count = length;  // single-byte code pages keep the length
    // Empty text succeeds even with null buffers or no tables, so this test precedes the next.
    if (length == 0) return 0;
    // Here the target stays untouched, unlike the 1 returned after a substitution.
    if (!source || !target || !tables) return 1;
    const auto* in = reinterpret_cast<const uint8_t*>(source);
    auto* out = reinterpret_cast<uint8_t*>(target);
    bool complete = direction == Direction::kToPc
                        ? codec::TranslateToPc(*tables, in, out, length)
                        : codec::TranslateToHost(*tables, in, out, length);
    return complete ? 0 : 1;
}

}  // namespace

uint16_t IsRouterLoaded(uint16_t /*connection*/) {
    return CurrentPcSupportConfig().routerLoaded ? 1 : 0;
}

uint16_t EbcdicToAscii(Window, const char* source, char* target, uint16_t length,
                       uint16_t* count) {
    return Translate(AsciiTables(), Direction::kToPc, source, target, length, count);
}

uint16_t EbcdicToAnsi(Window, const char* source, char* target, uint16_t length,
                      uint16_t* count) {
    return Translate(AnsiTables(), Direction::kToPc, source, target, length, count);
}

uint16_t AsciiToEbcdic(Window, const char* source, char* target, uint16_t length,
                       uint16_t* count) {
    return Translate(AsciiTables(), Direction::kToHost, source, target, length, count);
}

uint16_t AnsiToEbcdic(Window, const char* source, char* target, uint16_t length,
                      uint16_t* count) {
    return Translate(AnsiTables(), Direction::kToHost, source, target, length, count);
}

}  // namespace vxfrpcs::pcsupport
