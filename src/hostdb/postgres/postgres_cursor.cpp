// Reading COPY's forms of the select's rows: binary rows split by their lengths, text lines split at
// tabs with escapes undone; a COPY stopped before its end drained so that the connection serves
// the next statement.
#include "hostdb/postgres/postgres_cursor.h"

#include <algorithm>
#include <cstring>

#include "hostdb/postgres/postgres_binary_fields.h"
#include "hostdb/postgres/postgres_binary_values.h"
#include "hostdb/postgres/postgres_server_value.h"
#include "hostdb/postgres/postgres_types.h"
#include "hostdb/query_cancel.h"

namespace vxfrpcs::hostdb {
namespace {

// One value of a COPY line with its backslash escapes undone, into `room` where it holds any;
// \N, no value, is a view without data.
std::string_view Unescape(std::string_view text, std::string& room) {
    // The test is on the raw text: a value that really consists of backslash and N arrives with
    // its backslash doubled, so it doesn't match. An empty value comes back as a view with data
    // and length 0, which keeps it apart from no value.
    if (text == "\\N") return {};
    // Without a backslash the view points into the line itself, so it lasts only as long as
    // `current_`.
    if (text.find('\\') == std::string_view::npos) return text;
    room.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept as it is.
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

// Binary COPY's signature; the flags and the header extension's length follow it.
constexpr char kBinarySignature[] = "PGCOPY\n\377\r\n";
// The literal has ten characters; the eleventh byte compared is its closing zero, which is also
// the signature's last byte.
constexpr size_t kBinarySignatureLength = 11;

// High byte first: 00 00 01 02 gives 258. The cast keeps a byte from 0x80 up from being widened as
// a negative number.
uint32_t ReadWord32(const char* bytes) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word = word << 8 | static_cast<uint8_t>(bytes[i]);
    return word;
}

HostError OtherColumns() {
    return Refuse(kHostSystemError, "The host database gave a row of other columns than the query's.");
}

HostError NotOfItsType(const HostField& field) {
    return Refuse(kHostSystemError, "Field " + field.name + ": the database gave a value not of its column's type.");
}

// A line that libpq gave, freed; null after.
void FreeLine(char*& line) {
    if (line) PQfreemem(line);
    line = nullptr;
}

}  // namespace

// `values_` and `unescaped_` take their size from the member `fields_`, declared before them and
// so already filled; the parameter has been moved from by then.
PostgresCursor::PostgresCursor(PGconn* connection, std::vector<HostField> fields, std::vector<uint32_t> types,
                               bool* inTransaction)
    : connection_(connection), fields_(std::move(fields)), types_(std::move(types)), inTransaction_(inTransaction),
      values_(fields_.size()), unescaped_(fields_.size()) {
    // The format holds for the whole COPY, so one column without a binary reading turns all of
    // them to text. Equal sizes here are what lets the binary paths index `types_` by column.
    binary_ = types_.size() == fields_.size() && std::all_of(types_.begin(), types_.end(), ReadsBinary);
    for (size_t column = 0; column < fields_.size(); ++column) {
        keptBinary_.push_back(binary_ && TakesBinaryDirectly(types_[column], fields_[column]));
    }
}

PostgresCursor::~PostgresCursor() {
    End();
}

HostError PostgresCursor::Start(const std::string& sql) {
    // The line end ends a comment that closes the select, which would swallow the parenthesis.
    const char* format = binary_ ? "\n) TO STDOUT (FORMAT binary)" : "\n) TO STDOUT";
    PgResult started(Exec(connection_, ("COPY (" + sql + format).c_str()));
    // On a failure `copying_` is still false, so End has no rows to drain and only ends the
    // transaction.
    if (started.status() != PGRES_COPY_OUT) return QueryFailure(started);
    copying_ = true;
    return Read();
}

// Start leaves the first row in `next_`; later calls find it null and read one. Freeing `current_`
// invalidates the views in `values_`, so a row's values must be encoded before the next call.
HostError PostgresCursor::Next(bool& row) {
    row = false;
    // Binary COPY's end mark arrives like a row but holds none, so it takes one more turn, in
    // which Read meets the end of the data.
    for (bool trailer = true; trailer;) {
        trailer = false;
        FreeLine(current_);
        if (!next_) {
            if (HostError error = Read()) return error;
        }
        if (!next_) return {};
        std::swap(current_, next_);
        const size_t size = static_cast<size_t>(nextSize_);
        if (HostError error = binary_ ? SplitBinary(current_, size, trailer) : Split(current_, size)) {
            End();
            return error;
        }
    }
    row = true;
    return {};
}

// Tries the direct ways first and falls back to the server's text. A value that is absent passes
// all of them by, since its data() is null, and reaches the last line as a null view.
HostError PostgresCursor::Encode(size_t column, const HostField& field, const RecordOptions& options, uint8_t* out) {
    const std::string_view text = values_[column];
    StoredValue value;
    if (binary_ && types_[column] == kPgBytea && field.kind == FieldKind::Hex && text.data()) {
        value.type = StoredValue::Type::Blob;  // binary COPY gives bytea's very bytes
        value.text = text;
        return EncodeStoredValue(value, field, options, out);
    }
    if (binary_ && text.data() && TakesTextDirectly(types_[column], field) &&
        WriteCharacterField(text, field, options, out)) {
        return {};
    }
    // `values_` holds raw binary here, so it must not fall through to the last line as if it were
    // text. The question is asked again because `field` is the caller's and may differ from the
    // one the constructor saw.
    if (keptBinary_[column] && text.data()) {
        if (TakesBinaryDirectly(types_[column], field) &&
            WriteFieldFromBinary(types_[column], field, text.data(), text.size(), out)) {
            return {};
        }
        return EncodeServerText(BinaryText(column), field, options, out);
    }
    return EncodeServerText(text, field, options, out);
}

// The value kept in its binary form (a number bound for its field) as the server's text of it.
std::string_view PostgresCursor::BinaryText(size_t column) {
    // The column's room is free for this: SplitBinary doesn't write to it for a column kept in
    // binary form.
    std::string_view text;
    BinaryValueText(types_[column], values_[column].data(), values_[column].size(), unescaped_[column], text);
    return text;
}

HostError PostgresCursor::EncodeServerText(std::string_view text, const HostField& field, const RecordOptions& options,
                                           uint8_t* out) {
    StoredValue value;
    // `bytes_` is shared by all columns, so the value is encoded at once, before another can
    // overwrite it.
    if (HostError error = ServerValue(field, text.data(), text.size(), bytes_, value)) return error;
    return EncodeStoredValue(value, field, options, out);
}

HostError PostgresCursor::QueryFailure(const PgResult& result) {
    const std::string state = result.state();
    // The server gives state 57014 both for a cancel and for its statement time limit; whether a
    // cancel was requested tells them apart.
    if (state == "57014" && CancelRequested()) return Refuse(kHostSystemError, "The query was cancelled.");
    if (state == "57014") return Refuse(kHostSystemError, "The query took longer than its time limit and was stopped.");
    return Refuse(kHostMalformed, "The query failed: " + result.message() + ".");
}

HostError PostgresCursor::Split(const char* line, size_t size) {
    if (size > 0 && line[size - 1] == '\n') --size;
    size_t column = 0, start = 0;
    // Runs one step past the last character to close the last value, which no tab follows. For
    // "a", tab, "b" the size is 3: the tab closes column 0 and i = 3 closes column 1, leaving
    // start at 4.
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && line[i] != '\t') continue;
        if (column >= values_.size()) break;
        values_[column] = Unescape(std::string_view(line + start, i - start), unescaped_[column]);
        ++column;
        start = i + 1;
    }
    // Too few values leave `column` short. Too many break the loop with text unread: three
    // one-letter values for two columns give size 5 and start 4.
    if (column != values_.size() || start <= size) {
        return Refuse(kHostSystemError, "The host database gave a row of other columns than the query's.");
    }
    return {};
}

HostError PostgresCursor::SplitBinary(const char* row, size_t size, bool& trailer) {
    const char* p = row;
    const char* end = row + size;
    // The header stands before the first row in the same buffer, so parsing goes on right behind
    // it. It takes 11 bytes of signature, 4 of flags and 4 of extension length, at least 19 in
    // all.
    if (!headerRead_) {
        if (size < kBinarySignatureLength + 8 || std::memcmp(p, kBinarySignature, kBinarySignatureLength) != 0) {
            return OtherColumns();
        }
        const uint32_t extension = ReadWord32(p + kBinarySignatureLength + 4);
        p += kBinarySignatureLength + 8;
        if (extension > static_cast<size_t>(end - p)) return OtherColumns();
        p += extension;
        headerRead_ = true;
    }
    if (end - p < 2) return OtherColumns();
    const auto count = static_cast<int16_t>(static_cast<uint8_t>(p[0]) << 8 | static_cast<uint8_t>(p[1]));
    p += 2;
    trailer = count == -1;
    if (trailer) return {};
    if (count < 0 || static_cast<size_t>(count) != values_.size()) return OtherColumns();
    for (size_t column = 0; column < values_.size(); ++column) {
        if (end - p < 4) return OtherColumns();
        const uint32_t length = ReadWord32(p);
        p += 4;
        // Tested before the length check, which this mark would fail. A length of 0 is an empty
        // value and keeps a pointer.
        if (length == 0xFFFFFFFF) {  // no value
            values_[column] = {};
            continue;
        }
        if (length > static_cast<size_t>(end - p)) return OtherColumns();
        if (types_[column] == kPgBytea && fields_[column].kind == FieldKind::Hex) {
            values_[column] = {p, length};  // its bytes as they are (Encode)
        } else if (keptBinary_[column]) {
            if (!IsBinaryForm(types_[column], p, length)) return NotOfItsType(fields_[column]);
            values_[column] = {p, length};  // written into its field from these bytes (Encode)
        } else if (!BinaryValueText(types_[column], p, length, unescaped_[column], values_[column])) {
            return NotOfItsType(fields_[column]);
        }
        p += length;
    }
    return p == end ? HostError{} : OtherColumns();
}

HostError PostgresCursor::Read() {
    if (!copying_) return {};
    int size = 0;
    bool cancelled = false;
    // Asks without blocking: 0 means that no whole row has arrived yet, so AwaitInput waits
    // between tries. A negative result is the end or an error, and the statement's result below
    // tells which.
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

// The order matters: the connection takes no ROLLBACK until the COPY's rows and results have been
// read off.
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
