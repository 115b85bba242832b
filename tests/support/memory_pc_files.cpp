// The test host's PC files, held in memory by name rather than on disk: tests seed and read
// `files` directly, refuse an open or a write by name, move a file object's position and give a
// read in pieces as a pipe does, and their transfers run step by step, never to the end after
// which the default services would put a written file in place.
#include <cstdlib>
#include <cstring>

#include "support/scripted_host.h"

namespace vxfrpcs::test {

// Keeps PC files in two maps: `fileObjects` takes a handle to its name, open flag and position,
// and `files` takes a name to the contents. A file object is created, named and then opened; reads
// and writes go through FindOpen(), so they fail for an unknown or closed handle, while size,
// load, seek and tell need only a known handle. Contents belong to the name and not to the handle,
// so they outlive close and destroy, and two handles with one name work on the same bytes.
ScriptedHost::FileObject* ScriptedHost::FindOpen(Handle file) {
    auto found = fileObjects.find(file);
    return found == fileObjects.end() || !found->second.open ? nullptr : &found->second;
}

// Zero is the failure value, and a refused creation uses up no handle.
Handle ScriptedHost::FileCreate(Handle) {
    if (fileCreateFails) return 0;
    Handle handle = nextHandle++;
    fileObjects[handle] = FileObject{};
    return handle;
}

// The name is looked up in `files` afresh on each call, so renaming an open object sends its later
// reads and writes to the other file. A null name is stored as an empty one, since a std::string
// cannot be assigned a null pointer.
void ScriptedHost::FileSetName(Handle file, const char* name) {
    if (auto found = fileObjects.find(file); found != fileObjects.end()) {
        found->second.name = name ? name : "";
    }
}

// Opens for writing, which creates the file or empties it. The refusal is tested first, so a file
// that may not be opened keeps its old contents.
uint16_t ScriptedHost::FileOpen(Handle file) {
    auto found = fileObjects.find(file);
    if (found == fileObjects.end() || unopenable.count(found->second.name)) return 0;
    found->second.open = true;
    found->second.writing = true;
    files[found->second.name].clear();
    return 1;
}

// The existence test uses count() and not files[...], which would create the missing file as an
// empty one. The position goes back to 0, so reopening the same handle reads from the start.
uint16_t ScriptedHost::FileOpenRead(Handle file) {
    auto found = fileObjects.find(file);
    if (found == fileObjects.end() || unopenable.count(found->second.name) ||
        !files.count(found->second.name)) {
        return 0;
    }
    found->second.open = true;
    found->second.writing = false;
    found->second.position = 0;
    return 1;
}

// Returns -1 when the file is not open, 0 at the end, and otherwise the bytes copied: with 10
// bytes of contents, position 8 and count 5, two bytes are left and 2 is returned.
int16_t ScriptedHost::FileRead(Handle file, void* buffer, int32_t count) {
    FileObject* object = FindOpen(file);
    if (object == nullptr) return -1;
    const std::string& contents = files[object->name];
    // The position may lie past the end after FileSeek(). Subtracting the smaller value keeps the
    // unsigned result from wrapping: size 10 and position 15 give 10 - 10 = 0.
    size_t available = contents.size() - std::min(contents.size(), object->position);
    size_t length = std::min<size_t>(available, static_cast<size_t>(std::max(count, 0)));
    // The result is an int16_t, so a longer read would come back negative and look like a failure.
    length = std::min<size_t>(length, 32767);
    // A piece size of 0 means no limit; any other makes the caller loop over short reads.
    if (readPiece != 0) length = std::min(length, readPiece);
    std::memcpy(buffer, contents.data() + object->position, length);
    object->position += length;
    return static_cast<int16_t>(length);
}

// Appends at the end whatever the position is, and does not move it. `unwritable` is tested on
// each write, so a file can open well and then refuse its data.
uint16_t ScriptedHost::FileWrite(Handle file, const void* data, int32_t length) {
    FileObject* object = FindOpen(file);
    if (object == nullptr || unwritable.count(object->name)) return 0;
    files[object->name].append(static_cast<const char*>(data),
                               static_cast<size_t>(std::max(length, 0)));
    return 1;
}

// The failures are the script's own: there is nothing more to tell.
void ScriptedHost::FileReportError(Handle) {}

// Gives 0 for an unknown handle, a missing file and an empty file alike. The file need not be
// open.
int32_t ScriptedHost::FileGetSize(Handle file) {
    auto found = fileObjects.find(file);
    if (found == fileObjects.end()) return 0;
    auto contents = files.find(found->second.name);
    return contents == files.end() ? 0 : static_cast<int32_t>(contents->second.size());
}

// Returns a malloc'ed copy of the whole file, one byte longer for the closing zero, and enters it
// in `liveBlocks`. Null stands for a missing file as well as for a refused allocation.
char* ScriptedHost::FileLoad(Handle file) {
    auto found = fileObjects.find(file);
    if (found == fileObjects.end() || !files.count(found->second.name)) return nullptr;
    const std::string& contents = files[found->second.name];
    // Asked only once the file is known to exist, so a missing file does not consult the fault
    // count.
    if (faults && !faults->Allow()) return nullptr;
    char* block = static_cast<char*>(std::malloc(contents.size() + 1));
    std::memcpy(block, contents.data(), contents.size());
    block[contents.size()] = '\0';
    liveBlocks.insert(block);
    return block;
}

void ScriptedHost::FileGetName(Handle file, char* buffer, uint16_t size) {
    auto found = fileObjects.find(file);
    std::string name = found == fileObjects.end() ? std::string() : found->second.name;
    // Must come before the subtraction below: with size 0, `size - 1u` would wrap to a huge
    // length.
    if (buffer == nullptr || size == 0) return;
    // One byte is kept for the closing zero: the name REPORT in a buffer of 5 is cut to REPO.
    size_t length = std::min<size_t>(name.size(), size - 1u);
    std::memcpy(buffer, name.data(), length);
    buffer[length] = '\0';
}

// A negative position becomes 0. One past the end is kept as given, and FileRead() then returns 0.
void ScriptedHost::FileSeek(Handle file, int32_t position) {
    if (auto found = fileObjects.find(file); found != fileObjects.end()) {
        found->second.position = static_cast<size_t>(std::max(position, 0));
    }
}

int32_t ScriptedHost::FileTell(Handle file) {
    auto found = fileObjects.find(file);
    return found == fileObjects.end() ? 0 : static_cast<int32_t>(found->second.position);
}

// Clears only the open flag: name and position stay, so the same handle can be opened again.
void ScriptedHost::FileClose(Handle file) {
    if (auto found = fileObjects.find(file); found != fileObjects.end()) found->second.open = false;
}

// Needs no close first; afterwards the handle counts as unknown in every call here.
void ScriptedHost::FileDestroy(Handle file) { fileObjects.erase(file); }

Handle ScriptedHost::FileServiceOpen(uint16_t, Handle) { return kFileService; }

}  // namespace vxfrpcs::test
