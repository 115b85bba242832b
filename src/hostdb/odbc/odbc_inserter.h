// The records of a replace on their way into an ODBC source: one prepared INSERT run with
// parameter arrays of RowsPerBlock rows (SQL_ATTR_PARAMSET_SIZE), every value bound as the text of
// its exact digits or, for hex, as bytes; a row the source refuses is named by its record.
// Where a driver sends an array's rows one statement each (PostgreSQL's), an INSERT from the
// unnest of one array parameter a column takes each block from the same arrays instead.
#pragma once

#include <memory>
#include <vector>

#include "hostdb/host_engine.h"
#include "hostdb/odbc/odbc_connection.h"
#include "hostdb/odbc/odbc_types.h"

namespace vxfrpcs::hostdb::odbc {

// The columns an insert fills before and after the record's fields.
struct InsertShape {
    bool memberAndRecord = false;  // a file the host created: member id, record number first
    int64_t memberId = 0;
    int64_t lastRecord = 0;        // the member's last record number; the first written is one more
    bool numberSource = false;     // SRCSEQ from the host's numbering
    bool dateSource = false;       // SRCDAT 0
};

class ArrayInserter : public RecordWriter {
public:
    ArrayInserter(std::unique_ptr<Statement> insert, std::unique_ptr<Statement> single, std::vector<HostField> fields,
                  const InsertShape& shape);
    HostError Bind();
    // The INSERT (prepared) of a block's rows from one array parameter a column, in column order.
    void UseColumnArrays(std::unique_ptr<Statement> arrays) { arrays_ = std::move(arrays); }
    // Each execution runs after the savepoint statement `savepoint` on `connection`, so that a
    // refused one is undone and its rows run again one at a time to name the record refused.
    void UseSavepoints(Connection* connection, std::string savepoint) {
        connection_ = connection;
        savepoint_ = std::move(savepoint);
    }
    HostError Write(const uint8_t* record, const RecordOptions& options, int64_t sequence) override;
    // A host command's row of texts (`rowNumber` names it in a refusal).
    HostError WriteTexts(const RowValues& row, size_t rowNumber);
    HostError Finish() override;

private:
    struct Column {
        Transport transport;
        std::vector<char> values;
        std::vector<SQLLEN> lengths;
    };
    HostError Put(size_t column, const StoredValue& value, const HostField& field);
    void PutNumber(size_t column, int64_t number);
    HostError EndRow(int64_t sequence, int64_t recordNumber);
    HostError Flush();
    // Runs the block's `rows` rows as one array a column on `arrays_`.
    SQLRETURN ExecuteColumnArrays(SQLULEN rows);

    // The record of the rows just refused that the source refuses when each runs alone.
    HostError FindRefused(SQLULEN rows, const Diagnostic& refusal);

    std::unique_ptr<Statement> insert_;
    std::unique_ptr<Statement> arrays_;  // may be null
    std::vector<std::string> literals_;  // by column: the block's values as array text
    std::vector<SQLLEN> literalLengths_;  // by column: its literal's length
    Connection* connection_ = nullptr;
    std::string savepoint_;
    std::vector<HostField> fields_;
    InsertShape shape_;
    std::unique_ptr<Statement> single_;  // the INSERT of one row, bound row by row when one is refused
    std::vector<Column> columns_;   // member, record (where kept), the fields, SRCSEQ, SRCDAT
    size_t firstField_ = 0;
    std::vector<int64_t> recordNumbers_;  // of the rows in the arrays, for a refusal
    std::vector<SQLUSMALLINT> status_;
    SQLULEN processed_ = 0;
    SQLULEN rows_ = 0;
    SQLULEN blockRows_ = 0;
    std::vector<char> scratch_;
};

}  // namespace vxfrpcs::hostdb::odbc
