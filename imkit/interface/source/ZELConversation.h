// ZELConversation: one conversation of the signed-in account (one-to-one,
// group or system). It keeps only the keys; every call finds (or makes)
// the core's conversation record again and hands the work to the core.
// Later results reach the blocks on the main thread; refusals for a
// missing record run inside the call. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imkit/Vossa/source/ZELListeners.h"
#include "imkit/imcore/src/session/Session.h"

class ZELMessage;

// Public conversation types.
enum ZELConversationType : int {
  ZELConversationTypeC2C = 1,
  ZELConversationTypeGroup = 2,
  ZELConversationTypeSystem = 3,
};

// The object form of the history reads' blocks.
class ZELMessageCallback {
 public:
  virtual ~ZELMessageCallback() = default;
  virtual void onSucc(const std::vector<std::shared_ptr<ZELMessage>>& msgs) { (void)msgs; }
  virtual void onErr(int32_t code, const std::string& errMsg) { (void)code, (void)errMsg; }
};

namespace zel {
// A send, save or read mark given no message.
inline constexpr const char* kTextNoMessage = "invalid msg";
inline constexpr const char* kTextSystemConversation = "System Message";
}  // namespace zel

// While one lives on the calling thread, getUnReadMessageNum logs no line
// for each conversation there: when it ends, the kit logs once how many
// conversations were read and their unread messages. For a list that reads
// every conversation's count.
using ZELUnreadCountBatch = imcore::UnreadReadBatch;

class ZELConversation {
 public:
  using Succ = std::function<void()>;
  using Fail = std::function<void(int code, const std::string& text)>;
  using MsgsSucc = std::function<void(const std::vector<std::shared_ptr<ZELMessage>>& msgs)>;

  imcore::Session imcoreGetSession() const;
  int setSession(uint32_t type, const std::string& sid, const std::string& identifier);

  int sendMessage(const std::shared_ptr<ZELMessage>& msg, Succ succ, Fail fail);
  int sendRedPacketMessage(const std::shared_ptr<ZELMessage>& msg, Succ succ, Fail fail);
  int sendLikeMessage(const std::shared_ptr<ZELMessage>& msg, Succ succ, Fail fail);
  int sendOnlineMessage(const std::shared_ptr<ZELMessage>& msg, Succ succ, Fail fail);
  int sendMessage(const std::shared_ptr<ZELMessage>& msg, std::shared_ptr<ZELCallback> cb);
  // 0 when the write was queued; 1 without sender and signed-in user; 6004
  // without core record or message; -1 while the user's messages are not
  // loaded.
  int saveMessage(const std::shared_ptr<ZELMessage>& msg, const std::optional<std::string>& sender,
                  bool isReaded);

  int getMessage(int count, const std::shared_ptr<ZELMessage>& last, MsgsSucc succ, Fail fail);
  int getLocalMessage(int count, const std::shared_ptr<ZELMessage>& last, MsgsSucc succ,
                      Fail fail);
  int getMessageForward(int count, const std::shared_ptr<ZELMessage>& last, MsgsSucc succ,
                        Fail fail);
  int getMessage(int count, const std::shared_ptr<ZELMessage>& last,
                 std::shared_ptr<ZELMessageCallback> cb);
  int getLocalMessage(int count, const std::shared_ptr<ZELMessage>& last,
                      std::shared_ptr<ZELMessageCallback> cb);

  // 0, or 6004 (after the failure block) without core record.
  int deleteLocalMessage(Succ succ, Fail fail);
  int setReadMessage(const std::shared_ptr<ZELMessage>& msg, Succ succ, Fail fail);
  int setReadMessage(const std::shared_ptr<ZELMessage>& msg);
  int setReadMessage();
  int getUnReadMessageNum() const;

  std::string getReceiver() const;
  int getType() const;
  std::string getSelfIdentifier() const;
  std::string description() const;
  // The newest cached messages, newest first; at most `count`.
  std::vector<std::shared_ptr<ZELMessage>> getLastMsgs(uint32_t count) const;

 private:
  enum class SendKind { Normal, RedPacket, Like, Online };
  int send(SendKind kind, const std::shared_ptr<ZELMessage>& msg, Succ succ, Fail fail);
  enum class GetKind { Server, Local, Forward };
  int get(GetKind kind, int count, const std::shared_ptr<ZELMessage>& last, MsgsSucc succ,
          Fail fail);

  uint32_t type_ = 0;
  std::string sid_;
  std::string identifier_;
};
