// Execution of the transfer requests of one conversation against a host database.
#include "hostdb/host_conversation.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "hostdb/decimal_expressions.h"
#include "hostdb/select_statement.h"

namespace vxfrpcs::hostdb {
namespace {

// Runs one statement at a time through Handle, which dispatches on the request code. Text ends the
// active statement and parses the new one into a listing, a select or a replace; Descriptions and
// Data then hand out its results piece by piece, while Record takes rows in. Once a select or
// replace is ready, StartWorker gives it to a ReadAhead or WriteBehind worker, and a request
// outside that operation stops the worker first. End commits an accepted replace, and EndActive
// clears the shared state and rolls back what was not committed.
constexpr int kDefaultSourceLength = 92;

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsGeneric(const std::string& pattern) { return pattern.find('*') != std::string::npos; }

// The pointer leads into file.fields, so it must not be used after the file is moved or its fields
// change.
const HostField* FindField(const FileInfo& file, const std::string& name) {
    for (const HostField& field : file.fields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

std::string FileName(const FileInfo& file) { return file.library + "/" + file.name; }

// UTF-8 message -> PC code page bytes, through the host's characters like every other text.
std::string ToPcText(const std::string& text, const ConversationCodePages& pages) {
    // Without both code page tables, or when the client reads UTF-8, the text goes out unchanged.
    if (pages.requestTextIsUtf8 || !pages.pc || !pages.host) return text;
    size_t count = codec::HostCharset::CharacterCount(text);
    std::string out(count, ' ');
    auto* bytes = reinterpret_cast<uint8_t*>(out.data());
    pages.host->Encode(text, bytes, count);
    // Translates in place, from the host bytes just encoded to PC bytes. The table for request
    // text is preferred where there is one.
    codec::TranslateToPc(pages.requestText ? *pages.requestText : *pages.pc, bytes, bytes, count);
    return out;
}

}  // namespace

// Rolls back an open replace while the engine still exists.
HostConversation::~HostConversation() { Close(); }

HostError HostConversation::UseSystem(const EngineConfig& config) {
    // Naming the system that is already open changes nothing: the active statement and the options
    // stay.
    if (engine_ && config.engine == config_.engine && config.database == config_.database &&
        config.conninfo == config_.conninfo) {
        return {};
    }
    Close();
    if (HostError error = OpenEngine(config, false, engine_)) {
        engine_.reset();
        return error;
    }
    // Kept after the open has succeeded. A failed open leaves the configuration empty and no
    // engine, so the next call tries again.
    config_ = config;
    // The limits may have been set before there was an engine, so a new one gets them here.
    if (QueryGuard* guard = engine_->Guard()) guard->SetLimits(limits_);
    engine_->UseQueryLimits(limits_);
    return {};
}

void HostConversation::SetQueryLimits(const QueryLimits& limits) {
    limits_ = limits;
    if (QueryGuard* guard = Guard()) guard->SetLimits(limits_);
    if (engine_) engine_->UseQueryLimits(limits_);
}

void HostConversation::Close() {
    // Comes before the engine is dropped, because a rollback needs it.
    EndActive();
    options_ = {};
    engine_.reset();
    config_ = {};
}

// Brings the conversation back to having no statement, and can be called when none is active. The
// options stay, since an options request is followed by the statement it applies to. The order is
// bound by use: the read worker goes before the select it was built on, and the write worker
// before its writer.
void HostConversation::EndActive() {
    listing_ = ListingState{};
    readAhead_.reset();
    select_.reset();
    selectFiles_.clear();
    columns_.clear();
    descriptions_.clear();
    nextDescription_ = 0;
    // Read before replace_ is cleared, which resets the flag. The rollback itself has to wait
    // until the writer is gone.
    const bool rollBack = replace_.inTransaction && engine_;
    replace_.behind.reset();
    replace_ = ReplaceState{};  // the writer ends before its transaction
    if (rollBack) engine_->Rollback();  // an uncommitted replace rolls back
    active_ = Active::None;
    // Zero means that no file has set the CCSID yet; StartSelect tests for it.
    recordCcsid_ = 0;
    recordCharset_ = nullptr;
    recordPc_ = nullptr;
}

// Options last until the end of the operation, so the engine's sort sequence goes back to Hex
// together with them.
void HostConversation::ResetOptions() {
    options_ = {};
    if (engine_) engine_->UseSortSequence(SortSequence::Hex);
}

RecordOptions HostConversation::Options(const ConversationCodePages& pages) const {
    RecordOptions options;
    options.dateTime = options_.dateTime;
    options.ignoreDecimalErrors = options_.ignoreDecimalErrors;
    // Records use the CCSID of their file. The conversation's own charset serves until
    // UseRecordCcsid has chosen one.
    options.charset = recordCharset_ ? recordCharset_ : pages.host;
    return options;
}

HostError HostConversation::UseRecordCcsid(uint16_t fileCcsid) {
    // A file CCSID of 0 stands for the system's. It is read from pages_, which Handle stores
    // before it dispatches.
    uint16_t ccsid = fileCcsid != 0 ? fileCcsid : pages_.systemCcsid;
    const codec::HostCharset* charset = codec::HostCharset::For(ccsid);
    if (!charset) return Refuse(kHostSystemError, "CCSID " + std::to_string(ccsid) + " is not known to the host.");
    recordCcsid_ = ccsid;
    recordCharset_ = charset;
    // Null when there is no PC table for this pair; Record then refuses records in PC form.
    recordPc_ = pages_.pc ? codec::TablesFor(ccsid, pages_.pc->pcCodePage) : nullptr;
    return {};
}

// The reply points into message_, so its text lasts until the next failure or conversion changes
// that string. The length field has 16 bits, so a longer message is reported as 65535 bytes. The
// text is still UTF-8 here; Handle converts it last.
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
    // A worker serves only the requests of its operation; any other request ends the operation
    // first, so that the engine and its guard have one thread again.
    if (readAhead_ && requestCode != kRequestData && requestCode != kRequestFieldDescriptions) EndActive();
    if (replace_.behind && requestCode != kRequestRecord && requestCode != kRequestEnd &&
        requestCode != kRequestFieldDescriptions) {
        EndActive();
    }
    // While a worker runs, it alone uses the guard.
    QueryGuard* guard = Working() ? nullptr : Guard();
    if (guard) guard->EnterRequest();
    // Stored before the dispatch because UseRecordCcsid reads the code pages from here.
    pages_ = pages;
    switch (requestCode) {
        case kRequestStart: break;
        // Returns past the guard calls below, because Close has dropped the engine the guard was
        // asked from.
        case kRequestEndConversation: Close(); return reply;
        case kRequestEnd: reply = End(flag); break;
        case kRequestText: reply = Text(buffer, dataLength, bufferSize, pages); break;
        case kRequestFieldDescriptions: reply = Descriptions(); break;
        case kRequestData: reply = Data(buffer, bufferSize, pages); break;
        case kRequestRecord: reply = Record(buffer, dataLength, flag); break;
        default:
            reply = Fail(Refuse(kHostInvalidRequest, "Request code " + std::to_string(requestCode) + " is unknown."));
    }
    if (guard) guard->LeaveRequest();
    if (guard && reply.code != kHostOk && reply.code != kHostEndOfData) {
        // When the guard stopped the work, the failure seen so far is just its consequence. The
        // guard's own reason replaces it, and the statement ends.
        if (HostError stopped = guard->Stopped()) {
            EndActive();
            reply = Fail(stopped);
        }
    }
    // Comes after LeaveRequest, because from here on the worker has the guard to itself. A replace
    // that answered with a warning gets its worker here too.
    if (!Working()) StartWorker(pages);
    // The pointer comparison picks out replies made by Fail, whose text is converted once, at the
    // very end. The length is taken again because it can change: a two-byte UTF-8 character may
    // become one PC byte.
    if (reply.code != kHostOk && reply.code != kHostEndOfData && reply.data == message_.c_str()) {
        message_ = ToPcText(message_, pages);
        reply.data = message_.c_str();
        reply.length = static_cast<uint16_t>(std::min<size_t>(message_.size(), std::numeric_limits<uint16_t>::max()));
    }
    return reply;
}

void HostConversation::StartWorker(const ConversationCodePages& pages) {
    // Data sets the state to Ended after the last record, so a finished select does not get a
    // second worker.
    if (active_ == Active::Select && select_) {
        size_t recordLength = 0;
        for (const HostField& column : columns_) recordLength += HostByteLength(column, options_.dateTime);
        readAhead_ = std::make_unique<ReadAhead>(*select_, columns_, Options(pages), recordLength, Guard());
    } else if (active_ == Active::Replace && !replace_.failed && replace_.writer) {
        replace_.behind = std::make_unique<WriteBehind>(*replace_.writer, replace_.fields, Options(pages), recordPc_,
                                                        replace_.sourceSequence, replace_.sequence, replace_.recordLength);
    }
}

ConversationReply HostConversation::Text(const uint8_t* buffer, uint16_t length, uint16_t bufferSize,
                                         const ConversationCodePages& pages) {
    if (!buffer || length > bufferSize) return Fail(Refuse(kHostInvalidRequest, "The request text does not lie in the buffer."));
    if (!engine_) return Fail(Refuse(kHostSystemError, "No host system is connected."));
    // The previous statement ends even if the new text turns out to be refused, and an uncommitted
    // replace is rolled back with it.
    EndActive();
    // The text stops at the first zero byte, or fills the whole length when there is none.
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(buffer, 0, length));
    size_t size = end ? static_cast<size_t>(end - buffer) : length;
    std::string text;
    if (pages.requestTextIsUtf8) {
        text.assign(reinterpret_cast<const char*>(buffer), size);
        for (size_t i = 0; i < text.size();) {
            // The decoder answers malformed bytes with U+FFFD, so a text that really contains that
            // character is refused as well.
            if (codec::NextCodePoint(text, i) == 0xFFFD) return Fail(Refuse(kHostMalformed, "The request text is not UTF-8."));
        }
    } else {
        // Works on a copy, which leaves the caller's buffer as it was. The text goes from PC bytes
        // to host bytes and from there to UTF-8.
        std::vector<uint8_t> host(buffer, buffer + size);
        codec::TranslateToHost(pages.requestText ? *pages.requestText : *pages.pc, host.data(), host.data(), host.size());
        text = pages.host->Decode(host.data(), host.size());
    }
    switch (ClassifyRequest(text)) {
        case RequestKind::Options: {
            TransferOptions options;
            if (HostError error = ParseOptions(text, options)) return Fail(error);
            // The engine may refuse the sort sequence, so options_ changes after it has agreed; a
            // refused request keeps the earlier options.
            if (HostError error = engine_->UseSortSequence(options.sortSequence)) return Fail(error);
            options_ = options;
            return {};
        }
        case RequestKind::Extract:
            if (HostError error = StartExtract(text)) return Fail(error);
            return {};
        case RequestKind::Select:
            if (QueryGuard* guard = Guard()) guard->StartQuery();
            if (HostError error = StartSelect(text, bufferSize)) {
                // StartSelect fills the columns, files and record CCSID as it goes, so a failure
                // halfway has to clear them. StartExtract works on a local listing and needs no
                // such step.
                EndActive();
                return Fail(error);
            }
            return {};
        // Gives back a full reply, since a replace can start and still answer with a warning.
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
        if (HostError error = engine_->FindFile(reference, file, nullptr)) return error;
        // Field names travel in the file part of an entry, with library and member empty; Data
        // reads them from there.
        for (const HostField& field : file.fields) listing.entries.push_back({"", field.name, ""});
    } else {
        std::string pattern = Upper(request.pattern);
        size_t slash = pattern.find('/');
        // "LIB/FILE(MBR)" splits into library "LIB" and rest "FILE(MBR)". Without a slash the
        // whole pattern is the library and the rest is empty, which lists all files of that
        // library.
        listing.libraryPattern = pattern.substr(0, slash);
        std::string rest = slash == std::string::npos ? std::string() : pattern.substr(slash + 1);
        // *LIBL lists what a name without library finds: every library's.
        if (listing.libraryPattern.empty() || listing.libraryPattern == "*LIBL") listing.libraryPattern = "*";
        if (size_t open = rest.find('('); open != std::string::npos) {
            if (rest.back() != ')') return Refuse(kHostMalformed, "The member pattern needs a ')'.");
            listing.members = true;
            // Takes what lies between the parentheses: in "F(M*)" the size is 5 and open is 1, so
            // two characters, "M*", are kept.
            listing.memberPattern = rest.substr(open + 1, rest.size() - open - 2);
            rest = rest.substr(0, open);
        } else if (!rest.empty() && !IsGeneric(rest)) {
            listing.members = true;  // LIB/FILE lists the file's members
            listing.memberPattern = "*";
        }
        listing.filePattern = rest.empty() ? "*" : rest;
        // A library named in full must exist, so a wrong name is refused and does not give an
        // empty list. The same holds below for a file whose members are listed.
        if (!IsGeneric(listing.libraryPattern)) {
            if (HostError error = engine_->FindLibrary(listing.libraryPattern)) return error;
        }
        if (listing.members && !IsGeneric(listing.filePattern)) {
            FileReference reference;
            const std::string named = IsGeneric(listing.libraryPattern) ? listing.filePattern
                                                                        : listing.libraryPattern + "/" + listing.filePattern;
            if (HostError error = ParseFileReference(named, reference)) return error;
            FileInfo file;
            if (HostError error = engine_->FindFile(reference, file, nullptr)) return error;
        }
        // Fetches the entries without passing the patterns; Data matches them one by one as they
        // are asked for.
        if (HostError error = engine_->ListCatalog(listing.members, listing.entries)) return error;
    }
    // Set at the end, so a refusal above leaves no listing behind.
    listing_ = std::move(listing);
    active_ = Active::Listing;
    return {};
}

// Goes over the file references twice. RewriteSelect first puts placeholders in their place and
// collects the files' fields, which the decimal rewrite and the engine's check need.
// ReplacePlaceholders then resolves the same references to member subqueries, and the select opens
// on the finished text.
HostError HostConversation::StartSelect(const std::string& text, uint16_t bufferSize) {
    std::string sql;
    std::map<std::string, std::string> tables;
    auto resolve = [this](const FileReference& reference, std::string& replacement, std::string& table) -> HostError {
        FileInfo file;
        int64_t memberId = 0;
        if (HostError error = engine_->FindFile(reference, file, &memberId)) return error;
        // FindFile succeeds for a file that lacks the wanted member and leaves the id at 0, so
        // that case is refused here.
        if (memberId == 0) {
            return Refuse(kHostNoMember, reference.member.empty()
                                             ? "File " + FileName(file) + " has no member."
                                             : "Member " + reference.member + " of file " + FileName(file) + " not found.");
        }
        if (file.authority == PublicAuthority::None) {
            return Refuse(kHostNotAuthorized, "Not authorized to file " + FileName(file) + " (public authority NONE).");
        }
        replacement = engine_->MemberSubquery(file, memberId, table);
        // The first file resolved sets the CCSID of the result records; later files do not change
        // it.
        if (recordCcsid_ == 0) {
            if (HostError error = UseRecordCcsid(file.ccsid)) return error;
        }
        // Keyed by the table name that MemberSubquery has just filled in. The file is moved, so
        // this must stay its last use.
        selectFiles_[table] = std::move(file);
        return {};
    };
    // Arithmetic on decimal fields is made exact first; that needs the fields of the files named.
    std::vector<FileInfo> named;
    std::vector<FileReference> references;
    auto collect = [&](const FileReference& reference, std::string& replacement, std::string& table) -> HostError {
        FileInfo file;
        if (HostError error = engine_->FindFile(reference, file, nullptr)) return error;
        // The number is the reference's index, taken before it is added: the first file gets
        // placeholder 0. Both vectors must grow together to keep that index right.
        table = replacement = FileReferencePlaceholder(references.size());
        named.push_back(std::move(file));
        references.push_back(reference);
        return {};
    };
    std::string marked;
    if (HostError error = RewriteSelect(text, collect, marked, tables)) return error;
    auto lookup = [&named](std::string_view qualifier, std::string_view name) -> const HostField* {
        const HostField* any = nullptr;
        for (const FileInfo& file : named) {
            for (const HostField& field : file.fields) {
                if (field.name != name) continue;
                // A qualifier equal to the file's name decides at once. Otherwise the first field
                // of that name in the order of the files is taken, so a column qualified by an
                // alias such as T still finds its type.
                if (qualifier == file.name) return &field;
                if (!any) any = &field;
            }
        }
        return any;
    };
    std::string exact;
    std::vector<TypedColumn> typed;
    if (HostError error = RewriteDecimalArithmetic(marked, lookup, engine_->Arithmetic(), exact, typed)) return error;
    if (HostError error = engine_->RefuseMisjudgedSelect(exact, named, lookup)) return error;
    if (HostError error = ReplacePlaceholders(exact, references, resolve, sql, tables)) return error;
    std::vector<ResultColumn> results;
    if (HostError error = engine_->OpenSelect(sql, tables, selectFiles_, typed, results, select_)) return error;
    for (size_t i = 0; i < results.size(); ++i) {
        HostField column = results[i].field;
        std::string name;
        // A label that makes a valid name becomes the column name. Without one, a file's field
        // keeps its own name and an expression is named by position, so the third column becomes
        // EXPR3.
        if (NormalizeName(results[i].label, name)) column.name = name;
        else if (!results[i].fileField) column.name = "EXPR" + std::to_string(i + 1);
        columns_.push_back(column);
    }
    size_t recordLength = 0;
    for (const HostField& column : columns_) {
        std::array<uint8_t, 40> description{};
        BuildFieldDescription(column, column.name, options_.dateTime, description.data());
        descriptions_.push_back(description);
        recordLength += HostByteLength(column, options_.dateTime);
    }
    // Checked once the columns are known and before the select becomes active, so a refusal comes
    // with the statement and not with its first record.
    if (recordLength > bufferSize) {
        return Refuse(kHostTooLong, "A result record of " + std::to_string(recordLength) + " bytes does not fit the " +
                                        std::to_string(bufferSize) + "-byte buffer.");
    }
    active_ = Active::Select;
    return {};
}

// A missing file that the statement asks to create: a source file of the record length, or a
// data file with the fields of its reference file, and its first member.
HostError HostConversation::CreateReplaceFile(const ReplaceRequest& request) {
    const FileReference& target = request.target;
    if (target.library.empty()) return Refuse(kHostCannotCreate, "Name the library of the file to create.");
    if (HostError error = engine_->FindLibrary(target.library)) return error;
    std::vector<HostField> fields;
    // A source file is created with CCSID 0, which UseRecordCcsid reads as the system's.
    uint16_t createdCcsid = 0;
    if (request.fileType == FileType::Source) {
        if (HostError error = SourceFileFields(request.recordLength.value_or(kDefaultSourceLength), fields)) return error;
    } else {
        if (request.referenceFile.empty()) {
            return Refuse(kHostCannotCreate, "A data file can be created only from a reference file (REFFILE).");
        }
        FileReference referenceName;
        FileInfo reference;
        if (HostError error = ParseFileReference(request.referenceFile, referenceName)) return error;
        // The code of the failure is kept and its text gets a prefix, so the user can tell which
        // of the two files is meant.
        if (HostError error = engine_->FindFile(referenceName, reference, nullptr)) {
            error.text = "Reference file: " + error.text;
            return error;
        }
        fields = reference.fields;
        createdCcsid = reference.ccsid;  // the fields keep their CCSID, as on IBM i
    }
    int64_t fileId = 0, memberId = 0;
    if (HostError error = engine_->CreateFile(target.library, target.file, request.fileType, fields,
                                              request.authority, request.fileText, createdCcsid, fileId)) {
        return error;
    }
    FileInfo created;
    // Read back because CreateMember takes the file's full description and CreateFile gives just
    // its id.
    if (HostError error = engine_->FindFile({target.library, target.file, ""}, created, nullptr)) return error;
    // *LAST of a new file is its first member, named as the file, as *FIRST's is.
    const bool named = !target.member.empty() && target.member != kLastMember;
    return engine_->CreateMember(created, named ? target.member : target.file, request.memberText, memberId);
}

// The file and member the records go to, created where the statement asks, and the right to
// write them.
HostError HostConversation::ResolveReplaceTarget(const ReplaceRequest& request, ReplaceState& state,
                                                 ReplaceFacts& facts) {
    const FileReference& target = request.target;
    HostError found = engine_->FindFile(target, state.file, &state.memberId);
    // A missing file is the one failure that leads to creation; others are returned as they are.
    if (found.code == kHostNoFile && request.createFile) {
        facts.fileExisted = false;
        if (HostError error = CreateReplaceFile(request)) return error;
        // Looked up again to fill in the file and the id of the member just created with it.
        if (HostError error = engine_->FindFile(target, state.file, &state.memberId)) return error;
    } else if (found) {
        return found;
    }
    // The creator owns what it created and keeps full authority over it; the public authority
    // governs everyone else, later conversations included.
    if (facts.fileExisted && (state.file.authority == PublicAuthority::Read || state.file.authority == PublicAuthority::None)) {
        return Refuse(kHostNotAuthorized, std::string(request.add ? "Not authorized to add records to file "
                                                                  : "Not authorized to replace the records of file ") +
                                              FileName(state.file) + " (public authority " +
                                              AuthorityName(state.file.authority) + ").");
    }
    // Chosen before the record length is computed or a writer opened, so a CCSID the host does not
    // know stops the replace early.
    if (HostError error = UseRecordCcsid(state.file.ccsid)) return error;
    facts.memberExisted = state.memberId != 0;
    // A member that exists, or came with a new file, needs nothing more. What follows creates a
    // member in a file that lacks it.
    if (state.memberId != 0) return {};
    if (!request.createMember) {
        return Refuse(kHostNoMember, target.member.empty()
                                         ? "File " + FileName(state.file) + " has no member."
                                         : "Member " + target.member + " of file " + FileName(state.file) + " not found.");
    }
    const bool named = !target.member.empty() && target.member != kLastMember;
    // Without a member name, or with *LAST, the new member takes the name of the file.
    const std::string name = named ? target.member : state.file.name;
    return engine_->CreateMember(state.file, name, request.memberText, state.memberId);
}

// The fields each record carries (the field list's, else all; a source file's SRCDTA alone) and
// the record length they make, which the buffer must hold.
HostError HostConversation::ChooseReplaceFields(const ReplaceRequest& request, ReplaceState& state,
                                                uint16_t bufferSize) {
    const bool source = state.file.type == FileType::Source;
    if (request.fields.empty()) {
        for (const HostField& field : state.file.fields) {
            if (!source || field.name == "SRCDTA") state.fields.push_back(field);
        }
    } else {
        // The order of the field list is the order of the fields in the record, whatever their
        // order in the file.
        for (size_t i = 0; i < request.fields.size(); ++i) {
            const std::string& name = request.fields[i];
            const HostField* field = FindField(state.file, name);
            if (!field) {
                return Refuse(kHostNoField, "Field " + name + " (column " + std::to_string(i + 1) +
                                                " of the field list) is not in file " + FileName(state.file) + ".");
            }
            state.fields.push_back(*field);
        }
    }
    // When the records of a source file bring no SRCSEQ, the sequence numbers have to be supplied
    // while writing.
    state.sourceSequence = source && !Carries(state, "SRCSEQ");
    size_t recordLength = 0;
    for (const HostField& field : state.fields) recordLength += HostByteLength(field, options_.dateTime);
    if (recordLength > bufferSize) {
        return Refuse(kHostTooLong, "A record of " + std::to_string(recordLength) + " bytes does not fit the " +
                                        std::to_string(bufferSize) + "-byte buffer.");
    }
    // The cast loses nothing, because the length is at most bufferSize, itself a 16-bit value.
    state.recordLength = static_cast<uint16_t>(recordLength);
    return {};
}

// The member made ready for the records: reserved behind its own for an add, else counted and
// cleared; then the writer that takes the records.
HostError HostConversation::PrepareReplaceMember(const ReplaceRequest& request, ReplaceState& state,
                                                 ReplaceFacts& facts) {
    // SRCDAT is supplied only where SRCSEQ is supplied too, and then only if the records do not
    // carry it.
    WriteTarget write{state.file, state.memberId, state.fields, state.sourceSequence,
                      state.sourceSequence && !Carries(state, "SRCDAT"), options_.dateTime, request.add};
    if (request.add) {
        // Added records follow the member's own, in record number and in source sequence.
        if (HostError error = engine_->ReserveMember(state.file, state.memberId)) return error;
        if (state.sourceSequence) {
            // Puts the member's last number into state.sequence, from which StartWorker lets the
            // added records go on.
            if (HostError error = engine_->LastSourceSequence(state.file, state.memberId, state.sequence)) return error;
        }
    } else {
        // Counted before the clearing, as the number is needed for the warning in StartReplace.
        if (HostError error = engine_->CountRecords(state.file, state.memberId, facts.records)) return error;
        if (HostError error = engine_->ClearMember(state.file, state.memberId)) return error;
    }
    if (HostError error = engine_->MemberName(state.file, state.memberId, facts.memberName)) return error;
    return engine_->OpenWriter(write, state.writer);  // the last step: records follow
}

// Looks at the fields chosen for the records, not at all fields of the file.
bool HostConversation::Carries(const ReplaceState& state, const char* fieldName) {
    return std::any_of(state.fields.begin(), state.fields.end(),
                       [&](const HostField& field) { return field.name == fieldName; });
}

ConversationReply HostConversation::StartReplace(const std::string& text, uint16_t bufferSize) {
    ReplaceRequest request;
    // Parsed before the transaction begins, so a malformed statement has nothing to roll back.
    if (HostError error = ParseReplace(text, request)) return Fail(error);
    ReplaceState state;
    ReplaceFacts facts;
    if (HostError error = engine_->Begin()) return Fail(error);
    // These steps build on each other: the target gives the file, the file gives the record's
    // fields, and the member is prepared with both. After a failure the later ones are skipped and
    // one rollback undoes files, members and clearing alike.
    HostError error = ResolveReplaceTarget(request, state, facts);
    if (!error) error = ChooseReplaceFields(request, state, bufferSize);
    if (!error) error = PrepareReplaceMember(request, state, facts);
    if (error) {
        state = ReplaceState{};  // the writer goes before its transaction
        engine_->Rollback();
        return Fail(error);
    }
    // From here on EndActive is responsible for the rollback, once the state has been moved into
    // replace_.
    state.inTransaction = true;
    for (const HostField& field : state.fields) {
        std::array<uint8_t, 40> description{};
        BuildFieldDescription(field, field.name, options_.dateTime, description.data());
        descriptions_.push_back(description);
    }
    replace_ = std::move(state);
    active_ = Active::Replace;
    // An add leaves the count at 0, as does replacing an empty member, so neither warns.
    if (facts.records == 0) return {};
    const bool askedToCreate = (request.createFile && facts.fileExisted) || (request.createMember && facts.memberExisted);
    const std::string where = "member " + facts.memberName + " of file " + FileName(replace_.file);
    const std::string count = std::to_string(facts.records);
    // Sent through Fail, although the replace stays active. The old records are already cleared
    // inside the open transaction, so ending without going on brings them back.
    return Fail(Refuse(kHostWarning, askedToCreate
                                         ? "IWS2023 The " + where + " already exists; its " + count + " records will be replaced."
                                         : "IWS2036 The " + where + " holds " + count + " records; they will be replaced."));
}

ConversationReply HostConversation::Descriptions() {
    if (active_ != Active::Select && active_ != Active::Replace && active_ != Active::Ended) {
        return Fail(Refuse(kHostOutOfSequence, "Field descriptions need a select or replace statement first."));
    }
    // Asking for the descriptions is how the client accepts the replace, after a warning too. End
    // does not commit without it.
    if (active_ == Active::Replace) replace_.accepted = true;
    ConversationReply reply;
    // One description goes out per request, and the position starts over with the next statement.
    // After the last one, further requests get end of data.
    if (nextDescription_ >= descriptions_.size()) {
        reply.code = kHostEndOfData;
        return reply;
    }
    // Points into descriptions_, which EndActive clears, so the bytes last until the statement
    // ends.
    reply.data = reinterpret_cast<const char*>(descriptions_[nextDescription_++].data());
    reply.length = 40;
    return reply;
}

ConversationReply HostConversation::Data(uint8_t* buffer, uint16_t bufferSize, const ConversationCodePages& pages) {
    ConversationReply reply;
    // Further requests after the last record get end of data again, not an error.
    if (active_ == Active::Ended) {
        reply.code = kHostEndOfData;
        return reply;
    }
    if (!buffer) return Fail(Refuse(kHostInvalidRequest, "A data request needs a buffer."));
    if (active_ == Active::Listing) {
        while (listing_.next < listing_.entries.size()) {
            const CatalogEntry& entry = listing_.entries[listing_.next++];
            std::string name;
            if (listing_.columns) {
                name = entry.file;
                // Field names are padded with blanks to one fixed length, unlike the file and
                // member names below.
                name.resize(kMaxNameLength, ' ');
            } else {
                const std::string& library = entry.library;
                const std::string& file = entry.file;
                // Entries that do not match are passed over within the same request, so one reply
                // may use up several of them.
                if (!MatchesGeneric(listing_.libraryPattern, library) || !MatchesGeneric(listing_.filePattern, file)) continue;
                name = library + "/" + file;
                if (listing_.members) {
                    const std::string& member = entry.member;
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
    if (active_ != Active::Select || !readAhead_) {
        return Fail(Refuse(kHostOutOfSequence, "A data request needs a select or extract request first."));
    }
    // The application's cancel check runs here, on its own thread, while the worker works.
    auto askCancel = [this] {
        if (limits_.cancelled && limits_.cancelled()) {
            if (QueryGuard* guard = Guard()) guard->Cancel();
        }
    };
    if (const uint8_t* record = readAhead_->Next(askCancel)) {
        std::memcpy(buffer, record, readAhead_->RecordLength());
        reply.length = static_cast<uint16_t>(readAhead_->RecordLength());
        return reply;
    }
    // A null record means either a failure or the end of the data, and Failure tells which.
    if (HostError error = readAhead_->Failure()) {
        EndActive();
        return Fail(error);
    }
    // The worker goes before the select it reads from. The descriptions are kept and can still be
    // asked for.
    readAhead_.reset();
    select_.reset();  // ends the read transaction at once
    active_ = Active::Ended;
    reply.code = kHostEndOfData;
    return reply;
}

ConversationReply HostConversation::Record(uint8_t* buffer, uint16_t dataLength, uint16_t flag) {
    // After a failed record the replace stays active but refuses further ones, until End or a new
    // statement rolls it back.
    if (active_ != Active::Replace || replace_.failed) {
        return Fail(Refuse(kHostOutOfSequence, active_ == Active::Replace
                                                   ? "The replace has failed; no more records are taken."
                                                   : "A record needs a replace statement first."));
    }
    // Marks the replace as failed along with the reply, which keeps End from committing the
    // records taken so far.
    auto failed = [this](const HostError& error) {
        replace_.failed = true;
        return Fail(error);
    };
    if (replace_.behind) {
        // The worker writes behind the client, so this failure belongs to a record sent earlier.
        if (HostError error = replace_.behind->Failure()) return failed(error);
    }
    if (!buffer || dataLength != replace_.recordLength) {
        return failed(Refuse(kHostRecordLength, "A record of " + std::to_string(dataLength) + " bytes was sent; the record length is " +
                                                    std::to_string(replace_.recordLength) + "."));
    }
    // Flag 1 means that the record is in PC form, which needs the table between the PC's code page
    // and the file's CCSID.
    if (flag == 1 && !recordPc_) {
        return failed(Refuse(kHostValueDoesNotFit, "Records in PC form cannot carry the text of CCSID " +
                                                       std::to_string(recordCcsid_) + "; send them in host form."));
    }
    if (!replace_.behind) return failed(Refuse(kHostSystemError, "The host cannot take records now."));
    replace_.behind->Put(buffer, flag);
    // Success means that the record was handed over, not that it was written; End still waits for
    // the outcome.
    return {};
}

ConversationReply HostConversation::End(uint16_t flag) {
    ConversationReply reply;
    // A commit needs all four: an active replace, its descriptions asked for, no failed record and
    // flag 0. In other cases the work is dropped below, and the reply is still a success.
    if (active_ == Active::Replace && replace_.accepted && !replace_.failed && flag == 0) {
        // The worker finishes first, as it still feeds the writer, then the writer, then the
        // commit. An error skips the steps after it and leaves inTransaction set, so that
        // EndActive rolls back.
        HostError error = replace_.behind ? replace_.behind->Finish() : HostError{};
        replace_.behind.reset();
        if (!error) error = replace_.writer->Finish();
        replace_.writer.reset();
        if (!error) error = engine_->Commit();
        if (!error) replace_.inTransaction = false;
        EndActive();  // rolls back what did not commit
        ResetOptions();
        // The error was kept in a local, so it can be reported after the state has been cleared.
        if (error) return Fail(error);
        return reply;
    }
    EndActive();
    ResetOptions();
    return reply;
}

}  // namespace vxfrpcs::hostdb
