// The library fixture and the stand-in PC Support procedures.
#include "support/library_fixture.h"

#include <cstring>

#include "client/client_registry.h"
#include "core/host.h"
#include "link/link_start.h"
#include "link/procedure_table.h"
#include "link/stf_requests.h"
#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs::test {

// Gives each test a library running against doubles. SetUp resets the process-wide state, installs
// the platform, host and scripted transfer function, starts the library and registers modules
// built from the procedure maps. ClientWithLink then creates a client and starts its link, and
// TearDown undoes the setup. The doubles are fixture members, so the library may hold pointers to
// them only between SetUp and TearDown.
uint16_t fakeRouterLoaded = 1;

namespace {

uint16_t FakeIsRouterLoaded(uint16_t) { return fakeRouterLoaded; }
// Copies the bytes unchanged, so text reads the same on both sides of a translation; memmove
// allows source and target to overlap.
uint16_t FakeTranslate(Window, const char* source, char* target, uint16_t length, uint16_t*) {
    std::memmove(target, source, length);
    return 0;
}
// Reports success with 0 but leaves the target buffer untouched, as do the next two.
uint16_t FakeHostToDos(Window, char*, const char*, uint16_t) { return 0; }
uint16_t FakeDecimalToText(Window, char*, const char*, uint16_t, uint16_t) { return 0; }
uint16_t FakeTextToBinary(Window, char*, const char*) { return 0; }

template <typename Proc>
ProcAddress Address(Proc proc) {
    return reinterpret_cast<ProcAddress>(proc);
}

}  // namespace

std::map<std::string, ProcAddress> FakeRouterProcs() {
    return {{procname::kIsRouterLoaded, Address(&FakeIsRouterLoaded)},
            {procname::kAsciiToEbcdic, Address(&FakeTranslate)},
            {procname::kEbcdicToAscii, Address(&FakeTranslate)},
            {procname::kAnsiToEbcdic, Address(&FakeTranslate)},
            {procname::kEbcdicToAnsi, Address(&FakeTranslate)}};
}

std::map<std::string, ProcAddress> FakeTransferProcs() {
    return {{procname::kTransferFunction, Address(ScriptedStf::Proc())}};
}

std::map<std::string, ProcAddress> FakeTransformProcs() {
    return {{procname::kAscii11ToBin4, Address(&FakeTextToBinary)},
            {procname::kAsciiToHex, Address(&FakeHostToDos)},
            {procname::kAsciiToPacked, Address(&FakeDecimalToText)},
            {procname::kAsciiToZoned, Address(&FakeDecimalToText)},
            {procname::kPackedToAscii, Address(&FakeDecimalToText)},
            {procname::kZonedToAscii, Address(&FakeDecimalToText)},
            {procname::kDosToZoned, Address(&FakeHostToDos)},
            {procname::kZonedToDos, Address(&FakeHostToDos)},
            {procname::kDosToPacked, Address(&FakeHostToDos)},
            {procname::kPackedToDos, Address(&FakeHostToDos)}};
}

void LibraryTest::SetUp() {
    fakeRouterLoaded = 1;
    // These globals outlive a test, so bindings from the previous one must go.
    procedureTable = {};
    bindingCount = 0;
    stfReply = {};
    InstallPlatform(&platform);
    InstallHostServices(&host);
    ScriptedStf::Install(&stf);
    LibraryStart(1);
    platform.AddModule("EHNAPPC.DLL", FakeRouterProcs());
    platform.AddModule("EHNTFW.DLL", FakeTransferProcs());
    platform.AddModule("EHNDTW.DLL", FakeTransformProcs());
    platform.AddModule("NSDTW.DLL", FakeTransformProcs());
    // Attached last, so the doubles get this test's counter only after the setup above.
    host.faults = &faults;
    platform.faults = &faults;
}

void LibraryTest::TearDown() {
    // Destroy what the test left, so that each test starts from an empty registry.
    ClientRegistry& registry = TheClientRegistry();
    while (registry.count > 0) DELETEVXFRPCSCLIENT(ToHandle(registry.entries[0].client));
    LibraryExit();
    InstallHostServices(nullptr);
    InstallPlatform(nullptr);
    ScriptedStf::Install(nullptr);
}

TransferClient* LibraryTest::NewClient(Handle connection) {
    return FromHandle(NEWVXFRPCSCLIENT(connection));
}

TransferClient* LibraryTest::ClientWithLink(Handle connection) {
    TransferClient* client = NewClient(connection);
    // If the link fails, the client stays registered and TearDown deletes it.
    if (!client || StartLink(*client) != 1) return nullptr;
    host.ClearCalls();
    platform.calls.clear();
    stf.log.clear();
    return client;
}

}  // namespace vxfrpcs::test
