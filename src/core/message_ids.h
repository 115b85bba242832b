// Every message id the library and vxfr report, one enumerator each. The texts are the host
// application's (vxfr's: app/message_catalog.cpp, where a switch over this enum keeps every id
// with a text); an id is never renumbered.
#pragma once

#include <cstdint>

namespace vxfrpcs {

enum MessageId : uint16_t {
    kMessageAskReplace = 2002,                  // the host file already holds data: replace it?
    kMessageNoRecords = 3368,                   // a receive whose query selects no records
    kMessageNoMemory = 4001,                    // a work block or object not had
    kMessageNoRouterModule = 4266,              // the router module EHNAPPC.DLL not loaded
    kMessageCancelled = 4315,                   // the user or the host application stopped the transfer
    kMessageDllNotFound = 4400,                 // a PC Support module not found
    kMessageNoTransferModule = 4402,            // the transfer function module EHNTFW.DLL not loaded
    kMessageNoTransferProcedure = 4403,         // the transfer function module lacks EHNTF_STF
    kMessageNoBuffer = 4405,                    // the transfer buffer not had
    kMessageReplyFailed = 4406,                 // a request failed: the step, the return code and its text
    kMessageRouterNotActive = 4407,             // the router inactive or a translation missing
    kMessageReplyCodeText = 4408,               // a request refused: the return code, its text and the host's
    kMessageTooLong = 4410,                     // a line, record or statement too long
    kMessageDescriptionCannotLoad = 4411,       // a description file that cannot be read
    kMessageDescriptionNeeded = 4412,           // a send to a data file without a description file
    kMessageNoTransformModule = 4414,           // the data transform module not loaded
    kMessageNoTransformProcedure = 4415,        // the data transform module lacks a conversion
    kMessageHostText = 4416,                    // the host's own message text
    kMessageDescriptionBadFileType = 4417,      // the description file's PCFT missing or unknown
    kMessageFieldRefused = 4418,                // a field value that cannot be converted
    kMessageDescriptionNoHeader = 4419,         // the description file's first line is no PCFDF
    kMessageDescriptionFieldBeforeType = 4420,  // a PCFL line before the PCFT line
    kMessageDescriptionNoFields = 4421,         // no PCFL line
    kMessageDescriptionFieldKeywordTwice = 4422,// PCFL twice in one line
    kMessageDescriptionOptionsNotAtStart = 4423,// PCFO not at the start of its line
    kMessageDescriptionBadTimeFormat = 4424,    // the PCFO time format
    kMessageDescriptionBadTimeSeparator = 4425, // the PCFO time separator
    kMessageDescriptionBadDateFormat = 4426,    // the PCFO date format
    kMessageDescriptionBadDateSeparator = 4427, // the PCFO date separator
    kMessageDescriptionBadDecimalSeparator = 4428,// the PCFO decimal separator
    kMessageDescriptionSecondFileType = 4429,   // a second PCFT line
    kMessageDescriptionSecondHeader = 4430,     // a second PCFDF header
    kMessageDescriptionSecondOptions = 4431,    // a second PCFO line
    kMessageSystemError = 4432,                 // the host system failed (return code 0x9999)
    kMessageCommaInCommaFile = 4433,            // decimal comma in comma-separated text
    kMessageDescriptionLineNotReadable = 4434,  // a description file cut short or not as a receive writes it
    kMessageHeaderName = 4440,                  // a header column that is not a field name
    kMessageLineRefused = 4441,                 // a line passed over within the error limit
    kMessageSendSummary = 4442,                 // lines sent and refused, with an error limit
    kMessageNotHostName = 4450,                 // a library, file or member name that is not a host name
    kMessageUntranslatable = 4460,              // line, field and character named
    kMessageUnknownEncoding = 4461,             // setting 213 names no encoding
    kMessageNotWhole = 4462,                    // a text that does not fit whole
    kMessageSubstituted = 4463,                 // the count of substituted characters at the end
    kMessageStoppedByLimit = 4470,              // more refused lines than the error limit
    kMessageSendStopped = 4471,                 // a send with an error limit stopped otherwise
    kMessageNotUtf8 = 4472,                     // a sent text that is not UTF-8
    kMessageFilledLines = 4510,                 // lines whose missing trailing fields were filled
    kMessageFramingRefused = 4520,              // (vxfr) raw records that do not frame
    kMessageNoSegment = 4521,                   // (vxfr) a record no segment rule takes
    kMessageBlankNumber = 4522,                 // (vxfr) a blank zoned or packed field
    kMessageBlanksZeroed = 4523,                // (vxfr) blank numeric fields taken as zero
    kMessageSegmentRule = 4524,                 // (vxfr) a segment rule that cannot be used
    kMessagePcFileFailed = 4560,                // a PC file that cannot be written or read
};

}  // namespace vxfrpcs
