// The data description entries of a copybook as a tree of items: level, name, PICTURE, USAGE,
// SIGN, OCCURS and REDEFINES; VALUE clauses and level-88 conditions are read past.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "copybook_source.h"

namespace vxfr {

enum class CopybookUsage { Inherited, Display, Packed, Binary, NativeBinary, Float4, Float8 };

struct CopybookPicture {
    bool present = false;
    bool numeric = false;
    bool isSigned = false;
    int digits = 0;    // numeric: every 9
    int decimals = 0;  // numeric: the 9s after V
    int length = 0;    // alphanumeric: characters
};

struct CopybookItem {
    int level = 0;
    std::string name;  // empty for FILLER
    CopybookPosition at;
    std::string redefines;
    CopybookPicture picture;
    CopybookUsage usage = CopybookUsage::Inherited;
    CopybookPosition usageAt;
    bool signGiven = false;
    bool signLeading = false;
    bool signSeparate = false;
    int occurs = 0;  // 0: no OCCURS
    std::vector<std::unique_ptr<CopybookItem>> children;
};

// The record made of a copybook's items when it has no 01 item of its own.
inline constexpr const char* kImplicitRecordName = "RECORD";

// The records of the copybook: its 01 (and 77) items with what lies below them.
CopybookError ReadCopybookItems(const std::vector<CopybookToken>& tokens,
                                std::vector<std::unique_ptr<CopybookItem>>& records);

}  // namespace vxfr
