// BQImageArrayMgr: the picture list of one conversation of the signed-in
// account (a peer's identifier or a group id) that the paging picture
// viewer opens on. One conversation is current at a time. `array` is the
// viewer's list, oldest picture first; `saveArray` holds the same entries
// in the order they were added, and is what the user defaults keep under
// "BQImage<login uid>-V-<identifier>" (one dictionary per entry by property
// name), written and synchronised before a change returns. Process-wide;
// main thread.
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

  // Makes the conversation current and loads its stored list (none: an
  // empty list); `array` is then ordered by time.
  void setUser(const std::string& identifier);
  const std::string& user() const { return user_; }
  // The user-defaults key of the current list.
  const std::string& key() const { return key_; }
  const List& array() const { return array_; }
  const List& saveArray() const { return saveArray_; }
  // Ignored when a picture of the same imageId is listed; otherwise
  // appended to both lists, `array` ordered by time, and stored.
  void add(const std::shared_ptr<BQImageArrayModel>& model);
  // Takes the first entry of that imageId out of each list; stores only
  // when the stored list held one.
  void remove(const std::string& imageId);
  // Empties both lists and stores the empty list.
  void removeAll();

 private:
  void sortArray();
  void store() const;

  std::string user_;
  std::string key_;
  List array_;
  List saveArray_;
};
