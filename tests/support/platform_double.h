// A platform double: modules by name with a chosen set of procedures, load failures, refused
// allocations through the shared fault count, a controllable tick count, and a record of every
// module and memory call. Memory itself comes from the native platform.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/native_platform.h"
#include "support/allocation_faults.h"

namespace vxfrpcs::test {

class PlatformDouble : public Platform {
public:
    // Module name (upper case) -> its procedures by name.
    std::map<std::string, std::map<std::string, ProcAddress>> modules;
    std::set<std::string> failingLoads;  // exist, but do not load
    bool procInstanceFails = false;

    void AddModule(const std::string& fileName, std::map<std::string, ProcAddress> procs) {
        modules[fileName] = std::move(procs);
    }
    void RemoveProcedure(const std::string& fileName, const std::string& procName) {
        modules[fileName].erase(procName);
    }

    std::vector<std::string> calls;  // module, instance and global-memory calls
    AllocationFaults* faults = nullptr;

    // Live blocks of each kind; a test expects all of them empty at its end.
    std::set<void*> localBlocks, heapBlocks;
    std::set<Handle> globalBlocks;
    std::set<uint16_t> dosBlocks;
    std::map<Handle, std::string> loadedModules;
    // Everything but the registry's array, which lives from library start to exit.
    bool LeaksNothing() const {
        return localBlocks.empty() && globalBlocks.empty() &&
               dosBlocks.empty() && loadedModules.empty();
    }

    // The tick count: each call returns `ticks` and then adds `tickStep` to it.
    uint32_t ticks = 0;
    uint32_t tickStep = 0;

    void* LocalAlloc(size_t size) override;
    void LocalFree(void* block) override;
    void* HeapAlloc(size_t size) override;
    void HeapFree(void* block) override;
    Handle GlobalAlloc(uint16_t flags, uint32_t size) override;
    void* GlobalLock(Handle block) override;
    bool GlobalUnlock(Handle block) override;
    Handle GlobalFree(Handle block) override;
    DosBlock GlobalDosAlloc(uint32_t size) override;
    uint16_t GlobalDosFree(uint16_t selector) override;
    bool ModuleExists(const char* fileName) override;
    Handle LoadLibrary(const char* fileName) override;
    ProcAddress GetProcAddress(Handle module, const char* procName) override;
    void FreeLibrary(Handle module) override;
    ProcAddress MakeProcInstance(ProcAddress proc, Handle instance) override;
    void FreeProcInstance(ProcAddress instance) override;
    bool IsWindow(Handle window) override;
    Handle GetLastActivePopup(Handle window) override;
    int16_t MessageBox(Handle owner, const char* text, const char* caption,
                       uint16_t style) override;
    int16_t LoadString(Handle instance, uint16_t id, char* buffer, uint16_t size) override;
    uint32_t GetTickCount() override;

private:
    bool Allow() { return !faults || faults->Allow(); }
    NativePlatform native_;
    Handle nextModule_ = 0x41;
};

}  // namespace vxfrpcs::test
