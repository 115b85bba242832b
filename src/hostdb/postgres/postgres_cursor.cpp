// Reading COPY's text form of the select's rows: lines split at tabs, escapes undone, and a
// COPY stopped before its end drained so that the connection serves the next statement.
#include "hostdb/postgres/postgres_cursor.h"

#include "hostdb/postgres/postgres_server_value.h"
#include "hostdb/query_cancel.h"

namespace vxfrpcs::hostdb {
namespace {

// One value of a COPY line with its backslash escapes undone, into `room` where it holds any;
// \N, no value, is a view without data.
std::string_view Unescape(std::string_view text, std::string& room) {
    if (text == "\\N") return {};
    if (text.find('\\') == std::string_view::npos) return text;
    room.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            room.push_back(text[i]);
            continue;
        }
        switch (text[++i]) {
            case 'b': room.push_back('\b'); break;
            case 'f': room.push_back('\f'); break;
            case 'n': room.push_back('\n'); break;
            case 'r': room.push_back('\r'); break;
            case 't': room.push_back('\t'); break;
            case 'v': room.push_back('\v'); break;
            default: room.push_back(text[i]);
        }
    }
    return room;
}

// A line that libpq gave, freed; null after.
void FreeLine(char*& line) {
    if (line) PQfreemem(line);
    line = nullptr;
}

}  // namespace

PostgresCursor::PostgresCursor(PGconn* connection, std::vector<HostField> fields, bool* inTransaction)
    : connection_(connection), fields_(std::move(fields)), inTransaction_(inTransaction),
      values_(fields_.size()), unescaped_(fields_.size()) {}

PostgresCursor::~PostgresCursor() {
    End();
}

HostError PostgresCursor::Start(const std::string& sql) {
    // The line end ends a comment that closes the select, which would swallow the parenthesis.
    PgResult started(Exec(connection_, ("COPY (" + sql + "\n) TO STDOUT").c_str()));
    if (started.status() != PGRES_COPY_OUT) return QueryFailure(started);
    copying_ = true;
    return Read();
}

HostError PostgresCursor::Next(bool& row) {
    row = false;
    FreeLine(current_);
    if (!next_) {
        if (HostError error = Read()) return error;
    }
    if (!next_) return {};
    std::swap(current_, next_);
    if (HostError error = Split(current_, static_cast<size_t>(nextSize_))) {
        End();
        return error;
    }
    row = true;
    return {};
}

HostError PostgresCursor::Encode(size_t column, const HostField& field, const RecordOptions& options, uint8_t* out) {
    const std::string_view text = values_[column];
    StoredValue value;
    if (HostError error = ServerValue(field, text.data(), text.size(), bytes_, value)) return error;
    return EncodeStoredValue(value, field, options, out);
}

HostError PostgresCursor::QueryFailure(const PgResult& result) {
    const std::string state = result.state();
    if (state == "57014" && CancelRequested()) return Refuse(kHostSystemError, "The query was cancelled.");
    if (state == "57014") return Refuse(kHostSystemError, "The query took longer than its time limit and was stopped.");
    return Refuse(kHostMalformed, "The query failed: " + result.message() + ".");
}

HostError PostgresCursor::Split(const char* line, size_t size) {
    if (size > 0 && line[size - 1] == '\n') --size;
    size_t column = 0, start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && line[i] != '\t') continue;
        if (column >= values_.size()) break;
        values_[column] = Unescape(std::string_view(line + start, i - start), unescaped_[column]);
        ++column;
        start = i + 1;
    }
    if (column != values_.size() || start <= size) {
        return Refuse(kHostSystemError, "The host database gave a row of other columns than the query's.");
    }
    return {};
}

HostError PostgresCursor::Read() {
    if (!copying_) return {};
    int size = 0;
    bool cancelled = false;
    while ((size = PQgetCopyData(connection_, &next_, 1)) == 0) {
        if (!AwaitInput(connection_, cancelled)) break;
    }
    if (size > 0) {
        nextSize_ = size;
        return {};
    }
    next_ = nullptr;  // the end of the rows, or the statement's failure
    copying_ = false;
    PgResult result(Await(connection_));
    HostError error = result.status() == PGRES_COMMAND_OK ? HostError{} : QueryFailure(result);
    End();
    return error;
}

void PostgresCursor::End() {
    FreeLine(current_);
    FreeLine(next_);
    if (copying_) {  // stopped before its end: the server stops, what it sent is dropped
        CancelStatement(connection_);
        char* rest = nullptr;
        while (PQgetCopyData(connection_, &rest, 0) > 0) PQfreemem(rest);
        while (PGresult* result = PQgetResult(connection_)) PQclear(result);
        copying_ = false;
    }
    if (!ended_ && *inTransaction_) {
        PgResult(Exec(connection_, "ROLLBACK"));
        *inTransaction_ = false;
    }
    ended_ = true;
}

}  // namespace vxfrpcs::hostdb
