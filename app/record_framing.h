// Record framing of raw host-record files as mainframe extracts come: fixed records one after
// another, variable records (v) each behind a 4-byte record descriptor word (RDW) whose length
// counts itself, and blocked variable records (vb) in blocks behind a block descriptor word
// (BDW). Lengths are big-endian as the mainframe writes them, or little-endian on request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vxfr {

enum class RecordFormat { Fixed, Variable, VariableBlocked };
enum class LengthOrder { Big, Little };

struct FramedRecord {
    size_t offset = 0;  // of its descriptor (fixed: of the record) in the file
    size_t data = 0;    // of its first byte
    size_t length = 0;
};

struct FramingError {
    uint64_t record = 0;  // 1 is the first
    size_t offset = 0;    // byte offset in the file
    std::string text;
    explicit operator bool() const { return !text.empty(); }
};
// "record 3 at byte offset 120: WHY"
std::string FormatFramingError(const FramingError& error);

// The records of a file; a fixed file's records take `fixedLength` bytes each. Refused: a zero
// or impossible length, descriptor bytes 3-4 other than zero (spanned or extended descriptors),
// a record that crosses its block's end, and a file cut inside a descriptor or a record.
FramingError SplitRecords(std::string_view file, RecordFormat format, LengthOrder order, size_t fixedLength,
                          std::vector<FramedRecord>& records);

// Records of `recordLength` bytes each, one after another, in the framing asked for; vb blocks
// hold as many records as fit 32760 bytes.
std::string FrameRecords(std::string_view records, size_t recordLength, RecordFormat format, LengthOrder order);

inline constexpr size_t kDescriptorLength = 4;
inline constexpr size_t kMaxBlockLength = 32760;

}  // namespace vxfr
