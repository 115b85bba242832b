// Making the receive's per-file plan: which files the one pass serves, each field's kind and
// place, the line's form, and the byte table of setting 197's translation.
#include "fields/record_plan.h"

#include <algorithm>

#include "fields/field_list.h"
#include "fields/host_record_conversion.h"
#include "fields/pc_encoding.h"
#include "fields/text_format.h"
#include "link/pc_file_types.h"
#include "link/procedure_table.h"

namespace vxfrpcs {
namespace {

constexpr uint16_t kMostDecimalDigits = 31;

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

// Setting 197's translation a byte at a time, then all bytes at once: a translation whose bytes
// depend on their neighbours (shift states) differs between the two and is no table.
bool TakeTranslation(TransferClient& client, RecordPlan& plan) {
    TranslateTextProc translate =
        client.asciiTranslation != 0 ? procedureTable.ebcdicToAscii : procedureTable.ebcdicToAnsi;
    if (translate == nullptr) return false;
    char every[256];
    for (int byte = 0; byte < 256; ++byte) {
        every[byte] = static_cast<char>(byte);
        uint16_t count = 1;
        char out = 0;
        const uint16_t result = translate(client.hwndFrame, &every[byte], &out, 1, &count);
        if (count != 1) return false;
        TakeByte(plan, byte, out, result != 0);
    }
    char together[256];
    uint16_t count = 256;
    translate(client.hwndFrame, every, together, 256, &count);
    if (count != 256) return false;
    int blanks = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const uint16_t entry = plan.translation[byte];
        if ((entry >> 8 & kByteToday) == 0 && together[byte] != static_cast<char>(entry)) return false;
        if (static_cast<char>(entry) == ' ' && (entry >> 8 & kByteToday) == 0 && blanks++ == 0) plan.hostBlank = byte;
    }
    if (blanks != 1) plan.hostBlank = -1;
    return true;
}

// Room the field's text takes at most in any form: quotes around doubled quotes, the full
// number form, a binary integer with all its places.
uint32_t MostText(const PlannedField& field) {
    switch (field.kind) {
    case PlannedKind::kCharacter:
    case PlannedKind::kHex: return 2u * field.length + 3u;
    case PlannedKind::kBinary: return 24u + 255u + 8u;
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
                             field->description[1], field->description[2]};
        if (decimals >= 0) {
            static constexpr PlannedKind kKinds[] = {PlannedKind::kHex, PlannedKind::kBinary, PlannedKind::kCharacter,
                                                     PlannedKind::kZoned, PlannedKind::kPacked};
            const uint8_t type = FieldType(*field);
            if (type >= std::size(kKinds) || kKinds[type] == PlannedKind::kCharacter) return false;
            planned.kind = kKinds[type];
        }
        const bool decimal = planned.kind == PlannedKind::kZoned || planned.kind == PlannedKind::kPacked;
        if (length == 0 || (decimal && !ValidDecimalShape(planned.kind, planned.digits, planned.places))) return false;
        offset += length;
        room += MostText(planned) + 1u;
        plan.fields.push_back(planned);
    }
    if (plan.fields.empty() || offset > 0xFFFF) return false;
    plan.recordLength = static_cast<uint16_t>(offset);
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
    plan.numbersDelimited = IsDelimitedType(client.receiveFileType);
    const PcFileType* type = FindPcFileType(client.receiveFileType);
    plan.quotesHex = type != nullptr && type->quotesEveryCharacterField;
    // Settings do not change while a file is received.
    plan.decimalSeparator = DecimalSeparatorChar(client);
}

}  // namespace

std::unique_ptr<RecordPlan> MakeRecordPlan(TransferClient& client, const FieldDescription* fieldList) {
    if (client.receiveToFile == 0 || !IsTextType(client.receiveFileType) || !OurPcSupportIsBound() ||
        UsesPcEncoding(client) || fieldList == nullptr || IsSourceDataColumn(fieldList)) {
        return nullptr;
    }
    auto plan = std::make_unique<RecordPlan>();
    plan->fieldList = fieldList;
    TakeLineForm(client, *plan);
    if (!PlanFields(client, fieldList, *plan) || !TakeTranslation(client, *plan)) return nullptr;
    return plan;
}

}  // namespace vxfrpcs
