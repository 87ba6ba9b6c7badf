// The process's default SQLite file system made slow to flush, as a disk
// kept busy by other writers is: every sync of a file waits `delay` before
// it goes through to the real file system. In place while the object lives;
// one at a time.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace sqlitetest {

class SlowFlushVfs {
 public:
  explicit SlowFlushVfs(std::chrono::milliseconds delay) {
    State& s = state();
    s.real = sqlite3_vfs_find(nullptr);
    s.delay = delay;
    s.flushes = 0;
    s.vfs = *s.real;
    s.vfs.pNext = nullptr;
    s.vfs.zName = "slow-flush";
    s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
    s.vfs.xOpen = &Open;
    sqlite3_vfs_register(&s.vfs, 1);
  }
  ~SlowFlushVfs() {
    State& s = state();
    // A file still open through it syncs at once from now on.
    s.delay = std::chrono::milliseconds(0);
    sqlite3_vfs_unregister(&s.vfs);
    sqlite3_vfs_register(s.real, 1);
  }
  SlowFlushVfs(const SlowFlushVfs&) = delete;
  SlowFlushVfs& operator=(const SlowFlushVfs&) = delete;

  // The syncs made through it so far.
  int flushes() const { return state().flushes.load(); }

 private:
  // The file handed to SQLite, with the real one right behind it.
  struct File {
    sqlite3_file pub;
    sqlite3_file* real;
  };
  struct State {
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    std::atomic<std::chrono::milliseconds> delay{std::chrono::milliseconds(0)};
    std::atomic<int> flushes{0};
  };
  static State& state() {
    static State s;
    return s;
  }
  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    State& s = state();
    File* f = reinterpret_cast<File*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->pub.pMethods = nullptr;
    const int rc = s.real->xOpen(s.real, name, f->real, flags, outFlags);
    if (f->real->pMethods != nullptr) f->pub.pMethods = &methods();
    return rc;
  }
  static int Sync(sqlite3_file* f, int flags) {
    State& s = state();
    ++s.flushes;
    std::this_thread::sleep_for(s.delay.load());
    return real(f)->pMethods->xSync(real(f), flags);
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
        [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), buf, n, at); },
        [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
          return real(f)->pMethods->xWrite(real(f), buf, n, at);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
        &Sync,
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
