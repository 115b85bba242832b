// Authority on a PostgreSQL host is what the server grants the role that connects: a file's
// PUBAUT becomes its grants to PUBLIC, a second role reads and replaces what they allow and no
// more, and the host's catalog changes only as far as the role may change the table itself.
#include <gmock/gmock.h>

#include "postgres_vxfr.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;

class PostgresAuthorityTest : public PostgresVxfrTest {
protected:
    void SetUp() override {
        PostgresVxfrTest::SetUp();
        std::vector<vxfrpcs::hostdb::HostField> fields;
        ASSERT_FALSE(vxfrpcs::hostdb::ParseFieldSpecs("ID:packed(5),NAME:char(8)", fields));
        ASSERT_FALSE(Host().CreateLibrary("LIB"));
        ASSERT_FALSE(Host().CreateDataFile("LIB", "REF", fields));
        ASSERT_FALSE(Host().InsertRows("LIB/REF", {{"1", "first"}, {"2", "second"}}));
        ASSERT_EQ(Run({"receive", "LIB/REF", "old.csv", "--fdf", "ref.fdf"}).status, 0);
        folder.Write("new.csv", "7,seventh\r\n");
        // The owner makes a file of each public authority from the reference file.
        for (auto [file, authority] : {std::pair{"READER", "read"}, {"HIDDEN", "none"}, {"SHARED", "all"}}) {
            RunResult made = Run({"send", "old.csv", std::string("LIB/") + file, "--fdf", "ref.fdf", "--create", "file",
                                  "--reffile", "LIB/REF", "--authority", authority});
            ASSERT_EQ(made.status, 0) << authority << ": " << made.err;
        }
        other = AddRole("OTHER");
    }
    std::string Records(const std::string& file) {
        RunResult run = Run({"receive", file, "-"});
        EXPECT_EQ(run.status, 0) << file << ": " << run.err;
        return run.out;
    }
    std::string other;  // the second role's connection
};

TEST_F(PostgresAuthorityTest, PublicAuthorityIsWhatASecondRoleMayDo) {
    const std::string old = folder.Read("old.csv");
    // The grants to PUBLIC ("=r/owner": SELECT; "=ad": INSERT, DELETE).
    EXPECT_EQ(Value("SELECT string_agg(c.relname || ' ' || coalesce(regexp_replace(array_to_string(c.relacl, ' '), '[^ ]*=arwdDxt/[^ ]*', ''), ''),"
                    " ', ' ORDER BY c.relname) FROM pg_class c WHERE c.relnamespace = 'lib'::regnamespace AND c.relkind = 'r'"),
              "hidden , reader  =r/vxfr, ref  =ard/vxfr, shared  =ard/vxfr");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;  // in stderr, or empty
    } cases[] = {
        {{"receive", "LIB/READER", "-"}, 0, ""},
        {{"--yes", "send", "new.csv", "LIB/READER", "--fdf", "ref.fdf"}, 1,
         "Not authorized to replace the records of file LIB/READER (public authority READ)."},
        {{"send", "new.csv", "LIB/READER(EXTRA)", "--fdf", "ref.fdf", "--create", "member"}, 1,
         "Not authorized to replace the records of file LIB/READER (public authority READ)."},
        {{"receive", "LIB/HIDDEN", "-"}, 1, "Not authorized to file LIB/HIDDEN (public authority NONE)."},
        {{"--yes", "send", "new.csv", "LIB/HIDDEN", "--fdf", "ref.fdf"}, 1,
         "Not authorized to replace the records of file LIB/HIDDEN (public authority NONE)."},
        {{"send", "new.csv", "LIB/READER", "--fdf", "ref.fdf", "--append"}, 1,
         "Not authorized to add records to file LIB/READER (public authority READ)."},
        {{"host", "drop", "LIB/SHARED"}, 1, "Not authorized to drop file LIB/SHARED: only its owner may drop it."},
        {{"host", "drop", "LIB"}, 1, "Not authorized to drop library LIB: only its owner may drop it."},
        {{"--yes", "send", "new.csv", "LIB/SHARED", "--fdf", "ref.fdf"}, 0, ""},
        {{"send", "new.csv", "LIB/SHARED(EXTRA)", "--fdf", "ref.fdf", "--create", "member"}, 0, ""},
        // Creating a file in a library wants the right to create tables in its schema.
        {{"send", "new.csv", "LIB/MINE", "--fdf", "ref.fdf", "--create", "file", "--reffile", "LIB/REF"}, 1,
         "Not authorized (create file): permission denied for schema lib."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        RunResult run = Run(c.args, "OTHER");
        EXPECT_EQ(run.status, c.status) << run.err;
        if (!c.message.empty()) {
            EXPECT_THAT(run.err, HasSubstr(c.message));
        }
        if (c.args[0] == "receive" && c.status == 0) {
            EXPECT_EQ(run.out, old);
        }
    }
    // What the owner sees afterwards: only the file of authority ALL changed.
    EXPECT_EQ(Records("LIB/READER"), old);
    EXPECT_EQ(Records("LIB/HIDDEN"), old);
    EXPECT_EQ(Records("LIB/SHARED"), folder.Read("new.csv") + "\x1A");
    EXPECT_EQ(Records("LIB/SHARED(EXTRA)"), folder.Read("new.csv") + "\x1A");
    RunResult members = Run({"list", "LIB/*(*)"});
    EXPECT_EQ(members.out, "LIB/HIDDEN(HIDDEN)\nLIB/READER(READER)\nLIB/REF(REF)\nLIB/SHARED(SHARED)\nLIB/SHARED(EXTRA)\n") << members.err;
}

TEST_F(PostgresAuthorityTest, TheCatalogChangesOnlyWithTheTable) {
    struct Case {
        std::string sql;
        const char* refusal;
    } cases[] = {
        {"INSERT INTO hostdb_catalog.members(table_oid, name) VALUES ('lib.reader'::regclass, 'X')", "permission denied for table members"},
        {"UPDATE hostdb_catalog.fields SET length = 1", "permission denied for table fields"},
        {"DELETE FROM hostdb_catalog.files", "permission denied for table files"},
        {"SELECT hostdb_catalog.add_member('lib.reader'::regclass, 'X', '')", "not authorized to add a member to table lib.reader"},
        {"SELECT hostdb_catalog.drop_member(m.id) FROM hostdb_catalog.members m WHERE m.table_oid = 'lib.reader'::regclass",
         "not authorized to drop member"},
        {"SELECT hostdb_catalog.unregister_file('lib.shared'::regclass)", "only the owner of table lib.shared may drop it"},
        {"SELECT hostdb_catalog.register_file('lib.shared'::regclass, 0, '', '{A}', '{0}', '{1}', '{0}')",
         "only the owner of table lib.shared may make it a host file"},
        {"CREATE TABLE hostdb_catalog.extra(x integer)", "permission denied for schema hostdb_catalog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        std::string reason;
        EXPECT_FALSE(Sql(c.sql, reason, other));
        EXPECT_THAT(reason, HasSubstr(c.refusal));
    }
    // The catalog is as the owner left it, and every role reads it.
    EXPECT_EQ(Value("SELECT count(*) FROM hostdb_catalog.members", other), "4");
    EXPECT_EQ(Value("SELECT count(*) FROM hostdb_catalog.fields", other), "8");
    RunResult fields = Run({"list", "--fields", "LIB/READER"}, "OTHER");
    EXPECT_EQ(fields.out, "ID\nNAME\n") << fields.err;
}

}  // namespace
}  // namespace vxfr::e2e
