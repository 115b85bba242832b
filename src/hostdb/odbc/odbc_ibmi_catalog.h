// The IBM i dialect's statements, from IBM's SQL reference for Db2 for i: libraries, files and
// members read from the QSYS2 catalog views (SYSTABLES, SYSCOLUMNS, SYSPARTITIONSTAT), whether a
// file is journaled from QSYS2.OBJECT_STATISTICS, and a member read or replaced through an alias
// of its own in QTEMP (CREATE OR REPLACE ALIAS ... FOR LIB.FILE(MBR)). Names are host names
// (letters, digits, _) and are quoted as identifiers all the same; values are parameters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostdb/host_error.h"
#include "hostdb/host_field.h"

namespace vxfrpcs::hostdb::odbc::ibmi {

struct CatalogStatement {
    std::string sql;
    std::vector<std::string> parameters;
};

// Rows: library.
CatalogStatement ListLibraries();
// Rows: library, file, table type (T, P, V, L); physical data and source files and views.
CatalogStatement ListFiles();
// Rows: library, file, member, in each file's creation order of its members.
CatalogStatement ListMembers();
// Rows: field, data type, length, scale, CCSID (null for numbers), by position.
CatalogStatement DescribeFile(const std::string& library, const std::string& file);
// Rows: member, records, in creation order.
CatalogStatement FileMembers(const std::string& library, const std::string& file);
// Rows: one, YES where the file is journaled (a replace can then be rolled back).
CatalogStatement Journaled(const std::string& library, const std::string& file);

// The alias by which a statement reads or writes the `index`th member it names.
std::string AliasName(size_t index);
std::string CreateAlias(size_t index, const std::string& library, const std::string& file, const std::string& member);
std::string DropAlias(size_t index);
// The member's records in a select's from list, each field under its own name.
std::string ReceiveMember(size_t index, const std::vector<std::string>& fields);
// The statements of a replace (remove the member's records) and of each record added.
std::string ReplaceMember(size_t index);
std::string AppendRecord(size_t index, const std::vector<std::string>& fields);

// The host field of a SYSCOLUMNS row; `ccsid` 0 for columns without one. A character column of
// CCSID 65535 (binary data) is hex; the refusal says why a column has no host form.
HostError MapCatalogColumn(const std::string& dataType, int64_t length, int64_t scale, int64_t ccsid, HostField& field);

}  // namespace vxfrpcs::hostdb::odbc::ibmi
