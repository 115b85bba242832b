// Date, time and timestamp fields: how the database keeps them (ISO texts) and the character
// form they take in host records, chosen by the options clause (DATFMT, DATSEP, TIMFMT, TIMSEP).
#pragma once

#include <string>
#include <string_view>

#include "hostdb/host_field.h"

namespace vxfrpcs::hostdb {

enum class DateFormat { Iso, Usa, Eur, Jis, Mdy, Dmy, Ymd, Julian };
enum class TimeFormat { Iso, Usa, Eur, Jis, Hms };

struct DateTimeOptions {
    DateFormat dateFormat = DateFormat::Iso;
    char dateSeparator = '/';  // for MDY, DMY, YMD and JUL; 0 = none
    TimeFormat timeFormat = TimeFormat::Iso;
    char timeSeparator = ':';  // for HMS; 0 = none
};

// Bytes the field takes in a host record under these options.
uint16_t DateTimeLength(FieldKind kind, const DateTimeOptions& options);

// Stored form: date "YYYY-MM-DD", time "HH:MM:SS", timestamp "YYYY-MM-DD HH:MM:SS.ffffff".
// Accepts those and the record forms "YYYY-MM-DD-HH.MM.SS.ffffff", "HH.MM.SS"; false when the
// text is no valid date or time.
bool NormalizeDateTime(FieldKind kind, std::string_view text, std::string& stored);

// Stored -> record text of DateTimeLength characters. False when the value cannot be written in
// the format (a two-digit year outside 1940..2039).
bool FormatDateTime(FieldKind kind, std::string_view stored, const DateTimeOptions& options,
                    std::string& text);
// Record text -> stored form. False when the text is not a value of the format.
bool ParseDateTime(FieldKind kind, std::string_view text, const DateTimeOptions& options,
                   std::string& stored);

}  // namespace vxfrpcs::hostdb
