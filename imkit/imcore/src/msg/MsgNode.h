// MsgNode: one chat message: the stored local record imcore::pb::Msg and a
// weak link to the conversation it belongs to. Code outside holds nodes
// through imcore::Msg handles or shared pointers; a conversation's message
// cache, the store's reads and the application's message objects share the
// same nodes. (The generated record class is final, so the node holds the
// record rather than deriving from it.)
//
// A shared node is read on the main thread while the core rewrites it on
// the user's "Task" and "IO" queues, so the record and the link live under
// the node's own lock and are reached only through Read, Write and
// Snapshot. The lock is the innermost one of the core: the function given
// to Read or Write touches the record only (logging is fine); it never
// calls the node again, another node, a cache, a store or a session. Work
// that needs those copies what it needs first, or works on a Snapshot.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "msg.pb.h"

namespace imcore {

class SessionNode;

class MsgNode {
 public:
  // A new outgoing message: status sending, own message, fresh seq and
  // rand, client time = the core's server time, no server time, no flag,
  // no conversation yet. Logs "new MsgNode: seq|rand|time".
  MsgNode();
  // A stored or received record and the conversation it belongs to.
  MsgNode(const pb::Msg& record, std::weak_ptr<SessionNode> session);
  // The same, taking the record over (a store's page hands its records on).
  MsgNode(pb::Msg&& record, std::weak_ptr<SessionNode> session);
  // Copies the record and the link (taken together under the source's lock).
  MsgNode(const MsgNode& other);
  MsgNode& operator=(const MsgNode&) = delete;
  ~MsgNode();

  // Runs read(const pb::Msg&) under the lock and returns its result.
  template <class F>
  auto Read(F&& read) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::forward<F>(read)(std::as_const(record_));
  }
  // Runs write(pb::Msg&) under the lock and returns its result: a
  // read-modify-write of several fields is one step for every reader.
  template <class F>
  auto Write(F&& write) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::forward<F>(write)(record_);
  }
  // A copy of the whole record, consistent as of one moment.
  pb::Msg Snapshot() const;

  // Points the link at the conversation (replacing any earlier one).
  void SetSession(const std::shared_ptr<SessionNode>& session);
  // The conversation, or null when the link is empty or the conversation
  // no longer exists.
  std::shared_ptr<SessionNode> GetSessionNode() const;

 private:
  mutable std::mutex mutex_;
  pb::Msg record_;
  std::weak_ptr<SessionNode> session_;
};

}  // namespace imcore
