#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"

#include <utility>

namespace imcore {

FriendshipManager::FriendshipManager(std::string identifier) : identifier_(std::move(identifier)) {}

FriendshipManager::~FriendshipManager() = default;

void FriendshipManager::SetListStale() { list_stale_.store(1); }

void FriendshipManager::ClearCache() {}

}  // namespace imcore
