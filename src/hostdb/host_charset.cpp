// EBCDIC <-> UTF-8 tables of a CCSID, decoded byte by byte with iconv.
#include "hostdb/host_charset.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>

#include <map>
#include <memory>
#include <mutex>

namespace vxfrpcs::hostdb {
namespace {

std::string IconvName(int ccsid) {
    std::string digits = std::to_string(ccsid);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return "IBM" + digits;
}

char32_t NextCodePoint(std::string_view text, size_t& i) {
    unsigned char first = static_cast<unsigned char>(text[i++]);
    int extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + static_cast<size_t>(extra) > text.size()) return first;
    char32_t value = first & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) value = value << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
    return value;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | c >> 18));
        out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

const HostCharset* HostCharset::For(int ccsid) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<HostCharset>> built;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto found = built.find(ccsid); found != built.end()) return found->second.get();
    iconv_t converter = iconv_open("UTF-32LE", IconvName(ccsid).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
    auto charset = std::make_unique<HostCharset>();
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        unsigned char out[8] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        char32_t character = 0x1A;  // a byte the CCSID leaves undefined reads as SUB
        if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
            sizeof out - outLeft == 4) {
            character = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
        }
        charset->toUnicode_[static_cast<size_t>(byte)] = character;
    }
    iconv_close(converter);
    for (size_t byte = 0; byte < 256; ++byte) {
        std::string utf8;
        AppendUtf8(utf8, charset->toUnicode_[byte]);
        std::copy(utf8.begin(), utf8.end(), charset->utf8_[byte].begin());
        charset->utf8Length_[byte] = static_cast<uint8_t>(utf8.size());
    }
    for (size_t byte = 256; byte-- > 0;) charset->toHost_[charset->toUnicode_[byte]] = static_cast<uint8_t>(byte);
    for (char32_t c = 0; c < 128; ++c) {
        auto found = charset->toHost_.find(c);
        charset->asciiToHost_[c] = found == charset->toHost_.end() ? int16_t{-1} : found->second;
    }
    return built.emplace(ccsid, std::move(charset)).first->second.get();
}

size_t HostCharset::CharacterCount(std::string_view utf8) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); ++count) NextCodePoint(utf8, i);
    return count;
}

bool HostCharset::Encode(std::string_view utf8, uint8_t* out, size_t length) const {
    bool complete = true;
    size_t written = 0;
    for (size_t i = 0; i < utf8.size();) {
        if (written == length) return false;
        if (auto ascii = static_cast<unsigned char>(utf8[i]); ascii < 0x80) {
            int16_t host = asciiToHost_[ascii];
            complete = complete && host >= 0;
            out[written++] = host >= 0 ? static_cast<uint8_t>(host) : 0x3F;
            ++i;
            continue;
        }
        char32_t c = NextCodePoint(utf8, i);
        auto found = toHost_.find(c);
        if (found == toHost_.end()) complete = false;
        out[written++] = found == toHost_.end() ? 0x3F : found->second;
    }
    for (; written < length; ++written) out[written] = kEbcdicBlank;
    return complete;
}

std::string HostCharset::Decode(const uint8_t* in, size_t length) const {
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = toUnicode_[in[i]];
        if (c < 0x80) {
            text.push_back(static_cast<char>(c));
        } else {
            AppendUtf8(text, c);
        }
    }
    return text;
}

size_t HostCharset::DecodeTrimmedTo(const uint8_t* in, size_t length, char* out, const uint8_t* fromPc) const {
    size_t written = 0;
    auto put = [&](uint8_t host) {
        std::memcpy(out + written, utf8_[host].data(), kMaxUtf8PerByte);  // the room is there; only the length counts
        written += utf8Length_[host];
    };
    if (fromPc) {
        for (size_t i = 0; i < length; ++i) put(fromPc[in[i]]);
    } else {
        while (length > 0 && in[length - 1] == kEbcdicBlank && toUnicode_[kEbcdicBlank] == U' ') --length;
        for (size_t i = 0; i < length; ++i) put(in[i]);
    }
    while (written > 0 && out[written - 1] == ' ') --written;
    return written;
}

}  // namespace vxfrpcs::hostdb
