// Raw host-record files (--type host) framed as mainframe extracts come, before and after the
// library sees them: a send's file is split into its records, each checked against its host
// file's layout (length, packed and zoned data, blanks), routed by --segment, and handed to the
// library as plain fixed records; a receive's fixed records are framed once it ended clean.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "profile.h"
#include "settings.h"

namespace vxfr {

// True when a send or receive goes through the framing here instead of the library's own
// reading of fixed records.
bool UsesRawFraming(const Invocation& invocation, const Settings& settings);

// Usage errors: framing options on another PC file type, --segment on a receive, a framed
// receive to standard output.
bool CheckRawFraming(const Invocation& invocation, const Settings& settings, std::string& error);

// One host file's records, as a temporary file of fixed records.
struct RawSendPart {
    std::string hostFile;
    std::string pcFile;  // temporary; removed by RemoveRawSendParts
    size_t records = 0;
};

struct RawSendPlan {
    std::vector<RawSendPart> parts;
    size_t blanksTakenAsZero = 0;
};

// Everything is checked before any part is written: on a refusal (one line on stderr, exit
// status returned) nothing was sent. Returns 0 with the plan.
int PlanRawSend(const Invocation& invocation, const Settings& settings, const HostSystemEntry& system,
                RawSendPlan& plan);
void RemoveRawSendParts(const RawSendPlan& plan);

// Frames the fixed records a receive wrote at `path` (temporary, `records` of them) in place.
bool FrameReceivedRecords(const std::string& path, const Settings& settings, int64_t records, std::string& error);

}  // namespace vxfr
