// MsgCache: the newest messages (at most 20) of one conversation in memory,
// newest first, so that a conversation's first page and every message just
// sent or received can be answered without the store. Each SessionNode owns
// one; the node's methods are its only callers. One mutex guards each
// cache for the whole of every operation.
//
// Group conversations are ordered by seq, then time, then rand (all
// descending). Other conversations by time, then rand, then seq; there an
// own message and an own copy of it with the same seq and rand whose time
// differs by at most 10 seconds are the same entry. That rule is not
// transitive, so the entries are kept in the exact order and "the same"
// own message is looked for among the neighbours within 10 seconds. Each
// entry keeps the key it was inserted under, so a node whose fields change
// in place cannot disturb the order.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace imcore {

class Msg;
class MsgNode;

inline constexpr size_t kMsgCacheCapacity = 20;

class MsgCache {
 public:
  using NodePtr = std::shared_ptr<MsgNode>;

  MsgCache(std::string identifier, int type);
  ~MsgCache();
  MsgCache(const MsgCache&) = delete;
  MsgCache& operator=(const MsgCache&) = delete;

  // Inserts the node unless the same entry is held; then drops the oldest
  // beyond 20.
  void AddMsg(const NodePtr& node);
  // The same without its log line: a sign-in's load caches a heavy user's
  // stored pages and counts them instead.
  void AddStoredMsg(const NodePtr& node);
  // Up to `count` nodes, newest first, from the newest or from the first
  // one strictly older than the anchor.
  std::vector<NodePtr> GetMsgs(uint32_t count, const NodePtr& anchor) const;
  // Without an anchor empties the cache; with one drops the anchor (or its
  // equal) and everything older.
  void DeleteMsg(const NodePtr& anchor);
  // Drops the one entry equal to the node, if any.
  void RemoveMsg(const NodePtr& node);
  // Replaces the held entry equal to an own, sent node when their server
  // forms differ; true when it replaced one.
  bool ReplaceMsg(const NodePtr& node);
  // After the server accepted a sent message: re-keys its held entry (found
  // by rand and client time) and writes seq and server time into the node.
  void UpdateCache(const Msg& msg, uint64_t seq, uint64_t serverTime);

  size_t Size() const;
  int type() const { return type_; }

 private:
  // A held node and the key it was inserted under.
  struct Entry {
    uint64_t seq = 0;
    int64_t time = 0;
    uint64_t rand = 0;
    bool is_self = false;
    NodePtr node;
  };

  static Entry KeyOf(const NodePtr& node);
  // Strict exact order: a before b.
  bool Before(const Entry& a, const Entry& b) const;
  // The same entry under the conversation's order.
  bool Same(const Entry& a, const Entry& b) const;

  bool IsGroup() const;
  // Index of the held entry equal to the key, or npos.
  size_t FindSameLocked(const Entry& probe) const;
  // Inserts in order unless an equal entry is held; true when inserted.
  bool InsertLocked(const NodePtr& node);
  void TrimLocked();

  mutable std::mutex mutex_;
  int type_;
  std::vector<Entry> entries_;
  std::string identifier_;
};

}  // namespace imcore
