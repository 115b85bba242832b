// The rows of a select as the server streams them (COPY ... TO STDOUT): no round trip per batch,
// and the server reads on while the conversation encodes. Binary where every column's type has a
// binary reading (the server then neither writes nor escapes text), else text. The cursor ends
// the read-only transaction its select runs in.
#pragma once

#include <libpq-fe.h>

#include <string>
#include <string_view>
#include <vector>

#include "hostdb/host_engine.h"
#include "hostdb/postgres/postgres_connection.h"
#include "hostdb/record_codec.h"

namespace vxfrpcs::hostdb {

class PostgresCursor : public RecordCursor {
public:
    // `types`: the type oid of each column, as the select's description gives them.
    PostgresCursor(PGconn* connection, std::vector<HostField> fields, std::vector<uint32_t> types, bool* inTransaction);
    ~PostgresCursor() override;

    // Starts the COPY of the select's rows and waits for the first, so that a failure or cancel
    // of the query while it starts is the select's.
    HostError Start(const std::string& sql);
    HostError Next(bool& row) override;
    HostError Encode(size_t column, const HostField& field, const RecordOptions& options, uint8_t* out) override;

    // A select that failed on the server: cancelled, over its time limit, or not valid.
    static HostError QueryFailure(const PgResult& result);

private:
    // A line of COPY text -> its values: tab between, \N for no value (a null view), backslash
    // escapes undone into the column's own room.
    HostError Split(const char* line, size_t size);
    // A row of binary COPY -> its values as the server's text of each; `trailer` at the end mark.
    HostError SplitBinary(const char* row, size_t size, bool& trailer);
    // A value kept in its binary form, as the server's text of it.
    std::string_view BinaryText(size_t column);
    // The server's text of a value (or none: a null view) -> the field's bytes.
    HostError EncodeServerText(std::string_view text, const HostField& field, const RecordOptions& options, uint8_t* out);
    // The next line into `next_`; none at the end of the rows, where the cursor ends.
    HostError Read();
    // Stops the COPY where it stands and ends the select's transaction; once.
    void End();

    PGconn* connection_;
    std::vector<HostField> fields_;
    std::vector<uint32_t> types_;
    bool* inTransaction_;
    bool binary_ = false;
    bool headerRead_ = false;  // binary COPY's signature and header, before the first row
    char* current_ = nullptr;  // the row read by Encode
    char* next_ = nullptr;     // the row after it, read ahead
    int nextSize_ = 0;         // the bytes of the line read last
    bool copying_ = false;
    bool ended_ = false;
    // Columns whose binary values go straight into their fields, kept in values_ as their bytes.
    std::vector<bool> keptBinary_;
    std::vector<std::string_view> values_;  // of the current row; data() null: no value
    std::vector<std::string> unescaped_;  // or a binary value's text
    std::string bytes_;  // a hex value's bytes
};

}  // namespace vxfrpcs::hostdb
