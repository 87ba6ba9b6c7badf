// The process's default SQLite file system on a disk that fills: the files
// whose names hold `watched` may grow by `room` more bytes, and a write
// past them fails with SQLITE_FULL, as SQLite answers a full disk; room()
// gives the disk room again (unlimited). In place while the object lives;
// one at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/imkit/imcore/src/sqlite_store/WrappedVfs.h"

namespace sqlitetest {

class FillingVfs {
 public:
  FillingVfs(std::string watched, int64_t room) {
    state().watched = std::move(watched);
    state().room = room;
    state().refused = 0;
    WrappedVfs<FillingVfs>::Install();
  }
  ~FillingVfs() {
    state().room = kUnlimited;
    WrappedVfs<FillingVfs>::Remove();
  }
  FillingVfs(const FillingVfs&) = delete;
  FillingVfs& operator=(const FillingVfs&) = delete;

  // The disk fills (no room at all) or has room again.
  void fill() { state().room = 0; }
  void room() { state().room = kUnlimited; }
  // The writes it refused so far.
  int refused() const { return state().refused.load(); }

  // The wrapper's hooks.
  static constexpr const char* kName = "filling";
  static bool Watches(const char* name) { return name != nullptr && std::strstr(name, state().watched.c_str()) != nullptr; }
  static void BeforeRead() {}
  static void BeforeSync() {}
  static int BeforeWrite(int bytes) {
    for (;;) {
      int64_t left = state().room.load();
      if (left == kUnlimited) return SQLITE_OK;
      if (left < bytes) {
        ++state().refused;
        return SQLITE_FULL;
      }
      if (state().room.compare_exchange_weak(left, left - bytes)) return SQLITE_OK;
    }
  }

 private:
  static constexpr int64_t kUnlimited = -1;
  struct State {
    std::string watched;
    std::atomic<int64_t> room{kUnlimited};
    std::atomic<int> refused{0};
  };
  static State& state() {
    static State s;
    return s;
  }
};

}  // namespace sqlitetest
