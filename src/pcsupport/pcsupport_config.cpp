// The configuration in force, and each thread's record CCSID with the two table pairs it
// selects: the transfer function sets the record CCSID of the conversation whose request it
// runs, so two conversations on two threads translate each in its own CCSID.
#include "pcsupport/pcsupport_config.h"

#include <atomic>
#include <mutex>

namespace vxfrpcs::pcsupport {
namespace {

struct ConfigInForce {
    std::mutex lock;
    PcSupportConfig config;
    std::atomic<unsigned> generation{1};  // changes with every configuration taken
};

ConfigInForce& InForce() {
    static ConfigInForce inForce;
    return inForce;
}

struct ThreadTables {
    uint16_t recordCcsid = 0;  // 0: the configuration's CCSID
    unsigned generation = 0;   // of the configuration the tables were looked up for
    PcSupportConfig config;
    const codec::CodePageTables* ascii = nullptr;
    const codec::CodePageTables* ansi = nullptr;
};

thread_local ThreadTables threadTables;

// The calling thread's tables, looked up anew after a change of the configuration.
ThreadTables& Tables() {
    ThreadTables& tables = threadTables;
    ConfigInForce& inForce = InForce();
    if (tables.generation != inForce.generation.load()) {
        std::lock_guard<std::mutex> hold(inForce.lock);
        tables.config = inForce.config;
        tables.generation = inForce.generation.load();
        tables.ascii = tables.ansi = nullptr;
    }
    if (!tables.ascii || !tables.ansi) {
        uint16_t ccsid = tables.recordCcsid != 0 ? tables.recordCcsid : tables.config.ccsid;
        tables.ascii = codec::TablesFor(ccsid, tables.config.asciiCodePage);
        tables.ansi = codec::TablesFor(ccsid, tables.config.ansiCodePage);
    }
    return tables;
}

}  // namespace

bool SetPcSupportConfig(const PcSupportConfig& config) {
    if (!codec::TablesFor(config.ccsid, config.asciiCodePage) || !codec::TablesFor(config.ccsid, config.ansiCodePage)) {
        return false;
    }
    ConfigInForce& inForce = InForce();
    {
        std::lock_guard<std::mutex> hold(inForce.lock);
        inForce.config = config;
        ++inForce.generation;
    }
    threadTables.recordCcsid = 0;
    return true;
}

PcSupportConfig CurrentPcSupportConfig() {
    ConfigInForce& inForce = InForce();
    std::lock_guard<std::mutex> hold(inForce.lock);
    return inForce.config;
}

void SetRecordCcsid(uint16_t ccsid) {
    ThreadTables& tables = Tables();
    if (ccsid == tables.config.ccsid) ccsid = 0;
    if (ccsid == tables.recordCcsid) return;
    tables.recordCcsid = ccsid;
    tables.ascii = tables.ansi = nullptr;
}

uint16_t RecordCcsid() {
    const ThreadTables& tables = Tables();
    return tables.recordCcsid != 0 ? tables.recordCcsid : tables.config.ccsid;
}

const codec::CodePageTables* AsciiTables() { return Tables().ascii; }
const codec::CodePageTables* AnsiTables() { return Tables().ansi; }

}  // namespace vxfrpcs::pcsupport
