// Making the send's one-pass plan: which files it serves, each field's kind and column, the
// line's form, and the byte table of the character fields' translation (or of its check, where
// the transfer function translates), taken a byte at a time and checked against one run of all.
#include "send/one_pass_line.h"

#include <string>

#include "fields/field_list.h"
#include "fields/pc_encoding.h"
#include "fields/text_format.h"
#include "link/pc_file_types.h"
#include "link/procedure_table.h"
#include "send/host_record_from_pc.h"
#include "send/line_plan.h"

namespace vxfrpcs {
namespace {

constexpr uint16_t kMostDecimalDigits = 31;
constexpr uint16_t kLongestBinary = 8;

// Our PC Support binds its text-to-decimal procedure and its extended translations.
bool OurPcSupportIsBound() {
    return procedureTable.textToDecimal != nullptr && procedureTable.pcToEbcdic != nullptr;
}

// The character fields' translation of a run of PC bytes into as many host bytes, as the
// field-by-field conversion makes it, without substitution: false when a byte has no equivalent.
// Where the record stays in PC form this is the check that the transfer function's translation
// will find an equivalent for each byte.
bool TranslateRun(const LinePlan& plan, const char* source, uint16_t length, char* target) {
    TransferClient& client = plan.client;
    if (plan.translate && UsesPcEncoding(client)) {
        uint16_t written = 0;
        uint32_t substituted = 0;
        uint32_t fault = 0;
        return procedureTable.pcToEbcdic(client.hwndFrame, client.pcEncoding, 0, source, length, target, length,
                                         &written, &substituted, &fault) == 0;
    }
    TranslateTextProc translate =
        client.asciiTranslation != 0 ? procedureTable.asciiToEbcdic : procedureTable.ansiToEbcdic;
    uint16_t written = length;
    return translate != nullptr && translate(client.hwndFrame, source, target, length, &written) == 0 &&
           written == length;
}

// Each PC byte alone, then every planned byte in one run between two blanks: the last blank
// stands for the padding of a field, the first for a blank inside one. A translation whose bytes
// depend on their neighbours, or that pads with another byte than a blank becomes, makes none.
bool TakeTable(const LinePlan& plan, OnePassLine& onePass) {
    const bool multiByte = IsMultiByteEncoding(plan.client);
    std::string run = " ";
    for (int byte = 0; byte < 256; ++byte) {
        const char pc = static_cast<char>(byte);
        char host = 0;
        // In a multi-byte encoding a byte beyond ASCII is part of a character, never one alone.
        const bool planned = !(multiByte && byte >= 0x80) && TranslateRun(plan, &pc, 1, &host);
        const char recordByte = plan.translate ? host : pc;
        onePass.table[byte] = static_cast<uint16_t>((planned ? 0 : kByteNotPlanned) | static_cast<uint8_t>(recordByte));
        if (planned && pc != ' ') run.push_back(pc);
    }
    if ((onePass.table[static_cast<uint8_t>(' ')] & kByteNotPlanned) != 0) return false;
    run.push_back(' ');
    std::string together(run.size(), '\0');
    if (!TranslateRun(plan, run.data(), static_cast<uint16_t>(run.size()), together.data())) return false;
    if (!plan.translate) return true;  // the record keeps the PC bytes themselves
    for (size_t i = 0; i < run.size(); ++i) {
        if (together[i] != static_cast<char>(onePass.table[static_cast<uint8_t>(run[i])])) return false;
    }
    onePass.padding = static_cast<char>(onePass.table[static_cast<uint8_t>(' ')]);
    return true;
}

bool ValidDecimalShape(uint16_t digits, int16_t places) {
    return digits >= 1 && digits <= kMostDecimalDigits && places >= 0 && places <= digits;
}

// A field's kind and column; false for a field the one pass does not write.
bool PlanField(const FieldStep& step, OnePassField& planned) {
    const FieldDescription& field = *step.field;
    const uint16_t length = step.length;
    const int16_t decimals = step.decimals;
    const uint16_t point = decimals > 0 ? 1 : 0;
    if (step.graphicText || IsGraphicField(field) || length == 0) return false;
    planned = {OnePassKind::kCharacter, length, length, 0, 0};
    if (decimals < 0) return true;
    planned.places = static_cast<uint8_t>(decimals);
    switch (FieldType(field)) {
    case kFieldHex:
        planned.kind = OnePassKind::kHex;
        planned.width = static_cast<uint16_t>(2 * length);
        return true;
    case kFieldBinary: {
        const uint16_t textWidth = BinaryTextWidth(length);
        planned.kind = OnePassKind::kBinary;
        planned.width = static_cast<uint16_t>(textWidth + point);
        planned.textRoom = static_cast<uint16_t>(textWidth - 1);
        return length <= kLongestBinary && decimals <= 0xFF;
    }
    case kFieldZoned:
        planned.kind = OnePassKind::kZoned;
        planned.width = static_cast<uint16_t>(length + 1 + point);
        return ValidDecimalShape(length, decimals);
    case kFieldPacked:
        planned.kind = OnePassKind::kPacked;
        planned.width = static_cast<uint16_t>(2 * length + point);
        return ValidDecimalShape(static_cast<uint16_t>(2 * length - 1), decimals);
    default:
        return false;
    }
}

// The file's line form; false for a form the one pass does not read (a blank between fields,
// a quote that is also the separator, a type with a line form of its own).
bool TakeLineForm(const LinePlan& plan, OnePassLine& onePass) {
    const PcFileType* type = plan.type;
    if (type == nullptr || (type->sendLine != nullptr && type->sendLine != ConvertLineToHost)) return false;
    if (!plan.delimited) return !type->IsDelimited();
    onePass.separator = plan.form.fieldSeparator;
    onePass.quote = plan.form.quote;
    onePass.quotesRequired = type->quotesEveryCharacterField && plan.form.quote == '"' &&
                             plan.client.quoteMode == kQuoteTypeOwn;
    return type->IsDelimited() && onePass.separator != 0 && onePass.separator != ' ' && onePass.quote != ' ' &&
           onePass.quote != onePass.separator;
}

}  // namespace

std::unique_ptr<OnePassLine> MakeOnePassLine(LinePlan& plan) {
    if (!OurPcSupportIsBound() || plan.sourceMember || plan.steps.empty()) return nullptr;
    auto onePass = std::make_unique<OnePassLine>();
    onePass->hostForm = SendsHostForm(plan.client);
    uint32_t recordLength = 0;
    for (const FieldStep& step : plan.steps) {
        OnePassField field{};
        if (!PlanField(step, field)) return nullptr;
        recordLength += field.length;
        onePass->fields.push_back(field);
    }
    if (recordLength != plan.recordLength || !TakeLineForm(plan, *onePass) || !TakeTable(plan, *onePass)) {
        return nullptr;
    }
    if (onePass->separator != 0) onePass->table[static_cast<uint8_t>(onePass->separator)] |= kByteSeparator;
    return onePass;
}

}  // namespace vxfrpcs
