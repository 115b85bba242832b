// The host file listing on the wire: the extract request with and without a pattern, the data
// requests with the SYSTEM clause, the end of data, failures with their context texts and the
// end request, and how each name reaches the caller's record.
#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "link/host_file_listing.h"
#include "link/procedure_table.h"
#include "support/library_fixture.h"
#include "vxfrpcs/vxfrpcs.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Scripts the host's replies to a listing and checks both ends: the requests that go out and what
// reaches the caller's record. The first call sends an extract request (1) and then a data request
// (3); a next call sends a data request alone, so a script queues one plain reply for the extract
// and one for each name. Both calls return 0 for a name, 2 at the end of data and 3 for a failure.
// The request log and the record last through a test, so tests that start over clear or refill
// them.
constexpr const char* kClause = "SYSTEM(AS1     )";
// A logged request reads as its code with any data behind it, then the clause and a last number. A
// data request carries no data of its own, so only the 3 stands before the clause.
const std::string kData = std::string("3 | ") + kClause + " | 0";
const std::string kEnd = "4 | <none> | 0";

// The separate length lets a reply claim a count that differs from its bytes, such as 40 for the
// 18 bytes of "ZIPCODE   TRAILING".
StfScriptReply Name(std::string bytes, std::optional<uint16_t> length = {}) {
    StfScriptReply reply;
    reply.bufferData = std::move(bytes);
    reply.returnedLength = length;
    return reply;
}

class HostFileListingTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        host.Set(39, 1);
        // Setting 40 supplies the system name: "as1" is put in upper case and padded with five
        // blanks to eight characters, which gives the clause in kClause.
        host.Set(40, std::string("as1"));
        client = ClientWithLink();
        ASSERT_NE(client, nullptr);
        handle = ToHandle(client);
    }
    std::vector<std::string> Messages() const { return host.Messages(); }

    TransferClient* client = nullptr;
    VxfrClient handle = nullptr;
    HostFileNameRecord record{};
};

TEST_F(HostFileListingTest, ExtractRequestThenOneDataRequestPerName) {
    struct Case {
        uint16_t kind;
        const char* pattern;
        std::string request;
    } cases[] = {
        {0, "", "1 EXTRACT TABLES(PHY) | SYSTEM(AS1     ) | 0"},
        {2, "", "1 EXTRACT COLUMNS | SYSTEM(AS1     ) | 0"},
        {1, "Sales/ ord*", "1 EXTRACT TABLES(PHY) Sales/ ord* | SYSTEM(AS1     ) | 0"},
        {2, "LIB/FILE", "1 EXTRACT COLUMNS LIB/FILE | SYSTEM(AS1     ) | 0"},
    };
    for (const Case& c : cases) {
        stf.log.clear();
        stf.Then({}).Then(Name("ORCHARDS  ")).Then(Name("CANALS    "));
        record = {};
        // The kind picks the statement: 0 and 1 ask for TABLES(PHY), 2 asks for COLUMNS.
        record.kind = c.kind;
        EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, c.pattern, &record), 0);
        EXPECT_EQ(PCSGETNEXTHOSTFILENAME(handle, &record), 0);
        // Two names take three requests: the extract and the first data request come from the
        // first call, the last one from the next call. The pattern goes out as typed, with its
        // case and inner blank kept.
        EXPECT_THAT(stf.Requests(), ElementsAre(c.request, kData, kData)) << c.pattern;
        EXPECT_EQ(stf.log[0].dataLength, stf.log[0].data.size());  // no terminator sent
    }
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(HostFileListingTest, FieldNamesAreTenCharactersOtherNamesTheReturnedLength) {
    record.kind = 2;
    // For kind 2 the returned length of 40 is not used: the first ten characters are the name,
    // trailing blanks included, and "TRAILING" is dropped.
    stf.Then({}).Then(Name("ZIPCODE   TRAILING", 40));
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, "LIB/FILE", &record), 0);
    EXPECT_STREQ(record.name, "ZIPCODE   ");
    // The unary plus yields a promoted copy of the value, so the macro binds its reference to that
    // copy and not to the record's field.
    EXPECT_EQ(+record.returnCode, 0);

    record = {};
    // Kind is 0 again after the reset, so the returned length of 6 counts and cuts the name before
    // its blanks.
    stf.Then({}).Then(Name("CANALS    XYZ", 6));
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, "", &record), 0);
    EXPECT_STREQ(record.name, "CANALS");
    EXPECT_EQ(record.flags, 0);  // only the sample host marks its names
}

TEST_F(HostFileListingTest, EndOfDataEndsQuietlyAndANextStepAsksAgain) {
    // A leftover name shows that the end of data empties the field, where a rejected extract
    // request leaves it as it was.
    std::strcpy(record.name, "OLD");
    stf.Then({}).ThenCode(0x1FFF).ThenCode(0x1FFF);
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, "", &record), 2);
    EXPECT_EQ(+record.returnCode, 0x1FFF);
    EXPECT_STREQ(record.name, "");
    EXPECT_EQ(PCSGETNEXTHOSTFILENAME(handle, &record), 2);
    EXPECT_THAT(stf.Requests(),
                ElementsAre("1 EXTRACT TABLES(PHY) | SYSTEM(AS1     ) | 0", kData, kData));
    EXPECT_THAT(host.CallsTo({"StateReportError"}), IsEmpty());
}

TEST_F(HostFileListingTest, FailedDataRequestIsReportedWithText351AndEnded) {
    stf.Then({}).Then(Name("ORCHARDS")).ThenCode(0x2001);
    // Gives text 351 wording of its own, so the message below shows that a failed data request
    // uses it as context; a failed extract request uses text 350.
    host.texts[351] = "reading the list";
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, "", &record), 0);
    EXPECT_EQ(PCSGETNEXTHOSTFILENAME(handle, &record), 3);
    EXPECT_EQ(+record.returnCode, 0x2001);
    EXPECT_STREQ(record.name, "");
    // The failed data request is followed by the end request, which carries neither data nor
    // clause.
    EXPECT_THAT(stf.Requests(),
                ElementsAre("1 EXTRACT TABLES(PHY) | SYSTEM(AS1     ) | 0", kData, kData, kEnd));
    EXPECT_THAT(Messages(), ElementsAre("MessageByIdCodeName(7, 256, 4406, 48, 1, "
                                        "\"reading the list\", 0x2001, \"text 506\")"));
}

TEST_F(HostFileListingTest, RejectedExtractRequestLeavesTheRecordAlone) {
    std::strcpy(record.name, "KEPT");
    // An arbitrary value that the call must not overwrite: when the extract is refused, the code
    // 0x2005 goes into the message and not into the record.
    record.returnCode = 0x77;
    stf.ThenCode(0x2005);
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, "LIB/", &record), 3);
    EXPECT_THAT(stf.Requests(), ElementsAre("1 EXTRACT TABLES(PHY) LIB/ | SYSTEM(AS1     ) | 0", kEnd));
    EXPECT_THAT(Messages(),
                ElementsAre("MessageByIdCodeName(7, 256, 4406, 48, 1, \"text 350\", 0x2005, \"text 510\")"));
    EXPECT_STREQ(record.name, "KEPT");
    EXPECT_EQ(+record.returnCode, 0x77);

    // An extract request answered with the end of data is a failure too, but needs no end request.
    stf.log.clear();
    stf.ThenCode(0x1FFF);
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, "", &record), 3);
    EXPECT_THAT(stf.Requests(), ElementsAre("1 EXTRACT TABLES(PHY) | SYSTEM(AS1     ) | 0"));
}

TEST_F(HostFileListingTest, APatternThatLeavesNoRoomInTheBufferIsRefused) {
    // "EXTRACT TABLES(PHY) " is 20 characters; the terminator needs the 4096th byte.
    std::string fits(4096 - 21, 'P');
    // The shorter pattern has 4075 characters: 20 + 4075 + 1 for the terminator is exactly 4096,
    // and 4095 characters are sent. This one has 4076, which would need 4097 bytes.
    std::string tooLong(4096 - 20, 'P');
    stf.Then({}).Then(Name("X"));
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, fits.c_str(), &record), 0);
    ASSERT_EQ(stf.log.size(), 2u);
    EXPECT_EQ(stf.log[0].dataLength, 4095);

    stf.log.clear();
    std::strcpy(record.name, "KEPT");
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, tooLong.c_str(), &record), 3);
    // The length is checked before anything is sent, so not even an end request appears in the
    // log.
    EXPECT_THAT(stf.log, IsEmpty());
    EXPECT_THAT(Messages(), ElementsAre("MessageById(7, 256, 4001, 48, 1)"));
    EXPECT_STREQ(record.name, "KEPT");
}

TEST_F(HostFileListingTest, ANameLongerThanTheRecordIsCutAt256Characters) {
    record.kind = 1;
    record.flags = 0x5A;
    std::string longName(300, 'N');
    stf.Then({}).Then(Name(longName));
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, "", &record), 0);
    EXPECT_EQ(std::string(record.name), longName.substr(0, 256));
    EXPECT_EQ(record.flags, 0x5A);  // the fields after the name are intact
    EXPECT_EQ(+record.kind, 1);
}

// A translation that meets untranslatable characters, and shortens the count it is given.
uint16_t ShorteningTranslation(Window, const char* source, char* target, uint16_t length,
                               uint16_t* count) {
    // All the bytes are copied but the count is then set to 4, so a caller that went by the length
    // it passed in would store "MEADOWS" and not "MEAD".
    std::memmove(target, source, length);
    *count = 4;
    // The result of 1 is what brings up the single message box; the name is stored all the same.
    return 1;
}

TEST_F(HostFileListingTest, NameIsStoredAfterAnUntranslatableWarningAtTheTranslatedLength) {
    procedureTable.ebcdicToAnsi = &ShorteningTranslation;  // asciiTranslation is 0: ANSI
    stf.Then({}).Then(Name("MEADOWS"));
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, "", &record), 0);
    EXPECT_STREQ(record.name, "MEAD");
    EXPECT_EQ(+record.returnCode, 0);
    EXPECT_THAT(host.CallsTo({"MessageBox"}), testing::SizeIs(1));
}

TEST_F(HostFileListingTest, LinkModeThreeSendsNothing) {
    // SetUp made the client under mode 1, yet the changed setting already governs this call, so
    // the listing reads the mode when it begins and not from the client's creation.
    host.Set(39, 3);
    EXPECT_EQ(PCSGETFIRSTHOSTFILENAME(handle, "", &record), 0);
    EXPECT_STREQ(record.name, "ORCHARDS");
    EXPECT_THAT(stf.log, IsEmpty());
}

}  // namespace
}  // namespace vxfrpcs::test
