// The process's default SQLite file system made slow to flush, as a disk
// kept busy by other writers is: every sync of a file waits `delay` before
// it goes through to the real file system. In place while the object lives;
// one at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/imkit/imcore/src/sqlite_store/WrappedVfs.h"

namespace sqlitetest {

class SlowFlushVfs {
 public:
  explicit SlowFlushVfs(std::chrono::milliseconds delay) {
    state().delay = delay;
    state().flushes = 0;
    WrappedVfs<SlowFlushVfs>::Install();
  }
  ~SlowFlushVfs() {
    // A file still open through it syncs at once from now on.
    state().delay = std::chrono::milliseconds(0);
    WrappedVfs<SlowFlushVfs>::Remove();
  }
  SlowFlushVfs(const SlowFlushVfs&) = delete;
  SlowFlushVfs& operator=(const SlowFlushVfs&) = delete;

  // The syncs made through it so far.
  int flushes() const { return state().flushes.load(); }

  // The wrapper's hooks: every file's syncs wait.
  static constexpr const char* kName = "slow-flush";
  static bool Watches(const char*) { return true; }
  static void BeforeRead() {}
  static int BeforeWrite(int) { return SQLITE_OK; }
  static void BeforeSync() {
    ++state().flushes;
    std::this_thread::sleep_for(state().delay.load());
  }

 private:
  struct State {
    std::atomic<std::chrono::milliseconds> delay{std::chrono::milliseconds(0)};
    std::atomic<int> flushes{0};
  };
  static State& state() {
    static State s;
    return s;
  }
};

}  // namespace sqlitetest
