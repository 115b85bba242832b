// The checks of a framed host-record send against the layouts of its host files, read from the
// host system's catalog before the transfer; and the framing of a clean receive's records.
#include "raw_records.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "interrupt.h"
#include "message_catalog.h"
#include "record_framing.h"
#include "session.h"

#include "codec/host_charset.h"
#include "hostdb/host_database.h"
#include "hostdb/host_engine.h"
#include "hostdb/record_codec.h"
#include "codec/decimal_codec.h"
#include "core/message_ids.h"
#include "link/pc_file_types.h"

namespace vxfr {
namespace {

using namespace vxfrpcs::hostdb;
using vxfrpcs::codec::HostCharset;
using vxfrpcs::kMessageBlankNumber;
using vxfrpcs::kMessageFramingRefused;
using vxfrpcs::kMessageNoSegment;
using vxfrpcs::kMessageSegmentRule;

// Checks, regroups and frames host records around a transfer. For a send, PlanRawSend reads the
// layouts of the target files, splits the PC file into records, routes and checks them, and writes
// one temporary file per target, which the plan lists for RemoveRawSendParts to delete. For a
// receive, FrameReceivedRecords adds the length framing to the finished file. UsesRawFraming tells
// whether either path applies, and CheckRawFraming refuses options that don't fit. The steps of a
// send hand back an exit status, where nonzero means that Refuse has printed the reason.
constexpr uint16_t kSendType = VXFR_SETTING_SEND_TYPE;
constexpr uint16_t kReceiveType = VXFR_SETTING_RECEIVE_TYPE;

// A PC file of the host's own records, whose framing vxfr reads and writes itself.
bool HoldsHostRecords(int32_t type) {
    // The range is tested before the cast, because 65537 would otherwise become type 1.
    return type >= 0 && type <= UINT16_MAX && vxfrpcs::HasLayout(static_cast<uint16_t>(type), vxfrpcs::PcFileLayout::kHostRecords);
}
constexpr uint8_t kEbcdicBlank = 0x40;

// A host file that is to take records, with its layout. For fields of 5, 3 and 4 bytes, offsets
// holds 0, 5 and 8 and length is 12. records collects the checked records end to end without
// framing, and count tells how many.
struct Target {
    std::string hostFile;
    FileInfo info;
    std::vector<size_t> offsets;
    size_t length = 0;
    std::string records;
    size_t count = 0;
};

// target is an index and not a pointer, because the vector of targets may move its elements while
// later rules add to it.
struct Rule {
    size_t target = 0;
    size_t keyOffset = 0;
    std::string keyBytes;
};

int Refuse(uint16_t id, const std::string& text, int status = kExitError) {
    MessageArgs args;
    args.text = text;
    std::fprintf(stderr, "%s\n", FormatMessageLine(id, args).c_str());
    return status;
}

// 0 and 1 both give Fixed; UsesRawFraming looks at the number itself to see whether a send has a
// format set.
RecordFormat FormatOf(const Settings& settings) {
    switch (settings.Number(kRecordFormat)) {
        case 2: return RecordFormat::Variable;
        case 3: return RecordFormat::VariableBlocked;
        default: return RecordFormat::Fixed;
    }
}

LengthOrder OrderOf(const Settings& settings) {
    return settings.Number(kRdwOrder) == 1 ? LengthOrder::Little : LengthOrder::Big;
}

bool ReadInput(const std::string& path, std::string& data) {
    if (path == "-") {
        data.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    // An empty file sets the fail state of all and not of in, so it is read as empty data and not
    // as an error.
    all << in.rdbuf();
    data = all.str();
    return !in.bad();
}

HostError OpenSystem(const HostSystemEntry& system, std::unique_ptr<HostDatabase>& database) {
    return HostDatabase::Open(EngineConfigOf(system), false, database);
}

// Adds up the field widths to get the offsets, and appends to target, which must therefore be new.
// Widths use default DateTimeOptions here, in ParseRule and in CheckDecimals; they must agree, or
// offsets and lengths no longer fit each other.
int DescribeTarget(HostDatabase& database, const std::string& hostFile, Target& target) {
    FileReference reference;
    if (HostError error = ParseFileReference(hostFile, reference)) return Refuse(kMessageSegmentRule, hostFile + ": " + error.text, kExitUsage);
    if (HostError error = database.Describe(reference.library + "/" + reference.file, target.info)) {
        return Refuse(kMessageSegmentRule, hostFile + ": " + error.text);
    }
    target.hostFile = hostFile;
    for (const HostField& field : target.info.fields) {
        target.offsets.push_back(target.length);
        target.length += HostByteLength(field, DateTimeOptions{});
    }
    return kExitOk;
}

// "FIELD=VALUE:LIB/FILE": the key field's bytes that send a record to the file.
int ParseRule(const std::string& text, const HostSystemEntry& system, HostDatabase& database,
              std::vector<Target>& targets, Rule& rule) {
    // The first equals sign and the last colon delimit the value, so it may hold both:
    // TYPE=A:B:LIB/FILE gives field TYPE, value A:B and file LIB/FILE.
    size_t equals = text.find('='), colon = text.rfind(':');
    if (equals == std::string::npos || colon == std::string::npos || colon < equals) {
        return Refuse(kMessageSegmentRule, "--segment " + text + ": write FIELD=VALUE:LIB/FILE", kExitUsage);
    }
    std::string fieldName, hostFile = text.substr(colon + 1);
    NormalizeName(text.substr(0, equals), fieldName);
    const std::string value = text.substr(equals + 1, colon - equals - 1);
    // The size stands for not found. Rules that name the same host file share a target, so their
    // records stay in one part and in input order; the names are compared as written.
    rule.target = targets.size();
    for (size_t k = 0; k < targets.size(); ++k)
        if (targets[k].hostFile == hostFile) rule.target = k;
    if (rule.target == targets.size()) {
        targets.emplace_back();
        if (int status = DescribeTarget(database, hostFile, targets.back())) return status;
    }
    // Taken only now, since emplace_back may have moved the targets.
    const Target& target = targets[rule.target];
    for (size_t k = 0; k < target.info.fields.size(); ++k) {
        const HostField& field = target.info.fields[k];
        if (field.name != fieldName) continue;
        rule.keyOffset = target.offsets[k];
        rule.keyBytes.assign(HostByteLength(field, DateTimeOptions{}), '\0');
        auto* out = reinterpret_cast<uint8_t*>(rule.keyBytes.data());
        // The file's own CCSID comes first, then the system's, then 37: a file with 0 on a system
        // with 273 is encoded in 273.
        int ccsid = target.info.ccsid != 0 ? target.info.ccsid : system.ccsid != 0 ? system.ccsid : 37;
        const HostCharset* charset = HostCharset::For(ccsid);
        // Other field kinds, and a character field whose CCSID has no charset, end as false and
        // are refused below.
        bool encoded = field.kind == FieldKind::Hex ? vxfrpcs::codec::EncodeHex(value, out, rule.keyBytes.size())
                       : field.kind == FieldKind::Character && charset ? charset->Encode(value, out, rule.keyBytes.size())
                                                                       : false;
        if (!encoded) {
            return Refuse(kMessageSegmentRule, "--segment " + text + ": \"" + value + "\" is not a value of " +
                                                   FormatFieldSpec(field) + " (a key field is character or hex)", kExitUsage);
        }
        return kExitOk;
    }
    return Refuse(kMessageSegmentRule, "--segment " + text + ": " + hostFile + " has no field " + fieldName, kExitUsage);
}

// Zoned and packed fields: valid data, or blanks taken as zero when asked; refused otherwise.
bool CheckDecimals(const Target& target, std::string& record, const FramedRecord& where, uint64_t number,
                   bool blankZero, size_t& zeroed, std::string& error) {
    for (size_t k = 0; k < target.info.fields.size(); ++k) {
        const HostField& field = target.info.fields[k];
        if (field.kind != FieldKind::Zoned && field.kind != FieldKind::Packed) continue;
        const bool zoned = field.kind == FieldKind::Zoned;
        const size_t length = HostByteLength(field, DateTimeOptions{});
        // Points into the caller's record, so a zero written below changes the bytes that
        // CheckRecords appends to the target.
        auto* bytes = reinterpret_cast<uint8_t*>(record.data() + target.offsets[k]);
        const std::string at = "record " + std::to_string(number) + " at byte offset " +
                               std::to_string(where.data + target.offsets[k]) + ", field " + field.name;
        bool blank = true;
        // A field counts as blank only when each byte is X'40'; one that is partly blank goes on
        // to the decoder.
        for (size_t b = 0; b < length; ++b) blank = blank && bytes[b] == kEbcdicBlank;
        if (blank) {
            if (!blankZero) {
                error = at + ": the " + (zoned ? "zoned" : "packed") + " field holds blanks, not a number (--blank-numbers zero takes it as zero)";
                return false;
            }
            zoned ? vxfrpcs::codec::EncodeZoned("0", field.length, field.decimals, bytes)
                  : vxfrpcs::codec::EncodePacked("0", field.length, field.decimals, bytes);
            ++zeroed;
            continue;
        }
        std::string text;
        bool valid = zoned ? vxfrpcs::codec::DecodeZoned(bytes, field.length, field.decimals, text)
                           : vxfrpcs::codec::DecodePacked(bytes, field.length, field.decimals, text);
        if (!valid) {
            error = at + ": X'" + vxfrpcs::codec::DecodeHex(bytes, length) + "' is not valid " + (zoned ? "zoned" : "packed") +
                    " data of " + FormatFieldSpec(field);
            return false;
        }
    }
    return true;
}

bool WriteTemporary(const std::string& bytes, std::string& path) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vxfr-records-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    // Set before anything is written, so the caller can delete the file even if the writing fails.
    path = pattern;
    TrackTemporaryFile(path.c_str());  // a signal that ends vxfr removes it too
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // close is called first so that the descriptor is released even after a short write, and its
    // own error counts as failure.
    return ::close(fd) == 0 && done == bytes.size();
}

// Routes and checks every record into its target's records.
int CheckRecords(const std::string& file, const std::vector<FramedRecord>& records, const std::vector<Rule>& rules,
                 bool blankZero, std::vector<Target>& targets, size_t& zeroed) {
    for (size_t r = 0; r < records.size(); ++r) {
        const FramedRecord& where = records[r];
        const uint64_t number = r + 1;
        std::string record = file.substr(where.data, where.length);
        Target* target = rules.empty() ? &targets.front() : nullptr;
        // Rules are tried in the order they were given, and the first match wins.
        for (const Rule& rule : rules) {
            if (target) break;
            // A record too short for the key field doesn't match the rule, and compare is never
            // given an offset past the end, which would throw.
            if (rule.keyOffset + rule.keyBytes.size() <= record.size() &&
                record.compare(rule.keyOffset, rule.keyBytes.size(), rule.keyBytes) == 0) {
                target = &targets[rule.target];
            }
        }
        if (!target) {
            return Refuse(kMessageNoSegment, FormatFramingError({number, where.offset, "no --segment rule takes the record"}));
        }
        // Must come before CheckDecimals, which reaches into the record by field offset without
        // checking its size.
        if (record.size() != target->length) {
            return Refuse(kMessageFramingRefused,
                          FormatFramingError({number, where.offset, std::to_string(record.size()) + " bytes, but the records of " +
                                                                        target->hostFile + " take " + std::to_string(target->length)}));
        }
        std::string error;
        if (!CheckDecimals(*target, record, where, number, blankZero, zeroed, error)) return Refuse(kMessageBlankNumber, error);
        target->records += record;
        ++target->count;
    }
    return kExitOk;
}

}  // namespace

// A send with fixed records also goes this way once a format, a segment or zero for blanks is set.
// A receive needs it just for v and vb, since fixed records carry no framing.
bool UsesRawFraming(const Invocation& invocation, const Settings& settings) {
    if (invocation.command == "send") {
        return HoldsHostRecords(settings.Number(kSendType)) &&
               (settings.Number(kRecordFormat) != 0 || !invocation.segments.empty() || settings.Number(kBlankNumbers) == 1);
    }
    return invocation.command == "receive" && HoldsHostRecords(settings.Number(kReceiveType)) &&
           FormatOf(settings) != RecordFormat::Fixed;
}

bool CheckRawFraming(const Invocation& invocation, const Settings& settings, std::string& error) {
    const bool send = invocation.command == "send";
    const bool host = HoldsHostRecords(settings.Number(send ? kSendType : kReceiveType));
    if (!invocation.segments.empty() && !(send && host)) {
        error = "--segment routes the records of a send with --type host";
        return false;
    }
    // Given on the command line, that is; a profile's default applies where it can.
    auto given = [&settings](uint16_t number) {
        const SettingValue* value = settings.Find(number);
        // A value of 0 counts as not given, and one from the profile does not cause a refusal.
        return value && value->number != 0 && (value->source == SettingSource::Option || value->source == SettingSource::Set);
    };
    if ((invocation.command == "send" || invocation.command == "receive") && !host &&
        (given(kRecordFormat) || given(kBlankNumbers))) {
        error = "--record-format and --blank-numbers apply to --type host";
        return false;
    }
    // FrameReceivedRecords reads the finished file back and rewrites it, which can't be done with
    // standard output.
    if (!send && UsesRawFraming(invocation, settings) && invocation.pcFile == "-") {
        error = "a receive with --record-format v or vb writes a file, not standard output";
        return false;
    }
    return true;
}

// All records are checked before the first temporary file is written, so a refused record leaves
// none behind. The whole input is held in memory, and its records a second time in the targets.
int PlanRawSend(const Invocation& invocation, const Settings& settings, const HostSystemEntry& system,
                RawSendPlan& plan) {
    std::unique_ptr<HostDatabase> database;
    if (HostError error = OpenSystem(system, database)) return Refuse(kMessageSegmentRule, error.text);
    std::vector<Target> targets;
    std::vector<Rule> rules;
    // Without rules there is one target, the host file of the command; with rules the targets come
    // from the rules alone.
    if (invocation.segments.empty()) {
        targets.emplace_back();
        if (int status = DescribeTarget(*database, invocation.hostFile, targets.back())) return status;
    }
    for (const std::string& text : invocation.segments) {
        rules.emplace_back();
        if (int status = ParseRule(text, system, *database, targets, rules.back())) return status;
    }
    std::string file;
    if (!ReadInput(invocation.pcFile, file)) return Refuse(kMessageFramingRefused, "cannot read " + invocation.pcFile);
    const RecordFormat format = FormatOf(settings);
    for (const Target& target : targets) {
        // SplitRecords gets one length, that of the first target, so fixed records can't be cut
        // for targets of 80 and 96 bytes at once.
        if (format == RecordFormat::Fixed && target.length != targets.front().length) {
            return Refuse(kMessageSegmentRule, "fixed records of one file have one length: " + target.hostFile + " takes " +
                                                   std::to_string(target.length) + " bytes, " + targets.front().hostFile + " " +
                                                   std::to_string(targets.front().length) + " (use --record-format v or vb)", kExitUsage);
        }
    }
    std::vector<FramedRecord> records;
    if (FramingError error = SplitRecords(file, format, OrderOf(settings), targets.front().length, records)) {
        return Refuse(kMessageFramingRefused, FormatFramingError(error));
    }
    if (int status = CheckRecords(file, records, rules, settings.Number(kBlankNumbers) == 1, targets, plan.blanksTakenAsZero)) {
        return status;
    }
    // A target that no record reached still gets a part, with an empty file and a count of 0.
    for (const Target& target : targets) {
        // The part is added before its file is written, so RemoveRawSendParts finds the file when
        // the writing fails.
        plan.parts.push_back({target.hostFile, "", target.count});
        if (!WriteTemporary(target.records, plan.parts.back().pcFile)) {
            RemoveRawSendParts(plan);
            return Refuse(kMessageFramingRefused, "cannot write a temporary file for " + target.hostFile);
        }
    }
    return kExitOk;
}

void RemoveRawSendParts(const RawSendPlan& plan) {
    for (const RawSendPart& part : plan.parts) {
        // An empty path means that the temporary file was never created.
        if (part.pcFile.empty()) continue;
        std::remove(part.pcFile.c_str());
        UntrackTemporaryFile(part.pcFile.c_str());
    }
}

bool FrameReceivedRecords(const std::string& path, const Settings& settings, int64_t records, std::string& error) {
    std::string fixed;
    if (!ReadInput(path, fixed)) {
        error = "cannot read the received records " + path;
        return false;
    }
    // Without records there is no length to work out, and the division below would be by zero; the
    // file stays as it is.
    if (records <= 0 || fixed.empty()) return true;
    // 800 bytes in 10 records give a length of 80; 805 bytes leave a remainder and are refused.
    if (fixed.size() % static_cast<size_t>(records) != 0) {
        error = "the received records do not share one length (" + std::to_string(fixed.size()) + " bytes, " +
                std::to_string(records) + " records)";
        return false;
    }
    std::string framed = FrameRecords(fixed, fixed.size() / static_cast<size_t>(records), FormatOf(settings), OrderOf(settings));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << framed;
    // Pushes the buffered bytes out now, so a failed write shows in the test below.
    out.flush();
    if (!out) {
        error = "cannot write the received records " + path;
        return false;
    }
    return true;
}

}  // namespace vxfr
