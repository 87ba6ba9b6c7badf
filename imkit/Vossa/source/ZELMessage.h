// ZELMessage: one chat message of the public interface, over the core's
// message handle. The handle shares its node with the core's caches, send
// tasks and store, so what the core changes (status, sequence, times, the
// identifiers of uploaded elements) shows on the next read. Every read and
// write goes through the handle's accessors, which take the node's own
// lock, so the main thread sees each value whole while the core's queues
// change the node. addElem turns a public element into the core's element
// record, getElem builds a new public element from one on every call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imkit/Vossa/source/ZELCodingModel.h"
#include "imkit/imcore/src/msg/Msg.h"

class ZELConversation;
class ZELElem;
class ZELGroupMemberInfo;
class ZELUserProfile;

// Answers of addElem.
inline constexpr int kAddElemAdded = 0;
inline constexpr int kAddElemRefused = 1;
inline constexpr int kAddElemNotSendable = 2;

class ZELMessage {
 public:
  // A new outgoing message: sending, own, no elements, no conversation.
  ZELMessage();
  // Wraps the core message (the handle shares its node).
  explicit ZELMessage(const imcore::Msg& msg) : msg_(msg) {}

  // 0 added, 1 refused (image without path, second voice clip or file,
  // incomplete video), 2 a kind that cannot be sent.
  int addElem(const std::shared_ptr<ZELElem>& elem);
  int elemCount() const;
  // A new element for the index; null out of range or for a kind without
  // public class.
  std::shared_ptr<ZELElem> getElem(int index) const;

  // False while the message belongs to no live conversation.
  bool isReaded() const;
  // 1 sending, 2 sent, 3 failed, 4 removed.
  int64_t status() const;
  bool remove();
  bool delFromStorage();
  bool hasGap() const;
  bool isSelf() const;
  std::string sender() const;
  std::string msgId() const;
  // Seconds since 1970: the server time when there is one, else the client
  // time.
  int64_t timestamp() const;
  imcore::Msg getMessage() const { return msg_; }
  imcore::Msg* getMessagePtr() { return &msg_; }
  const imcore::Msg& msg() const { return msg_; }

  // A new conversation object naming the one the message belongs to;
  // type 0, "(NULL_SID)" and no identifier while it belongs to none.
  std::shared_ptr<ZELConversation> getConversation() const;
  std::string description() const;
  std::shared_ptr<ZELUserProfile> GetSenderProfile() const;
  std::shared_ptr<ZELGroupMemberInfo> GetSenderGroupMemberProfile() const;
  bool setCustomInt(int value);
  // Nil does nothing and answers false.
  bool setCustomData(const ZELData& data);
  int customInt() const;
  // Never nil: empty when never set.
  std::string customData() const;
  uint64_t uniqueId() const;

 private:
  // The signed-in identifier that owns the message's conversation; "" when
  // it belongs to none.
  std::string selfIdentifier() const;

  imcore::Msg msg_;
};
