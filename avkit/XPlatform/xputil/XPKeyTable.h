// XPKeyTable: the table behind the xp thread-local values. Each unsigned
// 32-bit xp key gets a POSIX key the first time a value is stored under it;
// entries are kept sorted by xp key and found by bisection under one xp
// mutex, which is released before the thread-local call itself.
//
// The process's table (1024 entries) is made once and never destroyed:
// task threads that are never joined may read their keys while the
// process's statics are destroyed. Other tables (tests) delete their keys.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class XPKeyTable {
 public:
  explicit XPKeyTable(size_t capacity);
  ~XPKeyTable();
  XPKeyTable(const XPKeyTable&) = delete;
  XPKeyTable& operator=(const XPKeyTable&) = delete;

  // 0, or 12 (ENOMEM) when the table is full or no POSIX key can be made.
  int set(uint32_t key, const void* value);
  // Null for a key that was never set on this thread.
  void* get(uint32_t key) const;

  static XPKeyTable& process();
  static constexpr size_t kProcessCapacity = 1024;

 private:
  struct Entry {
    uint32_t key;
    pthread_key_t posixKey;
  };
  // Index of the first entry whose key is not below `key`. Mutex held.
  size_t lowerBound(uint32_t key) const;

  mutable pthread_mutex_t mutex_;
  std::vector<Entry> entries_;
  size_t capacity_;
};
