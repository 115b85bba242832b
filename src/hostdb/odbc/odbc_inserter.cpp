// Parameter-array inserts into an ODBC source.
#include "hostdb/odbc/odbc_inserter.h"

#include <charconv>
#include <cstring>

#include "hostdb/odbc/array_literal.h"
#include "hostdb/odbc/odbc_cursor.h"

namespace vxfrpcs::hostdb::odbc {
namespace {

// Gathers rows into one buffer per column and sends them to the source a block at a time. Bind
// lays out the columns and gives the buffer addresses to the driver, so it must succeed before a
// row is written. Write and WriteTexts turn their input into values that Put stores at slot rows_;
// EndRow then adds the generated columns and calls Flush once the block is full. Flush executes
// the block as a parameter array or as array literals, and after a refusal FindRefused can rerun
// the rows singly. Finish sends the last, partly filled block.
Transport NumberTransport() {
    Transport transport;
    transport.sqlType = SQL_BIGINT;
    transport.size = 19;
    // The longest int64_t text is 20 characters, 19 digits and a minus sign, so to_chars in
    // PutNumber has room in these slots.
    transport.width = 24;
    return transport;
}

}  // namespace

ArrayInserter::ArrayInserter(std::unique_ptr<Statement> insert, std::unique_ptr<Statement> single, std::vector<HostField> fields,
                             const InsertShape& shape)
    : insert_(std::move(insert)), fields_(std::move(fields)), shape_(shape), single_(std::move(single)) {}

HostError ArrayInserter::Bind() {
    if (shape_.memberAndRecord) {
        columns_.push_back({NumberTransport(), {}, {}});
        columns_.push_back({NumberTransport(), {}, {}});
    }
    // Field i of the record is column firstField_ + i: the offset is 2 with member and record
    // number in front, otherwise 0.
    firstField_ = columns_.size();
    size_t scratch = 0;
    for (const HostField& field : fields_) {
        columns_.push_back({TransportOf(field), {}, {}});
        scratch = std::max(scratch, DecodeScratchLength(field, DateTimeOptions{}) + 64);
    }
    scratch_.resize(scratch);
    if (shape_.numberSource) {
        Transport sequence;
        sequence.sqlType = SQL_NUMERIC;
        sequence.size = 6;
        sequence.digits = 2;
        sequence.width = 16;
        columns_.push_back({sequence, {}, {}});
    }
    if (shape_.dateSource) columns_.push_back({NumberTransport(), {}, {}});
    SQLHSTMT handle = insert_->handle();
    size_t rowBytes = 0;
    // A row costs each column's slot plus its length entry: a character field of length 10 counts
    // 41 bytes and one SQLLEN. All columns must be present by now, since blockRows_ sizes the
    // buffers below.
    for (const Column& column : columns_) rowBytes += column.transport.width + sizeof(SQLLEN);
    blockRows_ = RowsPerBlock(rowBytes);
    status_.resize(blockRows_);
    // The driver keeps these addresses and the ones bound below and uses them at each execution,
    // so the buffers must not be resized, nor the inserter moved, afterwards.
    if (!Succeeded(SQLSetStmtAttr(handle, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0)) ||
        !Succeeded(SQLSetStmtAttr(handle, SQL_ATTR_PARAM_STATUS_PTR, status_.data(), 0)) ||
        !Succeeded(SQLSetStmtAttr(handle, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed_, 0))) {
        return insert_->Failed("replace");
    }
    for (size_t i = 0; i < columns_.size(); ++i) {
        Column& column = columns_[i];
        column.values.resize(column.transport.width * blockRows_);
        column.lengths.resize(blockRows_);
        const Transport& t = column.transport;
        if (!Succeeded(SQLBindParameter(handle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, t.cType, t.sqlType,
                                        std::max<SQLULEN>(1, t.size), t.digits, column.values.data(),
                                        static_cast<SQLLEN>(t.width), column.lengths.data()))) {
            return insert_->Failed("replace");
        }
    }
    return {};
}

// Writes the digits without a terminator, as the length entry tells the driver where the text
// ends: 42 takes two bytes and sets the length to 2.
void ArrayInserter::PutNumber(size_t column, int64_t number) {
    Column& target = columns_[column];
    char* at = target.values.data() + rows_ * target.transport.width;
    auto [end, error] = std::to_chars(at, at + target.transport.width, number);
    target.lengths[rows_] = end - at;
}

// Fills one column of the row being built. Its slot starts rows_ * width bytes into the buffer:
// with 41-byte slots and rows_ at 3, at byte 123.
HostError ArrayInserter::Put(size_t column, const StoredValue& value, const HostField& field) {
    Column& target = columns_[column];
    char* at = target.values.data() + rows_ * target.transport.width;
    switch (value.type) {
        case StoredValue::Type::Null: target.lengths[rows_] = SQL_NULL_DATA; return {};
        case StoredValue::Type::Integer: PutNumber(column, value.integer); return {};
        case StoredValue::Type::Float: return Refuse(kHostValueDoesNotFit, "Field " + field.name + ": a floating-point value.");
        case StoredValue::Type::Text:
        case StoredValue::Type::Blob:
            // The limit is the slot's width in bytes, not the field's length. A longer copy would
            // run into the next row's value or, in the last row, past the buffer.
            if (value.text.size() > target.transport.width) {
                return Refuse(kHostValueDoesNotFit, "Field " + field.name + ": a value longer than the field.");
            }
            std::memcpy(at, value.text.data(), value.text.size());
            target.lengths[rows_] = static_cast<SQLLEN>(value.text.size());
            return {};
    }
    return {};
}

HostError ArrayInserter::EndRow(int64_t sequence, int64_t recordNumber) {
    if (shape_.memberAndRecord) {
        PutNumber(0, shape_.memberId);
        // Counts up before use: with lastRecord at 41 this row becomes record 42. A later refusal
        // of the block does not turn the count back.
        PutNumber(1, ++shape_.lastRecord);
    }
    // The generated columns follow the fields: with member and record number and three fields,
    // SRCSEQ is column 5 and SRCDAT 6; without SRCSEQ, SRCDAT moves up to 5.
    size_t next = firstField_ + fields_.size();
    if (shape_.numberSource) {
        Column& target = columns_[next++];
        char* at = target.values.data() + rows_ * target.transport.width;
        const std::string text = std::to_string(sequence) + ".00";
        std::memcpy(at, text.data(), text.size());
        target.lengths[rows_] = static_cast<SQLLEN>(text.size());
    }
    if (shape_.dateSource) PutNumber(next, 0);
    // Has to come before Flush, which may need this very row's number to name it in a refusal.
    recordNumbers_.push_back(recordNumber);
    ++rows_;
    return rows_ == blockRows_ ? Flush() : HostError{};
}

// Steps through the record by each field's host byte length. An early return leaves rows_ as it
// was, so a half-filled row is not sent and the next one overwrites it.
HostError ArrayInserter::Write(const uint8_t* record, const RecordOptions& options, int64_t sequence) {
    size_t position = 0;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const HostField& field = fields_[i];
        const size_t room = DecodeScratchLength(field, options.dateTime);
        // Bind sized the scratch for default date and time options; those of this record may need
        // more.
        if (scratch_.size() < room) scratch_.resize(room);
        StoredValue value;
        if (HostError error = DecodeStoredValue(record + position, field, options, scratch_.data(), value)) return error;
        if (HostError error = Put(firstField_ + i, value, field)) return error;
        position += HostByteLength(field, options.dateTime);
    }
    return EndRow(sequence, options.recordNumber);
}

// Takes row[i] for fields_[i], so the row needs an entry for each field. Put copies a value before
// the next field is parsed, which lets all fields share `room`.
HostError ArrayInserter::WriteTexts(const RowValues& row, size_t rowNumber) {
    std::string room;
    for (size_t i = 0; i < fields_.size(); ++i) {
        StoredValue value;
        HostError error = ParseTextValue(fields_[i], row[i], room, value);
        if (!error) error = Put(firstField_ + i, value, fields_[i]);
        if (error) {
            error.text = "Row " + std::to_string(rowNumber) + ": " + error.text;
            return error;
        }
    }
    return EndRow(0, static_cast<int64_t>(rowNumber));
}

HostError ArrayInserter::Flush() {
    if (rows_ == 0) return {};
    const SQLULEN rows = rows_;
    // Reset before anything can fail, so that a later Finish does not send a refused block again.
    rows_ = 0;
    SQLHSTMT handle = arrays_ ? arrays_->handle() : insert_->handle();
    // Set for each block because the last one may be shorter. The column-array statement has one
    // parameter set whatever the row count, so it is left alone.
    if (!arrays_) SQLSetStmtAttr(handle, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0);
    std::fill(status_.begin(), status_.end(), static_cast<SQLUSMALLINT>(SQL_PARAM_UNUSED));
    if (connection_) {
        if (HostError error = connection_->Run(savepoint_, {}, nullptr, "replace")) return error;
    }
    const SQLRETURN rc = arrays_ ? ExecuteColumnArrays(rows) : ExecuteCancellable(handle);
    bool refused = !Succeeded(rc) && rc != SQL_NO_DATA;
    // An execution can succeed as a whole while single rows fail, which only the status array
    // tells. It is bound to insert_ alone, hence not consulted for column arrays.
    for (SQLULEN i = 0; i < rows && !arrays_; ++i) refused = refused || status_[i] == SQL_PARAM_ERROR;
    if (!refused) {
        recordNumbers_.clear();
        return {};
    }
    // Read before further statements run, since the next call on a handle discards its
    // diagnostics. A cancelled transfer stops here instead of running its rows again.
    const Diagnostic diagnostic = ReadDiagnostic(SQL_HANDLE_STMT, handle);
    if (Cancelled(diagnostic)) return Refuse(kHostSystemError, "The transfer was cancelled.");
    HostError error = FindRefused(rows, diagnostic);
    recordNumbers_.clear();
    return error;
}

SQLRETURN ArrayInserter::ExecuteColumnArrays(SQLULEN rows) {
    // The driver reads the bound literals and lengths only at execution, so both vectors get their
    // full size before an address is taken; growing them in the loop could move entries already
    // bound.
    literals_.resize(columns_.size());
    literalLengths_.resize(columns_.size());
    SQLHSTMT handle = arrays_->handle();
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Column& column = columns_[i];
        std::string& literal = literals_[i];
        literal.clear();
        AppendArrayLiteral(column.values.data(), column.lengths.data(), rows, column.transport.width,
                           column.transport.cType == SQL_C_BINARY, literal);
        const auto length = static_cast<SQLLEN>(literal.size());
        literalLengths_[i] = length;
        const SQLRETURN bound = SQLBindParameter(handle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                                                 SQL_LONGVARCHAR, literal.size(), 0, literal.data(), length, &literalLengths_[i]);
        if (!Succeeded(bound)) return bound;
    }
    return ExecuteCancellable(handle);
}

// Yields an error on every path, even when each row is accepted alone. Without a connection and a
// single-row statement it can name only the block's range of records.
HostError ArrayInserter::FindRefused(SQLULEN rows, const Diagnostic& refusal) {
    auto refused = [&](const std::string& which, const std::string& message) {
        return Refuse(kHostValueDoesNotFit, which + "the host database refused the record: " + message + ".");
    };
    const std::string all = recordNumbers_.front() == 0 ? std::string()
                                                        : "Records " + std::to_string(recordNumbers_.front()) + " to " +
                                                              std::to_string(recordNumbers_.back()) + ": ";
    if (!connection_ || !single_) return refused(all, refusal.message);
    // Builds the undo from the savepoint statement, which must have a space before the name:
    // "SAVEPOINT s1 ON ROLLBACK RETAIN CURSORS" becomes "ROLLBACK TO SAVEPOINT s1". Without the
    // rollback, rows the block did insert would go in twice.
    const std::string undo = "ROLLBACK TO SAVEPOINT" + savepoint_.substr(savepoint_.find(' '));
    if (HostError error = connection_->Run(undo.substr(0, undo.find(" ON ROLLBACK")), {}, nullptr, "replace")) return error;
    SQLHSTMT handle = single_->handle();
    for (SQLULEN row = 0; row < rows; ++row) {
        SQLUSMALLINT number = 0;
        for (Column& column : columns_) {
            // Binds the one-row INSERT straight to this row's place in the block's buffers, so no
            // value is converted again: row 2 of a 24-byte column is read from byte 48.
            const Transport& t = column.transport;
            SQLBindParameter(handle, ++number, SQL_PARAM_INPUT, t.cType, t.sqlType, std::max<SQLULEN>(1, t.size), t.digits,
                             column.values.data() + row * t.width, static_cast<SQLLEN>(t.width), column.lengths.data() + row);
        }
        const SQLRETURN rc = ExecuteCancellable(handle);
        if (!Succeeded(rc) && rc != SQL_NO_DATA) {
            const std::string which = recordNumbers_[row] == 0 ? std::string() : "Record " + std::to_string(recordNumbers_[row]) + ": ";
            return refused(which, ReadDiagnostic(SQL_HANDLE_STMT, handle).message);
        }
    }
    return refused(all, refusal.message);  // refused together, each accepted alone
}

// Needed after the last row, as fewer rows than a block stay in memory until then. With no rows
// waiting, Flush does nothing.
HostError ArrayInserter::Finish() { return Flush(); }

}  // namespace vxfrpcs::hostdb::odbc
