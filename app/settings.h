// The transfer settings vxfr hands to the library through the state service: the table of every
// setting (number, name, kind, default, named values) and the store that keeps each value with
// where it came from. Later sources override earlier ones: default, profile, system, option, --set.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vxfr {

// Character: a number that may also be given as the one character it is the code of.
enum class SettingKind { Number, Text, Character };

// A named value of a numeric setting ("csv" = 2).
struct SettingChoice {
    const char* name;
    int32_t value;
};

struct SettingDef {
    uint16_t number;
    const char* name;  // also the long option, --NAME
    SettingKind kind;
    uint16_t size;     // text settings: the library's buffer size, terminator included
    int32_t defaultNumber;
    const char* defaultText;
    std::span<const SettingChoice> choices;
    const char* help;
    // A number without named values lies in [minimum, maximum]; one with named values is one of
    // them. The library keeps 16 bits of a number, so a wider value would arrive as another one.
    int32_t minimum = 0;
    int32_t maximum = 0;
};

std::span<const SettingDef> SettingTable();
const SettingDef* FindSetting(uint16_t number);
const SettingDef* FindSetting(std::string_view name);

// The name of a numeric value when the setting names it, else the number as text.
std::string DescribeNumber(const SettingDef& def, int32_t value);

enum class SettingSource { Default, Profile, System, Command, Option, Set };
const char* SourceName(SettingSource source);

struct SettingValue {
    int32_t number = 0;
    std::string text;
    SettingSource source = SettingSource::Default;
};

// Parses a value given as text for a setting: a number or one of its names, or a text that fits
// the setting's buffer. On failure returns nullopt with a one-line reason in `error`.
std::optional<SettingValue> ParseSettingValue(const SettingDef& def, std::string_view text,
                                              std::string& error);

class Settings {
public:
    Settings();  // every setting at its default

    // Takes a value parsed from text; false with `error` when it does not fit the setting.
    bool Assign(const SettingDef& def, std::string_view text, SettingSource source,
                std::string& error);
    void SetNumber(uint16_t number, int32_t value, SettingSource source);
    void SetText(uint16_t number, std::string text, SettingSource source);

    // Unknown settings read as 0 and as the empty text; a number reads as its decimal text.
    int32_t Number(uint16_t number) const;
    std::string Text(uint16_t number) const;
    const SettingValue* Find(uint16_t number) const;

private:
    std::map<uint16_t, SettingValue> values_;
};

// Setting numbers the application sets itself.
inline constexpr uint16_t kLinkMode = 39;
inline constexpr uint16_t kSystemName = 40;
inline constexpr uint16_t kSendUsesFdf = 117;
inline constexpr uint16_t kReceiveWritesFdf = 118;
inline constexpr uint16_t kReceiveToFile = 131;
inline constexpr uint16_t kSendFdfName = 140;
inline constexpr uint16_t kReceiveFdfName = 141;
inline constexpr uint16_t kPcFileName = 147;
inline constexpr uint16_t kHostFileName = 148;
inline constexpr uint16_t kTranslation = 197;
inline constexpr uint16_t kErrorLimit = 212;
inline constexpr uint16_t kPcEncoding = 213;
inline constexpr uint16_t kRecordFormat = 232;
inline constexpr uint16_t kRdwOrder = 233;
inline constexpr uint16_t kBlankNumbers = 234;
inline constexpr int32_t kLinkModeSample = 3;

}  // namespace vxfr
