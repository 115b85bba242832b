// The library tests' host: the scripted answers of ScriptedHost over the default services, with
// every call recorded in order with its arguments. One list (recorded_operations.h) declares
// each operation, says what its record shows and forwards it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "support/recorded_operations.h"
#include "support/scripted_host.h"

namespace vxfrpcs::test {

class RecordingHost : public ScriptedHost {
public:
    // Every call, as "Name(arg, arg, ...)" with texts quoted.
    std::vector<std::string> calls;
    // Only the calls whose names are in `names`, in order.
    std::vector<std::string> CallsTo(std::initializer_list<const char*> names) const;
    // The messages shown, as "MessageById 4400" / "MessageByIdText 4400 \"EHNAPPC.DLL\"" etc.
    std::vector<std::string> Messages() const;
    void ClearCalls() { calls.clear(); }

#define VXFR_DECLARE_RECORDED(Result, Name, Parameters, Arguments, Recorded) \
    Result Name Parameters override;
    VXFR_RECORDED_OPERATIONS(VXFR_DECLARE_RECORDED)
#undef VXFR_DECLARE_RECORDED
};

// "\"text\"" with control characters escaped, for call records.
std::string Quote(const char* text);
std::string Quote(const char* text, size_t length);

}  // namespace vxfrpcs::test
