// The configuration in force and the two table pairs it selects, swapped together by the setter
// and by a change of the record CCSID.
#include "pcsupport/pcsupport_config.h"

namespace vxfrpcs::pcsupport {
namespace {

struct ConfigInForce {
    PcSupportConfig config;
    uint16_t recordCcsid = 0;  // 0: config.ccsid
    const codec::CodePageTables* ascii = nullptr;
    const codec::CodePageTables* ansi = nullptr;
    bool tablesLooked = false;  // the defaults' tables are built on first use
};

void LookTables(ConfigInForce& inForce) {
    uint16_t ccsid = inForce.recordCcsid != 0 ? inForce.recordCcsid : inForce.config.ccsid;
    inForce.ascii = codec::TablesFor(ccsid, inForce.config.asciiCodePage);
    inForce.ansi = codec::TablesFor(ccsid, inForce.config.ansiCodePage);
    inForce.tablesLooked = true;
}

ConfigInForce& InForce() {
    static ConfigInForce inForce;
    if (!inForce.tablesLooked) LookTables(inForce);
    return inForce;
}

}  // namespace

bool SetPcSupportConfig(const PcSupportConfig& config) {
    if (!codec::TablesFor(config.ccsid, config.asciiCodePage) || !codec::TablesFor(config.ccsid, config.ansiCodePage)) {
        return false;
    }
    ConfigInForce& inForce = InForce();
    inForce.config = config;
    inForce.recordCcsid = 0;
    LookTables(inForce);
    return true;
}

const PcSupportConfig& CurrentPcSupportConfig() { return InForce().config; }

void SetRecordCcsid(uint16_t ccsid) {
    ConfigInForce& inForce = InForce();
    if (ccsid == inForce.config.ccsid) ccsid = 0;
    if (ccsid == inForce.recordCcsid) return;
    inForce.recordCcsid = ccsid;
    LookTables(inForce);
}

uint16_t RecordCcsid() {
    const ConfigInForce& inForce = InForce();
    return inForce.recordCcsid != 0 ? inForce.recordCcsid : inForce.config.ccsid;
}

const codec::CodePageTables* AsciiTables() { return InForce().ascii; }
const codec::CodePageTables* AnsiTables() { return InForce().ansi; }

}  // namespace vxfrpcs::pcsupport
