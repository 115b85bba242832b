// Our modules as the link start sees them: each answers exactly its own procedure names, the
// link comes up on them in both router modes, the router check follows the configuration, and the
// registration makes them loadable by DLL name from the native platform.
#include <gmock/gmock.h>

#include <span>

#include "link/link_start.h"
#include "link/procedure_table.h"
#include "pcsupport/numeric_conversions.h"
#include "pcsupport/pcsupport_config.h"
#include "pcsupport/pcsupport_modules.h"
#include "pcsupport/text_translation.h"
#include "platform/native_platform.h"
#include "support/library_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::IsEmpty;

// These tests check the replacement router and transform procedures at three levels. The lookup
// functions are asked directly, then the registered modules are loaded by file name from the
// native platform, and last StartLink runs against a test platform whose modules are filled from
// the same lookups. StartLink leaves the addresses it found in the shared procedureTable, which is
// compared with the real functions. The configuration outlives a single test, so the link fixture
// puts it back afterwards.
std::map<std::string, ProcAddress> Procs(std::span<const char* const> names, ModuleLookup lookup) {
    std::map<std::string, ProcAddress> procs;
    for (const char* name : names) procs[name] = lookup(name);
    return procs;
}

// Callers name Proc explicitly, so the function must convert to that procedure type before the
// cast. A signature that has drifted from the type fails to compile instead of being hidden by
// reinterpret_cast.
template <typename Proc>
ProcAddress Address(Proc proc) {
    return reinterpret_cast<ProcAddress>(proc);
}

TEST(PcSupportModuleTest, EachModuleAnswersItsOwnNamesOnly) {
    for (const char* name : pcsupport::kRouterProcedures) {
        EXPECT_NE(pcsupport::LookupRouterProcedure(name), nullptr) << name;
        EXPECT_EQ(pcsupport::LookupTransformProcedure(name), nullptr) << name;
    }
    for (const char* name : pcsupport::kTransformProcedures) {
        EXPECT_NE(pcsupport::LookupTransformProcedure(name), nullptr) << name;
        EXPECT_EQ(pcsupport::LookupNsTransformProcedure(name),
                  pcsupport::LookupTransformProcedure(name)) << name;
        EXPECT_EQ(pcsupport::LookupRouterProcedure(name), nullptr) << name;
    }
    // A lower-case name, an empty one and a bare prefix all get null, so a lookup has to match the
    // whole name with its case.
    for (const char* name : {procname::kTransferFunction, "ehndt_zonedtoascii", "", "EHNDT_"}) {
        EXPECT_EQ(pcsupport::LookupRouterProcedure(name), nullptr) << name;
        EXPECT_EQ(pcsupport::LookupTransformProcedure(name), nullptr) << name;
    }
    EXPECT_EQ(pcsupport::LookupRouterProcedure(nullptr), nullptr);
}

TEST(PcSupportModuleTest, RegistrationMakesThemLoadableByFileName) {
    pcsupport::RegisterPcSupportModules();
    NativePlatform& native = TheNativePlatform();
    // Unlike procedure names, file names are found in lower case too.
    for (const char* file : {"EHNAPPC.DLL", "ehndtw.dll", "NSDTW.DLL"}) {
        EXPECT_TRUE(native.ModuleExists(file)) << file;
    }
    Handle router = native.LoadLibrary("EHNAPPC.DLL");
    // LoadLibrary reports failure as a small number, not only as zero, so a usable handle lies
    // above 32. The assertion stops the test before a bad handle is used.
    ASSERT_GT(router, 32);
    EXPECT_EQ(native.GetProcAddress(router, procname::kEbcdicToAscii),
              Address<TranslateTextProc>(pcsupport::EbcdicToAscii));
    native.FreeLibrary(router);
    Handle transform = native.LoadLibrary("NSDTW.DLL");
    ASSERT_GT(transform, 32);
    EXPECT_EQ(native.GetProcAddress(transform, procname::kAsciiToPacked),
              Address<TextToDecimalProc>(pcsupport::AsciiToPacked));
    native.FreeLibrary(transform);
}

class PcSupportLinkTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        platform.AddModule("EHNAPPC.DLL",
                           Procs(pcsupport::kRouterProcedures, pcsupport::LookupRouterProcedure));
        platform.AddModule("EHNDTW.DLL", Procs(pcsupport::kTransformProcedures,
                                               pcsupport::LookupTransformProcedure));
        platform.AddModule("NSDTW.DLL", Procs(pcsupport::kTransformProcedures,
                                              pcsupport::LookupNsTransformProcedure));
    }
    void TearDown() override {
        // An empty configuration restores the defaults after a test that changed them. EXPECT lets
        // the base tear-down run even if this fails, where ASSERT would return early.
        EXPECT_TRUE(pcsupport::SetPcSupportConfig({}));
        LibraryTest::TearDown();
    }
};

TEST_F(PcSupportLinkTest, LinkComesUpOnOurProceduresInBothRouterModes) {
    for (int32_t linkMode : {1, 4}) {
        host.Set(39, linkMode);
        // The modes give handles 11 and 14, so the two clients don't share one.
        TransferClient* client = NewClient(static_cast<Handle>(10 + linkMode));
        ASSERT_EQ(StartLink(*client), 1) << linkMode;
        EXPECT_EQ(client->linkUp, 1);
    }
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_EQ(procedureTable.ebcdicToAscii, &pcsupport::EbcdicToAscii);
    EXPECT_EQ(procedureTable.ansiToEbcdic, &pcsupport::AnsiToEbcdic);
    EXPECT_EQ(procedureTable.zonedToAscii, &pcsupport::ZonedToAscii);
    EXPECT_EQ(procedureTable.packedToDos, &pcsupport::PackedToDos);
    EXPECT_EQ(procedureTable.ascii11ToBin4, &pcsupport::Ascii11ToBin4);
    EXPECT_EQ(procedureTable.asciiToHex, &pcsupport::AsciiToHex);
}

TEST_F(PcSupportLinkTest, RouterNotLoadedFailsTheStart) {
    ASSERT_TRUE(pcsupport::SetPcSupportConfig({.routerLoaded = false}));
    host.Set(39, 1);
    TransferClient* client = NewClient();
    // Drops whatever creating the client recorded, so the list below holds StartLink's messages
    // alone.
    host.ClearCalls();
    EXPECT_EQ(StartLink(*client), 0);
    EXPECT_EQ(client->linkUp, 0);
    EXPECT_THAT(host.Messages(),
                ::testing::ElementsAre("MessageById(7, " + std::to_string(RecordingHost::kFrame) +
                                       ", 4407, 48, 1)"));
}

}  // namespace
}  // namespace vxfrpcs::test
