// What every line of one send shares, worked out once from the field list and the send's
// settings: each field's bytes, scale and kind, the text type's form, the decimal character and
// the work blocks. A line converted with the plan gives the bytes and refusals it gives without.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/host_memory.h"
#include "core/transfer_client.h"
#include "fields/field_description.h"
#include "fields/text_format.h"
#include "link/pc_file_types.h"
#include "send/one_pass_line.h"

namespace vxfrpcs {

struct FieldStep {
    const FieldDescription* field;
    uint16_t length;   // the host field's bytes
    int16_t decimals;  // negative: a character field
    bool graphicText;  // a graphic field written as its characters
};

class LinePlan {
public:
    LinePlan(TransferClient& client, const FieldDescription* fieldList, uint16_t recordLength);

    // Takes the work blocks at the first line that needs them; false (4001 reported) when the
    // host has no memory for them.
    bool Prepare();
    // Setting 130 cannot change while a send runs: read once, at the first number that uses it.
    char DecimalChar();

    TransferClient& client;
    const FieldDescription* fieldList;
    uint16_t recordLength;
    bool translate;      // character fields go through a translation into the record
    uint16_t blockSize;  // of the work block a translated field is taken into
    bool delimited;
    bool sourceMember;
    TextFormat form;
    const PcFileType* type;
    std::vector<FieldStep> steps;
    char* record = nullptr;
    char* block = nullptr;
    // The one pass, where the send driver made one for its file; null: every line field by field.
    std::unique_ptr<OnePassLine> onePass;

private:
    HostMemory recordMemory_;
    HostMemory blockMemory_;
    char decimalChar_ = 0;
};

// ConvertLineToHost with the send's plan.
uint16_t ConvertPlannedLine(LinePlan& plan, char* line, uint16_t lineLength, uint32_t lineNumber,
                            bool* filled);

// The line at `line` into a host record in the transfer buffer: straight from the line in one
// pass where the plan has one and the line holds only plain forms; else the line is placed in the
// buffer and converted by ConvertPlannedLine, which names what it refuses.
uint16_t ConvertLineToRecord(LinePlan& plan, const char* line, uint16_t lineLength, uint32_t lineNumber,
                             bool* filled);

}  // namespace vxfrpcs
