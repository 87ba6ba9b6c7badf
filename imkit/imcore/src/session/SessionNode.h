// SessionNode: one conversation of the signed-in user: the conversation
// record imcore::pb::Session, the identifier of the user who owns it, and
// its message cache. Nodes are shared through shared pointers; messages
// refer to their conversation weakly. (The generated record class is
// final, so the node holds the record rather than deriving from it.)
//
// Type and id never change after construction. The unread count (field 5),
// the activity time (field 6) and the read-report switch (field 8) are
// written from several threads, so every access to the record goes through
// the node's lock: the accessors below, Record() for a consistent copy (for
// the store) and UpdateRecord() for other fields.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/imcore/src/msg_cache/MsgCache.h"
#include "msg.pb.h"

namespace imcore {

class Msg;
class SessionNode;

// Where a conversation tells the cache that keeps it on a time line that
// its activity time changed, so that the next time-line update moves it
// alone. Its lock is taken after every other (it guards only the list).
class SessionMoves {
 public:
  void Push(std::weak_ptr<SessionNode> node);
  // Hands the told conversations over into `into` (emptied first).
  void Take(std::vector<std::weak_ptr<SessionNode>>& into);

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<SessionNode>> moved_;
};

// Bit 0 of AddMsg's flag word: the user's own outgoing message or a history
// message; it is not counted as unread.
inline constexpr uint32_t kAddMsgNoCount = 0x1;

class SessionNode : public std::enable_shared_from_this<SessionNode> {
 public:
  using DoneFn = std::function<void(int code, const std::string& text)>;

  // An empty record of the given type and id.
  SessionNode(std::string owner, int type, std::string sid);
  // A copy of a stored or synced record.
  SessionNode(std::string owner, const pb::Session& record);
  ~SessionNode();
  SessionNode(const SessionNode&) = delete;
  SessionNode& operator=(const SessionNode&) = delete;

  // Caches the message, counts it unread when it qualifies (not a group,
  // not own, not read, bit 0 of `flags` clear) and raises the activity
  // time to the message's time.
  void AddMsg(const Msg& msg, uint32_t flags);
  // Caches the message only (loading from the store).
  void CacheMsg(const Msg& msg);
  // The same without the cache's log line (the sign-in's load).
  void CacheStoredMsg(const Msg& msg);
  // Up to `count` cached messages older than the anchor (or from the
  // newest), newest first.
  std::vector<Msg> GetMsgs(uint32_t count, const Msg& anchor) const;
  // Replaces the cached entry equal to the message; when it did, hands the
  // message to the manager's SaveMsg. Nonzero: replaced.
  int ReplaceMsg(const Msg& msg);
  // After a send succeeded: re-keys the cached entry with the new seq and
  // server time (written into the message too), then has the manager update
  // the stored row keyed by the previous seq.
  void UpdateMsg(const Msg& msg, uint64_t seq, uint64_t serverTime);
  // Removes the message from the cache; a group conversation also has the
  // manager delete its stored row. Returns 0.
  int DeleteMsg(const Msg& msg);
  // Stores the message here without sending it: sent, from `sender` (own
  // when that is the owner, and then read), read as `isRead` says; a
  // group's message takes the group's latest seq. 0, 6004 when the message
  // cannot reach this conversation, -1 before the manager is initialised.
  int SaveMsg(const Msg& msg, const std::string& sender, int isRead);
  // Deletes the message and every older one (or, without one, every
  // message) from the cache and, through the manager, from the store;
  // `done` (when given) gets code 0 or the failure on the main thread.
  void DeleteLocalMsg(const Msg& msg, DoneFn done);

  // The unread count of a one-to-one or system conversation.
  uint32_t unread_count() const;
  void set_unread_count(uint32_t count);
  // Activity time: the newest message time the conversation has taken in.
  int64_t last_active_time() const;
  void set_last_active_time(int64_t time);
  // Read-report switch: nonzero, read reports stay local.
  uint32_t read_report_switch() const;
  void set_read_report_switch(uint32_t value);
  // A consistent copy of the record.
  pb::Session Record() const;
  // Changes the record under the node's lock (type and id stay as they are).
  void UpdateRecord(const std::function<void(pb::Session&)>& change);

  // The cache that keeps this conversation on its time line hears of
  // every change of its activity time from now on (once until it takes the
  // news: `TakeMoved` clears the mark).
  void WatchMoves(const std::shared_ptr<SessionMoves>& moves);
  // Clears the mark of a change told; answers the activity time read
  // after it.
  int64_t TakeMoved();

  int type() const { return type_; }
  const std::string& sid() const { return sid_; }

  const std::string& owner_identifier() const { return owner_; }
  MsgCache& msg_cache() { return cache_; }
  const MsgCache& msg_cache() const { return cache_; }

 private:
  const int type_;
  const std::string sid_;
  friend class SessionCache;
  // Where the cache that holds this conversation keeps it on its time line;
  // read and written by that cache alone, under its own lock.
  struct TimeLineSlot {
    const void* cache = nullptr;  // the holding cache
    bool placed = false;
    int64_t time = 0;      // the activity time it was placed by
    uint64_t stamp = 0;    // the number of its taking
    const void* block = nullptr;  // the block of the time line it was last placed in
    size_t index = 0;             // and where in it
  };

  // Tells the watching cache, once until it takes the news; called after
  // the record's lock is released.
  void TellMoved();

  mutable std::mutex fieldsMutex_;
  pb::Session record_;
  std::weak_ptr<SessionMoves> moves_;  // under fieldsMutex_
  std::atomic<bool> movedTold_{false};
  TimeLineSlot slot_;
  MsgCache cache_;
  std::string owner_;
};

}  // namespace imcore
