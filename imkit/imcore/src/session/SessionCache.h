// SessionCache: the signed-in user's conversations by (type, sid), and the
// time line that orders them by activity time, newest first. The message
// manager owns one. One mutex guards the map and the time line.
//
// The time line is rebuilt only by UpdateTimeLine and Remove: a session
// added by Add or GetOrCreate is found by Find at once but appears in Count
// and GetByIndex only after the next rebuild.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace imcore {

class SessionNode;

class SessionCache {
 public:
  using NodePtr = std::shared_ptr<SessionNode>;

  explicit SessionCache(std::string owner);
  ~SessionCache();
  SessionCache(const SessionCache&) = delete;
  SessionCache& operator=(const SessionCache&) = delete;

  // Sessions on the time line.
  size_t Count() const;
  NodePtr GetByIndex(size_t index) const;
  NodePtr Find(int type, const std::string& sid) const;
  // The stored node, or a new one (owner, type, sid) inserted into the map.
  NodePtr GetOrCreate(int type, const std::string& sid);
  // False (and nothing stored) when the key is already present.
  bool Add(const NodePtr& node);
  // Erases the key when present, then rebuilds the time line.
  void Remove(int type, const std::string& sid);
  void UpdateTimeLine();

  const std::string& owner() const { return owner_; }

 private:
  struct Key {
    int type = 0;
    std::string sid;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const {
      return std::hash<std::string>()(key.sid) ^ static_cast<size_t>(key.type);
    }
  };

  void RebuildLocked();

  mutable std::mutex mutex_;
  std::unordered_map<Key, NodePtr, KeyHash> sessions_;
  std::vector<NodePtr> timeLine_;
  std::string owner_;
};

}  // namespace imcore
