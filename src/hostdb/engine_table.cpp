// The choice of a host system's engine.
#include "hostdb/host_engine.h"

#include "hostdb/odbc/odbc_engine.h"
#include "hostdb/postgres/postgres_engine.h"
#include "hostdb/sqlite/sqlite_engine.h"

namespace vxfrpcs::hostdb {

HostError RefuseFloatingPoint(size_t column) {
    // A double holds few decimal values exactly; writing one at a scale would round it.
    return Refuse(kHostMalformed, "Column " + std::to_string(column + 1) +
                                      " of the query is computed in floating point, so its values would not be exact.");
}

HostError OpenEngine(const EngineConfig& config, bool create, std::unique_ptr<HostEngine>& engine) {
    engine.reset();
    if (config.engine == "sqlite") {
        std::unique_ptr<SqliteEngine> sqlite;
        if (HostError error = SqliteEngine::Open(config.database, create, sqlite)) return error;
        engine = std::move(sqlite);
        return {};
    }
    if (config.engine == "postgresql") {
        std::unique_ptr<PostgresEngine> postgres;
        if (HostError error = PostgresEngine::Open(config.conninfo, create, postgres)) return error;
        engine = std::move(postgres);
        return {};
    }
    if (config.engine == "odbc") {
        std::unique_ptr<odbc::OdbcEngine> source;
        if (HostError error = odbc::OdbcEngine::Open({config.conninfo, config.dialect, config.textLength}, create, source)) return error;
        engine = std::move(source);
        return {};
    }
    return Refuse(kHostSystemError, "Host system engine \"" + config.engine + "\" is not available.");
}

}  // namespace vxfrpcs::hostdb
