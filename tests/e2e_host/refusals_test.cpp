// What the host refuses, end to end: bad queries, missing files, escapes from a select, values
// that do not fit; and sends that fail or are cancelled, which leave the member as it was.
#include <gmock/gmock.h>

#include "host_transfer_fixture.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using RowList = std::vector<hostdb::RowValues>;

const RowList kOld = {{"1", "old one"}, {"2", "old two"}};

class RefusalsTest : public HostTransferTest {
protected:
    void SetUp() override {
        HostTransferTest::SetUp();
        CreateFile("LIB/A", "K:zoned(3),NAME:char(8)", kOld);
        // The description of LIB/A for the sends.
        Receive(Transfer("/pc/a.csv", "LIB/A", 2, "/pc/a.fdf"));
        ASSERT_THAT(host.Messages(), IsEmpty());
    }
    // A send of CSV lines over LIB/A's records (replace; the question is answered yes).
    void SendOver(const std::string& lines) {
        host.files["/pc/new.csv"] = lines;
        host.questionAnswers = {10};
        TransferSettings settings = Transfer("/pc/new.csv", "LIB/A", 2, "/pc/a.fdf");
        settings.createMode = 2;
        Send(settings);
    }
};

TEST_P(RefusalsTest, ReceivesTheHostRefusesShowItsText) {
    struct Case {
        const char* hostFile;
        const char* where;
        std::string message;
        std::string postgresMessage = {};  // where the database's own text differs
    } cases[] = {
        {"LIB/A", "K >", HostRefusal("0x2001", "text 506", "The query is not valid: incomplete input."),
         HostRefusal("0x2001", "text 506", "The query is not valid: syntax error at end of input.")},
        {"LIB/A", "MISSING = 1", HostRefusal("0x2005", "text 510", "Field MISSING is not in the file.")},
        {"LIB/NOPE", "", HostRefusal("0x2003", "text 508", "File NOPE not found in library LIB.")},
        {"NOLIB/A", "", HostRefusal("0x2002", "text 507", "Library NOLIB not found.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hostFile) + " where " + c.where);
        host.files["/pc/out.csv"] = "precious";
        TransferSettings settings = Transfer("/pc/out.csv", c.hostFile);
        settings.where = c.where;
        Receive(settings);
        EXPECT_THAT(host.Messages(), ElementsAre(postgres() && !c.postgresMessage.empty() ? c.postgresMessage : c.message));
        EXPECT_EQ(host.files["/pc/out.csv"], "precious");
    }
}

TEST_P(RefusalsTest, EscapesFromASelectAreRefused) {
    const std::string oneStatement = HostRefusal("0x2010", "text 514", "The query must be one statement.");
    auto notAllowed = [](const std::string& what) {
        return HostRefusal("0x2010", "text 514", "The query may read host files only: " + what + " is not allowed.");
    };
    const std::string notValid = "MessageByIdCodeText(7, 256, 4408, 48, 1, 0x2001, \"text 506\", \"The query is not valid: ";
    struct Case {
        const char* columns;
        const char* where;
        std::string message;
        // Where the escape is SQLite's own: what the text guard of PostgreSQL and of every ODBC
        // source says of it.
        std::string postgresMessage = {};
    } cases[] = {
        {"", "K > 0; delete from LIB/A", oneStatement},
        {"", "1 = 1; attach database '/tmp/x.db' as x", oneStatement},
        {"", "1 = 1; pragma writable_schema = 1", oneStatement},
        {"", "K in (select cid from (pragma_table_info('hostdb_files')))",
         HostRefusal("0x2010", "text 514", "The query may read host files only: only reading is allowed."),
         notAllowed("function pragma_table_info")},
        {"", "NAME in (select name from (sqlite_master))", notAllowed("reading sqlite_master")},
        {"", "K in (select id from (hostdb_files))", notAllowed("reading hostdb_files")},
        {"(select count(*) from (hostdb_members))", "", notAllowed("reading hostdb_members")},
        {"load_extension('x')", "", notAllowed("function load_extension")},
        {"", "1 = 1; update (hostdb_files) set name = 'X'", notAllowed("reading hostdb_files")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.columns) + c.where);
        TransferSettings settings = Transfer("/pc/out.csv", "LIB/A");
        settings.columns = c.columns;
        settings.where = c.where;
        Receive(settings);
        EXPECT_THAT(host.Messages(),
                    ElementsAre((postgres() || odbc()) && !c.postgresMessage.empty() ? c.postgresMessage : c.message));
    }
    EXPECT_EQ(Rows("LIB/A"), kOld);
    EXPECT_EQ(Listing("LIB/"), std::vector<std::string>{"LIB/A"});
}

const std::string kQuestion = "MessageByIdText(7, 256, 2002, 40, 1, \"LIB/A\")";

TEST_P(RefusalsTest, SendsThatFailKeepTheOldRecords) {
    // Refused on the PC side after records went out: the member is not replaced by a part.
    struct Case {
        const char* name;
        std::string lines;
        std::string message;
    } cases[] = {
        {"value too large at line 3", "3,new\r\n4,new\r\n1000,new\r\n5,new\r\n",
         "MessageByIdText(7, 256, 4418, 48, 1, \"line 3, field K: \\\"1000\\\" cannot be converted to zoned(3,0)\")"},
        {"text too long at line 2", "3,new\r\n4,much too long\r\n",
         "MessageByIdText(7, 256, 4418, 48, 1, \"line 2, field NAME: \\\"much too long\\\" is longer than char(8)\")"},
        {"not a number at line 2", "3,new\r\nx,new\r\n",
         "MessageByIdText(7, 256, 4418, 48, 1, \"line 2, field K: \\\"x\\\" cannot be converted to zoned(3,0)\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendOver(c.lines);
        EXPECT_THAT(host.Messages(), ElementsAre(kQuestion, c.message));
        EXPECT_EQ(Rows("LIB/A"), kOld);
    }
    // The same send whole replaces them.
    SendOver("3,new\r\n4,new\r\n");
    EXPECT_THAT(host.Messages(), ElementsAre(kQuestion));
    EXPECT_EQ(Rows("LIB/A"), (RowList{{"3", "new"}, {"4", "new"}}));
}

TEST_P(RefusalsTest, ValueTheHostRefusesKeepsTheOldRecords) {
    // Numbers of a fixed binary record go as they are; the host finds the third record's packed
    // byte no decimal data (every halfword, 0x3039 among them, is a binary(4) value).
    CreateFile("LIB/B", "N:binary(4),NAME:char(4),P:packed(1)", {{"1", "old", "1"}});
    Receive(Transfer("/pc/b.bin", "LIB/B", 3, "/pc/b.fdf"));
    ASSERT_THAT(host.Messages(), IsEmpty());
    ASSERT_EQ(host.files["/pc/b.bin"], std::string("\x01\x00old \x1F", 7));
    host.files["/pc/b.bin"] = std::string("\x02\x00two \x2F\x03\x00thr \x3F\x39\x30" "big \xFF", 21);
    host.questionAnswers = {10};
    TransferSettings settings = Transfer("/pc/b.bin", "LIB/B", 9, "/pc/b.fdf");
    settings.createMode = 2;
    Send(settings);
    for (auto& m : host.Messages()) std::cout << m << "\n";
    EXPECT_EQ(Rows("LIB/B"), (RowList{{"1", "old", "1"}}));
}

TEST_P(RefusalsTest, CancelledSendKeepsTheOldRecords) {
    // The user cancels at the first yield, after the first read window's lines went out.
    int yields = 0;
    host.onYield = [&] {
        if (++yields == 1) PCSCANCELTRANSFER(client);
    };
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "3,new\r\n";
    SendOver(lines);
    host.onYield = nullptr;
    EXPECT_THAT(host.Messages(), ElementsAre(kQuestion));
    EXPECT_THAT(host.CallsTo({"StateReportError"}), ElementsAre("StateReportError(81, 4315)"));
    EXPECT_EQ(Rows("LIB/A"), kOld);
}

TEST_P(RefusalsTest, DeclinedReplaceKeepsTheOldRecords) {
    host.files["/pc/new.csv"] = "3,new\r\n";
    for (uint16_t answer : {uint16_t{6}, uint16_t{10}}) {
        SCOPED_TRACE(answer);
        host.questionAnswers = {answer};
        TransferSettings settings = Transfer("/pc/new.csv", "LIB/A", 2, "/pc/a.fdf");
        settings.createMode = 2;
        Send(settings);
        EXPECT_THAT(host.Messages(), ElementsAre(kQuestion));
        const RowList expected = answer == 10 ? RowList{{"3", "new"}} : kOld;
        EXPECT_EQ(Rows("LIB/A"), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(LinkModes, RefusalsTest, EveryEngine());

}  // namespace
}  // namespace vxfrpcs::test
