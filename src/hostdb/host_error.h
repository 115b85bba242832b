// The host's refusals: one return code per cause, each with a host message text. The codes are
// those the library knows a text for; the README lists which cause each stands for.
#pragma once

#include <cstdint>
#include <string>

namespace vxfrpcs::hostdb {

// One code per cause (README: "Host return codes").
enum HostReturnCode : uint16_t {
    kHostOk = 0,
    kHostWarning = 0x0400,          // IWS2036 / IWS2023: the member's records will be replaced
    kHostEndOfData = 0x1FFF,
    kHostMalformed = 0x2001,        // the request text is not a statement the host knows
    kHostNoLibrary = 0x2002,
    kHostNoFile = 0x2003,
    kHostNoMember = 0x2004,
    kHostNoField = 0x2005,          // a field or column that is not in the file
    kHostValueDoesNotFit = 0x2007,  // a value that its field cannot hold, either direction
    kHostDecimalDataError = 0x2008, // invalid zoned or packed data with IGNDECERR(N)
    kHostNotAuthorized = 0x2009,    // the file's public authority forbids the access
    kHostNotAllowed = 0x2010,       // a select that reaches beyond host files, or writes
    kHostCannotCreate = 0x2011,     // a file or member cannot be created as asked
    kHostOutOfSequence = 0x2012,    // a request that does not follow from the ones before
    kHostUnsupportedOption = 0x2013,
    kHostRecordLength = 0x2019,     // a sent record whose length is not the record length
    kHostSystemError = 0x2020,      // the host's database failed
    kHostUnknownSystem = 0x2021,    // the SYSTEM clause names no configured host system
    kHostTooLong = 0x2022,          // a record or text that does not fit the buffer
    kHostInvalidRequest = 0x2023,   // an unknown request code or a missing argument
    kHostAlreadyExists = 0x2024,    // (catalog API) a library, file or member that exists
    kHostQueryStopped = 0x3000,     // a query cancelled or past a limit of the host system
};

struct HostError {
    uint16_t code = kHostOk;
    std::string text;

    explicit operator bool() const { return code != kHostOk; }
};

inline HostError Refuse(uint16_t code, std::string text) { return HostError{code, std::move(text)}; }

}  // namespace vxfrpcs::hostdb
