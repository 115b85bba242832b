// The xlsx reader: the sheet is found through the workbook and its relationships, its cells are
// read with the shared strings and the cell styles that say which numbers are dates and times.
#include "workbook_reader.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <expat.h>
#include <functional>
#include <map>
#include <minizip/unzip.h>

namespace vxfr {
namespace {

// A part larger than this is refused instead of inflated: a workbook whose parts expand without
// bound must not take the machine's memory.
constexpr size_t kMaxPartBytes = size_t{1} << 30;

// Reads one worksheet out of a ZIP package and hands its rows to a caller's sink while the sheet
// is still being inflated. The workbook, relationships, shared strings and styles are read whole
// first, because cells refer to strings and styles by index. The sheet's part then goes piece by
// piece from Package through XmlParser into SheetReader, which builds a row and calls the sink at
// the row's end. One error string runs through the steps: empty means no failure so far, and a
// reason put there stops the reading.
class Package {
public:
    // A file that cannot be opened as a ZIP leaves a null handle, so Opened() has to be asked
    // before the first Read or Stream.
    explicit Package(const std::string& path) : zip_(unzOpen64(path.c_str())) {}
    ~Package() {
        if (zip_) unzClose(zip_);
    }
    // The destructor closes the handle, so a copy would close it a second time.
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;
    bool Opened() const { return zip_ != nullptr; }

    // The part's bytes; false when it is not in the package (error empty) or cannot be read.
    bool Read(const std::string& name, std::string& out, std::string& error) {
        out.clear();
        return Stream(name, [&](const char* bytes, size_t size, std::string& why) {
            // Tested before the append, on inflated bytes, so `out` never grows past the limit
            // whatever size the package declares for the part.
            if (out.size() + size > kMaxPartBytes) {
                why = "the workbook's part " + name + " is larger than 1 GiB";
                return false;
            }
            out.append(bytes, size);
            return true;
        }, error);
    }

    // The part's bytes piece by piece as they inflate; false when it is not in the package
    // (error empty), cannot be read, or `take` said false.
    bool Stream(const std::string& name,
                const std::function<bool(const char*, size_t, std::string&)>& take, std::string& error) {
        // The 1 asks for a case-sensitive match. Returning with `error` untouched is how a caller
        // tells an absent part, which may be allowed, from an unreadable one.
        if (unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK) return false;
        if (unzOpenCurrentFile(zip_) != UNZ_OK) {
            error = "the workbook's part " + name + " cannot be read";
            return false;
        }
        char buffer[65536];
        int got = 0;
        while ((got = unzReadCurrentFile(zip_, buffer, sizeof buffer)) > 0)
            if (!take(buffer, static_cast<size_t>(got), error)) break;
        // A damaged package shows here, as a read error or a failed check of the part's CRC.
        if ((unzCloseCurrentFile(zip_) != UNZ_OK || got < 0) && error.empty())
            error = "the workbook's part " + name + " is damaged";
        // The result rests on `error` alone, so it must be empty on entry. The test above for an
        // empty `error` keeps a reason given by `take` from being replaced by the damage message.
        return error.empty();
    }

private:
    unzFile zip_;
};

// Element and attribute names without their namespace prefix.
const char* Local(const char* name) {
    // The last colon ends the prefix: "x:row" gives "row" and "r:id" gives "id", whichever prefix
    // the producer of the workbook chose.
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

const char* Attribute(const char** attributes, const char* name) {
    // Expat passes names and values alternately and ends the array with a null, hence the step of
    // two. The pointer returned belongs to expat and holds only during the callback, so callers
    // copy what they keep.
    for (size_t i = 0; attributes[i]; i += 2)
        if (std::strcmp(Local(attributes[i]), name) == 0) return attributes[i + 1];
    return nullptr;
}

// What a parse calls back into. A handler left empty is skipped. The parser keeps a pointer to
// this struct, so it has to outlive the parser.
struct XmlHandlers {
    std::function<void(const char* element, const char** attributes)> start;
    std::function<void(const char* element)> end;
    std::function<void(const char* text, int length)> text;
};

// An expat parser fed piece by piece.
class XmlParser {
public:
    // Naming the encoding here overrides the one the XML declares. The part's name is kept for
    // error messages alone.
    XmlParser(XmlHandlers& handlers, std::string part) : parser_(XML_ParserCreate("UTF-8")), part_(std::move(part)) {
        XML_SetUserData(parser_, &handlers);
        XML_SetElementHandler(
            parser_,
            [](void* data, const XML_Char* element, const XML_Char** attributes) {
                auto* h = static_cast<XmlHandlers*>(data);
                if (h->start) h->start(Local(element), attributes);
            },
            [](void* data, const XML_Char* element) {
                auto* h = static_cast<XmlHandlers*>(data);
                if (h->end) h->end(Local(element));
            });
        XML_SetCharacterDataHandler(parser_, [](void* data, const XML_Char* text, int length) {
            auto* h = static_cast<XmlHandlers*>(data);
            if (h->text) h->text(text, length);
        });
    }
    ~XmlParser() { XML_ParserFree(parser_); }
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    // The size must fit an int: pieces from Stream are at most 64 KiB and whole parts at most 1
    // GiB, below the 2 GiB limit. An element left open at the end of the input is reported only
    // once `last` is true.
    bool Feed(const char* bytes, size_t size, bool last, std::string& error) {
        if (XML_Parse(parser_, bytes, static_cast<int>(size), last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK)
            return true;
        error = "the workbook's part " + part_ + " is not well-formed XML (line " +
                std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " +
                XML_ErrorString(XML_GetErrorCode(parser_)) + ")";
        return false;
    }

private:
    XML_Parser parser_;
    std::string part_;
};

// Handlers run as the text is parsed, so they may have collected data already when this returns
// false. That data is incomplete and callers go by the error.
bool ParseXml(const std::string& xml, XmlHandlers& handlers, const std::string& part, std::string& error) {
    XmlParser parser(handlers, part);
    return parser.Feed(xml.data(), xml.size(), true, error);
}

// Text of the form _xHHHH_ stands for the character U+HHHH (how a workbook keeps control
// characters); _x005F_ is the underscore that keeps a literal "_xHHHH_" from being read so.
std::string Unescape(const std::string& text) {
    if (text.find("_x") == std::string::npos) return text;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape is exactly seven characters, and the pointer check demands that all four in
        // the middle are hex digits. For "_x005F_x0041_" the first seven give "_" and the scan
        // resumes after them, so "x0041_" is copied as text and the result is the literal
        // "_x0041_".
        unsigned code = 0;
        if (text.compare(i, 2, "_x") == 0 && i + 6 < text.size() && text[i + 6] == '_' &&
            std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16).ptr == text.data() + i + 6) {
            // The code is written as UTF-8 of one, two or three bytes; four hex digits never need
            // a fourth. 00E9 gives C3 A9 and 20AC gives E2 82 AC.
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                out += static_cast<char>(0xC0 | code >> 6);
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | code >> 12);
                out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
            i += 6;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The path of the sheet's part, through the workbook's list of sheets and its relationships.
bool FindSheetPart(Package& package, const std::string& wanted, std::string& name, std::string& part,
                   bool& date1904, std::string& error) {
    std::string xml;
    if (!package.Read("xl/workbook.xml", xml, error)) {
        // An empty error means the part is absent, which gets its own wording; a read failure
        // keeps the reason it came with.
        if (error.empty()) error = "the file is not an xlsx workbook (it has no xl/workbook.xml)";
        return false;
    }
    std::vector<std::pair<std::string, std::string>> sheets;  // name, relationship id
    date1904 = false;
    XmlHandlers workbook;
    workbook.start = [&](const char* element, const char** attributes) {
        if (std::strcmp(element, "sheet") == 0) {
            const char* sheetName = Attribute(attributes, "name");
            const char* id = Attribute(attributes, "id");
            // The id is the relationship's (r:id), not sheetId: Attribute compares whole local
            // names, so "sheetId" does not match "id".
            if (sheetName && id) sheets.emplace_back(sheetName, id);
        } else if (std::strcmp(element, "workbookPr") == 0) {
            const char* flag = Attribute(attributes, "date1904");
            date1904 = flag && (std::strcmp(flag, "1") == 0 || std::strcmp(flag, "true") == 0);
        }
    };
    if (!ParseXml(xml, workbook, "xl/workbook.xml", error)) return false;
    std::string id;
    // Sheets stand in the order of the workbook part, so with no name asked for the first one
    // listed is taken. A name must match exactly, case included.
    for (const auto& [sheetName, sheetId] : sheets) {
        if (wanted.empty() || sheetName == wanted) {
            name = sheetName;
            id = sheetId;
            break;
        }
    }
    if (id.empty()) {
        std::string known;
        for (const auto& sheet : sheets) known += (known.empty() ? "" : ", ") + sheet.first;
        error = wanted.empty() ? "the workbook has no sheet"
                               : "the workbook has no sheet " + wanted + " (its sheets: " + known + ")";
        return false;
    }
    if (!package.Read("xl/_rels/workbook.xml.rels", xml, error)) {
        if (error.empty()) error = "the workbook has no xl/_rels/workbook.xml.rels";
        return false;
    }
    XmlHandlers relationships;
    // A target with a leading slash counts from the package's root, any other from xl/:
    // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" give the same part name. `part` must
    // be empty on entry, since that is how a missing relationship is noticed below.
    relationships.start = [&](const char* element, const char** attributes) {
        const char* relationId = Attribute(attributes, "Id");
        const char* target = Attribute(attributes, "Target");
        if (std::strcmp(element, "Relationship") == 0 && relationId && target && id == relationId)
            part = target[0] == '/' ? std::string(target + 1) : "xl/" + std::string(target);
    };
    if (!ParseXml(xml, relationships, "xl/_rels/workbook.xml.rels", error)) return false;
    if (part.empty()) error = "the workbook does not say where sheet " + name + " is";
    return error.empty();
}

// The strings by index, in the order of their si elements. A workbook without this part is no
// error: the list stays empty, and a cell that names a shared string is refused later in Finish.
std::vector<std::string> SharedStrings(Package& package, std::string& error) {
    std::vector<std::string> strings;
    std::string xml;
    if (!package.Read("xl/sharedStrings.xml", xml, error)) return strings;
    bool inText = false, inPhonetic = false;
    std::string current;
    XmlHandlers handlers;
    // One string may be split into several formatted runs, each with its own t, so `current` is
    // cleared at si and the runs add up. Phonetic hints (rPh) carry t elements too and are kept
    // out.
    handlers.start = [&](const char* element, const char**) {
        if (std::strcmp(element, "si") == 0) current.clear();
        else if (std::strcmp(element, "rPh") == 0) inPhonetic = true;
        else if (std::strcmp(element, "t") == 0) inText = !inPhonetic;
    };
    handlers.end = [&](const char* element) {
        // An empty si is pushed as well, or the indexes after it would shift. Unescaping waits for
        // the end because an escape may arrive in pieces.
        if (std::strcmp(element, "si") == 0) strings.push_back(Unescape(current));
        else if (std::strcmp(element, "rPh") == 0) inPhonetic = false;
        else if (std::strcmp(element, "t") == 0) inText = false;
    };
    handlers.text = [&](const char* text, int length) {
        if (inText) current.append(text, static_cast<size_t>(length));
    };
    ParseXml(xml, handlers, "xl/sharedStrings.xml", error);
    return strings;
}

// Which parts of a date serial a cell style shows. None marks a plain number; the others choose
// the cell's kind and how strictly SerialToIso takes the serial.
enum class DateParts { None, Date, Time, Both };

// What a number format shows of a date: its letters outside quotes, brackets and escapes.
DateParts PartsOfFormat(const std::string& code) {
    bool date = false, time = false, quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        // Setting this bit lowercases an ASCII letter, so "YYYY" and "yyyy" read alike.
        char c = static_cast<char>(code[i] | 0x20);
        if (code[i] == '"') quoted = !quoted;
        if (quoted || code[i] == '"') continue;
        // Each of these three takes the next character as a literal, a width or a fill, so that
        // character is skipped: the d in "\d" does not make a date.
        if (code[i] == '\\' || code[i] == '_' || code[i] == '*') {
            ++i;
            continue;
        }
        if (code[i] == '[') {
            size_t close = code.find(']', i);
            // Brackets also hold colours and locales, whose letters must not count: the d of
            // "[Red]" is passed over. Without a closing bracket the scan ends here.
            std::string inside = code.substr(i + 1, close == std::string::npos ? 0 : close - i - 1);
            // Elapsed hours, minutes and seconds ([h]:mm) are durations, shown as times.
            if (!inside.empty() && std::strchr("hHmMsS", inside[0])) time = true;
            i = close == std::string::npos ? code.size() : close;
            continue;
        }
        // The letter m is left out because it may mean month or minute; its neighbours decide.
        // "yyyy-mm-dd" gives Date, "hh:mm" gives Time, and the two together give Both.
        if (c == 'y' || c == 'd') date = true;
        if (c == 'h' || c == 's') time = true;
    }
    return date && time ? DateParts::Both : date ? DateParts::Date : time ? DateParts::Time : DateParts::None;
}

// The date parts of each cell style, by its index.
std::vector<DateParts> StyleDateParts(Package& package, std::string& error) {
    std::vector<DateParts> styles;
    std::string xml;
    if (!package.Read("xl/styles.xml", xml, error)) return styles;
    // Custom format codes by their number. The styles part lists numFmts ahead of cellXfs, so the
    // map is filled by the time a cell style looks a number up.
    std::map<int, std::string> formats;
    // Only the xf elements inside cellXfs are what a cell's style index counts. cellStyleXfs holds
    // xf elements too, and taking those in would shift each index.
    bool inCellStyles = false;
    XmlHandlers handlers;
    handlers.start = [&](const char* element, const char** attributes) {
        if (std::strcmp(element, "numFmt") == 0) {
            const char* id = Attribute(attributes, "numFmtId");
            const char* code = Attribute(attributes, "formatCode");
            if (id && code) formats[std::atoi(id)] = code;
        } else if (std::strcmp(element, "cellXfs") == 0) {
            inCellStyles = true;
        } else if (inCellStyles && std::strcmp(element, "xf") == 0) {
            const char* id = Attribute(attributes, "numFmtId");
            // Each xf pushes exactly one entry, None included, to keep the list in step with the
            // indexes. Built-in numbers are tested ahead of the custom formats.
            int number = id ? std::atoi(id) : 0;
            // The built-in formats that show dates and times.
            if ((number >= 14 && number <= 17) || number == 22) styles.push_back(number == 22 ? DateParts::Both : DateParts::Date);
            else if ((number >= 18 && number <= 21) || (number >= 45 && number <= 47)) styles.push_back(DateParts::Time);
            else if (formats.count(number)) styles.push_back(PartsOfFormat(formats[number]));
            else styles.push_back(DateParts::None);
        }
    };
    handlers.end = [&](const char* element) {
        if (std::strcmp(element, "cellXfs") == 0) inCellStyles = false;
    };
    ParseXml(xml, handlers, "xl/styles.xml", error);
    return styles;
}

// The civil date of a day count from 1970-01-01 (Howard Hinnant's algorithm).
void CivilFromDays(long long days, int& year, unsigned& month, unsigned& day) {
    // Days are shifted to count from 0000-03-01 and split into eras of 400 years, 146097 days
    // each. Years that start in March put the leap day last, so month lengths follow one formula.
    // Day 0 becomes 719468: era 4, year 369 of the era, day 306 of that year, which is month index
    // 10, hence January, and with the year raised by one 1970-01-01.
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    auto doe = static_cast<unsigned>(days - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    auto doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// A date serial as ISO text; false for a serial that is no day (before the first, the 1900
// system's 29 February 1900 that never was, past 9999-12-31).
bool SerialToIso(double serial, DateParts parts, bool date1904, std::string& text) {
    // Written as a negation so that a NaN is turned away as well as a negative serial.
    if (!(serial >= 0) || serial > 2958466.0) return false;
    // Milliseconds are what a workbook's times keep; a finer double is rounding noise.
    auto millis = static_cast<long long>(std::llround(serial * 86400000.0));
    // Split after the rounding, so that a carry reaches the day. A serial of 0.333333333333 rounds
    // to 28800000 ms and reads 08:00:00 instead of 07:59:59.
    long long days = millis / 86400000, ofDay = millis % 86400000;
    char buffer[48];
    std::string date, time;
    if (parts != DateParts::Time) {
        if (!date1904 && days == 60) return false;
        if (!date1904 && days == 0) return false;
        // 1900 system: 1 is 1900-01-01, and every day after the false leap day counts one less.
        long long fromEpoch = date1904 ? days - 24107 : days - (days > 60 ? 25569 : 25568);
        int year = 0;
        unsigned month = 0, day = 0;
        // In the 1900 system serial 45292 arrives as 19723 and becomes 2024-01-01. In the 1904
        // system serial 0 is a valid day: it arrives as -24107 and becomes 1904-01-01.
        CivilFromDays(fromEpoch, year, month, day);
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", year, month, day);
        date = buffer;
    } else if (days != 0) {
        return false;  // a time of more than a day
    }
    if (parts != DateParts::Date) {
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", ofDay / 3600000, ofDay / 60000 % 60,
                      ofDay / 1000 % 60);
        time = buffer;
        // A time alone shows milliseconds only when it has some, a timestamp always: 0.5 as a time
        // is 12:00:00, while 45292.5 as a timestamp is 2024-01-01 12:00:00.000.
        if (ofDay % 1000 != 0 || parts == DateParts::Both) {
            std::snprintf(buffer, sizeof buffer, ".%03lld", ofDay % 1000);
            time += buffer;
        }
    } else if (ofDay != 0) {
        // Refused rather than cut off, as dropping the time would lose data unnoticed.
        return false;  // a date cell that holds a time of day as well
    }
    text = date.empty() ? time : time.empty() ? date : date + " " + time;
    return true;
}

// The shortest decimal text that reads back as `value`, without an exponent.
std::string ShortestDecimal(double value) {
    // Large enough for any finite double in fixed notation: the largest has 309 digits, and the
    // smallest need fewer than 330 characters with their leading zeros. The conversion's error
    // code therefore needs no check.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// Builds rows from the sheet's XML events. Start resets the state of a row or cell, Text collects,
// and End finishes the cell or passes the row to the sink. The sink, the tables and the error
// string are held by reference and must outlive the reader.
struct SheetReader {
    SheetReader(const WorkbookRowSink& sink_, const std::vector<std::string>& strings_,
                const std::vector<DateParts>& styles_, bool date1904_, std::string& error_)
        : sink(sink_), strings(strings_), styles(styles_), date1904(date1904_), error(error_) {}
    const WorkbookRowSink& sink;
    const std::vector<std::string>& strings;
    const std::vector<DateParts>& styles;
    bool date1904;
    std::string& error;

    WorkbookCell cell;
    // Indexed by column: column 1 is at index 0, and gaps are filled with cells that carry just a
    // reference.
    std::vector<WorkbookCell> cells;  // of the row being read
    std::string type, value, inlineText;
    size_t style = 0, row = 0, column = 0;
    bool inValue = false, inInlineText = false;

    void Start(const char* element, const char** attributes) {
        if (std::strcmp(element, "row") == 0) {
            const char* r = Attribute(attributes, "r");
            // The r attribute is optional for rows and cells; without it the position follows the
            // one before. A cell without r after C5 is taken as column 4, D5.
            row = r ? static_cast<size_t>(std::atol(r)) : row + 1;
            column = 0;
            cells.clear();
        } else if (std::strcmp(element, "c") == 0) {
            const char* r = Attribute(attributes, "r");
            const char* t = Attribute(attributes, "t");
            const char* s = Attribute(attributes, "s");
            column = r ? ColumnOf(r) : column + 1;
            cell = WorkbookCell{};
            // Rebuilt from the counters instead of copied from r, so that a cell without r still
            // has a reference for error messages.
            cell.reference = ColumnLetters(column) + std::to_string(row);
            type = t ? t : "n";
            // No s attribute means style 0, the first entry of cellXfs.
            style = s ? static_cast<size_t>(std::atol(s)) : 0;
            value.clear();
            inlineText.clear();
        } else if (std::strcmp(element, "v") == 0) {
            inValue = true;
        } else if (std::strcmp(element, "t") == 0) {
            inInlineText = true;
        }
    }
    void End(const char* element) {
        // A row goes out only if it has a stored cell and nothing has failed. Blank rows are not
        // reported; the sink sees them as a jump in the row number.
        if (std::strcmp(element, "v") == 0) inValue = false;
        else if (std::strcmp(element, "t") == 0) inInlineText = false;
        else if (std::strcmp(element, "c") == 0) Finish();
        else if (std::strcmp(element, "row") == 0 && error.empty() && !cells.empty()) sink(row, cells, error);
    }
    void Text(const char* text, int length) {
        // Expat may deliver one text in several calls, so the pieces are appended and interpreted
        // only in Finish.
        if (inValue) value.append(text, static_cast<size_t>(length));
        else if (inInlineText) inlineText.append(text, static_cast<size_t>(length));
    }

    static size_t ColumnOf(const char* reference) {
        // Reads the letters as base 26 with digits 1 to 26: in "AB12", A gives 1 and B gives 1 *
        // 26 + 2 = 28. Without a leading capital letter the result is 0, and Finish skips the
        // cell.
        size_t column = 0;
        for (; *reference >= 'A' && *reference <= 'Z'; ++reference) column = column * 26 + static_cast<size_t>(*reference - 'A' + 1);
        return column;
    }

    void Finish() {
        // After a failure expat still reports the rest of the piece it was given; this check keeps
        // the first error from being overwritten by later cells.
        if (!error.empty() || row == 0 || column == 0) return;
        if (type == "s") {
            size_t index = static_cast<size_t>(std::atol(value.c_str()));
            // The empty test matters because atol turns "" into 0, which would pick the first
            // string. A negative index becomes a huge size_t and fails the range test.
            if (value.empty() || index >= strings.size()) {
                error = "cell " + cell.reference + " names a shared string the workbook lacks";
                return;
            }
            cell.kind = WorkbookCell::Kind::Text;
            cell.value = strings[index];
        } else if (type == "inlineStr") {
            cell.kind = WorkbookCell::Kind::Text;
            cell.value = Unescape(inlineText);
        } else if (type == "str") {
            cell.kind = WorkbookCell::Kind::Text;  // a formula's text result
            cell.value = Unescape(value);
        } else if (type == "b") {
            cell.kind = WorkbookCell::Kind::Boolean;
            cell.value = value == "1" ? "TRUE" : "FALSE";
        } else if (type == "e") {
            cell.kind = WorkbookCell::Kind::Error;
            cell.value = value;
        } else if (!value.empty()) {
            // Types not named above are read as numbers, "n" among them. The whole value must be
            // consumed, so "12abc" is refused, and so are the infinity and NaN spellings
            // from_chars accepts. The parse does not depend on the locale.
            double number = 0;
            auto parsed = std::from_chars(value.data(), value.data() + value.size(), number);
            if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() || !std::isfinite(number)) {
                error = "cell " + cell.reference + " holds " + value + ", which is not a number";
                return;
            }
            // A style index beyond the list, as when the workbook has no styles part, leaves the
            // value a plain number.
            DateParts parts = style < styles.size() ? styles[style] : DateParts::None;
            if (parts == DateParts::None) {
                cell.kind = WorkbookCell::Kind::Number;
                cell.value = ShortestDecimal(number);
            } else {
                cell.kind = parts == DateParts::Date ? WorkbookCell::Kind::Date
                            : parts == DateParts::Time ? WorkbookCell::Kind::Time
                                                       : WorkbookCell::Kind::Timestamp;
                if (!SerialToIso(number, parts, date1904, cell.value)) {
                    error = "cell " + cell.reference + " holds " + value + ", which is no date or time a host field holds";
                    return;
                }
            }
        }
        // A cell left Empty is not stored, so it neither lengthens the row nor makes the row count
        // as filled.
        if (cell.kind == WorkbookCell::Kind::Empty) return;
        if (cells.size() < column) {
            // With A stored and D arriving, the size goes from 1 to 4 and B and C get their
            // references here; D's slot is filled below. If a column comes twice in a row, the
            // later cell replaces the earlier.
            size_t from = cells.size();
            cells.resize(column);
            for (size_t c = from; c + 1 < column; ++c) cells[c].reference = ColumnLetters(c + 1) + std::to_string(row);
        }
        cells[column - 1] = cell;
    }
};

}  // namespace

// The inverse of ColumnOf. Taking one off before each division makes up for the missing zero
// digit: 28 gives B, then 27 / 26 = 1 gives A, so "AB", while 26 stays "Z". Column 0 gives an
// empty text.
std::string ColumnLetters(size_t column) {
    std::string letters;
    for (; column > 0; column = (column - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return letters;
}

// Rows reach the sink while the sheet is still being read, so a false result can come after rows
// were delivered; the caller has to be ready to discard them. `name` receives the sheet found,
// which matters when `sheetName` is empty.
bool ReadWorkbookSheet(const std::string& path, const std::string& sheetName, std::string& name,
                       const WorkbookRowSink& sink, std::string& error) {
    error.clear();
    Package package(path);
    if (!package.Opened()) {
        error = "'" + path + "' is not an xlsx workbook (not a ZIP package)";
        return false;
    }
    std::string part;
    bool date1904 = false;
    if (!FindSheetPart(package, sheetName, name, part, date1904, error)) return false;
    std::vector<std::string> strings = SharedStrings(package, error);
    // The error is tested, not the list, because an empty list is a normal result. The same holds
    // for the styles.
    if (!error.empty()) return false;
    std::vector<DateParts> styles = StyleDateParts(package, error);
    if (!error.empty()) return false;
    // The reader shares `error` with the stream below, and this is how a bad cell or a refusing
    // sink brings the reading to a halt.
    SheetReader reader(sink, strings, styles, date1904, error);
    XmlHandlers handlers;
    handlers.start = [&](const char* element, const char** attributes) { reader.Start(element, attributes); };
    handlers.end = [&](const char* element) { reader.End(element); };
    handlers.text = [&](const char* text, int length) { reader.Text(text, length); };
    XmlParser parser(handlers, part);
    // Kept apart from `error`: a malformed piece stops the stream with `error` still empty, and
    // the XML message is moved over at the end.
    std::string parseError;
    bool found = package.Stream(part, [&](const char* bytes, size_t size, std::string& why) {
        // The handlers cannot stop expat themselves, so `error` is looked at after each piece; up
        // to 64 KiB may be parsed after the cell that failed.
        if (!parser.Feed(bytes, size, false, parseError)) return false;
        why = error;  // a reason of the sink's or of a cell's stops the reading
        return why.empty();
    }, error);
    if (!found && error.empty()) error = "the workbook lacks its sheet's part " + part;
    // The closing call makes expat report a sheet that ends with elements still open. It is
    // skipped after a failure, where the first reason should stand.
    if (error.empty() && parseError.empty()) parser.Feed(nullptr, 0, true, parseError);
    if (error.empty()) error = parseError;
    return error.empty();
}

}  // namespace vxfr
