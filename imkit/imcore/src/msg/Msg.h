// Msg: the value handle over one message node. Copies share the node, so a
// change made through one copy is seen by all; the node lives as long as
// any handle or cache holds it. The public message object embeds one
// handle; the message cache, the tasks and the conversations pass handles
// among themselves.
//
// The public layer reads a message on the main thread while the core's
// tasks change it on the user's "Task" and "IO" queues. Every accessor
// reads or writes the node under the node's own lock, and each one is one
// consistent step (a text is never seen half-written). Operations that also
// reach the conversation, the message manager or the store copy what they
// need and call out only after the lock is released.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imkit/imcore/src/msg/Elem.h"
#include "imkit/imcore/src/msg/MsgNode.h"

namespace imcore {

class Session;

class Msg {
 public:
  // An empty handle.
  Msg() = default;
  // Takes ownership of a new node.
  explicit Msg(MsgNode* node);
  // Shares an existing node.
  explicit Msg(std::shared_ptr<MsgNode> node);
  Msg(const Msg&) = default;
  Msg(Msg&&) noexcept = default;
  Msg& operator=(const Msg&) = default;
  Msg& operator=(Msg&&) noexcept = default;
  ~Msg() = default;

  // A handle over a new outgoing message node.
  static Msg CreateMsg();

  // The node, without taking a reference; null when empty.
  MsgNode* GetMsgNode() const { return msg_.get(); }
  // A new shared reference to the node; empty when empty.
  std::shared_ptr<MsgNode> GetMsgNodePtr() const { return msg_; }
  // The conversation; an empty session when the handle is empty or the
  // conversation is gone.
  Session GetSession() const;

  std::string sender() const;   // "" when empty
  int status() const;           // 1 when empty
  bool is_self() const;
  uint64_t seq() const;         // 0 when empty
  uint64_t rand() const;        // 0 when empty
  uint64_t flag() const;        // 0 when empty
  // Server time when it is not 0, else client time; 0 when empty.
  int64_t time() const;
  // Decimal `rand`; "0" when empty.
  std::string msgid() const;
  int32_t custom_int() const;   // 0 when empty
  std::string custom_data() const;  // "" when empty

  // The following expect a handle that holds a node.
  bool HasGap() const;
  int elem_count() const;
  // Kind of the element at the index; 0 when the index is out of range.
  int elem_type(int index) const;
  // Appends one element made from the value.
  void AddElem(const Elem& elem);
  // The element at the index as a value; an empty value of kind 0 when the
  // index is out of range.
  Elem GetElem(int index) const;
  // Set the field, then StoreMsg; the result is StoreMsg's.
  bool SetCustomInt(int32_t value);
  bool SetCustomData(const std::string& data);
  // Read against the conversation's read mark (group: read seq; other
  // conversations: the peer's read time); a mark of 0 means read.
  bool IsReaded() const;
  // One-to-one and system: rand | (time << 32); group: (seq << 32) | rand;
  // 0 with "invalid session!" without a live conversation.
  uint64_t uniqueid() const;
  // Queues the record's write through the owner's message manager; false
  // with "store msg failed:invalid session!" without a conversation.
  bool StoreMsg() const;
  // Asks the conversation to delete the message from local storage; false
  // with "delete msg failed:invalid session!" without one.
  bool DeleteFromStorage() const;
  // Marks the message removed (status 4), then StoreMsg.
  bool remove();
  // The sender profile carried with the message; empty without one.
  FriendProfile GetSenderProfile() const;
  // The sender's member data carried with a group message; empty without.
  NewGroupMemberInfo GetSenderGroupMemberProfile() const;

  bool operator==(const Msg& other) const { return msg_ == other.msg_; }

 private:
  std::shared_ptr<MsgNode> msg_;
};

}  // namespace imcore
