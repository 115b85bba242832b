// The rows of a select from an ODBC source through a block cursor: row arrays of RowsPerBlock rows
// bound column by column, each value fetched as text (decimals as their exact digits, never a
// double) or, for hex, as bytes; a value longer than its field's room is refused, never cut.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "hostdb/host_engine.h"
#include "hostdb/odbc/odbc_connection.h"

namespace vxfrpcs::hostdb::odbc {

inline constexpr SQLULEN kRowArray = 5000;
// The rows of a block whose row takes `rowBytes` in the arrays: kRowArray, or fewer for wide
// rows so that a block's arrays stay within a few megabytes.
SQLULEN RowsPerBlock(size_t rowBytes);

// Runs a prepared statement, or a text (`sql` not null), while the application's thread watches
// for the user's cancel, which stops the statement with SQLCancel.
SQLRETURN ExecuteCancellable(SQLHSTMT statement, const std::string* sql = nullptr);

class BlockCursor : public RecordCursor {
public:
    // `statement` has been executed; `end` runs once when the rows end or the cursor goes.
    BlockCursor(std::unique_ptr<Statement> statement, std::vector<HostField> fields, std::function<void()> end);
    ~BlockCursor() override;
    HostError Bind();
    HostError Next(bool& row) override;
    HostError Encode(size_t column, const HostField& field, const RecordOptions& options, uint8_t* out) override;
    // The current row's value of a column in the stored form; it lives until the next fetch.
    HostError Value(size_t column, const HostField& field, StoredValue& value) const;

private:
    HostError FetchBlock();
    void End();

    std::unique_ptr<Statement> statement_;
    std::vector<HostField> fields_;
    std::function<void()> end_;
    std::vector<size_t> widths_;
    SQLULEN blockRows_ = 0;
    std::vector<std::vector<char>> values_;       // by column: blockRows_ values of its width
    std::vector<std::vector<SQLLEN>> lengths_;    // by column: each value's length or SQL_NULL_DATA
    SQLULEN fetched_ = 0;
    SQLULEN row_ = 0;
    bool started_ = false;
    bool done_ = false;
};

}  // namespace vxfrpcs::hostdb::odbc
