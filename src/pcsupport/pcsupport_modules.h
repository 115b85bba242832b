// Our PC Support modules, registered under their DLL file names so that the link start binds the
// procedures by name: "EHNAPPC.DLL" (router check, text translations), "EHNDTW.DLL" and
// "NSDTW.DLL" (the numeric conversions). Tests place the same lookups into a platform double.
#pragma once

#include <array>

#include "vxfrpcs/pcsupport.h"

namespace vxfrpcs::pcsupport {

inline constexpr const char* kRouterModule = "EHNAPPC.DLL";
inline constexpr const char* kTransformModule = "EHNDTW.DLL";
inline constexpr const char* kNsTransformModule = "NSDTW.DLL";

// The procedures each module exports.
inline constexpr std::array<const char*, 5> kRouterProcedures = {
    procname::kIsRouterLoaded, procname::kEbcdicToAscii, procname::kEbcdicToAnsi,
    procname::kAsciiToEbcdic, procname::kAnsiToEbcdic};
inline constexpr std::array<const char*, 10> kTransformProcedures = {
    procname::kZonedToDos,    procname::kPackedToDos,    procname::kDosToZoned,
    procname::kDosToPacked,   procname::kZonedToAscii,   procname::kPackedToAscii,
    procname::kAsciiToZoned,  procname::kAsciiToPacked,  procname::kAsciiToHex,
    procname::kAscii11ToBin4};
// Our transform modules' procedures beyond the seed's, bound when present.
inline constexpr std::array<const char*, 2> kTransformExtensions = {procname::kDecimalToEditedText,
                                                                     procname::kTextToDecimal};

// Our own extended translations, beside the router module's four translations.
inline constexpr std::array<const char*, 6> kExtendedRouterProcedures = {
    procname::kPcEncoding, procname::kEbcdicToPc,   procname::kPcToEbcdic, procname::kRecordCcsid,
    procname::kGraphicToPc, procname::kPcToGraphic};

// Answer a procedure name with its address, null when the module lacks it. Exact names.
ProcAddress LookupRouterProcedure(const char* procName);
ProcAddress LookupTransformProcedure(const char* procName);
ProcAddress LookupNsTransformProcedure(const char* procName);

// Registers every module above with the library (vxfrpcs::RegisterModule).
void RegisterPcSupportModules();

}  // namespace vxfrpcs::pcsupport
