// Damaged and hostile host records: random bytes under random field lists, through every receive
// conversion. Whatever arrives, a conversion either refuses it (buffer unchanged) or writes a
// result that fits the transfer buffer; the sanitizer run checks that nothing is read or written
// out of bounds.
#include <gmock/gmock.h>

#include <cstring>
#include <random>

#include "fields/field_builders.h"
#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "support/library_fixture.h"
#include "support/real_pcsupport.h"

namespace vxfrpcs::test {
namespace {

// A field list of 1 to 12 fields of every type, with lengths from the ordinary to the extreme.
std::vector<FieldDescription> RandomFields(std::mt19937& random) {
    static constexpr uint8_t kTypes[] = {kFieldHex,    kFieldBinary, kFieldCharacter, kFieldZoned,
                                         kFieldPacked, kFieldDate,   7,               kFieldTimestamp};
    std::vector<FieldDescription> fields(1 + random() % 12);
    for (FieldDescription& field : fields) {
        uint8_t type = kTypes[random() % std::size(kTypes)];
        uint16_t length;
        uint8_t decimals = 0;
        switch (type) {
            case kFieldBinary: length = static_cast<uint16_t>(random() % 9); break;
            case kFieldZoned: length = static_cast<uint16_t>(random() % 34); break;
            case kFieldPacked: length = static_cast<uint16_t>(random() % 18); break;
            default: length = static_cast<uint16_t>(random() % 5 == 0 ? random() % 5000 : random() % 40);
        }
        if (type == kFieldBinary || type == kFieldZoned || type == kFieldPacked) {
            decimals = static_cast<uint8_t>(random() % 3 == 0 ? random() % 40 : random() % 4);
        }
        field = Field(type, length, decimals, "DAMAGED");
    }
    return fields;
}

class DamagedRecordsTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        AddRealPcSupport(platform);
        client = ClientWithLink();
        ASSERT_NE(client, nullptr);
    }
    TransferClient* client = nullptr;
    int converted_ = 0;
};

TEST_F(DamagedRecordsTest, EveryConversionRefusesOrFitsTheBuffer) {
    std::mt19937 random(2026);
    std::vector<char> before(kTransferBufferSize);
    for (int round = 0; round < 3000; ++round) {
        std::vector<FieldDescription> fields = RandomFields(random);
        // Mostly a record exactly as long as its fields, else any length up to the buffer's.
        uint32_t fieldBytes = 0;
        for (const FieldDescription& field : fields) {
            int16_t decimals = 0;
            fieldBytes += FieldByteLength(field, decimals);
        }
        auto length = static_cast<uint16_t>(random() % 4 != 0 && fieldBytes <= kTransferBufferSize
                                                ? fieldBytes
                                                : random() % (kTransferBufferSize + 1));
        for (uint16_t i = 0; i < kTransferBufferSize; ++i) {
            client->transferBuffer[i] = static_cast<char>(random());
        }
        std::memcpy(before.data(), client->transferBuffer, kTransferBufferSize);
        const uint16_t type = static_cast<uint16_t>(random() % 7);  // 6: the text display
        client->receiveToFile = type == 6 ? 0 : 1;
        client->receiveFileType = type == 6 ? 0 : type;
        client->asciiTranslation = static_cast<uint16_t>(random() % 2);
        host.Set(130, random() % 2 ? 2 : 6);
        uint16_t converted = length;
        uint16_t result = type == 3 ? ConvertRecordToFixedFields(*client, converted, client->transferBuffer,
                                                                 Linked(fields))
                                    : ConvertRecordToText(*client, converted, client->transferBuffer,
                                                          Linked(fields));
        ASSERT_LE(result, 1) << "round " << round;
        converted_ += result;
        if (result == 0) {
            ASSERT_EQ(converted, length) << "round " << round;
            ASSERT_EQ(std::memcmp(before.data(), client->transferBuffer, length), 0) << "round " << round;
        } else {
            ASSERT_LE(converted, kTransferBufferSize) << "round " << round;
        }
        host.ClearCalls();
    }
    EXPECT_TRUE(host.liveBlocks.empty());  // every work block was given back
    EXPECT_GT(converted_, 200);            // the damage reached the conversions, not only the checks
}

}  // namespace
}  // namespace vxfrpcs::test
