// Host fields between an SQLite statement and a host record: the stored value of a result column
// encoded as the field's bytes, a record's field decoded and bound as a parameter, and host-command
// texts bound and read back.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "hostdb/host_error.h"
#include "hostdb/host_field.h"
#include "hostdb/record_codec.h"
#include "hostdb/record_plan.h"

namespace vxfrpcs::hostdb {

// Host-command values: a text bound as parameter `index`, and a column read back as one.
HostError BindTextValue(sqlite3_stmt* stmt, int index, const HostField& field, std::string_view text);
std::string StoredValueText(sqlite3_stmt* stmt, int column, const HostField& field);

// Result column -> the field's bytes of a host record.
HostError EncodeHostField(sqlite3_stmt* stmt, int column, const HostField& field,
                          const RecordOptions& options, uint8_t* out);

// The same for every column of a record plan, the result's columns in the plan's order.
HostError EncodePlannedRecord(sqlite3_stmt* stmt, const RecordPlan& plan, const RecordOptions& options, uint8_t* record);
// A stored value as parameter `index`, bound without a copy: its text or bytes must live until
// the statement has stepped.
void BindStoredValue(sqlite3_stmt* stmt, int index, const StoredValue& value);

}  // namespace vxfrpcs::hostdb
