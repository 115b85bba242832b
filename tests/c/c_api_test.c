/* A plain C program against the public headers: it must compile as C and link against the shared
 * library alone. Without installed host services no client can be made; with the library's
 * default services, installed from C, a client runs a transfer on the sample host. */
#include <stdio.h>

#include "vxfrpcs/host_services_c.h"
#include "vxfrpcs/settings.h"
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
    {
        VxfrHostServices spoilt = *VxfrDefaultHostServices();
        spoilt.FileOpen = NULL;
        EXPECT(VxfrInstallHostServices(&spoilt) == 0 && NEWVXFRPCSCLIENT(1) == 0);
        EXPECT(VxfrInstallDefaultHostServices() == 1);
        VxfrDefaultSetNumber(1, VXFR_SETTING_LINK_MODE, 3); /* the sample host */
        VxfrDefaultSetNumber(1, VXFR_SETTING_RECEIVE_OUTPUT, 1);
        VxfrDefaultSetString(1, VXFR_SETTING_PC_FILE, "/dev/null");
        VxfrDefaultSetString(1, VXFR_SETTING_HOST_FILE, "QGPL/SAMPLE");
        VxfrClient client = NEWVXFRPCSCLIENT(1);
        EXPECT(client != 0);
        EXPECT(PCSTRANSFERFILE(client, "", 0, 0, 0) == VXFR_TRANSFER_DONE);
        DELETEVXFRPCSCLIENT(client);
        EXPECT(VxfrInstallHostServices(NULL) == 1 && NEWVXFRPCSCLIENT(1) == 0);
    }
    EXPECT(WEP(0) == 1);
    printf("%d passed, %d failed\n", 15 - failures, failures);
    return failures == 0 ? 0 : 1;
}
