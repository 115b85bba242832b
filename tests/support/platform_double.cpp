// The platform double.
#include "support/platform_double.h"

#include <cstdlib>

#include "core/host.h"

namespace vxfrpcs::test {

// Passes memory calls on to the native platform while keeping the live blocks of each kind in a
// set, answers module calls from the `modules` map, and hands window and message calls to Host().
// An allocation first asks Allow(), and a refusal returns the failure value without reaching the
// native platform. Each release takes its block out of the set, so what remains at the end was not
// freed. Global, DOS, module and instance calls are written to `calls` even when they fail; local
// and heap calls are not written there.
void* PlatformDouble::LocalAlloc(size_t size) {
    if (!Allow()) return nullptr;
    void* block = native_.LocalAlloc(size);
    localBlocks.insert(block);
    return block;
}

// The address is dropped from the set before the block goes back, so if it is handed out again it
// is entered as a new block.
void PlatformDouble::LocalFree(void* block) {
    localBlocks.erase(block);
    native_.LocalFree(block);
}

// All kinds of allocation draw on the same fault count, so a refusal aimed at one of them depends
// on how many of the others came before it.
void* PlatformDouble::HeapAlloc(size_t size) {
    if (!Allow()) return nullptr;
    void* block = native_.HeapAlloc(size);
    heapBlocks.insert(block);
    return block;
}

void PlatformDouble::HeapFree(void* block) {
    heapBlocks.erase(block);
    native_.HeapFree(block);
}

Handle PlatformDouble::GlobalAlloc(uint16_t flags, uint32_t size) {
    calls.push_back("GlobalAlloc(" + std::to_string(flags) + ", " + std::to_string(size) + ")");
    if (!Allow()) return 0;
    Handle block = native_.GlobalAlloc(flags, size);
    // A zero handle is a failed allocation and must not be counted as a live block.
    if (block) globalBlocks.insert(block);
    return block;
}

// Locking changes none of the sets, so whether locks and unlocks balance can be seen only in
// `calls`.
void* PlatformDouble::GlobalLock(Handle block) {
    calls.push_back("GlobalLock");
    return native_.GlobalLock(block);
}

bool PlatformDouble::GlobalUnlock(Handle block) {
    calls.push_back("GlobalUnlock");
    return native_.GlobalUnlock(block);
}

Handle PlatformDouble::GlobalFree(Handle block) {
    calls.push_back("GlobalFree");
    globalBlocks.erase(block);
    return native_.GlobalFree(block);
}

DosBlock PlatformDouble::GlobalDosAlloc(uint32_t size) {
    calls.push_back("GlobalDosAlloc(" + std::to_string(size) + ")");
    if (!Allow()) return {0, nullptr};
    DosBlock block = native_.GlobalDosAlloc(size);
    // DOS blocks are tracked by selector, because that is what GlobalDosFree() is given.
    if (block.selector) dosBlocks.insert(block.selector);
    return block;
}

uint16_t PlatformDouble::GlobalDosFree(uint16_t selector) {
    calls.push_back("GlobalDosFree");
    dosBlocks.erase(selector);
    return native_.GlobalDosFree(selector);
}

// A module in `failingLoads` still exists here, which lets a test tell a missing module from one
// that will not load. The comparison is exact, so the case of the name matters.
bool PlatformDouble::ModuleExists(const char* fileName) {
    calls.push_back(std::string("ModuleExists(") + fileName + ")");
    return modules.count(fileName) != 0;
}

// The failure values 2 and 21 lie below the first module handle, 0x41, so a result cannot be both.
// Each load gets a handle of its own: loading one module twice gives 0x41 and 0x42, and both must
// be freed.
Handle PlatformDouble::LoadLibrary(const char* fileName) {
    calls.push_back(std::string("LoadLibrary(") + fileName + ")");
    if (!modules.count(fileName)) return 2;
    if (failingLoads.count(fileName)) return 21;
    Handle module = nextModule_++;
    loadedModules[module] = fileName;
    return module;
}

// Goes from handle to module name to the module's present procedures, so RemoveProcedure() also
// affects a module already loaded. An unknown or freed handle gives null.
ProcAddress PlatformDouble::GetProcAddress(Handle module, const char* procName) {
    calls.push_back(std::string("GetProcAddress(") + procName + ")");
    auto loaded = loadedModules.find(module);
    if (loaded == loadedModules.end()) return nullptr;
    auto& procs = modules[loaded->second];
    auto found = procs.find(procName);
    return found == procs.end() ? nullptr : found->second;
}

// A handle that is not loaded, such as one freed twice, is recorded as "?". The name is read
// before the entry is erased, since erasing ends the life of the string.
void PlatformDouble::FreeLibrary(Handle module) {
    auto loaded = loadedModules.find(module);
    calls.push_back("FreeLibrary(" +
                    (loaded == loadedModules.end() ? std::string("?") : loaded->second) + ")");
    if (loaded != loadedModules.end()) loadedModules.erase(loaded);
}

// Returns the procedure itself as its instance, so FreeProcInstance() has nothing to release and
// only records the call.
ProcAddress PlatformDouble::MakeProcInstance(ProcAddress proc, Handle) {
    calls.push_back("MakeProcInstance");
    return procInstanceFails ? nullptr : proc;
}

void PlatformDouble::FreeProcInstance(ProcAddress) { calls.push_back("FreeProcInstance"); }

bool PlatformDouble::IsWindow(Handle window) { return Host().IsWindow(window); }
Handle PlatformDouble::GetLastActivePopup(Handle window) { return Host().GetLastActivePopup(window); }
int16_t PlatformDouble::MessageBox(Handle owner, const char* text, const char* caption,
                                   uint16_t style) {
    return Host().MessageBox(owner, text, caption, style);
}

int16_t PlatformDouble::LoadString(Handle instance, uint16_t id, char* buffer, uint16_t size) {
    return native_.LoadString(instance, id, buffer, size);
}

// With `ticks` at 1000 and `tickStep` at 50, successive calls return 1000, 1050 and 1100; with a
// step of 0 time stands still.
uint32_t PlatformDouble::GetTickCount() {
    uint32_t now = ticks;
    ticks += tickStep;
    return now;
}

}  // namespace vxfrpcs::test
