// The constant code tables between description-file codes and transfer settings, and their
// lookups. Where a value has several codes the first row is the one written.
#include "fields/field_list.h"

namespace vxfrpcs {

const TypeMapRow TimeFormatMap[8] = {{1, 3}, {2, 4}, {3, 6}, {4, 2},
                                     {5, 5}, {6, 0}, {7, 1}, {0, 0}};
const char* const TimeFormatKeywords[7] = {"HMS", "ISO", "USA", "EUR", "JIS", "DDS", "DFT"};

const TypeMapRow TimeSeparatorMap[7] = {{1, 1}, {2, 6}, {3, 2}, {4, 0}, {5, 5}, {6, 4}, {0, 0}};
const char* const TimeSeparatorKeywords[6] = {"':'", "'.'", "','", "' '", "NUL", "DFT"};

const TypeMapRow DateFormatMap[11] = {{1, 7}, {2, 2}, {3, 9}, {4, 6},  {5, 4}, {6, 8},
                                      {7, 3}, {8, 5}, {9, 0}, {10, 1}, {0, 0}};
const char* const DateFormatKeywords[10] = {"MDY", "DMY", "YMD", "JUL", "ISO",
                                            "USA", "EUR", "JIS", "DDS", "DFT"};

const TypeMapRow DateSeparatorMap[8] = {{1, 7}, {2, 3}, {3, 6}, {4, 2},
                                        {5, 0}, {6, 5}, {7, 4}, {0, 0}};
const char* const DateSeparatorKeywords[7] = {"'/'", "'-'", "'.'", "','", "' '", "NUL", "DFT"};

const TypeMapRow DecimalSeparatorMap[3] = {{1, 6}, {2, 2}, {0, 0}};

// Rows in the order of the host types 0, 1, 2, 3, 4, 11, 12, 13.
const TypeMapRow TextFieldTypeMap[9] = {{2, 0}, {2, 1}, {1, 2},  {2, 3}, {2, 4},
                                        {1, 11}, {1, 12}, {1, 13}, {0, 0}};
// Setting 216: text types with a code for each kind of value, so that an application can tell
// dates, times, timestamps and hex from characters.
const TypeMapRow TypedTextFieldTypeMap[9] = {{7, 0}, {2, 1}, {1, 2},  {2, 3}, {2, 4},
                                             {3, 11}, {4, 12}, {5, 13}, {0, 0}};
const TypeMapRow FixedFieldTypeMap[9] = {{3, 0}, {4, 1}, {1, 2},  {5, 3}, {6, 4},
                                         {1, 11}, {1, 12}, {1, 13}, {0, 0}};
const TypeMapRow RawFieldTypeMap[9] = {{3, 0},   {4, 1},   {10, 2},  {11, 3}, {12, 4},
                                       {10, 11}, {10, 12}, {10, 13}, {0, 0}};

int16_t MapValueToCode(TypeMapTable table, uint16_t value) {
    for (const TypeMapRow* row = table; row->code != 0; ++row) {
        if (row->value == value) return row->code;
    }
    return -1;
}

int16_t MapCodeToValue(TypeMapTable table, uint8_t code) {
    for (const TypeMapRow* row = table; row->code != 0; ++row) {
        if (row->code == code) return static_cast<int16_t>(row->value);
    }
    return -1;
}

namespace {

const char* KeywordOf(TypeMapTable table, const char* const* keywords, uint16_t value) {
    for (const TypeMapRow* row = table; row->code != 0; ++row) {
        if (row->value == value) return keywords[row - table];
    }
    return "DFT";
}

}  // namespace

const char* TimeFormatKeyword(uint16_t value) {
    return KeywordOf(TimeFormatMap, TimeFormatKeywords, value);
}
const char* TimeSeparatorKeyword(uint16_t value) {
    return KeywordOf(TimeSeparatorMap, TimeSeparatorKeywords, value);
}
const char* DateFormatKeyword(uint16_t value) {
    return KeywordOf(DateFormatMap, DateFormatKeywords, value);
}
const char* DateSeparatorKeyword(uint16_t value) {
    return KeywordOf(DateSeparatorMap, DateSeparatorKeywords, value);
}

}  // namespace vxfrpcs
