// RDW and BDW framing: files written byte by byte here, read back record by record; every
// malformed framing refused with its record number and byte offset.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "record_framing.h"

namespace vxfr {
namespace {

using ::testing::HasSubstr;

// Takes numbers so that zero bytes and values above 127 can be written plainly; a string literal
// turned into a std::string would end at its first zero byte.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// A file and the records it must give. fixedLength matters for the Fixed format only; the variable
// cases leave it 0, as their RDWs carry the lengths.
struct Split {
    const char* what;
    std::string file;
    RecordFormat format;
    LengthOrder order;
    size_t fixedLength;
    std::vector<std::string> records;
};

// A FramedRecord holds a position and a length within the file, not the bytes, so `file` must be
// the same string that was split. The position is that of the data, behind the RDW.
std::vector<std::string> RecordsOf(const std::string& file, const std::vector<FramedRecord>& framed) {
    std::vector<std::string> records;
    for (const FramedRecord& record : framed) records.push_back(file.substr(record.data, record.length));
    return records;
}

TEST(RecordFraming, FramedFilesReadAsTheirRecords) {
    // Lengths include their own 4-byte descriptor: "ABC" has the RDW 7. In the blocked case the
    // first BDW is 4 + 6 + 6 = 16 and the second 4 + 5 = 9. An empty file is no error and gives no
    // records.
    const Split cases[] = {
        {"fixed", "ABCDEF", RecordFormat::Fixed, LengthOrder::Big, 3, {"ABC", "DEF"}},
        {"v: each RDW counts itself", Bytes({0, 7, 0, 0}) + "ABC" + Bytes({0, 5, 0, 0}) + "D", RecordFormat::Variable,
         LengthOrder::Big, 0, {"ABC", "D"}},
        {"v, little-endian RDWs", Bytes({7, 0, 0, 0}) + "ABC" + Bytes({6, 0, 0, 0}) + "DE", RecordFormat::Variable,
         LengthOrder::Little, 0, {"ABC", "DE"}},
        {"vb: two blocks", Bytes({0, 16, 0, 0}) + Bytes({0, 6, 0, 0}) + "AB" + Bytes({0, 6, 0, 0}) + "CD" +
                               Bytes({0, 9, 0, 0}) + Bytes({0, 5, 0, 0}) + "E",
         RecordFormat::VariableBlocked, LengthOrder::Big, 0, {"AB", "CD", "E"}},
        {"an empty file", "", RecordFormat::VariableBlocked, LengthOrder::Big, 0, {}},
    };
    for (const Split& c : cases) {
        std::vector<FramedRecord> framed;
        FramingError error = SplitRecords(c.file, c.format, c.order, c.fixedLength, framed);
        ASSERT_FALSE(error) << c.what << ": " << FormatFramingError(error);
        EXPECT_EQ(RecordsOf(c.file, framed), c.records) << c.what;
    }
}

// A file that must be refused. `record` counts from 1, `offset` from 0, and the offset is where
// the refused descriptor or fixed record begins, not where the bytes run out.
struct Damaged {
    const char* what;
    std::string file;
    RecordFormat format;
    LengthOrder order;
    uint64_t record;
    size_t offset;
    const char* reason;
};

TEST(RecordFraming, MalformedFramingIsRefusedWithRecordAndOffset) {
    // Being 7 bytes long, it puts the damage behind it in record 2 at offset 7. The bytes said to
    // follow include the descriptor: an RDW of 9 with "DE" behind it has 4 + 2 = 6. In the block
    // case the RDW asks for 8 bytes and the file still has 8, but the block of 10 has only 10 - 4
    // = 6 left, so only the block's limit refuses it. The bytes 7, 0 read as big-endian give 7 *
    // 256 = 1792.
    const std::string first = Bytes({0, 7, 0, 0}) + "ABC";  // record 1, 7 bytes
    const Damaged cases[] = {
        {"a zero length", first + Bytes({0, 0, 0, 0}) + "XY", RecordFormat::Variable, LengthOrder::Big, 2, 7, "gives the length 0"},
        {"an empty record (the RDW alone)", first + Bytes({0, 4, 0, 0}), RecordFormat::Variable, LengthOrder::Big, 2, 7,
         "gives the length 4, which cannot frame a record"},
        {"a cut last record", first + Bytes({0, 9, 0, 0}) + "DE", RecordFormat::Variable, LengthOrder::Big, 2, 7,
         "only 6 bytes follow (the file is cut inside the record)"},
        {"a file cut inside an RDW", first + Bytes({0, 9}), RecordFormat::Variable, LengthOrder::Big, 2, 7,
         "ends inside the record descriptor (RDW) (2 of 4 bytes)"},
        {"RDW bytes 3-4 not zero (a spanned segment)", first + Bytes({0, 6, 1, 0}) + "DE", RecordFormat::Variable,
         LengthOrder::Big, 2, 7, "bytes 3-4 of the record descriptor (RDW) are not zero"},
        {"little-endian lengths read as big", Bytes({7, 0, 0, 0}) + "ABC", RecordFormat::Variable, LengthOrder::Big, 1, 0,
         "gives the length 1792 but only 7 bytes follow"},
        {"a record that crosses its block's end",
         Bytes({0, 10, 0, 0}) + Bytes({0, 8, 0, 0}) + "ABCD", RecordFormat::VariableBlocked, LengthOrder::Big, 1, 4,
         "gives the length 8 but only 6 bytes follow in the block"},
        {"an impossible block length", Bytes({0, 4, 0, 0}), RecordFormat::VariableBlocked, LengthOrder::Big, 1, 0,
         "block descriptor (BDW) gives the length 4"},
        {"a fixed file cut inside its last record", "ABCDE", RecordFormat::Fixed, LengthOrder::Big, 2, 3,
         "the file ends inside the record (2 of 3 bytes)"},
    };
    for (const Damaged& c : cases) {
        std::vector<FramedRecord> framed;
        // The 3 serves the fixed case: "ABCDE" gives one whole record, then 2 of 3 bytes at offset
        // 3.
        FramingError error = SplitRecords(c.file, c.format, c.order, 3, framed);
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error.record, c.record) << c.what << ": " << error.text;
        EXPECT_EQ(error.offset, c.offset) << c.what << ": " << error.text;
        EXPECT_THAT(error.text, HasSubstr(c.reason)) << c.what;
    }
}

// A block holds (32760 - 4) / 104 = 314 whole records, so the 2000 records take six full blocks
// and a seventh with the remaining 116. The round trip therefore crosses block ends and a short
// last block.
TEST(RecordFraming, WrittenFramingReadsBackAndFillsBlocks) {
    // 2000 records of 100 bytes: 314 framed records fill a block of 32760 at most.
    std::string records;
    // Neighbouring records differ in their letter, so a lost, repeated or shifted record changes
    // the joined text.
    for (int i = 0; i < 2000; ++i) records += std::string(100, static_cast<char>('A' + i % 26));
    for (RecordFormat format : {RecordFormat::Variable, RecordFormat::VariableBlocked}) {
        for (LengthOrder order : {LengthOrder::Big, LengthOrder::Little}) {
            std::string framed = FrameRecords(records, 100, format, order);
            std::vector<FramedRecord> read;
            ASSERT_FALSE(SplitRecords(framed, format, order, 0, read));
            ASSERT_EQ(read.size(), 2000u);
            std::string back;
            for (const FramedRecord& record : read) back += framed.substr(record.data, record.length);
            EXPECT_EQ(back, records);
        }
    }
    // The round trip alone would also pass if writer and reader shared the same mistake, so the
    // first descriptors are compared with bytes worked out by hand: 32660 is 0x7F94, and the RDW
    // is 4 + 100 = 104.
    std::string blocked = FrameRecords(records, 100, RecordFormat::VariableBlocked, LengthOrder::Big);
    EXPECT_EQ(blocked.substr(0, 4), Bytes({0x7F, 0x94, 0, 0})) << "BDW of 4 + 314 * 104 = 32660 bytes";
    EXPECT_EQ(blocked.substr(4, 4), Bytes({0, 104, 0, 0})) << "the first RDW";
}

}  // namespace
}  // namespace vxfr
