// EHNDTW.DLL's and NSDTW.DLL's numeric conversions, with the signatures of vxfrpcs/pcsupport.h
// (window, target, source, ...). Both modules export these same procedures: host fields are in
// host form in both link modes, and the library itself turns host binary into DOS binary.
// Result 0 = success, 1 = refused or decimal data error. The window is not used.
//
// What the length arguments mean, as the record conversions pass them:
// - Zoned: `digits` / `length` is the field's length, which is its digit count (1..31).
// - Packed: the argument is the field's length in BYTES, L (1..16); the field holds 2L-1 digits.
//   The record conversions pass the description's length byte, which is in bytes for packed.
// - Text form written by *TOASCII: DecimalTextWidth characters — a sign position (' ' or '-'),
//   every digit with leading zeros, '.' before the decimals — then a zero byte. Zoned 7,2
//   holding -12.50 gives "-00012.50"; packed 4 bytes, 2 decimals holding 3 gives " 00000.03".
//   At most 33 characters and the zero byte. The width equals the display width of the field, so
//   the caller's cut at that width keeps every character.
// - Text read by ASCIITO*: at most the field's text width (zoned L + 1, packed 2L, plus 1 with
//   decimals) characters, fewer when a zero byte comes first; it need not be zero-terminated.
//   Syntax: codec::ParseDecimalText — blanks, one sign before or after the number, digits, one
//   '.' or ','; blanks only or an empty text is zero. Refused when the value does not fit the
//   digits and decimals, or when it has more decimal places than `decimals` that are not all
//   zeros; never rounded. A decimals argument above the digit count (such as 0xFFFF for -1) is
//   refused.
// - An invalid field (zero or too many digits, decimals above digits) is refused; *TOASCII then
//   writes only the zero byte.
// - Decimal data error (a non-decimal digit or sign in host data): *TOASCII writes the sign as
//   blank and every digit as '0', with the text's full width, and returns 1.
#pragma once

#include <cstdint>

#include "vxfrpcs/pcsupport.h"

namespace vxfrpcs::pcsupport {

// Host zoned -> DOS zoned ('0'..'9' a byte, the last 0xB0 | digit when negative) and back;
// `length` bytes both sides. A byte that is not valid data becomes a positive zero; result 1.
uint16_t ZonedToDos(Window window, char* target, const char* source, uint16_t length);
uint16_t DosToZoned(Window window, char* target, const char* source, uint16_t length);
// DOS packed is host packed: `length` bytes copied unchanged; result 1 when they are not valid
// packed data (still copied, so nothing is lost).
uint16_t PackedToDos(Window window, char* target, const char* source, uint16_t length);
uint16_t DosToPacked(Window window, char* target, const char* source, uint16_t length);

// Host zoned of `digits` bytes / packed of `digits` BYTES -> the text form above.
uint16_t ZonedToAscii(Window window, char* target, const char* source, uint16_t digits,
                      uint16_t decimals);
uint16_t PackedToAscii(Window window, char* target, const char* source, uint16_t digits,
                       uint16_t decimals);
// Our extension: zoned or packed straight into the library's edited text for a fixed column or
// a delimited file (DecimalToEditedTextProc), the same bytes as *TOASCII and the library's edit.
uint16_t DecimalToEditedText(Window window, char* target, const char* source, uint16_t kind,
                             uint16_t length, uint16_t decimals, uint16_t form);

// Text -> host zoned of `digits` bytes / packed of `digits` BYTES. Nothing is written on refusal.
uint16_t AsciiToZoned(Window window, char* target, const char* source, uint16_t digits,
                      uint16_t decimals);
uint16_t AsciiToPacked(Window window, char* target, const char* source, uint16_t digits,
                       uint16_t decimals);

// Our extension: a PC number text of `size` characters straight into host zoned or packed bytes
// (TextToDecimalFieldProc). Only `decimalChar` is a decimal character; a zero byte is refused
// like any other character that is no part of a number.
uint16_t TextToDecimal(Window window, char* target, const char* source, uint16_t size,
                       uint16_t kind, uint16_t length, uint16_t decimals, char decimalChar);

// Exactly 2 * length hex digits (either case, need not be zero-terminated) -> `length` bytes.
// Blanks and any other character are refused; nothing is written then.
uint16_t AsciiToHex(Window window, char* target, const char* source, uint16_t length);

// A zero-terminated text (the record conversion has already removed its decimal characters) ->
// 4 bytes, big-endian two's complement (host form; the library reverses them for DOS form).
// Same syntax as above with no decimals; refused outside the signed 32-bit range. The text is
// read to its zero byte.
uint16_t Ascii11ToBin4(Window window, char* target, const char* source);

}  // namespace vxfrpcs::pcsupport
