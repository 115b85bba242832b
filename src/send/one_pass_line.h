// The send's one pass: a plan of the text line made once per file where our PC Support is bound
// (its text-to-decimal procedure and its translations), with a byte table of the translation in
// force, so that a plain line becomes its host record with no procedure call and no copy.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vxfrpcs {

class LinePlan;

enum class OnePassKind : uint8_t { kCharacter, kZoned, kPacked, kBinary, kHex };

struct OnePassField {
    OnePassKind kind;
    uint16_t length;    // bytes in the host record
    uint16_t width;     // characters of its fixed column
    uint8_t places;     // of a number
    uint16_t textRoom;  // digits a binary's text may hold
};

// A PC byte whose record byte the table does not give: no EBCDIC equivalent, or more than one
// host byte; its line goes to the field-by-field conversion, which names it.
inline constexpr uint16_t kByteNotPlanned = 0x100;
// The separator of a delimited line, where a field's text ends.
inline constexpr uint16_t kByteSeparator = 0x200;

struct OnePassLine {
    std::vector<OnePassField> fields;
    // By PC byte: the record byte in the low half (the host byte, or the PC byte itself where the
    // transfer function translates), its marks above it.
    uint16_t table[256] = {};
    char padding = ' ';  // what a character field's unused bytes hold in the record
    char separator = 0;  // 0: fixed columns
    char quote = 0;
    bool quotesRequired = false;  // every character field stands in quotes
    bool hostForm = false;        // numbers in host form; else DOS form for the transfer function
};

// The plan, or null where every line goes field by field: another PC Support, a source member,
// graphic fields, a field kind or shape the one pass does not write, a translation whose bytes
// depend on their neighbours.
std::unique_ptr<OnePassLine> MakeOnePassLine(LinePlan& plan);

// The host record of the `length` bytes at `line` written at `record` (the plan's record length)
// in one pass; false when the line holds anything beyond the plain forms (quotes within a value,
// blanks or signs a plain number has not, a value too long, fields missing or left over, bytes
// the table does not give), and the field-by-field conversion must take it from its start.
bool WriteOnePassRecord(LinePlan& plan, const OnePassLine& onePass, const char* line, uint16_t length,
                        char* record);

}  // namespace vxfrpcs
