// Statements sent to the server and their answers awaited, so that a cancel of the user reaches
// a statement while it runs; the server's failures as the host's errors.
#include "hostdb/postgres/postgres_connection.h"

#include <vector>

#include <poll.h>

#include "hostdb/query_cancel.h"

namespace vxfrpcs::hostdb {

// A name holding a quote, such as a"b, comes out as "a""b", so it cannot end the identifier early.
std::string Quote(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted.push_back('"');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

// PQcancel sends its request over a connection of its own, so this works while the statement still
// occupies this one. Its outcome is ignored: a statement that is stopped reports that through its
// own result, which the caller still has to collect.
void CancelStatement(PGconn* connection) {
    if (PGcancel* cancel = PQgetCancel(connection)) {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
    }
}

bool AwaitInput(PGconn* connection, bool& cancelled) {
    pollfd socket{PQsocket(connection), POLLIN, 0};
    // The user's cancel is looked at only when 100 ms pass without input, and the flag keeps later
    // rounds from asking again.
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
            // A failed connection leaves the wait, and PQgetResult then delivers the failure as a
            // result or as the end.
            if (!AwaitInput(connection, cancelled)) break;
        }
        PGresult* result = PQgetResult(connection);
        if (!result) return kept;
        const ExecStatusType status = PQresultStatus(result);
        // Returned at once, because PQgetResult would go on reporting the COPY state until the
        // copy is ended and this loop would not finish.
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT) {
            PQclear(kept);
            return result;
        }
        // Once a failure is kept, later results are freed; before that, each result replaces the
        // one kept.
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(result);
        } else {
            PQclear(kept);
            kept = result;
        }
    }
}

PGresult* Exec(PGconn* connection, const char* sql) {
    // A statement that cannot be sent gives null, which PgResult reads as a failure.
    return PQsendQuery(connection, sql) ? Await(connection) : nullptr;
}

HostError Failure(const PgResult& result, std::string_view what) {
    // The server also uses 57014 for its own statement timeout, so without a cancel of the user
    // the code falls through to the general message.
    if (result.state() == "57014" && CancelRequested()) return Refuse(kHostSystemError, "The transfer was cancelled.");
    if (result.state() == "42501") return Refuse(kHostNotAuthorized, "Not authorized (" + std::string(what) + "): " + result.message() + ".");
    if (result.state() == "55P03") {
        return Refuse(kHostQueryStopped, "The host file is in use by another session (" + std::string(what) +
                                             "): it stayed locked longer than the host system's lock-wait limit.");
    }
    return Refuse(kHostSystemError, "The host database failed (" + std::string(what) + "): " + result.message() + ".");
}

PgResult Run(PGconn* connection, const std::string& sql, std::initializer_list<std::string> parameters) {
    // The pointers borrow the caller's strings, which outlive the send. Null types, lengths and
    // formats make every parameter text whose type the server infers; the final 0 asks for text
    // results.
    std::vector<const char*> values;
    for (const std::string& parameter : parameters) values.push_back(parameter.c_str());
    return PgResult(PQsendQueryParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                    nullptr, nullptr, 0)
                      ? Await(connection)
                      : nullptr);
}

HostError Execute(PGconn* connection, const std::string& sql, std::string_view what) {
    PgResult result(Exec(connection, sql.c_str()));
    return result.ok() ? HostError{} : Failure(result, what);
}

}  // namespace vxfrpcs::hostdb
