// fault_vfs.cpp - a pass-through SQLite VFS whose nth xWrite fails.
#include "registry/fault_vfs.h"

#include "registry/storage_faults.h"

#include <atomic>
#include <sqlite3.h>

namespace wce::registry
{

namespace
{

std::atomic<int> writesUntilFailure{0};

struct FaultFile {
    sqlite3_file base;
    sqlite3_file *real; // follows this struct in the same allocation
};

sqlite3_file *Real(sqlite3_file *file)
{
    return reinterpret_cast<FaultFile *>(file)->real;
}

bool ThisWriteFails()
{
    int left = writesUntilFailure.load();
    while (left > 0) {
        if (writesUntilFailure.compare_exchange_weak(left, left - 1))
            return left == 1;
    }
    return false;
}

int Close(sqlite3_file *f)
{
    sqlite3_file *real = Real(f);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    if (ThisWriteFails())
        return SQLITE_IOERR_WRITE;
    return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file *f, sqlite3_int64 size)
{
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file *f, int flags)
{
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file *f, int level)
{
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file *f, int level)
{
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file *f, int *out)
{
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file *f, int op, void *arg)
{
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file *f)
{
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file *f)
{
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file *f, int page, int pageSize, int extend, void volatile **out)
{
    return Real(f)->pMethods->xShmMap(Real(f), page, pageSize, extend, out);
}
int ShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file *f)
{
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file *f, sqlite3_int64 offset, void *p)
{
    return Real(f)->pMethods->xUnfetch(Real(f), offset, p);
}

const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

sqlite3_vfs *Base(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

int Open(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    FaultFile *fault = reinterpret_cast<FaultFile *>(file);
    fault->real = reinterpret_cast<sqlite3_file *>(fault + 1);
    fault->base.pMethods = nullptr;
    int rc = Base(vfs)->xOpen(Base(vfs), name, fault->real, flags, outFlags);
    if (fault->real->pMethods)
        fault->base.pMethods = &kMethods;
    return rc;
}

sqlite3_vfs *Register()
{
    static sqlite3_vfs vfs;
    sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
    if (!base)
        return nullptr;
    vfs = *base;
    // The system-call overrides of version 3 are for SQLite's own tests.
    vfs.iVersion = base->iVersion < 2 ? base->iVersion : 2;
    vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + base->szOsFile;
    vfs.zName = "ferrowyn-faults";
    vfs.pAppData = base;
    vfs.pNext = nullptr;
    vfs.xOpen = Open;
    // The other calls take the base VFS's own object.
    vfs.xDelete = [](sqlite3_vfs *v, const char *n, int s) {
        return Base(v)->xDelete(Base(v), n, s);
    };
    vfs.xAccess = [](sqlite3_vfs *v, const char *n, int f, int *r) {
        return Base(v)->xAccess(Base(v), n, f, r);
    };
    vfs.xFullPathname = [](sqlite3_vfs *v, const char *n, int c, char *o) {
        return Base(v)->xFullPathname(Base(v), n, c, o);
    };
    vfs.xDlOpen = [](sqlite3_vfs *v, const char *n) { return Base(v)->xDlOpen(Base(v), n); };
    vfs.xDlError = [](sqlite3_vfs *v, int n, char *m) { Base(v)->xDlError(Base(v), n, m); };
    vfs.xDlSym = [](sqlite3_vfs *v, void *h, const char *s) {
        return Base(v)->xDlSym(Base(v), h, s);
    };
    vfs.xDlClose = [](sqlite3_vfs *v, void *h) { Base(v)->xDlClose(Base(v), h); };
    vfs.xRandomness = [](sqlite3_vfs *v, int n, char *o) {
        return Base(v)->xRandomness(Base(v), n, o);
    };
    vfs.xSleep = [](sqlite3_vfs *v, int us) { return Base(v)->xSleep(Base(v), us); };
    vfs.xCurrentTime = [](sqlite3_vfs *v, double *t) { return Base(v)->xCurrentTime(Base(v), t); };
    vfs.xGetLastError = [](sqlite3_vfs *v, int n, char *m) {
        return Base(v)->xGetLastError(Base(v), n, m);
    };
    if (base->iVersion >= 2 && base->xCurrentTimeInt64)
        vfs.xCurrentTimeInt64 = [](sqlite3_vfs *v, sqlite3_int64 *t) {
            return Base(v)->xCurrentTimeInt64(Base(v), t);
        };
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK)
        return nullptr;
    return &vfs;
}

} // namespace

const char *FaultVfsName()
{
    static sqlite3_vfs *vfs = Register();
    return vfs ? vfs->zName : nullptr;
}

void FailStorageAtWrite(int n)
{
    writesUntilFailure.store(n > 0 ? n : 0);
}

} // namespace wce::registry
