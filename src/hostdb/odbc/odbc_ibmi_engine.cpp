// The ODBC engine on IBM i (Db2 for i through IBM's driver): libraries, files and members from
// the QSYS2 catalog views, each field's CCSID from SYSCOLUMNS, and a member read, replaced or
// added to through an alias of its own in QTEMP; a replace runs under commitment control, so a
// file that is not journaled, whose replace could not be rolled back, is refused.
#include <set>

#include "hostdb/odbc/odbc_engine.h"
#include "hostdb/odbc/odbc_ibmi_catalog.h"

namespace vxfrpcs::hostdb::odbc {
namespace {

// Null and empty text both give 0, so a column without a CCSID arrives as 0. std::stoll throws on
// text that does not begin with a number, so this is for numeric catalog columns only.
int64_t Number(const std::optional<std::string>& text) { return text && !text->empty() ? std::stoll(*text) : 0; }

// Catalog values may be padded with blanks, which would spoil comparisons such as that with "YES".
// Null becomes empty text; leading blanks stay.
std::string Trimmed(const std::optional<std::string>& text) {
    std::string value = text.value_or("");
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

// Keeps the order of the values, as the nth one binds to the nth marker.
std::vector<Parameter> Parameters(const ibmi::CatalogStatement& statement) {
    return {statement.parameters.begin(), statement.parameters.end()};
}

}  // namespace

HostError OdbcEngine::ListIbmiFiles(std::vector<ForeignTable>& found) {
    const ibmi::CatalogStatement statement = ibmi::ListFiles();
    std::vector<TextRow> rows;
    if (HostError error = connection_->Run(statement.sql, Parameters(statement), &rows, "catalog")) return error;
    for (const TextRow& row : rows) {
        // The catalog's system names serve twice, as the host's library and file and as the real
        // schema and name that later statements use.
        ForeignTable table{Trimmed(row[0]), Trimmed(row[1]), Trimmed(row[0]), Trimmed(row[1]), false};
        const std::string type = Trimmed(row[2]);
        table.view = type == "V" || type == "L";  // views and logical files are read, never replaced
        if (SystemSchema(dialect_, table.library)) continue;
        std::string library, file;
        // Only the verdict counts here: the normalized names are dropped and the entry keeps the
        // catalog's spelling. A file whose name does not pass is skipped without an error.
        if (!NormalizeName(table.library, library) || !NormalizeName(table.file, file)) continue;
        found.push_back(table);
    }
    return {};
}

HostError OdbcEngine::ListIbmiMembers(std::vector<CatalogEntry>& entries) {
    const ibmi::CatalogStatement statement = ibmi::ListMembers();
    std::vector<TextRow> rows;
    if (HostError error = connection_->Run(statement.sql, Parameters(statement), &rows, "listing")) return error;
    for (const TextRow& row : rows) {
        CatalogEntry entry{Trimmed(row[0]), Trimmed(row[1]), Trimmed(row[2])};
        if (!SystemSchema(dialect_, entry.library)) entries.push_back(entry);
    }
    return {};
}

// Both queries run before anything is changed, so a failed one leaves `info` and the table kept
// from an earlier load as they were.
HostError OdbcEngine::LoadIbmiFile(const ForeignTable& foreign, FileInfo& info, bool countRecords) {
    const ibmi::CatalogStatement columns = ibmi::DescribeFile(foreign.library, foreign.file);
    const ibmi::CatalogStatement members = ibmi::FileMembers(foreign.library, foreign.file);
    std::vector<TextRow> columnRows, memberRows;
    if (HostError error = connection_->Run(columns.sql, Parameters(columns), &columnRows, "catalog")) return error;
    if (HostError error = connection_->Run(members.sql, Parameters(members), &memberRows, "catalog")) return error;
    // A file loaded before keeps its id, so a FileInfo already handed out still finds its table.
    // New files count down from -1, which leaves 0 free to mean not found.
    int64_t id = 0;
    for (const auto& [known, kept] : tables_) {
        if (kept.schema == foreign.schema && kept.name == foreign.name) id = known;
    }
    if (id == 0) id = nextForeignId_--;
    Table table{foreign.schema, foreign.name, false, foreign.view, {}, {}, {}};
    info = FileInfo{};
    info.id = id;
    info.library = foreign.library;
    info.name = foreign.file;
    info.authority = foreign.view ? PublicAuthority::Read : PublicAuthority::All;
    for (const TextRow& row : columnRows) {
        HostField field;
        field.name = Trimmed(row[0]);
        const int64_t ccsid = Number(row[4]);
        // A column that cannot be mapped does not fail the load: its reason is kept under its name
        // and the remaining columns go on.
        if (HostError error = ibmi::MapCatalogColumn(Trimmed(row[1]), Number(row[2]), Number(row[3]), ccsid, field)) {
            table.leftOut[field.name] = error.text;
            continue;
        }
        // The records are encoded in the file's own CCSID: that of its character fields.
        const bool characters = field.kind == FieldKind::Character || field.kind == FieldKind::Graphic;
        // Only character fields with a CCSID decide the file's. Those of CCSID 65535 were mapped
        // to hex and do not come in here, and graphic fields keep their place whatever their
        // CCSID.
        if (characters && field.kind == FieldKind::Character && ccsid != 0) {
            // The first such column sets the CCSID and later ones must match it: with 37, 37 and
            // 500, the file is 37 and the third column is left out.
            if (info.ccsid == 0) info.ccsid = static_cast<uint16_t>(ccsid);
            if (info.ccsid != ccsid) {
                table.leftOut[field.name] = "Column " + field.name + " has no host form: its CCSID " + std::to_string(ccsid) +
                                            " differs from the file's " + std::to_string(info.ccsid) + ".";
                continue;
            }
        }
        // Both lists grow together, so the nth real column name belongs to the nth host field; a
        // column left out is in neither.
        table.columns.push_back(field.name);
        info.fields.push_back(field);
    }
    for (const TextRow& row : memberRows) {
        table.members.push_back(Trimmed(row[0]));
        // The count comes with the member's row and costs no further query. Without `countRecords`
        // it stays 0, which then says nothing about the member being empty.
        info.members.push_back({Trimmed(row[0]), "", countRecords ? Number(row[1]) : 0});
    }
    // Replaces what an earlier load kept under this id, so from here on member ids refer to the
    // list just read.
    tables_[id] = std::move(table);
    return {};
}

// Reads the member list again for current counts and finds the member by its name, since its
// position may have changed since the file was loaded. A member no longer listed gives 0, not an
// error.
HostError OdbcEngine::CountIbmiRecords(const FileInfo& file, int64_t memberId, int64_t& count) {
    const Table& table = tables_[file.id];
    const ibmi::CatalogStatement members = ibmi::FileMembers(table.schema, table.name);
    std::vector<TextRow> rows;
    if (HostError error = connection_->Run(members.sql, Parameters(members), &rows, "count records")) return error;
    count = 0;
    for (const TextRow& row : rows) {
        if (static_cast<size_t>(memberId) <= table.members.size() && Trimmed(row[0]) == table.members[static_cast<size_t>(memberId - 1)]) {
            count = Number(row[1]);
        }
    }
    return {};
}

// Creates the alias at once, for a caller that can take the error; IbmiMemberSubquery only queues
// one. `alias` is set only on success.
HostError OdbcEngine::IbmiAlias(const FileInfo& file, int64_t memberId, std::string& alias) {
    const Table& table = tables_[file.id];
    // Ids start at 1, so with three members 1 to 3 pass. The test must come before the lookup by
    // id - 1 below.
    if (memberId < 1 || static_cast<size_t>(memberId) > table.members.size()) {
        return Refuse(kHostNoMember, "File " + file.library + "/" + file.name + " has no such member.");
    }
    // The number is used up even if the statement fails, so no two aliases of this engine share a
    // name and a new one does not replace one still being read.
    const size_t index = ++aliases_;
    if (HostError error = connection_->Run(ibmi::CreateAlias(index, table.schema, table.name, table.members[static_cast<size_t>(memberId - 1)]),
                                           {}, nullptr, "member")) {
        return error;
    }
    alias = ibmi::AliasName(index);
    return {};
}

// Returns only text and has no way to report an error, so it runs nothing: the alias is queued,
// and CreatePendingAliases must make it before the select that holds this text runs.
std::string OdbcEngine::IbmiMemberSubquery(const FileInfo& file, int64_t memberId) {
    const Table& table = tables_[file.id];
    const size_t index = ++aliases_;
    const size_t member = static_cast<size_t>(memberId - 1);
    // Id 0 wraps around to the largest size_t and fails the bounds test like an id past the end,
    // so the list is not read outside its range.
    pendingAliases_.push_back({index, table.schema, table.name, member < table.members.size() ? table.members[member] : ""});
    return ibmi::ReceiveMember(index, table.columns);
}

HostError OdbcEngine::CreatePendingAliases() {
    std::vector<PendingAlias> pending;
    // Empties the queue before the first statement, so that a failure does not leave this select's
    // aliases to be made for the next one.
    pending.swap(pendingAliases_);
    for (const PendingAlias& alias : pending) {
        // Stops at the first failure; the aliases made before it stay in QTEMP.
        if (HostError error = connection_->Run(ibmi::CreateAlias(alias.index, alias.library, alias.file, alias.member), {}, nullptr, "member")) {
            return error;
        }
    }
    return {};
}

// Has to be asked before the member's records are deleted, as afterwards a refusal would come too
// late to keep them.
HostError OdbcEngine::CheckJournaled(const FileInfo& file) {
    const Table& table = tables_[file.id];
    const ibmi::CatalogStatement journaled = ibmi::Journaled(table.schema, table.name);
    std::vector<TextRow> rows;
    if (HostError error = connection_->Run(journaled.sql, Parameters(journaled), &rows, "journal")) return error;
    // No row counts as not journaled, as does any value but YES; a failed query returns its own
    // error above.
    if (!rows.empty() && Trimmed(rows[0][0]) == "YES") return {};
    return Refuse(kHostNotAllowed, "File " + file.library + "/" + file.name +
                                       " is not journaled, so a failed replace could not be rolled back; journal it "
                                       "(STRJRNPF) and send again.");
}

}  // namespace vxfrpcs::hostdb::odbc
