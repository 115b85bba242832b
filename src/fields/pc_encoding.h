// The PC encodings beyond the ASCII and ANSI pages of setting 197 (UTF-8, other PC code pages), chosen
// by setting 213 and translated field by field through our PC Support's extended procedures.
// Without setting 213 nothing here is used and setting 197 decides, as always.
#pragma once

#include <cstdint>

#include "core/transfer_client.h"
#include "fields/field_description.h"
#include "link/value_place.h"
#include "core/message_ids.h"

namespace vxfrpcs {


// Takes setting 213 for this transfer; fixed binary records (type 3), whose character fields
// have byte lengths, take the single-byte page of setting 197 when it names a multi-byte one.
// 0 after reporting 4461 (not known, or a PC Support without the extended procedures). Chosen
// anew from the setting each time, so a send calls it again once its description file is read.
uint16_t ChoosePcEncoding(TransferClient& client, bool send);
inline bool UsesPcEncoding(const TransferClient& client) { return client.pcEncoding != 0; }
inline bool IsMultiByteEncoding(const TransferClient& client) {
    return client.pcEncoding != 0 && client.pcEncodingMaxBytes > 1;
}

// Host text of one field (`length` bytes) to PC text at `target` (room for `room` bytes);
// `written` receives its length. Fixed text pads it to as many characters as the field has
// bytes. 0 after reporting the place (the record), field and character.
uint16_t FieldTextFromHost(TransferClient& client, const FieldDescription& field, const char* source,
                           uint16_t length, char* target, uint16_t room, uint16_t& written,
                           const ValuePlace& place);
// PC text of one field (`length` bytes) to the field's `hostLength` bytes, blank-padded. 0 after
// reporting the place (the line or record), field and character, or that the text does not fit
// whole.
uint16_t FieldTextToHost(TransferClient& client, const FieldDescription& field, const char* source,
                         uint16_t length, char* target, uint16_t hostLength, const ValuePlace& place);

// Setting 270: a graphic field of a text file (or the display) is its characters in the PC
// encoding (setting 197's page when 213 names none) rather than the hex of its UTF-16BE; fixed
// binary and host records keep the bytes. False in a PC Support without the graphic procedures.
bool GraphicAsCharacters(const TransferClient& client, const FieldDescription& field, bool textFile);
// As FieldTextFromHost and FieldTextToHost for the `length` UTF-16BE bytes of a graphic field;
// fixed text pads it to as many characters as the field has.
uint16_t GraphicTextFromHost(TransferClient& client, const FieldDescription& field, const char* source,
                             uint16_t length, char* target, uint16_t room, uint16_t& written,
                             const ValuePlace& place);
uint16_t GraphicTextToHost(TransferClient& client, const FieldDescription& field, const char* source,
                           uint16_t length, char* target, uint16_t hostLength, const ValuePlace& place);

// The bytes of the first `characters` characters of a UTF-8 text (all of it when shorter); in a
// single-byte encoding simply `characters`, bounded by the length.
uint32_t CharacterSpan(const TransferClient& client, const char* text, uint32_t length, uint32_t characters);
uint32_t CharacterCount(const TransferClient& client, const char* text, uint32_t length);

// The byte-order mark of a UTF-8 receive, written first when asked for; its length to skip at
// the start of a send (0 when there is none).
inline constexpr uint16_t kByteOrderMarkLength = 3;
uint16_t WritePcFileStart(TransferClient& client);
uint16_t ByteOrderMarkLength(const TransferClient& client, const char* text, uint32_t length);

// After a transfer that substituted characters: the count, as a notice.
void ReportSubstitutions(TransferClient& client, bool send);

}  // namespace vxfrpcs
