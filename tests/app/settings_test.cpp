// Settings: parsing values by name and number, and the order in which defaults, the profile, a
// named system, the command, named options and --set override each other.
#include <gmock/gmock.h>

#include "command_line.h"
#include "link/pc_file_types.h"
#include "settings.h"

namespace vxfr::test {
namespace {

// Checks how setting values are parsed from text and how BuildSettings merges assignments from
// several sources into one Settings object. The early tests find a definition by number or name
// and pass it with a text to ParseSettingValue, which returns a value or fills an error string.
// The later ones fill a Profile and an Invocation, build the settings from them and read the
// result back by number. The tests share no mutable state: each builds its own objects and only
// reads the definition table.
TEST(SettingsTest, EverySettingHasAUniqueNameAndANumber) {
    std::set<std::string> names;
    std::set<uint16_t> numbers;
    for (const SettingDef& def : SettingTable()) {
        EXPECT_TRUE(names.insert(def.name).second) << def.name;
        EXPECT_TRUE(numbers.insert(def.number).second) << def.number;
        // Compares addresses, so the lookup has to return this very row of the table and not an
        // equal one elsewhere.
        EXPECT_EQ(FindSetting(def.number), &def);
        EXPECT_EQ(FindSetting(std::string_view(def.name)), &def);
    }
    // The loop above would also pass on an empty table; this list pins the numbers that have to
    // exist.
    for (int number : {39, 40, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 130,
                            131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 147, 148, 149, 150,
                            151, 176, 196, 197})
        EXPECT_NE(FindSetting(static_cast<uint16_t>(number)), nullptr) << number;
}

// vxfr names the PC file types as the library's table does: each row's name gives its code and
// its code is shown by its name, in both type settings, and no other type is named.
TEST(SettingsTest, EveryPcFileTypeRoundTripsThroughItsName) {
    // 119 is the file type for sending and 120 the one for receiving.
    for (uint16_t number : {uint16_t{119}, uint16_t{120}}) {
        const SettingDef& def = *FindSetting(number);
        // The loop below visits only the library's rows, so an extra choice in the setting would
        // go unnoticed without this count.
        EXPECT_EQ(def.choices.size(), vxfrpcs::kPcFileTypeCount) << def.name;
        for (const vxfrpcs::PcFileType& type : vxfrpcs::kPcFileTypes) {
            std::string error;
            auto value = ParseSettingValue(def, type.name, error);
            // Has to be an ASSERT: the next check dereferences value.
            ASSERT_TRUE(value.has_value()) << def.name << "=" << type.name << ": " << error;
            EXPECT_EQ(value->number, type.code) << def.name << "=" << type.name;
            EXPECT_EQ(DescribeNumber(def, type.code), type.name) << def.name;
            EXPECT_EQ(vxfrpcs::FindPcFileTypeByName(type.name), &type);
        }
    }
}

// One text to parse for one setting. number is compared only when ok is true, so the refused rows
// just carry 0.
struct ValueCase {
    const char* setting;
    const char* text;
    bool ok;
    int32_t number;
};

TEST(SettingsTest, ValuesByNameOrNumber) {
    // Names match in either case (TSV gives 5) and numbers may be hexadecimal (0x4 gives 4).
    // Values that would wrap are refused: 65628 is 65536 + 92 and would arrive as 92, and 65539
    // would arrive as link mode 3.
    const ValueCase cases[] = {
        {"receive-type", "csv", true, 2},     {"receive-type", "TSV", true, 5},
        {"receive-type", "3", true, 3},       {"send-type", "quoted-csv", true, 1},
        {"link-mode", "sample", true, 3},     {"link-mode", "0x4", true, 4},
        {"authority", "read-write", true, 3}, {"create", "member", true, 1},
        {"decimal-separator", "comma", true, 2}, {"date-separator", "slash", true, 7},
        {"count", "yes", true, 1},            {"receive-type", "cvs", false, 0},
        {"record-length", "12x", false, 0},   {"record-length", "", false, 0},
        {"record-length", "99999999999", false, 0},
        // The library keeps 16 bits: a value outside the setting's range would arrive as another.
        {"record-length", "32767", true, 32767}, {"record-length", "65628", false, 0},
        {"record-length", "0", false, 0},        {"record-length", "-1", false, 0},
        {"file-option", "65535", true, 65535},   {"file-option", "65536", false, 0},
        {"receive-output", "5", false, 0},       {"receive-output", "1", true, 1},
        {"receive-type", "6", false, 0},         {"send-type", "65538", false, 0},
        {"authority", "4", false, 0},            {"count", "2", false, 0},
        {"create", "3", false, 0},               {"decimal-separator", "4", false, 0},
        {"date-format", "10", false, 0},         {"link-mode", "65539", false, 0},
    };
    for (const ValueCase& c : cases) {
        std::string error;
        auto value = ParseSettingValue(*FindSetting(std::string_view(c.setting)), c.text, error);
        EXPECT_EQ(value.has_value(), c.ok) << c.setting << "=" << c.text;
        if (value) {
            EXPECT_EQ(value->number, c.number) << c.setting << "=" << c.text;
        } else {
            EXPECT_THAT(error, ::testing::HasSubstr(c.setting));
        }
    }
}

// The limit excludes the terminator: 50 characters fit the library's 51-byte field for setting
// 132, and 51 do not.
TEST(SettingsTest, TextLongerThanItsBufferIsRefusedNotCut) {
    std::string error;
    const SettingDef& fileText = *FindSetting(132);
    EXPECT_TRUE(ParseSettingValue(fileText, std::string(50, 'x'), error));
    EXPECT_FALSE(ParseSettingValue(fileText, std::string(51, 'x'), error));
    EXPECT_EQ(error, "value of file-text is longer than 50 characters");
}

// A fresh Settings answers with its defaults, and a numeric one such as 120 can be read as text
// too. 9999 has no definition, so reading it gives 0 or an empty text instead of failing.
TEST(SettingsTest, NumbersReadAsTextAndUnknownSettingsAsZero) {
    Settings settings;
    EXPECT_EQ(settings.Text(120), "2");
    EXPECT_EQ(settings.Text(149), "*JOB");
    EXPECT_EQ(settings.Number(9999), 0);
    EXPECT_EQ(settings.Text(9999), "");
}

// Several settings are given by more than one source so that the winner shows. Setting 137 is "A"
// in the defaults, "B" as an option and "C" in --set, and ends as "C".
TEST(SettingsTest, LaterSourcesOverrideEarlierOnes) {
    Profile profile;
    // "select" and "134" are the same setting, once by name and once by number; the later entry of
    // the list wins, so it reads "B".
    profile.defaults = {{"receive-type", "tsv"}, {"where", "A > 1"}, {"select", "A"},
                        {"order-by", "A"}, {"134", "B"}};
    profile.systems["PROD"].settings = {{"where", "A > 2"}, {"having", "X"}};
    Invocation invocation;
    invocation.command = "receive";
    invocation.hostFile = "LIB/F";
    invocation.pcFile = "out.csv";
    // Has two effects: the settings stored under PROD are applied, and setting 40 takes the name
    // itself with Option as its source.
    invocation.systemName = "PROD";
    invocation.options = {{"having", "Y"}, {"order-by", "B"}};
    // The left side may be a number or a name, and the value may be a name as well: "file" is
    // stored as 1.
    invocation.sets = {"137=C", "receive-output=file"};
    Settings settings;
    std::string error;
    ASSERT_TRUE(BuildSettings(invocation, profile, settings, error)) << error;

    struct Expect {
        uint16_t number;
        const char* text;
        SettingSource source;
    } expected[] = {
        {120, "5", SettingSource::Profile},    {134, "B", SettingSource::Profile},
        {135, "A > 2", SettingSource::System}, {139, "Y", SettingSource::Option},
        {137, "C", SettingSource::Set},        {40, "PROD", SettingSource::Option},
        {148, "LIB/F", SettingSource::Command}, {147, "out.csv", SettingSource::Command},
        {131, "1", SettingSource::Set},        {136, "", SettingSource::Default},
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(settings.Text(e.number), e.text) << e.number;
        // Find is dereferenced even for 136, which no source assigned: an untouched setting still
        // has an entry, marked Default.
        EXPECT_EQ(settings.Find(e.number)->source, e.source) << e.number;
    }
}

// The malformed and the unknown are told apart: "=3" has no setting before the sign and gets the
// usage message, while "999=1" is well formed and fails only at the lookup.
TEST(SettingsTest, BadValuesAnywhereGiveOneLineNamingTheSetting) {
    struct Case {
        std::vector<SettingAssignment> defaults;
        std::vector<std::string> sets;
        const char* error;
    } cases[] = {
        {{{"receive-type", "excel"}}, {}, "invalid value 'excel' for receive-type"},
        {{{"colour", "red"}}, {}, "unknown setting 'colour'"},
        {{}, {"120"}, "--set wants NUMBER=VALUE, not '120'"},
        {{}, {"=3"}, "--set wants NUMBER=VALUE, not '=3'"},
        {{}, {"999=1"}, "unknown setting '999'"},
    };
    for (const Case& c : cases) {
        Profile profile;
        profile.defaults = c.defaults;
        Invocation invocation;
        invocation.command = "settings";
        invocation.sets = c.sets;
        Settings settings;
        std::string error;
        EXPECT_FALSE(BuildSettings(invocation, profile, settings, error));
        // Only the start is compared, because the message may go on after it; the next check keeps
        // the whole of it on one line.
        EXPECT_THAT(error, ::testing::StartsWith(c.error));
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace vxfr::test
