// BQImageArrayMgr: the picture lists of the signed-in account, one per
// conversation (a peer's identifier or a group id), that the paging
// picture viewer opens on. One conversation is current at a time; its list
// is kept in the user defaults under "BQImage<login uid>-V-<identifier>",
// oldest picture first. Process-wide; main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

class BQImageArrayModel;

inline constexpr const char* kImageArrayKeyFormat = "BQImage%s-V-%s";

class BQImageArrayMgr {
 public:
  using List = std::vector<std::shared_ptr<BQImageArrayModel>>;

  static BQImageArrayMgr& sharedInstance();
  static void resetForTesting();

  // Makes the conversation current and loads its stored list.
  void setUser(const std::string& identifier);
  const std::string& user() const { return user_; }
  const List& array() const { return array_; }
  // Ignored when a picture of the same imageId is listed; otherwise
  // appended, the list ordered by time and stored.
  void add(const std::shared_ptr<BQImageArrayModel>& model);
  void remove(const std::string& imageId);
  void removeAll();

 private:
  std::string storageKey() const;
  void store() const;

  std::string user_;
  List array_;
};
