// SessionCache: the signed-in user's conversations by (type, sid), and the
// time line that orders them by activity time, newest first. The message
// manager owns one. One mutex guards the map and the time line.
//
// The time line changes only in UpdateTimeLine and Remove: a session added
// by Add or GetOrCreate is found by Find at once but appears in Count and
// GetByIndex only after the next update, and a session whose activity time
// changed keeps its place until then. The time line is an ordered index
// beside the map: each session tells the cache when its activity time
// changes, and an update moves those sessions alone, which orders the line
// as a full sort by activity time would. Of sessions of equal time the one
// that took its place last stands first. A session is on one cache's time
// line at a time.
//
// The index keeps the line in blocks of a few hundred places, and each
// session's slot remembers where its place lies, so that a move costs about
// the same whatever the number of conversations (see the source).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace imcore {

class SessionMoves;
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

  struct TimeLine;

  // Makes the node this cache's: it tells of its moves and waits for its
  // place.
  void AdoptLocked(const NodePtr& node);
  // Moves the sessions that told of a change (and places new ones).
  void MoveToldLocked();
  void UnplaceLocked(SessionNode& node);

  mutable std::mutex mutex_;
  std::unordered_map<Key, NodePtr, KeyHash> sessions_;
  std::unique_ptr<TimeLine> timeLine_;
  std::shared_ptr<SessionMoves> moves_;
  std::vector<std::weak_ptr<SessionNode>> told_;  // the last news taken, its room kept
  uint64_t nextStamp_ = 0;
  std::string owner_;
};

}  // namespace imcore
