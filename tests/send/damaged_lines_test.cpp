// Damaged and hostile PC data: random lines of the text types and random fixed binary records
// under random field lists, through the conversions to host records. Each is either refused or
// converted; the sanitizer run checks that nothing is read or written out of bounds.
#include <gmock/gmock.h>

#include <random>

#include "fields/field_list.h"
#include "send/host_record_from_pc.h"
#include "send_fixture.h"

namespace vxfrpcs::test {
namespace {

std::vector<std::string> RandomFields(std::mt19937& random, uint16_t& recordLength) {
    static constexpr uint8_t kTypes[] = {kFieldHex, kFieldBinary, kFieldCharacter, kFieldZoned,
                                         kFieldPacked, kFieldTime, 9};
    std::vector<std::string> fields(1 + random() % 10);
    recordLength = 0;
    for (std::string& field : fields) {
        uint8_t type = kTypes[random() % std::size(kTypes)];
        uint16_t length;
        switch (type) {
            case kFieldBinary: length = static_cast<uint16_t>(1 + random() % 8); break;
            case kFieldZoned: length = static_cast<uint16_t>(1 + random() % 31); break;
            case kFieldPacked: length = static_cast<uint16_t>(1 + random() % 16); break;
            default: length = static_cast<uint16_t>(1 + random() % 60);
        }
        auto decimals = static_cast<uint8_t>(random() % 4 == 0 ? random() % 12 : 0);
        field = FieldRecord(type, length, decimals, "DAMAGED");
        FieldDescription node{};
        std::memcpy(node.description, field.data(), kFieldDescriptionSize);
        int16_t places = 0;
        recordLength = static_cast<uint16_t>(recordLength + FieldByteLength(node, places));
    }
    return fields;
}

// Text made of what delimited lines are built from, and some bytes that they should not hold.
std::string RandomLine(std::mt19937& random) {
    static const std::string kAlphabet = "0123456789012345-+.,,\"\"\t   abcXYZ\x1a\xe4\xff\r";
    std::string line(random() % 300, ' ');
    for (char& c : line) c = kAlphabet[random() % kAlphabet.size()];
    return line;
}

class DamagedLinesTest : public SendTest {};

TEST_F(DamagedLinesTest, EveryLineIsRefusedOrConverted) {
    std::mt19937 random(400);
    int converted = 0;
    // Lines are refused for more faults than they were (fields missing or left over, characters
    // without an EBCDIC equivalent), so more rounds keep as many reaching the conversions.
    for (int round = 0; round < 9000; ++round) {
        TransferClient& client = Client(random() % 2 ? 4 : 2);
        client.sendFileType = static_cast<uint16_t>(std::array{0, 1, 2, 5}[random() % 4]);
        client.hostFileType = 0;
        host.Set(130, random() % 2 ? 2 : 6);
        uint16_t recordLength = 0;
        FieldList list(RandomFields(random, recordLength));
        std::string line = RandomLine(random);
        std::memcpy(client.transferBuffer, line.data(), line.size());
        uint16_t result = ConvertLineToHost(client, client.transferBuffer,
                                            static_cast<uint16_t>(line.size()), recordLength,
                                            list.head());
        ASSERT_LE(result, 1) << "round " << round << ": " << line;
        converted += result;
    }
    EXPECT_GT(converted, 50);  // the damage reached the conversions, not only the checks
}

TEST_F(DamagedLinesTest, EveryFixedBinaryRecordIsRefusedOrConverted) {
    std::mt19937 random(97);
    int converted = 0;
    for (int round = 0; round < 3000; ++round) {
        TransferClient& client = Client(4);
        client.sendFileType = 3;
        uint16_t recordLength = 0;
        FieldList list(RandomFields(random, recordLength));
        for (uint16_t i = 0; i < recordLength; ++i) {
            client.transferBuffer[i] = static_cast<char>(random() % 3 == 0 ? random() : '0' + random() % 10);
        }
        uint16_t result = ConvertDosRecordToHost(client, client.transferBuffer, recordLength, list.head());
        ASSERT_LE(result, 1) << "round " << round;
        converted += result;
    }
    EXPECT_GT(converted, 50);
}

}  // namespace
}  // namespace vxfrpcs::test
