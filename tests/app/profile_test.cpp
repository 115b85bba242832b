// The TOML profile: defaults, named systems with databases beside the profile, and one-line
// errors for what is not a profile.
#include <gmock/gmock.h>

#include "app_test_support.h"
#include "profile.h"

namespace vxfr::test {
namespace {

// Relative database paths are taken from the profile's folder, absolute ones stay as written. The
// host-db entry must stand before the first table header, since TOML would otherwise make it part
// of that table.
TEST(ProfileTest, ReadsDefaultsSystemsAndTheHostDatabase) {
    ScratchFolder folder;
    folder.Write("profile.toml", R"(
host-db = "hosts/main.db"
[defaults]
receive-type = "tsv"
count = true
record-length = 120
[systems.PROD]
database = "/srv/prod.db"
where = "ACTIVE = 'Y'"
[systems.TEST]
engine = "sqlite"
database = "test.db"
)");
    Profile profile;
    std::string error;
    ASSERT_TRUE(LoadProfile(folder.File("profile.toml"), profile, error)) << error;
    EXPECT_EQ(profile.hostDb, folder.File("hosts/main.db"));
    // Values of every accepted TOML type end up as setting texts: true becomes "yes" and the
    // number 120 becomes "120".
    EXPECT_THAT(profile.defaults, ::testing::UnorderedElementsAre(
                                      SettingAssignment{"receive-type", "tsv"},
                                      SettingAssignment{"count", "yes"},
                                      SettingAssignment{"record-length", "120"}));
    // Checked first and with ASSERT, because operator[] below would quietly add an empty system
    // for a missing name.
    ASSERT_EQ(profile.systems.size(), 2u);
    EXPECT_EQ(profile.systems["PROD"].database, "/srv/prod.db");
    // PROD names no engine, so this is the default. Its database entry goes to a field of its own,
    // leaving only "where" among the settings.
    EXPECT_EQ(profile.systems["PROD"].engine, "sqlite");
    EXPECT_THAT(profile.systems["PROD"].settings,
                ::testing::ElementsAre(SettingAssignment{"where", "ACTIVE = 'Y'"}));
    EXPECT_EQ(profile.systems["TEST"].database, folder.File("test.db"));
}

// The first case is broken TOML and must give the line number; the others parse well but hold an
// unknown entry, an array as a value, and a number where a system's table belongs. Each message
// starts with the profile's path.
TEST(ProfileTest, ErrorsNameTheFileAndWhatIsWrong) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"[defaults\nx = 1\n", ":1: "},
        {"colour = \"red\"\n", "unknown entry 'colour'"},
        {"[defaults]\nselect = [1, 2]\n", "select must be a text, a number or true/false"},
        {"[systems]\nPROD = 3\n", "[systems.PROD] must be a table"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        folder.Write("p.toml", c.text);
        Profile profile;
        std::string error;
        EXPECT_FALSE(LoadProfile(folder.File("p.toml"), profile, error)) << c.text;
        EXPECT_THAT(error, ::testing::HasSubstr(c.error));
        EXPECT_THAT(error, ::testing::StartsWith("profile " + folder.File("p.toml")));
    }
}

}  // namespace
}  // namespace vxfr::test
