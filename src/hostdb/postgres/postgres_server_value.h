// A value as the server's text output gives it, read into the stored value of a host field: the
// one reading that the engine's reads of a member and the select's cursor share.
#pragma once

#include <cstddef>
#include <string>

#include "hostdb/host_error.h"
#include "hostdb/host_field.h"
#include "hostdb/record_codec.h"

namespace vxfrpcs::hostdb {

// A value of the server's text output as the stored value of `field`: characters and graphic
// text without their trailing blanks, bytea's "\x" digits as their bytes (kept in `bytes`),
// other values as they read. `text` null: no value.
HostError ServerValue(const HostField& field, const char* text, size_t length, std::string& bytes, StoredValue& value);

}  // namespace vxfrpcs::hostdb
