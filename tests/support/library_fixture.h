// The fixture most library tests start from: a recording host, a platform double with a complete
// set of stand-in PC Support modules bound to the scripted transfer function, and the
// process-wide state of the library reset.
#pragma once

#include <gtest/gtest.h>

#include "core/transfer_client.h"
#include "support/platform_double.h"
#include "support/recording_host.h"
#include "support/scripted_stf.h"

namespace vxfrpcs::test {

// What the stand-in router check answers.
extern uint16_t fakeRouterLoaded;

// The stand-in procedures of each module, by name.
std::map<std::string, ProcAddress> FakeRouterProcs();
std::map<std::string, ProcAddress> FakeTransferProcs();
std::map<std::string, ProcAddress> FakeTransformProcs();

class LibraryTest : public ::testing::Test {
protected:
    static constexpr Handle kConnection = 7;

    void SetUp() override;
    void TearDown() override;

    // A client for kConnection (or `connection`), created through the entry point.
    TransferClient* NewClient(Handle connection = kConnection);
    // A client whose link is up (link mode as set in setting 39), with the calls cleared.
    TransferClient* ClientWithLink(Handle connection = kConnection);

    RecordingHost host;
    PlatformDouble platform;
    ScriptedStf stf;
    AllocationFaults faults;
};

// A library test whose client has its link up over the PC Support router (link mode 1).
class LinkedClientTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        host.Set(39, 1);
        client = ClientWithLink();
        ASSERT_NE(client, nullptr);
    }
    TransferClient* client = nullptr;
};

}  // namespace vxfrpcs::test
