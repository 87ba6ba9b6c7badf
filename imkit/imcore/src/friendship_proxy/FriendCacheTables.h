// The friend cache's three tables, each one ordered map (keys in byte
// order) behind its own mutex: friends by identifier, friend groups by
// name, and each friend's group names. Every operation holds its table's
// lock for its whole run and never takes a second one; reads hand back
// copies. The Find operations hand out a locked accessor: the entry stays
// locked (and so as the table holds it) for as long as the accessor lives.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "imkit/imcore/src/FriendGroupEntry.h"
#include "imkit/imcore/src/friendship_manager/FriendProfile.h"

namespace imcore {

// An entry of a table with its table's lock held; empty (false) when the
// entry is absent, and then it holds no lock.
template <class V>
class LockedEntry {
 public:
  LockedEntry() = default;
  LockedEntry(std::unique_lock<std::mutex> lock, V* entry)
      : lock_(std::move(lock)), entry_(entry) {}
  explicit operator bool() const { return entry_ != nullptr; }
  V& operator*() const { return *entry_; }
  V* operator->() const { return entry_; }

 private:
  std::unique_lock<std::mutex> lock_;
  V* entry_ = nullptr;
};

template <class V>
class LockedMap {
 public:
  LockedEntry<V> Find(const std::string& key) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = map_.find(key);
    if (it == map_.end()) return {};
    return LockedEntry<V>(std::move(lock), &it->second);
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    map_.clear();
  }
  void Erase(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_.erase(key);
  }
  size_t Size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return map_.size();
  }

 protected:
  std::mutex mutex_;
  std::map<std::string, V> map_;
};

class FriendProfileTable : public LockedMap<FriendProfile> {
 public:
  // A profile without identifier is ignored.
  void PutProfile(const FriendProfile& profile);
  void PutProfiles(const std::vector<FriendProfile>& profiles);
  // An empty profile when absent.
  FriendProfile GetProfile(const std::string& identifier);
  // The entries present, in the order asked (twice asked, twice given).
  std::vector<FriendProfile> GetProfiles(const std::vector<std::string>& identifiers);
  LockedEntry<FriendProfile> FindProfile(const std::string& identifier) { return Find(identifier); }
  void ClearProfiles() { Clear(); }
  std::vector<FriendProfile> GetAllProfiles();
  std::vector<std::string> GetAllIdentifiers();

 private:
  void PutLocked(const FriendProfile& profile);
};

class FriendGroupTable : public LockedMap<FriendGroupEntry> {
 public:
  void PutGroup(const FriendGroupEntry& entry);
  // An entry with empty name and no members when absent.
  FriendGroupEntry GetGroup(const std::string& name);
  std::vector<FriendGroupEntry> GetGroups(const std::vector<std::string>& names);
  // Creates the group when absent; true when it existed.
  bool AddGroupMember(const std::string& name, const std::string& identifier);
  // An empty name removes the identifier from every group; a name without
  // a group files an empty entry under it.
  void RemoveGroupMember(const std::string& name, const std::string& identifier);
  LockedEntry<FriendGroupEntry> FindGroup(const std::string& name) { return Find(name); }
  void EraseGroups(const std::vector<std::string>& names);
  void ClearGroups() { Clear(); }
  std::vector<FriendGroupEntry> GetAllGroups();
};

class FriendGroupIndex : public LockedMap<std::set<std::string>> {
 public:
  std::set<std::string> GetFriendGroups(const std::string& identifier);
  LockedEntry<std::set<std::string>> FindFriendGroups(const std::string& identifier) {
    return Find(identifier);
  }
  // Creates the set when absent; true when it existed.
  bool AddFriendGroup(const std::string& identifier, const std::string& name);
  // An empty identifier removes the name from every set; an identifier
  // without a set gets an empty one.
  void RemoveFriendGroup(const std::string& identifier, const std::string& name);
  void ClearFriendGroups() { Clear(); }
};

}  // namespace imcore
