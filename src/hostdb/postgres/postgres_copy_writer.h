// The records of a replace or an insert sent to PostgreSQL through COPY: one statement for all,
// streamed, instead of a round trip a record.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hostdb/host_engine.h"
#include "hostdb/record_codec.h"

namespace vxfrpcs::hostdb {

// A replace's records as one COPY FROM STDIN: each record decoded into a row of binary COPY
// (a table whose columns have the host's types) or a line of COPY text, handed to libpq in
// chunks while the server takes in the ones before.
class PostgresCopyWriter : public RecordWriter {
public:
    // `created`: the table is one the host made, whose lines start with member and record number;
    // `firstRecord` the number the first line follows; `binary`: the COPY is of binary form.
    PostgresCopyWriter(PGconn* connection, std::vector<HostField> fields, int64_t memberId, int64_t firstRecord,
                       bool created, bool numberSource, bool dateSource, bool binary);
    ~PostgresCopyWriter() override;

    // Sends the COPY statement; its records follow.
    HostError Start(const std::string& copy);
    // Each field is decoded and written to the line at once; a refused field takes its line back.
    HostError Write(const uint8_t* record, const RecordOptions& options, int64_t sequence) override;
    // A row of values in their text form (an insert of rows); a refusal names its row.
    HostError WriteTexts(const RowValues& row, size_t rowNumber);
    HostError Finish() override;

private:
    // A field of a binary COPY written from its `length` bytes at once; false where it is not.
    bool AppendDirect(size_t field, const uint8_t* bytes, size_t length, const RecordOptions& options);
    // The member and record number that start a line of a file the host created; where it starts.
    size_t StartLine();
    HostError EndLine(int64_t sequence);
    // A field's value appended to the line in the COPY's form (`first`: the line's first field).
    HostError AppendValue(size_t field, const StoredValue& value, bool first);
    HostError Flush();

    PGconn* connection_;
    std::vector<HostField> fields_;
    int64_t memberId_;
    int64_t record_;
    bool created_, numberSource_, dateSource_, binary_;
    std::vector<uint32_t> types_;  // of the fields' columns, for binary COPY
    // The fields written straight from their bytes (a field refused there takes the path of its
    // stored value): zoned and packed from their digits, characters of plain ASCII.
    enum class Direct { None, Numeric, Ascii };
    std::vector<Direct> direct_;
    bool open_ = false;
    std::vector<char> scratch_;
    std::string buffer_;
};

}  // namespace vxfrpcs::hostdb
