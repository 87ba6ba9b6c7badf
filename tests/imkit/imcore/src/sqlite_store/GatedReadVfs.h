// The process's default SQLite file system with a gate on reading: while
// the gate is shut, every read of a file whose name holds `nameHas`, on any
// thread but the one that made the gate, waits until `open()` (a message
// store's load held back, so that a test can see what happens while it
// runs). Files opened before it stay on the real file system. In place
// while the object lives, which opens the gate as it goes; one at a time.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace sqlitetest {

class GatedReadVfs {
 public:
  explicit GatedReadVfs(std::string nameHas) {
    State& s = state();
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.nameHas = std::move(nameHas);
      s.shut = true;
      s.waiting = 0;
      s.held = 0;
      s.owner = std::this_thread::get_id();
    }
    s.real = sqlite3_vfs_find(nullptr);
    s.vfs = *s.real;
    s.vfs.pNext = nullptr;
    s.vfs.zName = "gated-read";
    s.vfs.szOsFile = static_cast<int>(sizeof(File)) + s.real->szOsFile;
    s.vfs.xOpen = &Open;
    sqlite3_vfs_register(&s.vfs, 1);
  }
  ~GatedReadVfs() {
    open();
    State& s = state();
    sqlite3_vfs_unregister(&s.vfs);
    sqlite3_vfs_register(s.real, 1);
  }
  GatedReadVfs(const GatedReadVfs&) = delete;
  GatedReadVfs& operator=(const GatedReadVfs&) = delete;

  void open() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.shut = false;
    s.changed.notify_all();
  }
  // Readers waiting at the gate now.
  int waiting() const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.waiting;
  }
  // Reads that waited at the gate so far.
  int held() const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.held;
  }

 private:
  struct File {
    sqlite3_file pub;
    sqlite3_file* real;
    bool gated;
  };
  struct State {
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    std::mutex mutex;
    std::condition_variable changed;
    std::string nameHas;
    bool shut = false;
    int waiting = 0;
    int held = 0;
    std::thread::id owner;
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
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      f->gated = name != nullptr && std::strstr(name, s.nameHas.c_str()) != nullptr;
    }
    const int rc = s.real->xOpen(s.real, name, f->real, flags, outFlags);
    if (f->real->pMethods != nullptr) f->pub.pMethods = &methods();
    return rc;
  }
  static int Read(sqlite3_file* file, void* buf, int n, sqlite3_int64 at) {
    File* f = reinterpret_cast<File*>(file);
    if (f->gated) {
      State& s = state();
      std::unique_lock<std::mutex> lock(s.mutex);
      if (s.shut && std::this_thread::get_id() != s.owner) {
        ++s.waiting;
        ++s.held;
        s.changed.wait(lock, [&] { return !s.shut; });
        --s.waiting;
      }
    }
    return real(file)->pMethods->xRead(real(file), buf, n, at);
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
        &Read,
        [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
          return real(f)->pMethods->xWrite(real(f), buf, n, at);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
        [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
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
