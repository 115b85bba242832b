// The transfer function as the link start binds it: registered under EHNTFW.DLL, found by name,
// conversations keyed by their handle, host systems chosen by the SYSTEM clause.
#include <gmock/gmock.h>

#include "host_fixture.h"
#include "platform/native_platform.h"
#include "pcsupport/pcsupport_modules.h"

namespace vxfrpcs::test {
namespace {

// Plays the caller of the transfer function: one test reaches it through the module calls and a
// bare function pointer, the others mostly through the fixture's Stf and Text helpers. The
// requests build on one another: 5 gives out a conversation handle, 1 opens a listing, 3 reads
// from it and 7 gives the handle up. The handle decides which listing a data request continues,
// and the SYSTEM clause decides which database answers.
class TransferModuleTest : public HostTest {};

TEST_F(TransferModuleTest, BoundByNameUnderItsDllName) {
    pcsupport::RegisterPcSupportModules();
    NativePlatform& platform = TheNativePlatform();
    ASSERT_TRUE(platform.ModuleExists("ehntfw.dll"));
    Handle module = platform.LoadLibrary("EHNTFW.DLL");
    // By the Windows convention a LoadLibrary result of 32 or less is an error code, so only a
    // larger value is a module. The lower-case query above and this upper-case load find the same
    // registration.
    ASSERT_GT(module, 32);
    auto procedure = reinterpret_cast<TransferFunctionProc>(platform.GetProcAddress(module, "EHNTF_STF"));
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(platform.GetProcAddress(module, "EHNTF_OTHER"), nullptr);
    uint32_t handle = 0;
    char* data = nullptr;
    uint16_t length = 0, second = 0;
    EXPECT_EQ(procedure(1, nullptr, &handle, 5, buffer, 4096, 0, nullptr, 0, &data, &length, &second), 0);
    EXPECT_NE(handle, 0u);
    // Request 7 reads the handle that request 5 wrote and sets it back to zero through the same
    // pointer.
    EXPECT_EQ(procedure(1, nullptr, &handle, 7, buffer, 4096, 0, nullptr, 0, &data, &length, &second), 0);
    EXPECT_EQ(handle, 0u);
    platform.FreeLibrary(module);
    UnregisterModule("EHNTFW.DLL");
}

TEST_F(TransferModuleTest, ConversationsAreKeptApartByHandle) {
    ASSERT_FALSE(host->CreateLibrary("LIB"));
    EXPECT_EQ(Stf(5).code, 0);
    uint32_t first = conversation;
    ASSERT_EQ(Text("EXTRACT TABLES(PHY) LIB/").code, 0);
    // With the handle cleared, the next start request has no conversation to go by and must give
    // out a new one; first keeps the old handle for later.
    conversation = 0;
    EXPECT_EQ(Stf(5).code, 0);
    EXPECT_NE(conversation, first);
    EXPECT_EQ(pcsupport::OpenConversationCount(), 2u);
    // The second conversation has no listing open; the first still has its own.
    EXPECT_EQ(Stf(3).code, 0x2012);
    conversation = first;
    EXPECT_EQ(Stf(3).code, 0x1FFF);
    EXPECT_EQ(Stf(7).code, 0);
    // Request 7 closed only the conversation named by first, so the count drops from 2 to 1.
    EXPECT_EQ(pcsupport::OpenConversationCount(), 1u);
}

TEST_F(TransferModuleTest, SystemClauseChoosesTheConfiguredHost) {
    std::unique_ptr<hostdb::HostDatabase> production;
    std::string productionPath = MakeHost("prod.db", production);
    ASSERT_FALSE(production->CreateLibrary("PRODLIB"));
    ASSERT_FALSE(host->CreateLibrary("TESTLIB"));
    std::string error;
    // Configured in lower case and without padding, the system is still found below by the
    // clause's "PROD" with four blanks behind it.
    ASSERT_TRUE(pcsupport::ConfigureHostSystem("prod", {"sqlite", productionPath, ""}, &error)) << error;
    // The name in the clause is eight characters wide; "toolongname" has eleven and could not be
    // given there.
    EXPECT_FALSE(pcsupport::ConfigureHostSystem("toolongname", {"sqlite", productionPath, ""}, &error));
    EXPECT_FALSE(pcsupport::ConfigureHostSystem("db2", {"db2", "x", ""}, &error));
    EXPECT_EQ(error, "Host system engine \"db2\" is not available; use sqlite, postgresql or odbc.");

    EXPECT_EQ(Stf(1, "EXTRACT TABLES(PHY) PRODLIB/", 0, "SYSTEM(PROD    )").code, 0);
    EXPECT_EQ(Stf(1, "EXTRACT TABLES(PHY) PRODLIB/").code, 0x2002);  // the default system has none
    EXPECT_EQ(Stf(1, "EXTRACT TABLES(PHY) TESTLIB/").code, 0);
    // The clause pads QA to eight characters, but the message names it without the blanks.
    StfAnswer unknown = Stf(1, "EXTRACT TABLES(PHY)", 0, "SYSTEM(QA      )");
    EXPECT_EQ(unknown.code, 0x2021);
    EXPECT_EQ(unknown.data, "Host system QA is not configured.");

    // Each system answers from its own database.
    std::vector<hostdb::HostField> fields;
    ASSERT_FALSE(hostdb::ParseFieldSpecs("A:char(1)", fields));
    ASSERT_FALSE(production->CreateDataFile("PRODLIB", "P", fields));
    ASSERT_FALSE(host->CreateDataFile("TESTLIB", "T", fields));
    ASSERT_EQ(Stf(1, "EXTRACT TABLES(PHY)", 0, "SYSTEM(PROD    )").code, 0);
    // File names come back in EBCDIC and need converting before the comparison, whereas the error
    // text above is compared as it arrives.
    EXPECT_EQ(FromEbcdic(Stf(3, {}, 0, "SYSTEM(PROD    )").data), "PRODLIB/P");
    ASSERT_EQ(Stf(1, "EXTRACT TABLES(PHY)").code, 0);
    EXPECT_EQ(FromEbcdic(Stf(3).data), "TESTLIB/T");
}

TEST_F(TransferModuleTest, RequestsOutOfPlaceAreRefused) {
    struct Case {
        uint16_t request;
        uint16_t code;
        const char* text;
    } cases[] = {
        {3, 0x2012, "A data request needs a select or extract request first."},
        {2, 0x2012, "Field descriptions need a select or replace statement first."},
        {6, 0x2012, "A record needs a replace statement first."},
        {9, 0x2023, "Request code 9 is unknown."},
        {4, 0, ""},
    };
    for (const Case& c : cases) {
        // Every case sends the same data, so the outcome depends on the request code alone. Ending
        // (4) with nothing open counts as success and returns an empty text.
        StfAnswer answer = Stf(c.request, "x");
        EXPECT_EQ(answer.code, c.code) << c.request;
        EXPECT_EQ(answer.data, c.text) << c.request;
    }
    char* data = nullptr;
    uint16_t length = 0;
    // Request 1 is a known code, but with a null handle pointer the call gets 0x2023, the same
    // answer as an unknown request.
    EXPECT_EQ(pcsupport::TransferFunction(1, nullptr, nullptr, 1, buffer, 4096, 0, nullptr, 0, &data, &length, nullptr),
              0x2023);
}

}  // namespace
}  // namespace vxfrpcs::test
