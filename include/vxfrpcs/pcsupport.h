// The PC Support procedures the library binds by name at run time, as typed procedure pointers,
// and how a module that provides them is made known to the library. A module is registered under
// its DLL file name ("EHNAPPC.DLL", "EHNTFW.DLL", "EHNDTW.DLL", "NSDTW.DLL") with a function that
// answers a procedure name with its address, or null when the module lacks it.
#ifndef VXFRPCS_PCSUPPORT_H
#define VXFRPCS_PCSUPPORT_H

#include <cstdint>

#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs {

using Window = uint16_t;
using ProcAddress = void (*)();

// The callback handed to the transfer function; the library's callback does nothing.
using StfCallbackProc = void (*)();

// EHNAPPC.DLL
using IsRouterLoadedProc = uint16_t (*)(uint16_t connection);
// All four text translations: window, source, target, length, count (may be updated).
// 0 = every character translated; nonzero = untranslatable characters were met.
using TranslateTextProc = uint16_t (*)(Window window, const char* source, char* target,
                                       uint16_t length, uint16_t* count);

// EHNAPPC.DLL of our PC Support also exports extended translations, looked up by name beside
// the four above and absent from other PC Support builds: the library then offers only the
// ASCII and ANSI pages. An encoding is a number that PcEncodingProc gives for a name ("utf-8",
// "850", "iso-8859-15", ...), 0 for a name it does not know; *maxBytes receives the most bytes
// one character takes in it (1 for a single-byte page).
using PcEncodingProc = uint16_t (*)(const char* name, uint16_t* maxBytes);
// The CCSID of the host text the translations work in now (the records of the conversation in
// force), so that a refusal can name it; 0 when none is known.
using RecordCcsidProc = uint16_t (*)();
// window, encoding, substitute (nonzero: an untranslatable character becomes the substitute and
// is counted in *substituted), source, length, target, target size, bytes written, substituted,
// the untranslatable character (a Unicode code point; a host byte or double-byte code that has no
// character at all is 0x80000000 plus its value). Host text is in the CCSID of the records of
// the conversation in force. To the host the target is blank-padded to the target size (trailing
// blanks of the source are padding that may be dropped); the rest fits whole or not at all.
// Result 0 = translated; 1 = an untranslatable character (*fault); 2 = does not fit.
using TranslateFieldProc = uint16_t (*)(Window window, uint16_t encoding, uint16_t substitute,
                                        const char* source, uint16_t length, char* target,
                                        uint16_t targetSize, uint16_t* written,
                                        uint32_t* substituted, uint32_t* fault);
inline constexpr uint16_t kTranslateUntranslatable = 1;
inline constexpr uint16_t kTranslateTooLong = 2;
inline constexpr uint32_t kFaultHostCode = 0x80000000u;

// EHNTFW.DLL: the transfer function. Returns 0 on success.
using TransferFunctionProc = uint16_t (*)(Window window, StfCallbackProc callback,
                                          uint32_t* conversation, uint16_t requestCode,
                                          char* buffer, uint16_t bufferSize, uint16_t dataLength,
                                          const char* systemClause, uint16_t flag,
                                          char** returnedData, uint16_t* returnedLength,
                                          uint16_t* secondCount);

// EHNDTW.DLL / NSDTW.DLL: numeric conversions; the target comes before the source.
using HostToDosProc = uint16_t (*)(Window window, char* target, const char* source,
                                   uint16_t length);  // ZONEDTODOS, PACKEDTODOS
using DosToHostProc = uint16_t (*)(Window window, char* target, const char* source,
                                   uint16_t length);  // DOSTOZONED, DOSTOPACKED
using DecimalToTextProc = uint16_t (*)(Window window, char* target, const char* source,
                                       uint16_t digits, uint16_t decimals);  // *TOASCII
using TextToDecimalProc = uint16_t (*)(Window window, char* target, const char* source,
                                       uint16_t digits, uint16_t decimals);  // ASCIITO*
using TextToHexProc = uint16_t (*)(Window window, char* target, const char* source,
                                   uint16_t length);
using TextToBinaryProc = uint16_t (*)(Window window, char* target, const char* source);
// An extension of our PC Support (other PC Support builds lack it): a host zoned (kind 0,
// `length` digits) or packed (kind 1, `length` bytes) field straight into the text that the
// library makes of *TOASCII's text for a PC file: `form` is the decimal separator in its low
// byte, 0x100 for a delimited file (leading and trailing zeros go), else a fixed column. Writes
// a zero byte after the text; returns its length.
using DecimalToEditedTextProc = uint16_t (*)(Window window, char* target, const char* source,
                                             uint16_t kind, uint16_t length, uint16_t decimals,
                                             uint16_t form);
inline constexpr uint16_t kEditedZoned = 0;
inline constexpr uint16_t kEditedPacked = 1;
inline constexpr uint16_t kEditedDelimited = 0x100;
// The same extension the other way: the `size` characters of a PC number text (one field, as the
// line's split leaves it) straight into host zoned or packed bytes (kind and length as above),
// read as the library reads a number: blanks around, one sign before or after, digits with at
// most `decimalChar` once; blanks only is zero; the value decides the fit, nothing is rounded.
// Returns 0, or 1 when refused (nothing is written then).
using TextToDecimalFieldProc = uint16_t (*)(Window window, char* target, const char* source,
                                            uint16_t size, uint16_t kind, uint16_t length,
                                            uint16_t decimals, char decimalChar);

// The transfer function's requests, as the library sends them and our host executes them.
enum StfRequestCode : uint8_t {
    kRequestText = 1,               // a request text: a select, replace, listing or option
    kRequestFieldDescriptions = 2,
    kRequestData = 3,               // the next block of records or names
    kRequestEnd = 4,                // flag 1: the host drops what the exchange sent
    kRequestStart = 5,
    kRequestRecord = 6,             // one record sent to the host
    kRequestEndConversation = 7,
};

// The return codes of the transfer function's replies that the library and our host both know
// by name; the library has a text for each (and for more that other hosts give).
inline constexpr uint16_t kReturnOk = 0;
inline constexpr uint16_t kReturnWarning = 0x0400;        // the host's text says what follows
inline constexpr uint16_t kReturnEndOfData = 0x1FFF;
inline constexpr uint16_t kReturnMalformed = 0x2001;      // a request text the host does not know
inline constexpr uint16_t kReturnNoLibrary = 0x2002;
inline constexpr uint16_t kReturnNoFile = 0x2003;
inline constexpr uint16_t kReturnNoMember = 0x2004;
inline constexpr uint16_t kReturnNoField = 0x2005;
inline constexpr uint16_t kReturnValueDoesNotFit = 0x2007;
inline constexpr uint16_t kReturnDecimalDataError = 0x2008;
inline constexpr uint16_t kReturnNotAuthorized = 0x2009;
inline constexpr uint16_t kReturnNotAllowed = 0x2010;
inline constexpr uint16_t kReturnCannotCreate = 0x2011;
inline constexpr uint16_t kReturnOutOfSequence = 0x2012;
inline constexpr uint16_t kReturnUnsupportedOption = 0x2013;
inline constexpr uint16_t kReturnRecordLength = 0x2019;
inline constexpr uint16_t kReturnDatabaseError = 0x2020;
inline constexpr uint16_t kReturnUnknownSystem = 0x2021;
inline constexpr uint16_t kReturnTooLong = 0x2022;
inline constexpr uint16_t kReturnInvalidRequest = 0x2023;
inline constexpr uint16_t kReturnAlreadyExists = 0x2024;
inline constexpr uint16_t kReturnHostMessage = 0x3000;    // the host's text is the message
inline constexpr uint16_t kReturnHostMessage2 = 0x3100;
inline constexpr uint16_t kReturnSystemError = 0x9999;    // no link, or the link failed

// The procedure names, as modules export them.
namespace procname {
inline constexpr const char* kIsRouterLoaded = "EHNAPPC_IsRouterLoaded";
inline constexpr const char* kAsciiToEbcdic = "EHNDT_ASCIITOEBCDIC";
inline constexpr const char* kEbcdicToAscii = "EHNDT_EBCDICTOASCII";
inline constexpr const char* kAnsiToEbcdic = "EHNDT_ANSITOEBCDIC";
inline constexpr const char* kEbcdicToAnsi = "EHNDT_EBCDICTOANSI";
inline constexpr const char* kTransferFunction = "EHNTF_STF";
inline constexpr const char* kAscii11ToBin4 = "EHNDT_ASCII11TOBIN4";
inline constexpr const char* kAsciiToHex = "EHNDT_ASCIITOHEX";
inline constexpr const char* kAsciiToPacked = "EHNDT_ASCIITOPACKED";
inline constexpr const char* kAsciiToZoned = "EHNDT_ASCIITOZONED";
inline constexpr const char* kPackedToAscii = "EHNDT_PACKEDTOASCII";
inline constexpr const char* kZonedToAscii = "EHNDT_ZONEDTOASCII";
inline constexpr const char* kDosToZoned = "EHNDT_DOSTOZONED";
inline constexpr const char* kZonedToDos = "EHNDT_ZONEDTODOS";
inline constexpr const char* kDosToPacked = "EHNDT_DOSTOPACKED";
inline constexpr const char* kPackedToDos = "EHNDT_PACKEDTODOS";
inline constexpr const char* kDecimalToEditedText = "EHNDT_DECIMALTOEDITEDTEXT";  // ours alone
inline constexpr const char* kTextToDecimal = "EHNDT_TEXTTODECIMAL";  // ours alone
inline constexpr const char* kPcEncoding = "VXDT_PCENCODING";
inline constexpr const char* kEbcdicToPc = "VXDT_EBCDICTOPC";
inline constexpr const char* kPcToEbcdic = "VXDT_PCTOEBCDIC";
inline constexpr const char* kRecordCcsid = "VXDT_RECORDCCSID";
inline constexpr const char* kGraphicToPc = "VXDT_GRAPHICTOPC";  // UTF-16BE of CCSID 13488
inline constexpr const char* kPcToGraphic = "VXDT_PCTOGRAPHIC";
}  // namespace procname

// Answers a procedure name with its address, or null.
using ModuleLookup = ProcAddress (*)(const char* procName);

// Makes a built-in module known under its DLL file name (case-insensitive); a later registration
// of the same name replaces the earlier one. Returns false when the name is empty or too long.
VXFRPCS_EXPORT bool RegisterModule(const char* fileName, ModuleLookup lookup);
VXFRPCS_EXPORT void UnregisterModule(const char* fileName);
// A folder where modules not built in are found as shared objects: "EHNAPPC.DLL" is looked for
// as <folder>/ehnappc.so and must export "LookupProcedure" with the ModuleLookup signature.
// Null or empty: each absolute folder of $VXFRPCS_MODULE_PATH (colon-separated), then the
// vxfrpcs folder beside the shared libvxfrpcs, where `make install` puts our PC Support.
VXFRPCS_EXPORT void SetModuleFolder(const char* folder);

}  // namespace vxfrpcs

#endif
