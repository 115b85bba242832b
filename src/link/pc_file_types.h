// The PC file types, one row a type: how its file is laid out, its description-file codes, the
// progress status that names it and the two conversions between its PC form and host records.
// Every decision that depends on the type reads a column here; a new type is a new row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace vxfrpcs {

struct TransferClient;
struct FieldDescription;

// How a PC file of the type is cut: into text lines, or into records of the host record's
// length, either with numbers and text in PC forms or as the host's own bytes.
enum class PcFileLayout : uint8_t { kLines, kPcRecords, kHostRecords };

// One received host record, in place in the transfer buffer (`length` bytes), made into the
// type's PC form; 1 done, 0 reported and stopped.
using ReceiveForm = uint16_t (*)(TransferClient& client, uint16_t& length, char* buffer,
                                 const FieldDescription* fieldList, uint32_t recordNumber);
// One PC record of the type made into host form in place; 1 done, 0 reported and stopped.
using RecordSendForm = uint16_t (*)(TransferClient& client, char* record, uint16_t recordLength,
                                    const FieldDescription* fieldList, uint32_t recordNumber);
// One PC line of the type made into the host record; see ConvertLineToHost.
using LineSendForm = uint16_t (*)(TransferClient& client, char* line, uint16_t lineLength,
                                  uint16_t recordLength, const FieldDescription* fieldList,
                                  uint32_t lineNumber, bool* filled);

struct PcFileType {
    uint16_t code;                  // the number of settings 119 and 120
    const char* name;               // vxfr's name of the type
    PcFileLayout layout;
    char separator;                 // between fields: 0 for fixed columns and records
    bool quotesEveryCharacterField; // quoted comma-separated text: each character field in quotes
    uint8_t descriptionCodes[5];    // its "PCFT" codes: the first is written, all are read; 0 ends
    uint16_t progressStatus;        // the status naming the type in the progress dialog
    ReceiveForm receive;            // null: the host record is written as it came
    LineSendForm sendLine;          // the line types
    RecordSendForm sendRecord;      // the record types; null: the record goes as it was read

    bool IsText() const { return layout == PcFileLayout::kLines; }
    bool IsDelimited() const { return separator != 0; }
};

// The conversions the rows name. They are defined with their direction and described in its
// headers (fields/host_record_conversion.h, send/host_record_from_pc.h); declared here too, below
// both, so that a row can name them.
uint16_t ConvertRecordToText(TransferClient& client, uint16_t& length, char* buffer,
                             const FieldDescription* fieldList, uint32_t recordNumber);
uint16_t ConvertRecordToFixedFields(TransferClient& client, uint16_t& length, char* buffer,
                                    const FieldDescription* fieldList, uint32_t recordNumber);
uint16_t ConvertLineToHost(TransferClient& client, char* line, uint16_t lineLength,
                           uint16_t recordLength, const FieldDescription* fieldList,
                           uint32_t lineNumber, bool* filled);
uint16_t ConvertPcRecordToHost(TransferClient& client, char* record, uint16_t recordLength,
                               const FieldDescription* fieldList, uint32_t recordNumber);

// Sized by its rows, so that a new type is one line (and its conversions when they are new).
inline constexpr PcFileType kPcFileTypes[] = {
    {0, "fixed", PcFileLayout::kLines, 0, false, {1, 4, 5, 7, 8}, 29,
     ConvertRecordToText, ConvertLineToHost, nullptr},
    {1, "quoted-csv", PcFileLayout::kLines, ',', true, {3}, 34,
     ConvertRecordToText, ConvertLineToHost, nullptr},
    {2, "csv", PcFileLayout::kLines, ',', false, {99}, 32,
     ConvertRecordToText, ConvertLineToHost, nullptr},
    {3, "binary", PcFileLayout::kPcRecords, 0, false, {2}, 30,
     ConvertRecordToFixedFields, nullptr, ConvertPcRecordToHost},
    {4, "host", PcFileLayout::kHostRecords, 0, false, {6}, 31, nullptr, nullptr, nullptr},
    {5, "tsv", PcFileLayout::kLines, '\t', false, {98}, 33,
     ConvertRecordToText, ConvertLineToHost, nullptr},
};
inline constexpr size_t kPcFileTypeCount = std::size(kPcFileTypes);

// The row of a setting's number, or null: a number no row has is no type the library knows.
constexpr const PcFileType* FindPcFileType(uint16_t code) {
    for (const PcFileType& type : kPcFileTypes) {
        if (type.code == code) return &type;
    }
    return nullptr;
}
constexpr const PcFileType* FindPcFileTypeByName(std::string_view name) {
    for (const PcFileType& type : kPcFileTypes) {
        if (name == type.name) return &type;
    }
    return nullptr;
}
// The "PCFT" code a description file gives the type, or -1 for a number no row has.
int16_t DescriptionCodeOfType(uint16_t code);
// The type a "PCFT" code names, or -1 (always for code 0).
int16_t TypeOfDescriptionCode(uint8_t descriptionCode);

// The predicates every direction asks, false for a number no row has.
inline bool IsTextType(uint16_t code) {
    const PcFileType* type = FindPcFileType(code);
    return type != nullptr && type->IsText();
}
inline bool IsDelimitedType(uint16_t code) {
    const PcFileType* type = FindPcFileType(code);
    return type != nullptr && type->IsDelimited();
}
inline bool HasLayout(uint16_t code, PcFileLayout layout) {
    const PcFileType* type = FindPcFileType(code);
    return type != nullptr && type->layout == layout;
}
// Fixed-column text: a text type without a separator.
inline bool IsFixedTextType(uint16_t code) { return IsTextType(code) && !IsDelimitedType(code); }

// The kind of host file a send fills (setting 121).
enum HostFileKind : uint16_t { kHostFileData = 0, kHostFileSource = 1 };

}  // namespace vxfrpcs
