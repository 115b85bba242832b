// Converting received host records through the real PC Support translations and transforms:
// text lines for every text type and the display, fixed binary records, and the refusals.
#include <gmock/gmock.h>

#include <cstring>

#include "../../bench/orders_rows.h"
#include "fields/awkward_records.h"
#include "fields/field_builders.h"
#include "link/procedure_table.h"
#include "hostdb/host_field.h"
#include "hostdb/record_codec.h"
#include "codec/decimal_codec.h"
#include "pcsupport/numeric_conversions.h"
#include "fields/host_record_conversion.h"
#include "pcsupport/pcsupport_config.h"
#include "support/library_fixture.h"
#include "support/real_pcsupport.h"

namespace vxfrpcs::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// EBCDIC (CCSID 37) for the printable characters the cases use.
std::string Ebcdic(const std::string& text) {
    const codec::CodePageTables* tables = pcsupport::AsciiTables();
    // Translation is one byte for one byte, so the output is sized up front and field offsets in
    // the text hold in the record too.
    std::string out(text.size(), '\0');
    codec::TranslateToHost(*tables, reinterpret_cast<const uint8_t*>(text.data()),
                           reinterpret_cast<uint8_t*>(out.data()), text.size());
    return out;
}

// Taking int lets callers write values such as 0xF0 without a cast, which a braced list of char
// would reject as narrowing. Zero bytes are kept, since the string grows by push_back and not from
// a C string.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) out.push_back(static_cast<char>(value));
    return out;
}

// Lies outside the file types used here, so Text can accept it in the same argument and turn it
// into receiveToFile 0.
constexpr uint16_t kDisplay = 0xFFFF;  // receive to the text display

// Text and Fixed load a host record into the client's transfer buffer, convert it there and return
// the result, which replaces the record in the same buffer. The tests share one client, so
// settings such as linkMode or asciiTranslation stay in force until a test changes them.
class HostRecordConversionTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // Done before ClientWithLink so that the real procedures are on the platform when the
        // client is linked.
        AddRealPcSupport(platform);
        client = ClientWithLink();
        ASSERT_NE(client, nullptr);
        // Matches the tables Ebcdic uses, so text built with it comes back unchanged.
        client->asciiTranslation = 1;
    }
    // Converts `record` to a text line of `fileType` (or the display); "<refused>" on 0.
    std::string Text(std::vector<FieldDescription> fields, const std::string& record,
                     uint16_t fileType, int32_t separatorSetting = 6, uint32_t recordNumber = 0) {
        // The display is told apart by receiveToFile alone; the file type is then just set to 0.
        client->receiveToFile = fileType == kDisplay ? 0 : 1;
        client->receiveFileType = fileType == kDisplay ? 0 : fileType;
        // In these tests 6 selects the decimal point and 2 the decimal comma.
        host.Set(130, separatorSetting);
        // The copy has no bounds check, so a record must fit the transfer buffer. Loading it
        // afresh is what allows the same record to be converted repeatedly, because a successful
        // call overwrites it.
        std::memcpy(client->transferBuffer, record.data(), record.size());
        // Goes in as the record length and comes out as the line length, CR LF included.
        auto length = static_cast<uint16_t>(record.size());
        if (ConvertRecordToText(*client, length, client->transferBuffer, Linked(fields), recordNumber) == 0) {
            // A refusal must leave both the length and the record bytes as they were, so a
            // half-built line may not reach the buffer.
            EXPECT_EQ(length, record.size());
            EXPECT_EQ(std::string(client->transferBuffer, record.size()), record);
            return "<refused>";
        }
        return std::string(client->transferBuffer, length);
    }
    // Sets no file type or separator, and on a refusal it does not compare the buffer with the
    // record as Text does.
    std::string Fixed(std::vector<FieldDescription> fields, const std::string& record,
                      uint32_t recordNumber = 0) {
        std::memcpy(client->transferBuffer, record.data(), record.size());
        auto length = static_cast<uint16_t>(record.size());
        if (ConvertRecordToFixedFields(*client, length, client->transferBuffer,
                                       Linked(fields), recordNumber) == 0) {
            return "<refused>";
        }
        return std::string(client->transferBuffer, length);
    }
    TransferClient* client = nullptr;
};

// The record is the fields' host bytes laid end to end in list order, without gaps.
struct LineCase {
    const char* what;
    std::vector<FieldDescription> fields;
    std::string record;
    uint16_t fileType;
    int32_t separator;  // setting 130
    std::string line;   // without the CR LF
};

FieldDescription Char(uint16_t length, const char* name = "TEXT") {
    return Field(kFieldCharacter, length, 0, name);
}

TEST_F(HostRecordConversionTest, CharacterFieldsInEveryTextType) {
    const std::string plain = Ebcdic("ABC       ");
    const std::string comma = Ebcdic("A,B       ");
    const std::string quote = Ebcdic("say \"hi\"  ");
    const std::string tab = Ebcdic("x") + Bytes({0x05}) + Ebcdic("y       ");  // 0x05: EBCDIC tab
    // 0x40 is the EBCDIC blank.
    const std::string blanks(10, '\x40');
    // Type 2 separates with commas and encloses a value holding a comma or a quote; type 5
    // separates with tabs and encloses for a tab or a quote. Type 1 encloses character values
    // regardless, and type 0 keeps full columns. Trailing blanks go before quoting, then inner
    // quotes double: say "hi" plus two blanks becomes "say ""hi""". A sole SRCDTA field goes out
    // bare in types 2 and 5. A line that would be empty becomes one blank.
    const LineCase cases[] = {
        {"2 plain", {Char(10)}, plain, 2, 6, "ABC"},
        {"2 comma", {Char(10)}, comma, 2, 6, "\"A,B\""},
        {"2 quote", {Char(10)}, quote, 2, 6, "\"say \"\"hi\"\"\""},
        {"2 tab", {Char(10)}, tab, 2, 6, "x\ty"},
        {"5 tab", {Char(10)}, tab, 5, 6, "\"x\ty\""},
        {"5 comma", {Char(10)}, comma, 5, 6, "A,B"},
        {"5 quote", {Char(10)}, quote, 5, 6, "\"say \"\"hi\"\"\""},
        {"1 plain", {Char(10)}, plain, 1, 6, "\"ABC\""},
        {"1 quote doubled", {Char(10)}, quote, 1, 6, "\"say \"\"hi\"\"\""},
        {"1 quote, comma, quote", {Char(10)}, Ebcdic("x\",\"y      "), 1, 6, "\"x\"\",\"\"y\""},
        {"0 keeps columns", {Char(10), Char(3)}, plain + Ebcdic("XYZ"), 0, 6, "ABC       XYZ"},
        // A send skips empty lines: a record of blanks keeps one.
        {"0 all blank", {Char(10), Char(10)}, blanks + blanks, 0, 6, " "},
        {"2 one blank field", {Char(10)}, blanks, 2, 6, " "},
        {"5 one zero field", {Field(kFieldZoned, 3, 0)}, Bytes({0xF0, 0xF0, 0xF0}), 5, 6, " "},
        {"2 two blank fields", {Char(10), Char(10)}, blanks + blanks, 2, 6, ","},
        {"1 two blank fields", {Char(10), Char(10)}, blanks + blanks, 1, 6, "\"\",\"\""},
        {"5 two fields", {Char(10), Char(10)}, plain + comma, 5, 6, "ABC\tA,B"},
        {"date, time, timestamp are text",
         {Field(kFieldDate, 10), Field(kFieldTime, 8), Field(kFieldTimestamp, 4), Field(7, 2)},
         Ebcdic("2024-01-31") + Ebcdic("12.30.00") + Ebcdic("a,b ") + Ebcdic("zz"), 2, 6,
         "2024-01-31,12.30.00,\"a,b\",zz"},
        {"SRCDTA alone, type 2", {Char(12, "SRCDTA")}, Ebcdic("a, b \"c\"    "), 2, 6,
         "a, b \"c\""},
        {"SRCDTA alone, type 5", {Char(10, "SRCDTA")}, tab, 5, 6, "x\ty"},
        {"SRCDTA alone, type 1 is quoted like any character field", {Char(6, "SRCDTA")},
         Ebcdic("a,b   "), 1, 6, "\"a,b\""},
        {"SRCDTA beside another field is an ordinary field", {Char(3, "SRCDTA"), Char(1)},
         Ebcdic("a,bX"), 2, 6, "\"a,b\",X"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(Printable(Text(c.fields, c.record, c.fileType, c.separator)),
                  Printable(c.line + "\r\n"))
            << c.what;
    }
    EXPECT_THAT(host.Messages(), IsEmpty());
    // Conversion allocates a working area for the line, and each case must have released it.
    EXPECT_TRUE(host.liveBlocks.empty());
}

TEST_F(HostRecordConversionTest, NumericFieldsInFixedAndDelimitedText) {
    const FieldDescription zoned72 = Field(kFieldZoned, 7, 2);
    const FieldDescription zoned50 = Field(kFieldZoned, 5, 0);
    const FieldDescription packed42 = Field(kFieldPacked, 4, 2);
    const FieldDescription packed30 = Field(kFieldPacked, 3, 0);
    const FieldDescription binary40 = Field(kFieldBinary, 4, 0);
    const FieldDescription binary42 = Field(kFieldBinary, 4, 2);
    const FieldDescription x = Char(1);
    const std::string X = Ebcdic("X");
    // The digits are 0001250 and zone D on the last byte makes them negative; two decimals give
    // -12.50.
    const std::string minus1250z = Bytes({0xF0, 0xF0, 0xF0, 0xF1, 0xF2, 0xF5, 0xD0});
    // Same value packed: seven digits, then D as the sign nibble.
    const std::string minus1250p = Bytes({0x00, 0x01, 0x25, 0x0D});
    const std::string zeroZoned5 = Bytes({0xF0, 0xF0, 0xF0, 0xF0, 0xF0});
    const std::string zeroZoned7 = Bytes({0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0});
    const std::string digits31 = "1234567890123456789012345678901";
    // 31 digits and the sign nibble fill 16 bytes, the last being digit 1 with a minus sign. That
    // is more than a 64-bit integer or a double can hold exactly, so an edit going through either
    // would alter digits.
    std::string packed31 = Bytes({0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x78, 0x90,
                                  0x12, 0x34, 0x56, 0x78, 0x90, 0x1D});
    std::string zoned31;
    for (size_t i = 0; i < digits31.size(); ++i) {
        // Zone F on each digit but the last, which takes C for plus: the final 1 becomes 0xC1.
        zoned31.push_back(static_cast<char>((i + 1 == digits31.size() ? 0xC0 : 0xF0) |
                                            (digits31[i] - '0')));
    }
    // Fixed text right-aligns in the display width: -12.50 as zoned 7,2 fills 9 columns with three
    // leading blanks. Delimited text drops those blanks and trailing decimal zeros, giving -12.5.
    // Zoned or packed zero is blank without decimals and a delimited 0 with them. Values below one
    // have no leading zero, so binary -5 with two decimals is -.05. A bad packed sign nibble, the
    // 7 in 0x07, makes the field read as zero.
    const LineCase cases[] = {
        {"zoned -12.50 fixed", {zoned72, x}, minus1250z + X, 0, 6, "   -12.50X"},
        {"zoned -12.50 fixed comma", {zoned72, x}, minus1250z + X, 0, 2, "   -12,50X"},
        {"zoned -12.50 delimited", {zoned72}, minus1250z, 5, 6, "-12.5"},
        {"zoned -12.50 delimited comma", {zoned72}, minus1250z, 5, 2, "-12,5"},
        {"zoned -12.50 type 1 bare", {zoned72, x}, minus1250z + X, 1, 6, "-12.5,\"X\""},
        {"zoned zero fixed", {zoned50, x}, zeroZoned5 + X, 0, 6, "      X"},
        {"zoned zero delimited", {zoned50, x}, zeroZoned5 + X, 2, 6, ",X"},
        {"zoned zero with decimals", {zoned72}, zeroZoned7, 2, 6, "0"},
        {"zoned zero with decimals comma", {zoned72}, zeroZoned7, 5, 2, "0"},
        {"zoned 31 digits", {Field(kFieldZoned, 31, 5)}, zoned31, 2, 6,
         "12345678901234567890123456.78901"},
        {"packed -12.50 fixed", {packed42, x}, minus1250p + X, 0, 6, "   -12.50X"},
        {"packed -12.50 delimited", {packed42}, minus1250p, 2, 6, "-12.5"},
        {"packed 100 fixed", {packed30, x}, Bytes({0x00, 0x10, 0x0F}) + X, 0, 6, "   100X"},
        {"packed zero fixed", {packed30, x}, Bytes({0x00, 0x00, 0x0C}) + X, 0, 6, "      X"},
        {"packed zero delimited", {packed30, x}, Bytes({0x00, 0x00, 0x0C}) + X, 2, 6, ",X"},
        {"packed 31 digits negative", {Field(kFieldPacked, 16, 0)}, packed31, 2, 6,
         "-" + digits31},
        {"packed 31 digits fixed", {Field(kFieldPacked, 16, 0), x}, packed31 + X, 0, 6,
         "-" + digits31 + "X"},
        {"packed decimal data error reads as zero", {packed42, x},
         Bytes({0x00, 0x01, 0x25, 0x07}) + X, 2, 6, "0,X"},
        {"binary 100 fixed", {binary40, x}, Bytes({0, 0, 0, 100}) + X, 0, 6, "        100X"},
        {"binary 100 delimited", {binary40}, Bytes({0, 0, 0, 100}), 2, 6, "100"},
        {"binary -5,2 delimited", {binary42}, Bytes({0xFF, 0xFF, 0xFF, 0xFB}), 2, 6, "-.05"},
        {"binary -5,2 fixed", {binary42, x}, Bytes({0xFF, 0xFF, 0xFF, 0xFB}) + X, 0, 6,
         "        -.05X"},
        {"binary 0,2 delimited", {binary42}, Bytes({0, 0, 0, 0}), 2, 6, "0"},
        {"binary 123456,2 comma", {binary42}, Bytes({0x00, 0x01, 0xE2, 0x40}), 5, 2, "1234,56"},
        {"binary most negative", {binary40}, Bytes({0x80, 0, 0, 0}), 2, 6, "-2147483648"},
        {"binary of two bytes", {Field(kFieldBinary, 2, 0), x}, Bytes({0xFF, 0xFE}) + X, 2, 6,
         "-2,X"},
        {"hex", {Field(kFieldHex, 2)}, Bytes({0x05, 0xAF}), 2, 6, "05AF"},
        {"hex quoted in type 1", {Field(kFieldHex, 2)}, Bytes({0x05, 0xAF}), 1, 6, "\"05AF\""},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(Printable(Text(c.fields, c.record, c.fileType, c.separator)),
                  Printable(c.line + "\r\n"))
            << c.what;
    }
    EXPECT_THAT(host.Messages(), IsEmpty());
}

// Our PC Support's procedure that writes a zoned or packed field straight into its edited text
// and the seed's transforms with the library's edit give the same bytes: every value of a table
// of awkward and random host bytes (data errors, every sign, 31 digits, all decimals), and every
// ORDERS row, in every text type and the display, with both decimal separators.
TEST_F(HostRecordConversionTest, TheEditedTextProcedureWritesTheSeedsBytes) {
    // The comparison depends on this entry starting out null: null selects the transforms, and a
    // set pointer selects the direct procedure.
    ASSERT_EQ(procedureTable.decimalToEditedText, nullptr) << "the seed's modules lack it";
    // Runs the same conversion once by each route and returns both results. The callable must give
    // the same input each time, so it has to reload anything it overwrites. The entry is null
    // again on return, which keeps later conversions on the first route.
    auto bothPaths = [&](auto convert) {
        procedureTable.decimalToEditedText = nullptr;
        std::string seed = convert();
        procedureTable.decimalToEditedText = pcsupport::DecimalToEditedText;
        std::string extended = convert();
        procedureTable.decimalToEditedText = nullptr;
        return std::make_pair(seed, extended);
    };
    const uint16_t fileTypes[] = {0, 1, 2, 5, kDisplay};
    bench::Random random{16};
    size_t compared = 0;
    for (const FieldDescription& shape : AwkwardDecimalShapes()) {
        const size_t bytes = shape.description[1];
        const std::vector<std::string> values = AwkwardDecimalValues(shape, random);
        for (const std::string& value : values) {
            for (uint16_t fileType : fileTypes) {
                for (char separator : {'.', ','}) {
                    client->receiveToFile = fileType == kDisplay ? 0 : 1;
                    client->receiveFileType = fileType == kDisplay ? 0 : fileType;
                    auto [seed, extended] = bothPaths([&] {
                        char text[64];
                        // The filler makes the byte after the text predictable, so a route that
                        // writes one byte too many differs from one that does not.
                        std::memset(text, '#', sizeof text);
                        // One byte less than the array is offered, so text[length] stays inside it
                        // even if the text takes all 63 characters.
                        uint16_t length = FormatNumericField(*client, separator, text, sizeof text - 1,
                                                             value.data(), shape);
                        return std::string(text, length) + '|' + text[length];
                    });
                    // Stops at the first difference; carrying on could print thousands of failures
                    // from one cause.
                    ASSERT_EQ(extended, seed) << "type " << fileType << " separator " << separator
                                              << " field " << int(shape.description[0]) << "," << bytes << ","
                                              << int(shape.description[2]) << " bytes "
                                              << ::testing::PrintToString(value);
                    ++compared;
                }
            }
        }
    }
    // The ORDERS rows, whole records.
    std::vector<FieldDescription> orders = OrdersFields();
    ASSERT_FALSE(orders.empty());
    bench::Random rows{400};
    for (uint64_t row = 1; row <= 2000; ++row) {
        const std::string record = OrdersRecord(rows, row);
        ASSERT_FALSE(record.empty());
        for (uint16_t fileType : fileTypes) {
            for (int32_t setting : {6, 2}) {
                // Text copies the record in again on each call, so the second route does not start
                // from the first one's output.
                auto [seed, extended] = bothPaths([&] { return Text(orders, record, fileType, setting, 1); });
                // Two refusals would compare equal, so a refused row has to fail here before the
                // comparison can count it.
                ASSERT_NE(seed, "<refused>");
                ASSERT_EQ(extended, seed) << "row " << row << " type " << fileType;
                ++compared;
            }
        }
    }
    // The ORDERS loop alone makes 2000 * 5 * 2 = 20000 comparisons. Asking for more proves that
    // the table of awkward values was not empty.
    EXPECT_GT(compared, 20000u);
}

TEST_F(HostRecordConversionTest, HexFieldLongerThanANumberIsConvertedWhole) {
    std::string bytes;
    std::string digits;
    for (int i = 0; i < 300; ++i) {
        // The byte wraps after 255, so the last 44 bytes repeat 0x00 to 0x2B; the mask below keeps
        // the expected digits in step.
        bytes.push_back(static_cast<char>(i));
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", i & 0xFF);
        digits += pair;
    }
    // 300 bytes give 600 digits, which must arrive complete with the type 1 quotes around them and
    // also without quotes in type 0.
    EXPECT_EQ(Text({Field(kFieldHex, 300)}, bytes, 1), "\"" + digits + "\"\r\n");
    EXPECT_EQ(Text({Field(kFieldHex, 300)}, bytes, 0), digits + "\r\n");
}

TEST_F(HostRecordConversionTest, DisplayAlignsColumnsOneBlankApart) {
    std::vector<FieldDescription> fields = {Char(3, "NAME"), Field(kFieldZoned, 5, 0, "QTY"),
                                            Field(kFieldPacked, 3, 1, "PRICE"), Char(2, "TAIL")};
    // Widths are set by hand because the display aligns by columnWidth and not by the field's own
    // length.
    fields[0].columnWidth = 6;
    fields[1].columnWidth = 8;
    fields[2].columnWidth = 4;  // narrower than the text: no alignment
    fields[3].columnWidth = 5;
    std::string record = Ebcdic("AB ") + Bytes({0xF0, 0xF0, 0xF0, 0xF4, 0xD2}) +
                         Bytes({0x00, 0x12, 0x3C}) + Ebcdic("  ");
    // AB is padded on the right to 6, then comes the blank between columns, then -42 is
    // right-aligned in 8. PRICE is already 7 characters wide as packed 3,1, so its width of 4
    // neither pads nor cuts it. TAIL is blank and ends the line, so neither its column nor the
    // blank before it is written.
    EXPECT_EQ(Printable(Text(fields, record, kDisplay)),
              Printable("AB     " "     -42" "    12.3" "\r\n"));
}

TEST_F(HostRecordConversionTest, FixedBinaryRecordInPcForms) {
    std::vector<FieldDescription> fields = {Char(3), Field(kFieldBinary, 4, 0),
                                            Field(kFieldZoned, 3, 0), Field(kFieldPacked, 2, 0),
                                            Field(kFieldHex, 2)};
    std::string record = Ebcdic("Ab ") + Bytes({0x00, 0x00, 0x01, 0x02}) +
                         Bytes({0xF1, 0xF2, 0xD5}) + Bytes({0x12, 0x3D}) + Bytes({0xC1, 0x00});
    // Binary is byte-reversed, so 00 00 01 02 becomes 02 01 00 00. Zoned digits move to zone 3 and
    // a negative last digit to zone B: F1 F2 D5 becomes 31 32 B5. Packed and hex bytes pass
    // through, and the character field keeps its trailing blank.
    std::string expected = std::string("Ab ") + Bytes({0x02, 0x01, 0x00, 0x00}) +
                           Bytes({0x31, 0x32, 0xB5}) + Bytes({0x12, 0x3D}) + Bytes({0xC1, 0x00});
    EXPECT_EQ(Printable(Fixed(fields, record)), Printable(expected));
    client->linkMode = 4;  // the NS Router's own zoned form
    EXPECT_EQ(Printable(Fixed(fields, record)), Printable(expected));
    std::vector<FieldDescription> zoned = {Field(kFieldZoned, 2, 0)};
    // B on the host is a second negative zone and comes out as B, just as D does; the positive C3
    // in the next line becomes a plain 33.
    EXPECT_EQ(Printable(Fixed(zoned, Bytes({0xF7, 0xB3}))), Printable(Bytes({0x37, 0xB3})));
    EXPECT_EQ(Printable(Fixed(zoned, Bytes({0xF7, 0xC3}))), Printable(Bytes({0x37, 0x33})));
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_TRUE(host.liveBlocks.empty());
}

TEST_F(HostRecordConversionTest, FieldsBeyondTheRecordAreLeftOutAndAFieldCutShortIsRefused) {
    // The second name is 17 characters long, so the message check below also shows that refusals
    // are not limited to the eight-byte name in the description.
    std::vector<FieldDescription> fields = {Char(3, "FIRST"), Char(4, "SECOND_FIELD_NAME")};
    // The second field would start at byte 3, exactly where the record ends, so it is left out
    // along with its separator.
    EXPECT_EQ(Text(fields, Ebcdic("abc"), 2), "abc\r\n");
    EXPECT_EQ(Fixed(fields, Ebcdic("abc")), "abc");
    EXPECT_THAT(host.Messages(), IsEmpty());

    // Now the second field has two of its four bytes. Part of a value cannot be converted, so the
    // whole record is refused.
    EXPECT_EQ(Text(fields, Ebcdic("abcde"), 2), "<refused>");
    EXPECT_EQ(Fixed(fields, Ebcdic("abcde")), "<refused>");
    const std::string refusal =
        "MessageByIdText(7, 256, 4418, 48, 1, \"field SECOND_FIELD_NAME: is cut short by the end of "
        "the record\")";
    // One message from each converter, with the same text. Record number 0 leaves out the "record
    // N" part that other refusals carry.
    EXPECT_THAT(host.Messages(), ElementsAre(refusal, refusal));
    EXPECT_TRUE(host.liveBlocks.empty());
}

// A send cuts lines at CR, LF and 0x1A: a value holding one would come back as two records, so
// the receive refuses it, naming the record, the field and the value.
TEST_F(HostRecordConversionTest, LineEndInACharacterValueIsRefusedInEveryTextType) {
    // The zoned field after NOTE makes sure a refusal in the first field stops the record even
    // when the rest is convertible.
    std::vector<FieldDescription> fields = {Char(5, "NOTE"), Field(kFieldZoned, 3, 0, "QTY")};
    const std::string digits = Bytes({0xF1, 0xF2, 0xF3});
    struct Case {
        std::string value;  // EBCDIC
        // As it appears in the logged call, with the backslash doubled; trailing blanks of the
        // value are gone, as the third case shows.
        const char* shown;
        const char* why = "holds a line end (CR, LF or 0x1A), which a PC text file cannot keep";
    } values[] = {
        {Ebcdic("AB") + Bytes({0x0D}) + Ebcdic("CD"), "AB\\\\rCD"},  // EBCDIC CR
        {Ebcdic("AB") + Bytes({0x25}) + Ebcdic("CD"), "AB\\\\nCD"},  // EBCDIC LF
        // EBCDIC SUB, the end mark on the PC, named as the substitute it is on the host
        {Ebcdic("AB") + Bytes({0x3F}) + Ebcdic("  "), "AB\\\\x1A",
         "holds the substitute character (0x3F on the host), which a PC text file cannot keep (--substitute writes it "
         "as the PC's substitute sign)"},
    };
    for (int type : {0, 1, 2, 5}) {
        for (const Case& c : values) {
            SCOPED_TRACE(std::to_string(type) + " " + c.shown);
            // Each round expects exactly one message, so those of the round before must be
            // cleared.
            host.ClearCalls();
            client->receiveToFile = 1;
            client->receiveFileType = static_cast<uint16_t>(type);
            host.Set(130, 6);
            std::string record = c.value + digits;
            std::memcpy(client->transferBuffer, record.data(), record.size());
            auto length = static_cast<uint16_t>(record.size());
            EXPECT_EQ(ConvertRecordToText(*client, length, client->transferBuffer, Linked(fields), 3), 0);
            // The record must still be in its host form after the refusal, not partly translated.
            EXPECT_EQ(std::string(client->transferBuffer, record.size()), record);
            EXPECT_THAT(host.Messages(),
                        ElementsAre(std::string("MessageByIdText(7, 256, 4418, 48, 1, \"record 3, field NOTE: \\\"") +
                                    c.shown + "\\\" " + c.why + "\")"));
        }
    }
    // The display shows such a value: it is not read back.
    host.ClearCalls();
    // Same bytes as the first refused case, so only the destination decides between accepting and
    // refusing.
    EXPECT_NE(Text(fields, values[0].value + digits, kDisplay), "<refused>");
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_TRUE(host.liveBlocks.empty());
}

TEST_F(HostRecordConversionTest, LineLongerThanTheTransferBufferIsRefused) {
    // 2047 quotation marks double to 4094 characters; with the enclosing pair and CR LF the
    // line needs 4098 bytes.
    std::string quotes = Ebcdic(std::string(2047, '"'));
    EXPECT_EQ(Text({Char(2047)}, quotes, 2), "<refused>");
    EXPECT_THAT(host.Messages(), ElementsAre("MessageById(7, 256, 4410, 48, 1)"));
    host.ClearCalls();
    // One quote fewer gives 2 * 2046 + 2 + 2 = 4096 bytes, which is still accepted: the limit is
    // inclusive.
    std::string fits = Ebcdic(std::string(2046, '"'));
    EXPECT_EQ(Text({Char(2046)}, fits, 2).size(), 4096u);
    EXPECT_THAT(host.Messages(), IsEmpty());
    EXPECT_TRUE(host.liveBlocks.empty());
}

TEST_F(HostRecordConversionTest, LineAreaGrowsForWideDisplayColumns) {
    std::vector<FieldDescription> fields = {Char(1, "A"), Char(1, "B")};
    // The line needs 38 + 1 + 1 characters and CR LF, 42 bytes in all. The first area of 22 is too
    // small, and one doubling to 44 is enough.
    fields[0].columnWidth = 38;  // more than ten times the record
    std::string line = Text(fields, Ebcdic("xy"), kDisplay);
    EXPECT_EQ(line, "x" + std::string(37, ' ') + " y\r\n");
    EXPECT_THAT(host.CallsTo({"MemAlloc", "MemRealloc"}),
                ElementsAre("MemAlloc(22, 1)", "MemRealloc(44)"));
}

TEST_F(HostRecordConversionTest, RefusedMemoryReports4001AndLeavesTheRecord) {
    std::vector<FieldDescription> fields = {Char(1, "A"), Char(1, "B")};
    // Wide enough to force the line area to grow, so that there is a second request to refuse.
    fields[0].columnWidth = 40;
    // 1 refuses the first area and 2 refuses its growth. In the second case the area already held
    // must still be released, which the liveBlocks check proves.
    for (int failAt : {1, 2}) {
        host.ClearCalls();
        // The count has to restart each round, or failAt would refer to requests made in earlier
        // rounds.
        faults.count = 0;
        faults.failAt = failAt;
        EXPECT_EQ(Text(fields, Ebcdic("xy"), kDisplay), "<refused>") << failAt;
        EXPECT_THAT(host.Messages(), ElementsAre("MessageById(7, 256, 4001, 48, 1)")) << failAt;
        EXPECT_TRUE(host.liveBlocks.empty()) << failAt;
    }
    host.ClearCalls();
    faults.count = 0;
    // The fixed-field converter needs memory too, and refusing its first request must give the
    // same message.
    faults.failAt = 1;
    EXPECT_EQ(Fixed(fields, Ebcdic("xy")), "<refused>");
    EXPECT_THAT(host.Messages(), ElementsAre("MessageById(7, 256, 4001, 48, 1)"));
}

TEST_F(HostRecordConversionTest, UntranslatableCharacterWarnsOnceAndRefusesTheRecord) {
    const codec::CodePageTables* tables = pcsupport::AsciiTables();
    // -1 means none found yet and also keeps the loop running, so the search ends at the first
    // marked byte.
    int untranslatable = -1;
    for (int byte = 0; byte < 256 && untranslatable < 0; ++byte) {
        if (tables->pcUntranslatable[static_cast<size_t>(byte)]) untranslatable = byte;
    }
    ASSERT_GE(untranslatable, 0) << "the ASCII table maps every EBCDIC byte: this test needs one it lacks";
    // The two good characters come first, so the refusal happens after part of the field could be
    // translated.
    std::string record = Ebcdic("ab") + Bytes({untranslatable});
    // The warning says where: the record and the field.
    const std::string warning =
        "MessageBox(0, \"Untranslatable characters found while attempting to convert from "
        "EBCDIC: record 5, field TEXT\", \"Vantorix\", 8192)";
    // The last argument is the record number that the warning repeats.
    EXPECT_EQ(Text({Char(3)}, record, 2, 6, 5), "<refused>");
    EXPECT_THAT(host.Messages(), ElementsAre(warning));
    // Cleared so that the warning from Fixed is counted by itself; each converter must raise
    // exactly one.
    host.ClearCalls();
    EXPECT_EQ(Fixed({Char(3)}, record, 5), "<refused>");
    EXPECT_THAT(host.Messages(), ElementsAre(warning));
    EXPECT_TRUE(host.liveBlocks.empty());
}

TEST_F(HostRecordConversionTest, AnsiTranslationIsUsedWhenAsciiIsOff) {
    client->asciiTranslation = 0;
    // EBCDIC 0x4A is the cent sign: 0xA2 in code page 1252, 0x9B in 437.
    EXPECT_EQ(Printable(Text({Char(1)}, Bytes({0x4A}), 2)), Printable("\xA2\r\n"));
    // Switching back on the same client shows that the setting is read at each conversion and not
    // fixed when the link is made.
    client->asciiTranslation = 1;
    EXPECT_EQ(Printable(Text({Char(1)}, Bytes({0x4A}), 2)), Printable("\x9B\r\n"));
}

}  // namespace
}  // namespace vxfrpcs::test
