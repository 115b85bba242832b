// The PC file description file: its name beside the PC data file, the writer of a receive and
// the reader of a send. The reader takes only the PC file type, the five options and the names.
#include "fields/description_file.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/host.h"
#include "core/host_memory.h"
#include "core/message_ids.h"
#include "fields/field_list.h"
#include "fields/pc_encoding.h"
#include "fields/text_utilities.h"
#include "link/pc_file_types.h"
#include "link/report.h"

namespace vxfrpcs {
namespace {

inline constexpr uint16_t kFileMode = 11;
inline constexpr uint16_t kFileOptionSetting = 176;
inline constexpr uint16_t kCannotLoad = 4411;
inline constexpr uint16_t kNotEnabled = 4412;
inline constexpr uint16_t kBadFileType = 4417;
inline constexpr uint16_t kNoHeader = 4419;
inline constexpr uint16_t kFieldBeforeType = 4420;
inline constexpr uint16_t kNoFields = 4421;
inline constexpr uint16_t kFieldKeywordTwice = 4422;
inline constexpr uint16_t kOptionsNotAtStart = 4423;
inline constexpr uint16_t kBadTimeFormat = 4424;
inline constexpr uint16_t kBadTimeSeparator = 4425;
inline constexpr uint16_t kBadDateFormat = 4426;
inline constexpr uint16_t kBadDateSeparator = 4427;
inline constexpr uint16_t kBadDecimalSeparator = 4428;
inline constexpr uint16_t kSecondFileType = 4429;
inline constexpr uint16_t kSecondHeader = 4430;
inline constexpr uint16_t kSecondOptions = 4431;
inline constexpr uint16_t kLineNotReadable = 4434;

uint16_t FileOption(TransferClient& client) {
    return static_cast<uint16_t>(Host().StateGetNumber(client.hState, kFileOptionSetting));
}

// Appends `text` to the full name; false when it would not fit.
bool AppendName(char* fullName, size_t& used, std::string_view text) {
    if (used + text.size() >= kDescriptionFullNameSize) return false;
    std::memcpy(fullName + used, text.data(), text.size());
    used += text.size();
    fullName[used] = '\0';
    return true;
}

// A code the file holds, read by TEXTTONUMERIC (8 bits, unsigned); -1 when it refuses.
int16_t ReadCode(std::string_view text) {
    char number[512];
    size_t length = text.size() < sizeof number - 1 ? text.size() : sizeof number - 1;
    text.copy(number, length);
    number[length] = '\0';
    uint32_t code = 0;
    if (TEXTTONUMERIC(8, 0, number, &code) != kNumberOk) return -1;
    return static_cast<int16_t>(static_cast<uint8_t>(code));
}

// The value of a code the file holds through the map; -1 when the reading or the map refuses.
int16_t CodeValue(TypeMapTable map, std::string_view text) {
    const int16_t code = ReadCode(text);
    return code < 0 ? int16_t{-1} : MapCodeToValue(map, static_cast<uint8_t>(code));
}

// The field codes of the "PCFL" lines for the receive's type: null for a number no type has.
TypeMapTable FieldCodeMap(const TransferClient& client) {
    const PcFileType* type = FindPcFileType(client.receiveFileType);
    if (type == nullptr) return nullptr;
    switch (type->layout) {
    case PcFileLayout::kLines: return client.typedFieldCodes != 0 ? TypedTextFieldTypeMap : TextFieldTypeMap;
    case PcFileLayout::kPcRecords: return FixedFieldTypeMap;
    case PcFileLayout::kHostRecords: return RawFieldTypeMap;
    }
    return nullptr;
}

// The reading of one file: its lines and what came so far.
struct Reader {
    TransferClient& client;
    const char* fullName;
    char* names;
    size_t namesUsed = 0;
    bool fileType = false;
    bool options = false;
    bool fields = false;
    unsigned lineNumber = 0;

    uint16_t Fail(uint16_t messageId) {
        ReportMessageText(client, messageId, client.hwndFrame, fullName);
        return 0;
    }

    // A line the reader cannot hold: the file, the line and why.
    uint16_t FailLine(const char* reason) {
        char text[kDescriptionFullNameSize + 192];
        std::snprintf(text, sizeof text, "%s, line %u: %s", fullName, lineNumber, reason);
        ReportMessageText(client, kLineNotReadable, client.hwndFrame, text);
        return 0;
    }

    uint16_t FieldLine(std::string_view line) {
        if (!fileType) return Fail(kFieldBeforeType);
        if (line.find("PCFL", line.find("PCFL") + 4) != std::string_view::npos) {
            return Fail(kFieldKeywordTwice);
        }
        // The name stands between the line's first blank and the next one; what follows (the
        // code and the length, as a receive writes them) is not read: the host describes the
        // fields. A line without a name would leave its column to the next field's name.
        size_t first = line.find(' ');
        size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (second == std::string_view::npos || second == first + 1) {
            return FailLine("a field line names its field after the first blank: PCFL NAME CODE LENGTH");
        }
        fields = true;
        std::string_view name = line.substr(first + 1, second - first - 1);
        // The names go to the replace statement as one list separated by commas.
        if (name.find(',') != std::string_view::npos) return FailLine("a field name holds a comma");
        size_t comma = namesUsed > 0 ? 1 : 0;
        // A list longer than the caller's area would lose names: the file is refused.
        if (namesUsed + comma + name.size() >= kDescriptionNamesSize) return Fail(kCannotLoad);
        if (comma) names[namesUsed++] = ',';
        std::memcpy(names + namesUsed, name.data(), name.size());
        namesUsed += name.size();
        names[namesUsed] = '\0';
        return 1;
    }

    uint16_t FileTypeLine(std::string_view line) {
        if (fileType) return Fail(kSecondFileType);
        fileType = true;
        size_t blank = line.find(' ');
        int16_t value = -1;
        if (blank != std::string_view::npos) {
            std::string_view rest = line.substr(blank + 1);
            const int16_t code = ReadCode(rest.substr(0, rest.find(' ')));
            value = code < 0 ? int16_t{-1} : TypeOfDescriptionCode(static_cast<uint8_t>(code));
        }
        client.sendFileType = static_cast<uint16_t>(value);
        return value < 0 ? Fail(kBadFileType) : 1;
    }

    uint16_t OptionsLine(std::string_view line) {
        if (options) return Fail(kSecondOptions);
        options = true;
        if (line.substr(0, 4) != "PCFO") return Fail(kOptionsNotAtStart);
        size_t blank = line.find(' ');
        if (blank == std::string_view::npos) return 1;
        std::string_view items = line.substr(blank + 1);
        auto item = [&](size_t at, size_t count) {
            return at < items.size() ? items.substr(at, count) : std::string_view();
        };
        auto take = [&](uint16_t& field, TypeMapTable map, std::string_view text) {
            field = static_cast<uint16_t>(CodeValue(map, text));
            return field != 0xFFFF;
        };
        if (!take(client.timeFormat, TimeFormatMap, item(0, 1))) return Fail(kBadTimeFormat);
        if (!take(client.timeSeparator, TimeSeparatorMap, item(2, 1))) {
            return Fail(kBadTimeSeparator);
        }
        size_t dateLength = item(5, 1) == "," ? 1 : 2;
        std::string_view date = item(4, dateLength);
        if (!take(client.dateFormat, DateFormatMap, date)) return Fail(kBadDateFormat);
        size_t next = 4 + dateLength + 1;
        if (!take(client.dateSeparator, DateSeparatorMap, item(next, 1))) {
            return Fail(kBadDateSeparator);
        }
        std::string_view decimal = item(next + 2, 1);
        if (!take(client.decimalSeparator, DecimalSeparatorMap, decimal) && decimal != "*") {
            return Fail(kBadDecimalSeparator);
        }
        return 1;
    }

    // 1 to go on; 0 when the line ended the reading.
    uint16_t Line(std::string_view line) {
        if (line.find("PCFL") != std::string_view::npos) return FieldLine(line);
        if (line.find("PCFT") != std::string_view::npos) return FileTypeLine(line);
        if (line.find("PCFO") != std::string_view::npos) return OptionsLine(line);
        if (line.find("PCFDF") != std::string_view::npos) return Fail(kSecondHeader);
        return 1;
    }

    uint16_t Text(std::string_view text) {
        bool header = false;
        while (!text.empty()) {
            size_t end = text.find_first_of("\r\n");
            std::string_view line = text.substr(0, end);
            ++lineNumber;
            // Every line the writer puts ends with CR LF: a file that ends inside a line was cut.
            if (end == std::string_view::npos) {
                return FailLine("the file ends inside this line: end the line with a line end (CR LF), "
                                "or write the file again with a receive");
            }
            size_t next = end + 1;
            if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
            text = text.substr(next);
            if (line.empty()) continue;
            if (!header) {
                header = true;
                if (line.find("PCFDF") == std::string_view::npos) return Fail(kNoHeader);
            } else if (Line(line) == 0) {
                return 0;
            }
        }
        return fields ? 1 : Fail(kNoFields);
    }
};

}  // namespace

Handle OpenDescriptionFile(TransferClient& client, const char* name, char* fullName) {
    Handle context = Host().FileServiceOpen(0, client.hConnection);
    Handle file = Host().FileCreate(client.hConnection);
    fullName[0] = '\0';
    if (file == 0) {
        ReportMessage(client, kMessageNoMemory, FramePopup(client));
        return 0;
    }
    std::string_view given(name);
    size_t used = 0;
    bool fits = true;
    if (given.find_first_of("\\/:") != std::string_view::npos) {
        fits = AppendName(fullName, used, given);
    } else {
        char part[sizeof client.pcFileName] = {};
        Host().FileNameDirectory(context, client.pcFileName, part, sizeof part);
        fits = AppendName(fullName, used, part);
        if (given.substr(0, 2) == "*.") {
            Host().FileNameBase(context, client.pcFileName, part, sizeof part);
            fits = fits && AppendName(fullName, used, part) &&
                   AppendName(fullName, used, given.substr(1, 4));
        } else {
            fits = fits && AppendName(fullName, used, given);
        }
    }
    // A name cut to the area would name another file: it is refused instead.
    if (!fits) {
        ReportMessageText(client, kCannotLoad, client.hwndFrame, name);
        Host().FileDestroy(file);
        fullName[0] = '\0';
        return 0;
    }
    Host().FileSetName(file, fullName);
    return file;
}

void FormatFieldLine(TransferClient& client, const FieldDescription& field, char* line) {
    char name[kFieldNameSize] = {};
    std::memcpy(name, field.description + kFieldNameOffset, kFieldNameSize - 1);
    size_t length = strnlen(name, kFieldNameSize - 1);
    while (length > 0 && name[length - 1] == ' ') --length;
    name[length] = '\0';

    const bool text = IsTextType(client.receiveFileType);
    // A graphic field written as its characters is described as the character field it reads as.
    const bool graphicText = GraphicAsCharacters(client, field, text);
    const TypeMapTable codes = FieldCodeMap(client);
    const int16_t code = codes == nullptr ? int16_t{0}
                         : MapValueToCode(codes, graphicText ? uint16_t{kFieldCharacter} : FieldType(field));

    int16_t decimals = 0;
    unsigned byteLength = FieldByteLength(field, decimals);
    char lengthText[12];
    if (graphicText) {
        std::snprintf(lengthText, sizeof lengthText, "%u", byteLength / 2);
    } else if (decimals < 0 || !text) {
        std::snprintf(lengthText, sizeof lengthText, "%u", byteLength);
    } else if (decimals > 0) {
        std::snprintf(lengthText, sizeof lengthText, "%u/%u", byteLength + 2,
                      static_cast<unsigned>(static_cast<uint8_t>(decimals)));
    } else {
        std::snprintf(lengthText, sizeof lengthText, "%u", byteLength + 1);
    }
    std::snprintf(line, kFieldLineSize, "%s %s %d %s\r\n", "PCFL", name, code, lengthText);
}

void WriteDescriptionFile(TransferClient& client, const FieldDescription* fieldList) {
    uint16_t option = FileOption(client);
    char fullName[kDescriptionFullNameSize];
    Handle file = OpenDescriptionFile(client, client.receiveDescriptionName, fullName);
    if (file == 0) return;
    Host().FileSetTranslate(file, 0);
    Host().FileSetMode(file, kFileMode);
    Host().FileSetOption(file, option);
    if (Host().FileOpen(file) != 0) {
        char header[96];
        int fileType = DescriptionCodeOfType(client.receiveFileType);
        int timeFormat = MapValueToCode(TimeFormatMap, client.timeFormat);
        int timeSeparator = MapValueToCode(TimeSeparatorMap, client.timeSeparator);
        int dateFormat = MapValueToCode(DateFormatMap, client.dateFormat);
        int dateSeparator = MapValueToCode(DateSeparatorMap, client.dateSeparator);
        int decimal = MapValueToCode(DecimalSeparatorMap, client.decimalSeparator);
        int length = decimal < 0
            ? std::snprintf(header, sizeof header, "%s\r\n%s %d\r\n%s %d,%d,%d,%d,%s\r\n", "PCFDF",
                            "PCFT", fileType, "PCFO", timeFormat, timeSeparator, dateFormat,
                            dateSeparator, "*")
            : std::snprintf(header, sizeof header, "%s\r\n%s %d\r\n%s %d,%d,%d,%d,%d\r\n", "PCFDF",
                            "PCFT", fileType, "PCFO", timeFormat, timeSeparator, dateFormat,
                            dateSeparator, decimal);
        bool written = Host().FileWrite(file, header, length) != 0;
        for (const FieldDescription* field = fieldList; written && field; field = field->next) {
            char line[kFieldLineSize];
            FormatFieldLine(client, *field, line);
            written = Host().FileWrite(file, line, static_cast<int32_t>(std::strlen(line))) != 0;
        }
        if (!written) Host().FileReportError(file);
    }
    Host().FileClose(file);
    Host().FileDestroy(file);
}

uint16_t ReadDescriptionFile(TransferClient& client, char* names) {
    names[0] = '\0';
    if (client.sendUsesDescription == 0) {
        ReportMessage(client, kNotEnabled, client.hwndFrame);
        return 0;
    }
    char fullName[kDescriptionFullNameSize];
    Handle file = OpenDescriptionFile(client, client.sendDescriptionName, fullName);
    if (file == 0) return 0;
    Host().FileSetTranslate(file, 0);
    Host().FileSetMode(file, kFileMode);
    Host().FileSetOption(file, FileOption(client));
    int32_t size = Host().FileGetSize(file);
    uint16_t result = 0;
    {
        // The loaded text goes back before the file object does.
        const HostMemory text = HostMemory::Adopt(Host().FileLoad(file));
        Reader reader{client, fullName, names};
        if (!text || size <= 0) {
            reader.Fail(kCannotLoad);
        } else {
            // The loaded text is read up to its size; nothing is written into the loaded block.
            result = reader.Text(std::string_view(text.get(), static_cast<size_t>(size)));
        }
    }
    Host().FileDestroy(file);
    return result;
}

}  // namespace vxfrpcs
