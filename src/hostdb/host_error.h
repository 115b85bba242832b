// The host's refusals: one return code per cause, each with a host message text. The codes are
// those the library knows a text for; the README lists which cause each stands for.
#pragma once

#include <cstdint>
#include <string>

#include "vxfrpcs/pcsupport.h"

namespace vxfrpcs::hostdb {

// One code per cause (README: "Host return codes"), each the wire code of vxfrpcs/pcsupport.h
// that the library reads.
enum HostReturnCode : uint16_t {
    kHostOk = kReturnOk,
    kHostWarning = kReturnWarning,                   // IWS2036 / IWS2023: the member's records will be replaced
    kHostEndOfData = kReturnEndOfData,
    kHostMalformed = kReturnMalformed,               // the request text is not a statement the host knows
    kHostNoLibrary = kReturnNoLibrary,
    kHostNoFile = kReturnNoFile,
    kHostNoMember = kReturnNoMember,
    kHostNoField = kReturnNoField,                   // a field or column that is not in the file
    kHostValueDoesNotFit = kReturnValueDoesNotFit,   // a value that its field cannot hold, either direction
    kHostDecimalDataError = kReturnDecimalDataError,  // invalid zoned or packed data with IGNDECERR(N)
    kHostNotAuthorized = kReturnNotAuthorized,       // the file's public authority forbids the access
    kHostNotAllowed = kReturnNotAllowed,             // a select that reaches beyond host files, or writes
    kHostCannotCreate = kReturnCannotCreate,         // a file or member cannot be created as asked
    kHostOutOfSequence = kReturnOutOfSequence,       // a request that does not follow from the ones before
    kHostUnsupportedOption = kReturnUnsupportedOption,
    kHostRecordLength = kReturnRecordLength,         // a sent record whose length is not the record length
    kHostSystemError = kReturnDatabaseError,         // the host's database failed
    kHostUnknownSystem = kReturnUnknownSystem,       // the SYSTEM clause names no configured host system
    kHostTooLong = kReturnTooLong,                   // a record or text that does not fit the buffer
    kHostInvalidRequest = kReturnInvalidRequest,     // an unknown request code or a missing argument
    kHostAlreadyExists = kReturnAlreadyExists,       // (catalog API) a library, file or member that exists
    kHostQueryStopped = kReturnHostMessage,          // a query cancelled or past a limit of the host system
};

struct HostError {
    uint16_t code = kHostOk;
    std::string text;

    explicit operator bool() const { return code != kHostOk; }
};

inline HostError Refuse(uint16_t code, std::string text) { return HostError{code, std::move(text)}; }

}  // namespace vxfrpcs::hostdb
