/*
 * Keeps one conversation's record and message cache in step: an added message goes into the cache
 * first, then may raise the unread count and the activity time under fieldsMutex_. A change of
 * activity time is reported after that lock is released, through a weakly held SessionMoves list,
 * and a flag holds the reports to one until the cache takes the news. Store work goes to the
 * manager found from the owner, after the cache has changed. A node has to be held by a shared
 * pointer, since saving and reporting hand out pointers to itself.
 */
#include "imkit/imcore/src/session/SessionNode.h"

#include <utility>

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg_send_task/SendErrors.h"
#include "imkit/imcore/src/pbgen/MsgRecordRules.h"

namespace imcore {

// cache_ is declared before owner_, so it is built while the owner string is still whole and
// owner_ takes the string afterwards; swapping the two members would hand the cache a moved-from
// string.
SessionNode::SessionNode(std::string owner, int type, std::string sid)
    : type_(type), sid_(std::move(sid)), cache_(owner, type), owner_(std::move(owner)) {
  record_.set_type(type_);
  record_.set_sid(sid_);
}

SessionNode::SessionNode(std::string owner, const pb::Session& record)
    : type_(record.type()),
      sid_(record.sid()),
      record_(record),
      cache_(owner, record.type()),
      owner_(std::move(owner)) {}

SessionNode::~SessionNode() = default;

// A late message can count as unread without moving the conversation: with an activity time of
// 100, one of time 90 raises the count by one and leaves the time at 100. The message's fields are
// read before fieldsMutex_ is taken, so the two locks are not nested here.
void SessionNode::AddMsg(const Msg& msg, uint32_t flags) {
  std::shared_ptr<MsgNode> node = msg.GetMsgNodePtr();
  if (!node) return;
  cache_.AddMsg(node);
  const auto [unread, time] = node->Read([](const pb::Msg& record) {
    return std::pair<bool, int64_t>(!record.is_self() && !record.is_read(), msgTime(record));
  });
  const bool counted = type() != kGroupSession && unread && (flags & kAddMsgNoCount) == 0;
  bool moved = false;
  {
    std::lock_guard<std::mutex> lock(fieldsMutex_);
    if (counted) record_.set_msg_unread(record_.msg_unread() + 1);
    if (time > record_.active_time()) {
      record_.set_active_time(time);
      moved = true;
    }
  }
  if (moved) TellMoved();
}

void SessionNode::CacheMsg(const Msg& msg) {
  if (std::shared_ptr<MsgNode> node = msg.GetMsgNodePtr()) cache_.AddMsg(node);
}

void SessionNode::CacheStoredMsg(const Msg& msg) {
  if (std::shared_ptr<MsgNode> node = msg.GetMsgNodePtr()) cache_.AddStoredMsg(node);
}

std::vector<Msg> SessionNode::GetMsgs(uint32_t count, const Msg& anchor) const {
  std::vector<Msg> out;
  for (const auto& node : cache_.GetMsgs(count, anchor.GetMsgNodePtr())) out.emplace_back(node);
  return out;
}

int SessionNode::ReplaceMsg(const Msg& msg) {
  const bool replaced = cache_.ReplaceMsg(msg.GetMsgNodePtr());
  if (replaced) ManagerOf(owner_)->SaveMsg(msg);
  return replaced ? 1 : 0;
}

void SessionNode::UpdateMsg(const Msg& msg, uint64_t seq, uint64_t serverTime) {
  // Read first, because UpdateCache writes the new seq into the message while the stored row is
  // still keyed by the old one.
  const uint64_t previousSeq = msg.seq();
  cache_.UpdateCache(msg, seq, serverTime);
  ManagerOf(owner_)->UpdateSeq(msg, previousSeq);
}

int SessionNode::DeleteMsg(const Msg& msg) {
  cache_.RemoveMsg(msg.GetMsgNodePtr());
  if (type() == kGroupSession) ManagerOf(owner_)->DeleteOneMsg(msg);
  return 0;
}

int SessionNode::SaveMsg(const Msg& msg, const std::string& sender, int isRead) {
  std::shared_ptr<MsgNode> node = msg.GetMsgNodePtr();
  if (!node) return kErrSendConversation;
  node->SetSession(shared_from_this());
  MsgManager* manager = ManagerOf(owner_);
  const bool group = type_ == kGroupSession;
  // Looked up before the node is locked; the fields change in one step.
  const uint64_t groupSeq = group ? GetGroupSeqCache(manager)->Get(sid_).first : 0;
  node->Write([&](pb::Msg& record) {
    record.set_status(kMsgStatusSent);
    record.set_sender(sender);
    // The owner's own message is read by definition.
    record.set_is_self(sender == owner_);
    // Uses the is_self just set, so the owner's message is stored as read even when isRead is 0,
    // and AddMsg below leaves it uncounted.
    record.set_is_read(isRead != 0 || record.is_self());
    if (group) record.set_seq(groupSeq);
  });
  if (!node->GetSessionNode()) return kErrSendConversation;
  AddMsg(msg, 0);
  return manager != nullptr ? manager->SaveMsg(msg) : -1;
}

void SessionNode::DeleteLocalMsg(const Msg& msg, DoneFn done) {
  std::shared_ptr<MsgNode> node = msg.GetMsgNodePtr();
  if (type_ != kGroupSession) {
    const bool unread = node && !node->Read([](const pb::Msg& record) { return record.is_read(); });
    std::lock_guard<std::mutex> lock(fieldsMutex_);
    if (!node) {
      record_.set_msg_unread(0);
    } else if (unread && record_.msg_unread() > 0) {
      record_.set_msg_unread(record_.msg_unread() - 1);
    }
  }
  cache_.DeleteMsg(node);
  // The store's answer reaches the caller on the main thread.
  auto answer = [done](int code, const std::string& text) {
    if (!done) return;
    CallOnMainThread([done, code, text] { done(code, text); });
  };
  ManagerOf(owner_)->DeleteLocalMsgs(
      type_, sid_, msg, [answer] { answer(0, std::string()); }, answer);
}

uint32_t SessionNode::unread_count() const {
  std::lock_guard<std::mutex> lock(fieldsMutex_);
  return record_.msg_unread();
}

void SessionNode::set_unread_count(uint32_t count) {
  std::lock_guard<std::mutex> lock(fieldsMutex_);
  record_.set_msg_unread(count);
}

int64_t SessionNode::last_active_time() const {
  std::lock_guard<std::mutex> lock(fieldsMutex_);
  return record_.active_time();
}

void SessionNode::set_last_active_time(int64_t time) {
  {
    std::lock_guard<std::mutex> lock(fieldsMutex_);
    if (record_.active_time() == time) return;
    record_.set_active_time(time);
  }
  TellMoved();
}

uint32_t SessionNode::read_report_switch() const {
  std::lock_guard<std::mutex> lock(fieldsMutex_);
  return record_.value_8();
}

void SessionNode::set_read_report_switch(uint32_t value) {
  std::lock_guard<std::mutex> lock(fieldsMutex_);
  record_.set_value_8(value);
}

pb::Session SessionNode::Record() const {
  std::lock_guard<std::mutex> lock(fieldsMutex_);
  return record_;
}

void SessionNode::UpdateRecord(const std::function<void(pb::Session&)>& change) {
  bool moved = false;
  {
    std::lock_guard<std::mutex> lock(fieldsMutex_);
    const int64_t before = record_.active_time();
    // Runs with fieldsMutex_ held, so the callback must work on the record it is given; calling an
    // accessor of this node from it would lock the same mutex twice.
    change(record_);
    record_.set_type(type_);
    record_.set_sid(sid_);
    moved = record_.active_time() != before;
  }
  if (moved) TellMoved();
}

// A mark still set for an earlier watcher would silence TellMoved, so it is cleared once the new
// list is in place.
void SessionNode::WatchMoves(const std::shared_ptr<SessionMoves>& moves) {
  {
    std::lock_guard<std::mutex> lock(fieldsMutex_);
    moves_ = moves;
  }
  // A conversation new to the cache waits for its place like a moved one.
  movedTold_.store(false);
  TellMoved();
}

int64_t SessionNode::TakeMoved() {
  // Cleared before the time is read: a change after this read tells again.
  movedTold_.store(false);
  return last_active_time();
}

// The list is copied out under the lock and pushed to without it. With no watching cache the mark
// is not set. With one, three changes of time before the next update push a single entry, on the
// first change, and the update reads the latest time through TakeMoved.
void SessionNode::TellMoved() {
  std::shared_ptr<SessionMoves> moves;
  {
    std::lock_guard<std::mutex> lock(fieldsMutex_);
    moves = moves_.lock();
  }
  if (!moves || movedTold_.exchange(true)) return;
  moves->Push(weak_from_this());
}

void SessionMoves::Push(std::weak_ptr<SessionNode> node) {
  std::lock_guard<std::mutex> lock(mutex_);
  moved_.push_back(std::move(node));
}

void SessionMoves::Take(std::vector<std::weak_ptr<SessionNode>>& into) {
  // Emptied before the lock is taken, so that letting go of the old weak pointers does not hold up
  // a Push.
  into.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  // The two lists trade their room, so that neither grows again.
  moved_.swap(into);
}

}  // namespace imcore
