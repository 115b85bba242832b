// A received host table in the form vxfr asks the library for when it writes a spreadsheet or
// JSON lines itself: comma-separated text (full numbers, ISO dates and times, LF) and a
// description file with a code for each kind of field (setting 216). Read back here field by
// field, with each value as the text the library wrote, in UTF-8.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vxfr {

struct ReceivedField {
    enum class Kind { Character, Number, Date, Time, Timestamp, Hex };
    std::string name;
    Kind kind = Kind::Character;
    int scale = 0;  // places of a number
};

// The fields of a description file written with setting 216; false with a reason.
bool ReadTypedDescription(const std::string& path, std::vector<ReceivedField>& fields,
                          std::string& error);

// More significant digits than a binary floating-point number (a spreadsheet's, most JSON
// readers') keeps exactly.
bool TooManyDigitsForDouble(const std::string& number);

// What Next says when a Ctrl-C stopped the reading.
inline constexpr const char* kOutputCancelled = "the output was cancelled";

// The lines of the received text, one record each.
class ReceivedRows {
public:
    // `codePage`: iconv's name of the PC code page the text is in.
    ReceivedRows(const std::vector<ReceivedField>& fields, const std::string& codePage);
    ~ReceivedRows();
    ReceivedRows(const ReceivedRows&) = delete;
    ReceivedRows& operator=(const ReceivedRows&) = delete;

    bool Open(const std::string& path, std::string& error);
    // The next record's values, one per field; false at the end (error empty) or with a reason
    // naming the record.
    bool Next(std::vector<std::string>& values, std::string& error);
    unsigned long Record() const { return record_; }

private:
    bool ToUtf8(std::string& text);
    const std::vector<ReceivedField>& fields_;
    std::string codePage_;
    void* converter_ = nullptr;
    FILE* in_ = nullptr;
    unsigned long record_ = 0;
};

}  // namespace vxfr
