// The engines a host system can be kept by, found by name: how each opens, what it is kept in,
// how that place is shown, and what a configuration of it must hold. Callers ask this table
// about an engine and never compare its name themselves.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "hostdb/host_engine.h"
#include "hostdb/host_error.h"

namespace vxfrpcs::hostdb {

// What a host system names to reach its engine's database.
enum class EnginePlace {
    DatabaseFile,      // EngineConfig::database, a file the host creates and owns
    ConnectionString,  // EngineConfig::conninfo, a database that exists on a server
};

struct EngineKind {
    const char* name;  // as a profile's engine and a host system's configuration name it
    EnginePlace place;
    // The refusal of a configuration whose place is empty; null where an empty place means
    // something (a libpq connection from the PG* environment and ~/.pgpass).
    const char* placeRequired;
    // The configuration also holds an ODBC source's dialect and the length of its text columns.
    bool sourceOptions;
    HostError (*open)(const EngineConfig& config, bool create, std::unique_ptr<HostEngine>& engine);
    // The place as the user may see it: a connection string without its password.
    std::string (*shownPlace)(const std::string& place);
};

std::span<const EngineKind> EngineTable();
// The engine of a host system named by its database file alone (HostDatabase::Create, Open).
const EngineKind& FileEngine();
// Null for a name no engine has.
const EngineKind* FindEngine(std::string_view name);
// The names to choose from, for a refusal: "sqlite, postgresql or odbc".
std::string EngineChoices();
// The database file or the connection string that `kind` is kept in.
const std::string& PlaceOf(const EngineKind& kind, const std::string& database, const std::string& conninfo);
// The place of a host system as shown to the user (an unknown engine: its database file).
std::string ShownPlace(std::string_view engine, const std::string& database, const std::string& conninfo);

}  // namespace vxfrpcs::hostdb
