// The process-wide configuration of our PC Support: the host CCSID, the two PC code pages and
// whether the router answers as loaded. The application sets it before a link starts; the text
// translations pick up the new tables at once.
#pragma once

#include <cstdint>

#include "codec/code_pages.h"

namespace vxfrpcs::pcsupport {

struct PcSupportConfig {
    uint16_t ccsid = 37;            // host EBCDIC
    uint16_t asciiCodePage = 437;   // the "ASCII" PC code page
    uint16_t ansiCodePage = 1252;   // the "ANSI" Windows code page
    // What EHNAPPC_IsRouterLoaded answers until the host side tracks its conversations.
    bool routerLoaded = true;
};

// Takes a new configuration when both of its tables can be built; otherwise returns false and
// keeps the one in force.
bool SetPcSupportConfig(const PcSupportConfig& config);
PcSupportConfig CurrentPcSupportConfig();

// The CCSID of the records of the conversation in force on the calling thread (the file's own,
// or its host system's), which the transfer function sets as it runs the conversation's
// requests; 0 returns to `ccsid`.
void SetRecordCcsid(uint16_t ccsid);
uint16_t RecordCcsid();

// The tables in force for EBCDIC (of the record CCSID) <-> ASCII and EBCDIC <-> ANSI; null when
// the pair cannot be built (a mixed CCSID has no single-byte tables).
const codec::CodePageTables* AsciiTables();
const codec::CodePageTables* AnsiTables();

}  // namespace vxfrpcs::pcsupport
