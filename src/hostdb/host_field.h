// A field of a host file as the catalog keeps it, the field-list syntax of the host commands
// ("NAME:char(20),AMOUNT:packed(11,2),QTY:binary,RATE:binary(9,2),WHEN:date"), and the names of
// host objects (libraries, files, members, fields).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostdb/host_error.h"

namespace vxfrpcs::hostdb {

// The values are the host field types of the field description record, and the kinds the
// catalog keeps; Graphic alone is described as hexadecimal (see BuildFieldDescription).
enum class FieldKind : uint8_t {
    Hex = 0,
    Binary = 1,
    Character = 2,
    Zoned = 3,
    Packed = 4,
    Date = 11,
    Time = 12,
    Timestamp = 13,
    Graphic = 14,
};

inline constexpr uint8_t kPreferredPositiveSign = 0xF;
inline constexpr uint8_t kSignedPositiveSign = 0xC;

struct HostField {
    HostField() = default;
    // Most fields say no more than these; the rest keep their defaults.
    HostField(std::string fieldName, FieldKind fieldKind, uint16_t fieldLength, uint8_t fieldDecimals,
              uint8_t fieldPositiveSign = kPreferredPositiveSign, std::string fieldText = {})
        : name(std::move(fieldName)), kind(fieldKind), length(fieldLength), decimals(fieldDecimals),
          positiveSign(fieldPositiveSign), text(std::move(fieldText)) {}

    std::string name;  // upper case, at most 10 characters
    FieldKind kind = FieldKind::Character;
    // Character and hex: bytes. Graphic: characters (2 bytes each, 1..2048). Zoned and packed: digits (1..31). Binary: digits of the value
    // (1..18; 2 bytes for 1-4 digits, 4 for 5-9, 8 for 10-18). Date, time, timestamp: 0 (the
    // options decide).
    uint16_t length = 0;
    uint8_t decimals = 0;  // zoned, packed, binary only
    // The sign nibble of a positive zoned or packed value: IBM i's preferred 0xF, or 0xC for a
    // field described from a COBOL copybook as signed, so its records come back as they were sent.
    uint8_t positiveSign = kPreferredPositiveSign;
    std::string text;  // the field's description (a copybook field: the COBOL item it holds)
};

inline constexpr size_t kMaxNameLength = 10;
inline constexpr uint16_t kMaxCharacterLength = 4096;
inline constexpr uint16_t kMaxGraphicLength = 2048;  // characters: 4096 bytes

// An object name as IBM i takes it: 1..10 of A-Z, 0-9, $ # @ _, the first not a digit or '_';
// folded to upper case.
bool NormalizeName(std::string_view name, std::string& upper);
// The rule NormalizeName holds, for messages.
inline constexpr const char* kNameRule = "1 to 10 of A-Z, 0-9, $ # @ _, the first not a digit or _";
// The member a reference names as *LAST (the member added last); *FIRST is the empty member.
inline constexpr const char* kLastMember = "*LAST";

// Parses "NAME:type[(len[,dec])]" items separated by commas. Types: char, graphic, hex, binary,
// zoned, packed, date, time, timestamp. Zoned and packed lengths are digits; binary takes optional
// (digits,decimals) and defaults to (9,0). Refuses duplicate names.
HostError ParseFieldSpecs(std::string_view specs, std::vector<HostField>& fields);
std::string FormatFieldSpec(const HostField& field);
HostError ValidateField(const HostField& field);

// The source file's fields for a record length (SRCSEQ zoned 6,2; SRCDAT zoned 6,0; SRCDTA the
// rest of the record). The record length must leave SRCDTA at least one byte.
HostError SourceFileFields(int recordLength, std::vector<HostField>& fields);

// "LIB/FILE", "LIB/FILE(MBR)", "FILE" or "FILE(MBR)": the library may be empty (not given, or
// *LIBL: every library is searched, as the host has no library list of its own); the member is
// empty when not given or given as *FIRST, kLastMember for *LAST. *CURLIB is refused: the host
// has no current library.
struct FileReference {
    std::string library;
    std::string file;
    std::string member;
};
HostError ParseFileReference(std::string_view text, FileReference& reference);
std::string FormatFileReference(const FileReference& reference);

// Generic name match: '*' at the end matches any rest; case-insensitive. Empty matches all.
bool MatchesGeneric(std::string_view pattern, std::string_view name);

}  // namespace vxfrpcs::hostdb
