// Our PC Support's extended translations (VXDT_PCENCODING, VXDT_EBCDICTOPC, VXDT_PCTOEBCDIC,
// VXDT_GRAPHICTOPC, VXDT_PCTOGRAPHIC):
// UTF-8 and the single-byte PC code pages, to and from the host text of the record CCSID in
// force, field by field, naming the character that cannot be translated.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vxfrpcs/pcsupport.h"

namespace vxfrpcs::pcsupport {

inline constexpr uint16_t kEncodingUtf8 = 65001;  // by its Windows number

// The encoding a name chooses: "utf-8"; a PC code page by number ("850", "cp850", "ibm-850",
// "windows-1250"); "iso-8859-1" / "latin1" (28591), "iso-8859-15" / "latin9" (28605). Case
// does not matter. 0 when it names none.
uint16_t PcEncodingNumber(std::string_view name);
// The name vxfr shows and accepts: "utf-8", "cp850", "windows-1252", "iso-8859-15".
std::string PcEncodingName(uint16_t encoding);

// The procedures, with the signatures of vxfrpcs/pcsupport.h.
uint16_t PcEncoding(const char* name, uint16_t* maxBytes);
uint16_t EbcdicToPc(Window window, uint16_t encoding, uint16_t substitute, const char* source,
                    uint16_t length, char* target, uint16_t targetSize, uint16_t* written,
                    uint32_t* substituted, uint32_t* fault);
uint16_t PcToEbcdic(Window window, uint16_t encoding, uint16_t substitute, const char* source,
                    uint16_t length, char* target, uint16_t targetSize, uint16_t* written,
                    uint32_t* substituted, uint32_t* fault);

// The same for a graphic field's UTF-16BE (CCSID 13488) instead of the record CCSID's text.
uint16_t GraphicToPc(Window window, uint16_t encoding, uint16_t substitute, const char* source,
                     uint16_t length, char* target, uint16_t targetSize, uint16_t* written,
                     uint32_t* substituted, uint32_t* fault);
uint16_t PcToGraphic(Window window, uint16_t encoding, uint16_t substitute, const char* source,
                     uint16_t length, char* target, uint16_t targetSize, uint16_t* written,
                     uint32_t* substituted, uint32_t* fault);

// Texts of the request language, typed by the user, to the UTF-8 the host reads, and host
// messages back: in the encoding that setRequestTextEncoding chose (0: the PC code page).
bool DecodePcText(uint16_t encoding, std::string_view text, std::string& utf8);
std::string EncodePcText(uint16_t encoding, std::string_view utf8);

}  // namespace vxfrpcs::pcsupport
