// The receive's one pass by the file's plan against the procedures' path (the historic
// transforms and the library's edit, record by record): the same line and the same refusal for
// awkward values and ORDERS records, in every text type and every line form the settings offer.
#include <gmock/gmock.h>

#include <cstdint>
#include <cstring>

#include "fields/awkward_records.h"
#include "fields/field_builders.h"
#include "fields/host_record_conversion.h"
#include "fields/record_plan.h"
#include "fields/text_format.h"
#include "link/procedure_table.h"
#include "pcsupport/numeric_conversions.h"
#include "pcsupport/pc_encodings.h"
#include "support/library_fixture.h"
#include "support/real_pcsupport.h"

namespace vxfrpcs::test {
namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) out.push_back(static_cast<char>(value));
    return out;
}

// What a conversion left: the line or "<refused>", the messages, and the buffer after a refusal.
struct Outcome {
    std::string line;
    std::vector<std::string> messages;
    std::string buffer;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << ::testing::PrintToString(outcome.line) << " " << ::testing::PrintToString(outcome.messages);
}

// The settings of a line's form beyond the type: quotes, trimming, numbers, delimiters, line end.
struct Form {
    const char* what;
    uint16_t quoteMode = 0;
    uint16_t trimMode = 0;
    uint16_t numberForm = 0;
    uint16_t fieldDelimiter = 0;
    uint16_t stringDelimiter = 0;
    uint16_t lineEnd = 0;
    uint16_t asciiTranslation = 1;
    uint16_t pcEncoding = 0;  // setting 213's, by number; 0: setting 197's page
    uint16_t pcEncodingMaxBytes = 0;
};

const Form kForms[] = {
    {"the type's own"},
    {"quotes where needed", kQuoteNeeded},
    {"quotes always", kQuoteAlways},
    {"trim leading", 0, kTrimLeading},
    {"trim both", 0, kTrimBoth},
    {"trim none", 0, kTrimNone},
    {"full numbers", 0, 0, 1},
    {"semicolons", 0, 0, 0, ';'},
    {"blank delimiter", 0, kTrimNone, 0, ' '},
    {"no string delimiter", 0, 0, 0, 0, kNoStringDelimiter},
    {"apostrophes", 0, 0, 0, 0, '\''},
    {"line feed only", 0, 0, 0, 0, 0, 1},
    {"ANSI", 0, 0, 0, 0, 0, 0, 0},
    {"full, untrimmed, quoted", kQuoteAlways, kTrimNone, 1},
    {"UTF-8", 0, 0, 0, 0, 0, 0, 1, pcsupport::kEncodingUtf8, 4},
    {"UTF-8, untrimmed, quoted", kQuoteAlways, kTrimNone, 0, 0, 0, 0, 1, pcsupport::kEncodingUtf8, 4},
    {"cp850", 0, 0, 0, 0, 0, 0, 1, 850, 1},
};

class RecordPlanTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        AddRealPcSupport(platform);
        client = ClientWithLink();
        ASSERT_NE(client, nullptr);
        BindOurPcSupport();
    }
    void TearDown() override {
        procedureTable.decimalToEditedText = nullptr;
        procedureTable.ebcdicToPc = nullptr;
        LibraryTest::TearDown();
    }
    static void BindOurPcSupport() {
        procedureTable.decimalToEditedText = pcsupport::DecimalToEditedText;
        procedureTable.ebcdicToPc = pcsupport::EbcdicToPc;
    }
    void Choose(uint16_t fileType, int32_t decimalSetting, const Form& form) {
        client->receiveToFile = 1;
        client->receiveFileType = fileType;
        host.Set(130, decimalSetting);
        client->quoteMode = form.quoteMode;
        client->trimMode = form.trimMode;
        client->numberForm = form.numberForm;
        client->fieldDelimiter = form.fieldDelimiter;
        client->stringDelimiter = form.stringDelimiter;
        client->lineEnd = form.lineEnd;
        client->asciiTranslation = form.asciiTranslation;
        client->pcEncoding = form.pcEncoding;
        client->pcEncodingMaxBytes = form.pcEncodingMaxBytes;
    }
    Outcome Finish(const char* line, uint16_t length, const std::string& record) {
        Outcome outcome{line != nullptr ? std::string(line, length) : "<refused>", host.Messages(), {}};
        if (line == nullptr) outcome.buffer.assign(client->transferBuffer, record.size());
        host.ClearCalls();
        return outcome;
    }
    Outcome OnePass(RecordPlan& plan, const std::string& record, bool& onePass) {
        host.ClearCalls();
        std::memcpy(client->transferBuffer, record.data(), record.size());
        auto length = static_cast<uint16_t>(record.size());
        const char* line = ConvertPlannedRecord(*client, plan, length, client->transferBuffer, 9);
        onePass = line == plan.line.data();
        return Finish(line, length, record);
    }
    // The historic procedures: the transforms' texts edited by the library, field by field.
    Outcome Procedures(const FieldDescription* fields, const std::string& record) {
        host.ClearCalls();
        procedureTable.decimalToEditedText = nullptr;
        std::memcpy(client->transferBuffer, record.data(), record.size());
        auto length = static_cast<uint16_t>(record.size());
        const bool converted = ConvertRecordToText(*client, length, client->transferBuffer, fields, 9) != 0;
        BindOurPcSupport();
        return Finish(converted ? client->transferBuffer : nullptr, length, record);
    }
    // Every record through both paths in every type and form; the records the one pass wrote
    // itself, rather than handing them on, and those refused.
    struct Counts {
        size_t onePass = 0;
        size_t refused = 0;
    };
    Counts Compare(std::vector<FieldDescription>& fields, const std::vector<std::string>& records) {
        Counts counts;
        for (uint16_t fileType : {uint16_t{0}, uint16_t{1}, uint16_t{2}, uint16_t{5}}) {
            for (int32_t decimalSetting : {6, 2}) {
                for (const Form& form : kForms) {
                    Choose(fileType, decimalSetting, form);
                    const std::unique_ptr<RecordPlan> plan = MakeRecordPlan(*client, Linked(fields));
                    EXPECT_NE(plan, nullptr) << form.what;
                    if (plan == nullptr) return counts;
                    for (const std::string& record : records) {
                        bool onePass = false;
                        const Outcome planned = OnePass(*plan, record, onePass);
                        EXPECT_EQ(planned, Procedures(Linked(fields), record))
                            << "type " << fileType << ", setting 130 " << decimalSetting << ", " << form.what
                            << ", record " << ::testing::PrintToString(record);
                        counts.onePass += onePass ? 1 : 0;
                        counts.refused += planned.line == "<refused>" ? 1 : 0;
                    }
                }
            }
        }
        return counts;
    }
    // The records through both paths in the form chosen now.
    void ExpectTheProceduresLines(std::vector<FieldDescription>& fields, const std::vector<std::string>& records) {
        const std::unique_ptr<RecordPlan> plan = MakeRecordPlan(*client, Linked(fields));
        ASSERT_NE(plan, nullptr);
        for (const std::string& record : records) {
            bool onePass = false;
            const Outcome planned = OnePass(*plan, record, onePass);
            EXPECT_EQ(planned, Procedures(Linked(fields), record)) << ::testing::PrintToString(record);
        }
    }
    TransferClient* client = nullptr;
};

constexpr size_t kTypesAndForms = 4 * 2 * std::size(kForms);

TEST_F(RecordPlanTest, OrdersRowsGiveTheProceduresLinesInOnePass) {
    std::vector<FieldDescription> fields = OrdersFields();
    ASSERT_EQ(fields.size(), 10u);
    bench::Random rows{400};
    std::vector<std::string> records;
    for (uint64_t row = 1; row <= 300; ++row) records.push_back(OrdersRecord(rows, row));
    // A name with a comma cannot stand in a csv line without string delimiters: those alone are
    // handed on, to be refused.
    const Counts counts = Compare(fields, records);
    EXPECT_EQ(counts.onePass + counts.refused, kTypesAndForms * records.size());
    EXPECT_LT(counts.refused, records.size());
}

TEST_F(RecordPlanTest, AwkwardDecimalsGiveTheProceduresLinesAndDataErrorsTheirText) {
    bench::Random random{16};
    size_t values = 0;
    size_t onePass = 0;
    for (const FieldDescription& shape : AwkwardDecimalShapes()) {
        if (shape.description[2] > shape.description[1] && FieldType(shape) == kFieldZoned) continue;
        std::vector<FieldDescription> fields = {Field(kFieldCharacter, 3, 0, "NOTE"), shape};
        std::vector<std::string> records;
        for (const std::string& value : AwkwardDecimalValues(shape, random)) records.push_back(EbcdicOf("a,b") + value);
        values += records.size();
        onePass += Compare(fields, records).onePass;
    }
    // Valid data is the one pass's own; a decimal data error goes to the procedure's rule.
    EXPECT_GT(onePass, kTypesAndForms * values / 2);
    EXPECT_LT(onePass, kTypesAndForms * values);
}

// With 16 bytes of the record from its start a short decimal is read a word at a time: the same
// values ahead of a character field.
TEST_F(RecordPlanTest, AwkwardDecimalsAheadOfOtherFieldsGiveTheProceduresLines) {
    bench::Random random{61};
    size_t values = 0;
    size_t onePass = 0;
    for (const FieldDescription& shape : AwkwardDecimalShapes()) {
        if (shape.description[2] > shape.description[1] && FieldType(shape) == kFieldZoned) continue;
        std::vector<FieldDescription> fields = {shape, Field(kFieldCharacter, 16, 0, "NOTE")};
        std::vector<std::string> records;
        for (const std::string& value : AwkwardDecimalValues(shape, random)) {
            records.push_back(value + EbcdicOf("0000000000000000"));
        }
        values += records.size();
        onePass += Compare(fields, records).onePass;
    }
    EXPECT_GT(onePass, kTypesAndForms * values / 2);
    EXPECT_LT(onePass, kTypesAndForms * values);
}

// Big-endian binary integers at the ends of their ranges, with and without places.
TEST_F(RecordPlanTest, BinaryEdgeValuesGiveTheProceduresLines) {
    std::vector<int64_t> kValues = {0, 1, -1, 9, 10, -10, 99, 100, -100, 12345, INT16_MAX, INT16_MIN, INT32_MAX,
                                    INT32_MIN, 999999999, -999999999, INT64_MAX, INT64_MIN, 1000000000000000000,
                                    int64_t{UINT32_MAX}, int64_t{UINT32_MAX} + 1, -int64_t{UINT32_MAX} - 1};
    // Each count of digits at both its ends: the digits are counted before they are written.
    for (int64_t power = 10;; power *= 10) {
        for (int64_t value : {power - 1, power, power + 1}) {
            kValues.push_back(value);
            kValues.push_back(-value);
        }
        if (power > INT64_MAX / 10) break;
    }
    for (uint16_t bytes : {uint16_t{2}, uint16_t{4}, uint16_t{8}}) {
        for (uint8_t places : {uint8_t{0}, uint8_t{2}, uint8_t{9}}) {
            std::vector<FieldDescription> fields = {Field(kFieldBinary, bytes, places, "QTY"),
                                                    Field(kFieldCharacter, 2, 0, "END")};
            std::vector<std::string> records;
            for (int64_t value : kValues) {
                std::string record;
                for (uint16_t i = bytes; i-- > 0;) record.push_back(static_cast<char>(static_cast<uint64_t>(value) >> (8 * i)));
                records.push_back(record + EbcdicOf("ok"));
            }
            const Counts counts = Compare(fields, records);
            EXPECT_EQ(counts.onePass, kTypesAndForms * records.size()) << bytes << " bytes, " << int{places} << " places";
        }
    }
}

TEST_F(RecordPlanTest, AwkwardCharactersGiveTheProceduresLinesAndRefusals) {
    std::vector<FieldDescription> fields = {Field(kFieldCharacter, 8, 0, "TEXT"), Field(kFieldBinary, 4, 2, "QTY"),
                                            Field(kFieldHex, 2, 0, "TAG"), Field(kFieldCharacter, 4, 0, "MORE")};
    const std::string tail = Bytes({0xFF, 0xFF, 0xFF, 0x9C, 0x00, 0x7F}) + EbcdicOf("end ");
    const std::vector<std::string> values = {
        EbcdicOf("plain   "), EbcdicOf("        "), EbcdicOf("  lead  "), EbcdicOf("a,b     "),
        EbcdicOf("a;b     "), EbcdicOf("say \"hi\""), EbcdicOf("it's   "), EbcdicOf("\"\"\"\"\"\"\"\""),
        EbcdicOf("x") + Bytes({0x05}) + EbcdicOf("y     "),                 // EBCDIC tab
        EbcdicOf("AB") + Bytes({0x0D}) + EbcdicOf("CD   "),                // EBCDIC CR
        EbcdicOf("AB") + Bytes({0x25}) + EbcdicOf("CD   "),                // EBCDIC LF
        EbcdicOf("AB") + Bytes({0x3F}) + EbcdicOf("     "),                // the host's substitute
        EbcdicOf("AB") + Bytes({0x0E, 0x42, 0xC1, 0x0F}) + EbcdicOf("  "),  // shift out and in
    };
    std::vector<std::string> records;
    for (const std::string& value : values) records.push_back(value + tail);
    // Every host byte once, in records of any bytes.
    for (int first = 0; first < 256; first += 8) {
        std::string value;
        for (int byte = first; byte < first + 8; ++byte) value.push_back(static_cast<char>(byte));
        records.push_back(value + tail);
    }
    records.push_back(values[0] + tail.substr(0, 3));  // cut short inside QTY
    records.push_back(values[0] + tail + "xx");         // longer than the fields
    records.push_back({});
    const size_t onePass = Compare(fields, records).onePass;
    EXPECT_GT(onePass, kTypesAndForms * values.size() / 2);
    EXPECT_LT(onePass, kTypesAndForms * records.size());
}

// Every combination of the settings the line writers are made for (quotes, trims, the number
// form, the line end) in every text type, over values that quote, trim to nothing or hold a
// separator, and ORDERS rows.
TEST_F(RecordPlanTest, EveryCombinationOfTheLineFormGivesTheProceduresLines) {
    std::vector<FieldDescription> fields = {Field(kFieldCharacter, 9, 0, "TEXT"), Field(kFieldPacked, 4, 2, "AMT"),
                                            Field(kFieldBinary, 4, 0, "QTY"), Field(kFieldZoned, 5, 5, "RATE"),
                                            Field(kFieldCharacter, 3, 0, "END")};
    const std::string numbers = Bytes({0x00, 0x12, 0x34, 0x5D, 0xFF, 0xFF, 0xFF, 0xF6, 0xF0, 0xF0, 0xF0, 0xF0, 0xD7});
    std::vector<std::string> records;
    for (const char* text : {"  a b    ", "         ", "a,b\"c   d", "   ,     ", "\"\"       ", "123456789"}) {
        for (const char* end : {"   ", " x ", "\"  "}) records.push_back(EbcdicOf(text) + numbers + EbcdicOf(end));
    }
    std::vector<FieldDescription> orders = OrdersFields();
    bench::Random rows{77};
    std::vector<std::string> orderRecords;
    for (uint64_t row = 1; row <= 40; ++row) orderRecords.push_back(OrdersRecord(rows, row));
    for (uint16_t fileType : {uint16_t{0}, uint16_t{1}, uint16_t{2}, uint16_t{5}}) {
        for (uint16_t quoteMode : {kQuoteTypeOwn, kQuoteNeeded, kQuoteAlways}) {
            for (uint16_t trimMode : {kTrimTypeOwn, kTrimLeading, kTrimBoth, kTrimNone}) {
                for (uint16_t numberForm : {uint16_t{0}, uint16_t{1}}) {
                    for (uint16_t lineEnd : {uint16_t{0}, uint16_t{1}}) {
                        Form form{"combined", quoteMode, trimMode, numberForm};
                        form.lineEnd = lineEnd;
                        Choose(fileType, 6, form);
                        SCOPED_TRACE(::testing::Message() << "type " << fileType << ", quotes " << quoteMode
                                                          << ", trim " << trimMode << ", numbers " << numberForm
                                                          << ", line end " << lineEnd);
                        ExpectTheProceduresLines(fields, records);
                        ExpectTheProceduresLines(orders, orderRecords);
                    }
                }
            }
        }
    }
}

// Character fields of every length around the eight bytes the translation takes at once, with a
// quote, a separator or a line end at each place and blanks on either side.
TEST_F(RecordPlanTest, CharacterFieldsAroundWordEdgesGiveTheProceduresLinesAndRefusals) {
    for (uint16_t length : {uint16_t{1}, uint16_t{7}, uint16_t{8}, uint16_t{9}, uint16_t{16}, uint16_t{17}}) {
        std::vector<FieldDescription> fields = {Field(kFieldCharacter, length, 0, "TEXT"),
                                                Field(kFieldCharacter, 1, 0, "END")};
        std::vector<std::string> records;
        for (uint16_t place = 0; place < length; ++place) {
            for (char mark : {'"', ','}) {
                std::string text(length, ' ');
                text[place] = mark;
                records.push_back(EbcdicOf(text) + EbcdicOf("e"));
                std::string filled(length, 'a');
                filled[place] = mark;
                records.push_back(EbcdicOf(filled) + EbcdicOf(" "));
            }
            std::string broken(length, 'b');
            records.push_back(EbcdicOf(broken).replace(place, 1, Bytes({0x25})) + EbcdicOf("e"));  // EBCDIC LF
        }
        SCOPED_TRACE(::testing::Message() << length << " characters");
        const Counts counts = Compare(fields, records);
        EXPECT_GT(counts.refused, 0u);  // a line end in a value
    }
}

TEST_F(RecordPlanTest, LineLongerThanTheTransferBufferIsRefusedAsBefore) {
    std::vector<FieldDescription> fields = {Field(kFieldCharacter, 2047, 0, "TEXT")};
    const std::vector<std::string> records = {EbcdicOf(std::string(2047, '"')), EbcdicOf(std::string(2046, '"') + " ")};
    const Counts counts = Compare(fields, records);
    EXPECT_GT(counts.refused, 0u);  // the 4410 of a line that doubles its quotes past the buffer
}

TEST_F(RecordPlanTest, NoPlanWhereTheRecordsGoOneByOne) {
    std::vector<FieldDescription> fields = {Field(kFieldCharacter, 4)};
    Choose(2, 6, kForms[0]);
    EXPECT_NE(MakeRecordPlan(*client, Linked(fields)), nullptr);
    client->receiveToFile = 0;  // the display
    EXPECT_EQ(MakeRecordPlan(*client, Linked(fields)), nullptr);
    Choose(3, 6, kForms[0]);  // fixed binary records
    EXPECT_EQ(MakeRecordPlan(*client, Linked(fields)), nullptr);
    Choose(2, 6, kForms[0]);
    procedureTable.decimalToEditedText = nullptr;  // another PC Support
    EXPECT_EQ(MakeRecordPlan(*client, Linked(fields)), nullptr);
    BindOurPcSupport();
    std::vector<FieldDescription> source = {Field(kFieldCharacter, 80, 0, "SRCDTA")};
    EXPECT_EQ(MakeRecordPlan(*client, Linked(source)), nullptr);
    std::vector<FieldDescription> overScale = {Field(kFieldZoned, 3, 5)};
    EXPECT_EQ(MakeRecordPlan(*client, Linked(overScale)), nullptr);
}

}  // namespace
}  // namespace vxfrpcs::test
