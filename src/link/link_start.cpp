// Link start-up: each bind step finds its DLL, loads it (or keeps the module an earlier failed
// attempt loaded), and looks its procedures up by name into the shared procedure table.
#include "link/link_start.h"

#include <type_traits>

#include "core/host.h"
#include "core/library_instance.h"
#include "link/procedure_table.h"
#include "link/report.h"
#include "link/stf_requests.h"
#include "link/transfer_buffer.h"
#include "platform/platform.h"
#include "core/message_ids.h"
#include "vxfrpcs/settings.h"

namespace vxfrpcs {

// Brings a client's link up. StartLink reads the link mode, makes sure of the transfer buffer,
// runs the three bind steps in order under the binding lock, then sends the start request. Each
// step keeps its module handle in the client, so a start repeated after a failure does not load it
// again, and puts addresses into the process-wide procedure table. The count of bindings rises
// only when the last step succeeds; while it is zero, the transfer and transform entries are
// looked up, and otherwise they are left as they are.
extern "C" void EHNTF_STF_CALLBACK(void) {}

namespace {


// The cast is unchecked: `Proc` must match the signature of the exported procedure. Callers test
// the result for null before relying on it.
template <typename Proc>
Proc Lookup(Handle module, const char* name) {
    return reinterpret_cast<Proc>(CurrentPlatform().GetProcAddress(module, name));
}

// Finds and loads `fileName` into `module` unless a module is already held there. 1 when the
// module is held afterwards; 0 after reporting why not.
uint16_t LoadModule(TransferClient& client, const char* fileName, Handle& module,
                    uint16_t loadFailureMessage) {
    if (module != 0) return 1;  // loaded by an earlier attempt that failed later on
    Platform& platform = CurrentPlatform();
    if (!platform.ModuleExists(fileName)) {
        ReportMessageText(client, kMessageDllNotFound, client.hwndFrame, fileName);
        return 0;
    }
    Handle loaded = platform.LoadLibrary(fileName);
    // LoadLibrary of 16-bit Windows reports errors as small numbers instead of a handle, so a
    // nonzero result alone does not mean success.
    if (loaded <= 32) {
        // Zero marks that no module is held, which makes the next attempt try the load again.
        module = 0;
        ReportMessage(client, loadFailureMessage, client.hwndFrame);
        return 0;
    }
    module = loaded;
    return 1;
}

}  // namespace

// Looks its entries up at every start, whatever the binding count, unlike the two steps after it.
// On failure the module stays held in the client.
uint16_t BindRouterDll(TransferClient& client) {
    if (!LoadModule(client, "EHNAPPC.DLL", client.hRouterDll, kMessageNoRouterModule)) return 0;
    Handle module = client.hRouterDll;
    auto isRouterLoaded = Lookup<IsRouterLoadedProc>(module, procname::kIsRouterLoaded);
    // Another client's transfer may be reading the table on its thread: an entry is written only
    // when it changes.
    auto bind = [module](auto& entry, const char* name) {
        // `entry` is a reference, so the reference is stripped to get the entry's own procedure
        // type for the cast.
        auto found = Lookup<std::remove_reference_t<decltype(entry)>>(module, name);
        if (entry != found) entry = found;
    };
    bind(procedureTable.asciiToEbcdic, procname::kAsciiToEbcdic);
    bind(procedureTable.ebcdicToAscii, procname::kEbcdicToAscii);
    bind(procedureTable.ansiToEbcdic, procname::kAnsiToEbcdic);
    bind(procedureTable.ebcdicToAnsi, procname::kEbcdicToAnsi);
    // This entry and the five after it are not part of the test below. They may stay null with the
    // link up, so code using them has to allow for that.
    bind(procedureTable.pcEncoding, procname::kPcEncoding);
    bind(procedureTable.ebcdicToPc, procname::kEbcdicToPc);
    bind(procedureTable.pcToEbcdic, procname::kPcToEbcdic);
    bind(procedureTable.recordCcsid, procname::kRecordCcsid);
    bind(procedureTable.graphicToPc, procname::kGraphicToPc);
    bind(procedureTable.pcToGraphic, procname::kPcToGraphic);
    // The order matters: the lookup result is tested before it is called, since calling a null
    // pointer would crash.
    bool bound = isRouterLoaded && isRouterLoaded(client.hConnection) != 0 &&
                 procedureTable.asciiToEbcdic && procedureTable.ebcdicToAscii &&
                 procedureTable.ansiToEbcdic && procedureTable.ebcdicToAnsi;
    if (!bound) {
        ReportMessage(client, kMessageRouterNotActive, client.hwndFrame);
        return 0;
    }
    return 1;
}

uint16_t BindTransferDll(TransferClient& client) {
    if (!LoadModule(client, "EHNTFW.DLL", client.hTransferDll, kMessageNoTransferModule)) return 0;
    // With a binding in place another link may be using this entry, so it is not written again.
    // The test below covers both a fresh lookup and an entry kept from before.
    if (bindingCount == 0) {
        procedureTable.transferFunction =
            Lookup<TransferFunctionProc>(client.hTransferDll, procname::kTransferFunction);
    }
    if (!procedureTable.transferFunction) {
        ReportMessage(client, kMessageNoTransferProcedure, client.hwndFrame);
        return 0;
    }
    return 1;
}

// Needs `linkMode` already set, since it picks the DLL; StartLink reads the setting before any
// bind step.
uint16_t BindTransformDll(TransferClient& client) {
    const char* fileName = client.linkMode == kLinkModeNsRouter ? "NSDTW.DLL" : "EHNDTW.DLL";
    if (!LoadModule(client, fileName, client.hTransformDll, kMessageNoTransformModule)) return 0;
    ProcedureTable& t = procedureTable;
    if (bindingCount == 0) {
        Handle m = client.hTransformDll;
        t.ascii11ToBin4 = Lookup<TextToBinaryProc>(m, procname::kAscii11ToBin4);
        t.asciiToHex = Lookup<TextToHexProc>(m, procname::kAsciiToHex);
        t.asciiToPacked = Lookup<TextToDecimalProc>(m, procname::kAsciiToPacked);
        t.asciiToZoned = Lookup<TextToDecimalProc>(m, procname::kAsciiToZoned);
        t.packedToAscii = Lookup<DecimalToTextProc>(m, procname::kPackedToAscii);
        t.zonedToAscii = Lookup<DecimalToTextProc>(m, procname::kZonedToAscii);
        t.dosToZoned = Lookup<DosToHostProc>(m, procname::kDosToZoned);
        t.zonedToDos = Lookup<HostToDosProc>(m, procname::kZonedToDos);
        t.dosToPacked = Lookup<DosToHostProc>(m, procname::kDosToPacked);
        t.packedToDos = Lookup<HostToDosProc>(m, procname::kPackedToDos);
        // This entry and the next are optional: the test below leaves them out, so either may be
        // null after a successful bind.
        t.decimalToEditedText = Lookup<DecimalToEditedTextProc>(m, procname::kDecimalToEditedText);
        t.textToDecimal = Lookup<TextToDecimalFieldProc>(m, procname::kTextToDecimal);
    }
    bool bound = t.ascii11ToBin4 && t.asciiToHex && t.asciiToPacked && t.asciiToZoned &&
                 t.packedToAscii && t.zonedToAscii && t.dosToZoned && t.zonedToDos &&
                 t.dosToPacked && t.packedToDos;
    if (!bound) {
        ReportMessage(client, kMessageNoTransformProcedure, client.hwndFrame);
        return 0;
    }
    // Counted only once all the required entries are there. After a failure on the first link the
    // count stays zero, and the next start looks everything up again.
    ++bindingCount;
    return 1;
}

// Returns 1 when the link is up or not needed, 0 when the buffer or a bind step failed.
uint16_t StartLink(TransferClient& client) {
    // Without this return a repeated start would raise the binding count twice for one client.
    if (client.linkUp == 1) return 1;
    client.linkMode = Host().StateGetNumber(client.hState, VXFR_SETTING_LINK_MODE);
    // The sample mode uses no DLL: it leaves before the buffer and the binding, and `linkUp` is
    // not set.
    if (client.linkMode == kLinkModeSample) return 1;
    if (!client.transferBuffer && !AllocTransferBuffer(client, kTransferBufferSize)) return 0;
    {
        // The procedure table and its binding count are the process's: one link starts at a time.
        std::lock_guard<std::mutex> hold(BindingLock());
        // The first step that fails ends the chain, so a later step can count on the earlier ones
        // and only one failure is reported.
        if (!BindRouterDll(client) || !BindTransferDll(client) || !BindTransformDll(client)) return 0;
    }
    client.linkUp = 1;
    client.stfCallback = CurrentPlatform().MakeProcInstance(&EHNTF_STF_CALLBACK, LibraryInstance());
    SendStfRequest(client, kRequestStart, 0, client.transferBuffer, 0, stfReply, nullptr);
    return 1;
}

}  // namespace vxfrpcs
