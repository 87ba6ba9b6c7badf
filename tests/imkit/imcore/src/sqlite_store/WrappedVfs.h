// A file system in front of the process's default SQLite one, for the
// tests' slow or held stores: every file is the real one behind a small
// head, and every file method goes through to it, reads and syncs after a
// hook of their own. `Hooks` names the wrapper (`kName`) and gives
// `Watches(name)` (whether a file's reads, writes and syncs meet the
// hooks), `BeforeRead()` and `BeforeSync()`, called on the calling thread
// just before a watched file's read or sync goes through, and
// `BeforeWrite(bytes)`, whose answer other than SQLITE_OK is the write's
// instead of writing. One wrapper of a kind
// at a time: Install() puts it in front, Remove() takes it away again.
#pragma once

#include <sqlite3.h>

namespace sqlitetest {

template <class Hooks>
class WrappedVfs {
 public:
  static void Install() {
    State& s = state();
    s.real = sqlite3_vfs_find(nullptr);
    s.vfs = *s.real;
    s.vfs.pNext = nullptr;
    s.vfs.zName = Hooks::kName;
    s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
    s.vfs.xOpen = &Open;
    sqlite3_vfs_register(&s.vfs, 1);
  }
  static void Remove() {
    State& s = state();
    sqlite3_vfs_unregister(&s.vfs);
    sqlite3_vfs_register(s.real, 1);
  }

 private:
  // The file handed to SQLite, with the real one right behind it.
  struct File {
    sqlite3_file pub;
    sqlite3_file* real;
    bool watched;
  };
  struct State {
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
  };
  static State& state() {
    static State s;
    return s;
  }
  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  static bool watched(sqlite3_file* f) { return reinterpret_cast<File*>(f)->watched; }

  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    State& s = state();
    File* f = reinterpret_cast<File*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->pub.pMethods = nullptr;
    f->watched = Hooks::Watches(name);
    const int rc = s.real->xOpen(s.real, name, f->real, flags, outFlags);
    if (f->real->pMethods != nullptr) f->pub.pMethods = &methods();
    return rc;
  }
  static const sqlite3_io_methods& methods() {
    static const sqlite3_io_methods m = {
        3,
        [](sqlite3_file* f) {
          sqlite3_file* r = real(f);
          const int rc = r->pMethods->xClose(r);
          f->pMethods = nullptr;
          return rc;
        },
        [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
          if (watched(f)) Hooks::BeforeRead();
          return real(f)->pMethods->xRead(real(f), buf, n, at);
        },
        [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
          if (watched(f)) {
            const int refused = Hooks::BeforeWrite(n);
            if (refused != SQLITE_OK) return refused;
          }
          return real(f)->pMethods->xWrite(real(f), buf, n, at);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
        [](sqlite3_file* f, int flags) {
          if (watched(f)) Hooks::BeforeSync();
          return real(f)->pMethods->xSync(real(f), flags);
        },
        [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
        [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
        [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
        [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
          return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); },
        [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
        [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
        [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return real(f)->pMethods->xFetch(real(f), at, n, out); },
        [](sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); },
    };
    return m;
  }
};

}  // namespace sqlitetest
