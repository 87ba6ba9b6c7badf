/*
 * Implements the locked reads and writes of the friend cache tables. Each method changes one table
 * only, so a membership kept both by group and by friend takes a call on each, and other threads
 * may see the state in between. std::mutex is not recursive: a thread that still holds a
 * LockedEntry must not call a method of the same table.
 */
#include "imkit/imcore/src/friendship_proxy/FriendCacheTables.h"

namespace imcore {

// The caller must already hold mutex_. The stored profile is replaced whole, not merged, so the
// last of several with one identifier wins.
void FriendProfileTable::PutLocked(const FriendProfile& profile) {
  if (profile.identifier.empty()) return;
  map_[profile.identifier] = profile;
}

void FriendProfileTable::PutProfile(const FriendProfile& profile) {
  std::lock_guard<std::mutex> lock(mutex_);
  PutLocked(profile);
}

void FriendProfileTable::PutProfiles(const std::vector<FriendProfile>& profiles) {
  // One lock covers the batch, so no reader sees half of it.
  std::lock_guard<std::mutex> lock(mutex_);
  for (const FriendProfile& profile : profiles) PutLocked(profile);
}

FriendProfile FriendProfileTable::GetProfile(const std::string& identifier) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = map_.find(identifier);
  return it == map_.end() ? FriendProfile() : it->second;
}

std::vector<FriendProfile> FriendProfileTable::GetProfiles(
    const std::vector<std::string>& identifiers) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<FriendProfile> found;
  // Absent entries leave no gap: asking for a, b, a without b gives a, a, so results cannot be
  // matched to the request by position.
  for (const std::string& identifier : identifiers) {
    auto it = map_.find(identifier);
    if (it != map_.end()) found.push_back(it->second);
  }
  return found;
}

std::vector<FriendProfile> FriendProfileTable::GetAllProfiles() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<FriendProfile> all;
  for (const auto& [identifier, profile] : map_) all.push_back(profile);
  return all;
}

std::vector<std::string> FriendProfileTable::GetAllIdentifiers() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> all;
  for (const auto& [identifier, profile] : map_) all.push_back(identifier);
  return all;
}

void FriendGroupTable::PutGroup(const FriendGroupEntry& entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces the member set as well; AddGroupMember is the one that keeps it.
  map_[entry.name] = entry;
}

FriendGroupEntry FriendGroupTable::GetGroup(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = map_.find(name);
  return it == map_.end() ? FriendGroupEntry() : it->second;
}

std::vector<FriendGroupEntry> FriendGroupTable::GetGroups(const std::vector<std::string>& names) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<FriendGroupEntry> found;
  for (const std::string& name : names) {
    auto it = map_.find(name);
    if (it != map_.end()) found.push_back(it->second);
  }
  return found;
}

bool FriendGroupTable::AddGroupMember(const std::string& name, const std::string& identifier) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = map_.find(name);
  const bool existed = it != map_.end();
  // The entry is built with its name, which map_[name] alone would leave empty.
  if (!existed) it = map_.emplace(name, FriendGroupEntry{name, {}}).first;
  it->second.members.insert(identifier);
  // Tells whether the group was there, not whether the member was new.
  return existed;
}

void FriendGroupTable::RemoveGroupMember(const std::string& name, const std::string& identifier) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (name.empty()) {
    // Groups left without members stay in the table.
    for (auto& [unused, entry] : map_) entry.members.erase(identifier);
    return;
  }
  // A name without a group gets an entry with an empty name, as filed.
  map_[name].members.erase(identifier);
}

void FriendGroupTable::EraseGroups(const std::vector<std::string>& names) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::string& name : names) map_.erase(name);
}

std::vector<FriendGroupEntry> FriendGroupTable::GetAllGroups() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<FriendGroupEntry> all;
  for (const auto& [name, entry] : map_) all.push_back(entry);
  return all;
}

std::set<std::string> FriendGroupIndex::GetFriendGroups(const std::string& identifier) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = map_.find(identifier);
  return it == map_.end() ? std::set<std::string>() : it->second;
}

bool FriendGroupIndex::AddFriendGroup(const std::string& identifier, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = map_.find(identifier);
  const bool existed = it != map_.end();
  if (!existed) it = map_.emplace(identifier, std::set<std::string>()).first;
  it->second.insert(name);
  // A set emptied by RemoveFriendGroup still counts as existing, so the next addition returns
  // true.
  return existed;
}

void FriendGroupIndex::RemoveFriendGroup(const std::string& identifier, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (identifier.empty()) {
    for (auto& [unused, names] : map_) names.erase(name);
    return;
  }
  // The set stays filed even when empty: FindFriendGroups then yields a valid entry, while
  // GetFriendGroups returns the same empty set as for an absent friend.
  map_[identifier].erase(name);
}

}  // namespace imcore
