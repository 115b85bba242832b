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

#include "vxfrpcs/settings.h"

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

enum class SettingSource { Default, Classic, Profile, System, Command, Option, Set };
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

// The names vxfr accepts for a setting beyond the library's values (the PC file types it writes
// and reads itself: xlsx, jsonl); empty for other settings.
std::span<const char* const> TypeNamesOfVxfr(uint16_t number);

class Settings;
// --classic and a profile's forms = "classic": the library's historic text forms in place of
// vxfr's defaults (no header row, short numbers, CR LF, a final 0x1A). Any later source wins.
void SetClassicForms(Settings& settings);
// The value --classic gives a setting; nullopt for the settings it leaves alone.
std::optional<int32_t> ClassicForm(uint16_t number);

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

// The settings the application sets itself, by vxfr's names for them.
inline constexpr uint16_t kLinkMode = VXFR_SETTING_LINK_MODE;
inline constexpr uint16_t kSystemName = VXFR_SETTING_SYSTEM;
inline constexpr uint16_t kSendUsesFdf = VXFR_SETTING_SEND_USES_FDF;
inline constexpr uint16_t kReceiveWritesFdf = VXFR_SETTING_RECEIVE_WRITES_FDF;
inline constexpr uint16_t kReceiveToFile = VXFR_SETTING_RECEIVE_OUTPUT;
inline constexpr uint16_t kSendFdfName = VXFR_SETTING_SEND_FDF;
inline constexpr uint16_t kReceiveFdfName = VXFR_SETTING_RECEIVE_FDF;
inline constexpr uint16_t kPcFileName = VXFR_SETTING_PC_FILE;
inline constexpr uint16_t kHostFileName = VXFR_SETTING_HOST_FILE;
inline constexpr uint16_t kTranslation = VXFR_SETTING_TRANSLATION;
inline constexpr uint16_t kErrorLimit = VXFR_SETTING_ERROR_LIMIT;
inline constexpr uint16_t kPcEncoding = VXFR_SETTING_PC_ENCODING;
inline constexpr uint16_t kRecordFormat = VXFR_SETTING_RECORD_FORMAT;
inline constexpr uint16_t kRdwOrder = VXFR_SETTING_RDW_ORDER;
inline constexpr uint16_t kBlankNumbers = VXFR_SETTING_BLANK_NUMBERS;
inline constexpr int32_t kLinkModeSample = 3;

}  // namespace vxfr
