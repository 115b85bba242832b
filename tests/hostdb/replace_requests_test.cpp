// The send side: the replace statement with its creation clauses and warnings, records in host
// and PC form, and one transaction that only an accepted end request commits.
#include <gmock/gmock.h>

#include "host_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using Rows = std::vector<hostdb::RowValues>;

constexpr const char* kOptions = "OPTIONS IGNDECERR(N) TIMFMT(DFT) TIMSEP(DFT) DATFMT(USA) DATSEP(DFT) ";

class ReplaceTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        std::vector<hostdb::HostField> fields;
        ASSERT_FALSE(hostdb::ParseFieldSpecs("NAME:char(6),AMOUNT:packed(5,2),QTY:zoned(3),N:binary,DUE:date", fields));
        ASSERT_FALSE(host->CreateLibrary("LIB"));
        ASSERT_FALSE(host->CreateDataFile("LIB", "ITEMS", fields));
        ASSERT_FALSE(host->InsertRows("LIB/ITEMS", {{"old", "1.00", "1", "1", "2000-01-01"}}));
    }
    Rows Read(const char* reference) {
        Rows rows;
        hostdb::HostError error = host->ReadRows(reference, rows);
        EXPECT_FALSE(error) << error.text;
        return rows;
    }
    // NAME "ab", AMOUNT -1.25, QTY 7, N 300, DUE 12/31/2023, in host form.
    static std::string HostRecord() {
        return Ebcdic("ab    ") + Bytes("00125D") + Bytes("F0F0F7") + Bytes("0000012C") + Ebcdic("12/31/2023");
    }
    static std::string BadRecord() {
        std::string bad = HostRecord();
        bad[6] = '\xAA';  // no packed digits
        return bad;
    }
    // The host inserts behind the record requests: a record's refusal comes with its own
    // request or a later one, at the latest with the end request. The answer that carried it.
    StfAnswer RefusalOf(const std::string& record, uint16_t flag = 0) {
        StfAnswer answer = Stf(6, record, flag);
        if (answer.code == 0) answer = Stf(4);
        return answer;
    }
};

TEST_F(ReplaceTest, WarnsThenReplacesTheMemberAtTheEndRequest) {
    ASSERT_EQ(Text(kOptions).code, 0);
    StfAnswer warning = Text("REPLACE NAME,AMOUNT,QTY,N,DUE into LIB/ITEMS ");
    EXPECT_EQ(warning.code, 0x0400);
    EXPECT_EQ(warning.data, "IWS2036 The member ITEMS of file LIB/ITEMS holds 1 records; they will be replaced.");
    std::vector<std::string> descriptions = Descriptions();
    ASSERT_EQ(descriptions.size(), 5u);
    EXPECT_EQ(Hex(descriptions[1].substr(0, 3)), "040302");  // packed 5 digits: 3 bytes
    EXPECT_EQ(Hex(descriptions[4].substr(0, 3)), "0B0A00");  // USA date, 10 characters
    EXPECT_EQ(Stf(6, HostRecord(), 0).code, 0);
    // Until the end request the old records stand.
    EXPECT_THAT(Read("LIB/ITEMS"), ElementsAre(ElementsAre("old", "1.00", "1", "1", "2000-01-01")));
    EXPECT_EQ(Stf(4).code, 0);
    EXPECT_THAT(Read("LIB/ITEMS"), ElementsAre(ElementsAre("ab", "-1.25", "7", "300", "2023-12-31")));
}

TEST_F(ReplaceTest, PcFormRecordsAreConvertedLikePcSupport) {
    ASSERT_EQ(Text(kOptions).code, 0);
    ASSERT_EQ(Text("REPLACE NAME,AMOUNT,QTY,N,DUE into LIB/ITEMS ").code, 0x0400);
    Descriptions();
    // PC characters, packed as on the host, DOS zoned ('0'..'9', last 0xB0|digit when
    // negative), binary little-endian.
    std::string pc = std::string("Zoe   ") + Bytes("00125D") + Bytes("3031B7") + Bytes("2C010000") + "01/02/2024";
    StfAnswer answer = Stf(6, pc, 1);
    ASSERT_EQ(answer.code, 0) << answer.data;
    ASSERT_EQ(Stf(4).code, 0);
    EXPECT_THAT(Read("LIB/ITEMS"), ElementsAre(ElementsAre("Zoe", "-1.25", "-17", "300", "2024-01-02")));
}

TEST_F(ReplaceTest, NothingIsLostUnlessTheSendWasAccepted) {
    struct Case {
        const char* name;
        std::vector<uint16_t> requests;  // after options and statement: 2 descriptions, 6 a good record, 0 a bad one
        uint16_t endRequest;             // 4 end, 7 end of conversation
        uint16_t endFlag;
    } cases[] = {
        {"warning declined: no field descriptions asked for", {}, 4, 0},
        {"a refused record", {2, 6, 0}, 4, 0},
        {"the conversation ended without an end request", {2, 6}, 7, 0},
        {"the end request abandons the send", {2, 6}, 4, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Text(kOptions).code, 0);
        ASSERT_EQ(Text("REPLACE NAME,AMOUNT,QTY,N,DUE into LIB/ITEMS ").code, 0x0400);
        for (uint16_t request : c.requests) {
            if (request == 2) Descriptions();
            if (request == 6) {
                EXPECT_EQ(Stf(6, HostRecord(), 0).code, 0) << c.name;
            }
            if (request == 0) {
                StfAnswer refused = RefusalOf(BadRecord());
                EXPECT_EQ(refused.code, 0x2008) << c.name;
                EXPECT_EQ(refused.data, "Record 2: Field AMOUNT: decimal data error in the record.");
                EXPECT_EQ(Stf(6, HostRecord(), 0).code, 0x2012) << "no record after a refusal";
            }
        }
        EXPECT_EQ(Stf(c.endRequest, {}, c.endFlag).code, 0) << c.name;
        EXPECT_THAT(Read("LIB/ITEMS"), ElementsAre(ElementsAre("old", "1.00", "1", "1", "2000-01-01"))) << c.name;
    }
}

// A two-digit year on send reads by the same window that a receive writes by (1940 to 2039), so
// a date sent back as received keeps its century.
TEST_F(ReplaceTest, TwoDigitYearsReadByTheWindow) {
    struct Case {
        const char* sent;
        const char* stored;
    } cases[] = {
        {"01/01/40", "1940-01-01"},
        {"12/31/99", "1999-12-31"},
        {"01/01/00", "2000-01-01"},
        {"12/31/39", "2039-12-31"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Text("OPTIONS IGNDECERR(N) TIMFMT(DFT) TIMSEP(DFT) DATFMT(MDY) DATSEP(DFT) ").code, 0);
        ASSERT_EQ(Text("REPLACE NAME,AMOUNT,QTY,N,DUE into LIB/ITEMS ").code, 0x0400);
        Descriptions();
        StfAnswer answer = Stf(6, HostRecord().substr(0, 16) + Ebcdic(c.sent), 0);
        ASSERT_EQ(answer.code, 0) << c.sent << ": " << answer.data;
        ASSERT_EQ(Stf(4).code, 0);
        EXPECT_THAT(Read("LIB/ITEMS"), ElementsAre(ElementsAre("ab", "-1.25", "7", "300", c.stored))) << c.sent;
    }
}

TEST_F(ReplaceTest, RecordRefusals) {
    ASSERT_EQ(Text(kOptions).code, 0);
    ASSERT_EQ(Text("REPLACE NAME,AMOUNT,QTY,N,DUE into LIB/ITEMS ").code, 0x0400);
    Descriptions();
    struct Case {
        std::string record;
        uint16_t code;
        const char* text;
    } cases[] = {
        {HostRecord().substr(1), 0x2019, "A record of 25 bytes was sent; the record length is 26."},
        {HostRecord().substr(0, 16) + Ebcdic("13/31/2023"), 0x2007,
         "Record 1: Field DUE: \"13/31/2023\" is not a value of the date or time format in force."},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Text(kOptions).code, 0);
        ASSERT_EQ(Text("REPLACE NAME,AMOUNT,QTY,N,DUE into LIB/ITEMS ").code, 0x0400);
        Descriptions();
        StfAnswer answer = RefusalOf(c.record);
        EXPECT_EQ(answer.code, c.code) << c.text;
        EXPECT_EQ(answer.data, c.text);
        Stf(4);
    }
}

// Many records, more than the host holds back at once: a refusal of record N comes no later than
// the end request, names the record, and the member keeps its old records; so do an abandoned
// send and a conversation that ends, whatever the host had taken.
TEST_F(ReplaceTest, ARefusalOfRecordNBehindManyRecordsRollsTheWholeSendBack) {
    struct Case {
        const char* name;
        int refused;          // the record refused (0: none)
        uint16_t endRequest;  // 4 end, 7 end of conversation
        uint16_t endFlag;
    } cases[] = {
        {"record 3000 of 9000 refused", 3000, 4, 0},
        {"the last record refused", 9000, 4, 0},
        {"abandoned after 9000 records", 0, 4, 1},
        {"the conversation ended after 9000 records", 0, 7, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Text(kOptions).code, 0);
        ASSERT_EQ(Text("REPLACE NAME,AMOUNT,QTY,N,DUE into LIB/ITEMS ").code, 0x0400);
        Descriptions();
        StfAnswer refusal;
        int reportedAt = 0;  // the request that carried the refusal; 9001: the end request
        for (int record = 1; record <= 9000 && refusal.code == 0; ++record) {
            refusal = Stf(6, record == c.refused ? BadRecord() : HostRecord());
            if (refusal.code != 0) reportedAt = record;
        }
        if (c.refused != 0) {
            if (refusal.code == 0) {
                refusal = Stf(c.endRequest, {}, c.endFlag);
                reportedAt = 9001;
            }
            EXPECT_GE(reportedAt, c.refused) << c.name;
            EXPECT_EQ(refusal.code, 0x2008) << c.name;
            EXPECT_EQ(refusal.data, "Record " + std::to_string(c.refused) +
                                        ": Field AMOUNT: decimal data error in the record.")
                << c.name;
        } else {
            ASSERT_EQ(refusal.code, 0) << c.name << ": " << refusal.data;
        }
        EXPECT_EQ(Stf(c.endRequest, {}, c.endFlag).code, 0) << c.name;
        EXPECT_THAT(Read("LIB/ITEMS"), ElementsAre(ElementsAre("old", "1.00", "1", "1", "2000-01-01"))) << c.name;
    }
    // And a whole send of as many records goes in, in order.
    ASSERT_EQ(Text(kOptions).code, 0);
    ASSERT_EQ(Text("REPLACE NAME,AMOUNT,QTY,N,DUE into LIB/ITEMS ").code, 0x0400);
    Descriptions();
    for (int record = 1; record <= 9000; ++record) {
        std::string name = std::to_string(record);
        name.resize(6, ' ');
        ASSERT_EQ(Stf(6, Ebcdic(name) + HostRecord().substr(6)).code, 0);
    }
    ASSERT_EQ(Stf(4).code, 0);
    Rows rows = Read("LIB/ITEMS");
    ASSERT_EQ(rows.size(), 9000u);
    for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i][0], std::to_string(i + 1));
}

TEST_F(ReplaceTest, StatementRefusals) {
    std::vector<hostdb::HostField> fields;
    ASSERT_FALSE(hostdb::ParseFieldSpecs("A:char(1)", fields));
    hostdb::CreateFileOptions readOnly;
    readOnly.authority = hostdb::PublicAuthority::Read;
    ASSERT_FALSE(host->CreateDataFile("LIB", "FIXED", fields, readOnly));
    struct Case {
        const char* statement;
        uint16_t code;
        const char* text;
    } cases[] = {
        {"REPLACE NAME,COLOR into LIB/ITEMS ", 0x2005, "Field COLOR (column 2 of the field list) is not in file LIB/ITEMS."},
        {"REPLACE * into LIB/NEW ", 0x2003, "File NEW not found in library LIB."},
        {"REPLACE * into LIB/ITEMS(NEW) ", 0x2004, "Member NEW of file LIB/ITEMS not found."},
        {"REPLACE * into NOLIB/NEW CRTFILE(YES) FILETYPE(DATA) PUBAUT(ALL) CRTMBR(YES) ", 0x2002,
         "Library NOLIB not found."},
        {"REPLACE * into LIB/NEW CRTFILE(YES) FILETYPE(DATA) PUBAUT(ALL) CRTMBR(YES) ", 0x2011,
         "A data file can be created only from a reference file (REFFILE)."},
        {"REPLACE A into LIB/FIXED ", 0x2009, "Not authorized to replace the records of file LIB/FIXED (public authority READ)."},
        {"REPLACE A into LIB/FIXED MBROPT(*ADD) ", 0x2009, "Not authorized to add records to file LIB/FIXED (public authority READ)."},
        {"REPLACE * into LIB/ITEMS PUBAUT(SOME) ", 0x2013, "PUBAUT(SOME) is not supported by this host."},
        {"REPLACE * LIB/ITEMS ", 0x2001, "REPLACE: \" into \" is missing."},
        {"REPLACE * into LIB/ITEMS CRTMBR(YES", 0x2001, "REPLACE: Clause CRTMBR has no ')'."},
    };
    for (const Case& c : cases) {
        StfAnswer answer = Text(c.statement);
        EXPECT_EQ(answer.code, c.code) << c.statement;
        EXPECT_EQ(answer.data, c.text) << c.statement;
    }
    hostdb::FileInfo info;
    EXPECT_EQ(host->Describe("LIB/NEW", info).code, 0x2003) << "a refused statement creates nothing";
}

TEST_F(ReplaceTest, CreatesFilesAndMembersWithTextsAsData) {
    // A data file from a reference file; quotes (doubled) and parentheses in the texts are data.
    StfAnswer created = Text("REPLACE NAME,QTY into LIB/COPY CRTFILE(YES) FILETYPE(DATA) REFFILE(LIB/ITEMS) "
                             "PUBAUT(READ/WRITE) FILETEXT('it''s (new') CRTMBR(YES) MBRTEXT('a'') b') ");
    ASSERT_EQ(created.code, 0) << created.data;
    Descriptions();
    ASSERT_EQ(Stf(6, Ebcdic("ab    ") + Bytes("F0F0F7"), 0).code, 0);
    ASSERT_EQ(Stf(4).code, 0);
    hostdb::FileInfo info;
    ASSERT_FALSE(host->Describe("LIB/COPY", info));
    EXPECT_EQ(info.text, "it's (new");
    EXPECT_EQ(info.authority, hostdb::PublicAuthority::ReadWrite);
    ASSERT_EQ(info.members.size(), 1u);
    EXPECT_EQ(info.members[0].name, "COPY");
    EXPECT_EQ(info.members[0].text, "a') b");
    EXPECT_EQ(info.fields.size(), 5u);
    EXPECT_THAT(Read("LIB/COPY"), ElementsAre(ElementsAre("ab", "", "7", "", "")));

    // Asked to create what exists: the warning of its own.
    StfAnswer again = Text("REPLACE NAME into LIB/COPY CRTFILE(NO) CRTMBR(YES) ");
    EXPECT_EQ(again.code, 0x0400);
    EXPECT_EQ(again.data, "IWS2023 The member COPY of file LIB/COPY already exists; its 1 records will be replaced.");
    ASSERT_EQ(Stf(4).code, 0);

    // A source file: the lines are SRCDTA alone, the host numbers them.
    ASSERT_EQ(Text("REPLACE * into LIB/QSRC(PROG) CRTFILE(YES) FILETYPE(SOURCE) RCDLEN(20) PUBAUT(ALL) CRTMBR(YES) ").code, 0);
    std::vector<std::string> descriptions = Descriptions();
    ASSERT_EQ(descriptions.size(), 1u);
    EXPECT_EQ(Hex(descriptions[0].substr(0, 3)), "020800");
    ASSERT_EQ(Stf(6, Ebcdic("line one"), 0).code, 0);
    ASSERT_EQ(Stf(6, Ebcdic("        "), 0).code, 0);
    ASSERT_EQ(Stf(4).code, 0);
    EXPECT_THAT(Read("LIB/QSRC(PROG)"), ElementsAre(ElementsAre("1.00", "0", "line one"), ElementsAre("2.00", "0", "")));
}

TEST_F(ReplaceTest, QuotedTextsReadBackExactly) {
    // Each text as the library writes it (apostrophes doubled) and what the host keeps.
    struct Case {
        const char* written;
        const char* kept;
    } cases[] = {
        {"'Bob''s'", "Bob's"},
        {"'a'') MBRTEXT(''evil'", "a') MBRTEXT('evil"},
        {"''''", "'"},
        {"'(x) '' )'", "(x) ' )"},
        {"' lead and trail  '", " lead and trail  "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        std::string file = "Q" + std::to_string(++n);
        StfAnswer answer = Text("REPLACE NAME into LIB/" + file + " CRTFILE(YES) FILETYPE(DATA) REFFILE(LIB/ITEMS) " +
                                "PUBAUT(ALL) FILETEXT(" + c.written + ") CRTMBR(YES) MBRTEXT(" + c.written + ") ");
        ASSERT_EQ(answer.code, 0) << answer.data;
        Descriptions();
        ASSERT_EQ(Stf(4).code, 0);
        hostdb::FileInfo info;
        ASSERT_FALSE(host->Describe("LIB/" + file, info));
        EXPECT_EQ(info.text, c.kept);
        ASSERT_EQ(info.members.size(), 1u);
        EXPECT_EQ(info.members[0].text, c.kept);
    }
}

TEST_F(ReplaceTest, QuotedTextsThatDoNotCloseAreRefused) {
    struct Case {
        const char* clauses;
        const char* text;
    } cases[] = {
        // A single apostrophe ends the text; what follows it must be ')'.
        {"FILETEXT('it's') ", "REPLACE: The text of FILETEXT must be followed by ')'; an apostrophe in it is written ''."},
        {"MBRTEXT('open ", "REPLACE: The text of MBRTEXT has no end."},
        {"MBRTEXT('a'') ", "REPLACE: The text of MBRTEXT has no end."},
        {"FILETEXT('a')CRTMBR(YES) ", "REPLACE: A blank must follow clause FILETEXT."},
    };
    for (const Case& c : cases) {
        StfAnswer answer = Text(std::string("REPLACE NAME into LIB/NEW CRTFILE(YES) FILETYPE(DATA) REFFILE(LIB/ITEMS) ") +
                                c.clauses);
        EXPECT_EQ(answer.code, 0x2001) << c.clauses;
        EXPECT_EQ(answer.data, c.text) << c.clauses;
    }
    hostdb::FileInfo info;
    EXPECT_EQ(host->Describe("LIB/NEW", info).code, 0x2003);
}

}  // namespace
}  // namespace vxfrpcs::test
