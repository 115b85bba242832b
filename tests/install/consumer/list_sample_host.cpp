// Lists the host files that the built-in sample host (link mode 3) offers under a pattern, one
// name a line, through the installed library's entry points and the least host application
// that can run them.
#include <cstdio>

#include <vxfrpcs/host_services.h>
#include <vxfrpcs/vxfrpcs.h>

namespace {

using vxfrpcs::Handle;

// Settings: link mode 3, everything else 0. Every other service does nothing.
class SampleHostApplication : public vxfrpcs::HostServices {
public:
    Handle StateOpen(uint16_t, Handle) override { return 1; }
    Handle StateGetWindow(Handle) override { return 0; }
    int32_t StateGetNumber(Handle, uint16_t setting) override { return setting == 39 ? 3 : 0; }
    void StateGetString(Handle, uint16_t, char* buffer, uint16_t size) override {
        if (size) buffer[0] = '\0';
    }
    void StateSetValue(Handle, uint16_t, int32_t) override {}
    void StateAddWatch(Handle, uint16_t, vxfrpcs::StateChangeProc) override {}
    void StateRemoveWatch(Handle, uint16_t, vxfrpcs::StateChangeProc) override {}
    uint16_t StateReportError(Handle, uint16_t messageId) override {
        std::fprintf(stderr, "message %u\n", messageId);
        return 0;
    }
    void StateEndReport(Handle) override {}
    uint16_t StringLoad(uint16_t, char* buffer, uint16_t size) override {
        if (size) buffer[0] = '\0';
        return 0;
    }
    uint16_t MessageById(Handle, Handle, uint16_t, uint16_t, uint16_t) override { return 0; }
    uint16_t MessageByIdText(Handle, Handle, uint16_t, uint16_t, uint16_t, const char*) override {
        return 0;
    }
    uint16_t MessageByIdCodeText(Handle, Handle, uint16_t, uint16_t, uint16_t, int32_t, const char*,
                                 const char*) override {
        return 0;
    }
    uint16_t MessageByIdCodeName(Handle, Handle, uint16_t, uint16_t, uint16_t, const char*, int32_t,
                                 const char*) override {
        return 0;
    }
    Handle CmdQueueOpen(uint16_t, Handle) override { return 1; }
    void CmdQueuePump(Handle, uint16_t) override {}
    void CmdQueuePost(Handle, uint16_t, uint16_t, const vxfrpcs::CommandRecord*) override {}
    Handle FileCreate(Handle) override { return 0; }
    void FileSetName(Handle, const char*) override {}
    void FileSetTranslate(Handle, uint16_t) override {}
    void FileSetMode(Handle, uint16_t) override {}
    void FileSetOption(Handle, uint16_t) override {}
    uint16_t FileOpen(Handle) override { return 0; }
    uint16_t FileOpenRead(Handle) override { return 0; }
    int16_t FileRead(Handle, void*, int32_t) override { return -1; }
    uint16_t FileWrite(Handle, const void*, int32_t) override { return 0; }
    void FileReportError(Handle) override {}
    int32_t FileGetSize(Handle) override { return 0; }
    char* FileLoad(Handle) override { return nullptr; }
    void FileGetName(Handle, char* buffer, uint16_t size) override {
        if (size) buffer[0] = '\0';
    }
    void FileSeek(Handle, int32_t) override {}
    int32_t FileTell(Handle) override { return 0; }
    void FileClose(Handle) override {}
    void FileDestroy(Handle) override {}
    Handle FileServiceOpen(uint16_t, Handle) override { return 0; }
    void FileNameDirectory(Handle, const char*, char* output, uint16_t size) override {
        if (size) output[0] = '\0';
    }
    void FileNameBase(Handle, const char*, char* output, uint16_t size) override {
        if (size) output[0] = '\0';
    }
    Handle ProgressCreate(Handle, uint16_t, uint16_t, uint16_t) override { return 0; }
    void ProgressSetStatus(Handle, uint16_t) override {}
    void ProgressDestroy(Handle) override {}
    void ProgressSetPcName(Handle, const char*) override {}
    void ProgressSetHostName(Handle, const char*) override {}
    void ProgressSetTotal(Handle, int32_t, uint16_t) override {}
    void ProgressSetDone(Handle, int32_t) override {}
    void ProgressHide(Handle) override {}
    void ProgressShow(Handle) override {}
    Handle TextDisplayCreate(const vxfrpcs::TextDisplayCreateRecord*) override { return 0; }
    void TextDisplayDestroy(Handle) override {}
    void TextDisplaySetWidth(Handle, uint16_t, uint16_t) override {}
    void TextDisplayAppend(Handle, const char*, int32_t) override {}
    void TextDisplayEnd(Handle) override {}
    void TextDisplayPause(Handle, const char*) override {}
    void* MemAlloc(uint16_t, uint16_t) override { return nullptr; }
    void MemFree(void*) override {}
    void* MemRealloc(void*, uint16_t) override { return nullptr; }
    bool IsWindow(Handle) override { return false; }
    Handle GetLastActivePopup(Handle window) override { return window; }
    int16_t MessageBox(Handle, const char*, const char*, uint16_t) override { return 0; }
};

}  // namespace

int main(int argc, char** argv) {
    SampleHostApplication application;
    vxfrpcs::InstallHostServices(&application);
    VxfrClient client = NEWVXFRPCSCLIENT(7);
    if (!client) {
        std::fprintf(stderr, "no client\n");
        return 1;
    }
    HostFileNameRecord record{};
    uint16_t result = PCSGETFIRSTHOSTFILENAME(client, argc > 1 ? argv[1] : "", &record);
    while (result == 0) {
        std::printf("%s\n", record.name);
        result = PCSGETNEXTHOSTFILENAME(client, &record);
    }
    DELETEVXFRPCSCLIENT(client);
    vxfrpcs::InstallHostServices(nullptr);
    WEP(0);
    return result == 2 ? 0 : 1;  // 2: the end of the list
}
