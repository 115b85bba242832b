// A row of values in the stored form of the SQLite engine, so that one record codec serves
// every engine: another engine's texts are bound here and the codec reads them as columns
// (EncodeHostField, StoredValueText); the codec binds decoded records here and the engine reads
// the values back as texts (DecodeHostField, BindTextValue). One in-memory statement
// "SELECT ?1, ..., ?n" carries the row.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "hostdb/host_error.h"
#include "hostdb/host_field.h"
#include "hostdb/sqlite_statement.h"

namespace vxfrpcs::hostdb {

class StoredValues {
public:
    StoredValues() = default;
    ~StoredValues();
    StoredValues(const StoredValues&) = delete;
    StoredValues& operator=(const StoredValues&) = delete;

    HostError Prepare(size_t columns);
    // Parameters 1..n: bind, then Step; the values are columns 0..n-1 until the next Reset.
    sqlite3_stmt* statement() const { return row_.get(); }
    void Reset();
    HostError Step();

    // Binds a database text (null: no value) as the stored form of `field`: characters without
    // their trailing blanks, hex from "\x..." digits, integers of binary fields as integers.
    HostError BindText(int index, const HostField& field, const char* text, size_t length);
    // Appends column `column` in COPY text form: \N, a number, an escaped text, \\x and hex digits.
    void AppendCopyValue(int column, std::string& line) const;

private:
    sqlite3* db_ = nullptr;
    Statement row_;
};

}  // namespace vxfrpcs::hostdb
