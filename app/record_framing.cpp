// Reading and writing RDW and BDW framing. Every length is checked before a byte of what it
// frames is taken, so a damaged file is refused where the damage is, never read past.
#include "record_framing.h"

namespace vxfr {
namespace {

// Both bytes must lie inside the file, which Descriptor makes sure of first. Going through
// unsigned char keeps a byte of 0x80 or more from turning negative. The bytes 01 2C give 300
// big-endian and 11265 little-endian.
size_t ReadLength(std::string_view file, size_t at, LengthOrder order) {
    auto byte = [&](size_t k) { return static_cast<size_t>(static_cast<unsigned char>(file[at + k])); };
    return order == LengthOrder::Big ? (byte(0) << 8) | byte(1) : (byte(1) << 8) | byte(0);
}

// Writes the low 16 bits of the length, so it takes lengths up to 65535. The two zero bytes after
// them are what Descriptor demands when the file is read back.
void WriteDescriptor(std::string& out, size_t length, LengthOrder order) {
    char high = static_cast<char>((length >> 8) & 0xFF), low = static_cast<char>(length & 0xFF);
    out.push_back(order == LengthOrder::Big ? high : low);
    out.push_back(order == LengthOrder::Big ? low : high);
    out.append(2, '\0');
}

class Splitter {
public:
    Splitter(std::string_view file, LengthOrder order, std::vector<FramedRecord>& records)
        : file_(file), order_(order), records_(records) {}

    // A descriptor at `at` that frames bytes up to `limit`: its length, counting itself.
    FramingError Descriptor(size_t at, size_t limit, const char* what, size_t least, size_t& length) const {
        // The record being framed is not in the list yet, hence the 1 added. A bad block
        // descriptor is thus reported under the number of the first record in its block.
        const uint64_t number = records_.size() + 1;
        // The loops call this only with `at` below `limit`, so the subtraction cannot wrap.
        if (limit - at < kDescriptorLength) {
            return {number, at, std::string("the file ends inside the ") + what + " (" + std::to_string(limit - at) + " of 4 bytes)"};
        }
        length = ReadLength(file_, at, order_);
        if (file_[at + 2] != '\0' || file_[at + 3] != '\0') {
            return {number, at, std::string("bytes 3-4 of the ") + what + " are not zero (spanned records and extended descriptors are not held; or try --rdw-order)"};
        }
        // The minimum also keeps the callers' loops moving: a length of 0 would leave them at the
        // same offset. A record descriptor needs 5, so a record without data (length 4) is
        // refused.
        if (length < least) {
            return {number, at, std::string("the ") + what + " gives the length " + std::to_string(length) + ", which cannot frame a record (" +
                                    std::to_string(least) + " at least, counting its own 4 bytes)"};
        }
        if (length > limit - at) {
            return {number, at, std::string("the ") + what + " gives the length " + std::to_string(length) + " but only " +
                                    std::to_string(limit - at) + " bytes follow" + (limit == file_.size() ? " (the file is cut inside the record)" : " in the block")};
        }
        return {};
    }

    // Walks a whole v file or the inside of one vb block. A descriptor at 0 with the length 84
    // gives a record with its data at 4 and 80 bytes long; the next descriptor is at 84.
    FramingError Variable(size_t from, size_t to) {
        for (size_t at = from; at < to;) {
            size_t length = 0;
            if (FramingError error = Descriptor(at, to, "record descriptor (RDW)", kDescriptorLength + 1, length)) return error;
            records_.push_back({at, at + kDescriptorLength, length - kDescriptorLength});
            at += length;
        }
        return {};
    }

    // A block needs 9 bytes at least: its own descriptor, a record's descriptor and one byte of
    // data. Its records must fill it exactly, since one to three bytes left over are refused as a
    // cut descriptor.
    FramingError Blocked() {
        for (size_t at = 0; at < file_.size();) {
            size_t length = 0;
            if (FramingError error = Descriptor(at, file_.size(), "block descriptor (BDW)", 2 * kDescriptorLength + 1, length)) {
                return error;
            }
            if (FramingError error = Variable(at + kDescriptorLength, at + length)) return error;
            at += length;
        }
        return {};
    }

private:
    std::string_view file_;
    LengthOrder order_;
    std::vector<FramedRecord>& records_;
};

}  // namespace

std::string FormatFramingError(const FramingError& error) {
    return "record " + std::to_string(error.record) + " at byte offset " + std::to_string(error.offset) + ": " + error.text;
}

// An empty file gives no records and no error. On a refusal `records` keeps those found before the
// damage. `fixedLength` matters for fixed files alone and must not be 0 there, or the loop would
// not advance.
FramingError SplitRecords(std::string_view file, RecordFormat format, LengthOrder order, size_t fixedLength,
                          std::vector<FramedRecord>& records) {
    records.clear();
    Splitter splitter(file, order, records);
    switch (format) {
        case RecordFormat::Variable: return splitter.Variable(0, file.size());
        case RecordFormat::VariableBlocked: return splitter.Blocked();
        case RecordFormat::Fixed: break;
    }
    for (size_t at = 0; at < file.size(); at += fixedLength) {
        if (file.size() - at < fixedLength) {
            return {records.size() + 1, at, "the file ends inside the record (" + std::to_string(file.size() - at) + " of " +
                                                std::to_string(fixedLength) + " bytes)"};
        }
        records.push_back({at, at, fixedLength});
    }
    return {};
}

// `records` must hold whole records. The test for a zero length also guards the division further
// down.
std::string FrameRecords(std::string_view records, size_t recordLength, RecordFormat format, LengthOrder order) {
    if (format == RecordFormat::Fixed || recordLength == 0) return std::string(records);
    std::string out;
    const size_t framed = recordLength + kDescriptorLength;
    // For 80-byte records `framed` is 84, so 32756 / 84 gives 389 records and a block of 32680
    // bytes. A record too long for that still gets a block to itself; 0 means no blocks.
    const size_t perBlock = format == RecordFormat::VariableBlocked
                                ? std::max<size_t>(1, (kMaxBlockLength - kDescriptorLength) / framed)
                                : 0;
    for (size_t at = 0; at < records.size(); at += recordLength) {
        size_t index = at / recordLength;
        if (perBlock != 0 && index % perBlock == 0) {
            // The last block may be short, and its descriptor must give its real length: of 400
            // such records 11 are left for the second block, which is 928 bytes long.
            size_t inBlock = std::min(perBlock, (records.size() - at) / recordLength);
            WriteDescriptor(out, kDescriptorLength + inBlock * framed, order);
        }
        WriteDescriptor(out, framed, order);
        out.append(records.substr(at, recordLength));
    }
    return out;
}

}  // namespace vxfr
