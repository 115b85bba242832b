// The promise of a transfer, through vxfr against the embedded host: awkward character values
// and extreme numbers go host -> PC file -> host in every text type and the fixed binary type,
// with the period and the comma as decimal separator, and come back as the same host bytes; or
// the transfer exits 1 naming the record or line, the field and the value, and leaves the PC file
// or the member as it was.
#include <gmock/gmock.h>

#include <memory>

#include "app/app_test_support.h"
#include "hostdb/host_database.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;
using vxfrpcs::hostdb::HostDatabase;
using vxfrpcs::hostdb::HostError;
using vxfrpcs::hostdb::RowValues;

constexpr const char* kFields =
    "NAME:char(10),QTY:zoned(5,2),BIG:zoned(31),AMT:packed(31,2),RATE:binary(9,2)";

struct Row {
    const char* what;
    RowValues values;
    // As the refusal of a text type shows the value (escaped), when the value holds a line end.
    const char* lineEndShown = nullptr;
    // Why: a line end, or the host's substitute character, which reaches the PC as 0x1A.
    const char* refusal = "holds a line end";
};

const Row kRows[] = {
    {"quote comma quote", {"x\",\"y", "1.5", "1", "1.25", "1.5"}},
    {"quoted word", {"say \"hi\"", "12.3", "-1", "-1.25", "-1.5"}},
    {"separators", {"a,b;c|d", "1", "2", "3", "4"}},
    {"tab", {"a\tb", "1", "2", "3", "4"}},
    {"leading blanks", {"  lead", "1", "2", "3", "4"}},
    {"apostrophes", {"it's 'q'", "1", "2", "3", "4"}},
    {"one quote", {"\"", "1", "2", "3", "4"}},
    {"quote before blank and comma", {"x\" ,y", "1", "2", "3", "4"}},
    {"quote at the start", {"\"abc", "1", "2", "3", "4"}},
    {"blank", {"", "1", "2", "3", "4"}},
    {"zeros", {"zero", "0", "0", "0", "0"}},
    {"all blank and zero", {"", "0", "0", "0", "0"}},
    {"negative zeros", {"neg0", "-0", "-0", "-0.00", "-0"}},
    {"largest", {"max", "999.99", "9999999999999999999999999999999", "99999999999999999999999999999.99",
                 "9999999.99"}},
    {"smallest", {"min", "-999.99", "-9999999999999999999999999999999", "-99999999999999999999999999999.99",
                  "-9999999.99"}},
    {"smallest steps", {"step", "-0.01", "-1", "0.01", "-0.01"}},
    {"CR", {"AB\rCD", "1", "2", "3", "4"}, "AB\\rCD"},
    {"LF", {"AB\nCD", "1", "2", "3", "4"}, "AB\\nCD"},
    {"end mark", {"AB\x1a", "1", "2", "3", "4"}, "AB\\x1A", "holds the substitute character (0x3F on the host)"},
};

struct PcType {
    const char* name;
    bool commaSeparated;
    bool text;
};
const PcType kTypes[] = {
    {"fixed", false, true}, {"quoted-csv", true, true}, {"csv", true, true},
    {"binary", false, false}, {"tsv", false, true},
};

class RoundTripTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostError error = HostDatabase::Create(folder.File("host.db"), database);
        ASSERT_FALSE(error) << error.text;
        ASSERT_FALSE(database->CreateLibrary("T"));
        std::vector<vxfrpcs::hostdb::HostField> fields;
        ASSERT_FALSE(vxfrpcs::hostdb::ParseFieldSpecs(kFields, fields));
        for (size_t i = 0; i < std::size(kRows); ++i) {
            ASSERT_FALSE(database->CreateDataFile("T", "S" + std::to_string(i), fields));
            HostError inserted = database->InsertRows("T/S" + std::to_string(i), {kRows[i].values});
            ASSERT_FALSE(inserted) << kRows[i].what << ": " << inserted.text;
            ASSERT_FALSE(database->CreateDataFile("T", "D" + std::to_string(i), fields));
        }
        database.reset();  // vxfr opens it for itself
    }
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--host-db", folder.File("host.db")});
        return RunVxfr(args, folder.path());
    }
    // The member's records as host records (type 4), byte for byte.
    std::string HostBytes(const std::string& file) {
        RunResult run = Run({"receive", file, "bytes.raw", "--type", "host"});
        EXPECT_EQ(run.status, 0) << run.err;
        return folder.Read("bytes.raw");
    }
    test::ScratchFolder folder;
    std::unique_ptr<HostDatabase> database;
};

TEST_F(RoundTripTableTest, ExactOrRefusedNamingWhere) {
    // The description of the comma-separated file that seeds the targets.
    ASSERT_EQ(Run({"receive", "T/S0", "old.csv", "--fdf", "old.fdf"}).status, 0);
    folder.Write("old.csv", "old,1,2,3,4\r\n");
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        const std::string source = "T/S" + std::to_string(i);
        const std::string target = "T/D" + std::to_string(i);
        const std::string sourceBytes = HostBytes(source);
        ASSERT_FALSE(sourceBytes.empty()) << row.what;
        for (const PcType& type : kTypes) {
            for (const char* separator : {"period", "comma"}) {
                SCOPED_TRACE(std::string(row.what) + ", " + type.name + ", decimal " + separator);
                // The target member holds a record that only a whole send replaces.
                RunResult seeded = Run({"--yes", "send", "old.csv", target, "--fdf", "old.fdf"});
                ASSERT_EQ(seeded.status, 0) << seeded.err;
                const std::string targetBefore = HostBytes(target);

                folder.Write("pc.file", "precious");
                RunResult received = Run({"receive", source, "pc.file", "--type", type.name, "--fdf", "pc.fdf",
                                          "--decimal-separator", separator});
                const bool comma = std::string(separator) == "comma";
                if (type.commaSeparated && comma) {
                    EXPECT_EQ(received.status, 1);
                    EXPECT_THAT(received.err, HasSubstr("[4433]"));
                    EXPECT_EQ(folder.Read("pc.file"), "precious");
                    continue;
                }
                if (type.text && row.lineEndShown != nullptr) {
                    EXPECT_EQ(received.status, 1);
                    EXPECT_THAT(received.err, HasSubstr(std::string("record 1, field NAME: \"") + row.lineEndShown +
                                                        "\" " + row.refusal));
                    EXPECT_THAT(received.err, HasSubstr("[4418]"));
                    EXPECT_EQ(folder.Read("pc.file"), "precious");
                    continue;
                }
                ASSERT_EQ(received.status, 0) << received.err;

                RunResult sent = Run({"--yes", "send", "pc.file", target, "--fdf", "pc.fdf"});
                EXPECT_EQ(sent.status, 0) << sent.err;
                EXPECT_EQ(HostBytes(target), sourceBytes) << folder.Read("pc.file");
                EXPECT_NE(targetBefore, sourceBytes);
            }
        }
    }
}

}  // namespace
}  // namespace vxfr::e2e
