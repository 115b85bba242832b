// The recording host: each operation of recorded_operations.h appends "Name(values)" to `calls`,
// then runs as ScriptedHost (or, through it, the default services) would.
#include "support/recording_host.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <sstream>

namespace vxfrpcs::test {

namespace {

// CallRecord("Name")(a, b) is "Name(a, b)".
struct CallRecord {
    const char* name;
    // Works through operator() so that a bracketed argument list written after CallRecord{"Name"}
    // becomes the call that formats it.
    template <typename... Values>
    std::string operator()(const Values&... values) const {
        std::ostringstream out;
        out << name << '(';
        [[maybe_unused]] const char* separator = "";  // unused by a call without arguments
        ((out << separator << values, separator = ", "), ...);
        // With no values the fold does nothing and the record is still "Name()", so CallsTo can
        // cut the name at the bracket.
        out << ')';
        return out.str();
    }
};

// The unsigned cast shows a negative value as its 32-bit pattern: -1 gives 0xFFFFFFFF, 255 gives
// 0xFF without padding.
std::string Hex(int32_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << static_cast<uint32_t>(value);
    return out.str();
}

// A negative length counts as 0; cast directly, -1 would become a huge size.
size_t Length(int32_t length) { return static_cast<size_t>(std::max(length, 0)); }

}  // namespace

// Null gives the bare word null, distinct from the quoted text "null". The explicit length lets
// zero bytes inside the data be shown.
std::string Quote(const char* text, size_t length) {
    if (!text) return "null";
    std::string out = "\"";
    for (size_t i = 0; i < length; ++i) {
        // Where char is signed, a byte from 0x80 up would give a negative index into the digits
        // below.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c >= 127) {
            static const char* digits = "0123456789ABCDEF";
            out += "\\x";
            // High half first, then low: byte 10 becomes \x0A.
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Quote(const char* text) { return text ? Quote(text, std::strlen(text)) : "null"; }

std::vector<std::string> RecordingHost::CallsTo(std::initializer_list<const char*> names) const {
    std::vector<std::string> out;
    for (const std::string& call : calls) {
        // The name ends at the first bracket, so brackets inside quoted arguments do no harm. The
        // whole name must match: "MessageById" does not select "MessageByIdText".
        std::string name = call.substr(0, call.find('('));
        for (const char* wanted : names) {
            if (name == wanted) {
                out.push_back(call);
                // A name listed twice still yields the call once.
                break;
            }
        }
    }
    return out;
}

std::vector<std::string> RecordingHost::Messages() const {
    return CallsTo({"MessageById", "MessageByIdText", "MessageByIdCodeText", "MessageByIdCodeName",
                    "MessageBox"});
}

// An operation added to the table but not to the list would go unrecorded without a word.
#define VXFR_COUNT_RECORDED(Result, Name, Parameters, Arguments, Recorded) +1
// Each table entry expands to +1; the other side counts pointer-sized slots from StateOpen to the
// end of the struct.
static_assert(0 VXFR_RECORDED_OPERATIONS(VXFR_COUNT_RECORDED) ==
                  (sizeof(VxfrHostServices) - offsetof(VxfrHostServices, StateOpen)) /
                      sizeof(VxfrHostServices::StateOpen),
              "every operation of VxfrHostServices is in recorded_operations.h");
#undef VXFR_COUNT_RECORDED

// The call is recorded before it runs, so calls made from within it, such as by onYield, come
// later in the list. The ScriptedHost:: qualifier avoids virtual dispatch back into the same
// override.
#define VXFR_DEFINE_RECORDED(Result, Name, Parameters, Arguments, Recorded) \
    Result RecordingHost::Name Parameters {                                 \
        calls.push_back(CallRecord{#Name} Recorded);                        \
        return ScriptedHost::Name Arguments;                                \
    }
VXFR_RECORDED_OPERATIONS(VXFR_DEFINE_RECORDED)
#undef VXFR_DEFINE_RECORDED

}  // namespace vxfrpcs::test
