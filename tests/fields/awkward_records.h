// Host values that conversions get wrong first, shared by the tests that hold two paths to the
// same bytes: zoned and packed shapes with every sign, data errors and 31 digits, and ORDERS
// records of bench/ built field by field from their rows.
#pragma once

#include <string>
#include <vector>

#include "../../bench/orders_rows.h"
#include "codec/code_pages.h"
#include "codec/decimal_codec.h"
#include "fields/field_builders.h"
#include "hostdb/host_field.h"
#include "hostdb/record_codec.h"
#include "pcsupport/pcsupport_config.h"

namespace vxfrpcs::test {

// EBCDIC (CCSID 37) of printable ASCII.
inline std::string EbcdicOf(const std::string& text) {
    const codec::CodePageTables* tables = pcsupport::AsciiTables();
    std::string out(text.size(), '\0');
    codec::TranslateToHost(*tables, reinterpret_cast<const uint8_t*>(text.data()),
                           reinterpret_cast<uint8_t*>(out.data()), text.size());
    return out;
}

// Zoned digits or packed bytes, with their decimals.
inline std::vector<FieldDescription> AwkwardDecimalShapes() {
    return {
        Field(kFieldZoned, 1, 0),  Field(kFieldZoned, 3, 1),  Field(kFieldZoned, 5, 2),  Field(kFieldZoned, 5, 5),
        Field(kFieldZoned, 9, 0),  Field(kFieldZoned, 31, 0), Field(kFieldZoned, 31, 31),
        Field(kFieldPacked, 1, 0), Field(kFieldPacked, 2, 1), Field(kFieldPacked, 3, 2), Field(kFieldPacked, 6, 2),
        Field(kFieldPacked, 16, 0), Field(kFieldPacked, 16, 9), Field(kFieldPacked, 16, 31),
        Field(kFieldZoned, 3, 5),  // decimals above digits: no text on either path
    };
}

// Every sign nibble with all-zero, all-one and all-nine digits, then 300 random values: mostly
// valid digits with a valid sign, every fourth of any bytes at all.
inline std::vector<std::string> AwkwardDecimalValues(const FieldDescription& shape, bench::Random& random) {
    const bool packed = FieldType(shape) == kFieldPacked;
    const size_t bytes = shape.description[1];
    std::vector<std::string> values;
    for (int sign : {0x0, 0x9, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF}) {
        for (int digit : {0, 1, 9}) {
            std::string value(bytes, '\0');
            for (size_t i = 0; i < bytes; ++i) value[i] = static_cast<char>(packed ? digit * 0x11 : 0xF0 | digit);
            char& last = value[bytes - 1];
            last = static_cast<char>(packed ? (digit << 4) | sign : (sign << 4) | digit);
            values.push_back(value);
        }
    }
    for (int i = 0; i < 300; ++i) {
        std::string value(bytes, '\0');
        const bool anyBytes = i % 4 == 0;
        for (size_t b = 0; b < bytes; ++b) {
            const auto high = static_cast<int>(random.Below(10)), low = static_cast<int>(random.Below(10));
            value[b] = static_cast<char>(anyBytes ? random.Below(256) : packed ? (high << 4) | low : 0xF0 | low);
        }
        if (!anyBytes) {
            const int sign = static_cast<int>(0xA + random.Below(6));
            char& last = value[bytes - 1];
            last = static_cast<char>(packed ? (last & 0xF0) | sign : (sign << 4) | (last & 0x0F));
        }
        values.push_back(value);
    }
    return values;
}

// The ORDERS field list as the host describes it; the vector must outlive the linked list.
inline std::vector<FieldDescription> OrdersFields() {
    std::vector<hostdb::HostField> hostFields;
    if (hostdb::ParseFieldSpecs(bench::kOrdersFields, hostFields)) return {};
    std::vector<FieldDescription> orders(hostFields.size());
    for (size_t i = 0; i < hostFields.size(); ++i) {
        hostdb::BuildFieldDescription(hostFields[i], hostFields[i].name, {}, orders[i].description);
    }
    return orders;
}

// The host record of ORDERS row `row` of the generator `rows`; empty when a value would not fit.
inline std::string OrdersRecord(bench::Random& rows, uint64_t row) {
    bench::OrderRow order = bench::NextOrder(rows, row);
    std::string record(bench::kOrdersRecordLength, '\0');
    auto* out = reinterpret_cast<uint8_t*>(record.data());
    if (!(codec::EncodeZoned(order.ordno, 9, 0, out) && codec::EncodePacked(order.custno, 7, 0, out + 9) &&
          codec::EncodePacked(order.amount, 11, 2, out + 63) && codec::EncodeBinary(order.qty, 0, 4, out + 69) &&
          codec::EncodeZoned(order.price, 9, 2, out + 73) && codec::EncodeHex(order.tag, out + 93, 4))) {
        return {};
    }
    record.replace(13, 30, EbcdicOf(order.name + std::string(30 - order.name.size(), ' ')));
    record.replace(43, 20, EbcdicOf(order.city + std::string(20 - order.city.size(), ' ')));
    record.replace(82, 1, EbcdicOf(order.status));
    record.replace(83, 10, EbcdicOf(order.orddate));
    return record;
}

}  // namespace vxfrpcs::test
