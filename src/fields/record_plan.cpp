// Making the receive's per-file plan: which files the one pass serves, each field's kind and
// place, the line's form, and the byte table of setting 197's translation.
#include "fields/record_plan.h"

#include <algorithm>
#include <string>

#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "fields/numeric_text.h"
#include "fields/pc_encoding.h"
#include "fields/text_format.h"
#include "link/pc_file_types.h"
#include "link/procedure_table.h"

namespace vxfrpcs {
namespace {

constexpr uint16_t kMostDecimalDigits = 31;
static_assert(2u * kMostDecimalDigits + 8u >= kEditedDecimalRoom, "a decimal's room in the line holds its scratch");

// Our PC Support binds both its edited-text procedure and its extended translations; a table of
// its single-byte translation is then the translation itself.
bool OurPcSupportIsBound() {
    return procedureTable.decimalToEditedText != nullptr && procedureTable.ebcdicToPc != nullptr;
}

void TakeByte(RecordPlan& plan, int byte, char out, bool untranslatable) {
    uint16_t marks = 0;
    // Line ends and the PC substitute have rules of their own (refusal, quoting, the sign).
    if (untranslatable || out == '\r' || out == '\n' || out == 0x1A) marks |= kByteToday;
    if (plan.delimited && (out == plan.separator || (plan.quote != 0 && out == plan.quote))) marks |= kByteQuoted;
    plan.translation[byte] = static_cast<uint16_t>(marks << 8 | static_cast<uint8_t>(out));
}

// The receive's translation of a run of host bytes (setting 213's encoding, else setting 197's
// page) without substitution; false when a character of it has none.
bool TranslateRun(TransferClient& client, const char* source, uint16_t length, char* target, uint16_t room,
                  uint16_t& written) {
    if (UsesPcEncoding(client)) {
        uint32_t substituted = 0;
        uint32_t fault = 0;
        written = 0;
        return procedureTable.ebcdicToPc(client.hwndFrame, client.pcEncoding, 0, source, length, target, room,
                                         &written, &substituted, &fault) == 0 && written <= room;
    }
    TranslateTextProc translate =
        client.asciiTranslation != 0 ? procedureTable.ebcdicToAscii : procedureTable.ebcdicToAnsi;
    if (translate == nullptr) return false;
    written = length;
    return translate(client.hwndFrame, source, target, length, &written) == 0 && written == length;
}

// Each host byte translated alone; a byte that has no single PC byte (untranslatable, several
// bytes in a multi-byte encoding, a shift) is left to the general code. Then every other byte in
// one run, blanks first and last: a translation whose bytes depend on their neighbours, or that
// drops blanks at an end, differs from the table and makes none.
bool TakeTranslation(TransferClient& client, RecordPlan& plan) {
    std::string blanks, others;
    for (int byte = 0; byte < 256; ++byte) {
        const char host = static_cast<char>(byte);
        char out[8] = {};
        uint16_t written = 0;
        const bool single = TranslateRun(client, &host, 1, out, sizeof out, written) && written == 1;
        TakeByte(plan, byte, single ? out[0] : '\0', !single);
        if ((plan.translation[byte] >> 8 & kByteToday) != 0) continue;
        (out[0] == ' ' ? blanks : others).push_back(host);
    }
    const std::string run = blanks + others + blanks;
    std::string together(run.size(), '\0');
    uint16_t written = 0;
    if (!TranslateRun(client, run.data(), static_cast<uint16_t>(run.size()), together.data(),
                      static_cast<uint16_t>(together.size()), written) || written != run.size()) {
        return false;
    }
    for (size_t i = 0; i < run.size(); ++i) {
        if (together[i] != static_cast<char>(plan.translation[static_cast<uint8_t>(run[i])])) return false;
    }
    plan.hostBlank = blanks.size() == 1 ? static_cast<uint8_t>(blanks[0]) : -1;
    return true;
}

// Room the field's text takes at most in any form: quotes around doubled quotes, the full
// number form, a binary integer with all its places.
uint32_t MostText(const PlannedField& field) {
    switch (field.kind) {
    case PlannedKind::kCharacter:
    case PlannedKind::kHex: return 2u * field.length + 3u;
    case PlannedKind::kBinary:
    case PlannedKind::kBinaryWord: return 24u + 255u + 8u;
    default: return 2u * kMostDecimalDigits + 8u;
    }
}

bool ValidDecimalShape(PlannedKind kind, uint8_t digits, uint8_t places) {
    const unsigned count = kind == PlannedKind::kPacked ? 2u * digits - 1u : digits;
    return digits > 0 && count <= kMostDecimalDigits && places <= count;
}

// Each field's kind and place; false for a field the plan does not cover.
bool PlanFields(const TransferClient& client, const FieldDescription* fieldList, RecordPlan& plan) {
    uint32_t offset = 0;
    uint32_t room = 2;  // the line end
    for (const FieldDescription* field = fieldList; field != nullptr; field = field->next) {
        if (GraphicAsCharacters(client, *field, true)) return false;
        int16_t decimals = 0;
        const uint16_t length = FieldByteLength(*field, decimals);
        PlannedField planned{PlannedKind::kCharacter, static_cast<uint16_t>(offset), length,
                             field->description[1], field->description[2], false};
        if (decimals >= 0) {
            static constexpr PlannedKind kKinds[] = {PlannedKind::kHex, PlannedKind::kBinary, PlannedKind::kCharacter,
                                                     PlannedKind::kZoned, PlannedKind::kPacked};
            const uint8_t type = FieldType(*field);
            if (type >= std::size(kKinds) || kKinds[type] == PlannedKind::kCharacter) return false;
            planned.kind = kKinds[type];
        }
        const bool word = length == 2 || length == 4 || length == 8;
        if (planned.kind == PlannedKind::kBinary && word && planned.places == 0) planned.kind = PlannedKind::kBinaryWord;
        const bool decimal = planned.kind == PlannedKind::kZoned || planned.kind == PlannedKind::kPacked;
        if (length == 0 || (decimal && !ValidDecimalShape(planned.kind, planned.digits, planned.places))) return false;
        offset += length;
        room += MostText(planned) + 1u;
        plan.fields.push_back(planned);
    }
    if (plan.fields.empty() || offset > 0xFFFF) return false;
    plan.recordLength = static_cast<uint16_t>(offset);
    for (PlannedField& planned : plan.fields) planned.sixteenReadable = planned.offset + 16u <= offset;
    plan.line.assign(room, '\0');
    return true;
}

void TakeLineForm(TransferClient& client, RecordPlan& plan) {
    const TextFormat form = ReceiveTextFormat(client);
    plan.separator = form.fieldSeparator;
    plan.delimited = form.fieldSeparator != 0;
    plan.quote = form.quote;
    plan.quoteAll = form.quoteAll;
    plan.trimLeading = form.trimLeading;
    plan.trimTrailing = form.trimTrailing;
    plan.fullNumbers = form.fullNumbers;
    plan.lineFeedOnly = form.lineFeedOnly;
    const PcFileType* type = FindPcFileType(client.receiveFileType);
    plan.quotesHex = type != nullptr && type->quotesEveryCharacterField;
    // Settings do not change while a file is received.
    plan.decimalSeparator = DecimalSeparatorChar(client);
}

}  // namespace

std::unique_ptr<RecordPlan> MakeRecordPlan(TransferClient& client, const FieldDescription* fieldList) {
    if (client.receiveToFile == 0 || !IsTextType(client.receiveFileType) || !OurPcSupportIsBound() ||
        fieldList == nullptr || IsSourceDataColumn(fieldList)) {
        return nullptr;
    }
    auto plan = std::make_unique<RecordPlan>();
    plan->fieldList = fieldList;
    TakeLineForm(client, *plan);
    // The numbers take the type's delimited form; the writers take it from the separator.
    if (plan->delimited != IsDelimitedType(client.receiveFileType)) return nullptr;
    if (!PlanFields(client, fieldList, *plan) || !TakeTranslation(client, *plan)) return nullptr;
    plan->writeLine = ChooseLineWriter(*plan);
    return plan;
}

}  // namespace vxfrpcs
