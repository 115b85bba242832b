// The COPY forms of a replace's records: binary (postgres_binary_copy.h), or text with tab between
// values, \N for none, backslash escapes, bytea as \\x and hex digits. A send that does not
// finish ends its COPY, and the server keeps nothing of it.
#include "hostdb/postgres/postgres_copy_writer.h"

#include <charconv>
#include <cstring>

#include "codec/decimal_codec.h"
#include "hostdb/postgres/postgres_binary_copy.h"
#include "hostdb/postgres/postgres_binary_numbers.h"
#include "hostdb/postgres/postgres_binary_text.h"
#include "hostdb/postgres/postgres_connection.h"
#include "hostdb/postgres/postgres_types.h"

namespace vxfrpcs::hostdb {
namespace {

// What a send hands libpq at once: below the socket's buffer, so that the server parses one
// chunk while the next is made (256 KiB chunks measured 2 s slower at 1M rows: the two took turns).
constexpr size_t kCopyChunk = 64 * 1024;

// Ends a COPY FROM STDIN that did not finish: the server discards what it took.
void AbandonCopy(PGconn* connection) {
    // A non-null message makes the server fail the COPY instead of completing it. The results must
    // then be read down to null, or the connection would not accept its next statement.
    PQputCopyEnd(connection, "the send did not end");
    while (PGresult* result = PQgetResult(connection)) PQclear(result);
}

void AppendNumber(int64_t number, std::string& line) {
    // The longest int64_t takes 20 characters with its sign, so the conversion cannot run out of
    // room.
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    line.append(digits, end);
}

// PostgreSQL's text holds no NUL character: a character field whose bytes hold 0x00 (NUL in
// every CCSID) is refused at its place instead of failing the whole statement.
HostError RefuseNul(const uint8_t* bytes, size_t length, const HostField& field, const StoredValue& value,
                    const RecordOptions& options) {
    // The decoded text is tested, not the raw bytes, and only for character fields; null values
    // and other kinds pass.
    if (field.kind != FieldKind::Character || value.type != StoredValue::Type::Text ||
        std::memchr(value.text.data(), '\0', value.text.size()) == nullptr) {
        return {};
    }
    const auto* nul = static_cast<const uint8_t*>(std::memchr(bytes, 0, length));
    // The place is counted from 1 in the record's own bytes: a zero byte at offset 4 is reported
    // as position 5. If the raw bytes hold no zero, position 1 is named.
    const size_t position = nul ? static_cast<size_t>(nul - bytes) + 1 : 1;
    return Refuse(kHostValueDoesNotFit, "Record " + std::to_string(options.recordNumber) + ", field " + field.name +
                                            ": byte 0x00 at position " + std::to_string(position) +
                                            " is the character NUL, which a PostgreSQL host system cannot keep.");
}

// Appends a stored value in COPY text form: \N, a number, an escaped text, \\x and hex digits.
void AppendCopyValue(const StoredValue& value, std::string& line) {
    switch (value.type) {
        case StoredValue::Type::Null: line += "\\N"; return;
        case StoredValue::Type::Integer: AppendNumber(value.integer, line); return;
        case StoredValue::Type::Float: {
            char digits[32];
            // Without a precision, to_chars writes the shortest digits that read back as the same
            // value.
            auto [end, error] = std::to_chars(digits, digits + sizeof digits, value.real);
            line.append(digits, end);
            return;
        }
        case StoredValue::Type::Blob:
            // The literal is two backslashes and an x. COPY's unescaping removes one backslash,
            // leaving the \x that introduces bytea's hex form: bytes 0x01 0x20 travel as \\x0120.
            line += "\\\\x";
            line += codec::DecodeHex(reinterpret_cast<const uint8_t*>(value.text.data()), value.text.size());
            return;
        case StoredValue::Type::Text: {
            const char* text = value.text.data();
            const size_t size = value.text.size();
            // Start of the run not yet copied; runs without special characters are appended whole.
            // For a, tab, b the tab at index 1 appends "a", then a backslash and t, and sets this
            // to 2; the append after the loop adds "b". A raw tab or newline would instead split
            // the column or the line.
            size_t plain = 0;
            for (size_t i = 0; i < size; ++i) {
                const char* escape = nullptr;
                switch (text[i]) {
                    case '\\': escape = "\\\\"; break;
                    case '\t': escape = "\\t"; break;
                    case '\n': escape = "\\n"; break;
                    case '\r': escape = "\\r"; break;
                    default: continue;
                }
                line.append(text + plain, i - plain);
                line += escape;
                plain = i + 1;
            }
            line.append(text + plain, size - plain);
            return;
        }
    }
}

}  // namespace

PostgresCopyWriter::PostgresCopyWriter(PGconn* connection, std::vector<HostField> fields, int64_t memberId,
                                       int64_t firstRecord, bool created, bool numberSource, bool dateSource, bool binary)
    : connection_(connection), fields_(std::move(fields)), memberId_(memberId), record_(firstRecord),
      created_(created), numberSource_(numberSource), dateSource_(dateSource), binary_(binary) {
    // Reads the member, since the parameter has been moved from. types_ and direct_ get one entry
    // per field in the same order, so one index serves all three. A text COPY takes no direct
    // path.
    for (const HostField& field : fields_) {
        types_.push_back(PostgresColumnOid(field));
        const uint32_t type = types_.back();
        direct_.push_back(!binary_ ? Direct::None
                          : SendsNumericDirectly(field, type) ? Direct::Numeric
                          : SendsTextDirectly(field, type)    ? Direct::Ascii
                                                              : Direct::None);
    }
}

PostgresCopyWriter::~PostgresCopyWriter() {
    // open_ is still set when Finish was not called or its last flush failed; ending the COPY here
    // frees the connection for other statements.
    if (open_) AbandonCopy(connection_);
}

HostError PostgresCopyWriter::Start(const std::string& copy) {
    PgResult result(Exec(connection_, copy.c_str()));
    if (result.status() != PGRES_COPY_IN) return Failure(result, "replace");
    // Set only after the server has agreed to take data, so a refused COPY is not abandoned later.
    open_ = true;
    // A flush comes only after a line has brought the buffer to the chunk size, so the extra room
    // takes that line's overrun without reallocating.
    buffer_.reserve(kCopyChunk + 64 * 1024);
    if (binary_) AppendBinaryCopyHeader(buffer_);
    return {};
}

HostError PostgresCopyWriter::Write(const uint8_t* record, const RecordOptions& options, int64_t sequence) {
    // Where this line begins in a buffer that may hold earlier, unsent lines. On a refusal the
    // buffer is cut back to here, those lines stay, and record_ has not advanced, so the next
    // record accepted takes the same number.
    const size_t start = StartLine();
    size_t position = 0;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const HostField& field = fields_[i];
        const size_t length = HostByteLength(field, options.dateTime);
        // A false answer sends the field through decoding, which appends it from the start; this
        // relies on a refused direct write leaving nothing in the buffer.
        if (AppendDirect(i, record + position, length, options)) {
            position += length;
            continue;
        }
        const size_t room = DecodeScratchLength(field, options.dateTime);
        // Grows to the largest need met so far and is kept for later fields and records.
        if (scratch_.size() < room) scratch_.resize(room);
        StoredValue value;
        HostError error = DecodeStoredValue(record + position, field, options, scratch_.data(), value);
        if (!error) error = RefuseNul(record + position, length, field, value, options);
        if (!error) error = AppendValue(i, value, i == 0);
        if (error) {
            buffer_.resize(start);
            return error;
        }
        position += length;
    }
    return EndLine(sequence);
}

bool PostgresCopyWriter::AppendDirect(size_t field, const uint8_t* bytes, size_t length, const RecordOptions& options) {
    switch (direct_[field]) {
        case Direct::Numeric: return AppendNumericFromField(bytes, fields_[field], buffer_);
        case Direct::Ascii: return AppendAsciiFromField(bytes, length, options, buffer_);
        case Direct::None: return false;
    }
    return false;
}

// Values come as text, so the direct paths are not used. The row must hold a value for each field,
// in field order. A refused row is cut from the buffer just as in Write.
HostError PostgresCopyWriter::WriteTexts(const RowValues& row, size_t rowNumber) {
    const size_t start = StartLine();
    std::string room;
    for (size_t i = 0; i < fields_.size(); ++i) {
        StoredValue value;
        HostError error = ParseTextValue(fields_[i], row[i], room, value);
        if (!error) error = AppendValue(i, value, i == 0);
        if (error) {
            buffer_.resize(start);
            error.text = "Row " + std::to_string(rowNumber) + ": " + error.text;
            return error;
        }
    }
    // Such rows have no sequence number of their own; where the table has that column they get
    // 0.00.
    return EndLine(0);
}

HostError PostgresCopyWriter::Finish() {
    // Without an open COPY there is nothing to end, so a second call after success does nothing.
    if (!open_) return {};
    if (binary_) AppendBinaryCopyTrailer(buffer_);
    // The trailer and the remaining lines must go out before the COPY is ended. If this fails,
    // open_ stays set and the destructor abandons the COPY.
    if (HostError error = Flush()) return error;
    open_ = false;
    if (PQputCopyEnd(connection_, nullptr) != 1) {
        return Refuse(kHostSystemError, std::string("The host database failed (replace): ") + PQerrorMessage(connection_));
    }
    // Handing over data does not show that the server accepted it; an error in a record, such as a
    // broken constraint, surfaces in this final result.
    PgResult result(Await(connection_));
    return result.ok() ? HostError{} : Failure(result, "replace");
}

HostError PostgresCopyWriter::AppendValue(size_t field, const StoredValue& value, bool first) {
    if (!binary_) {
        // Tabs go between values only. For a created table StartLine has already written the tab
        // before the first field.
        if (!first) buffer_ += '\t';
        AppendCopyValue(value, buffer_);
        return {};
    }
    if (AppendBinaryValue(value, types_[field], buffer_)) return {};
    return Refuse(kHostSystemError, "Field " + fields_[field].name + ": the value has no form of its column's type.");
}

size_t PostgresCopyWriter::StartLine() {
    const size_t start = buffer_.size();
    if (binary_) {
        // A binary row states its number of columns first: the fields, member and record number,
        // and one for each source column. Five fields with only numberSource_ set give 8. The
        // count must match what StartLine, the fields and EndLine write, and the columns the COPY
        // statement names.
        const size_t extra = (numberSource_ ? 1 : 0) + (dateSource_ ? 1 : 0);
        AppendBinaryFieldCount(static_cast<uint16_t>(fields_.size() + 2 + extra), buffer_);
        StoredValue number;
        number.type = StoredValue::Type::Integer;
        number.integer = memberId_;
        AppendBinaryValue(number, kPgInt4, buffer_);
        number.integer = record_ + 1;
        AppendBinaryValue(number, kPgInt8, buffer_);
        return start;
    }
    if (created_) {
        AppendNumber(memberId_, buffer_);
        buffer_ += '\t';
        AppendNumber(record_ + 1, buffer_);
        buffer_ += '\t';
    }
    return start;
}

HostError PostgresCopyWriter::EndLine(int64_t sequence) {
    // Counted once the fields are all in place, so refused lines leave no gap in the numbers.
    ++record_;
    if (binary_) {
        StoredValue number;
        number.type = StoredValue::Type::Text;
        if (numberSource_) {
            // The number is written with two decimals: sequence 1200 becomes 1200.00. It comes
            // before the date, which is written as 0, in both forms of the COPY.
            const std::string sequenceText = std::to_string(sequence) + ".00";
            number.text = sequenceText;
            AppendBinaryValue(number, kPgNumeric, buffer_);
        }
        number.text = "0";
        if (dateSource_) AppendBinaryValue(number, kPgNumeric, buffer_);
        return buffer_.size() >= kCopyChunk ? Flush() : HostError{};
    }
    if (numberSource_) {
        buffer_ += '\t';
        AppendNumber(sequence, buffer_);
        buffer_ += ".00";
    }
    if (dateSource_) buffer_ += "\t0";
    buffer_ += '\n';
    // Flushing only at the end of a line keeps the start offsets held by Write and WriteTexts
    // valid while a line is being built.
    return buffer_.size() >= kCopyChunk ? Flush() : HostError{};
}

HostError PostgresCopyWriter::Flush() {
    // libpq takes its own copy of the data, so the buffer can be cleared and refilled at once. An
    // empty buffer sends nothing and succeeds.
    if (!buffer_.empty() && PQputCopyData(connection_, buffer_.data(), static_cast<int>(buffer_.size())) != 1) {
        return Refuse(kHostSystemError, std::string("The host database failed (replace): ") + PQerrorMessage(connection_));
    }
    buffer_.clear();
    return {};
}

}  // namespace vxfrpcs::hostdb
