// A prepared statement that finalizes itself, for the host's own SQL texts.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace vxfrpcs::hostdb {

// Owns one SQLite statement handle: it is prepared, bound, stepped and read through this class,
// and finalized on destruction. Moving hands the handle over and leaves the source null, so it is
// finalized once.
class Statement {
public:
    Statement() = default;
    // A failed prepare leaves the handle null, so test the object before use; the error stays on
    // the connection.
    Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&& other) noexcept {
        if (this != &other) {
            sqlite3_finalize(stmt_);
            stmt_ = other.stmt_;
            other.stmt_ = nullptr;
        }
        return *this;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    // For prepare calls that store a handle through a pointer; the old statement is finalized
    // first, or it would leak.
    sqlite3_stmt** out() {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return &stmt_;
    }

    void Bind(int index, std::string_view text) {
        // An empty view may have no data pointer, which SQLite would take for NULL.
        sqlite3_bind_text(stmt_, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void Bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
    int Step() { return sqlite3_step(stmt_); }
    // The text is fetched before its byte count, as fetching may convert the value. NULL reads as
    // an empty string.
    std::string Text(int column) const {
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace vxfrpcs::hostdb
