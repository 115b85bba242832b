// The Linux implementation of the platform: heap memory, a handle table for global blocks,
// built-in modules by DLL name or shared objects from one folder, and the host application's
// windows through its installed services.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace vxfrpcs {

class NativePlatform : public Platform {
public:
    NativePlatform();
    ~NativePlatform() override;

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

    // The catalog of built-in modules (RegisterModule and friends land here).
    void RegisterModule(const std::string& fileName, ModuleLookup lookup);
    void UnregisterModule(const std::string& fileName);
    void SetModuleFolder(const std::string& folder);

private:
    struct LoadedModule;
    std::string SharedObjectPath(const std::string& fileName) const;

    std::map<std::string, ModuleLookup> builtIn_;  // keyed by upper-case file name
    std::string moduleFolder_;
    std::map<Handle, std::unique_ptr<LoadedModule>> loaded_;
    std::map<Handle, void*> globalBlocks_;
    std::map<uint16_t, void*> dosBlocks_;
    Handle nextModule_ = 33;
    Handle nextGlobal_ = 1;
    uint16_t nextSelector_ = 1;
};

// The process's native platform, which the module registration exports configure.
NativePlatform& TheNativePlatform();

}  // namespace vxfrpcs
