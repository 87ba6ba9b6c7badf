// Session: the value handle of one conversation, held by the public
// conversation object. Copies share the node; every accessor holds its own
// reference while it works, so a handle stays usable while others drop
// theirs. An empty handle answers false, 0, "(NULL_SID)", "" and 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace imcore {

class IDeleteLocalMsg;
class IGetMsgs;
class ISendMsg;
class ISetReadMsg;
class Msg;
class SessionNode;

inline constexpr const char* kNullSid = "(NULL_SID)";

class Session {
 public:
  Session() = default;
  explicit Session(std::shared_ptr<SessionNode> node) : node_(std::move(node)) {}

  bool valid() const;
  // 1 one-to-one, 2 group, 3 system; 0 when empty.
  int type() const;
  std::string sid() const;
  // The signed-in user who owns the conversation.
  std::string self_identifier() const;
  // Group: latest minus read seq from the group sequence table (0 when
  // negative); others: the node's unread count.
  uint32_t msg_unread() const;
  // The conversation's activity time.
  int64_t active_time() const;

  std::shared_ptr<SessionNode> GetSessionNode() const { return node_; }

  // Send the message in this conversation; the callback is called once on
  // the main thread. An empty handle calls OnFail(6004, "invalid
  // conversation") at once, on the calling thread.
  void SendMsg(const Msg& msg, std::shared_ptr<ISendMsg> callback) const;
  void SendOnlineMsg(const Msg& msg, std::shared_ptr<ISendMsg> callback, uint32_t value) const;
  void SendRedPacketMsg(const Msg& msg, std::shared_ptr<ISendMsg> callback) const;
  void SendLikeMsg(const Msg& msg, std::shared_ptr<ISendMsg> callback) const;

  // Up to `count` cached messages older than `last` (from the newest
  // without one), newest first; nothing for an empty handle.
  std::vector<Msg> GetLastMsgs(uint32_t count, const Msg& last) const;
  // A page of up to `count` messages older than `last` (the newest without
  // one), newest first: GetMsgs fills holes from the server, GetLocalMsgs
  // reads only the cache and the store. GetMsgsForward reads stored
  // messages newer than `last`. The handler hears the page or the failure
  // once, on the main thread; an empty handle answers 6004 "invalid
  // conversation" at once, on the calling thread.
  void GetMsgs(uint32_t count, const Msg& last, IGetMsgs* callback) const;
  void GetLocalMsgs(uint32_t count, const Msg& last, IGetMsgs* callback) const;
  void GetMsgsForward(uint32_t count, const Msg& last, IGetMsgs* callback) const;
  // Stores the message in this conversation without sending it: 0, 6004
  // for an empty handle or a message whose conversation is gone, -1 when
  // the user's messages are not loaded.
  int SaveMsg(const Msg& msg, const std::string& sender, int isRead) const;
  // Deletes `msg` and every older local message (all without one). The
  // handler (may be null) hears the store's answer on the main thread.
  // 0 when started; an empty handle answers 6004 "invalid conversation" at
  // once and returns 6004.
  int DeleteLocalMsg(IDeleteLocalMsg* callback) const;
  int DeleteLocalMsg(const Msg& msg, IDeleteLocalMsg* callback) const;
  // Marks the conversation read up to the message and tells the server;
  // the handler (may be null) hears the outcome on the main thread. An
  // empty handle answers 6004 "session not exist" at once.
  void ReportReaded(const Msg& msg) const;
  void ReportReaded(const Msg& msg, ISetReadMsg* callback) const;
  // Marks the whole conversation read; nobody is told the outcome.
  void ReportReaded() const;

 private:
  std::shared_ptr<SessionNode> node_;
};

// While one is open on a thread, msg_unread logs no line of its own there:
// the batch counts the sessions read and their unread messages, and logs
// the two counts once when it closes. A list that reads every session's
// count writes one line, not one a session; a single read keeps its line.
// Batches opened inside one count into the outermost.
class UnreadReadBatch {
 public:
  UnreadReadBatch();
  ~UnreadReadBatch();
  UnreadReadBatch(const UnreadReadBatch&) = delete;
  UnreadReadBatch& operator=(const UnreadReadBatch&) = delete;

  // The outermost batch open on this thread, or null.
  static UnreadReadBatch* Current();
  void Count(uint32_t unread) {
    ++sessions_;
    unread_ += unread;
  }

 private:
  bool outermost_ = false;
  uint64_t sessions_ = 0;
  uint64_t unread_ = 0;
};

}  // namespace imcore
