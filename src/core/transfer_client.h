// The record of one connection's transfer client: host-service handles, the PC Support link,
// the transfer buffer and the settings snapshot of the running transfer. Allocated zero-filled;
// a client handle is the record's address.
#pragma once

#include <cstdint>

#include "vxfrpcs/host_services.h"
#include "vxfrpcs/pcsupport.h"

namespace vxfrpcs {

inline constexpr uint16_t kTransferBufferSize = 4096;

struct TransferClient {
    uint16_t moreAcknowledged;
    uint16_t displayClosed;
    Handle hTransferDll;
    Handle hRouterDll;
    Handle hTransformDll;
    Handle hConnection;
    Handle hState;
    StfCallbackProc stfCallback;
    Handle hPcFile;
    Handle hTextDisplay;
    Handle hwndOwner;
    Handle hwndFrame;
    uint32_t conversationHandle;
    int32_t linkMode;  // 3 sample host, 4 NS Router, other: PC Support router
    char* transferBuffer;
    uint16_t linkUp;
    uint16_t cancelRequested;
    uint16_t bufferIsDosMemory;
    Handle hProgress;
    char statementText[1025];
    Handle hCmdQueue;
    Handle hBufferMemory;
    uint16_t dosSelector;  // selector of the DOS-addressable transfer buffer
    char pcFileName[1025];
    char hostFileName[1025];
    // Settings snapshot.
    char fileText[51];
    char memberText[51];
    char selectColumns[221];
    char sendDescriptionName[221];
    char receiveDescriptionName[221];
    char sortSequence[221];
    char referenceFile[221];
    char systemClause[221];
    uint16_t sendUsesDescription;
    uint16_t receiveWritesDescription;
    uint16_t ignoreDecimalErrors;
    uint16_t sendFileType;
    uint16_t receiveFileType;
    uint16_t hostFileType;
    uint16_t publicAuthority;
    uint16_t recordLength;
    uint16_t timeFormat;
    uint16_t dateFormat;
    uint16_t timeSeparator;
    uint16_t dateSeparator;
    uint16_t decimalSeparator;
    uint16_t receiveToFile;
    uint16_t createMode;
    uint16_t asciiTranslation;
    uint16_t countRecords;
    // Settings beyond the seed's: the text form (fields/text_format.h) and a send's lines.
    uint16_t headerRow;
    uint16_t skipLines;
    uint16_t appendRecords;
    uint16_t fieldDelimiter;
    uint16_t stringDelimiter;
    uint16_t quoteMode;
    uint16_t trimMode;
    uint16_t numberForm;
    uint16_t lineEnd;
    uint16_t endOfFileMark;
    uint16_t sendHostFields;  // without a description file, the host file's own fields
    uint16_t errorLimit;      // refused lines a send passes over; 0: the first stops it
    uint16_t typedFieldCodes; // a text type's description file gives every host type its code
    uint16_t quotedLineEnds;  // delimited text quotes a value holding CR, LF or 0x1A, not refuses it
    uint16_t strictFields;    // a delimited line with fewer fields than the file is refused
    uint32_t refusedLines;    // of the running send
    uint32_t leadingLines;    // lines a send read before its data: skipped and the header
    uint32_t sentLines;
    uint32_t filledLines;     // sent lines whose missing trailing fields were filled
    uint32_t stopLine;        // the line that stopped the running send, and why (null: none)
    const char* stopReason;
    // PC encodings beyond the ASCII and ANSI pages: the name of setting 213 (empty: setting 197
    // decides), the byte-order mark of setting 214 and the substitution of setting 215; the
    // encoding's number and widest character as our PC Support gave them (0: none chosen).
    char pcEncodingName[51];
    uint16_t writeByteOrderMark;
    uint16_t substituteUntranslatable;
    uint16_t graphicCharacters;  // setting 270: graphic fields of text files as characters, not hex
    uint16_t pcEncoding;
    uint16_t pcEncodingMaxBytes;
    uint32_t substitutedCount;  // characters substituted in this transfer
    // The outcome of the last transfer: whether it ran to its end, and the records it moved
    // (received into the PC file or the display, or lines sent).
    uint16_t transferCompleted;
    uint32_t movedRecords;
    // Sample host listing.
    uint16_t sampleListPosition;
    char sampleNamePattern[35];
};

inline VxfrClient ToHandle(TransferClient* client) { return reinterpret_cast<VxfrClient>(client); }
inline TransferClient* FromHandle(VxfrClient handle) {
    return reinterpret_cast<TransferClient*>(handle);
}

}  // namespace vxfrpcs
