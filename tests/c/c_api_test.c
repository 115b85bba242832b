/* A plain C program against the public header: it must compile as C and link against the shared
 * library alone. Without installed host services no client can be made. */
#include <stdio.h>

#include "vxfrpcs/vxfrpcs.h"

static int failures = 0;

#define EXPECT(cond)                                              \
    do {                                                          \
        if (!(cond)) {                                            \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                           \
        }                                                         \
    } while (0)

int main(void) {
    EXPECT(NEWVXFRPCSCLIENT(1) == 0);
    EXPECT(GETVXFRPCSCLIENT(1) == 0);
    EXPECT(DELETEVXFRPCSCLIENT(0) == 0);
    EXPECT(STATECHANGEPROC(1, 39, 4, 2) == 1);
    EXPECT(sizeof(HostFileNameRecord) == 263);
    EXPECT(PCSAREXFERCMDSENABLED(0, 0x28) == 1 && PCSAREXFERCMDSENABLED(0, 0x27) == 0);
    EXPECT(PCSTRANSFERFILE(0, "", 0, 0, 0) == 0);
    {
        HostFileNameRecord record = {{0}, 0, 0, 0, 0};
        EXPECT(PCSGETFIRSTHOSTFILENAME(0, "", &record) == 3);
    }
    {
        uint32_t value = 0;
        EXPECT(TEXTTONUMERIC(8, 0, "0x1F", &value) == 0 && value == 31);
    }
    EXPECT(WEP(0) == 1);
    printf("%d passed, %d failed\n", 10 - failures, failures);
    return failures == 0 ? 0 : 1;
}
