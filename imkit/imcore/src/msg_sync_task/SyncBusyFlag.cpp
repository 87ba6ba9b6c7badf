#include "imkit/imcore/src/msg_sync_task/SyncBusyFlag.h"

#include <mutex>

namespace imcore {

namespace {

struct Hold {
  std::mutex mutex;
  uint64_t number = 0;  // 0: free
  uint64_t last = 0;
  std::string holder;
};

Hold& TheHold() {
  // Never destroyed: syncs end on the IM core's queues, which may still run
  // while the process exits.
  static Hold* hold = new Hold();
  return *hold;
}

}  // namespace

uint64_t SyncBusyFlag::TryAcquire(const std::string& identifier) {
  Hold& hold = TheHold();
  std::lock_guard<std::mutex> lock(hold.mutex);
  if (hold.number != 0) return 0;
  hold.number = ++hold.last;
  hold.holder = identifier;
  return hold.number;
}

void SyncBusyFlag::Release(uint64_t number) {
  Hold& hold = TheHold();
  std::lock_guard<std::mutex> lock(hold.mutex);
  if (number == 0 || hold.number != number) return;
  hold.number = 0;
  hold.holder.clear();
}

void SyncBusyFlag::ReleaseFor(const std::string& identifier) {
  Hold& hold = TheHold();
  std::lock_guard<std::mutex> lock(hold.mutex);
  if (hold.number == 0 || hold.holder != identifier) return;
  hold.number = 0;
  hold.holder.clear();
}

bool SyncBusyFlag::IsBusy() {
  Hold& hold = TheHold();
  std::lock_guard<std::mutex> lock(hold.mutex);
  return hold.number != 0;
}

}  // namespace imcore
