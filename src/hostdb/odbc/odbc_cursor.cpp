// The block cursor of an ODBC select and the cancellable execution of a statement.
#include "hostdb/odbc/odbc_cursor.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "hostdb/odbc/odbc_types.h"
#include "hostdb/query_cancel.h"

namespace vxfrpcs::hostdb::odbc {

// Runs an ODBC statement so that it can be cancelled, and hands its rows out one at a time from
// fetched blocks. ExecuteCancellable puts the blocking call on a worker thread and polls for the
// cancel on the calling one. A BlockCursor starts from an executed statement: Bind must come
// first, since it sizes and attaches the column arrays; Next then moves row_ through the block and
// has FetchBlock refill it, and Value and Encode read the row it stands on. End closes the cursor
// and runs the callback once, whether the rows ran out, a fetch failed or the object is destroyed.
SQLRETURN ExecuteCancellable(SQLHSTMT statement, const std::string* sql) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    SQLRETURN rc = SQL_ERROR;
    // SQLExecDirect takes a writable buffer, so the text is copied; the copy outlives the call
    // because the worker is joined before this returns.
    std::string text = sql ? *sql : std::string();
    std::thread worker([&] {
        const SQLRETURN result = sql ? SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS)
                                     : SQLExecute(statement);
        std::lock_guard<std::mutex> lock(mutex);
        rc = result;
        done = true;
        finished.notify_one();
    });
    bool cancelled = false;
    std::unique_lock<std::mutex> lock(mutex);
    // The wait ends as soon as the worker reports, and otherwise wakes every 100 ms to look for a
    // cancel. After SQLCancel it goes on waiting: the worker still uses these locals until the
    // driver returns.
    while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; })) {
        if (!cancelled && CancelRequested()) {
            cancelled = true;
            SQLCancel(statement);  // the one ODBC call meant to be made from another thread
        }
    }
    lock.unlock();
    worker.join();
    return rc;
}

BlockCursor::BlockCursor(std::unique_ptr<Statement> statement, std::vector<HostField> fields, std::function<void()> end)
    : statement_(std::move(statement)), fields_(std::move(fields)), end_(std::move(end)) {}

BlockCursor::~BlockCursor() { End(); }

SQLULEN RowsPerBlock(size_t rowBytes) {
    constexpr size_t kBlockBytes = size_t{8} << 20;
    // A row of 10,000 bytes gives 8,388,608 / 10,000 = 838 rows; one of 1,000 bytes would give
    // 8,388 and is held to 5,000. A row wider than the whole block still gets one, and the inner
    // max keeps a select of no columns from dividing by zero.
    return std::clamp<SQLULEN>(kBlockBytes / std::max<size_t>(1, rowBytes), 1, kRowArray);
}

HostError BlockCursor::Bind() {
    SQLHSTMT handle = statement_->handle();
    size_t rowBytes = 0;
    for (const HostField& field : fields_) rowBytes += TransportOf(field).width + sizeof(SQLLEN);
    blockRows_ = RowsPerBlock(rowBytes);
    // The driver keeps the addresses of fetched_ and of the arrays bound below and writes to them
    // at each fetch, so after Bind the cursor must stay where it is and its arrays must not be
    // resized.
    if (!Succeeded(SQLSetStmtAttr(handle, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) ||
        !Succeeded(SQLSetStmtAttr(handle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows_), 0)) ||
        !Succeeded(SQLSetStmtAttr(handle, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0))) {
        return statement_->Failed("select");
    }
    for (size_t i = 0; i < fields_.size(); ++i) {
        const Transport transport = TransportOf(fields_[i]);
        widths_.push_back(transport.width);
        values_.emplace_back(transport.width * blockRows_);
        lengths_.emplace_back(blockRows_);
        if (!Succeeded(SQLBindCol(handle, static_cast<SQLUSMALLINT>(i + 1), transport.cType, values_.back().data(),
                                  static_cast<SQLLEN>(transport.width), lengths_.back().data()))) {
            return statement_->Failed("select");
        }
    }
    return {};
}

HostError BlockCursor::FetchBlock() {
    if (CancelRequested()) {
        SQLCancel(statement_->handle());
        End();
        return Refuse(kHostSystemError, "The query was cancelled.");
    }
    fetched_ = 0;
    row_ = 0;
    const SQLRETURN rc = SQLFetchScroll(statement_->handle(), SQL_FETCH_NEXT, 0);
    // A fetched_ of zero is how Next learns that the rows have ended; no error is raised for it.
    if (rc == SQL_NO_DATA) {
        fetched_ = 0;
        return {};
    }
    if (!Succeeded(rc)) {
        const Diagnostic diagnostic = ReadDiagnostic(SQL_HANDLE_STMT, statement_->handle());
        End();
        if (Cancelled(diagnostic)) return Refuse(kHostSystemError, "The query was cancelled.");
        return Refuse(kHostMalformed, "The query failed: " + diagnostic.message + ".");
    }
    return {};
}

HostError BlockCursor::Next(bool& row) {
    row = false;
    if (done_) return {};
    if (started_ && row_ + 1 < fetched_) {
        ++row_;
        row = true;
        return {};
    }
    started_ = true;
    if (HostError error = FetchBlock()) return error;
    if (fetched_ == 0) {
        End();
        return {};
    }
    row = true;
    return {};
}

HostError BlockCursor::Value(size_t column, const HostField& field, StoredValue& value) const {
    value = StoredValue{};
    const SQLLEN length = lengths_[column][row_];
    if (length == SQL_NULL_DATA) return {};
    const size_t width = widths_[column];
    const bool bytes = field.kind == FieldKind::Hex;
    // A text's width includes the driver's closing null, so a width of 11 holds 10 characters,
    // while bytes use the full width. The driver reports the length before cutting, which is how a
    // cut value shows here.
    if (length == SQL_NO_TOTAL || static_cast<size_t>(length) > (bytes ? width : width - 1)) {
        return Refuse(kHostValueDoesNotFit, "Field " + field.name + ": a value is longer than the field.");
    }
    std::string_view text(values_[column].data() + row_ * width, static_cast<size_t>(length));
    if (field.kind == FieldKind::Character || field.kind == FieldKind::Graphic) {
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    }
    value.type = bytes ? StoredValue::Type::Blob : StoredValue::Type::Text;
    value.text = text;
    return {};
}

HostError BlockCursor::Encode(size_t column, const HostField& field, const RecordOptions& options, uint8_t* out) {
    StoredValue value;
    if (HostError error = Value(column, field, value)) return error;
    return EncodeStoredValue(value, field, options, out);
}

void BlockCursor::End() {
    if (done_) return;
    // Set before the callback runs, so that a later End, the destructor's included, does nothing.
    done_ = true;
    SQLCloseCursor(statement_->handle());
    if (end_) end_();
}

}  // namespace vxfrpcs::hostdb::odbc
