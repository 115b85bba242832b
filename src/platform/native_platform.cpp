// Native platform: memory from the C heap, handles from counters, modules from the built-in
// catalog or, when a folder is set, from shared objects there. Windows belong to the host.
#include "platform/native_platform.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/string_table.h"

namespace vxfrpcs {

namespace {

// Not owned. While it is null, no handle counts as a window, a window is its own last popup, and a
// message box answers 0.
HostServices* windowHost = nullptr;

std::string UpperCase(std::string text) {
    // The characters go through unsigned char because toupper is undefined for negative values,
    // which plain char gives for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A module file name is a plain name: no folder, no parent reference, nothing a request text
// could use to reach another file.
bool IsPlainModuleName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-' || c == '.';
    }) && name.find("..") == std::string::npos;
}

// Next free handle above `floor`, skipping those in use; 0 when every one is taken.
template <typename Map>
uint16_t NextFreeHandle(const Map& used, uint16_t& next, uint16_t floor) {
    // 65536 tries pass over every 16-bit value once. `next` stays advanced between calls, so a
    // freed handle is not given out again until the count comes round. With floor 33 and next
    // 65535, 65535 is tried, next wraps to 0 and is set to 33.
    for (uint32_t tries = 0; tries < 65536; ++tries) {
        uint16_t candidate = next;
        next = static_cast<uint16_t>(next + 1);
        if (next == 0 || next < floor) next = floor;
        if (candidate >= floor && used.find(candidate) == used.end()) return candidate;
    }
    return 0;
}

}  // namespace

// One record per successful LoadLibrary call, so loading the same file twice gives two handles.
// dlopen keeps its own count, and each record's single dlclose balances its dlopen. A built-in
// module leaves sharedObject null.
struct NativePlatform::LoadedModule {
    std::string name;
    ModuleLookup lookup = nullptr;
    void* sharedObject = nullptr;
    int references = 0;
};

NativePlatform::NativePlatform() = default;

// Frees what the handle tables still hold. Blocks from LocalAlloc and HeapAlloc are in no table,
// so their callers must free them.
NativePlatform::~NativePlatform() {
    for (auto& [handle, module] : loaded_) {
        if (module->sharedObject) dlclose(module->sharedObject);
    }
    for (auto& [handle, block] : globalBlocks_) std::free(block);
    for (auto& [selector, block] : dosBlocks_) std::free(block);
}

// calloc gives the zero fill that the Platform interface promises for both heaps.
void* NativePlatform::LocalAlloc(size_t size) { return std::calloc(1, size); }
void NativePlatform::LocalFree(void* block) { std::free(block); }
void* NativePlatform::HeapAlloc(size_t size) { return std::calloc(1, size); }
void NativePlatform::HeapFree(void* block) { std::free(block); }

// Only kGmemZeroInit changes anything here; the other flags are ignored. The block enters the
// table after its memory is obtained, so a failed allocation leaves no entry.
Handle NativePlatform::GlobalAlloc(uint16_t flags, uint32_t size) {
    Handle handle = NextFreeHandle(globalBlocks_, nextGlobal_, 1);
    if (handle == 0) return 0;
    void* block = (flags & kGmemZeroInit) ? std::calloc(1, size) : std::malloc(size);
    if (!block) return 0;
    globalBlocks_[handle] = block;
    return handle;
}

// Blocks never move, so locking only looks up the address and keeps no count. The address stays
// good until GlobalFree, whatever GlobalUnlock is told.
void* NativePlatform::GlobalLock(Handle block) {
    auto found = globalBlocks_.find(block);
    return found == globalBlocks_.end() ? nullptr : found->second;
}

bool NativePlatform::GlobalUnlock(Handle block) { return globalBlocks_.count(block) != 0; }

// Returns the handle itself for one not in the table, such as one already freed, and 0 on success.
Handle NativePlatform::GlobalFree(Handle block) {
    auto found = globalBlocks_.find(block);
    if (found == globalBlocks_.end()) return block;
    std::free(found->second);
    globalBlocks_.erase(found);
    return 0;
}

// Selectors have their own table and counter, so a selector and a global handle may be the same
// number and must not be exchanged.
DosBlock NativePlatform::GlobalDosAlloc(uint32_t size) {
    uint16_t selector = NextFreeHandle(dosBlocks_, nextSelector_, 1);
    if (selector == 0) return {0, nullptr};
    void* block = std::calloc(1, size);
    if (!block) return {0, nullptr};
    dosBlocks_[selector] = block;
    return {selector, block};
}

uint16_t NativePlatform::GlobalDosFree(uint16_t selector) {
    auto found = dosBlocks_.find(selector);
    if (found == dosBlocks_.end()) return selector;
    std::free(found->second);
    dosBlocks_.erase(found);
    return 0;
}

// The folders where a module not built in is looked for when the application named none: each
// absolute folder of $VXFRPCS_MODULE_PATH (colon-separated; an empty or relative entry would
// make the current directory a source of code, so it is passed over), then the vxfrpcs folder
// beside the shared libvxfrpcs, where the installed modules lie.
static std::vector<std::string> ModuleSearchPath() {
    std::vector<std::string> folders;
    if (const char* path = std::getenv("VXFRPCS_MODULE_PATH")) {
        std::string entries = path;
        // A missing last colon makes find return npos, which min turns into the end of the text.
        // "/a:b:/c" gives "/a", drops "b", gives "/c", and then start is 8, past the size of 7.
        for (size_t start = 0; start <= entries.size();) {
            size_t end = std::min(entries.find(':', start), entries.size());
            std::string folder = entries.substr(start, end - start);
            if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
            start = end + 1;
        }
    }
    Dl_info info{};
    // Asks the loader which file holds this very function. When the code is linked straight into a
    // program, that file is not libvxfrpcs.so and no folder is added.
    if (dladdr(reinterpret_cast<void*>(&ModuleSearchPath), &info) != 0 && info.dli_fname) {
        std::string library = info.dli_fname;
        size_t slash = library.rfind('/');
        // The search starts at the last slash, so a folder of that name does not count, while a
        // versioned file name with a suffix after ".so" does.
        if (slash != std::string::npos && library.find("libvxfrpcs.so", slash) != std::string::npos) {
            folders.push_back(library.substr(0, slash) + "/vxfrpcs");
        }
    }
    return folders;
}

// Empty means no usable path. "EHNTFW.DLL" becomes "ehntfw.so", so files in the folders must have
// lower-case names.
std::string NativePlatform::SharedObjectPath(const std::string& fileName) const {
    if (!IsPlainModuleName(fileName)) return {};
    std::string base = LowerCase(fileName);
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".dll") == 0) {
        base.resize(base.size() - 4);
    }
    // A set folder replaces the search path entirely. The path is returned unchecked: ModuleExists
    // tests it afterwards, and LoadLibrary leaves that to dlopen.
    if (!moduleFolder_.empty()) return moduleFolder_ + "/" + base + ".so";
    for (const std::string& folder : ModuleSearchPath()) {
        std::string path = folder + "/" + base + ".so";
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
    }
    return {};
}

bool NativePlatform::ModuleExists(const char* fileName) {
    if (!fileName) return false;
    std::string name = fileName;
    // Built-in modules come before files here and in LoadLibrary, so both settle on the same one.
    if (builtIn_.count(UpperCase(name))) return true;
    std::string path = SharedObjectPath(name);
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Failures are the codes 2, 8 and 11, all below 33, where real handles start; callers tell them
// apart by that bound.
Handle NativePlatform::LoadLibrary(const char* fileName) {
    if (!fileName) return 2;  // file not found
    std::string key = UpperCase(fileName);
    auto module = std::make_unique<LoadedModule>();
    module->name = key;
    if (auto found = builtIn_.find(key); found != builtIn_.end()) {
        module->lookup = found->second;
    } else {
        std::string path = SharedObjectPath(fileName);
        if (path.empty()) return 2;
        // RTLD_NOW makes an unresolved symbol fail here instead of at a later call. RTLD_LOCAL
        // keeps the module's symbols from being used to resolve those of others.
        module->sharedObject = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module->sharedObject) return 11;  // invalid executable
        // The one symbol a shared module must export, under this unmangled name; its other
        // procedures are reached through it.
        void* lookup = dlsym(module->sharedObject, "LookupProcedure");
        if (!lookup) {
            dlclose(module->sharedObject);
            return 11;
        }
        module->lookup = reinterpret_cast<ModuleLookup>(lookup);
    }
    Handle handle = NextFreeHandle(loaded_, nextModule_, 33);
    if (handle == 0) {
        if (module->sharedObject) dlclose(module->sharedObject);
        return 8;  // out of memory
    }
    module->references = 1;
    loaded_[handle] = std::move(module);
    return handle;
}

// A procedure from a shared object must not be called once FreeLibrary has unloaded it.
ProcAddress NativePlatform::GetProcAddress(Handle module, const char* procName) {
    auto found = loaded_.find(module);
    if (found == loaded_.end() || !procName || !found->second->lookup) return nullptr;
    return found->second->lookup(procName);
}

void NativePlatform::FreeLibrary(Handle module) {
    auto found = loaded_.find(module);
    if (found == loaded_.end()) return;
    if (--found->second->references > 0) return;
    if (found->second->sharedObject) dlclose(found->second->sharedObject);
    loaded_.erase(found);
}

// A native procedure is callable as it is; the instance is the procedure itself.
ProcAddress NativePlatform::MakeProcInstance(ProcAddress proc, Handle) { return proc; }
void NativePlatform::FreeProcInstance(ProcAddress) {}

bool NativePlatform::IsWindow(Handle window) {
    return windowHost && windowHost->IsWindow(window);
}

Handle NativePlatform::GetLastActivePopup(Handle window) {
    return windowHost ? windowHost->GetLastActivePopup(window) : window;
}

int16_t NativePlatform::MessageBox(Handle owner, const char* text, const char* caption,
                                   uint16_t style) {
    return windowHost ? windowHost->MessageBox(owner, text, caption, style) : 0;
}

int16_t NativePlatform::LoadString(Handle, uint16_t id, char* buffer, uint16_t size) {
    if (!buffer || size == 0) return 0;
    // Emptied first, so an unknown id leaves an empty string with the 0 result.
    buffer[0] = '\0';
    for (const LibraryString& entry : LibraryStrings()) {
        if (entry.id != id) continue;
        // Keeps a byte for the terminator. A size of 5 cuts "Transfer" to "Tran" and returns 4.
        size_t length = std::min<size_t>(std::strlen(entry.text), size - 1u);
        std::memcpy(buffer, entry.text, length);
        buffer[length] = '\0';
        return static_cast<int16_t>(length);
    }
    return 0;
}

uint32_t NativePlatform::GetTickCount() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast wraps after about 49.7 days; unsigned subtraction of two ticks still gives the
    // right interval across one wrap.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void NativePlatform::RegisterModule(const std::string& fileName, ModuleLookup lookup) {
    // A second registration replaces the first, but modules already loaded keep the lookup they
    // copied.
    builtIn_[UpperCase(fileName)] = lookup;
}

void NativePlatform::UnregisterModule(const std::string& fileName) {
    builtIn_.erase(UpperCase(fileName));
}

void NativePlatform::SetModuleFolder(const std::string& folder) { moduleFolder_ = folder; }

NativePlatform& TheNativePlatform() {
    static NativePlatform* native = new NativePlatform();  // lives until the process ends
    return *native;
}

namespace {
Platform* installedPlatform = nullptr;
}

Platform& CurrentPlatform() {
    return installedPlatform ? *installedPlatform : TheNativePlatform();
}

void InstallPlatform(Platform* platform) { installedPlatform = platform; }

void InstallWindowHost(HostServices* host) { windowHost = host; }

// Goes to the native platform even while another is installed. The 64-character limit is the one
// IsPlainModuleName sets for files.
bool RegisterModule(const char* fileName, ModuleLookup lookup) {
    if (!fileName || !*fileName || std::strlen(fileName) > 64 || !lookup) return false;
    TheNativePlatform().RegisterModule(fileName, lookup);
    return true;
}

void UnregisterModule(const char* fileName) {
    if (fileName) TheNativePlatform().UnregisterModule(fileName);
}

// Null or empty brings back the search path.
void SetModuleFolder(const char* folder) {
    TheNativePlatform().SetModuleFolder(folder ? folder : "");
}

}  // namespace vxfrpcs
