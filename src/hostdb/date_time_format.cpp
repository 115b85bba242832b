// Formatting and parsing of dates, times and timestamps in the host's date and time formats.
#include "hostdb/date_time_format.h"

#include <cstdio>

namespace vxfrpcs::hostdb {
namespace {

// Converts dates, times and timestamps between a stored form (YYYY-MM-DD, HH:MM:SS, or both with
// six decimals) and the text of a chosen host format. Text is first read into Date and Time
// numbers, checked against the calendar and the clock, and then written out in the other form. For
// dates and times a small layout string drives formatting, parsing and the length alike, so a
// change to a layout reaches all three. Timestamps have one fixed shape and bypass the layouts and
// options.
struct Date {
    int year = 0, month = 0, day = 0;
};
struct Time {
    int hour = 0, minute = 0, second = 0;
};

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}
// The month is checked before DaysInMonth uses it as an index into its table.
bool Valid(const Date& d) {
    return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= DaysInMonth(d.year, d.month);
}
// 24:00:00 is accepted as the end of the day, but no minute or second beyond it.
bool Valid(const Time& t) {
    if (t.hour == 24) return t.minute == 0 && t.second == 0;
    return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60;
}

// Reads `count` digits at `pos`.
bool Digits(std::string_view text, size_t pos, size_t count, int& value) {
    if (pos + count > text.size()) return false;
    value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// A layout of digits and literal characters: 'Y' 4-digit year, 'y' 2-digit year, 'M', 'D', 'J'
// (day of year, 3 digits), 'h', 'm', 's', 'p' (AM/PM); any other character stands for itself,
// '~' for the separator (left out when there is none).
std::string Layout(FieldKind kind, const DateTimeOptions& options) {
    auto withSeparator = [](std::string layout, char separator) {
        std::string out;
        // The '~' stays as a mark and is replaced only in Format and Parse, so a separator that
        // happens to be a letter such as 'D' is not taken for a layout code. With separator 0 the
        // mark goes: "M~D~y" becomes "MDy", 6 characters instead of 8.
        for (char c : layout) {
            if (c != '~') out.push_back(c);
            else if (separator != 0) out.push_back('~');
        }
        return out;
    };
    if (kind == FieldKind::Date) {
        switch (options.dateFormat) {
            case DateFormat::Iso:
            case DateFormat::Jis: return "Y-M-D";
            case DateFormat::Usa: return "M/D/Y";
            case DateFormat::Eur: return "D.M.Y";
            case DateFormat::Mdy: return withSeparator("M~D~y", options.dateSeparator);
            case DateFormat::Dmy: return withSeparator("D~M~y", options.dateSeparator);
            case DateFormat::Ymd: return withSeparator("y~M~D", options.dateSeparator);
            case DateFormat::Julian: return withSeparator("y~J", options.dateSeparator);
        }
    }
    switch (options.timeFormat) {
        case TimeFormat::Iso:
        case TimeFormat::Eur: return "h.m.s";
        case TimeFormat::Jis: return "h:m:s";
        case TimeFormat::Usa: return "h:m p";
        case TimeFormat::Hms: return withSeparator("h~m~s", options.timeSeparator);
    }
    return "h.m.s";
}

// Gives the exact text length, since each code has a fixed width: "h:m p" is 2 + 1 + 2 + 1 + 2 =
// 8.
size_t LayoutLength(const std::string& layout) {
    size_t length = 0;
    for (char c : layout) length += c == 'Y' ? 4 : c == 'J' ? 3 : (c == 'y' || c == 'M' || c == 'D' || c == 'h' || c == 'm' || c == 's' || c == 'p') ? 2 : 1;
    return length;
}

// 1 March 2024 gives 1 + 31 + 29 = 61.
int DayOfYear(const Date& d) {
    int day = d.day;
    for (int m = 1; m < d.month; ++m) day += DaysInMonth(d.year, m);
    return day;
}

bool ParseStoredDate(std::string_view s, Date& d) {
    return s.size() == 10 && s[4] == '-' && s[7] == '-' && Digits(s, 0, 4, d.year) &&
           Digits(s, 5, 2, d.month) && Digits(s, 8, 2, d.day) && Valid(d);
}
// Colons or periods are accepted, but both separators must be the same.
bool ParseStoredTime(std::string_view s, Time& t) {
    return s.size() == 8 && (s[2] == ':' || s[2] == '.') && s[5] == s[2] && Digits(s, 0, 2, t.hour) &&
           Digits(s, 3, 2, t.minute) && Digits(s, 6, 2, t.second) && Valid(t);
}

std::string Two(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

// Expects values already checked by Valid. On false, `out` can hold the parts written before the
// year was refused.
bool Format(const std::string& layout, const DateTimeOptions& options, FieldKind kind,
            const Date& d, const Time& t, std::string& out) {
    out.clear();
    char separator = kind == FieldKind::Date ? options.dateSeparator : options.timeSeparator;
    for (char c : layout) {
        char buffer[8];
        switch (c) {
            case 'Y': std::snprintf(buffer, sizeof buffer, "%04d", d.year); out += buffer; break;
            case 'y':
                // Two digits can stand only for 1940 to 2039, the window Parse reads them back
                // into; another year would come back as a different one.
                if (d.year < 1940 || d.year > 2039) return false;
                out += Two(d.year);
                break;
            case 'M': out += Two(d.month); break;
            case 'D': out += Two(d.day); break;
            case 'J': std::snprintf(buffer, sizeof buffer, "%03d", DayOfYear(d)); out += buffer; break;
            case 'h':
                if (layout.find('p') != std::string::npos) {
                    // Hours 0, 12 and 24 are all shown as 12; the AM/PM marker, which counts 24 as
                    // AM, is chosen separately.
                    int hour = t.hour % 12 == 0 ? 12 : t.hour % 12;
                    out += Two(hour);
                } else {
                    out += Two(t.hour);
                }
                break;
            case 'm': out += Two(t.minute); break;
            case 's': out += Two(t.second); break;
            case 'p': out += t.hour < 12 || t.hour == 24 ? "AM" : "PM"; break;
            case '~': out.push_back(separator); break;
            default: out.push_back(c);
        }
    }
    return true;
}

// Walks layout and text in step, then settles what needs the whole text: the day of the year and
// the 12-hour clock. Fields the layout lacks keep the caller's values, so a USA time gets second 0
// from a fresh Time.
bool Parse(const std::string& layout, const DateTimeOptions& options, FieldKind kind,
           std::string_view text, Date& d, Time& t) {
    // With the length matched exactly, the literal and AM/PM reads below cannot run past the text.
    if (text.size() != LayoutLength(layout)) return false;
    char separator = kind == FieldKind::Date ? options.dateSeparator : options.timeSeparator;
    size_t pos = 0;
    int julian = -1;
    bool pm = false;
    bool twelveHour = false;
    for (char c : layout) {
        int value = 0;
        switch (c) {
            case 'Y': if (!Digits(text, pos, 4, d.year)) return false; pos += 4; break;
            case 'y':
                if (!Digits(text, pos, 2, value)) return false;
                // 39 becomes 2039 and 40 becomes 1940.
                d.year = value < 40 ? 2000 + value : 1900 + value;
                pos += 2;
                break;
            case 'M': if (!Digits(text, pos, 2, d.month)) return false; pos += 2; break;
            case 'D': if (!Digits(text, pos, 2, d.day)) return false; pos += 2; break;
            case 'J': if (!Digits(text, pos, 3, julian)) return false; pos += 3; break;
            case 'h': if (!Digits(text, pos, 2, t.hour)) return false; pos += 2; break;
            case 'm': if (!Digits(text, pos, 2, t.minute)) return false; pos += 2; break;
            case 's': if (!Digits(text, pos, 2, t.second)) return false; pos += 2; break;
            case 'p': {
                std::string_view marker = text.substr(pos, 2);
                if (marker != "AM" && marker != "PM" && marker != "am" && marker != "pm") return false;
                pm = marker[0] == 'P' || marker[0] == 'p';
                twelveHour = true;
                pos += 2;
                break;
            }
            default: {
                char expected = c == '~' ? separator : c;
                if (text[pos++] != expected) return false;
            }
        }
    }
    // Done after the loop because month lengths depend on the year. "24/060" leaves 60 - 31 = 29
    // days, so 29 February 2024; day 366 of a common year runs past month 12 and is refused.
    if (julian >= 0) {
        int days = julian;
        d.month = 1;
        while (d.month <= 12 && days > DaysInMonth(d.year, d.month)) days -= DaysInMonth(d.year, d.month++);
        d.day = days;
        if (julian == 0 || d.month > 12) return false;
    }
    if (twelveHour) {
        if (t.hour < 1 || t.hour > 12) return false;
        // 12 AM becomes 0 and 12 PM stays 12, since 12 % 12 is 0 before the 12 hours of PM are
        // added.
        t.hour = t.hour % 12 + (pm ? 12 : 0);
    }
    // Only the kind's own half is checked: the other one was never filled, and an all-zero Date
    // would fail.
    return kind == FieldKind::Date ? Valid(d) : Valid(t);
}

std::string StoredDate(const Date& d) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}
std::string StoredTime(const Time& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return text;
}

// "YYYY-MM-DD HH:MM:SS.ffffff" or "YYYY-MM-DD-HH.MM.SS.ffffff"; fraction of 1..6 digits.
bool ParseTimestamp(std::string_view s, Date& d, Time& t, std::string& fraction) {
    if (s.size() < 19 || !ParseStoredDate(s.substr(0, 10), d)) return false;
    if (s[10] != ' ' && s[10] != '-') return false;
    if (!ParseStoredTime(s.substr(11, 8), t)) return false;
    fraction = "000000";
    if (s.size() == 19) return true;
    // The fraction is optional, but a period without digits (length 20) is refused, as are more
    // than six digits.
    if (s[19] != '.' || s.size() > 26 || s.size() == 20) return false;
    for (size_t i = 20; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        // Digits overwrite the zeros from the left, so ".5" becomes "500000".
        fraction[i - 20] = s[i];
    }
    return true;
}

}  // namespace

// A timestamp is 10 + 1 + 8 + 1 + 6 = 26 characters.
uint16_t DateTimeLength(FieldKind kind, const DateTimeOptions& options) {
    if (kind == FieldKind::Timestamp) return 26;
    return static_cast<uint16_t>(LayoutLength(Layout(kind, options)));
}

// Reads only the stored forms and their accepted variants, never a host format; `stored` is left
// untouched on failure.
bool NormalizeDateTime(FieldKind kind, std::string_view text, std::string& stored) {
    Date d;
    Time t;
    if (kind == FieldKind::Date) {
        if (!ParseStoredDate(text, d)) return false;
        stored = StoredDate(d);
        return true;
    }
    if (kind == FieldKind::Time) {
        if (!ParseStoredTime(text, t)) return false;
        stored = StoredTime(t);
        return true;
    }
    std::string fraction;
    if (!ParseTimestamp(text, d, t, fraction)) return false;
    stored = StoredDate(d) + " " + StoredTime(t) + "." + fraction;
    return true;
}

// Fails when `stored` is not a valid stored form, or when a two-digit year cannot show its year.
bool FormatDateTime(FieldKind kind, std::string_view stored, const DateTimeOptions& options,
                    std::string& text) {
    Date d;
    Time t;
    if (kind == FieldKind::Timestamp) {
        std::string fraction;
        if (!ParseTimestamp(stored, d, t, fraction)) return false;
        std::string time = StoredTime(t);
        // StoredTime always gives HH:MM:SS for a checked time, so the colons are at 2 and 5.
        time[2] = time[5] = '.';
        text = StoredDate(d) + "-" + time + "." + fraction;
        return true;
    }
    if (kind == FieldKind::Date ? !ParseStoredDate(stored, d) : !ParseStoredTime(stored, t)) return false;
    return Format(Layout(kind, options), options, kind, d, t, text);
}

bool ParseDateTime(FieldKind kind, std::string_view text, const DateTimeOptions& options,
                   std::string& stored) {
    if (kind == FieldKind::Timestamp) return NormalizeDateTime(kind, text, stored);
    Date d;
    Time t;
    if (!Parse(Layout(kind, options), options, kind, text, d, t)) return false;
    stored = kind == FieldKind::Date ? StoredDate(d) : StoredTime(t);
    return true;
}

}  // namespace vxfrpcs::hostdb
