// The send's one pass against the field-by-field conversion it hands lines back to: the same
// record on the wire and the same refusal (message, line, field, value) for awkward lines and
// the ORDERS rows, in every text type, both routers and each PC encoding.
#include <gmock/gmock.h>

#include <cstring>

#include "../../bench/orders_rows.h"
#include "codec/decimal_codec.h"
#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "hostdb/host_field.h"
#include "hostdb/record_codec.h"
#include "pcsupport/numeric_conversions.h"
#include "pcsupport/pc_encodings.h"
#include "send/line_plan.h"
#include "send/one_pass_line.h"
#include "send/send_fixture.h"
#include "send/send_steps.h"

namespace vxfrpcs::test {
namespace {

// NAME char 6, QTY zoned 5,2, PRICE packed 3 bytes 2, COUNT binary 4, RATE binary 2 with one
// place, CODE hex 2.
const std::vector<std::string> kItemFields = {
    FieldRecord(kFieldCharacter, 6, 0, "NAME"), FieldRecord(kFieldZoned, 5, 2, "QTY"),
    FieldRecord(kFieldPacked, 3, 2, "PRICE"),   FieldRecord(kFieldBinary, 4, 0, "COUNT"),
    FieldRecord(kFieldBinary, 2, 1, "RATE"),    FieldRecord(kFieldHex, 2, 0, "CODE")};
const std::vector<std::string> kItemTexts = {"APPLE", "12.50", "3.75", "-7", "1.5", "0AFF"};

// Texts put in place of one field's, as they stand in the line (quotes included).
const std::vector<std::string> kAwkwardCharacters = {
    "", " ", "A", "  LEFT", "RIGHT ", "SIXSIX", "SEVEN77", "\"Q\"", "\"A,B\"", "\"A\tB\"", "\"A\"\"B\"",
    "\"OPEN", "A\"B", "\"A\" ", " \"A\"", "\"A\"x", "\"\"", "\"TOOLONG\"", "caf\xE9", "caf\xC3\xA9",
    "\x81", "\xFF", "\x7F", std::string("A\0B", 3), "A;B", "\x1A", "\x80\x80",
};
const std::vector<std::string> kAwkwardNumbers = {
    "", " ", "0", "-0", "+12.5", "12.5-", " 12.5 ", "12,5", "1,234.50", "123456789", "999.999", ".5",
    "5.", "-", "x", "\"12.5\"", "\"1,5\"", " \"3\"", "\"3\" ", "1e3", "00012.50", "-0.00", std::string("1\0", 2),
    "99999", "-999.99", "32767", "-2147483648", "2147483648", "12 3", "\xC3\xA9", "3", "-12",
};
const std::vector<std::string> kAwkwardHex = {"0AFF", "0aff", "0AF", "0AFFF", "0AFG", "\"0AFF\"", " 0AFF", "0AFF ", ""};

// What the PC encoding and router leave the record in: PC form for the transfer function, or
// host form.
struct Encoding {
    const char* what;
    int32_t linkMode;
    uint16_t asciiTranslation;
    uint16_t pcEncoding;
    uint16_t maxBytes;
};
const Encoding kEncodings[] = {
    {"PC Support router, ASCII", 2, 1, 0, 0}, {"PC Support router, ANSI", 2, 0, 0, 0},
    {"NS Router, ASCII", 4, 1, 0, 0},         {"NS Router, ANSI", 4, 0, 0, 0},
    {"UTF-8", 2, 1, pcsupport::kEncodingUtf8, 4}, {"cp850", 2, 1, 850, 1},
};
const uint16_t kFileTypes[] = {0, 1, 2, 5};

class OnePassLineTest : public SendTest {
protected:
    void SetUp() override {
        SendTest::SetUp();
        Client(2);
        client_->hostFileType = 0;
        // Our PC Support's text-to-decimal and extended translations, which the one pass needs.
        procedureTable.textToDecimal = pcsupport::TextToDecimal;
        procedureTable.pcToEbcdic = pcsupport::PcToEbcdic;
    }
    void TearDown() override {
        procedureTable.textToDecimal = nullptr;
        procedureTable.pcToEbcdic = nullptr;
        SendTest::TearDown();
    }
    void Choose(const Encoding& encoding, uint16_t fileType, int32_t decimalSetting) {
        client_->linkMode = encoding.linkMode;
        client_->asciiTranslation = encoding.asciiTranslation;
        client_->pcEncoding = encoding.pcEncoding;
        client_->pcEncodingMaxBytes = encoding.maxBytes;
        client_->sendFileType = fileType;
        host.Set(130, decimalSetting);
    }
    static uint16_t RecordLength(const FieldList& list) {
        uint16_t length = 0;
        for (const FieldDescription* f = list.head(); f; f = f->next) {
            int16_t decimals = 0;
            length = static_cast<uint16_t>(length + FieldByteLength(*f, decimals));
        }
        return length;
    }
    // The line sent as line 7 of a file, with or without the one pass: the record and its flag on
    // the wire, or the refusal, and every message.
    std::string Send(const FieldList& list, const std::string& line, bool onePass, bool* tookOnePass = nullptr) {
        LinePlan plan(*client_, list.head(), RecordLength(list));
        if (onePass) {
            plan.onePass = MakeOnePassLine(plan);
            EXPECT_NE(plan.onePass, nullptr);
            if (tookOnePass != nullptr && plan.onePass != nullptr) {
                std::string record(plan.recordLength, '\0');
                *tookOnePass = WriteOnePassRecord(plan, *plan.onePass, line.data(),
                                                  static_cast<uint16_t>(line.size()), record.data());
            }
        }
        host.ClearCalls();
        stf.log.clear();
        std::string result =
            SendTextLine(plan, line.data(), static_cast<uint16_t>(line.size()), 7) == 0 ? "<refused>"
            : stf.log.empty()                                                            ? "<nothing sent>"
                : Printable(stf.log.back().data) + " flag " + std::to_string(stf.log.back().flag);
        for (const std::string& message : host.Messages()) result += " | " + message;
        return result;
    }
    // Both ways the same, in every encoding and decimal setting; whether the one pass took the
    // line itself in every encoding under the decimal point (setting 130 at 6; 2 is the comma).
    bool Compare(const FieldList& list, uint16_t fileType, const std::string& line) {
        bool always = true;
        for (const Encoding& encoding : kEncodings) {
            for (int32_t decimalSetting : {6, 2}) {
                Choose(encoding, fileType, decimalSetting);
                bool took = false;
                const std::string onePass = Send(list, line, true, &took);
                EXPECT_EQ(onePass, Send(list, line, false))
                    << encoding.what << ", type " << fileType << ", setting 130 " << decimalSetting << ", line ["
                    << Printable(line) << "]";
                always = always && (took || decimalSetting != 6);
            }
        }
        return always;
    }
};

// The column a fixed line gives each field: a character or hex field its characters, a number
// its text width.
size_t ColumnWidth(const std::string& field) {
    const auto length = static_cast<uint8_t>(field[1]);
    const size_t point = field[2] > 0 ? 1 : 0;
    switch (field[0]) {
    case kFieldCharacter: return length;
    case kFieldHex: return 2u * length;
    case kFieldZoned: return length + 1u + point;
    case kFieldPacked: return 2u * length + point;
    default: return BinaryTextWidth(length) + point;
    }
}

// The line of `texts` in a text type: joined by its separator, character fields quoted in quoted
// comma-separated text (where a text brings no quote of its own), fixed columns padded (numbers
// to the right).
std::string ItemLine(uint16_t fileType, const std::vector<std::string>& texts) {
    std::string line;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string text = texts[i];
        const char type = kItemFields[i][0];
        if (fileType == 0) {
            const size_t width = ColumnWidth(kItemFields[i]);
            if (text.size() < width) {
                text = type == kFieldCharacter || type == kFieldHex ? text + std::string(width - text.size(), ' ')
                                                                    : std::string(width - text.size(), ' ') + text;
            }
            line += text;
            continue;
        }
        if (i > 0) line += fileType == 5 ? '\t' : ',';
        const bool quoted = text.find('"') != std::string::npos;
        line += fileType == 1 && type == kFieldCharacter && !quoted ? "\"" + text + "\"" : text;
    }
    return line;
}

TEST_F(OnePassLineTest, PlainLinesOfEveryTypeGoInOnePass) {
    const FieldList list(kItemFields);
    for (uint16_t fileType : kFileTypes) {
        EXPECT_TRUE(Compare(list, fileType, ItemLine(fileType, kItemTexts))) << "type " << fileType;
    }
}

TEST_F(OnePassLineTest, AwkwardValuesGiveTheSameRecordsAndRefusals) {
    const FieldList list(kItemFields);
    for (uint16_t fileType : kFileTypes) {
        for (size_t field = 0; field < kItemFields.size(); ++field) {
            const char type = kItemFields[field][0];
            const std::vector<std::string>& awkward = type == kFieldCharacter ? kAwkwardCharacters
                                                      : type == kFieldHex     ? kAwkwardHex
                                                                              : kAwkwardNumbers;
            for (const std::string& text : awkward) {
                std::vector<std::string> texts = kItemTexts;
                texts[field] = text;
                Compare(list, fileType, ItemLine(fileType, texts));
            }
        }
    }
}

TEST_F(OnePassLineTest, AwkwardLinesGiveTheSameRecordsAndRefusals) {
    const FieldList list(kItemFields);
    for (uint16_t fileType : kFileTypes) {
        const std::string plain = ItemLine(fileType, kItemTexts);
        const std::string separator = fileType == 5 ? "\t" : ",";
        const std::vector<std::string> lines = {
            "",
            "      ",
            plain + "  ",
            "  " + plain,
            plain + separator,
            plain + separator + "EXTRA",
            plain.substr(0, plain.size() - 1),
            plain.substr(0, plain.rfind(separator)),
            plain.substr(0, plain.find(separator)),
            separator + separator + separator + separator + separator,
            plain + plain,
            std::string(plain.size(), '\0'),
        };
        for (const std::string& line : lines) Compare(list, fileType, line);
    }
}

// Where one field's text ends and the next begins: a value that runs past its field or its
// closing quote must not be read as ending at the separator it is not followed by.
TEST_F(OnePassLineTest, FieldTextEndsWhereTheFieldByFieldReadingEndsIt) {
    struct Case {
        std::vector<std::string> fields;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{FieldRecord(kFieldCharacter, 4, 0, "A"), FieldRecord(kFieldCharacter, 4, 0, "B")},
         {"\"A\"B,C", "\"A\" ,C", "\"A,B\",C", "\"A\"\"B\",C", "\"A\",\"B\"", "\"A\",\"B", "\"A\"\",C", "\"\",\"\"",
          "A\"B\",C", "\"ABCD\",C", "\"ABCDE\",C", " \"A\",C", "\"A\"BC", "ABCDEF", "ABCDE,F", "ABCD,EFGHI", "ABCD,EFGH"}},
        {{FieldRecord(kFieldHex, 2, 0, "H"), FieldRecord(kFieldCharacter, 4, 0, "B")},
         {"0AFFX", "0AFFXY", "0AFF,X", "0AF,X", "0AFF ,X", "\"0AFF\"X", "\"0AFF\",X"}},
        {{FieldRecord(kFieldZoned, 3, 1, "Z"), FieldRecord(kFieldCharacter, 4, 0, "B")},
         {"1.5X", "1.5,X", "1.5 ,X", "-1.5X", "15-X", "\"1.5\"X", "\"1.5\",X", "1.5.5,X"}},
    };
    for (const Case& test : cases) {
        const FieldList list(test.fields);
        for (uint16_t fileType : {uint16_t{1}, uint16_t{2}}) {
            for (const std::string& line : test.lines) Compare(list, fileType, line);
        }
    }
}

TEST_F(OnePassLineTest, OrdersRowsGiveTheSameRecordsAndPlainOnesGoInOnePass) {
    std::vector<hostdb::HostField> hostFields;
    ASSERT_FALSE(hostdb::ParseFieldSpecs(bench::kOrdersFields, hostFields));
    std::vector<std::string> orders;
    for (const hostdb::HostField& hostField : hostFields) {
        FieldDescription description{};
        hostdb::BuildFieldDescription(hostField, hostField.name, {}, description.description);
        orders.emplace_back(reinterpret_cast<const char*>(description.description), kFieldDescriptionSize);
    }
    const FieldList list(orders);
    auto ebcdic = [&](std::string text, size_t size) {
        text.resize(size, ' ');
        std::string out(size, '\0');
        uint16_t count = 0;
        procedureTable.asciiToEbcdic(client_->hwndOwner, text.data(), out.data(), static_cast<uint16_t>(size), &count);
        return out;
    };
    bench::Random rows{160};
    for (uint64_t row = 1; row <= 200; ++row) {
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
        for (uint16_t fileType : kFileTypes) {
            // The line as the receive writes it, without its line end.
            Choose(kEncodings[0], fileType, 6);
            client_->receiveToFile = 1;
            client_->receiveFileType = fileType;
            std::memcpy(client_->transferBuffer, record.data(), record.size());
            auto size = static_cast<uint16_t>(record.size());
            ASSERT_EQ(ConvertRecordToText(*client_, size, client_->transferBuffer, list.head(), 1), 1);
            const std::string line(client_->transferBuffer, size - 2u);
            // A quote inside a name is doubled in a delimited line: that one goes field by field.
            const bool plain = fileType == 0 || order.name.find('"') == std::string::npos;
            EXPECT_EQ(Compare(list, fileType, line), plain) << "row " << row << " [" << Printable(line) << "]";
        }
    }
}

TEST_F(OnePassLineTest, NoOnePassWithoutOurPcSupportOrForASourceMember) {
    const FieldList list(kItemFields);
    Choose(kEncodings[0], 2, 6);
    auto plan = [&] {
        LinePlan linePlan(*client_, list.head(), RecordLength(list));
        return MakeOnePassLine(linePlan) != nullptr;
    };
    EXPECT_TRUE(plan());
    procedureTable.textToDecimal = nullptr;
    EXPECT_FALSE(plan()) << "the historic transforms";
    procedureTable.textToDecimal = pcsupport::TextToDecimal;
    procedureTable.pcToEbcdic = nullptr;
    EXPECT_FALSE(plan()) << "no extended translations";
    procedureTable.pcToEbcdic = pcsupport::PcToEbcdic;
    client_->hostFileType = 1;
    EXPECT_FALSE(plan()) << "a source member";
}

}  // namespace
}  // namespace vxfrpcs::test
