// The engine's side of libpq: the connection it owns, a result that frees itself, statements
// sent and awaited while the user may cancel them, and the server's failures as host errors.
// Every SQL text sent here is the engine's own; values travel only as parameters.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "hostdb/host_error.h"

namespace vxfrpcs::hostdb {

// The connection of one engine, closed with it.
struct PostgresConnection {
    explicit PostgresConnection(PGconn* connection) : pq(connection) {}
    ~PostgresConnection() { PQfinish(pq); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;
    PGconn* pq;
};

// A result of the server, freed with it; no result reads as a failure.
struct PgResult {
    PGresult* result = nullptr;
    explicit PgResult(PGresult* r = nullptr) : result(r) {}
    ~PgResult() { PQclear(result); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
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

// A name quoted as an identifier: in double quotes, each double quote in it doubled.
std::string Quote(std::string_view name);

// Asks the server to stop the statement it runs.
void CancelStatement(PGconn* connection);
// Waits for more of the server's answer; a cancel of the user meanwhile stops the statement
// (asked once). False when the connection failed.
bool AwaitInput(PGconn* connection, bool& cancelled);
// Waits for the answer of the statement sent last: its last result, or its first failure, or a
// COPY's start. While the server works, a cancel of the user stops the statement there.
PGresult* Await(PGconn* connection);

// One or more statements of text without parameters.
PGresult* Exec(PGconn* connection, const char* sql);
// One statement with its values as parameters.
PgResult Run(PGconn* connection, const std::string& sql, std::initializer_list<std::string> parameters = {});
// A statement whose result is only whether it worked; `what` names the step in a failure.
HostError Execute(PGconn* connection, const std::string& sql, std::string_view what);

// A failed result as the host's error: a cancel, missing authority, a lock held too long, or
// the server's message.
HostError Failure(const PgResult& result, std::string_view what);

}  // namespace vxfrpcs::hostdb
