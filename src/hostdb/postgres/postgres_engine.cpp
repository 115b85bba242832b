// The PostgreSQL engine. Every SQL text here is our own: names reach it only quoted as
// identifiers (PQescapeIdentifier rules) and values only as parameters; a select's text is the
// host's rewrite, run read-only in a transaction of its own under a statement timeout.
#include "hostdb/postgres/postgres_engine.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <thread>

#include <poll.h>

#include "hostdb/postgres/postgres_plan.h"
#include "hostdb/postgres/postgres_types.h"
#include "codec/decimal_codec.h"
#include "hostdb/query_cancel.h"
#include "hostdb/select_statement.h"

namespace vxfrpcs::hostdb {
namespace {

constexpr const char* kCatalogSchema = "hostdb_catalog";
constexpr const char* kMemberColumn = "hostdb_member";
constexpr const char* kRecordColumn = "hostdb_rrn";
constexpr const char* kStatementTimeout = "300s";
constexpr int kFetchRows = 4096;
// work_mem is per sort or hash of a plan: a select's take a share of the query memory limit.
constexpr int64_t kWorkMemoryShare = 16;
constexpr int64_t kMinimumWorkMemory = 64;  // kB, PostgreSQL's least
// How often a replace asks again for a member that another transfer holds.
constexpr std::chrono::milliseconds kLockRetry{100};
// What a send hands libpq at once: below the socket's buffer, so that the server parses one
// chunk while the next is made (256 KiB chunks measured 2 s slower at 1M rows: the two took turns).
constexpr size_t kCopyChunk = 64 * 1024;
// The member of a table the host did not create.
constexpr int64_t kOnlyMember = 1;

// The catalog is read by every role and changed only through its functions, which run as the
// catalog's owner and let a role change the entries of a table only as far as the server lets
// that role change the table itself (session_user: the role that connected).
constexpr const char* kCatalog = R"sql(
CREATE SCHEMA hostdb_catalog;
CREATE TABLE hostdb_catalog.files(table_oid oid PRIMARY KEY, type integer NOT NULL,
                                  text text NOT NULL DEFAULT '');
CREATE TABLE hostdb_catalog.fields(table_oid oid NOT NULL, position integer NOT NULL, name text NOT NULL,
                                   kind integer NOT NULL, length integer NOT NULL, decimals integer NOT NULL,
                                   PRIMARY KEY(table_oid, position));
CREATE TABLE hostdb_catalog.members(id serial PRIMARY KEY, table_oid oid NOT NULL, name text NOT NULL,
                                    text text NOT NULL DEFAULT '', UNIQUE(table_oid, name));
REVOKE ALL ON SCHEMA hostdb_catalog FROM PUBLIC;
GRANT USAGE ON SCHEMA hostdb_catalog TO PUBLIC;
GRANT SELECT ON hostdb_catalog.files, hostdb_catalog.fields, hostdb_catalog.members TO PUBLIC;

-- The owner of a table (or of its schema) may make it a host file and end that again.
CREATE FUNCTION hostdb_catalog.owns(t oid) RETURNS boolean LANGUAGE sql STABLE
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
  SELECT EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = t AND
                 (pg_has_role(session_user, c.relowner, 'USAGE') OR pg_has_role(session_user, n.nspowner, 'USAGE')))
$f$;
-- Who may replace a table's records (INSERT and DELETE) may add and remove its members.
CREATE FUNCTION hostdb_catalog.writes(t oid) RETURNS boolean LANGUAGE sql STABLE
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
  SELECT EXISTS (SELECT 1 FROM pg_class c WHERE c.oid = t) AND has_table_privilege(session_user, t, 'INSERT')
         AND has_table_privilege(session_user, t, 'DELETE')
$f$;

CREATE FUNCTION hostdb_catalog.register_file(t oid, file_type integer, file_text text, names text[], kinds integer[],
                                             lengths integer[], scales integer[]) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
  IF NOT hostdb_catalog.owns(t) THEN
    RAISE EXCEPTION 'only the owner of table % may make it a host file', t::regclass USING ERRCODE = '42501';
  END IF;
  -- What a dropped table of the same oid left behind.
  DELETE FROM hostdb_catalog.fields WHERE table_oid = t;
  DELETE FROM hostdb_catalog.members WHERE table_oid = t;
  DELETE FROM hostdb_catalog.files WHERE table_oid = t;
  INSERT INTO hostdb_catalog.files(table_oid, type, text) VALUES (t, file_type, file_text);
  INSERT INTO hostdb_catalog.fields(table_oid, position, name, kind, length, decimals)
    SELECT t, i, names[i], kinds[i], lengths[i], scales[i] FROM generate_subscripts(names, 1) AS i;
END
$f$;

CREATE FUNCTION hostdb_catalog.unregister_file(t oid) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
  IF NOT hostdb_catalog.owns(t) THEN
    RAISE EXCEPTION 'only the owner of table % may drop it', t::regclass USING ERRCODE = '42501';
  END IF;
  DELETE FROM hostdb_catalog.fields WHERE table_oid = t;
  DELETE FROM hostdb_catalog.members WHERE table_oid = t;
  DELETE FROM hostdb_catalog.files WHERE table_oid = t;
END
$f$;

CREATE FUNCTION hostdb_catalog.add_member(t oid, member_name text, member_text text) RETURNS integer LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE made integer;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM hostdb_catalog.files WHERE table_oid = t) OR NOT hostdb_catalog.writes(t) THEN
    RAISE EXCEPTION 'not authorized to add a member to table %', t::regclass USING ERRCODE = '42501';
  END IF;
  INSERT INTO hostdb_catalog.members(table_oid, name, text) VALUES (t, member_name, member_text) RETURNING id INTO made;
  RETURN made;
END
$f$;

CREATE FUNCTION hostdb_catalog.drop_member(member integer) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE t oid;
BEGIN
  SELECT table_oid INTO t FROM hostdb_catalog.members WHERE id = member;
  IF t IS NULL OR NOT hostdb_catalog.writes(t) THEN
    RAISE EXCEPTION 'not authorized to drop member %', member USING ERRCODE = '42501';
  END IF;
  DELETE FROM hostdb_catalog.members WHERE id = member;
END
$f$;
)sql";

// A host file's own CCSID, part of every new catalog; a catalog made before files had one gains
// it when its owner connects (until then its files take the host system's CCSID).
constexpr const char* kFileCcsids = R"sql(
CREATE TABLE IF NOT EXISTS hostdb_catalog.file_ccsids(table_oid oid PRIMARY KEY, ccsid integer NOT NULL);
GRANT SELECT ON hostdb_catalog.file_ccsids TO PUBLIC;
-- 0: none of its own.
CREATE OR REPLACE FUNCTION hostdb_catalog.set_file_ccsid(t oid, file_ccsid integer) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
  IF NOT hostdb_catalog.owns(t) THEN
    RAISE EXCEPTION 'only the owner of table % may give it a CCSID', t::regclass USING ERRCODE = '42501';
  END IF;
  DELETE FROM hostdb_catalog.file_ccsids WHERE table_oid = t;
  IF file_ccsid <> 0 THEN
    INSERT INTO hostdb_catalog.file_ccsids(table_oid, ccsid) VALUES (t, file_ccsid);
  END IF;
END
$f$;
)sql";

// A field's positive sign and description text (a file described from a copybook), part of
// every new catalog; an older catalog gains them as it gained file CCSIDs.
constexpr const char* kFieldDetails = R"sql(
CREATE TABLE IF NOT EXISTS hostdb_catalog.field_details(table_oid oid NOT NULL, position integer NOT NULL,
                                                        positive_sign integer NOT NULL, text text NOT NULL,
                                                        PRIMARY KEY(table_oid, position));
GRANT SELECT ON hostdb_catalog.field_details TO PUBLIC;
-- Empty arrays: the defaults for every field.
CREATE OR REPLACE FUNCTION hostdb_catalog.set_field_details(t oid, signs integer[], texts text[]) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
  IF NOT hostdb_catalog.owns(t) THEN
    RAISE EXCEPTION 'only the owner of table % may describe its fields', t::regclass USING ERRCODE = '42501';
  END IF;
  DELETE FROM hostdb_catalog.field_details WHERE table_oid = t;
  INSERT INTO hostdb_catalog.field_details(table_oid, position, positive_sign, text)
    SELECT t, i, signs[i], texts[i] FROM generate_subscripts(signs, 1) AS i;
END
$f$;
)sql";

// A PostgreSQL array literal of texts: every element quoted.
std::string TextArray(const std::vector<std::string>& texts) {
    std::string array = "{";
    for (size_t i = 0; i < texts.size(); ++i) {
        array += i ? ",\"" : "\"";
        for (char c : texts[i]) {
            if (c == '"' || c == '\\') array += '\\';
            array += c;
        }
        array += '"';
    }
    return array + "}";
}

// Schemas that are never libraries.
constexpr const char* kLibrarySchemas =
    "n.nspname !~ '^pg_' AND n.nspname NOT IN ('information_schema', 'hostdb_catalog')";

struct Result {
    PGresult* result = nullptr;
    explicit Result(PGresult* r = nullptr) : result(r) {}
    ~Result() { PQclear(result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ExecStatusType status() const { return result ? PQresultStatus(result) : PGRES_FATAL_ERROR; }
    bool ok() const { return status() == PGRES_COMMAND_OK || status() == PGRES_TUPLES_OK; }
    int rows() const { return PQntuples(result); }
    std::string text(int row, int column) const { return PQgetvalue(result, row, column); }
    bool null(int row, int column) const { return PQgetisnull(result, row, column) != 0; }
    int64_t number(int row, int column) const { return std::stoll(PQgetvalue(result, row, column)); }
    std::string state() const {
        const char* code = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        return code ? code : "";
    }
    std::string message() const {
        const char* text = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        return text ? text : "no answer from the server";
    }
};

std::string Quote(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted.push_back('"');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Waits for the answer of the statement sent last: its last result, or its first failure, or a
// COPY's start. While the server works, a cancel of the user stops the statement there.
void CancelStatement(PGconn* connection) {
    if (PGcancel* cancel = PQgetCancel(connection)) {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
    }
}

// Waits for more of the server's answer; a cancel of the user meanwhile stops the statement
// (asked once). False when the connection failed.
bool AwaitInput(PGconn* connection, bool& cancelled) {
    pollfd socket{PQsocket(connection), POLLIN, 0};
    if (poll(&socket, 1, 100) == 0 && !cancelled && CancelRequested()) {
        cancelled = true;
        CancelStatement(connection);
    }
    return PQconsumeInput(connection) != 0;
}

PGresult* Await(PGconn* connection) {
    bool cancelled = false;
    PGresult* kept = nullptr;
    while (true) {
        while (PQisBusy(connection)) {
            if (!AwaitInput(connection, cancelled)) break;
        }
        PGresult* result = PQgetResult(connection);
        if (!result) return kept;
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT) {
            PQclear(kept);
            return result;
        }
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(result);
        } else {
            PQclear(kept);
            kept = result;
        }
    }
}

PGresult* Exec(PGconn* connection, const char* sql) {
    return PQsendQuery(connection, sql) ? Await(connection) : nullptr;
}

HostError Failure(const Result& result, std::string_view what) {
    if (result.state() == "57014" && CancelRequested()) return Refuse(kHostSystemError, "The transfer was cancelled.");
    if (result.state() == "42501") return Refuse(kHostNotAuthorized, "Not authorized (" + std::string(what) + "): " + result.message() + ".");
    if (result.state() == "55P03") {
        return Refuse(kHostQueryStopped, "The host file is in use by another session (" + std::string(what) +
                                             "): it stayed locked longer than the host system's lock-wait limit.");
    }
    return Refuse(kHostSystemError, "The host database failed (" + std::string(what) + "): " + result.message() + ".");
}

Result Run(PGconn* connection, const std::string& sql, std::initializer_list<std::string> parameters = {}) {
    std::vector<const char*> values;
    for (const std::string& parameter : parameters) values.push_back(parameter.c_str());
    return Result(PQsendQueryParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                    nullptr, nullptr, 0)
                      ? Await(connection)
                      : nullptr);
}

HostError Execute(PGconn* connection, const std::string& sql, std::string_view what) {
    Result result(Exec(connection, sql.c_str()));
    return result.ok() ? HostError{} : Failure(result, what);
}

// The library of a schema name, or empty when the name is not a host name.
std::string LibraryName(const std::string& schema) {
    std::string name;
    return NormalizeName(schema, name) ? name : std::string();
}

// Ends a COPY FROM STDIN that did not finish: the server discards what it took.
void AbandonCopy(PGconn* connection) {
    PQputCopyEnd(connection, "the send did not end");
    while (PGresult* result = PQgetResult(connection)) PQclear(result);
}

// A value of the server's text output as the stored value of `field`: characters and graphic
// text without their trailing blanks, bytea's "\x" digits as their bytes (kept in `bytes`),
// other values as they read. `text` null: no value.
HostError ServerValue(const HostField& field, const char* text, size_t length, std::string& bytes, StoredValue& value) {
    value = StoredValue{};
    if (!text) return {};
    std::string_view read(text, length);
    if (field.kind == FieldKind::Character || field.kind == FieldKind::Graphic) {
        while (!read.empty() && read.back() == ' ') read.remove_suffix(1);
    } else if (field.kind == FieldKind::Hex) {
        if (read.size() < 2 || read[0] != '\\' || read[1] != 'x' || read.size() % 2 != 0) {
            return Refuse(kHostSystemError, "Field " + field.name + ": the database gave no hex value.");
        }
        bytes.resize((read.size() - 2) / 2);
        if (!codec::EncodeHex(read.substr(2), reinterpret_cast<uint8_t*>(bytes.data()), bytes.size())) {
            return Refuse(kHostSystemError, "Field " + field.name + ": the database gave no hex value.");
        }
        value.type = StoredValue::Type::Blob;
        value.text = bytes;
        return {};
    }
    value.type = StoredValue::Type::Text;
    value.text = read;
    return {};
}

void AppendNumber(int64_t number, std::string& line) {
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    line.append(digits, end);
}

// PostgreSQL's text holds no NUL character: a character field whose bytes hold 0x00 (NUL in
// every CCSID) is refused at its place instead of failing the whole statement.
HostError RefuseNul(const uint8_t* bytes, size_t length, const HostField& field, const StoredValue& value,
                    const RecordOptions& options) {
    if (field.kind != FieldKind::Character || value.type != StoredValue::Type::Text ||
        std::memchr(value.text.data(), '\0', value.text.size()) == nullptr) {
        return {};
    }
    const auto* nul = static_cast<const uint8_t*>(std::memchr(bytes, 0, length));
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
            auto [end, error] = std::to_chars(digits, digits + sizeof digits, value.real);
            line.append(digits, end);
            return;
        }
        case StoredValue::Type::Blob:
            line += "\\\\x";
            line += codec::DecodeHex(reinterpret_cast<const uint8_t*>(value.text.data()), value.text.size());
            return;
        case StoredValue::Type::Text: {
            const char* text = value.text.data();
            const size_t size = value.text.size();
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

class PostgresWriter : public RecordWriter {
public:
    PostgresWriter(PGconn* connection, std::vector<HostField> fields, int64_t memberId, int64_t firstRecord,
                   bool created, bool numberSource, bool dateSource)
        : connection_(connection), fields_(std::move(fields)), memberId_(memberId), record_(firstRecord),
          created_(created), numberSource_(numberSource), dateSource_(dateSource) {}
    ~PostgresWriter() override {
        if (open_) AbandonCopy(connection_);
    }

    HostError Start(const std::string& copy) {
        Result result(Exec(connection_, copy.c_str()));
        if (result.status() != PGRES_COPY_IN) return Failure(result, "replace");
        open_ = true;
        buffer_.reserve(kCopyChunk + 64 * 1024);
        return {};
    }

    // Each field is decoded and written to the line at once; a refused field takes its line back.
    HostError Write(const uint8_t* record, const RecordOptions& options, int64_t sequence) override {
        const size_t start = StartLine();
        size_t position = 0;
        for (size_t i = 0; i < fields_.size(); ++i) {
            const HostField& field = fields_[i];
            const size_t room = DecodeScratchLength(field, options.dateTime);
            if (scratch_.size() < room) scratch_.resize(room);
            StoredValue value;
            HostError error = DecodeStoredValue(record + position, field, options, scratch_.data(), value);
            if (!error) error = RefuseNul(record + position, HostByteLength(field, options.dateTime), field, value, options);
            if (error) {
                buffer_.resize(start);
                return error;
            }
            if (i) buffer_ += '\t';
            AppendCopyValue(value, buffer_);
            position += HostByteLength(field, options.dateTime);
        }
        return EndLine(sequence);
    }

    HostError WriteTexts(const RowValues& row, size_t rowNumber) {
        const size_t start = StartLine();
        std::string room;
        for (size_t i = 0; i < fields_.size(); ++i) {
            StoredValue value;
            if (HostError error = ParseTextValue(fields_[i], row[i], room, value)) {
                buffer_.resize(start);
                error.text = "Row " + std::to_string(rowNumber) + ": " + error.text;
                return error;
            }
            if (i) buffer_ += '\t';
            AppendCopyValue(value, buffer_);
        }
        return EndLine(0);
    }

    HostError Finish() override {
        if (!open_) return {};
        if (HostError error = Flush()) return error;
        open_ = false;
        if (PQputCopyEnd(connection_, nullptr) != 1) {
            return Refuse(kHostSystemError, std::string("The host database failed (replace): ") + PQerrorMessage(connection_));
        }
        Result result(Await(connection_));
        return result.ok() ? HostError{} : Failure(result, "replace");
    }

private:
    // The member and record number that start a line of a file the host created; where it starts.
    size_t StartLine() {
        const size_t start = buffer_.size();
        if (created_) {
            AppendNumber(memberId_, buffer_);
            buffer_ += '\t';
            AppendNumber(record_ + 1, buffer_);
            buffer_ += '\t';
        }
        return start;
    }
    HostError EndLine(int64_t sequence) {
        ++record_;
        if (numberSource_) {
            buffer_ += '\t';
            AppendNumber(sequence, buffer_);
            buffer_ += ".00";
        }
        if (dateSource_) buffer_ += "\t0";
        buffer_ += '\n';
        return buffer_.size() >= kCopyChunk ? Flush() : HostError{};
    }
    HostError Flush() {
        if (!buffer_.empty() && PQputCopyData(connection_, buffer_.data(), static_cast<int>(buffer_.size())) != 1) {
            return Refuse(kHostSystemError, std::string("The host database failed (replace): ") + PQerrorMessage(connection_));
        }
        buffer_.clear();
        return {};
    }

    PGconn* connection_;
    std::vector<HostField> fields_;
    int64_t memberId_;
    int64_t record_;
    bool created_, numberSource_, dateSource_;
    bool open_ = false;
    std::vector<char> scratch_;
    std::string buffer_;
};

// Reads the rows of the select as the server streams them (COPY ... TO STDOUT): no round trip
// per batch, and the server reads on while the conversation encodes.
class PostgresCursor : public RecordCursor {
public:
    PostgresCursor(PGconn* connection, std::vector<HostField> fields, bool* inTransaction)
        : connection_(connection), fields_(std::move(fields)), inTransaction_(inTransaction),
          values_(fields_.size()), unescaped_(fields_.size()) {}
    ~PostgresCursor() override { End(); }

    // Starts the COPY of the select's rows and waits for the first, so that a failure or cancel
    // of the query while it starts is the select's.
    HostError Start(const std::string& sql) {
        // The line end ends a comment that closes the select, which would swallow the parenthesis.
        Result started(Exec(connection_, ("COPY (" + sql + "\n) TO STDOUT").c_str()));
        if (started.status() != PGRES_COPY_OUT) return QueryFailure(started);
        copying_ = true;
        return Read();
    }

    HostError Next(bool& row) override {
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

    HostError Encode(size_t column, const HostField& field, const RecordOptions& options, uint8_t* out) override {
        const std::string_view text = values_[column];
        StoredValue value;
        if (HostError error = ServerValue(field, text.data(), text.size(), bytes_, value)) return error;
        return EncodeStoredValue(value, field, options, out);
    }

    static HostError QueryFailure(const Result& result) {
        const std::string state = result.state();
        if (state == "57014" && CancelRequested()) return Refuse(kHostSystemError, "The query was cancelled.");
        if (state == "57014") return Refuse(kHostSystemError, "The query took longer than its time limit and was stopped.");
        return Refuse(kHostMalformed, "The query failed: " + result.message() + ".");
    }

private:
    // A line of COPY text -> its values: tab between, \N for no value (a null view), backslash
    // escapes undone into the column's own room.
    HostError Split(const char* line, size_t size) {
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
    static std::string_view Unescape(std::string_view text, std::string& room) {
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
    // The next line into `next_`; none at the end of the rows, where the cursor ends.
    HostError Read() {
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
        Result result(Await(connection_));
        HostError error = result.status() == PGRES_COMMAND_OK ? HostError{} : QueryFailure(result);
        End();
        return error;
    }
    static void FreeLine(char*& line) {
        if (line) PQfreemem(line);
        line = nullptr;
    }
    void End() {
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
            Result(Exec(connection_, "ROLLBACK"));
            *inTransaction_ = false;
        }
        ended_ = true;
    }

    PGconn* connection_;
    std::vector<HostField> fields_;
    bool* inTransaction_;
    char* current_ = nullptr;  // the row read by Encode
    char* next_ = nullptr;     // the row after it, read ahead
    int nextSize_ = 0;         // the bytes of the line read last
    bool copying_ = false;
    bool ended_ = false;
    std::vector<std::string_view> values_;  // of the current row; data() null: no value
    std::vector<std::string> unescaped_;
    std::string bytes_;  // a hex value's bytes
};

// The select's rows as the pass that types its expressions reads them: a value that no host
// field could hold is cut to the first length past what one holds (the pass refuses it as it
// would the whole), so the host never takes in a value of unbounded size, however large the
// query made it on the server. The server's own work is bounded by the select's work_mem.
std::string MeasuredValues(const std::string& sql, const PGresult* described, const std::vector<int>& expressions) {
    const int count = PQnfields(described);
    std::string columns, names;
    for (int i = 0; i < count; ++i) {
        const std::string name = "c" + std::to_string(i + 1);
        names += (i ? ", " : "") + name;
        const Oid type = PQftype(described, i);
        const bool expression = std::find(expressions.begin(), expressions.end(), i) != expressions.end();
        std::string column = "q." + name;
        if (expression && LengthFromValues(type, PQfmod(described, i))) {
            column = "substr(" + column + ", 1, " + std::to_string(kMaxCharacterLength + 1) + ")";
        } else if (expression && type == kPgNumeric) {
            // 32 places or 32 whole digits are past the 31 digits of a packed field.
            column = "CASE WHEN abs(" + column + ") >= 1e32 THEN 1e32 WHEN scale(" + column + ") > 32 THEN trunc(" + column +
                     ", 32) ELSE " + column + " END";
        }
        columns += (i ? ", " : "") + column;
    }
    return "SELECT " + columns + " FROM (" + sql + "\n) AS q(" + names + ")";
}

// The alias under which a member's subquery reads its file's table. A statement cannot spell it
// (the select's tokenizer refuses names that begin with hostdb_), so a scan of a file's table
// under any other alias is one the statement wrote itself: it would read every member.
constexpr const char* kMemberScanAlias = "hostdb_member_scan";

}  // namespace

std::string MaskedConninfo(const std::string& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (!options) {
        PQfreemem(error);
        return "(a connection string that cannot be read)";
    }
    std::string shown;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (!option->val) continue;
        if (!shown.empty()) shown += ' ';
        const bool secret = std::strcmp(option->keyword, "password") == 0 || option->dispchar[0] == '*';
        shown += std::string(option->keyword) + "=" + (secret ? "****" : option->val);
    }
    PQconninfoFree(options);
    return shown;
}

HostError PostgresEngine::Open(const std::string& conninfo, bool create, std::unique_ptr<PostgresEngine>& engine) {
    engine.reset();
    PGconn* connection = PQconnectdb(conninfo.c_str());
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        std::string reason = connection ? PQerrorMessage(connection) : "out of memory";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        PQfinish(connection);
        return Refuse(kHostSystemError, "Cannot connect to the PostgreSQL host system (" + MaskedConninfo(conninfo) +
                                            "): " + reason);
    }
    std::unique_ptr<PostgresEngine> opened(new PostgresEngine(connection));
    // Names are always qualified, so no schema of the search path can stand in for pg_catalog.
    if (HostError error = Execute(connection,
                                  "SET search_path = pg_catalog, pg_temp; SET standard_conforming_strings = on; SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; "
                                  "SET IntervalStyle = 'iso_8601'; SET extra_float_digits = 3; SET bytea_output = 'hex'",
                                  "session")) {
        return error;
    }
    Result catalog = Run(connection, "SELECT to_regnamespace('hostdb_catalog') IS NOT NULL, "
                                     "to_regclass('hostdb_catalog.file_ccsids') IS NOT NULL, "
                                     "to_regclass('hostdb_catalog.field_details') IS NOT NULL");
    if (!catalog.ok()) return Failure(catalog, "catalog");
    opened->fileCcsids_ = catalog.text(0, 1) == "t";
    opened->fieldDetails_ = catalog.text(0, 2) == "t";
    if (catalog.text(0, 0) != "t") {
        Result made(Exec(connection, (std::string("BEGIN;") + kCatalog + kFileCcsids + kFieldDetails + "COMMIT;").c_str()));
        opened->fileCcsids_ = made.ok();
        opened->fieldDetails_ = made.ok();
        if (!made.ok()) {
            Result(Exec(connection, "ROLLBACK"));
            return Refuse(kHostSystemError, std::string("The database has no host catalog") +
                                                (create ? "" : " (vxfr host init makes it)") + " and it cannot be made: " +
                                                made.message() + ".");
        }
    }
    if (!opened->fileCcsids_) {
        // Only the catalog's owner may add to it; for any other role the catalog stays as it is.
        Result added(Exec(connection, (std::string("BEGIN;") + kFileCcsids + "COMMIT;").c_str()));
        if (!added.ok()) Result(Exec(connection, "ROLLBACK"));
        opened->fileCcsids_ = added.ok();
    }
    if (!opened->fieldDetails_) {
        Result added(Exec(connection, (std::string("BEGIN;") + kFieldDetails + "COMMIT;").c_str()));
        if (!added.ok()) Result(Exec(connection, "ROLLBACK"));
        opened->fieldDetails_ = added.ok();
    }
    engine = std::move(opened);
    return {};
}

PostgresEngine::~PostgresEngine() {
    Rollback();
    PQfinish(connection_);
}

HostError PostgresEngine::Begin() {
    if (HostError error = Execute(connection_, "BEGIN", "transaction")) return error;
    inTransaction_ = true;
    // Any other lock a transfer waits for (a table another session locked) waits no longer than
    // the host system's limit either.
    const long milliseconds = std::lround(lockWait_.lockWaitSeconds * 1000);
    return Execute(connection_, "SET LOCAL lock_timeout = " + std::to_string(milliseconds), "transaction");
}

HostError PostgresEngine::Commit() {
    Result result(Exec(connection_, "COMMIT"));
    inTransaction_ = false;
    // A transaction that failed answers COMMIT with a rollback.
    if (!result.ok() || std::strcmp(PQcmdStatus(result.result), "ROLLBACK") == 0) {
        return Refuse(kHostSystemError, "The host database failed (commit): " +
                                            (result.ok() ? std::string("the transaction had failed") : result.message()) + ".");
    }
    return {};
}

void PostgresEngine::Rollback() {
    if (!inTransaction_) return;
    Result(Exec(connection_, "ROLLBACK"));
    inTransaction_ = false;
}

HostError PostgresEngine::UseSortSequence(SortSequence sequence) {
    if (sequence != SortSequence::Hex) {
        return Refuse(kHostUnsupportedOption, "A PostgreSQL host system compares characters by their code only (SRTSEQ(*HEX)).");
    }
    return {};
}

HostError PostgresEngine::Comment(const std::string& object, std::string_view text) {
    if (text.empty()) return {};
    char* literal = PQescapeLiteral(connection_, text.data(), text.size());
    if (!literal) return Refuse(kHostSystemError, "The text cannot be stored.");
    HostError error = Execute(connection_, "COMMENT ON " + object + " IS " + literal, "text");
    PQfreemem(literal);
    return error;
}

std::string PostgresEngine::QualifiedName(const Table& table) const { return Quote(table.schema) + "." + Quote(table.name); }

HostError PostgresEngine::FindLibrary(std::string_view library) {
    Result schemas = Run(connection_, std::string("SELECT n.nspname FROM pg_namespace n WHERE upper(n.nspname) = $1 AND ") + kLibrarySchemas,
                         {std::string(library)});
    if (!schemas.ok()) return Failure(schemas, "catalog");
    for (int i = 0; i < schemas.rows(); ++i) {
        if (LibraryName(schemas.text(i, 0)) == library) return {};
    }
    return Refuse(kHostNoLibrary, "Library " + std::string(library) + " not found.");
}

HostError PostgresEngine::FindFile(const FileReference& reference, FileInfo& info, int64_t* memberId, bool countRecords) {
    if (!reference.library.empty()) {
        if (HostError error = FindLibrary(reference.library)) return error;
    }
    Result found = Run(connection_,
                       std::string("SELECT c.oid, n.nspname, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND NOT c.relispartition AND upper(c.relname) = $1 AND ") +
                           kLibrarySchemas + (reference.library.empty() ? "" : " AND upper(n.nspname) = $2") + " ORDER BY n.nspname",
                       reference.library.empty() ? std::initializer_list<std::string>{reference.file}
                                                 : std::initializer_list<std::string>{reference.file, reference.library});
    if (!found.ok()) return Failure(found, "catalog");
    int64_t oid = 0;
    std::string library;
    int matches = 0;
    for (int i = 0; i < found.rows(); ++i) {
        std::string schema = LibraryName(found.text(i, 1)), name;
        if (schema.empty() || !NormalizeName(found.text(i, 2), name) || name != reference.file) continue;
        ++matches;
        oid = found.number(i, 0);
        library = schema;
    }
    if (matches == 0) {
        return Refuse(kHostNoFile, reference.library.empty() ? "File " + reference.file + " not found."
                                                             : "File " + reference.file + " not found in library " + reference.library + ".");
    }
    if (matches > 1) {
        return Refuse(kHostNoFile, "File " + reference.file + " is in more than one library; name its library.");
    }
    if (HostError error = LoadTable(static_cast<uint32_t>(oid), library, info, countRecords)) return error;
    if (memberId) {
        *memberId = 0;
        const Table& table = tables_[info.id];
        if (!table.created) {
            if (reference.member.empty() || reference.member == kLastMember || reference.member == info.name) *memberId = kOnlyMember;
        } else {
            const bool named = !reference.member.empty() && reference.member != kLastMember;
            Result member = named ? Run(connection_, "SELECT id FROM hostdb_catalog.members WHERE table_oid = $1 AND name = $2",
                                        {std::to_string(oid), reference.member})
                                  : Run(connection_, std::string("SELECT id FROM hostdb_catalog.members WHERE table_oid = $1 ORDER BY id") +
                                                         (reference.member.empty() ? "" : " DESC") + " LIMIT 1",
                                        {std::to_string(oid)});
            if (!member.ok()) return Failure(member, "catalog");
            if (member.rows() > 0) *memberId = member.number(0, 0);
        }
    }
    return {};
}

HostError PostgresEngine::LoadTable(uint32_t oid, const std::string& library, FileInfo& info, bool countRecords) {
    const std::string id = std::to_string(oid);
    Result table = Run(connection_,
                       std::string("SELECT n.nspname, c.relname, c.relkind, f.type, f.text, coalesce(obj_description(c.oid, 'pg_class'), ''), "
                                   "has_schema_privilege(n.oid, 'USAGE') AND has_table_privilege(c.oid, 'SELECT'), "
                                   "has_schema_privilege(n.oid, 'USAGE') AND has_table_privilege(c.oid, 'INSERT') AND "
                                   "has_table_privilege(c.oid, 'DELETE') AND c.relkind IN ('r', 'p'), ") +
                           (fileCcsids_ ? "(SELECT x.ccsid FROM hostdb_catalog.file_ccsids x WHERE x.table_oid = c.oid) " : "NULL ") +
                           "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "LEFT JOIN hostdb_catalog.files f ON f.table_oid = c.oid WHERE c.oid = $1",
                       {id});
    if (!table.ok() || table.rows() != 1) return Failure(table, "catalog");
    Table found;
    found.schema = table.text(0, 0);
    found.name = table.text(0, 1);
    found.view = table.text(0, 2) == "v" || table.text(0, 2) == "m";
    found.created = !table.null(0, 3);
    info = FileInfo{};
    info.id = oid;
    info.library = library;
    NormalizeName(found.name, info.name);
    info.type = found.created && table.number(0, 3) == 1 ? FileType::Source : FileType::Data;
    info.text = found.created ? table.text(0, 4) : table.text(0, 5);
    const bool read = table.text(0, 6) == "t", write = table.text(0, 7) == "t";
    info.authority = !read ? PublicAuthority::None : write ? PublicAuthority::All : PublicAuthority::Read;
    info.ccsid = !found.created || table.null(0, 8) ? 0 : static_cast<uint16_t>(table.number(0, 8));
    Result columns = Run(connection_,
                         "SELECT a.attname, a.attnum, a.atttypid, a.atttypmod FROM pg_attribute a "
                         "WHERE a.attrelid = $1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
                         {id});
    if (!columns.ok()) return Failure(columns, "catalog");
    if (found.created) {
        Result fields = Run(connection_,
                            "SELECT name, kind, length, decimals FROM hostdb_catalog.fields WHERE table_oid = $1 ORDER BY position", {id});
        if (!fields.ok()) return Failure(fields, "catalog");
        for (int i = 0; i < fields.rows(); ++i) {
            HostField field{fields.text(i, 0), static_cast<FieldKind>(fields.number(i, 1)),
                            static_cast<uint16_t>(fields.number(i, 2)), static_cast<uint8_t>(fields.number(i, 3))};
            int attribute = 0;
            for (int k = 0; k < columns.rows(); ++k) {
                if (columns.text(k, 0) == Lower(field.name)) attribute = static_cast<int>(columns.number(k, 1));
            }
            if (attribute == 0) return Refuse(kHostSystemError, "Field " + field.name + " of file " + info.library + "/" + info.name + " has no column.");
            found.columns.push_back(Lower(field.name));
            found.attributes.push_back(attribute);
            info.fields.push_back(field);
        }
        if (HostError error = LoadFieldDetails(id, info.fields)) return error;
        Result members = Run(connection_, "SELECT id, name, text FROM hostdb_catalog.members WHERE table_oid = $1 ORDER BY id", {id});
        if (!members.ok()) return Failure(members, "catalog");
        for (int i = 0; i < members.rows(); ++i) info.members.push_back({members.text(i, 1), members.text(i, 2), 0});
        if (countRecords) {
            for (int i = 0; i < members.rows(); ++i) {
                Result count = Run(connection_, "SELECT count(*) FROM " + QualifiedName(found) + " WHERE " + kMemberColumn + " = $1",
                                   {members.text(i, 0)});
                if (!count.ok()) return Failure(count, "count records");
                info.members[static_cast<size_t>(i)].records = count.number(0, 0);
            }
        }
    } else {
        // The longest values of the columns whose length they decide, in one pass.
        std::string longest;
        for (int k = 0; k < columns.rows(); ++k) {
            const auto type = static_cast<uint32_t>(columns.number(k, 2));
            if (!LengthFromValues(type, static_cast<int32_t>(columns.number(k, 3)))) continue;
            longest += std::string(longest.empty() ? "" : ", ") + "max(octet_length(" + Quote(columns.text(k, 0)) + "))";
        }
        std::unique_ptr<Result> lengths;
        if (!longest.empty() && read) {
            lengths = std::make_unique<Result>(Exec(connection_, ("SELECT " + longest + " FROM " + QualifiedName(found)).c_str()));
            if (!lengths->ok()) return Failure(*lengths, "catalog");
        }
        int measured = 0;
        std::set<std::string> names;
        for (int k = 0; k < columns.rows(); ++k) {
            HostField field;
            const std::string column = columns.text(k, 0);
            if (!NormalizeName(column, field.name) || !names.insert(field.name).second) {
                return Refuse(kHostNoField, "Column \"" + column + "\" of table " + found.schema + "." + found.name +
                                                " has no host field name (" + kNameRule + ").");
            }
            const auto type = static_cast<uint32_t>(columns.number(k, 2));
            const auto typmod = static_cast<int32_t>(columns.number(k, 3));
            std::optional<size_t> length;
            if (LengthFromValues(type, typmod)) {
                if (lengths && !lengths->null(0, measured)) length = static_cast<size_t>(lengths->number(0, measured));
                ++measured;
            }
            if (HostError error = MapPostgresColumn(type, typmod, length, field)) {
                error.text = "File " + info.library + "/" + info.name + ": " + error.text;
                return error;
            }
            found.columns.push_back(column);
            found.attributes.push_back(static_cast<int>(columns.number(k, 1)));
            found.keepsBlanks.push_back(type == kPgVarchar || type == kPgText);
            info.fields.push_back(field);
        }
        MemberInfo member{info.name, "", 0};
        if (countRecords && read) {
            Result count(Exec(connection_, ("SELECT count(*) FROM " + QualifiedName(found)).c_str()));
            if (!count.ok()) return Failure(count, "count records");
            member.records = count.number(0, 0);
        }
        info.members.push_back(member);
        if (found.view) info.authority = read ? PublicAuthority::Read : PublicAuthority::None;
    }
    tables_[info.id] = std::move(found);
    return {};
}

HostError PostgresEngine::MemberName(const FileInfo& file, int64_t memberId, std::string& name) {
    const Table& table = tables_[file.id];
    if (!table.created) {
        name = file.name;
        return {};
    }
    Result member = Run(connection_, "SELECT name FROM hostdb_catalog.members WHERE id = $1", {std::to_string(memberId)});
    if (!member.ok() || member.rows() != 1) return Failure(member, "member");
    name = member.text(0, 0);
    return {};
}

HostError PostgresEngine::ListCatalog(bool members, std::vector<CatalogEntry>& entries) {
    entries.clear();
    Result listed(Exec(connection_, (std::string("SELECT n.nspname, c.relname, f.table_oid IS NOT NULL, m.name "
                                                   "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                   "LEFT JOIN hostdb_catalog.files f ON f.table_oid = c.oid ") +
                                       (members ? "LEFT JOIN hostdb_catalog.members m ON m.table_oid = c.oid "
                                                : "LEFT JOIN (SELECT NULL::text AS name, NULL::integer AS id) m ON false ") +
                                       "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND NOT c.relispartition AND " + kLibrarySchemas +
                                       " ORDER BY upper(n.nspname), upper(c.relname), m.id")
                                          .c_str()));
    if (!listed.ok()) return Failure(listed, "listing");
    for (int i = 0; i < listed.rows(); ++i) {
        CatalogEntry entry{LibraryName(listed.text(i, 0)), "", ""};
        if (entry.library.empty() || !NormalizeName(listed.text(i, 1), entry.file)) continue;
        if (members) {
            const bool created = listed.text(i, 2) == "t";
            if (created && listed.null(i, 3)) continue;  // a file without members
            entry.member = created ? listed.text(i, 3) : entry.file;
        }
        entries.push_back(entry);
    }
    return {};
}

HostError PostgresEngine::ListLibraries(std::vector<std::string>& libraries) {
    libraries.clear();
    Result schemas(Exec(connection_, (std::string("SELECT n.nspname FROM pg_namespace n WHERE ") + kLibrarySchemas).c_str()));
    if (!schemas.ok()) return Failure(schemas, "catalog");
    for (int i = 0; i < schemas.rows(); ++i) {
        std::string name = LibraryName(schemas.text(i, 0));
        if (!name.empty()) libraries.push_back(name);
    }
    std::sort(libraries.begin(), libraries.end());
    return {};
}

HostError PostgresEngine::ListFiles(std::string_view library, std::vector<std::string>& files) {
    files.clear();
    if (HostError error = FindLibrary(library)) return error;
    std::vector<CatalogEntry> entries;
    if (HostError error = ListCatalog(false, entries)) return error;
    for (const CatalogEntry& entry : entries) {
        if (entry.library == library) files.push_back(entry.file);
    }
    return {};
}

HostError PostgresEngine::CreateLibrary(const std::string& library, std::string_view text) {
    if (!FindLibrary(library)) return Refuse(kHostAlreadyExists, "Library " + library + " already exists.");
    Result made(Exec(connection_, ("CREATE SCHEMA " + Quote(Lower(library))).c_str()));
    if (made.state() == "42P06") return Refuse(kHostAlreadyExists, "Library " + library + " already exists.");
    if (!made.ok()) return Failure(made, "create library");
    // Every role may reach the library's files; what it may do with each is the file's own grants.
    if (HostError error = Execute(connection_, "GRANT USAGE ON SCHEMA " + Quote(Lower(library)) + " TO PUBLIC", "create library")) {
        return error;
    }
    return Comment("SCHEMA " + Quote(Lower(library)), text);
}

HostError PostgresEngine::CreateFile(const std::string& library, const std::string& file, FileType type,
                                     const std::vector<HostField>& fields, PublicAuthority authority, std::string_view text,
                                     uint16_t ccsid, int64_t& fileId) {
    Result schema = Run(connection_, std::string("SELECT n.nspname FROM pg_namespace n WHERE upper(n.nspname) = $1 AND ") + kLibrarySchemas,
                        {library});
    if (!schema.ok() || schema.rows() == 0) return Refuse(kHostNoLibrary, "Library " + library + " not found.");
    Table table{schema.text(0, 0), Lower(file), true, false, {}, {}, {}};
    std::string sql = "CREATE TABLE " + QualifiedName(table) + "(" + kMemberColumn + " integer NOT NULL, " + kRecordColumn +
                      " bigint NOT NULL";
    for (const HostField& field : fields) sql += ", " + Quote(Lower(field.name)) + " " + PostgresColumnType(field);
    sql += std::string(", PRIMARY KEY(") + kMemberColumn + ", " + kRecordColumn + "))";
    // Two transfers creating one new file: the second waits for the first to end and then finds
    // the file there, instead of meeting the server's half-made type of the same name.
    Result serial = Run(connection_, "SELECT pg_advisory_xact_lock(hashtext($1))", {QualifiedName(table)});
    if (!serial.ok()) return Failure(serial, "create file");
    Result made(Exec(connection_, sql.c_str()));
    if (made.state() == "42P07" || made.state() == "23505") return Refuse(kHostAlreadyExists, "File " + file + " already exists.");
    if (!made.ok()) return Failure(made, "create file");
    Result oid = Run(connection_, "SELECT $1::regclass::oid", {QualifiedName(table)});
    if (!oid.ok()) return Failure(oid, "create file");
    fileId = oid.number(0, 0);
    const std::string id = std::to_string(fileId);
    // Names are host names (letters, digits, _ # @ $); quoted as array elements all the same.
    std::string names = "{", kinds = "{", lengths = "{", scales = "{";
    for (size_t i = 0; i < fields.size(); ++i) {
        const char* comma = i ? "," : "";
        std::string name = "\"";
        for (char c : fields[i].name) {
            if (c == '"' || c == '\\') name += '\\';
            name += c;
        }
        names += comma + name + "\"";
        kinds += comma + std::to_string(static_cast<int>(fields[i].kind));
        lengths += comma + std::to_string(fields[i].length);
        scales += comma + std::to_string(fields[i].decimals);
    }
    Result entry = Run(connection_, "SELECT hostdb_catalog.register_file($1, $2, $3, $4, $5, $6, $7)",
                       {id, std::to_string(static_cast<int>(type)), std::string(text), names + "}", kinds + "}",
                        lengths + "}", scales + "}"});
    if (!entry.ok()) return Failure(entry, "create file");
    if (ccsid != 0 && !fileCcsids_) {
        return Refuse(kHostCannotCreate, "The host catalog of this PostgreSQL system keeps no file CCSIDs yet (its owner's "
                                         "next connection adds them); create the file without --ccsid.");
    }
    // Also without a CCSID of its own: a dropped table of the same oid may have left one.
    if (fileCcsids_) {
        Result kept = Run(connection_, "SELECT hostdb_catalog.set_file_ccsid($1, $2)", {id, std::to_string(ccsid)});
        if (!kept.ok()) return Failure(kept, "create file");
    }
    if (HostError error = SetFieldDetails(id, fields)) return error;
    // The file's public authority becomes the grants to PUBLIC.
    const char* grant = authority == PublicAuthority::Read ? "SELECT"
                        : authority == PublicAuthority::None ? nullptr
                                                             : "SELECT, INSERT, DELETE";
    if (grant) {
        if (HostError error = Execute(connection_, std::string("GRANT ") + grant + " ON " + QualifiedName(table) + " TO PUBLIC", "create file")) {
            return error;
        }
    }
    return Comment("TABLE " + QualifiedName(table), text);
}

// Also for a file with the defaults only: a dropped table of the same oid may have left details.
HostError PostgresEngine::SetFieldDetails(const std::string& id, const std::vector<HostField>& fields) {
    bool any = false;
    for (const HostField& field : fields) any = any || field.positiveSign != kPreferredPositiveSign || !field.text.empty();
    if (!fieldDetails_) {
        if (!any) return {};
        return Refuse(kHostCannotCreate, "The host catalog of this PostgreSQL system keeps no field signs yet (its owner's "
                                         "next connection adds them).");
    }
    std::string signs = "{";
    std::vector<std::string> texts;
    for (size_t i = 0; any && i < fields.size(); ++i) {
        signs += (i ? "," : "") + std::to_string(fields[i].positiveSign);
        texts.push_back(fields[i].text);
    }
    Result kept = Run(connection_, "SELECT hostdb_catalog.set_field_details($1, $2, $3)", {id, signs + "}", TextArray(texts)});
    return kept.ok() ? HostError{} : Failure(kept, "field details");
}

HostError PostgresEngine::LoadFieldDetails(const std::string& id, std::vector<HostField>& fields) {
    if (!fieldDetails_) return {};
    Result details = Run(connection_, "SELECT position, positive_sign, text FROM hostdb_catalog.field_details WHERE table_oid = $1",
                         {id});
    if (!details.ok()) return Failure(details, "catalog");
    for (int i = 0; i < details.rows(); ++i) {
        int64_t position = details.number(i, 0);
        if (position < 1 || position > static_cast<int64_t>(fields.size())) continue;
        fields[static_cast<size_t>(position - 1)].positiveSign = static_cast<uint8_t>(details.number(i, 1));
        fields[static_cast<size_t>(position - 1)].text = details.text(i, 2);
    }
    return {};
}

HostError PostgresEngine::CreateMember(const FileInfo& file, const std::string& member, std::string_view text, int64_t& memberId) {
    if (!tables_[file.id].created) {
        return Refuse(kHostCannotCreate, "File " + file.library + "/" + file.name + " was not created by the host; it has one member.");
    }
    Result made = Run(connection_, "SELECT hostdb_catalog.add_member($1, $2, $3)", {std::to_string(file.id), member, std::string(text)});
    if (made.state() == "23505") return Refuse(kHostAlreadyExists, "Member " + member + " already exists.");
    if (made.state() == "42501") {
        return Refuse(kHostNotAuthorized, "Not authorized to add a member to file " + file.library + "/" + file.name + ".");
    }
    if (!made.ok()) return Failure(made, "create member");
    memberId = made.number(0, 0);
    return {};
}

HostError PostgresEngine::Drop(std::string_view text) {
    if (HostError error = Begin()) return error;
    auto run = [&]() -> HostError {
        if (text.find('/') == std::string_view::npos && text.find('(') == std::string_view::npos) {
            std::string library;
            if (!NormalizeName(text, library)) {
                return Refuse(kHostMalformed, "\"" + std::string(text) + "\" is not a library name (" + kNameRule + ").");
            }
            if (HostError error = FindLibrary(library)) return error;
            Result schema = Run(connection_, std::string("SELECT n.nspname FROM pg_namespace n WHERE upper(n.nspname) = $1 AND ") + kLibrarySchemas,
                                {library});
            if (!schema.ok() || schema.rows() == 0) return Failure(schema, "drop");
            const std::string name = schema.text(0, 0);
            Result owner = Run(connection_, "SELECT pg_has_role(n.nspowner, 'USAGE')::integer FROM pg_namespace n WHERE n.nspname = $1",
                               {name});
            if (!owner.ok()) return Failure(owner, "drop");
            if (owner.number(0, 0) != 1) {
                return Refuse(kHostNotAuthorized, "Not authorized to drop library " + library + ": only its owner may drop it.");
            }
            Result removed = Run(connection_,
                                 "SELECT hostdb_catalog.unregister_file(f.table_oid) FROM hostdb_catalog.files f "
                                 "JOIN pg_class c ON c.oid = f.table_oid WHERE c.relnamespace = $1::regnamespace",
                                 {Quote(name)});
            if (!removed.ok()) return Failure(removed, "drop");
            return Execute(connection_, "DROP SCHEMA " + Quote(name) + " CASCADE", "drop");
        }
        FileReference reference;
        if (HostError error = ParseFileReference(text, reference)) return error;
        FileInfo info;
        int64_t memberId = 0;
        if (HostError error = FindFile(reference, info, &memberId)) return error;
        const Table table = tables_[info.id];
        const std::string id = std::to_string(info.id);
        if (!reference.member.empty()) {
            if (memberId == 0) return Refuse(kHostNoMember, "Member " + reference.member + " not found.");
            if (!table.created) return Refuse(kHostCannotCreate, "The one member of a table the host did not create cannot be dropped.");
            if (HostError error = ClearMember(info, memberId)) return error;
            Result removed = Run(connection_, "SELECT hostdb_catalog.drop_member($1)", {std::to_string(memberId)});
            return removed.ok() ? HostError{} : Failure(removed, "drop");
        }
        // Only the table's owner may drop it: anyone else is told so before any catalog entry
        // is touched.
        Result owner = Run(connection_, "SELECT pg_has_role(c.relowner, 'USAGE')::integer FROM pg_class c WHERE c.oid = $1", {id});
        if (!owner.ok()) return Failure(owner, "drop");
        if (owner.number(0, 0) != 1) {
            return Refuse(kHostNotAuthorized, "Not authorized to drop file " + info.library + "/" + info.name +
                                                  ": only its owner may drop it.");
        }
        if (table.created) {
            if (fileCcsids_) {
                Result kept = Run(connection_, "SELECT hostdb_catalog.set_file_ccsid($1, 0)", {id});
                if (!kept.ok()) return Failure(kept, "drop");
            }
            if (HostError error = SetFieldDetails(id, {})) return error;
            Result removed = Run(connection_, "SELECT hostdb_catalog.unregister_file($1)", {id});
            if (!removed.ok()) return Failure(removed, "drop");
        }
        return Execute(connection_, std::string(table.view ? "DROP VIEW " : "DROP TABLE ") + QualifiedName(table), "drop");
    };
    if (HostError error = run()) {
        Rollback();
        return error;
    }
    return Commit();
}

HostError PostgresEngine::CountRecords(const FileInfo& file, int64_t memberId, int64_t& count) {
    const Table& table = tables_[file.id];
    Result counted = table.created ? Run(connection_, "SELECT count(*) FROM " + QualifiedName(table) + " WHERE " + kMemberColumn + " = $1",
                                         {std::to_string(memberId)})
                                   : Result(Exec(connection_, ("SELECT count(*) FROM " + QualifiedName(table)).c_str()));
    if (!counted.ok()) return Failure(counted, "count records");
    count = counted.number(0, 0);
    return {};
}

HostError PostgresEngine::ReserveMember(const FileInfo& file, int64_t memberId) {
    // One replace of a member at a time: the next waits here until this one ends, as long as
    // the host system's lock-wait limit lets it, and says what it waits for meanwhile.
    const auto started = std::chrono::steady_clock::now();
    bool waiting = false;
    auto endWait = [&] {
        if (waiting && lockWait_.waiting) lockWait_.waiting(false);
    };
    for (;;) {
        Result locked = Run(connection_, "SELECT pg_try_advisory_xact_lock($1::oid::integer, $2::integer)::integer",
                            {std::to_string(file.id), std::to_string(memberId)});
        if (!locked.ok() || locked.number(0, 0) == 1) {
            endWait();
            return locked.ok() ? HostError{} : Failure(locked, "replace");
        }
        if (!waiting && lockWait_.waiting) lockWait_.waiting(true);
        waiting = true;
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (CancelRequested() || waited > lockWait_.lockWaitSeconds) {
            endWait();
            if (CancelRequested()) return Refuse(kHostQueryStopped, "The wait for the host file was cancelled.");
            std::string member;
            if (MemberName(file, memberId, member)) member.clear();
            return Refuse(kHostQueryStopped, "The member " + file.library + "/" + file.name + "(" + member +
                                                 ") is in use by another transfer: it stayed locked longer than the "
                                                 "host system's limit of " + std::to_string(std::lround(lockWait_.lockWaitSeconds)) +
                                                 " seconds.");
        }
        std::this_thread::sleep_for(kLockRetry);
    }
}

HostError PostgresEngine::LastSourceSequence(const FileInfo& file, int64_t memberId, int64_t& sequence) {
    const Table& table = tables_[file.id];
    std::string sql = "SELECT floor(coalesce(max(srcseq), 0))::bigint FROM " + QualifiedName(table);
    Result last = table.created ? Run(connection_, sql + " WHERE " + kMemberColumn + " = $1", {std::to_string(memberId)})
                                : Result(PQexec(connection_, sql.c_str()));
    if (!last.ok()) return Failure(last, "source sequence");
    sequence = last.number(0, 0);
    return {};
}

// A table the host did not create may hold what a host record cannot: NULL, and in a VARCHAR or
// TEXT column trailing blanks. Its records, received and sent back, would replace those values
// with blanks, so a replace is refused while a row holds one, naming the column.
HostError PostgresEngine::RefuseValuesRecordsLose(const FileInfo& file, const Table& table) {
    std::string sql = "SELECT ";
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const std::string column = Quote(table.columns[i]);
        sql += (i ? ", " : "") + std::string("bool_or(") + column + " IS NULL), " +
               (table.keepsBlanks[i] ? "bool_or(" + column + " LIKE '% ')" : std::string("false"));
    }
    Result found(Exec(connection_, (sql + " FROM " + QualifiedName(table)).c_str()));
    if (!found.ok()) return Failure(found, "replace");
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const int at = static_cast<int>(2 * i);
        const bool null = found.text(0, at) == "t", blanks = found.text(0, at + 1) == "t";
        if (!null && !blanks) continue;
        const std::string held = null && blanks ? "NULL and values ending in blanks" : null ? "NULL" : "values ending in blanks";
        return Refuse(kHostValueDoesNotFit,
                      "File " + file.library + "/" + file.name + ": column " + table.columns[i] + " holds " + held +
                          ", which host records cannot carry; a replace " +
                          "would not give them back. Add records with MBROPT(*ADD), or change those values in the database.");
    }
    return {};
}

HostError PostgresEngine::ClearMember(const FileInfo& file, int64_t memberId) {
    const Table& table = tables_[file.id];
    // After the replace before it ends, the records that one left are removed.
    if (HostError error = ReserveMember(file, memberId)) return error;
    if (!table.created) {
        if (HostError error = RefuseValuesRecordsLose(file, table)) return error;
    }
    Result removed = table.created ? Run(connection_, "DELETE FROM " + QualifiedName(table) + " WHERE " + kMemberColumn + " = $1",
                                         {std::to_string(memberId)})
                                   : Result(Exec(connection_, ("DELETE FROM " + QualifiedName(table)).c_str()));
    if (removed.state() == "42501") {
        return Refuse(kHostNotAuthorized, "Not authorized to replace the records of file " + file.library + "/" + file.name + ".");
    }
    return removed.ok() ? HostError{} : Failure(removed, "replace");
}

HostError PostgresEngine::WriteRecords(const FileInfo& file, int64_t memberId, const std::vector<RowValues>* rows,
                                       const WriteTarget* target, std::unique_ptr<RecordWriter>& writer) {
    const Table& table = tables_[file.id];
    const std::vector<HostField>& fields = target ? target->fields : file.fields;
    int64_t last = 0;
    if (table.created && (rows || (target && target->add))) {
        Result max = Run(connection_, "SELECT coalesce(max(" + std::string(kRecordColumn) + "), 0) FROM " + QualifiedName(table) +
                                          " WHERE " + kMemberColumn + " = $1",
                         {std::to_string(memberId)});
        if (!max.ok()) return Failure(max, "insert");
        last = max.number(0, 0);
    }
    std::string copy = "COPY " + QualifiedName(table) + "(";
    if (table.created) copy += std::string(kMemberColumn) + ", " + kRecordColumn + ", ";
    for (size_t i = 0; i < fields.size(); ++i) {
        size_t position = 0;
        while (position < file.fields.size() && file.fields[position].name != fields[i].name) ++position;
        copy += (i ? ", " : "") + Quote(table.columns[position]);
    }
    const bool numberSource = target && target->numberSource, dateSource = target && target->dateSource;
    if (numberSource) copy += ", srcseq";
    if (dateSource) copy += ", srcdat";
    copy += ") FROM STDIN";
    auto opened = std::make_unique<PostgresWriter>(connection_, fields, memberId, last, table.created, numberSource, dateSource);
    if (HostError error = opened->Start(copy)) return error;
    if (rows) {
        size_t number = 0;
        for (const RowValues& row : *rows) {
            if (HostError error = opened->WriteTexts(row, ++number)) return error;
        }
        return opened->Finish();
    }
    writer = std::move(opened);
    return {};
}

HostError PostgresEngine::OpenWriter(const WriteTarget& target, std::unique_ptr<RecordWriter>& writer) {
    return WriteRecords(target.file, target.memberId, nullptr, &target, writer);
}

HostError PostgresEngine::InsertRows(const FileInfo& file, int64_t memberId, const std::vector<RowValues>& rows) {
    std::unique_ptr<RecordWriter> unused;
    return WriteRecords(file, memberId, &rows, nullptr, unused);
}

std::string PostgresEngine::MemberSubquery(const FileInfo& file, int64_t memberId, std::string& tableName) {
    const Table& table = tables_[file.id];
    tableName = table.schema + "." + table.name;
    std::string sql = "(SELECT ";
    for (size_t i = 0; i < file.fields.size(); ++i) {
        sql += (i ? ", " : "") + Quote(table.columns[i]) + " AS " + Quote(Lower(file.fields[i].name));
    }
    sql += " FROM " + QualifiedName(table) + " AS " + kMemberScanAlias;
    if (table.created) {
        sql += std::string(" WHERE ") + kMemberColumn + " = " + std::to_string(memberId) + " ORDER BY " + kRecordColumn;
    }
    return sql + ")";
}

HostError PostgresEngine::OpenSelect(const std::string& sql, const std::map<std::string, std::string>& tables,
                                     const std::map<std::string, FileInfo>& files, const std::vector<TypedColumn>& typed,
                                     std::vector<ResultColumn>& columns, std::unique_ptr<RecordCursor>& cursor) {
    columns.clear();
    Rollback();
    // The statement of the previous select (prepared statements outlive transactions).
    if (HostError error = Execute(connection_, "DEALLOCATE ALL", "select")) return error;
    // A snapshot of its own that cannot write, bounded in time.
    if (HostError error = Execute(connection_, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", "select")) return error;
    inTransaction_ = true;
    auto fail = [&](HostError error) {
        Rollback();
        return error;
    };
    if (HostError error = Execute(connection_, std::string("SET LOCAL statement_timeout = '") + kStatementTimeout + "'", "select")) {
        return fail(error);
    }
    // Sorts and hashes of the select spill to disk past their share of the query memory limit.
    const int64_t workKilobytes = std::max<int64_t>(kMinimumWorkMemory, memoryBytes_ / kWorkMemoryShare / 1024);
    if (HostError error = Execute(connection_, "SET LOCAL work_mem = '" + std::to_string(workKilobytes) + "kB'", "select")) {
        return fail(error);
    }
    // The extended protocol takes one statement only; this says so before a syntax error would.
    if (HoldsSecondStatement(sql)) return fail(Refuse(kHostNotAllowed, "The query must be one statement."));
    if (HostError error = CheckPostgresSelect(sql)) return fail(error);
    Result prepared(PQsendPrepare(connection_, "hostdb_query", sql.c_str(), 0, nullptr) ? Await(connection_) : nullptr);
    if (!prepared.ok()) {
        const std::string state = prepared.state(), message = prepared.message();
        if (state == "42703") {
            // column "x" does not exist
            size_t open = message.find('"'), close = message.find('"', open + 1);
            std::string name = open == std::string::npos || close == std::string::npos ? message : message.substr(open + 1, close - open - 1);
            if (size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
            return fail(Refuse(kHostNoField, "Field " + Upper(name) + " is not in the file."));
        }
        if (state == "42601" && message.find("multiple commands") != std::string::npos) {
            return fail(Refuse(kHostNotAllowed, "The query must be one statement."));
        }
        if (state == "42501") return fail(Refuse(kHostNotAuthorized, "Not authorized: " + message + "."));
        return fail(Refuse(kHostMalformed, "The query is not valid: " + message + "."));
    }
    Result described(PQsendDescribePrepared(connection_, "hostdb_query") ? Await(connection_) : nullptr);
    if (!described.ok()) return fail(Failure(described, "select"));
    if (PQnparams(described.result) != 0) return fail(Refuse(kHostMalformed, "The query may not hold parameters."));
    // The guard: the plan reads the tables of the host files that the statement names, nothing else.
    Result plan(Exec(connection_, "EXPLAIN (VERBOSE, FORMAT JSON) EXECUTE hostdb_query"));
    if (!plan.ok()) return fail(Refuse(kHostMalformed, "The query is not valid: " + plan.message() + "."));
    std::string planText;
    for (int i = 0; i < plan.rows(); ++i) planText += plan.text(i, 0);
    // A view that is a host file reads what its owner made it read.
    std::set<std::string> viewReads;
    for (const auto& [name, file] : files) {
        if (!tables_[file.id].view) continue;
        Result read = Run(connection_, ViewReadsQuery("$1::oid"), {std::to_string(file.id)});
        if (!read.ok()) return fail(Failure(read, "select"));
        for (int i = 0; i < read.rows(); ++i) viewReads.insert(read.text(i, 0));
    }
    // A file's table is read through its members' subqueries only; a view reads what it reads.
    for (const PlannedScan& scan : PlannedScans(planText)) {
        const bool member = tables.count(scan.relation) && scan.alias.rfind(kMemberScanAlias, 0) == 0;
        if (!member && !viewReads.count(scan.relation)) {
            return fail(Refuse(kHostNotAllowed, "The query may read host files only: reading " + scan.relation + " is not allowed."));
        }
    }
    if (planText.find("\"Function Name\":") != std::string::npos) {
        return fail(Refuse(kHostNotAllowed, "The query may read host files only: a function in the from list is not allowed."));
    }
    // Result columns: a file's field where the column reads one.
    std::map<int64_t, const FileInfo*> byOid;
    for (const auto& [table, file] : files) byOid[file.id] = &file;
    std::vector<int> expressions;
    const int count = PQnfields(described.result);
    for (int i = 0; i < count; ++i) {
        ResultColumn column;
        column.label = PQfname(described.result, i);
        const Oid origin = PQftable(described.result, i);
        const int attribute = PQftablecol(described.result, i);
        if (auto file = byOid.find(origin); origin != InvalidOid && file != byOid.end()) {
            const Table& table = tables_[file->first];
            for (size_t k = 0; k < table.attributes.size(); ++k) {
                if (table.attributes[k] == attribute) {
                    column.field = file->second->fields[k];
                    column.fileField = true;
                }
            }
        }
        if (!column.fileField) {
            if (const HostField* type = TypedResult(typed, static_cast<size_t>(i))) {
                column.field = *type;  // the exact arithmetic's result type
                column.field.name = Upper(column.label);
            } else {
                expressions.push_back(i);
            }
        }
        columns.push_back(column);
    }
    // Expressions take their type from the column's type, and where that has no length or scale,
    // from the values: one pass over the result, then the cursor starts again.
    struct Seen {
        size_t longest = 0;
        int scale = 0, digits = 0;
        bool wide = false;
    };
    std::vector<Seen> seen(expressions.size());
    auto needsValues = [&](size_t k) {
        const int i = expressions[k];
        const Oid type = PQftype(described.result, i);
        const int typmod = PQfmod(described.result, i);
        return type == kPgInt8 || (type == kPgNumeric && typmod < 4) ||
               LengthFromValues(type, typmod);
    };
    bool pass = false;
    for (size_t k = 0; k < expressions.size(); ++k) pass = pass || needsValues(k);
    if (pass) {
        // Through the extended protocol again, which takes one statement only.
        Result declared = Run(connection_, "DECLARE hostdb_select NO SCROLL CURSOR FOR " + MeasuredValues(sql, described.result, expressions));
        if (!declared.ok()) return fail(PostgresCursor::QueryFailure(declared));
        while (true) {
            Result batch(Exec(connection_, ("FETCH FORWARD " + std::to_string(kFetchRows) + " FROM hostdb_select").c_str()));
            if (!batch.ok()) return fail(PostgresCursor::QueryFailure(batch));
            for (int r = 0; r < batch.rows(); ++r) {
                for (size_t k = 0; k < expressions.size(); ++k) {
                    const int i = expressions[k];
                    if (batch.null(r, i)) continue;
                    const char* value = PQgetvalue(batch.result, r, i);
                    const size_t length = static_cast<size_t>(PQgetlength(batch.result, r, i));
                    const Oid type = PQftype(described.result, i);
                    if (type == kPgBytea) {
                        seen[k].longest = std::max(seen[k].longest, (length - 2) / 2);
                    } else if (LengthFromValues(type, PQfmod(described.result, i))) {
                        seen[k].longest = std::max(seen[k].longest, codec::HostCharset::CharacterCount({value, length}));
                    } else if (type == kPgInt8) {
                        const long long number = std::strtoll(value, nullptr, 10);
                        if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) seen[k].wide = true;
                    } else {
                        std::string_view text(value, length);
                        size_t dot = text.find('.');
                        int scale = dot == std::string_view::npos ? 0 : static_cast<int>(length - dot - 1);
                        int whole = static_cast<int>(dot == std::string_view::npos ? length : dot) - (text[0] == '-' ? 1 : 0);
                        seen[k].scale = std::max(seen[k].scale, scale);
                        seen[k].digits = std::max(seen[k].digits, whole);
                    }
                }
            }
            if (batch.rows() < kFetchRows) break;
        }
        if (HostError error = Execute(connection_, "CLOSE hostdb_select", "select")) return fail(error);
    }
    for (size_t k = 0; k < expressions.size(); ++k) {
        const int i = expressions[k];
        HostField& field = columns[static_cast<size_t>(i)].field;
        field.name = Upper(columns[static_cast<size_t>(i)].label);
        const Oid type = PQftype(described.result, i);
        const int typmod = PQfmod(described.result, i);
        // An integer that a word holds is a word (binary(9)), as on the embedded host.
        if (type == kPgInt8) {
            field.kind = seen[k].wide ? FieldKind::Packed : FieldKind::Binary;
            field.length = seen[k].wide ? 19 : 9;
            field.decimals = 0;
        } else if (type == kPgInt2 || type == kPgInt4) {
            field.kind = FieldKind::Binary;
            field.length = 9;
            field.decimals = 0;
        } else if (type == kPgFloat4 || type == kPgFloat8) {
            return fail(RefuseFloatingPoint(static_cast<size_t>(i)));
        } else if (type == kPgNumeric && typmod < 4) {
            if (seen[k].digits + seen[k].scale > 31) {
                return fail(Refuse(kHostValueDoesNotFit, "Column " + field.name + ": a result value has more than 31 digits."));
            }
            field.kind = FieldKind::Packed;
            field.length = 31;
            field.decimals = static_cast<uint8_t>(seen[k].scale);
        } else if (HostError error = MapPostgresColumn(type, typmod, seen[k].longest, field)) {
            return fail(error);
        }
    }
    std::vector<HostField> fields;
    for (const ResultColumn& column : columns) fields.push_back(column.field);
    auto opened = std::make_unique<PostgresCursor>(connection_, std::move(fields), &inTransaction_);
    if (HostError error = opened->Start(sql)) return fail(error);
    cursor = std::move(opened);
    return {};
}

HostError PostgresEngine::ReadRows(const FileInfo& file, int64_t memberId, std::vector<RowValues>& rows) {
    const Table& table = tables_[file.id];
    std::string sql = "SELECT ";
    for (size_t i = 0; i < table.columns.size(); ++i) sql += (i ? ", " : "") + Quote(table.columns[i]);
    sql += " FROM " + QualifiedName(table);
    if (table.created) sql += std::string(" WHERE ") + kMemberColumn + " = " + std::to_string(memberId) + " ORDER BY " + kRecordColumn;
    Result read(Exec(connection_, sql.c_str()));
    if (!read.ok()) return Failure(read, "read rows");
    std::string bytes;
    for (int r = 0; r < read.rows(); ++r) {
        RowValues row;
        for (size_t i = 0; i < file.fields.size(); ++i) {
            const int column = static_cast<int>(i);
            StoredValue value;
            if (HostError error = ServerValue(file.fields[i], read.null(r, column) ? nullptr : PQgetvalue(read.result, r, column),
                                              static_cast<size_t>(PQgetlength(read.result, r, column)), bytes, value)) {
                return error;
            }
            row.push_back(StoredValueText(value, file.fields[i]));
        }
        rows.push_back(std::move(row));
    }
    return {};
}

}  // namespace vxfrpcs::hostdb
