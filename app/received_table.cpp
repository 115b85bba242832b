// Reading the received text and its typed description file.
#include "received_table.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <sstream>

#include "interrupt.h"

namespace vxfr {

bool ReadTypedDescription(const std::string& path, std::vector<ReceivedField>& fields,
                          std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("PCFL ", 0) != 0) continue;
        std::istringstream words(line.substr(5));
        ReceivedField field;
        int code = 0;
        std::string length;
        if (!(words >> field.name >> code >> length)) {
            error = "the received description line '" + line + "' cannot be read";
            return false;
        }
        switch (code) {
        case 1: field.kind = ReceivedField::Kind::Character; break;
        case 2: field.kind = ReceivedField::Kind::Number; break;
        case 3: field.kind = ReceivedField::Kind::Date; break;
        case 4: field.kind = ReceivedField::Kind::Time; break;
        case 5: field.kind = ReceivedField::Kind::Timestamp; break;
        case 7: field.kind = ReceivedField::Kind::Hex; break;
        default:
            error = "field " + field.name + " has the unknown code " + std::to_string(code);
            return false;
        }
        if (size_t slash = length.find('/'); slash != std::string::npos)
            field.scale = std::atoi(length.c_str() + slash + 1);
        fields.push_back(field);
    }
    if (fields.empty()) error = "the receive described no field";
    return !fields.empty();
}

bool TooManyDigitsForDouble(const std::string& number) {
    size_t digits = 0;
    bool leading = true;
    for (char c : number) {
        if (c < '0' || c > '9') continue;
        if (leading && c == '0') continue;
        leading = false;
        ++digits;
    }
    return digits > 15;
}

ReceivedRows::ReceivedRows(const std::vector<ReceivedField>& fields, const std::string& codePage)
    : fields_(fields), codePage_(codePage) {}

ReceivedRows::~ReceivedRows() {
    if (in_) std::fclose(in_);
    if (converter_) iconv_close(static_cast<iconv_t>(converter_));
}

bool ReceivedRows::Open(const std::string& path, std::string& error) {
    iconv_t converter = iconv_open("UTF-8", codePage_.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        error = "no conversion from " + codePage_ + " to UTF-8";
        return false;
    }
    converter_ = converter;
    in_ = std::fopen(path.c_str(), "rb");
    if (!in_) error = "cannot read the received text: " + std::string(std::strerror(errno));
    return in_ != nullptr;
}

bool ReceivedRows::ToUtf8(std::string& text) {
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 0x80;
    if (ascii) return true;
    std::string out(text.size() * 4, '\0');
    char* inPtr = text.data();
    size_t inLeft = text.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    auto converter = static_cast<iconv_t>(converter_);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
    out.resize(out.size() - outLeft);
    text = std::move(out);
    return true;
}

bool ReceivedRows::Next(std::vector<std::string>& values, std::string& error) {
    error.clear();
    values.clear();
    // A Ctrl-C while the output is written stops it there, as it stops a transfer.
    if (InterruptCount() > 0) {
        error = kOutputCancelled;
        return false;
    }
    // A record ends at a line end outside quotes: a quoted value may hold CR, LF and 0x1A
    // (setting quoted-line-ends). Each quote toggles, a doubled one twice.
    std::string line;
    int c = 0;
    bool quoted = false;
    while ((c = std::fgetc(in_)) != EOF && (c != '\n' || quoted)) {
        if (c == '"') quoted = !quoted;
        line += static_cast<char>(c);
    }
    if (c == EOF && line.empty()) return false;
    ++record_;
    const std::string where = "record " + std::to_string(record_);
    if (!ToUtf8(line)) {
        error = where + ": a character of the PC code page " + codePage_ + " has no UTF-8 form";
        return false;
    }
    // The text is comma-separated as the library writes it: a field in quotes when it holds a
    // comma, a quote or a line end, each quote inside doubled.
    size_t at = 0;
    for (;;) {
        std::string value;
        if (at < line.size() && line[at] == '"') {
            for (++at; at < line.size(); ++at) {
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') ++at;
                    else break;
                }
                value += line[at];
            }
            ++at;  // the closing quote
        } else {
            while (at < line.size() && line[at] != ',') value += line[at++];
        }
        values.push_back(value);
        if (at >= line.size()) break;
        ++at;  // the comma
    }
    // A record of blanks alone is written as a line of one blank.
    if (values.size() == 1 && values[0] == " ") values[0].clear();
    if (values.size() != fields_.size()) {
        error = where + ": " + std::to_string(values.size()) + " values for " + std::to_string(fields_.size()) +
                " fields";
        return false;
    }
    return true;
}

}  // namespace vxfr
