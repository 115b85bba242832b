// The name tables of our PC Support modules and their registration with the library.
#include "pcsupport/pcsupport_modules.h"

#include <cstring>
#include <span>

#include "pcsupport/numeric_conversions.h"
#include "pcsupport/pcsupport_config.h"
#include "pcsupport/pc_encodings.h"
#include "pcsupport/text_translation.h"
#include "pcsupport/transfer_function.h"

namespace vxfrpcs::pcsupport {
namespace {

// Answers a procedure name with an address from two constant tables, one for the router check and
// text translations, the other for the numeric conversions. Registration gives the library one
// lookup function for each module name, and a later lookup passes its table to Find, which yields
// the address or null. The two transform modules share one table, so an entry added there shows up
// under both names.
struct Export {
    const char* name;
    ProcAddress address;
};

// Each caller names Proc explicitly, so the function must already match that pointer type before
// the cast erases it; a cast straight from the function would accept any signature. The address
// must be cast back to the same type before it is called.
template <typename Proc>
ProcAddress Address(Proc proc) {
    return reinterpret_cast<ProcAddress>(proc);
}

// Typed against the library's procedure types, so a wrong signature fails to compile. Built on
// first use: a lookup may run while other translation units are still being initialised.
std::span<const Export> RouterExports() {
    // Static storage keeps the array alive after the return, which the returned span relies on
    // because it holds only a pointer and a size.
    static const Export exports[] = {
        {procname::kIsRouterLoaded, Address<IsRouterLoadedProc>(IsRouterLoaded)},
        {procname::kEbcdicToAscii, Address<TranslateTextProc>(EbcdicToAscii)},
        {procname::kEbcdicToAnsi, Address<TranslateTextProc>(EbcdicToAnsi)},
        {procname::kAsciiToEbcdic, Address<TranslateTextProc>(AsciiToEbcdic)},
        {procname::kAnsiToEbcdic, Address<TranslateTextProc>(AnsiToEbcdic)},
        {procname::kPcEncoding, Address<PcEncodingProc>(PcEncoding)},
        {procname::kEbcdicToPc, Address<TranslateFieldProc>(EbcdicToPc)},
        {procname::kPcToEbcdic, Address<TranslateFieldProc>(PcToEbcdic)},
        {procname::kRecordCcsid, Address<RecordCcsidProc>(RecordCcsid)},
        {procname::kGraphicToPc, Address<TranslateFieldProc>(GraphicToPc)},
        {procname::kPcToGraphic, Address<TranslateFieldProc>(PcToGraphic)},
    };
    return exports;
}

std::span<const Export> TransformExports() {
    static const Export exports[] = {
        {procname::kZonedToDos, Address<HostToDosProc>(ZonedToDos)},
        {procname::kPackedToDos, Address<HostToDosProc>(PackedToDos)},
        {procname::kDosToZoned, Address<DosToHostProc>(DosToZoned)},
        {procname::kDosToPacked, Address<DosToHostProc>(DosToPacked)},
        {procname::kZonedToAscii, Address<DecimalToTextProc>(ZonedToAscii)},
        {procname::kPackedToAscii, Address<DecimalToTextProc>(PackedToAscii)},
        {procname::kAsciiToZoned, Address<TextToDecimalProc>(AsciiToZoned)},
        {procname::kAsciiToPacked, Address<TextToDecimalProc>(AsciiToPacked)},
        {procname::kAsciiToHex, Address<TextToHexProc>(AsciiToHex)},
        {procname::kAscii11ToBin4, Address<TextToBinaryProc>(Ascii11ToBin4)},
        {procname::kDecimalToEditedText, Address<DecimalToEditedTextProc>(DecimalToEditedText)},
        {procname::kTextToDecimal, Address<TextToDecimalFieldProc>(TextToDecimal)},
    };
    return exports;
}

// Scans from the front and compares case-sensitively, so with two entries of the same name the
// first would win and the second never be reached.
ProcAddress Find(std::span<const Export> exports, const char* procName) {
    // Must come before the loop, since strcmp may not be given a null pointer.
    if (!procName) return nullptr;
    for (const Export& entry : exports) {
        if (std::strcmp(entry.name, procName) == 0) return entry.address;
    }
    return nullptr;
}

}  // namespace

ProcAddress LookupRouterProcedure(const char* procName) {
    return Find(RouterExports(), procName);
}

ProcAddress LookupTransformProcedure(const char* procName) {
    return Find(TransformExports(), procName);
}

// Both transform modules convert host-form fields; the link mode decides only which is loaded.
ProcAddress LookupNsTransformProcedure(const char* procName) {
    return Find(TransformExports(), procName);
}

// Passes only the lookup functions, so neither table is built here but at the first lookup. The
// transfer module registers its own lookup.
void RegisterPcSupportModules() {
    RegisterModule(kRouterModule, LookupRouterProcedure);
    RegisterModule(kTransformModule, LookupTransformProcedure);
    RegisterModule(kNsTransformModule, LookupNsTransformProcedure);
    RegisterTransferModule();
}

}  // namespace vxfrpcs::pcsupport
