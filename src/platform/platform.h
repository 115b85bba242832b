// The operating-system services the library relies on: its kinds of memory, modules and their
// procedures, procedure instances, the host application's windows, the library's own string table
// and the tick count. NativePlatform implements them on Linux; tests install a double.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxfrpcs/host_services.h"
#include "vxfrpcs/pcsupport.h"

namespace vxfrpcs {

using Handle = uint16_t;

// Global memory flags (only those the library uses).
inline constexpr uint16_t kGmemMoveable = 0x0002;
inline constexpr uint16_t kGmemZeroInit = 0x0040;
inline constexpr uint16_t kGmemNotBanked = 0x1000;

// MessageBox style: task-modal with an OK button (MB_TASKMODAL | MB_OK).
inline constexpr uint16_t kTaskModalOk = 0x2000;

// A DOS-addressable block: its selector, and the address of its first byte. selector 0 = none.
struct DosBlock {
    uint16_t selector;
    void* address;
};

class Platform {
public:
    virtual ~Platform() = default;

    // The library's local heap (client records) and its own heap (the registry array).
    // Blocks are zero-filled.
    virtual void* LocalAlloc(size_t size) = 0;
    virtual void LocalFree(void* block) = 0;
    virtual void* HeapAlloc(size_t size) = 0;
    virtual void HeapFree(void* block) = 0;

    // Global blocks by handle; 0 = none.
    virtual Handle GlobalAlloc(uint16_t flags, uint32_t size) = 0;
    virtual void* GlobalLock(Handle block) = 0;
    virtual bool GlobalUnlock(Handle block) = 0;
    virtual Handle GlobalFree(Handle block) = 0;  // 0 when freed
    virtual DosBlock GlobalDosAlloc(uint32_t size) = 0;
    virtual uint16_t GlobalDosFree(uint16_t selector) = 0;  // 0 when freed

    // Modules by DLL file name.
    virtual bool ModuleExists(const char* fileName) = 0;
    // A module handle; 32 or less is a failure.
    virtual Handle LoadLibrary(const char* fileName) = 0;
    virtual ProcAddress GetProcAddress(Handle module, const char* procName) = 0;
    virtual void FreeLibrary(Handle module) = 0;

    // Procedure instances: null when none can be made.
    virtual ProcAddress MakeProcInstance(ProcAddress proc, Handle instance) = 0;
    virtual void FreeProcInstance(ProcAddress instance) = 0;

    // Windows of the host application.
    virtual bool IsWindow(Handle window) = 0;
    virtual Handle GetLastActivePopup(Handle window) = 0;
    virtual int16_t MessageBox(Handle owner, const char* text, const char* caption,
                               uint16_t style) = 0;

    // The library's own string table: copies text `id` into the buffer (at most size-1
    // characters and a terminator) and returns its length; 0 when there is no such text.
    virtual int16_t LoadString(Handle instance, uint16_t id, char* buffer, uint16_t size) = 0;

    // Milliseconds since some start, wrapping at 2^32.
    virtual uint32_t GetTickCount() = 0;
};

// The platform in force: the native one unless a test installed another.
Platform& CurrentPlatform();
// Installs a platform (not owned); null restores the native one.
void InstallPlatform(Platform* platform);
// The host application whose windows the native platform asks about (not owned; null: none).
// Installing the host services installs it here too, so the platform need not know the library.
void InstallWindowHost(HostServices* host);

}  // namespace vxfrpcs
