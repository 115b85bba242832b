// The copybook reader: COBOL text as real copybooks have it (sequence numbers, text past column
// 72, comment lines, tabs, continuation) laid out as host fields, one table of accepted copybooks
// with their whole mapping, one of refused ones with the line and column named.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "copybook_layout.h"
#include "copybook_names.h"

namespace vxfr {
namespace {

using ::testing::HasSubstr;

// A fixed-form line: sequence area, indicator, program text to column 72, then what lies past it.
std::string Fixed(const std::string& text, char indicator = ' ', const std::string& past72 = "CHG00001") {
    // Six characters of sequence area and one indicator put the text's first character in column
    // 8. A text that begins with one blank thus has its level number in column 9, and one with
    // five blanks in column 13; the columns expected of refusals count on this.
    std::string line = "000100";
    line += indicator;
    line += text;
    // Padding to 72 makes the trailing text begin in column 73, where the reader must ignore it.
    // Text of more than 65 characters is neither padded nor cut, so it would push that trailing
    // text further right.
    if (line.size() < 72) line.append(72 - line.size(), ' ');
    return line + past72 + "\n";
}

// The mapping's field lines, without its comment lines.
std::vector<std::string> FieldLines(const CopybookLayout& layout) {
    std::vector<std::string> lines;
    std::string text = MappingText("c.cpy", layout);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        // Blank and comment lines are dropped and the order is kept, so a table row compares the
        // fields alone, in record order.
        if (!line.empty() && line[0] != '#') lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// One copybook that must be read, with everything expected of it. An empty choice means fixed
// form, no record named and no redefinition picked.
struct Accepted {
    const char* what;
    std::string source;
    CopybookChoice choice;
    // The record's length in bytes. The mapping gives each field's offset but no total, so this
    // also catches a wrong size at the record's end.
    size_t length;
    // Each line holds the host name, the type, the byte offset from 0 and the COBOL name with its
    // groups and subscripts.
    std::vector<std::string> mapping;
};

// Offsets follow from storage sizes: zoned and character fields take a byte a digit or character,
// packed ones digits / 2 + 1, binary ones 2, 4 or 8. In the first row CUST-ID fills bytes 0 to 5,
// CUST-TYPE byte 6, and BALANCE with 9 digits takes 9 / 2 + 1 = 5 bytes from 7, which gives 12. A
// separate sign adds one byte: S9(3)V9 becomes char(5).
TEST(CopybookLayout, ConstructsBecomeTheFieldsThatHoldTheirBytes) {
    // Rows pair a construct with what it does to the layout. A redefinition does not move what
    // follows: KEY-PARTS uses 4 of the 6 bytes of KEY-TEXT, the other 2 become a hex field at
    // offset 4, and TAIL stays at 6. OCCURS repeats its fields in storage order: after 6 bytes of
    // cities, each LINE-ITEM takes 2 + 1 + 2 = 5, so QTY_2 is at 11. In the tab row, a tab after
    // six or seven characters leads to column 9 either way, leaving the indicator column blank.
    const Accepted cases[] = {
        {"sequence numbers, text past 72, comment lines, 88 and VALUE",
         Fixed(" 01  CUST-REC.") + Fixed("Customer master: one record a customer", '*') + Fixed("", '/') +
             Fixed("     05  CUST-ID       PIC 9(6).") + Fixed("     05  CUST-TYPE     PIC X VALUE 'B'.") +
             Fixed("         88  IS-BUSINESS  VALUE 'B' 'C' THRU 'E'.") +
             Fixed("     05  BALANCE       PIC S9(7)V99 COMP-3 VALUE ZERO.") +
             Fixed("debugging line", 'D'),
         {}, 12,
         {"CUST_ID  zoned(6,0)  0  CUST-ID", "CUST_TYPE  char(1)  6  CUST-TYPE",
          "BALANCE  packed(9,2),signed  7  BALANCE"}},
        {"tabs stop every 8 columns",
         "000100\t01 R.\n000200\t    05 A\tPIC X(2).\n000300 \t    05 B PIC 9 COMP.\n", {}, 4,
         {"A  char(2)  0  A", "B  binary(1,0)  2  B"}},
        {"a word and a literal continued in column 7",
         Fixed(" 01  R.") + Fixed("     05  NAME PIC X(4) VALUE 'AB") + Fixed("                     'CD'.", '-') +
             Fixed("     05  AMOUNT PIC S9(5) PACK") + Fixed("           ED-DECIMAL.", '-'),
         {}, 7,
         {"NAME  char(4)  0  NAME", "AMOUNT  packed(5,0),signed  4  AMOUNT"}},
        {"usages by digits; SIGN SEPARATE as characters; USAGE inherited from the group",
         Fixed(" 01  R.") + Fixed("     05  H PIC S9(4) COMP.") + Fixed("     05  W PIC S9(9) BINARY.") +
             Fixed("     05  D PIC S9(18) COMP-4.") + Fixed("     05  N PIC S9(5) COMP-5.") +
             Fixed("     05  L PIC S9(3)V9 SIGN IS LEADING SEPARATE CHARACTER.") +
             Fixed("     05  T PIC S999 TRAILING SEPARATE.") + Fixed("     05  U PIC 9(3)V99 SIGN LEADING SEPARATE.") +
             Fixed("     05  G USAGE IS COMPUTATIONAL-3.") + Fixed("         10  P PIC 9(4).") +
             Fixed("         10  Q PIC S9(3)V9(2)."),
         {}, 2 + 4 + 8 + 4 + 5 + 4 + 5 + 3 + 3,
         {"H  binary(4,0)  0  H", "W  binary(9,0)  2  W", "D  binary(18,0)  6  D", "N  binary(5,0)  14  N",
          "L  char(5)  18  L", "T  char(4)  23  T", "U  zoned(5,2)  27  U", "P  packed(4,0)  32  G.P",
          "Q  packed(5,2),signed  35  G.Q"}},
        {"OCCURS flattened, nested; a repeated name takes its group's; FILLER kept as hex",
         Fixed(" 01  ORDER.") + Fixed("     05  SHIP-TO.") + Fixed("         10  CITY PIC X(3).") +
             Fixed("     05  BILL-TO.") + Fixed("         10  CITY PIC X(3).") +
             Fixed("     05  LINE-ITEM OCCURS 2 TIMES INDEXED BY IX.") +
             Fixed("         10  QTY PIC 9(2).") + Fixed("         10  FILLER PIC X.") +
             Fixed("         10  PART OCCURS 2.") + Fixed("             15  CODE PIC X.") +
             Fixed("     05  FILLER PIC S9(3) COMP-3."),
         {}, 6 + 2 * (3 + 2) + 2, {"SHIP_TO_CI  char(3)  0  SHIP-TO.CITY", "BILL_TO_CI  char(3)  3  BILL-TO.CITY",
                                   "QTY_1  zoned(2,0)  6  LINE-ITEM(1).QTY", "FILLER_1  hex(1)  8  LINE-ITEM(1).FILLER",
                                   "CODE_1_1  char(1)  9  LINE-ITEM(1).PART(1).CODE", "CODE_1_2  char(1)  10  LINE-ITEM(1).PART(2).CODE",
                                   "QTY_2  zoned(2,0)  11  LINE-ITEM(2).QTY", "FILLER_2  hex(1)  13  LINE-ITEM(2).FILLER",
                                   "CODE_2_1  char(1)  14  LINE-ITEM(2).PART(1).CODE", "CODE_2_2  char(1)  15  LINE-ITEM(2).PART(2).CODE",
                                   "FILLER_3  hex(2)  16  FILLER"}},
        {"REDEFINES: the first form by default",
         Fixed(" 01  R.") + Fixed("     05  KEY-TEXT PIC X(6).") + Fixed("     05  KEY-NUM REDEFINES KEY-TEXT PIC 9(6).") +
             Fixed("     05  KEY-PARTS REDEFINES KEY-TEXT.") + Fixed("         10  KEY-YEAR PIC 9(4).") +
             Fixed("     05  TAIL PIC X."),
         {}, 7, {"KEY_TEXT  char(6)  0  KEY-TEXT", "TAIL  char(1)  6  TAIL"}},
        {"REDEFINES: --redefine picks a shorter form; its tail stays as hex",
         Fixed(" 01  R.") + Fixed("     05  KEY-TEXT PIC X(6).") + Fixed("     05  KEY-NUM REDEFINES KEY-TEXT PIC 9(6).") +
             Fixed("     05  KEY-PARTS REDEFINES KEY-TEXT.") + Fixed("         10  KEY-YEAR PIC 9(4).") +
             Fixed("     05  TAIL PIC X."),
         {SourceForm::Fixed, "", {"KEY-PARTS"}}, 7,
         {"KEY_YEAR  zoned(4,0)  0  KEY-PARTS.KEY-YEAR", "FILLER_1  hex(2)  4  FILLER", "TAIL  char(1)  6  TAIL"}},
        {"--record picks the second 01; names longer than 10 are cut, and kept unique",
         Fixed(" 01  HEADER-REC PIC X(10).") + Fixed(" 01  DETAIL-REC.") + Fixed("     05  CUSTOMER-NUMBER-A PIC X.") +
             Fixed("     05  CUSTOMER-NUMBER-B PIC X."),
         {SourceForm::Fixed, "DETAIL-REC", {}}, 2,
         {"CUSTOMER_N  char(1)  0  CUSTOMER-NUMBER-A", "CUSTOMER2  char(1)  1  CUSTOMER-NUMBER-B"}},
        {"free form: no sequence area, *> comments, text past column 72",
         "01 R. *> the record\n   05 A PIC X(3).\n*> a comment line\n" + std::string(70, ' ') + "05 B PIC 9(2).\n",
         {SourceForm::Free, "", {}}, 5, {"A  char(3)  0  A", "B  zoned(2,0)  3  B"}},
        {"a copybook of 05 items without its 01 is one record",
         Fixed("     05  A PIC X(2).") + Fixed("     05  G.") + Fixed("         10  B PIC 9."), {}, 3,
         {"A  char(2)  0  A", "B  zoned(1,0)  2  G.B"}},
        {"--redefine in two areas of one record",
         Fixed(" 01  R.") + Fixed("     05  A PIC X(2).") + Fixed("     05  A-NUM REDEFINES A PIC 9(2).") +
             Fixed("     05  B PIC X(3).") + Fixed("     05  B-PACKED REDEFINES B PIC S9(5) COMP-3."),
         {SourceForm::Fixed, "", {"A-NUM", "B-PACKED"}}, 5,
         {"A_NUM  zoned(2,0)  0  A-NUM", "B_PACKED  packed(5,0),signed  2  B-PACKED"}},
    };
    for (const Accepted& c : cases) {
        CopybookLayout layout;
        // The error is the return value and tests true on failure; the layout is filled through
        // the last argument.
        CopybookError error = ReadCopybookLayout(c.source, c.choice, layout);
        ASSERT_FALSE(error) << c.what << ": " << FormatCopybookError("c.cpy", error);
        // Host names are given in a step of their own once all fields are known, because cutting
        // to 10 characters can make two alike: CUSTOMER-NUMBER-A becomes CUSTOMER_N and its
        // neighbour CUSTOMER2. It has to run before FieldLines writes the names out.
        NameCopybookFields(layout);
        EXPECT_EQ(layout.length, c.length) << c.what;
        EXPECT_EQ(FieldLines(layout), c.mapping) << c.what;
    }
}

// One copybook that must be turned down, with the place and the cause. Line and column both count
// from 1, and the column counts the sequence area too.
struct Refused {
    const char* what;
    std::string source;
    CopybookChoice choice;
    int line;
    int column;
    // A part of the message that identifies the cause; the rest of its wording is free.
    const char* reason;
};

TEST(CopybookLayout, WhatItDoesNotHoldIsRefusedWithLineAndColumn) {
    const std::string head = Fixed(" 01  R.");
    const Refused cases[] = {
        {"COMP-1 by name", head + Fixed("     05  RATE COMP-1."), {}, 2, 22, "COMP-1 (IBM hexadecimal floating point) is not held"},
        {"COMP-2 by name", head + Fixed("     05  RATE USAGE COMP-2."), {}, 2, 28, "COMP-2"},
        {"OCCURS DEPENDING ON, with its line", head + Fixed("     05  N PIC 9.") + Fixed("     05  T OCCURS 1 TO 5 DEPENDING ON N PIC X."),
         {}, 3, 19, "OCCURS DEPENDING ON is not held"},
        {"OCCURS n DEPENDING", head + Fixed("     05  T OCCURS 5 TIMES DEPENDING ON N PIC X."), {}, 2, 19, "DEPENDING"},
        {"an unknown clause", head + Fixed("     05  A PIC X COLOR RED."), {}, 2, 25, "'COLOR' is not a clause"},
        {"an edited picture, at its symbol", head + Fixed("     05  A PIC 9(3).99."), {}, 2, 27, "edited pictures"},
        {"P scaling", head + Fixed("     05  A PIC 9(3)PP."), {}, 2, 27, "P (decimal scaling)"},
        {"SYNCHRONIZED", head + Fixed("     05  A PIC S9(4) COMP SYNC."), {}, 2, 34, "SYNCHRONIZED"},
        {"RENAMES", head + Fixed("     05  A PIC X.") + Fixed(" 66  B RENAMES A."), {}, 3, 9, "RENAMES"},
        {"an unsigned COMP-5 may use the unsigned range", head + Fixed("     05  A PIC 9(4) COMP-5."), {}, 2, 28, "unsigned COMP-5"},
        {"SIGN LEADING without SEPARATE", head + Fixed("     05  A PIC S9(3) SIGN LEADING."), {}, 2, 13, "SIGN LEADING without SEPARATE"},
        {"a bad indicator", head + Fixed("     05  A PIC X.", 'X'), {}, 2, 7, "indicator column"},
        {"an entry without its period", head + Fixed("     05  A PIC X"), {}, 2, 13, "not ended by a period"},
        {"a literal not closed", head + Fixed("     05  A PIC X VALUE 'AB.") + Fixed("     05  B PIC X."), {}, 2, 31, "literal is not closed"},
        {"a level that is none", head + Fixed("     55  A PIC X."), {}, 2, 13, "not a level number"},
        {"a REDEFINES longer than its item", head + Fixed("     05  A PIC X.") + Fixed("     05  B REDEFINES A PIC X(2)."),
         {SourceForm::Fixed, "", {"B"}}, 3, 13, "more than the 1 of A"},
        {"two forms of one area", head + Fixed("     05  A PIC X.") + Fixed("     05  B REDEFINES A PIC X.") +
                                      Fixed("     05  C REDEFINES A PIC X."),
         {SourceForm::Fixed, "", {"B", "C"}}, 4, 13, "--redefine names both B and C"},
        {"a --redefine that names nothing", head + Fixed("     05  A PIC X."), {SourceForm::Fixed, "", {"B"}}, 1, 9, "no item B that redefines"},
        {"a --record that names nothing", head + Fixed("     05  A PIC X."), {SourceForm::Fixed, "NONE", {}}, 1, 1, "its records: R"},
        {"no PICTURE on an elementary item", head + Fixed("     05  A."), {}, 2, 13, "A has no PICTURE"},
    };
    for (const Refused& c : cases) {
        CopybookLayout layout;
        CopybookError error = ReadCopybookLayout(c.source, c.choice, layout);
        // Without an error there is no place or text to compare, so the test stops here.
        ASSERT_TRUE(error) << c.what;
        // The message is printed with a wrong place, which shows whether another refusal came
        // first.
        EXPECT_EQ(error.at.line, c.line) << c.what << ": " << error.text;
        EXPECT_EQ(error.at.column, c.column) << c.what << ": " << error.text;
        EXPECT_THAT(error.text, HasSubstr(c.reason)) << c.what;
    }
}

// The mapping is text that a user may edit, and ApplyMapping takes back only new host names. Type,
// offset and COBOL name have to agree with the layout, line by line. The record here is A, one
// character at offset 0, and B, one packed digit in one byte at offset 1.
TEST(CopybookMapping, EditedNamesAreTakenAndTheCobolSideMustStay) {
    CopybookLayout layout;
    ASSERT_FALSE(ReadCopybookLayout(Fixed(" 01  R.") + Fixed("     05  A PIC X.") + Fixed("     05  B PIC S9 COMP-3."), {}, layout));
    // Gives the fields the names A and B, which the edited text then replaces.
    NameCopybookFields(layout);
    std::string error;
    // The edit goes into a copy, so that the refused rows below start from the names as first
    // given.
    CopybookLayout edited = layout;
    // The comment line is passed over; the two field lines then match fields 0 and 1 in order.
    ASSERT_TRUE(ApplyMapping("# comment\nFIRST  char(1)  0  A\nSECOND  packed(1,0),signed  1  B\n", "r.map", edited, error)) << error;
    EXPECT_EQ(edited.fields[0].field.name, "FIRST");
    EXPECT_EQ(edited.fields[1].field.name, "SECOND");
    // Each row breaks one rule: a changed type, a missing field, a repeated host name, a name that
    // begins with a digit, and a third field where the record has two. The missing field is
    // reported without a line number, as no line of the text holds it.
    const struct {
        const char* text;
        const char* reason;
    } refused[] = {
        {"A  char(2)  0  A\nB  packed(1,0),signed  1  B\n", "r.map, line 1: \"A  char(2)  0  A\" is not the copybook's field A"},
        {"A  char(1)  0  A\n", "r.map: it lacks the copybook's field B"},
        {"A  char(1)  0  A\nA  packed(1,0),signed  1  B\n", "line 2: the host name A is given twice"},
        {"1A  char(1)  0  A\nB  packed(1,0),signed  1  B\n", "line 1: \"1A\" is not a host name"},
        {"A  char(1)  0  A\nB  packed(1,0),signed  1  B\nC  char(1)  2  C\n", "line 3: a field the copybook's record does not have"},
    };
    for (const auto& c : refused) {
        // A fresh copy for each row keeps whatever a refused mapping may have changed out of the
        // next one.
        CopybookLayout copy = layout;
        EXPECT_FALSE(ApplyMapping(c.text, "r.map", copy, error)) << c.text;
        // The same error string serves every row, so the check relies on each refusal writing its
        // own message.
        EXPECT_THAT(error, HasSubstr(c.reason)) << c.text;
    }
}

}  // namespace
}  // namespace vxfr
