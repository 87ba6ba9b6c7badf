/*
 * Keeps read times that move only forward while an entry exists; Clear, or an Update with 0, is
 * what lets a peer start again from a lower time.
 */
#include "imkit/imcore/src/C2CReadTimeTable.h"

namespace imcore {

C2CReadTimeTable::C2CReadTimeTable(const C2CReadTimeTable& other) {
  std::lock_guard<std::mutex> lock(other.mutex_);
  times_ = other.times_;
}

int64_t C2CReadTimeTable::Get(const std::string& peer) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Because of the insertion, Contains answers true for this peer afterwards.
  return times_[peer];
}

void C2CReadTimeTable::Update(const std::string& peer, int64_t time) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (time == 0) {
    times_.erase(peer);
    return;
  }
  int64_t& stored = times_[peer];
  // With 100 stored, 90 changes nothing and 120 replaces it.
  if (time > stored) stored = time;
}

void C2CReadTimeTable::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  times_.clear();
}

bool C2CReadTimeTable::Contains(const std::string& peer) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return times_.count(peer) != 0;
}

}  // namespace imcore
