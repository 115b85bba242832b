// The configuration in force and the two table pairs it selects, swapped together by the setter.
#include "pcsupport/pcsupport_config.h"

namespace vxfrpcs::pcsupport {
namespace {

struct ConfigInForce {
    PcSupportConfig config;
    const codec::CodePageTables* ascii = nullptr;
    const codec::CodePageTables* ansi = nullptr;
    bool tablesLooked = false;  // the defaults' tables are built on first use
};

ConfigInForce& InForce() {
    static ConfigInForce inForce;
    if (!inForce.tablesLooked) {
        inForce.tablesLooked = true;
        inForce.ascii = codec::TablesFor(inForce.config.ccsid, inForce.config.asciiCodePage);
        inForce.ansi = codec::TablesFor(inForce.config.ccsid, inForce.config.ansiCodePage);
    }
    return inForce;
}

}  // namespace

bool SetPcSupportConfig(const PcSupportConfig& config) {
    const codec::CodePageTables* ascii = codec::TablesFor(config.ccsid, config.asciiCodePage);
    const codec::CodePageTables* ansi = codec::TablesFor(config.ccsid, config.ansiCodePage);
    if (!ascii || !ansi) return false;
    ConfigInForce& inForce = InForce();
    inForce.config = config;
    inForce.ascii = ascii;
    inForce.ansi = ansi;
    return true;
}

const PcSupportConfig& CurrentPcSupportConfig() { return InForce().config; }
const codec::CodePageTables* AsciiTables() { return InForce().ascii; }
const codec::CodePageTables* AnsiTables() { return InForce().ansi; }

}  // namespace vxfrpcs::pcsupport
