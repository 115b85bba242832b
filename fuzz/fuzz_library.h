// What the fuzz targets share: the library set up once per process as its tests set it up (a
// recording host, a platform double with our real PC Support modules, a scripted transfer
// function) with one client whose link is up, and a reader of the bytes a target is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/transfer_client.h"
#include "fields/field_description.h"
#include "support/recording_host.h"

namespace vxfrpcs::fuzz {

// The client (link mode 4 once set up); the host's call record is cleared on every call.
TransferClient& Client();
test::RecordingHost& Host();
// Whether the library has told the user of a refusal (a state error or a message box).
bool Reported(const test::RecordingHost& host);

// The fuzzer's bytes taken from the front: a byte, or the rest.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string Rest() {
        std::string rest(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
        at_ = size_;
        return rest;
    }
    size_t Left() const { return size_ - at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A field list of 1 to 6 fields read from the input (3 bytes a field: kind, length, places),
// kept to the kinds and lengths a host file has: character 1-64, hex 1-16, binary 2 or 4 bytes,
// zoned 1-31 and packed 1-16 bytes with places up to their digits. `recordLength` is their sum.
std::vector<FieldDescription> FieldsFrom(Input& input, uint16_t& recordLength);

}  // namespace vxfrpcs::fuzz
