// The wrapping VFS, in the manner of SQLite's own test VFS: every method forwards to the real
// one after the fault counter has had its say.
#include "faults/sqlite_faults.h"

#include <sqlite3.h>

#include <cstring>
#include <new>

namespace vxfrpcs::test {
namespace {

// One counter serves every file opened through the wrapper, so the databases and their journals
// share a single numbering in call order.
SqliteFaults faults;
// Null until installation, which also makes it the mark that the wrapper is in place.
sqlite3_vfs* real = nullptr;
// SQLite keeps the pointer it is given at registration, so this needs static storage.
sqlite3_vfs wrapper;
sqlite3_io_methods methods;

// A file of the wrapper: our header, then the real VFS's file.
struct FaultyFile {
    // Must stay the first member: SQLite passes back a pointer to it, and Real() casts that
    // pointer to the whole struct.
    sqlite3_file base;
    // A separate sqlite3_malloc block owned by this header; Close, or an Open that fails, frees
    // it.
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<FaultyFile*>(file)->real; }

// Calls made while disarmed are neither counted nor recorded. With failAt 3 the first two calls
// pass, the third fails and the fourth, at count 4, passes again: one fault per arming, so
// SQLite's rollback after it meets a working disk. A failAt of 0 never matches, because the count
// is raised before the comparison.
bool Fails(const char* operation) {
    if (!faults.armed) return false;
    faults.operations.push_back(operation);
    if (++faults.count != faults.failAt) return false;
    faults.failed = operation;
    return true;
}

int Close(sqlite3_file* file) {
    // A close is never refused: SQLite could not do anything with the refusal but leak.
    int rc = Real(file)->pMethods ? Real(file)->pMethods->xClose(Real(file)) : SQLITE_OK;
    // The real xClose releases what the file holds but not its sqlite3_file block, which Open
    // allocated.
    sqlite3_free(Real(file));
    return rc;
}
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    if (Fails("read")) return SQLITE_IOERR_READ;
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}
int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    // Returned before the real write is tried, so the file keeps its old bytes and no partial
    // write occurs.
    if (Fails("write")) return SQLITE_FULL;
    return Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    if (Fails("truncate")) return SQLITE_IOERR_TRUNCATE;
    return Real(file)->pMethods->xTruncate(Real(file), size);
}
int Sync(sqlite3_file* file, int flags) {
    if (Fails("sync")) return SQLITE_IOERR_FSYNC;
    return Real(file)->pMethods->xSync(Real(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    if (Fails("size")) return SQLITE_IOERR_FSTAT;
    return Real(file)->pMethods->xFileSize(Real(file), size);
}
int Lock(sqlite3_file* file, int level) {
    // An I/O error rather than SQLITE_BUSY, so SQLite takes it for a broken disk and not for
    // another connection's lock.
    if (Fails("lock")) return SQLITE_IOERR_LOCK;
    return Real(file)->pMethods->xLock(Real(file), level);
}
// Forwarded without counting, so unlocks take no number in a sweep.
int Unlock(sqlite3_file* file, int level) { return Real(file)->pMethods->xUnlock(Real(file), level); }
int CheckReservedLock(sqlite3_file* file, int* out) {
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
    return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}
int SectorSize(sqlite3_file* file) { return Real(file)->pMethods->xSectorSize(Real(file)); }
int DeviceCharacteristics(sqlite3_file* file) {
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    if (Fails("shm map")) return SQLITE_IOERR_SHMMAP;
    return Real(file)->pMethods->xShmMap(Real(file), region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) { Real(file)->pMethods->xShmBarrier(Real(file)); }
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return Real(file)->pMethods->xFetch(Real(file), offset, amount, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return Real(file)->pMethods->xUnfetch(Real(file), offset, page);
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    FaultyFile* faulty = reinterpret_cast<FaultyFile*>(file);
    // Cleared before any early return: SQLite calls xClose after a failed open if the methods are
    // set, and Close would then follow a null real file.
    faulty->base.pMethods = nullptr;
    faulty->real = nullptr;
    if (Fails("open")) return SQLITE_CANTOPEN;
    faulty->real = static_cast<sqlite3_file*>(sqlite3_malloc(real->szOsFile));
    if (!faulty->real) return SQLITE_NOMEM;
    // Zeroed so that the methods read as null below if the real open fails before setting them.
    std::memset(faulty->real, 0, real->szOsFile);
    int rc = real->xOpen(real, name, faulty->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // A failed open leaves no file to close, but may have set its methods.
        if (faulty->real->pMethods) faulty->real->pMethods->xClose(faulty->real);
        sqlite3_free(faulty->real);
        faulty->real = nullptr;
        return rc;
    }
    // Version 3 of the methods, limited to what the real file offers.
    methods.iVersion = faulty->real->pMethods->iVersion;
    // Set only once the real file is open, since from here on SQLite will call Close for it.
    faulty->base.pMethods = &methods;
    return SQLITE_OK;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    if (Fails("delete")) return SQLITE_IOERR_DELETE;
    return real->xDelete(real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    if (Fails("access")) return SQLITE_IOERR_ACCESS;
    return real->xAccess(real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return real->xFullPathname(real, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return real->xDlOpen(real, name); }
void DlError(sqlite3_vfs*, int size, char* out) { real->xDlError(real, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return real->xDlSym(real, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) { real->xDlClose(real, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return real->xRandomness(real, size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return real->xSleep(real, microseconds); }
int CurrentTime(sqlite3_vfs*, double* out) { return real->xCurrentTime(real, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) { return real->xGetLastError(real, size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return real->xCurrentTimeInt64(real, out); }

}  // namespace

// Starts the numbering again from 1. Disarm leaves the list and count alone, so a caller can read
// them after the run.
void SqliteFaults::Arm(int failAtOperation) {
    armed = true;
    count = 0;
    failAt = failAtOperation;
    operations.clear();
    failed.clear();
}

SqliteFaults& InstallSqliteFaults() {
    // Without this guard a second call would find the wrapper as the default and make it forward
    // to itself without end.
    if (real == nullptr) {
        sqlite3_initialize();
        real = sqlite3_vfs_find(nullptr);
        // Filled by position, so the order must match SQLite's struct. Open replaces the leading 3
        // with the real file's version.
        methods = sqlite3_io_methods{3,         &Close,     &Read,       &Write,   &Truncate,
                                     &Sync,     &FileSize,  &Lock,       &Unlock,  &CheckReservedLock,
                                     &FileControl, &SectorSize, &DeviceCharacteristics,
                                     &ShmMap,   &ShmLock,   &ShmBarrier, &ShmUnmap, &Fetch,
                                     &Unfetch};
        // The copy carries over what is not replaced below, such as the longest path length.
        wrapper = *real;
        // Version 2 includes xCurrentTimeInt64 but keeps SQLite from using the copied system-call
        // methods of version 3.
        wrapper.iVersion = 2;
        // SQLite allocates this many bytes for each file it opens, enough for the header alone.
        wrapper.szOsFile = static_cast<int>(sizeof(FaultyFile));
        wrapper.zName = "vxfrpcs-faults";
        wrapper.pNext = nullptr;
        wrapper.xOpen = &Open;
        wrapper.xDelete = &Delete;
        wrapper.xAccess = &Access;
        wrapper.xFullPathname = &FullPathname;
        wrapper.xDlOpen = &DlOpen;
        wrapper.xDlError = &DlError;
        wrapper.xDlSym = &DlSym;
        wrapper.xDlClose = &DlClose;
        wrapper.xRandomness = &Randomness;
        wrapper.xSleep = &Sleep;
        wrapper.xCurrentTime = &CurrentTime;
        wrapper.xGetLastError = &GetLastError;
        wrapper.xCurrentTimeInt64 = &CurrentTimeInt64;
        // The 1 makes it the default. It comes last because connections may use the wrapper as
        // soon as it is registered.
        sqlite3_vfs_register(&wrapper, 1);
    }
    return faults;
}

}  // namespace vxfrpcs::test
