// The process's default SQLite file system with a gate on reading: while
// the gate is shut, every read of a file whose name holds `nameHas`, on any
// thread but the one that made the gate, waits until `open()` (a message
// store's load held back, so that a test can see what happens while it
// runs). Files opened before it stay on the real file system. In place
// while the object lives, which opens the gate as it goes; one at a time.
#pragma once

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "tests/imkit/imcore/src/sqlite_store/WrappedVfs.h"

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
    WrappedVfs<GatedReadVfs>::Install();
  }
  ~GatedReadVfs() {
    open();
    WrappedVfs<GatedReadVfs>::Remove();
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

  // The wrapper's hooks: the named files' reads wait at the gate.
  static constexpr const char* kName = "gated-read";
  static bool Watches(const char* name) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return name != nullptr && std::strstr(name, s.nameHas.c_str()) != nullptr;
  }
  static void BeforeRead() {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.shut || std::this_thread::get_id() == s.owner) return;
    ++s.waiting;
    ++s.held;
    s.changed.wait(lock, [&] { return !s.shut; });
    --s.waiting;
  }
  static int BeforeWrite(int) { return SQLITE_OK; }
  static void BeforeSync() {}

 private:
  struct State {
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
};

}  // namespace sqlitetest
