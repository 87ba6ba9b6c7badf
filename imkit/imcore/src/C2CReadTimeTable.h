// C2CReadTimeTable: per one-to-one peer, the time (seconds) of the newest
// message of that conversation the user has read. Owned by the message
// manager; every operation holds the table's mutex.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace imcore {

class C2CReadTimeTable {
 public:
  C2CReadTimeTable() = default;
  // A snapshot: a fresh mutex and a copy of the other table's map.
  C2CReadTimeTable(const C2CReadTimeTable& other);
  C2CReadTimeTable& operator=(const C2CReadTimeTable&) = delete;

  // The stored time; an absent peer is entered with 0 and 0 is returned.
  int64_t Get(const std::string& peer);
  // 0 erases the peer's entry; any other time is kept only when it is
  // larger than the stored one (absent counts as 0).
  void Update(const std::string& peer, int64_t time);
  void Clear();
  bool Contains(const std::string& peer) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, int64_t> times_;
};

}  // namespace imcore
