// A disk that fills up under SQLite: while the disk is full, every write and
// flush of a database opened through it fails as a full disk fails them
// (SQLITE_FULL); reads and the shared-memory index still work. It lasts for
// the process, as a worker may close its connection after its test ended.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace persist_test {

// A thin layer registered with SQLite under the name "full-disk" that hands file work on to the
// default one. The single full_ flag covers all files opened through it, and each write or sync
// asks it anew, so a test can fill or free the disk while a connection is open.
class FullDisk {
public:
    static FullDisk& get() {
        // Created once, on first use, and not deleted, because SQLite keeps pointers to vfs_ and
        // methods_; for the same reason the object must stay at its address.
        static FullDisk* disk = new FullDisk();
        return *disk;
    }

    // The address that opens `file` through this disk.
    static std::string path(const std::filesystem::path& file) {
        get();
        // The layer must be registered by now, since SQLite refuses to open a database that names
        // an unknown vfs. The name is read only where the path is treated as a URI.
        return "file:" + file.string() + "?vfs=full-disk";
    }

    void fill() { full_ = true; }
    void free() { full_ = false; }

private:
    FullDisk() {
        base_ = sqlite3_vfs_find(nullptr);
        if (base_ == nullptr) throw std::runtime_error("no default SQLite file layer");
        // Starting from a copy keeps the default layer's entries for what is not replaced below,
        // such as deleting files or telling the time.
        vfs_ = *base_;
        vfs_.zName = "full-disk";
        // SQLite allocates szOsFile bytes for each file. The block holds a File and, right behind
        // it, the default layer's own file object.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FullDisk::open;
        methods_ = {};
        // The 0 keeps the default layer as the default, so only databases that ask for this one by
        // name are affected.
        if (sqlite3_vfs_register(&vfs_, 0) != SQLITE_OK) throw std::runtime_error("cannot register the full disk");
    }

    // base must stay the first member: SQLite passes a pointer to it, and self() casts that back
    // to File. real points into the same block and is not freed separately.
    struct File {
        sqlite3_file base;
        FullDisk* disk;
        sqlite3_file* real;
    };

    static File& self(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }
    static sqlite3_file* real(sqlite3_file* file) { return self(file).real; }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
        auto* disk = static_cast<FullDisk*>(vfs->pAppData);
        File& wrapped = self(file);
        wrapped.disk = disk;
        wrapped.real = reinterpret_cast<sqlite3_file*>(&wrapped + 1);
        // SQLite calls xClose only when pMethods is set, so it stays null until there is a real
        // file to close.
        wrapped.base.pMethods = nullptr;
        const int rc = disk->base_->xOpen(disk->base_, name, wrapped.real, flags, out_flags);
        // The inner pMethods decides here, not rc, because an open may fail and still leave a file
        // that needs closing.
        if (wrapped.real->pMethods == nullptr) return rc;
        disk->wrap_methods(wrapped.real->pMethods);
        wrapped.base.pMethods = &disk->methods_;
        return rc;
    }

    // The real file's methods, with the writes and growth going through
    // the full check; made once from the first file opened.
    void wrap_methods(const sqlite3_io_methods* inner) {
        // A copied table has a version of at least 1, so 0 means not yet made. Later files share
        // the table, yet each call goes through that file's own pMethods.
        if (methods_.iVersion != 0) return;
        methods_ = *inner;
        methods_.xClose = [](sqlite3_file* f) {
            const int rc = real(f)->pMethods->xClose(real(f));
            f->pMethods = nullptr;
            return rc;
        };
        methods_.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            return real(f)->pMethods->xRead(real(f), data, amount, offset);
        };
        methods_.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
            // Refused before the real file is touched, so this layer leaves no half-written page.
            if (self(f).disk->full_) return SQLITE_FULL;
            return real(f)->pMethods->xWrite(real(f), data, amount, offset);
        };
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        methods_.xSync = [](sqlite3_file* f, int flags) {
            // Lets a commit fail even when its writes got through before the disk filled up.
            if (self(f).disk->full_) return SQLITE_FULL;
            return real(f)->pMethods->xSync(real(f), flags);
        };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        methods_.xLock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); };
        methods_.xUnlock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        methods_.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
        };
        methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        };
        methods_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        methods_.xShmUnmap = [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); };
        // Mapped pages would bypass the write check.
        methods_.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** out) {
            *out = nullptr;
            return SQLITE_OK;
        };
        // xFetch answers success with a null page, which sends SQLite to xRead, so there is never
        // a page to give back.
        methods_.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
    }

    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    // Atomic because a test may change it while a worker thread is writing.
    std::atomic<bool> full_{false};
};

}  // namespace persist_test
