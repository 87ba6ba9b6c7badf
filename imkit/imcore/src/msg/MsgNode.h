// MsgNode: one chat message: the stored local record imcore::pb::Msg and a
// weak link to the conversation it belongs to. Code outside holds nodes
// through imcore::Msg handles or shared pointers; a conversation's message
// cache and the store's reads share the same nodes. (The generated record
// class is final, so the node holds the record rather than deriving from
// it; record() gives every field.)
#pragma once

#include <memory>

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
  // Copies the record and the link.
  MsgNode(const MsgNode& other);
  MsgNode& operator=(const MsgNode&) = delete;
  ~MsgNode();

  pb::Msg& record() { return record_; }
  const pb::Msg& record() const { return record_; }

  // Points the link at the conversation (replacing any earlier one).
  void SetSession(const std::shared_ptr<SessionNode>& session);
  // The conversation, or null when the link is empty or the conversation
  // no longer exists.
  std::shared_ptr<SessionNode> GetSessionNode() const;

 private:
  pb::Msg record_;
  std::weak_ptr<SessionNode> session_;
};

}  // namespace imcore
