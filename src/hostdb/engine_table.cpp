// The table of host system engines, one row an engine, and the opening of a host system's
// engine by its name.
#include "hostdb/engine_table.h"

#include "hostdb/odbc/connection_text.h"
#include "hostdb/odbc/odbc_engine.h"
#include "hostdb/postgres/postgres_engine.h"
#include "hostdb/sqlite/sqlite_engine.h"

namespace vxfrpcs::hostdb {
namespace {

// Finds an engine's row by name and works through the function pointers in it, so opening an
// engine and showing its place share one search. OpenEngine calls the row's opener, which opens
// its own engine class and moves it into the caller's base pointer once that has succeeded.
// ShownPlace picks the database file or the connection string by the row's place and passes it to
// the row's display function.
HostError OpenSqlite(const EngineConfig& config, bool create, std::unique_ptr<HostEngine>& engine) {
    std::unique_ptr<SqliteEngine> sqlite;
    if (HostError error = SqliteEngine::Open(config.database, create, sqlite)) return error;
    engine = std::move(sqlite);
    return {};
}

HostError OpenPostgres(const EngineConfig& config, bool create, std::unique_ptr<HostEngine>& engine) {
    std::unique_ptr<PostgresEngine> postgres;
    if (HostError error = PostgresEngine::Open(config.conninfo, create, postgres)) return error;
    engine = std::move(postgres);
    return {};
}

HostError OpenOdbc(const EngineConfig& config, bool create, std::unique_ptr<HostEngine>& engine) {
    std::unique_ptr<odbc::OdbcEngine> source;
    if (HostError error = odbc::OdbcEngine::Open({config.conninfo, config.dialect, config.textLength}, create, source)) {
        return error;
    }
    engine = std::move(source);
    return {};
}

std::string ShownAsIs(const std::string& place) { return place; }

// Order matters here: FileEngine returns row 0, and EngineChoices lists the names in this order.
constexpr EngineKind kEngines[] = {
    {"sqlite", EnginePlace::DatabaseFile, "A host system needs its database file.", false, OpenSqlite, ShownAsIs},
    {"postgresql", EnginePlace::ConnectionString, nullptr, false, OpenPostgres, MaskedConninfo},
    {"odbc", EnginePlace::ConnectionString,
     "An ODBC host system needs its connection string (DSN=... or Driver=...).", true, OpenOdbc,
     odbc::MaskedConnection},
};

// The first row keeps its host systems in a database file: a path alone names one.
static_assert(kEngines[0].place == EnginePlace::DatabaseFile);

}  // namespace

std::span<const EngineKind> EngineTable() { return kEngines; }

const EngineKind& FileEngine() { return kEngines[0]; }

// The match is exact, so "SQLite" finds nothing. The pointer leads into the static table and stays
// valid.
const EngineKind* FindEngine(std::string_view name) {
    for (const EngineKind& kind : kEngines) {
        if (name == kind.name) return &kind;
    }
    return nullptr;
}

std::string EngineChoices() {
    std::string choices;
    const size_t count = std::size(kEngines);
    for (size_t i = 0; i < count; ++i) {
        // With three rows, i = 1 adds ", " and i = 2, where i + 1 equals count, adds " or ".
        if (i > 0) choices += i + 1 == count ? " or " : ", ";
        choices += kEngines[i].name;
    }
    return choices;
}

// The result refers to one of the two arguments and must not be kept beyond it.
const std::string& PlaceOf(const EngineKind& kind, const std::string& database, const std::string& conninfo) {
    return kind.place == EnginePlace::DatabaseFile ? database : conninfo;
}

std::string ShownPlace(std::string_view engine, const std::string& database, const std::string& conninfo) {
    const EngineKind* kind = FindEngine(engine);
    return kind ? kind->shownPlace(PlaceOf(*kind, database, conninfo)) : database;
}

HostError OpenEngine(const EngineConfig& config, bool create, std::unique_ptr<HostEngine>& engine) {
    // Emptied before the search, so an unknown name leaves null and not the engine held before.
    engine.reset();
    const EngineKind* kind = FindEngine(config.engine);
    if (!kind) return Refuse(kHostSystemError, "Host system engine \"" + config.engine + "\" is not available.");
    return kind->open(config, create, engine);
}

}  // namespace vxfrpcs::hostdb
