// The PC Support procedures bound by the link start, shared by every client of the process, and
// the count of clients whose link is up.
#pragma once

#include <cstdint>
#include <mutex>

#include "vxfrpcs/pcsupport.h"

namespace vxfrpcs {

struct ProcedureTable {
    TransferFunctionProc transferFunction;
    TextToBinaryProc ascii11ToBin4;
    TextToHexProc asciiToHex;
    TextToDecimalProc asciiToPacked;
    TextToDecimalProc asciiToZoned;
    DecimalToTextProc packedToAscii;
    DecimalToTextProc zonedToAscii;
    DosToHostProc dosToZoned;
    HostToDosProc zonedToDos;
    DosToHostProc dosToPacked;
    HostToDosProc packedToDos;
    TranslateTextProc asciiToEbcdic;
    TranslateTextProc ebcdicToAscii;
    TranslateTextProc ansiToEbcdic;
    TranslateTextProc ebcdicToAnsi;
    // Optional, null where the transform module lacks it: the seed's procedures then serve.
    DecimalToEditedTextProc decimalToEditedText;
    TextToDecimalFieldProc textToDecimal;
    // Optional: our PC Support's extended translations (null in other builds).
    PcEncodingProc pcEncoding;
    TranslateFieldProc ebcdicToPc;
    TranslateFieldProc pcToEbcdic;
};

extern ProcedureTable procedureTable;
extern uint8_t bindingCount;
// Held while a link binds the table or a client gives its binding back.
std::mutex& BindingLock();

}  // namespace vxfrpcs
