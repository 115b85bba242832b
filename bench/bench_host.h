// The host application of the micro benchmarks: memory from the C heap with a few freed blocks
// kept for reuse (as vxfr's MemAlloc does), setting 130 from one field, and nothing else — no
// recording, so that a benchmark measures the conversions, not the double.
#pragma once

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "vxfrpcs/host_services.h"

namespace vxfrpcs::bench {

class BenchHost final : public HostServices {
public:
    int32_t decimalSeparator = 6;  // setting 130: 2 is the comma

    Handle StateOpen(uint16_t, Handle) override { return 1; }
    Handle StateGetWindow(Handle) override { return 1; }
    int32_t StateGetNumber(Handle, uint16_t setting) override {
        return setting == 130 ? decimalSeparator : 0;
    }
    void StateGetString(Handle, uint16_t, char* buffer, uint16_t size) override {
        if (size > 0) buffer[0] = '\0';
    }
    void StateSetValue(Handle, uint16_t, int32_t) override {}
    void StateAddWatch(Handle, uint16_t, StateChangeProc) override {}
    void StateRemoveWatch(Handle, uint16_t, StateChangeProc) override {}
    uint16_t StateReportError(Handle, uint16_t) override { return 0; }
    void StateEndReport(Handle) override {}

    uint16_t StringLoad(uint16_t, char* buffer, uint16_t size) override {
        if (size > 0) buffer[0] = '\0';
        return 0;
    }
    uint16_t MessageById(Handle, Handle, uint16_t, uint16_t, uint16_t) override { return 0; }
    uint16_t MessageByIdText(Handle, Handle, uint16_t, uint16_t, uint16_t, const char*) override {
        return 0;
    }
    uint16_t MessageByIdCodeText(Handle, Handle, uint16_t, uint16_t, uint16_t, int32_t,
                                 const char*, const char*) override {
        return 0;
    }
    uint16_t MessageByIdCodeName(Handle, Handle, uint16_t, uint16_t, uint16_t, const char*,
                                 int32_t, const char*) override {
        return 0;
    }

    Handle CmdQueueOpen(uint16_t, Handle) override { return 1; }
    void CmdQueuePump(Handle, uint16_t) override {}
    void CmdQueuePost(Handle, uint16_t, uint16_t, const CommandRecord*) override {}

    Handle FileCreate(Handle) override { return 0; }
    void FileSetName(Handle, const char*) override {}
    void FileSetTranslate(Handle, uint16_t) override {}
    void FileSetMode(Handle, uint16_t) override {}
    void FileSetOption(Handle, uint16_t) override {}
    uint16_t FileOpen(Handle) override { return 0; }
    uint16_t FileOpenRead(Handle) override { return 0; }
    int16_t FileRead(Handle, void*, int32_t) override { return 0; }
    uint16_t FileWrite(Handle, const void*, int32_t) override { return 1; }
    void FileReportError(Handle) override {}
    int32_t FileGetSize(Handle) override { return 0; }
    char* FileLoad(Handle) override { return nullptr; }
    void FileGetName(Handle, char* buffer, uint16_t size) override {
        if (size > 0) buffer[0] = '\0';
    }
    void FileSeek(Handle, int32_t) override {}
    int32_t FileTell(Handle) override { return 0; }
    void FileClose(Handle) override {}
    void FileDestroy(Handle) override {}
    Handle FileServiceOpen(uint16_t, Handle) override { return 1; }
    void FileNameDirectory(Handle, const char*, char* output, uint16_t size) override {
        if (size > 0) output[0] = '\0';
    }
    void FileNameBase(Handle, const char*, char* output, uint16_t size) override {
        if (size > 0) output[0] = '\0';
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

    Handle TextDisplayCreate(const TextDisplayCreateRecord*) override { return 0; }
    void TextDisplayDestroy(Handle) override {}
    void TextDisplaySetWidth(Handle, uint16_t, uint16_t) override {}
    void TextDisplayAppend(Handle, const char*, int32_t) override {}
    void TextDisplayEnd(Handle) override {}
    void TextDisplayPause(Handle, const char*) override {}

    BenchHost() = default;
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;
    ~BenchHost() override {
        for (Kept& kept : kept_) std::free(kept.block);
    }

    void* MemAlloc(uint16_t size, uint16_t flag) override {
        size_t bytes = size == 0 ? 1 : size;
        for (Kept& kept : kept_) {
            if (kept.block && kept.size >= bytes && kept.size <= 2 * bytes + 64) {
                void* block = kept.block;
                kept = {};
                if (flag == 1) std::memset(block, 0, bytes);
                return block;
            }
        }
        return flag == 1 ? std::calloc(bytes, 1) : std::malloc(bytes);
    }
    void MemFree(void* block) override {
        if (!block) return;
        for (Kept& kept : kept_) {
            if (!kept.block) {
                kept = {block, malloc_usable_size(block)};
                return;
            }
        }
        std::free(block);
    }
    void* MemRealloc(void* block, uint16_t newSize) override {
        return std::realloc(block, newSize == 0 ? 1 : newSize);
    }

    bool IsWindow(Handle) override { return true; }
    Handle GetLastActivePopup(Handle window) override { return window; }
    int16_t MessageBox(Handle, const char*, const char*, uint16_t) override { return 1; }

private:
    struct Kept {
        void* block = nullptr;
        size_t size = 0;
    };
    Kept kept_[4];
};

}  // namespace vxfrpcs::bench
