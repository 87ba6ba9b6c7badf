// FriendshipManager: the signed-in user's friendship manager, owned by the
// user object. Only its refresh flag is here yet: set, the user's cached
// friend list counts as stale and the next friend-list read refetches it.
// The relation commands, the friend list and its cache join it with the
// friendship subsystem.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace imcore {

class FriendshipManager {
 public:
  explicit FriendshipManager(std::string identifier);
  virtual ~FriendshipManager();
  FriendshipManager(const FriendshipManager&) = delete;
  FriendshipManager& operator=(const FriendshipManager&) = delete;

  // Marks the cached friend list stale (stores 1, nothing else).
  virtual void SetListStale();
  bool list_stale() const { return list_stale_.load() != 0; }
  // Forgets the friend-list paging position and the profiles gathered by a
  // paged fetch (none are kept yet).
  virtual void ClearCache();

  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
  // Starts set: nothing has been fetched yet.
  std::atomic<uint8_t> list_stale_{1};
};

}  // namespace imcore
