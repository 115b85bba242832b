/* vxfrpcs — file transfer between PC files and an AS/400 host through PC Support.
 * The C entry points of the library. A client handle is the address of the client's record;
 * 0 means none. Every entry point runs on the host application's thread. */
#ifndef VXFRPCS_VXFRPCS_H
#define VXFRPCS_VXFRPCS_H

#include <stdint.h>

#if defined(_WIN32)
#define VXFRPCS_EXPORT __declspec(dllexport)
#else
#define VXFRPCS_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque client handle. */
typedef struct VxfrClient_* VxfrClient;

/* The caller's record of one listed host name (257-byte name, then return code, flags, kind). */
#pragma pack(push, 1)
typedef struct HostFileNameRecord {
    char name[257];
    uint16_t returnCode;
    uint8_t flags;
    uint8_t reserved;
    uint16_t kind; /* 2 = fields of a file, any other value = physical files */
} HostFileNameRecord;
#pragma pack(pop)

/* Client lifecycle. */
VXFRPCS_EXPORT VxfrClient NEWVXFRPCSCLIENT(uint16_t connection);
VXFRPCS_EXPORT uint16_t DELETEVXFRPCSCLIENT(VxfrClient client);
VXFRPCS_EXPORT VxfrClient GETVXFRPCSCLIENT(uint16_t connection);
/* Called by the host's state service when setting 39 (link mode) changes. Returns 1. */
VXFRPCS_EXPORT uint16_t STATECHANGEPROC(uint16_t connection, uint16_t setting, int32_t newValue,
                                        int32_t previousValue);

/* What PCSTRANSFERFILE returns. */
#define VXFR_TRANSFER_NOT_STARTED 0 /* no client, or the link did not start (reported) */
#define VXFR_TRANSFER_DONE 1        /* the transfer ran to its end */
#define VXFR_TRANSFER_FAILED 2      /* it stopped on a failure, reported to the user */
#define VXFR_TRANSFER_CANCELLED 3   /* PCSCANCELTRANSFER stopped it */

/* Transfers. direction 0 = receive from the host, nonzero = send. Returns one of the values
 * above; whatever it returns, the outcome has been reported to the user. */
VXFRPCS_EXPORT uint16_t PCSTRANSFERFILE(VxfrClient client, const char* commandText,
                                        uint16_t direction, uint16_t showProgress,
                                        uint16_t ownerWindow);
/* Host file listing: 0 = a name was stored, 2 = no more names, 3 = failure (reported). */
VXFRPCS_EXPORT uint16_t PCSGETFIRSTHOSTFILENAME(VxfrClient client, const char* pattern,
                                                HostFileNameRecord* record);
VXFRPCS_EXPORT uint16_t PCSGETNEXTHOSTFILENAME(VxfrClient client, HostFileNameRecord* record);
/* Asks the running transfer to stop at its next poll. */
VXFRPCS_EXPORT void PCSCANCELTRANSFER(VxfrClient client);
/* 1 for the transfer commands 0x28, 0x29 and 0x5D, else 0. */
VXFRPCS_EXPORT uint16_t PCSAREXFERCMDSENABLED(uint16_t unused, uint16_t command);
/* Called by the text display when the user asks for the next page, or closes it. Return 1. */
VXFRPCS_EXPORT uint16_t TEXTDISPLAYMORENOTIFICATION(uint16_t unused, VxfrClient client);
VXFRPCS_EXPORT uint16_t TEXTDISPLAYCLOSENOTIFICATION(uint16_t unused, VxfrClient client);

/* Text utilities. TEXTTONUMERIC reads a decimal, octal (0...) or hexadecimal (0x...) integer with
 * an optional minus sign: 0 = stored at *result, 1 = not a number, 2 = outside the range of `bits`
 * (8 or 16; other widths are not checked). Not reentrant. */
VXFRPCS_EXPORT uint16_t TEXTTONUMERIC(uint8_t bits, int16_t isSigned, const char* text,
                                      uint32_t* result);
/* Appends a text to a list of zero-terminated texts closed by an empty one, growing the block
 * (host memory) as needed. Returns the list to use from now on, or null when memory ran out. */
VXFRPCS_EXPORT char* ADDSTRINGTOLIST(char* list, uint16_t* capacity, uint16_t* used,
                                     const char* text);

/* Library exit: frees the client registry. Returns 1. */
VXFRPCS_EXPORT int16_t WEP(int16_t exitType);

#ifdef __cplusplus
}
#endif

#endif
