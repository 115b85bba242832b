// Execution of the transfer requests of one conversation against a host database.
#include "hostdb/host_conversation.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "hostdb/host_catalog.h"
#include "hostdb/select_statement.h"

namespace vxfrpcs::hostdb {
namespace {

constexpr int kDefaultSourceLength = 92;
constexpr int64_t kLastSourceSequence = 9999;

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsGeneric(const std::string& pattern) { return pattern.find('*') != std::string::npos; }

const HostField* FindField(const FileInfo& file, const std::string& name) {
    for (const HostField& field : file.fields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

std::string FileName(const FileInfo& file) { return file.library + "/" + file.name; }

// UTF-8 message -> PC code page bytes, through the host's characters like every other text.
std::string ToPcText(const std::string& text, const ConversationCodePages& pages) {
    if (pages.requestTextIsUtf8 || !pages.pc || !pages.host) return text;
    size_t count = HostCharset::CharacterCount(text);
    std::string out(count, ' ');
    auto* bytes = reinterpret_cast<uint8_t*>(out.data());
    pages.host->Encode(text, bytes, count);
    codec::TranslateToPc(pages.requestText ? *pages.requestText : *pages.pc, bytes, bytes, count);
    return out;
}

}  // namespace

HostConversation::~HostConversation() { Close(); }

HostError HostConversation::UseDatabase(const std::string& path) {
    if (db_ && path == path_) return {};
    Close();
    sqlite3* db = nullptr;
    // The transfer function serialises every call on a conversation, so SQLite's own locking
    // of each call would only cost time.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return Refuse(kHostSystemError, "The host system's database cannot be opened: " + reason + ".");
    }
    HostError error = PrepareConnection(db, &sortSequence_);
    if (!error) error = CheckSchema(db);
    if (error) {
        sqlite3_close(db);
        return error;
    }
    db_ = db;
    path_ = path;
    return {};
}

void HostConversation::Close() {
    EndActive();
    options_ = {};
    sortSequence_ = SortSequence::Hex;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    path_.clear();
}

void HostConversation::EndActive() {
    listing_ = ListingState{};
    select_ = Statement();
    selectFiles_.clear();
    columns_.clear();
    descriptions_.clear();
    nextDescription_ = 0;
    replace_ = ReplaceState{};  // an uncommitted transaction rolls back here
    active_ = Active::None;
    recordCcsid_ = 0;
    selectedRecords_ = 0;
    recordCharset_ = nullptr;
    recordPc_ = nullptr;
}

RecordOptions HostConversation::Options(const ConversationCodePages& pages) const {
    RecordOptions options;
    options.dateTime = options_.dateTime;
    options.ignoreDecimalErrors = options_.ignoreDecimalErrors;
    options.charset = recordCharset_ ? recordCharset_ : pages.host;
    return options;
}

HostError HostConversation::UseRecordCcsid(uint16_t fileCcsid) {
    uint16_t ccsid = fileCcsid != 0 ? fileCcsid : pages_.systemCcsid;
    const HostCharset* charset = HostCharset::For(ccsid);
    if (!charset) return Refuse(kHostSystemError, "CCSID " + std::to_string(ccsid) + " is not known to the host.");
    recordCcsid_ = ccsid;
    recordCharset_ = charset;
    recordPc_ = pages_.pc ? codec::TablesFor(ccsid, pages_.pc->pcCodePage) : nullptr;
    return {};
}

ConversationReply HostConversation::Fail(const HostError& error) {
    message_ = error.text;
    ConversationReply reply;
    reply.code = error.code;
    reply.data = message_.c_str();
    reply.length = static_cast<uint16_t>(std::min<size_t>(message_.size(), std::numeric_limits<uint16_t>::max()));
    return reply;
}

ConversationReply HostConversation::Handle(uint16_t requestCode, uint8_t* buffer, uint16_t bufferSize,
                                           uint16_t dataLength, uint16_t flag,
                                           const ConversationCodePages& pages) {
    ConversationReply reply;
    pages_ = pages;
    switch (requestCode) {
        case kConversationStart: return reply;
        case kConversationEndConversation: Close(); return reply;
        case kConversationEnd: reply = End(flag); break;
        case kConversationText: reply = Text(buffer, dataLength, bufferSize, pages); break;
        case kConversationFieldDescriptions: reply = Descriptions(); break;
        case kConversationData: reply = Data(buffer, bufferSize, pages); break;
        case kConversationRecord: reply = Record(buffer, dataLength, flag, pages); break;
        default:
            reply = Fail(Refuse(kHostInvalidRequest, "Request code " + std::to_string(requestCode) + " is unknown."));
    }
    if (reply.code != kHostOk && reply.code != kHostEndOfData && reply.data == message_.c_str()) {
        message_ = ToPcText(message_, pages);
        reply.data = message_.c_str();
        reply.length = static_cast<uint16_t>(std::min<size_t>(message_.size(), std::numeric_limits<uint16_t>::max()));
    }
    return reply;
}

ConversationReply HostConversation::Text(const uint8_t* buffer, uint16_t length, uint16_t bufferSize,
                                         const ConversationCodePages& pages) {
    if (!buffer || length > bufferSize) return Fail(Refuse(kHostInvalidRequest, "The request text does not lie in the buffer."));
    if (!db_) return Fail(Refuse(kHostSystemError, "No host system is connected."));
    EndActive();
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(buffer, 0, length));
    size_t size = end ? static_cast<size_t>(end - buffer) : length;
    std::string text;
    if (pages.requestTextIsUtf8) {
        text.assign(reinterpret_cast<const char*>(buffer), size);
        for (size_t i = 0; i < text.size();) {
            if (NextCodePoint(text, i) == 0xFFFD) return Fail(Refuse(kHostMalformed, "The request text is not UTF-8."));
        }
    } else {
        std::vector<uint8_t> host(buffer, buffer + size);
        codec::TranslateToHost(pages.requestText ? *pages.requestText : *pages.pc, host.data(), host.data(), host.size());
        text = pages.host->Decode(host.data(), host.size());
    }
    switch (ClassifyRequest(text)) {
        case RequestKind::Options: {
            TransferOptions options;
            if (HostError error = ParseOptions(text, options)) return Fail(error);
            options_ = options;
            sortSequence_ = options.sortSequence;
            return {};
        }
        case RequestKind::Extract:
            if (HostError error = StartExtract(text)) return Fail(error);
            return {};
        case RequestKind::Select:
            if (HostError error = StartSelect(text, bufferSize)) {
                EndActive();
                return Fail(error);
            }
            return {};
        case RequestKind::Replace: return StartReplace(text, bufferSize);
        case RequestKind::Unknown: break;
    }
    return Fail(Refuse(kHostMalformed, "The host does not know the request \"" + text.substr(0, 40) + "\"."));
}

HostError HostConversation::StartExtract(const std::string& text) {
    ExtractRequest request;
    if (HostError error = ParseExtract(text, request)) return error;
    ListingState listing;
    listing.columns = request.columns;
    if (request.columns) {
        FileReference reference;
        if (HostError error = ParseFileReference(request.pattern, reference)) return error;
        FileInfo file;
        if (HostError error = FindFile(db_, reference, file, nullptr)) return error;
        listing.cursor = Statement(db_, "SELECT name FROM hostdb_fields WHERE file_id = ? ORDER BY position");
        listing.cursor.Bind(1, file.id);
    } else {
        std::string pattern = Upper(request.pattern);
        size_t slash = pattern.find('/');
        listing.libraryPattern = pattern.substr(0, slash);
        std::string rest = slash == std::string::npos ? std::string() : pattern.substr(slash + 1);
        if (listing.libraryPattern.empty()) listing.libraryPattern = "*";
        if (size_t open = rest.find('('); open != std::string::npos) {
            if (rest.back() != ')') return Refuse(kHostMalformed, "The member pattern needs a ')'.");
            listing.members = true;
            listing.memberPattern = rest.substr(open + 1, rest.size() - open - 2);
            rest = rest.substr(0, open);
        } else if (!rest.empty() && !IsGeneric(rest)) {
            listing.members = true;  // LIB/FILE lists the file's members
            listing.memberPattern = "*";
        }
        listing.filePattern = rest.empty() ? "*" : rest;
        if (!IsGeneric(listing.libraryPattern)) {
            int64_t libraryId = 0;
            if (HostError error = FindLibrary(db_, listing.libraryPattern, libraryId)) return error;
        }
        if (listing.members && !IsGeneric(listing.filePattern)) {
            FileReference reference;
            if (HostError error = ParseFileReference(listing.libraryPattern + "/" + listing.filePattern, reference)) return error;
            FileInfo file;
            if (HostError error = FindFile(db_, reference, file, nullptr)) return error;
        }
        listing.cursor = Statement(
            db_, listing.members
                     ? "SELECT l.name, f.name, m.name FROM hostdb_members m JOIN hostdb_files f ON f.id = m.file_id "
                       "JOIN hostdb_libraries l ON l.id = f.library_id ORDER BY l.name, f.name, m.id"
                     : "SELECT l.name, f.name, '' FROM hostdb_files f JOIN hostdb_libraries l ON l.id = f.library_id "
                       "ORDER BY l.name, f.name");
    }
    if (!listing.cursor) return SqliteFailure(db_, "listing");
    listing_ = std::move(listing);
    active_ = Active::Listing;
    return {};
}

HostError HostConversation::StartSelect(const std::string& text, uint16_t bufferSize) {
    std::string sql;
    std::map<std::string, std::string> tables;
    auto resolve = [this](const FileReference& reference, std::string& replacement, std::string& table) -> HostError {
        FileInfo file;
        int64_t memberId = 0;
        if (HostError error = FindFile(db_, reference, file, &memberId)) return error;
        if (memberId == 0) {
            return Refuse(kHostNoMember, reference.member.empty()
                                             ? "File " + FileName(file) + " has no member."
                                             : "Member " + reference.member + " of file " + FileName(file) + " not found.");
        }
        if (file.authority == PublicAuthority::None) {
            return Refuse(kHostNotAuthorized, "Not authorized to file " + FileName(file) + " (public authority NONE).");
        }
        table = RecordTableName(file.id);
        replacement = "(SELECT ";
        for (size_t i = 0; i < file.fields.size(); ++i) replacement += (i ? ", " : "") + QuoteIdentifier(file.fields[i].name);
        replacement += " FROM " + QuoteIdentifier(table) + " WHERE " + MemberRecordsCondition(memberId) + ")";
        if (recordCcsid_ == 0) {
            if (HostError error = UseRecordCcsid(file.ccsid)) return error;
        }
        selectFiles_[table] = std::move(file);
        return {};
    };
    if (HostError error = RewriteSelect(text, resolve, sql, tables)) return error;
    sqlite3_stmt* statement = nullptr;
    if (HostError error = PrepareGuardedSelect(db_, sql, tables, &statement)) return error;
    select_ = Statement();
    *select_.out() = statement;
    std::vector<int> expressions;
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i) {
        const char* table = sqlite3_column_table_name(statement, i);
        const char* origin = sqlite3_column_origin_name(statement, i);
        const HostField* field = nullptr;
        if (table && origin) {
            if (auto file = selectFiles_.find(table); file != selectFiles_.end()) field = FindField(file->second, origin);
        }
        HostField column;
        if (field) {
            column = *field;
        } else {
            expressions.push_back(i);
        }
        std::string name;
        const char* columnName = sqlite3_column_name(statement, i);
        if (columnName && NormalizeName(columnName, name)) column.name = name;
        else if (!field) column.name = "EXPR" + std::to_string(i + 1);
        columns_.push_back(column);
    }
    if (!expressions.empty()) {
        if (HostError error = TypeExpressions(expressions)) return error;
    }
    size_t recordLength = 0;
    for (const HostField& column : columns_) {
        std::array<uint8_t, 40> description{};
        BuildFieldDescription(column, column.name, options_.dateTime, description.data());
        descriptions_.push_back(description);
        recordLength += HostByteLength(column, options_.dateTime);
    }
    if (recordLength > bufferSize) {
        return Refuse(kHostTooLong, "A result record of " + std::to_string(recordLength) + " bytes does not fit the " +
                                        std::to_string(bufferSize) + "-byte buffer.");
    }
    active_ = Active::Select;
    return {};
}

// Columns that are expressions take their type from their values: one pass over the result,
// then the cursor starts again. Text takes the longest value's length.
HostError HostConversation::TypeExpressions(std::vector<int>& expressionColumns) {
    struct Seen {
        bool text = false, real = false, wide = false;
        size_t characters = 0;
    };
    std::vector<Seen> seen(expressionColumns.size());
    sqlite3_stmt* statement = select_.get();
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (size_t k = 0; k < expressionColumns.size(); ++k) {
            int column = expressionColumns[k];
            int type = sqlite3_column_type(statement, column);
            if (type == SQLITE_NULL) continue;
            if (type == SQLITE_INTEGER) {
                int64_t value = sqlite3_column_int64(statement, column);
                if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) seen[k].wide = true;
            }
            if (type == SQLITE_FLOAT) seen[k].real = true;
            if (type == SQLITE_TEXT || type == SQLITE_BLOB) seen[k].text = true;
            const unsigned char* text = sqlite3_column_text(statement, column);
            size_t bytes = static_cast<size_t>(sqlite3_column_bytes(statement, column));
            if (text) seen[k].characters = std::max(seen[k].characters, HostCharset::CharacterCount({reinterpret_cast<const char*>(text), bytes}));
        }
    }
    if (rc != SQLITE_DONE) return Refuse(kHostMalformed, std::string("The query failed: ") + sqlite3_errmsg(db_) + ".");
    sqlite3_reset(statement);
    for (size_t k = 0; k < expressionColumns.size(); ++k) {
        HostField& column = columns_[static_cast<size_t>(expressionColumns[k])];
        if (seen[k].text) {
            if (seen[k].characters > kMaxCharacterLength) return Refuse(kHostTooLong, "A result value is longer than 4096 characters.");
            column.kind = FieldKind::Character;
            column.length = static_cast<uint16_t>(std::max<size_t>(1, seen[k].characters));
            column.decimals = 0;
        } else if (seen[k].real) {
            column.kind = FieldKind::Packed;
            column.length = 31;
            column.decimals = 9;
        } else if (seen[k].wide) {
            column.kind = FieldKind::Packed;
            column.length = 31;
            column.decimals = 0;
        } else {
            column.kind = FieldKind::Binary;
            column.length = 10;
            column.decimals = 0;
        }
    }
    return {};
}

ConversationReply HostConversation::StartReplace(const std::string& text, uint16_t bufferSize) {
    ReplaceRequest request;
    if (HostError error = ParseReplace(text, request)) return Fail(error);
    ReplaceState state;
    state.transaction = std::make_unique<Transaction>(db_);
    if (HostError error = state.transaction->Begin()) return Fail(error);
    const FileReference& target = request.target;
    bool existed = true;
    HostError found = FindFile(db_, target, state.file, &state.memberId);
    if (found.code == kHostNoFile && request.createFile) {
        existed = false;
        uint16_t createdCcsid = 0;
        if (target.library.empty()) return Fail(Refuse(kHostCannotCreate, "Name the library of the file to create."));
        int64_t libraryId = 0;
        if (HostError error = FindLibrary(db_, target.library, libraryId)) return Fail(error);
        std::vector<HostField> fields;
        if (request.fileType == FileType::Source) {
            if (HostError error = SourceFileFields(request.recordLength.value_or(kDefaultSourceLength), fields)) return Fail(error);
        } else {
            if (request.referenceFile.empty()) {
                return Fail(Refuse(kHostCannotCreate, "A data file can be created only from a reference file (REFFILE)."));
            }
            FileReference referenceName;
            FileInfo reference;
            if (HostError error = ParseFileReference(request.referenceFile, referenceName)) return Fail(error);
            if (HostError error = FindFile(db_, referenceName, reference, nullptr)) {
                error.text = "Reference file: " + error.text;
                return Fail(error);
            }
            fields = reference.fields;
            createdCcsid = reference.ccsid;  // the fields keep their CCSID, as on IBM i
        }
        int64_t fileId = 0, memberId = 0;
        if (HostError error = InsertFile(db_, libraryId, target.file, request.fileType, fields, request.authority,
                                         request.fileText, fileId)) {
            return Fail(error);
        }
        if (createdCcsid != 0) {
            if (HostError error = SetFileCcsid(db_, fileId, createdCcsid)) return Fail(error);
        }
        if (HostError error = InsertMember(db_, fileId, target.member.empty() ? target.file : target.member,
                                           request.memberText, memberId)) {
            return Fail(error);
        }
        FileReference created{target.library, target.file, target.member};
        if (HostError error = FindFile(db_, created, state.file, &state.memberId)) return Fail(error);
    } else if (found) {
        return Fail(found);
    }
    if (state.file.authority == PublicAuthority::Read || state.file.authority == PublicAuthority::None) {
        return Fail(Refuse(kHostNotAuthorized, "Not authorized to replace the records of file " + FileName(state.file) +
                                                   " (public authority " + AuthorityName(state.file.authority) + ")."));
    }
    if (HostError error = UseRecordCcsid(state.file.ccsid)) return Fail(error);
    bool memberExisted = state.memberId != 0;
    if (state.memberId == 0) {
        if (!request.createMember) {
            return Fail(Refuse(kHostNoMember, target.member.empty()
                                                  ? "File " + FileName(state.file) + " has no member."
                                                  : "Member " + target.member + " of file " + FileName(state.file) + " not found."));
        }
        const std::string name = target.member.empty() ? state.file.name : target.member;
        if (HostError error = InsertMember(db_, state.file.id, name, request.memberText, state.memberId)) return Fail(error);
    }
    // The fields each record carries.
    const bool source = state.file.type == FileType::Source;
    if (request.fields.empty()) {
        for (const HostField& field : state.file.fields) {
            if (!source || field.name == "SRCDTA") state.fields.push_back(field);
        }
    } else {
        for (const std::string& name : request.fields) {
            const HostField* field = FindField(state.file, name);
            if (!field) return Fail(Refuse(kHostNoField, "Field " + name + " is not in file " + FileName(state.file) + "."));
            state.fields.push_back(*field);
        }
    }
    auto sent = [&](const char* name) {
        return std::any_of(state.fields.begin(), state.fields.end(), [&](const HostField& f) { return f.name == name; });
    };
    state.sourceSequence = source && !sent("SRCSEQ");
    size_t recordLength = 0;
    for (const HostField& field : state.fields) recordLength += HostByteLength(field, options_.dateTime);
    if (recordLength > bufferSize) {
        return Fail(Refuse(kHostTooLong, "A record of " + std::to_string(recordLength) + " bytes does not fit the " +
                                             std::to_string(bufferSize) + "-byte buffer."));
    }
    state.recordLength = static_cast<uint16_t>(recordLength);
    size_t scratchLength = 0;
    for (const HostField& field : state.fields) scratchLength += DecodeScratchLength(field, options_.dateTime);
    scratch_.assign(scratchLength, '\0');
    std::string columns = QuoteIdentifier(kRecordKeyColumn);
    std::string values = "?";
    for (const HostField& field : state.fields) {
        columns += ", " + QuoteIdentifier(field.name);
        values += ", ?";
    }
    if (state.sourceSequence) {
        columns += ", \"SRCSEQ\"";
        values += ", ?";
        if (!sent("SRCDAT")) {
            columns += ", \"SRCDAT\"";
            values += ", '0'";
        }
    }
    state.insert = Statement(db_, "INSERT INTO " + QuoteIdentifier(RecordTableName(state.file.id)) + "(" + columns +
                                      ") VALUES (" + values + ")");
    if (!state.insert) return Fail(SqliteFailure(db_, "replace"));
    int64_t records = 0;
    if (HostError error = CountRecords(db_, state.file.id, state.memberId, records)) return Fail(error);
    if (HostError error = DeleteRecords(db_, state.file.id, state.memberId)) return Fail(error);
    std::string memberName;
    {
        Statement name(db_, "SELECT name FROM hostdb_members WHERE id = ?");
        name.Bind(1, state.memberId);
        if (name.Step() == SQLITE_ROW) memberName = name.Text(0);
    }
    for (const HostField& field : state.fields) {
        std::array<uint8_t, 40> description{};
        BuildFieldDescription(field, field.name, options_.dateTime, description.data());
        descriptions_.push_back(description);
    }
    replace_ = std::move(state);
    active_ = Active::Replace;
    if (records == 0) return {};
    const bool askedToCreate = (request.createFile && existed) || (request.createMember && memberExisted);
    const std::string where = "member " + memberName + " of file " + FileName(replace_.file);
    ConversationReply reply = Fail(Refuse(
        kHostWarning, askedToCreate
                          ? "IWS2023 The " + where + " already exists; its " + std::to_string(records) + " records will be replaced."
                          : "IWS2036 The " + where + " holds " + std::to_string(records) + " records; they will be replaced."));
    return reply;
}

ConversationReply HostConversation::Descriptions() {
    if (active_ != Active::Select && active_ != Active::Replace && active_ != Active::Ended) {
        return Fail(Refuse(kHostOutOfSequence, "Field descriptions need a select or replace statement first."));
    }
    if (active_ == Active::Replace) replace_.accepted = true;
    ConversationReply reply;
    if (nextDescription_ >= descriptions_.size()) {
        reply.code = kHostEndOfData;
        return reply;
    }
    reply.data = reinterpret_cast<const char*>(descriptions_[nextDescription_++].data());
    reply.length = 40;
    return reply;
}

ConversationReply HostConversation::Data(uint8_t* buffer, uint16_t bufferSize, const ConversationCodePages& pages) {
    ConversationReply reply;
    if (active_ == Active::Ended) {
        reply.code = kHostEndOfData;
        return reply;
    }
    if (!buffer) return Fail(Refuse(kHostInvalidRequest, "A data request needs a buffer."));
    if (active_ == Active::Listing) {
        while (listing_.cursor.Step() == SQLITE_ROW) {
            std::string name;
            if (listing_.columns) {
                name = listing_.cursor.Text(0);
                name.resize(kMaxNameLength, ' ');
            } else {
                std::string library = listing_.cursor.Text(0), file = listing_.cursor.Text(1);
                if (!MatchesGeneric(listing_.libraryPattern, library) || !MatchesGeneric(listing_.filePattern, file)) continue;
                name = library + "/" + file;
                if (listing_.members) {
                    std::string member = listing_.cursor.Text(2);
                    if (!MatchesGeneric(listing_.memberPattern, member)) continue;
                    name += "(" + member + ")";
                }
            }
            if (name.size() > bufferSize) continue;
            pages.host->Encode(name, buffer, name.size());
            reply.length = static_cast<uint16_t>(name.size());
            return reply;
        }
        listing_ = ListingState{};
        active_ = Active::Ended;
        reply.code = kHostEndOfData;
        return reply;
    }
    if (active_ != Active::Select) return Fail(Refuse(kHostOutOfSequence, "A data request needs a select or extract request first."));
    int rc = select_.Step();
    if (rc == SQLITE_DONE) {
        select_ = Statement();  // ends the read transaction at once
        active_ = Active::Ended;
        reply.code = kHostEndOfData;
        return reply;
    }
    if (rc != SQLITE_ROW) {
        HostError error = Refuse(kHostMalformed, std::string("The query failed: ") + sqlite3_errmsg(db_) + ".");
        EndActive();
        return Fail(error);
    }
    const RecordOptions options = Options(pages);
    size_t position = 0;
    ++selectedRecords_;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (HostError error = EncodeHostField(select_.get(), static_cast<int>(i), columns_[i], options, buffer + position)) {
            // A text that the file's CCSID cannot hold is named with its record.
            if (columns_[i].kind == FieldKind::Character) error.text = "Record " + std::to_string(selectedRecords_) + ": " + error.text;
            EndActive();
            return Fail(error);
        }
        position += HostByteLength(columns_[i], options.dateTime);
    }
    reply.length = static_cast<uint16_t>(position);
    return reply;
}

ConversationReply HostConversation::Record(uint8_t* buffer, uint16_t dataLength, uint16_t flag,
                                           const ConversationCodePages& pages) {
    if (active_ != Active::Replace || replace_.failed) {
        return Fail(Refuse(kHostOutOfSequence, active_ == Active::Replace
                                                   ? "The replace has failed; no more records are taken."
                                                   : "A record needs a replace statement first."));
    }
    auto failed = [this](const HostError& error) {
        replace_.failed = true;
        return Fail(error);
    };
    if (!buffer || dataLength != replace_.recordLength) {
        return failed(Refuse(kHostRecordLength, "A record of " + std::to_string(dataLength) + " bytes was sent; the record length is " +
                                                    std::to_string(replace_.recordLength) + "."));
    }
    RecordOptions options = Options(pages);
    if (flag == 1) {
        if (!recordPc_) {
            return failed(Refuse(kHostValueDoesNotFit, "Records in PC form cannot carry the text of CCSID " +
                                                           std::to_string(recordCcsid_) + "; send them in host form."));
        }
        options.pcCharacters = recordPc_;
    }
    work_.assign(buffer, buffer + dataLength);
    if (flag == 1) {
        if (HostError error = PcRecordToHost(work_.data(), replace_.fields, options, *recordPc_)) return failed(error);
    }
    sqlite3_stmt* insert = replace_.insert.get();
    sqlite3_reset(insert);  // every parameter is bound again below
    if (replace_.recordNumber == kMaxRecordNumber) {
        return failed(Refuse(kHostValueDoesNotFit, "A member holds at most " + std::to_string(kMaxRecordNumber) + " records."));
    }
    sqlite3_bind_int64(insert, 1, RecordKey(replace_.memberId, ++replace_.recordNumber));
    size_t position = 0;
    size_t scratchPosition = 0;
    int index = 2;
    for (const HostField& field : replace_.fields) {
        if (HostError error = DecodeHostField(work_.data() + position, field, options, insert, index++,
                                              scratch_.data() + scratchPosition)) {
            return failed(error);
        }
        position += HostByteLength(field, options.dateTime);
        scratchPosition += DecodeScratchLength(field, options.dateTime);
    }
    if (replace_.sourceSequence) {
        if (++replace_.sequence > kLastSourceSequence) {
            return failed(Refuse(kHostValueDoesNotFit, "A source member holds at most 9999 records."));
        }
        std::string sequence = std::to_string(replace_.sequence) + ".00";
        sqlite3_bind_text(insert, index, sequence.c_str(), -1, SQLITE_TRANSIENT);
    }
    if (sqlite3_step(insert) != SQLITE_DONE) return failed(SqliteFailure(db_, "record"));
    return {};
}

ConversationReply HostConversation::End(uint16_t flag) {
    ConversationReply reply;
    if (active_ == Active::Replace && replace_.accepted && !replace_.failed && flag == 0) {
        HostError error = replace_.transaction->Commit();
        EndActive();
        options_ = {};
        sortSequence_ = SortSequence::Hex;
        if (error) return Fail(error);
        return reply;
    }
    EndActive();
    options_ = {};
    sortSequence_ = SortSequence::Hex;
    return reply;
}

}  // namespace vxfrpcs::hostdb
