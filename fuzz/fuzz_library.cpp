// The library of the fuzz targets, set up as tests/support's fixture sets it up.
#include "fuzz_library.h"

#include <cstring>

#include "client/client_registry.h"
#include "core/host.h"
#include "link/link_start.h"
#include "link/procedure_table.h"
#include "link/stf_requests.h"
#include "fields/field_builders.h"
#include "fields/field_list.h"
#include "support/library_fixture.h"
#include "support/platform_double.h"
#include "support/real_pcsupport.h"
#include "support/scripted_stf.h"
#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs::fuzz {
namespace {

// The doubles are installed by the addresses of these members, so the object must stay where it
// was built while the library is in use.
struct Library {
    test::RecordingHost host;
    test::PlatformDouble platform;
    test::ScriptedStf stf;
    TransferClient* client = nullptr;

    Library() {
        InstallPlatform(&platform);
        InstallHostServices(&host);
        test::ScriptedStf::Install(&stf);
        // Runs once the platform, host and transfer function doubles are installed, so that it and
        // the steps after it can reach them.
        LibraryStart(1);
        platform.AddModule("EHNTFW.DLL", test::FakeTransferProcs());
        test::AddRealPcSupport(platform);
        host.Set(39, 4);
        client = FromHandle(NEWVXFRPCSCLIENT(7));
        if (client == nullptr || StartLink(*client) != 1) __builtin_trap();
        client->hwndOwner = test::RecordingHost::kFrame;
    }
};

Library& TheLibrary() {
    // Built on the first call and kept until the process ends, so what a target sets in the client
    // is still there for the next input unless it is set again.
    static Library library;
    return library;
}

}  // namespace

TransferClient& Client() {
    Library& library = TheLibrary();
    library.host.ClearCalls();
    library.stf.log.clear();
    // File handles are 16 bits: counted afresh, they never wrap round to 0 (no file).
    library.host.nextHandle = 0x200;
    return *library.client;
}

// Clears nothing, unlike Client, so a target can still read the messages of a conversion it has
// just run.
test::RecordingHost& Host() { return TheLibrary().host; }

bool Reported(const test::RecordingHost& host) {
    for (const std::string& call : host.calls) {
        if (call.rfind("StateReportError", 0) == 0 || call.rfind("MessageBox", 0) == 0) return true;
    }
    return false;
}

// Byte gives 0 once the input is used up, so even an empty input makes a complete list: one
// character field of length 1.
std::vector<FieldDescription> FieldsFrom(Input& input, uint16_t& recordLength) {
    static constexpr uint8_t kKinds[] = {kFieldCharacter, kFieldHex, kFieldBinary, kFieldZoned,
                                         kFieldPacked};
    std::vector<FieldDescription> fields(1 + input.Byte() % 6);
    recordLength = 0;
    for (FieldDescription& field : fields) {
        uint8_t kind = kKinds[input.Byte() % std::size(kKinds)];
        uint8_t lengthByte = input.Byte();
        uint8_t placesByte = input.Byte();
        uint16_t length = 0;
        uint8_t places = 0;
        switch (kind) {
        case kFieldCharacter: length = static_cast<uint16_t>(1 + lengthByte % 64); break;
        case kFieldHex: length = static_cast<uint16_t>(1 + lengthByte % 16); break;
        case kFieldBinary:
            length = lengthByte % 2 ? 4 : 2;
            places = static_cast<uint8_t>(placesByte % (length == 2 ? 5 : 10));
            break;
        case kFieldZoned:
            length = static_cast<uint16_t>(1 + lengthByte % 31);
            places = static_cast<uint8_t>(placesByte % (length + 1));
            break;
        default:
            // The length counts bytes here, and n bytes hold 2n - 1 digits beside the sign nibble:
            // lengthByte 2 gives 3 bytes, so 0 to 5 places.
            length = static_cast<uint16_t>(1 + lengthByte % 16);
            places = static_cast<uint8_t>(placesByte % (2 * length));
            break;
        }
        field = test::Field(kind, length, places, "F");
        int16_t decimals = 0;
        recordLength = static_cast<uint16_t>(recordLength + FieldByteLength(field, decimals));
    }
    // Linked last, since the loop assigns whole fields. The links point into the vector's storage,
    // which a move on return keeps but a copy would not.
    test::Linked(fields);
    return fields;
}

}  // namespace vxfrpcs::fuzz
