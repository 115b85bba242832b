// PC text lines and fixed binary records turned into host records through our own PC Support
// procedures: every field kind in every text type and both routers, and the texts that are
// refused because the record would hold another value than the line.
#include <gmock/gmock.h>

#include <cstring>

#include "../../bench/orders_rows.h"
#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "hostdb/host_field.h"
#include "hostdb/record_codec.h"
#include "codec/decimal_codec.h"
#include "pcsupport/numeric_conversions.h"
#include "link/stf_requests.h"
#include "send/host_record_from_pc.h"
#include "send/send_fixture.h"
#include "send/send_steps.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// NAME character 6, QTY zoned 5,2, PRICE packed 3 bytes (5 digits) 2, COUNT binary 4, CODE hex 2.
const std::vector<std::string> kItemFields = {
    FieldRecord(kFieldCharacter, 6, 0, "NAME"), FieldRecord(kFieldZoned, 5, 2, "QTY"),
    FieldRecord(kFieldPacked, 3, 2, "PRICE"), FieldRecord(kFieldBinary, 4, 0, "COUNT"),
    FieldRecord(kFieldHex, 2, 0, "CODE")};
constexpr uint16_t kItemLength = 6 + 5 + 3 + 4 + 2;

// The item APPLE, 12.50, 3.75, -7, 0AFF as each text type writes it.
struct TypedLine {
    uint16_t fileType;
    const char* line;
};
const TypedLine kItemLines[] = {
    {0, "APPLE   12.50   3.75         -70AFF"},
    {1, "\"APPLE\",12.5,3.75,-7,\"0AFF\""},
    {2, "APPLE,12.5,3.75,-7,0AFF"},
    {5, "APPLE\t12.5\t3.75\t-7\t0AFF"},
};

class LineToHostTest : public SendTest {
protected:
    // Sends one line as a data-file line; the record on the wire, or "<refused>".
    std::string Convert(int32_t linkMode, uint16_t fileType, const std::string& line,
                        const std::vector<std::string>& fields = kItemFields) {
        if (client_ == nullptr) Client(linkMode);
        client_->linkMode = linkMode;
        client_->hostFileType = 0;
        client_->sendFileType = fileType;
        FieldList list(fields);
        uint16_t length = 0;
        for (const FieldDescription* f = list.head(); f; f = f->next) {
            int16_t decimals = 0;
            length = static_cast<uint16_t>(length + FieldByteLength(*f, decimals));
        }
        stf.log.clear();
        uint16_t result = SendTextLine(*client_, line.data(), static_cast<uint16_t>(line.size()),
                                       length, list.head());
        if (result == 0) return "<refused>";
        return stf.log.empty() ? "<nothing sent>" : stf.log.back().data;
    }
};

TEST_F(LineToHostTest, EveryTextTypeGivesTheSameRecordInDosFormWithThePcSupportRouter) {
    // Character text untranslated, zoned as DOS digits, packed as is, binary least byte first.
    const std::string dosRecord = std::string("APPLE ") + "01250" + Bytes({0x00, 0x37, 0x5F}) +
                                  Bytes({0xF9, 0xFF, 0xFF, 0xFF}) + Bytes({0x0A, 0xFF});
    for (const TypedLine& typed : kItemLines) {
        SCOPED_TRACE(typed.fileType);
        EXPECT_EQ(Printable(Convert(2, typed.fileType, typed.line)), Printable(dosRecord));
        EXPECT_EQ(stf.log.back().flag, 1);  // the transfer function converts it
    }
    EXPECT_THAT(host.Messages(), IsEmpty());
}

TEST_F(LineToHostTest, EveryTextTypeGivesTheHostRecordWithTheNsRouter) {
    const std::string hostRecord = Bytes({0xC1, 0xD7, 0xD7, 0xD3, 0xC5, 0x40}) +
                                   Bytes({0xF0, 0xF1, 0xF2, 0xF5, 0xF0}) +
                                   Bytes({0x00, 0x37, 0x5F}) + Bytes({0xFF, 0xFF, 0xFF, 0xF9}) +
                                   Bytes({0x0A, 0xFF});
    for (const TypedLine& typed : kItemLines) {
        SCOPED_TRACE(typed.fileType);
        EXPECT_EQ(Printable(Convert(4, typed.fileType, typed.line)), Printable(hostRecord));
        EXPECT_EQ(stf.log.back().flag, 0);
    }
}

// One field, one text: the bytes it becomes (PC Support router, DOS form).
struct FieldCase {
    uint16_t fileType;
    std::string field;
    std::string text;
    std::string bytes;  // "<refused>" when the line is refused with 4418
};

TEST_F(LineToHostTest, NumberTextsPerFieldKind) {
    const std::string zoned52 = FieldRecord(kFieldZoned, 5, 2, "AMOUNT");
    const std::string zoned50 = FieldRecord(kFieldZoned, 5, 0, "AMOUNT");
    const std::string binary42 = FieldRecord(kFieldBinary, 4, 2, "AMOUNT");
    const std::string binary20 = FieldRecord(kFieldBinary, 2, 0, "AMOUNT");
    const std::string packed30 = FieldRecord(kFieldPacked, 3, 0, "AMOUNT");
    const std::string refused = "<refused>";
    const FieldCase cases[] = {
        // Zoned 5,2 in a delimited file: the text is placed around the decimal character.
        {2, zoned52, "12.5", "01250"},
        {2, zoned52, "12", "01200"},
        {2, zoned52, "-1.25", Bytes({'0', '0', '1', '2', 0xB5})},
        {2, zoned52, "123.45", "12345"},
        {2, zoned52, "  12.5  ", "01250"},  // blanks around the number do not move it
        {2, zoned52, "12.500", "01250"},    // extra places that are zeros
        {2, zoned52, " ", "00000"},
        {2, zoned52, "1234.5", refused},  // one integer digit too many
        {2, zoned52, "1.255", refused},   // a place the field does not have
        {5, zoned50, "42", "00042"},
        {5, zoned50, "42.0", "00042"},
        {5, zoned50, "42.5", refused},
        {0, zoned52, "  12.50", "01250"},
        {0, zoned52, "1234.50", refused},
        // Packed: only at the field's own scale.
        {2, packed30, "12345", Bytes({0x12, 0x34, 0x5F})},
        {2, packed30, "123456", refused},
        // Binary with 2 decimals: the integer at the field's scale.
        {2, binary42, "1.5", Bytes({150, 0, 0, 0})},
        {2, binary42, "7", Bytes({0xBC, 0x02, 0, 0})},  // 700
        {2, binary42, "1.555", refused},
        {0, binary42, "        1.50", Bytes({150, 0, 0, 0})},
        {0, binary42, "         1.5", Bytes({150, 0, 0, 0})},
        {0, binary42, "         150", Bytes({150, 0, 0, 0})},  // places implied
        // A 2-byte binary field keeps 2 bytes; a value that needs more is refused.
        {2, binary20, "-2", Bytes({0xFE, 0xFF})},
        {2, binary20, "32767", Bytes({0xFF, 0x7F})},
        {2, binary20, "32768", refused},
        // Hexadecimal: two digits a byte; type 1 in quotes.
        {2, FieldRecord(kFieldHex, 2, 0, "H"), "05af", Bytes({0x05, 0xAF})},
        {1, FieldRecord(kFieldHex, 2, 0, "H"), "\"05AF\"", Bytes({0x05, 0xAF})},
        {2, FieldRecord(kFieldHex, 2, 0, "H"), "05A", refused},
        // A number's value decides whether it fits, not how many characters it has.
        {2, zoned50, "0000000001", "00001"},
        {2, FieldRecord(kFieldZoned, 3, 3, "AMOUNT"), "-0.123", Bytes({'1', '2', 0xB3})},
        {2, FieldRecord(kFieldZoned, 3, 0, "AMOUNT"), "-0012", Bytes({'0', '1', 0xB2})},
        {2, zoned52, "00123.45", "12345"},
        {2, zoned52, "123.4500000", "12345"},
        {2, packed30, "000000012345", Bytes({0x12, 0x34, 0x5F})},
        {2, binary42, "0000000001.50", Bytes({150, 0, 0, 0})},
        {2, binary42, "21474836.47", Bytes({0xFF, 0xFF, 0xFF, 0x7F})},
        {2, binary42, "21474836.48", refused},
        // A trailing minus, whatever the places.
        {2, zoned50, "12-", Bytes({'0', '0', '0', '1', 0xB2})},
        {2, zoned52, "1.25-", Bytes({'0', '0', '1', '2', 0xB5})},
        {2, binary42, "1.5-", Bytes({0x6A, 0xFF, 0xFF, 0xFF})},
        {0, zoned52, "  1.25-", Bytes({'0', '0', '1', '2', 0xB5})},
        // Texts that are no numbers.
        {2, zoned52, "1.0.0", refused},
        {2, zoned52, "5..0", refused},
        {2, zoned52, "1 .0", refused},
        {2, zoned52, "+", refused},
        {2, zoned52, "-", refused},
        {2, zoned52, ".", refused},
        {2, zoned52, "-.", refused},
        {2, zoned52, "-1-", refused},
        {2, zoned52, "1,5", refused},  // the comma is no decimal character under the period
        {2, binary42, "1.0.0", refused},
        {2, binary42, "-", refused},
        {2, binary42, "1,5", refused},
        {2, packed30, "12x", refused},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileType) + " [" + c.text + "]");
        EXPECT_EQ(Printable(Convert(2, c.fileType, c.text, {c.field})), Printable(c.bytes));
    }
}

// Any field may stand in quotes, numbers and hexadecimal digits included, whatever separates the
// fields: the quotes come off and a separator inside them belongs to the value.
TEST_F(LineToHostTest, QuotedNumbersAndHexInEveryDelimitedType) {
    const std::string dosRecord = std::string("APPLE ") + "01250" + Bytes({0x00, 0x37, 0x5F}) +
                                  Bytes({0xF9, 0xFF, 0xFF, 0xFF}) + Bytes({0x0A, 0xFF});
    struct Form {
        uint16_t fileType;
        char separator;  // 0: the type's own
    } forms[] = {{1, 0}, {2, 0}, {5, 0}, {2, ';'}, {5, '|'}};
    const std::vector<std::string> fields = {"\"APPLE\"", "\"12.5\"", " \"3.75\" ", "\"-7\"", "\"0AFF\""};
    Client(2);
    for (const Form& form : forms) {
        const char separator = form.separator != 0 ? form.separator : form.fileType == 5 ? '\t' : ',';
        SCOPED_TRACE(std::to_string(form.fileType) + " separated by [" + separator + "]");
        client_->fieldDelimiter = static_cast<uint16_t>(form.separator);
        std::string line;
        for (const std::string& field : fields) line += (line.empty() ? "" : std::string(1, separator)) + field;
        EXPECT_EQ(Printable(Convert(2, form.fileType, line)), Printable(dosRecord));
        // A separator inside the quotes: one value, never two fields.
        const std::string grouped = "\"APPLE\"" + std::string(1, separator) + "\"1" + separator + "2.5\"" +
                                    separator + "3.75" + separator + "-7" + separator + "0AFF";
        EXPECT_EQ(Convert(2, form.fileType, grouped), "<refused>");
    }
    EXPECT_THAT(host.Messages(), ::testing::Contains(::testing::HasSubstr(
                                     "field QTY: \\\"\\\\\\\"1|2.5\\\\\\\"\\\" cannot be converted to zoned(5,2)")));
}

// Binary values beyond what the field's bytes hold are refused on the PC side: also where the
// bytes kept would read as a small value (65537 is 0x00010001, its low two bytes say 1) and where
// 64 bits would wrap (2^64 + 1 would be 1). Both routers, fixed and delimited text.
TEST_F(LineToHostTest, BinaryValuesBeyondTheFieldsBytesAreRefused) {
    const std::string binary2 = FieldRecord(kFieldBinary, 2, 0, "SMALL");
    const std::string binary8 = FieldRecord(kFieldBinary, 8, 0, "BIG");
    struct Case {
        const std::string& field;
        size_t width;  // of a fixed column
        std::string text;
    } cases[] = {
        {binary2, 11, "65537"},
        {binary2, 11, "-65535"},
        {binary2, 11, "131073"},
        {binary2, 11, "4294967297"},
        {binary8, 20, "9223372036854775808"},
        {binary8, 20, "-9223372036854775809"},
        {binary8, 20, "18446744073709551617"},
        {binary8, 20, "99999999999999999999"},
    };
    for (int32_t linkMode : {2, 4}) {
        for (uint16_t fileType : {uint16_t{0}, uint16_t{2}, uint16_t{5}}) {
            for (const Case& c : cases) {
                std::string text = fileType == 0 ? std::string(c.width - c.text.size(), ' ') + c.text : c.text;
                SCOPED_TRACE(std::to_string(linkMode) + "/" + std::to_string(fileType) + " [" + text + "]");
                EXPECT_EQ(Convert(linkMode, fileType, text, {c.field}), "<refused>");
            }
        }
    }
    // The extremes themselves fit, bit for bit.
    EXPECT_EQ(Printable(Convert(4, 2, "9223372036854775807", {binary8})),
              Printable(Bytes({0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));
    EXPECT_EQ(Printable(Convert(4, 2, "-9223372036854775808", {binary8})),
              Printable(Bytes({0x80, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(Printable(Convert(2, 2, "-9223372036854775808", {binary8})),
              Printable(Bytes({0, 0, 0, 0, 0, 0, 0, 0x80})));
}

// A refusal names the field's own type (a 2-byte binary holds 4 digits) and shows the value
// escaped, so that a backslash or a quote in it cannot pass for the end of the text.
TEST_F(LineToHostTest, RefusalsNameTheFieldsTypeAndEscapeTheValue) {
    struct Case {
        std::vector<std::string> fields;
        std::string line;
        std::string text;  // as the recording host shows it, quotes and backslashes escaped again
    } cases[] = {
        {{FieldRecord(kFieldBinary, 2, 0, "SMALL")}, "65537",
         "line 3, field SMALL: \\\"65537\\\" cannot be converted to binary(4,0)"},
        {{FieldRecord(kFieldBinary, 2, 2, "SMALL")}, "1.234",
         "line 3, field SMALL: \\\"1.234\\\" cannot be converted to binary(4,2)"},
        {{FieldRecord(kFieldBinary, 8, 0, "BIG")}, "9223372036854775808",
         "line 3, field BIG: \\\"9223372036854775808\\\" cannot be converted to binary(18,0)"},
        {{FieldRecord(kFieldBinary, 2, 0, "SMALL")}, "12\\3",
         "line 3, field SMALL: \\\"12\\\\\\\\3\\\" cannot be converted to binary(4,0)"},
        {{FieldRecord(kFieldCharacter, 2, 0, "NAME")}, "a\\b",
         "line 3, field NAME: \\\"a\\\\\\\\b\\\" is longer than char(2)"},
    };
    Client(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        host.ClearCalls();
        client_->sendFileType = 2;
        client_->hostFileType = 0;
        FieldList list(c.fields);
        int16_t decimals = 0;
        uint16_t length = FieldByteLength(*list.head(), decimals);
        EXPECT_EQ(SendTextLine(*client_, c.line.data(), static_cast<uint16_t>(c.line.size()), length, list.head(), 3), 0);
        EXPECT_THAT(host.Messages(), ElementsAre("MessageByIdText(7, 256, 4418, 48, 1, \"" + c.text + "\")"));
    }
}

TEST_F(LineToHostTest, BinaryDecimalsFollowTheDecimalCharacterOfSetting130) {
    const std::vector<std::string> fields = {FieldRecord(kFieldBinary, 4, 2, "RATE"),
                                             FieldRecord(kFieldCharacter, 2, 0, "C")};
    host.Set(130, 2);  // comma
    // Tab-separated: 3,50 is 3.50.
    EXPECT_EQ(Printable(Convert(2, 5, "3,50\tXY", fields)), Printable(Bytes({0x5E, 1, 0, 0}) + "XY"));
    // Comma-separated: the comma ends the number; 3 is 3.00 and the next field is 50.
    EXPECT_EQ(Printable(Convert(2, 2, "3,50", fields)), Printable(Bytes({0x2C, 1, 0, 0}) + "50"));
}

TEST_F(LineToHostTest, UnderTheDecimalCommaAPeriodIsNoDecimalCharacter) {
    host.Set(130, 2);
    const std::string binary42 = FieldRecord(kFieldBinary, 4, 2, "RATE");
    const std::string zoned52 = FieldRecord(kFieldZoned, 5, 2, "QTY");
    const FieldCase cases[] = {
        {5, binary42, "1,5", Bytes({150, 0, 0, 0})},
        {5, binary42, "1.5", "<refused>"},
        {5, zoned52, "1,5", "00150"},
        {5, zoned52, "1.5", "<refused>"},
        {0, binary42, "        1,50", Bytes({150, 0, 0, 0})},
        {0, binary42, "        1.50", "<refused>"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileType) + " [" + c.text + "]");
        EXPECT_EQ(Printable(Convert(2, c.fileType, c.text, {c.field})), Printable(c.bytes));
    }
}

// A fixed-column line cut inside a number has no value for it; cut only in the trailing
// character fields, or before a number that is blank (zero), it keeps the blanks.
TEST_F(LineToHostTest, ShortFixedColumnLines) {
    const std::vector<std::string> fields = {FieldRecord(kFieldCharacter, 2, 0, "A"),
                                             FieldRecord(kFieldZoned, 7, 2, "QTY"),
                                             FieldRecord(kFieldCharacter, 3, 0, "B")};
    EXPECT_EQ(Printable(Convert(2, 0, "ab  1520.75xyz", fields)), Printable("ab0152075xyz"));
    EXPECT_EQ(Printable(Convert(2, 0, "ab  1520.75x", fields)), Printable("ab0152075x  "));
    EXPECT_EQ(Printable(Convert(2, 0, "ab", fields)), Printable("ab0000000   "));
    EXPECT_EQ(Printable(Convert(2, 0, "ab   ", fields)), Printable("ab0000000   "));
    EXPECT_EQ(Convert(2, 0, "ab  1.", fields), "<refused>");
    EXPECT_EQ(Convert(2, 0, "ab  1520.7", fields), "<refused>");
}

// The message names the line, the field and its text as the line has it.
TEST_F(LineToHostTest, RefusalsNameLineFieldAndValue) {
    const std::vector<std::string> fields = {FieldRecord(kFieldCharacter, 4, 0, "NAME"),
                                             FieldRecord(kFieldBinary, 4, 0, "QTY")};
    struct Case {
        uint16_t fileType;
        std::string line;
        std::string text;
    } cases[] = {
        {2, "AB,12x", "line 3, field QTY: \\\"12x\\\" cannot be converted to binary(9,0)"},
        {2, "ABCDE,1", "line 3, field NAME: \\\"ABCDE\\\" is longer than char(4)"},
        {2, "AB", "line 3, field QTY: \\\"\\\" is missing: the line ends before it"},
        {2, "AB,1,2,3", "line 3, field QTY: \\\",2,3\\\" follows the last field"},
        {5, "AB\t1\t2", "line 3, field QTY: \\\"\\\\t2\\\" follows the last field"},
        {1, "AB,1", "line 3, field NAME: \\\"AB\\\" is not in quotes, as quoted comma-separated text has it"},
        {1, "\"AB,1", "line 3, field NAME: \\\"\\\\\\\"AB,1\\\" has no closing quote"},
        // A quoted number is one value: refused whole, grouping separator and quotes as written.
        {2, "AB,\"1,234\"", "line 3, field QTY: \\\"\\\\\\\"1,234\\\\\\\"\\\" is a number with a grouping separator: write its digits without one"},
        {5, "AB\t1,234", "line 3, field QTY: \\\"1,234\\\" is a number with a grouping separator: write its digits without one"},
        {2, "AB,\"12", "line 3, field QTY: \\\"\\\\\\\"12\\\" has no closing quote"},
        {0, "AB          12x", "line 3, field QTY: \\\"        12x\\\" cannot be converted to binary(9,0)"},
        {0, "AB    12", "line 3, field QTY: \\\"  12\\\" is cut short by the line end"},
    };
    Client(2);
    client_->strictFields = 1;  // a missing field is refused rather than filled
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        host.ClearCalls();
        client_->sendFileType = c.fileType;
        client_->hostFileType = 0;
        FieldList list(fields);
        EXPECT_EQ(SendTextLine(*client_, c.line.data(), static_cast<uint16_t>(c.line.size()), 8,
                               list.head(), 3),
                  0);
        EXPECT_THAT(host.Messages(), ElementsAre("MessageByIdText(7, 256, 4418, 48, 1, \"" + c.text + "\")"));
    }
}

// A delimited line that leaves trailing fields out gives the record of the line that writes
// them empty: blanks, zeros (hex too), in every delimited type and both routers; counted once
// sent, and refused naming the first missing field when every field must be there.
TEST_F(LineToHostTest, ShortDelimitedLinesAreFilledWithBlanksAndZeros) {
    struct Case {
        uint16_t fileType;
        std::string shortLine;
        std::string wholeLine;
        const char* firstMissing;
    } cases[] = {
        {2, "APPLE", "APPLE,,,,0000", "QTY"},
        {2, "APPLE,12.5", "APPLE,12.5,0,0,0000", "PRICE"},
        {2, "APPLE,12.5,3.75,-7", "APPLE,12.5,3.75,-7,0000", "CODE"},
        {5, "APPLE\t12.5", "APPLE\t12.5\t\t\t0000", "PRICE"},
        {1, "\"APPLE\"", "\"APPLE\",0,0,0,\"0000\"", "QTY"},
        {1, "\"APPLE\",12.5,3.75", "\"APPLE\",12.5,3.75,0,\"0000\"", "COUNT"},
    };
    for (int32_t linkMode : {2, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(linkMode) + " [" + c.shortLine + "]");
            std::string whole = Convert(linkMode, c.fileType, c.wholeLine);
            ASSERT_NE(whole, "<refused>");
            client_->filledLines = 0;
            client_->strictFields = 0;
            EXPECT_EQ(Printable(Convert(linkMode, c.fileType, c.shortLine)), Printable(whole));
            EXPECT_EQ(client_->filledLines, 1u);
            Convert(linkMode, c.fileType, c.wholeLine);
            EXPECT_EQ(client_->filledLines, 1u);  // a whole line is not counted

            host.ClearCalls();
            client_->strictFields = 1;
            EXPECT_EQ(Convert(linkMode, c.fileType, c.shortLine), "<refused>");
            EXPECT_THAT(host.Messages(),
                        ElementsAre(::testing::HasSubstr(std::string("field ") + c.firstMissing +
                                                         ": \\\"\\\" is missing: the line ends before it")));
            client_->strictFields = 0;
        }
    }
}

TEST_F(LineToHostTest, CharacterFieldsPerTextType) {
    const std::vector<std::string> fields = {FieldRecord(kFieldCharacter, 5, 0, "A"),
                                             FieldRecord(kFieldCharacter, 3, 0, "B")};
    const std::string refused = "<refused>";
    const FieldCase cases[] = {
        {2, "", "\"a\"\"b\",xy", "a\"b  xy "},  // a doubled quote is one quote of data
        {2, "", "\"a,b\",xy", "a,b  xy "},
        {2, "", "ab   ,xy", "ab   xy "},
        {2, "", "abcde   ,xy", "abcdexy "},  // blanks past the field are no data
        {2, "", "abcdef,xy", refused},       // cutting would lose f
        {2, "", "\"abcdef\",xy", refused},
        {2, "", "\"abcde\"x,xy", refused},
        {2, "", "abc", "abc     "},  // a missing trailing field is blank
        {2, "", "abc,", "abc     "},  // an empty one is blank
        {2, "", "abc,xy,z", refused},  // a field the description does not have
        {2, "", "abc,xy   ", "abc  xy "},  // blanks after the last field are no data
        {2, "", "\"x\"\",\"\"y\",z", "x\",\"yz  "},  // doubled quotes around a separator
        {2, "", "\"a\"b\",z", "a\"b  z  "},  // a lone quote before no separator is data
        {2, "", "\"ab,z", refused},          // no closing quote
        {2, "", "\"ab\"   ,xy", "ab   xy "},    // blanks between the closing quote and the separator
        {2, "", "\"ab\"  ", "ab      "},        // and before the line end
        // An older writer left quotes in a value undoubled: read its way when only that closes.
        {2, "", "\"a \"b\"\",z", "a \"b\"z  "},
        {2, "", "\"x\"\",yz", "x\"   yz "},
        {2, "", "\"a\"\" b\",z", "a\" b z  "},  // closes when doubled: one quote
        {2, "", "\"a\"\" b,z", refused},        // closes neither way
        {5, "", "\"a \"b\"\"\tz", "a \"b\"z  "},
        {1, "", "\"ab\",\"c\"\"", "ab   c\" "},
        // A quote neither doubled nor closing is an older writer's: its way keeps the next field.
        {1, "", "\"a \"b\"\",\"z\"", "a \"b\"z  "},
        {2, "", "\"a\"\"b\"c\",z", refused},  // a""b"c, one character too long, not a"b"c
        {5, "", "\"x\"\"\ty\"\tz", "x\"\ty z  "},
        {5, "", "a,b\txy", "a,b  xy "},
        {1, "", "\"a\"b\",\"xy\"", "a\"b  xy "},  // a quote not before a comma is data
        {1, "", "\"x\"\",\"\"y\",\"z\"", "x\",\"yz  "},  // doubled quotes are one each
        {1, "", "\"a\"\"\"\"\",\"z\"", "a\"\"  z  "},
        {1, "", "\"ab\",\"xy\",\"z\"", refused},  // a field the description does not have
        {1, "", "\"ab\"", "ab      "},           // a missing trailing field is blank
        {1, "", "\"abcde\",\"xy\"", "abcdexy "},
        {1, "", "abc,\"xy\"", refused},  // without its quotes the first character would be lost
        {1, "", "\"abcdef\",\"xy\"", refused},
        {0, "", "abcdexyz", "abcdexyz"},
        {0, "", "ab", "ab      "},  // trailing character fields cut by the line end are blank
        {0, "", "abcdexyz   ", "abcdexyz"},
        {0, "", "abcdexyzW", refused},  // text past the last column
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileType) + " [" + c.text + "]");
        EXPECT_EQ(Printable(Convert(2, c.fileType, c.text, fields)), Printable(c.bytes));
    }
}

TEST_F(LineToHostTest, RefusalNamesTheFieldAndSendsNothing) {
    Client(2);
    std::string record = Convert(2, 2, "APPLE,12.5,3.75,-7,0AFF0", kItemFields);
    EXPECT_EQ(record, "<refused>");
    EXPECT_TRUE(stf.log.empty());
    EXPECT_THAT(host.Messages(), ElementsAre("MessageByIdText(7, 256, 4418, 48, 1, \"field CODE: "
                                             "\\\"0AFF0\\\" cannot be converted to hex(2)\")"));
}

TEST_F(LineToHostTest, SourceMemberLinesAreTranslatedAndNeverCut) {
    Client(2);
    client_->sendFileType = 0;
    const std::vector<std::string> fields = {FieldRecord(kFieldCharacter, 4, 0, "SRCDTA")};
    FieldList list(fields);
    stf.log.clear();
    ASSERT_EQ(SendTextLine(*client_, "AB", 2, 4, list.head()), 1);
    EXPECT_EQ(Printable(stf.log.back().data), Printable(Bytes({0xC1, 0xC2, 0x40, 0x40})));
    EXPECT_EQ(stf.log.back().flag, 0);
    ASSERT_EQ(SendTextLine(*client_, "", 0, 4, list.head()), 1);  // an empty line is a record
    EXPECT_EQ(Printable(stf.log.back().data), Printable(Bytes({0x40, 0x40, 0x40, 0x40})));
    ASSERT_EQ(SendTextLine(*client_, "ABCD  ", 6, 4, list.head()), 1);
    EXPECT_EQ(SendTextLine(*client_, "ABCDE", 5, 4, list.head()), 0);
    EXPECT_THAT(host.Messages(), ElementsAre("MessageByIdText(7, 256, 4418, 48, 1, \"field SRCDTA: "
                                             "\\\"ABCD\\\" is longer than char(4)\")"));
}

TEST_F(LineToHostTest, EmptyDataLineSendsNothing) {
    EXPECT_EQ(Convert(2, 2, ""), "<nothing sent>");
}

TEST_F(LineToHostTest, UntranslatableCharacterShowsTheBoxOnceAndStops) {
    host.Set(39, 4);
    Client(4);
    client_->asciiTranslation = 0;  // ANSI 1252: 0x81 has no equivalent
    std::string result = Convert(4, 2, "AP\x81LE,1,1,1,0000");
    EXPECT_EQ(result, "<refused>");
    EXPECT_THAT(host.Messages(), ElementsAre(::testing::HasSubstr("MessageBox")));
}

// With the NS Router character fields are translated here, through a second work block.
TEST_F(LineToHostTest, WorkBlocksThatCannotBeHadReport4001) {
    Client(4);
    for (int failAt = 1; failAt <= 2; ++failAt) {
        faults.count = 0;
        faults.failAt = failAt;
        EXPECT_EQ(Convert(4, 2, "APPLE,1,1,1,0000"), "<refused>");
    }
    faults.failAt = 0;
    EXPECT_THAT(host.Messages(), ElementsAre("MessageById(7, 256, 4001, 48, 1)", "MessageById(7, 256, 4001, 48, 1)"));
    EXPECT_TRUE(host.liveBlocks.empty());
}

// Whichever step refuses a line, both work blocks go back: a field too long, a number that is
// none, text after the last field, a field missing from a strict line.
TEST_F(LineToHostTest, EveryRefusalGivesTheWorkBlocksBack) {
    struct Case {
        const char* name;
        std::string line;
        uint16_t strict;
    };
    const Case cases[] = {
        {"too long", "APPLEPIE,1,1,1,0000", 0},
        {"no number", "APPLE,x,1,1,0000", 0},
        {"after the last", "APPLE,1,1,1,0000,9", 0},
        {"missing", "APPLE,1", 1},
    };
    for (int32_t linkMode : {2, 4}) {
        for (const Case& c : cases) {
            Client(linkMode);
            client_->strictFields = c.strict;
            EXPECT_EQ(Convert(linkMode, 2, c.line), "<refused>") << c.name << " " << linkMode;
            EXPECT_THAT(host.liveBlocks, IsEmpty()) << c.name << " " << linkMode;
        }
    }
}

// Without a translation here the record is the only work block.
TEST_F(LineToHostTest, RecordBlockThatCannotBeHadReports4001) {
    Client(2);
    faults.count = 0;
    faults.failAt = 1;
    EXPECT_EQ(Convert(2, 2, "APPLE,1,1,1,0000"), "<refused>");
    faults.failAt = 0;
    EXPECT_NE(Convert(2, 2, "APPLE,1,1,1,0000"), "<refused>");
    EXPECT_THAT(host.Messages(), ElementsAre("MessageById(7, 256, 4001, 48, 1)"));
    EXPECT_TRUE(host.liveBlocks.empty());
}

TEST_F(LineToHostTest, FixedBinaryRecordToHostFormInPlace) {
    Client(4);
    FieldList list(kItemFields);
    std::string record = std::string("APPLE ") + "01250" + Bytes({0x00, 0x37, 0x5C}) +
                         Bytes({0xF9, 0xFF, 0xFF, 0xFF}) + Bytes({0x0A, 0xFF});
    ASSERT_EQ(ConvertDosRecordToHost(*client_, record.data(), kItemLength, list.head()), 1);
    EXPECT_EQ(Printable(record),
              Printable(Bytes({0xC1, 0xD7, 0xD7, 0xD3, 0xC5, 0x40, 0xF0, 0xF1, 0xF2, 0xF5, 0xF0,
                               0x00, 0x37, 0x5C, 0xFF, 0xFF, 0xFF, 0xF9, 0x0A, 0xFF})));
}

// Our PC Support's procedure that reads a zoned or packed field's text straight into host bytes,
// with the binary that the library then writes from its one reading, and the library's reading
// with the seed's transforms agree on every text: the same record, or the same refusal with the
// same message. An awkward table of texts in every field shape, and
// the ORDERS rows, in every text type, both routers and both decimal characters.
TEST_F(LineToHostTest, TheTextToDecimalProcedureGivesTheSeedsBytesAndRefusals) {
    ASSERT_EQ(procedureTable.textToDecimal, nullptr) << "the seed's modules lack it";
    auto outcome = [&](int32_t linkMode, uint16_t fileType, const std::string& line,
                       const std::vector<std::string>& fields) {
        host.ClearCalls();
        std::string result = Printable(Convert(linkMode, fileType, line, fields));
        for (const std::string& message : host.Messages()) result += " | " + message;
        return result;
    };
    auto bothPaths = [&](auto convert) {
        procedureTable.textToDecimal = nullptr;
        std::string seed = convert();
        procedureTable.textToDecimal = pcsupport::TextToDecimal;
        std::string extended = convert();
        procedureTable.textToDecimal = nullptr;
        return std::make_pair(seed, extended);
    };
    const uint16_t fileTypes[] = {0, 1, 2, 5};
    const std::string nines31(31, '9');
    const std::string texts[] = {
        "", " ", "0", "00", "-0", "0-", "-0.00", "+0", "12.5", "12,5", "-1.25", "-1,25", "1.25-",
        "1,25-", "+3", "3+", "  12.5  ", " -7 ", "00123.45", "123.4500", "123,4500", "1234.5",
        "1.255", "1.250", ".5", ",5", "5.", "5,", "-.5", ".5-", "99999", "-99999", "999.99",
        "32767", "-32768", "32768", "-32769", "2147483647", "-2147483648", "2147483648", "-2147483649",
        "9223372036854775807", "-9223372036854775808", "9223372036854775808", "-9223372036854775809",
        "327.67", "-327.68", "21474836.47", "1e3", "1E-2", "0x10", "12 -", "- 12", "1,234.50",
        "99999.9", "0.00001", "1.00000000", nines31, "-" + nines31, nines31 + "0", "0" + nines31,
        "." + nines31, "1.0.0", "1,0,0", "1.2,3", "1,2.3", "+", "-", ".", ",", "-.", "-,", "-1-",
        "+-1", "--1", "1 2", "1 .0", "12x", "0x1", "1e3", "\t1", "1\t", std::string("1\0", 2),
        std::string("\0" "1", 2), "\"1\"", "1'000", "\xEF\xBC\x91",
    };
    const std::vector<std::string> shapes = {
        FieldRecord(kFieldZoned, 1, 0, "N"),   FieldRecord(kFieldZoned, 5, 0, "N"),
        FieldRecord(kFieldZoned, 5, 2, "N"),   FieldRecord(kFieldZoned, 3, 3, "N"),
        FieldRecord(kFieldZoned, 31, 0, "N"),  FieldRecord(kFieldZoned, 31, 5, "N"),
        FieldRecord(kFieldPacked, 1, 0, "N"),  FieldRecord(kFieldPacked, 3, 2, "N"),
        FieldRecord(kFieldPacked, 4, 7, "N"),  FieldRecord(kFieldPacked, 16, 0, "N"),
        FieldRecord(kFieldPacked, 16, 31, "N"),
        FieldRecord(kFieldZoned, 3, 5, "N"),   // decimals above digits: refused both ways
        FieldRecord(kFieldZoned, 40, 0, "N"),  // more digits than a number has
        // Binary: written from the read digits with the procedure, through ASCII11TOBIN4 or the
        // library's doubleword without it.
        FieldRecord(kFieldBinary, 2, 0, "N"),  FieldRecord(kFieldBinary, 2, 3, "N"),
        FieldRecord(kFieldBinary, 4, 0, "N"),  FieldRecord(kFieldBinary, 4, 2, "N"),
        FieldRecord(kFieldBinary, 4, 9, "N"),  FieldRecord(kFieldBinary, 8, 0, "N"),
        FieldRecord(kFieldBinary, 8, 5, "N"),  FieldRecord(kFieldBinary, 8, 18, "N"),
    };
    const std::string after = FieldRecord(kFieldZoned, 1, 0, "M");
    size_t compared = 0;
    size_t accepted = 0;
    for (const std::string& shape : shapes) {
        const auto length = static_cast<uint8_t>(shape[1]);
        const auto places = static_cast<uint8_t>(shape[2]);
        const size_t digitsWidth = shape[0] == kFieldZoned    ? length + 1u
                                   : shape[0] == kFieldPacked ? 2u * length
                                                              : BinaryTextWidth(length);
        const size_t width = digitsWidth + (places > 0 ? 1 : 0);
        for (const std::string& text : texts) {
            for (uint16_t fileType : fileTypes) {
                for (int32_t setting : {6, 2}) {
                    host.Set(130, setting);
                    const char separator = fileType == 5 ? '\t' : ',';
                    // A fixed column right-aligned, as the field's own width.
                    const std::string field =
                        fileType == 0 && text.size() < width ? std::string(width - text.size(), ' ') + text : text;
                    const std::string line = fileType == 0 ? field + "7" : field + separator + "7";
                    for (int32_t linkMode : {2, 4}) {
                        auto [seed, extended] = bothPaths([&] { return outcome(linkMode, fileType, line, {shape, after}); });
                        ASSERT_EQ(extended, seed) << "type " << fileType << " setting " << setting << " link "
                                                  << linkMode << " field " << int(shape[0]) << "," << int(length)
                                                  << "," << int(places) << " line ["
                                                  << Printable(line) << "]";
                        ++compared;
                        accepted += seed.find('|') == std::string::npos ? 1 : 0;
                    }
                }
            }
        }
    }
    // The ORDERS rows as the receive writes them in each text type.
    std::vector<hostdb::HostField> hostFields;
    ASSERT_FALSE(hostdb::ParseFieldSpecs(bench::kOrdersFields, hostFields));
    std::vector<std::string> orders;
    for (const hostdb::HostField& hostField : hostFields) {
        FieldDescription description{};
        hostdb::BuildFieldDescription(hostField, hostField.name, {}, description.description);
        orders.emplace_back(reinterpret_cast<const char*>(description.description), kFieldDescriptionSize);
    }
    const FieldList list(orders);
    Client(2);
    auto ebcdic = [&](std::string text, size_t size) {
        text.resize(size, ' ');
        std::string out(size, '\0');
        uint16_t count = 0;
        procedureTable.asciiToEbcdic(client_->hwndOwner, text.data(), out.data(), static_cast<uint16_t>(size), &count);
        return out;
    };
    bench::Random rows{160};
    for (uint64_t row = 1; row <= 500; ++row) {
        bench::OrderRow order = bench::NextOrder(rows, row);
        std::string record(bench::kOrdersRecordLength, '\0');
        auto* out = reinterpret_cast<uint8_t*>(record.data());
        ASSERT_TRUE(codec::EncodeZoned(order.ordno, 9, 0, out) && codec::EncodePacked(order.custno, 7, 0, out + 9) &&
                    codec::EncodePacked(order.amount, 11, 2, out + 63) && codec::EncodeBinary(order.qty, 0, 4, out + 69) &&
                    codec::EncodeZoned(order.price, 9, 2, out + 73) && codec::EncodeHex(order.tag, out + 93, 4));
        record.replace(13, 30, ebcdic(order.name, 30));
        record.replace(43, 20, ebcdic(order.city, 20));
        record.replace(82, 1, ebcdic(order.status, 1));
        record.replace(83, 10, ebcdic(order.orddate, 10));
        for (uint16_t fileType : fileTypes) {
            for (int32_t setting : {6, 2}) {
                host.Set(130, setting);
                client_->receiveToFile = 1;
                client_->receiveFileType = fileType;
                std::memcpy(client_->transferBuffer, record.data(), record.size());
                auto size = static_cast<uint16_t>(record.size());
                ASSERT_EQ(ConvertRecordToText(*client_, size, client_->transferBuffer, list.head(), 1), 1);
                const std::string line(client_->transferBuffer, size - 2u);  // without the CR LF
                for (int32_t linkMode : {2, 4}) {
                    auto [seed, extended] = bothPaths([&] { return outcome(linkMode, fileType, line, orders); });
                    ASSERT_EQ(extended, seed) << "row " << row << " type " << fileType << " setting " << setting
                                              << " [" << Printable(line) << "]";
                    ++compared;
                    accepted += seed.find('|') == std::string::npos ? 1 : 0;
                }
            }
        }
    }
    EXPECT_GT(compared, 20000u);
    EXPECT_GT(accepted, compared / 5) << "most texts should reach the host on both paths";
}

}  // namespace
}  // namespace vxfrpcs::test
