// The writer keeps each record's stored values (and the scratch their texts live in) until its
// block of rows is inserted; a refusal stops the send, which then rolls back whole, so rows held
// back are never half stored.
#include "hostdb/sqlite/sqlite_writer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hostdb/record_plan.h"
#include "hostdb/sqlite/sqlite_catalog.h"
#include "hostdb/sqlite/sqlite_statement.h"
#include "hostdb/sqlite/sqlite_values.h"

namespace vxfrpcs::hostdb {
namespace {

constexpr int kMostRowsAStatement = 64;

// One row of the insert: its key, its fields' values, its SRCSEQ.
struct PendingRow {
    int64_t key = 0;
    char sequence[24] = {};  // the SRCSEQ as text ("" when the host gives none)
};

class SqliteWriter : public RecordWriter {
public:
    SqliteWriter(sqlite3* db, const WriteTarget& target, int64_t lastRecord, int rowsAStatement)
        : db_(db), target_(target), plan_(target.fields, target.dateTime), recordNumber_(lastRecord),
          rowsAStatement_(rowsAStatement), rows_(static_cast<size_t>(rowsAStatement)),
          values_(static_cast<size_t>(rowsAStatement) * target.fields.size()),
          scratch_(static_cast<size_t>(rowsAStatement) * plan_.ScratchLength(), '\0') {}

    HostError Prepare() { return PrepareInsert(rowsAStatement_, insert_); }

    HostError Write(const uint8_t* record, const RecordOptions& options, int64_t sequence) override {
        if (recordNumber_ == kMaxRecordNumber) {
            return Refuse(kHostValueDoesNotFit, "A member holds at most " + std::to_string(kMaxRecordNumber) + " records.");
        }
        const size_t row = static_cast<size_t>(pending_);
        const uint8_t* characters = plan_.CharacterTable(options);
        char* scratch = scratch_.data() + row * plan_.ScratchLength();
        StoredValue* values = values_.data() + row * plan_.Columns().size();
        for (const ColumnPlan& column : plan_.Columns()) {
            if (HostError error = DecodePlannedValue(record, column, options, characters, scratch + column.scratchOffset,
                                                     *values++)) {
                return error;
            }
        }
        rows_[row].key = RecordKey(target_.memberId, ++recordNumber_);
        rows_[row].sequence[0] = '\0';
        if (sequence != 0) std::snprintf(rows_[row].sequence, sizeof rows_[row].sequence, "%lld.00", static_cast<long long>(sequence));
        if (++pending_ == rowsAStatement_) return Flush(insert_);
        return {};
    }

    HostError Finish() override {
        if (pending_ == 0) return {};
        Statement last;
        if (HostError error = PrepareInsert(pending_, last)) return error;
        return Flush(last);
    }

private:
    HostError PrepareInsert(int rows, Statement& insert) const {
        std::string columns = QuoteIdentifier(kRecordKeyColumn);
        std::string values = "?";
        for (const HostField& field : target_.fields) {
            columns += ", " + QuoteIdentifier(field.name);
            values += ", ?";
        }
        if (target_.numberSource) {
            columns += ", \"SRCSEQ\"";
            values += ", ?";
        }
        if (target_.dateSource) {
            columns += ", \"SRCDAT\"";
            values += ", '0'";
        }
        std::string sql = "INSERT INTO " + QuoteIdentifier(RecordTableName(target_.file.id)) + "(" + columns + ") VALUES ";
        for (int row = 0; row < rows; ++row) sql += (row ? ", (" : "(") + values + ")";
        insert = Statement(db_, sql);
        return insert ? HostError{} : SqliteFailure(db_, "replace");
    }

    // The rows held so far, bound to `insert` (made for that many) and inserted.
    HostError Flush(Statement& insert) {
        sqlite3_stmt* statement = insert.get();
        sqlite3_reset(statement);  // every parameter is bound again below
        const size_t fields = plan_.Columns().size();
        int index = 1;
        for (size_t row = 0; row < static_cast<size_t>(pending_); ++row) {
            sqlite3_bind_int64(statement, index++, rows_[row].key);
            for (size_t field = 0; field < fields; ++field) BindStoredValue(statement, index++, values_[row * fields + field]);
            if (target_.numberSource) {
                if (rows_[row].sequence[0] != '\0') {
                    sqlite3_bind_text(statement, index, rows_[row].sequence, -1, SQLITE_STATIC);
                } else {
                    sqlite3_bind_null(statement, index);
                }
                ++index;
            }
        }
        pending_ = 0;
        if (sqlite3_step(statement) != SQLITE_DONE) return SqliteFailure(db_, "record");
        return {};
    }

    sqlite3* db_;
    WriteTarget target_;
    RecordPlan plan_;  // the writer's fields, reckoned once for every record
    int64_t recordNumber_;  // the last record's: 0 after the member's records were deleted
    const int rowsAStatement_;
    Statement insert_;  // of rowsAStatement_ rows
    int pending_ = 0;   // rows held, not yet inserted
    std::vector<PendingRow> rows_;
    std::vector<StoredValue> values_;  // of the rows held, field by field
    std::vector<char> scratch_;        // where their texts and bytes live until they are inserted
};

}  // namespace

HostError OpenSqliteWriter(sqlite3* db, const WriteTarget& target, int64_t lastRecord,
                           std::unique_ptr<RecordWriter>& writer) {
    // A statement holds at most the connection's number of parameters.
    const int parameters = static_cast<int>(target.fields.size()) + 2;
    const int rows = std::clamp(sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1) / parameters, 1, kMostRowsAStatement);
    auto opened = std::make_unique<SqliteWriter>(db, target, lastRecord, rows);
    if (HostError error = opened->Prepare()) return error;
    writer = std::move(opened);
    return {};
}

}  // namespace vxfrpcs::hostdb
