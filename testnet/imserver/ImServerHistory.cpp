// The access point's message history: each group keeps its messages by
// seq, and "group_open_svc.group_msg_get" answers them from a seq down
// (newest first); each user has an offline queue that "im_open_msg.msg_sync"
// hands out in exchanges under a cookie; "im_open_msg.msg_remove" records
// the keys of the messages a client asks the server to forget.
#include <tuple>

#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imsvc_msg_common.pb.h"
#include "svccmd_group_open_svc_group_msg_get.pb.h"
#include "c2c_ramble_if.pb.h"
#include "svccmd_im_msg_general.pb.h"
#include "svccmd_im_msg_msg_remove.pb.h"
#include "svccmd_im_msg_msg_sync.pb.h"
#include "svccmd_im_push_msg_push.pb.h"
#include "testnet/imserver/ImServerImpl.h"

namespace testnet {

namespace {

namespace group_get = corvane::im::im_service::group_msg_get;
namespace msg_remove = corvane::im::im_service::msg_remove;
namespace msg_sync = corvane::im::im_service::msg_sync;
namespace msg_push = corvane::im::im_service::msg_push;

constexpr const char* kCmdGroupGet = "group_open_svc.group_msg_get";
constexpr const char* kCmdRemove = "im_open_msg.msg_remove";
constexpr const char* kCmdSync = "im_open_msg.msg_sync";
// The one command here that goes from the server to the client: deliverC2C pushes under it. The
// other four are the keys under which installHistoryHandlers registers its handlers.
constexpr const char* kCmdPush = "im_open_push.msg_push";
constexpr const char* kCmdRamble = "im_open_msg.c2cramble";

// Writes the most significant byte first, the order readBE32 reads: 0x00000102 is appended as 00
// 00 01 02. answerRamble puts its two size fields in front of the reply with it.
void appendBE32(std::string& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Gives nullopt when the message cannot be framed, so the answer methods can return the result as
// it is. Fields of the reply other than its data keep their defaults.
template <class Rsp>
std::optional<SsoReply> framedHistoryReply(const Rsp& rsp) {
  auto bytes = imcore::frameSsoMessage(rsp);
  if (!bytes) return std::nullopt;
  SsoReply reply;
  reply.data = std::move(*bytes);
  return reply;
}

}  // namespace

// Builds the number digit by digit: "407" goes through 4 and 40 to 407. One other character
// anywhere discards the whole, so "12a" gives 0, as does an empty account.
uint64_t ImServer::Impl::tinyIdOfAccount(const std::string& account) {
  uint64_t id = 0;
  for (char c : account) {
    if (c < '0' || c > '9') return 0;
    id = id * 10 + static_cast<uint64_t>(c - '0');
  }
  return id;
}

// Takes no lock itself: the caller holds the mutex, as storeGroupMessage does, and locking it
// again here would deadlock. A second message under the same seq replaces the first.
void ImServer::Impl::storeGroupHistory(const std::string& groupId, uint64_t seq,
                                       const std::string& serverMsg) {
  groupHistory[groupId][seq] = serverMsg;
}

std::optional<SsoReply> ImServer::Impl::answerGroupGet(const SsoRequestRecord& request) {
  group_get::ReqBody body;
  if (!imcore::parseFramedSsoMessage(request.body, body)) {
    log("group history body does not parse");
    return std::nullopt;
  }
  group_get::RspBody rsp;
  std::lock_guard<std::mutex> lock(mutex);
  // A scripted error goes before any lookup and stays in force until setGroupHistoryError is
  // called with code 0.
  if (groupGetError.first != 0) {
    rsp.mutable_msg_cmd_error_code()->set_uint32_code(groupGetError.first);
    rsp.mutable_msg_cmd_error_code()->set_bytes_msg(groupGetError.second);
    return framedHistoryReply(rsp);
  }
  rsp.mutable_msg_cmd_error_code()->set_uint32_code(0);
  auto group = groupHistory.find(body.bytes_group_id());
  // An unknown group or a count of 0 is still a success, with no messages. Looking up with find
  // keeps a mere question from creating an empty group.
  if (group != groupHistory.end() && body.uint64_count() > 0) {
    const auto& messages = group->second;
    // No seq to start from: the newest message.
    auto it = body.uint64_begin_seq() == 0 ? messages.end()
                                           : messages.upper_bound(body.uint64_begin_seq());
    uint64_t left = body.uint64_count();
    // The iterator stands one past the first message wanted, so it steps back before it reads.
    // With seqs 3, 5 and 8, a begin seq of 5 and a count of 2, upper_bound gives 8 and the reply
    // holds 5, then 3; the begin seq itself is included.
    while (it != messages.begin() && left > 0) {
      --it;
      corvane::im::im_service::msg_common::Msg msg;
      if (msg.ParseFromString(it->second)) *rsp.add_rpt_msg_msg() = std::move(msg);
      // Counts messages visited: a stored one that does not parse is left out but still uses up
      // one of the count.
      --left;
    }
  }
  return framedHistoryReply(rsp);
}

// Only notes the keys, together with the account that asked. Nothing is taken out of c2cHistory or
// the offline queues, so later requests can still return these messages.
std::optional<SsoReply> ImServer::Impl::answerRemove(const SsoRequestRecord& request) {
  msg_remove::ReqBody body;
  if (!imcore::parseFramedSsoMessage(request.body, body)) {
    log("message removal body does not parse");
    return std::nullopt;
  }
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& key : body.rpt_msg_msg_key()) {
    removedKeys.push_back({request.account, key.uint64_from_tiny_id(), key.uint64_to_tiny_id(),
                           key.uint32_msg_seq(), key.uint32_msg_random()});
  }
  msg_remove::RspBody rsp;
  rsp.mutable_msg_cmd_error_code()->set_uint32_code(0);
  return framedHistoryReply(rsp);
}

// Answers one exchange of a sync. Progress lives in the queue itself: messages leave it as they go
// into a reply, while the cookie the client sends is only recorded.
std::optional<SsoReply> ImServer::Impl::answerSync(const SsoRequestRecord& request) {
  msg_sync::ReqBody body;
  if (!imcore::parseFramedSsoMessage(request.body, body)) {
    log("message sync body does not parse");
    return std::nullopt;
  }
  const uint64_t self = tinyIdOfAccount(request.account);
  std::lock_guard<std::mutex> lock(mutex);
  OfflineQueue& queue = offlineQueues[self];
  // Recorded before the flag is looked at, so syncRequests also shows the closing requests that
  // get no answer.
  syncRequests.push_back({request.account, body.bytes_cookie(),
                          static_cast<uint32_t>(body.enum_sync_flag()), body.uint32_by_push(),
                          body.uint32_auto_report()});
  // The end of a sync is not answered.
  if (body.enum_sync_flag() == corvane::im::im_service::msg_common::SYNC_END) return std::nullopt;
  msg_sync::RspBody rsp;
  // With syncErrorAfter at 2, two exchanges succeed and the third fails. Failures do not raise
  // syncAnswered, so the error goes on until setSyncError changes it. Returning before the page is
  // taken leaves the waiting messages in the queue.
  if (syncError.first != 0 && syncAnswered >= syncErrorAfter) {
    rsp.mutable_msg_cmd_error_code()->set_uint32_code(syncError.first);
    rsp.mutable_msg_cmd_error_code()->set_bytes_msg(syncError.second);
    return framedHistoryReply(rsp);
  }
  rsp.mutable_msg_cmd_error_code()->set_uint32_code(0);
  ++syncAnswered;
  // One page of the queue, grouped by peer in the order they first come.
  std::map<uint64_t, msg_sync::UinPairMsg*> pairs;
  size_t taken = 0;
  while (!queue.waiting.empty() && taken < syncPageSize) {
    const QueuedMessage& next = queue.waiting.front();
    // A peer seen for the first time gets a null entry here, which the next step fills. Peers 7,
    // 9, 7 thus give two pairs, the first with two messages. The kept pointers stay valid because
    // a repeated message field does not move its elements as it grows.
    auto& pair = pairs[next.peerTinyId];
    if (pair == nullptr) {
      pair = rsp.add_rpt_msg_uin_pair_msg();
      pair->set_uint64_peer_tiny_id(next.peerTinyId);
      auto read = queue.readTimes.find(next.peerTinyId);
      pair->set_uint32_last_read_time(read == queue.readTimes.end() ? 0 : read->second);
      pair->set_uint32_complete(queue.incompletePeers.count(next.peerTinyId) ? 0 : 1);
    }
    corvane::im::im_service::msg_common::Msg msg;
    if (msg.ParseFromString(next.serverMsg)) *pair->add_rpt_msg_msg() = std::move(msg);
    // Must come after the last use of next, which refers to the element removed here.
    queue.waiting.pop_front();
    ++taken;
  }
  // Pairs that only name a read time, once per sync: every pair of a peer
  // carries its read time anyway.
  if (body.enum_sync_flag() == corvane::im::im_service::msg_common::SYNC_START) {
    for (const auto& [peer, time] : queue.readTimes) {
      // Looks only at this page: a peer whose messages wait for a later page gets a pair without
      // messages now and one with them later.
      if (pairs.count(peer) != 0) continue;
      auto* pair = rsp.add_rpt_msg_uin_pair_msg();
      pair->set_uint64_peer_tiny_id(peer);
      pair->set_uint32_last_read_time(time);
      pair->set_uint32_complete(1);
    }
  }
  // The counter is kept per user and raised first, so the first reply to user 42 carries
  // "sync-42-1" and every later one a new cookie.
  queue.lastCookie = "sync-" + std::to_string(self) + "-" + std::to_string(++queue.cookieCounter);
  rsp.set_bytes_cookie(queue.lastCookie);
  // A scripted restart overrides the flag even when the queue is empty. The page just taken is not
  // queued again.
  if (syncRestarts > 0) {
    --syncRestarts;
    rsp.set_enum_sync_flag(corvane::im::im_service::msg_common::SYNC_START);
  } else {
    // Judged after the page is taken, so 45 messages at a page size of 20 go out as 20, 20 and 5,
    // flagged continue, continue, end. A queue that exactly fills the page ends at once.
    rsp.set_enum_sync_flag(queue.waiting.empty() ? corvane::im::im_service::msg_common::SYNC_END
                                                 : corvane::im::im_service::msg_common::SYNC_CONTINUE);
  }
  return framedHistoryReply(rsp);
}

void ImServer::Impl::deliverC2C(uint64_t from, uint64_t to, const std::string& serverMsg) {
  offlineQueues[to].waiting.push_back({from, serverMsg});
  // The lower id comes first in the key, so messages from 9 to 4 and from 4 to 9 share the one
  // list under {4, 9}.
  c2cHistory[{std::min(from, to), std::max(from, to)}].push_back(serverMsg);
  noteRecentContact(to, RecentContact{1, from, "", serverMsg});
  noteRecentContact(from, RecentContact{1, to, "", serverMsg});
  // The reverse of tinyIdOfAccount. The posted function takes copies of this and of the message,
  // since it may run after the caller's string is gone.
  const std::string account = std::to_string(to);
  // Pushed from the loop once the sender's request is answered; only a
  // connection the receiver is bound to gets it.
  post([this, serverMsg, account] {
    msg_push::ReqBody body;
    // A message that does not parse is not pushed, though it is already in the queue and the
    // history.
    if (!body.mutable_msg_msg()->ParseFromString(serverMsg)) return;
    auto data = imcore::frameSsoMessage(body);
    if (data) pushOnLoop(kCmdPush, *data, account);
  });
}

// Returns the pair's messages older than the key in the request. The reply's payload has the same
// layout as the request's and repeats its header.
std::optional<SsoReply> ImServer::Impl::answerRamble(const SsoRequestRecord& request) {
  namespace c2c = corvane::im::oidb::c2c;
  corvane::im::im_service::general::ReqBody envelope;
  if (!imcore::parseFramedSsoMessage(request.body, envelope)) {
    log("one-to-one history body does not parse");
    return std::nullopt;
  }
  // The payload: header size, body size (both big-endian), header, body.
  const std::string& payload = envelope.msg_msg().msg_body().bytes_msg_content();
  c2c::Header header;
  c2c::GetRequest get;
  // readBE32 needs four bytes at offsets 0 and 4.
  if (payload.size() < 8) {
    log("one-to-one history payload too short");
    return std::nullopt;
  }
  const uint64_t headerSize = readBE32(payload, 0);
  const uint64_t bodySize = readBE32(payload, 4);
  // The sizes are held in 64 bits so that their sum cannot wrap. The bounds test has to come
  // first, because the parsers read straight from the payload: sizes 5 and 10 need at least 23
  // bytes.
  if (8 + headerSize + bodySize > payload.size() ||
      !header.ParseFromArray(payload.data() + 8, static_cast<int>(headerSize)) ||
      !get.ParseFromArray(payload.data() + 8 + headerSize, static_cast<int>(bodySize))) {
    log("one-to-one history payload does not parse");
    return std::nullopt;
  }
  const uint64_t self = header.descriptor().self_tiny_id();
  const uint64_t peer = header.descriptor().peer_tiny_id();
  const auto& key = get.assist_logic().msg_key();
  // Tuples compare by time, then seq, then random, so (100, 5, 9) is older than (100, 6, 1).
  const auto keyTuple = std::make_tuple(key.msg_time(), key.msg_seq(), key.unorder_key());
  // A key without seq and random (no message known) takes its whole second.
  const bool wholeSecond = key.msg_seq() == 0 && key.unorder_key() == 0;
  c2c::GetResponse rsp;
  std::lock_guard<std::mutex> lock(mutex);
  rambleRequests.push_back(get);
  auto pair = c2cHistory.find({std::min(self, peer), std::max(self, peer)});
  std::vector<corvane::im::im_service::msg_common::Msg> older;
  if (pair != c2cHistory.end()) {
    for (const std::string& bytes : pair->second) {
      corvane::im::im_service::msg_common::Msg msg;
      if (!msg.ParseFromString(bytes)) continue;
      const auto& head = msg.msg_head().content_head();
      const auto t = std::make_tuple(head.server_time(), head.sequence(), head.random());
      // Strictly older, so the message the key names is not returned again. A key of (100, 0, 0)
      // sorts before the other messages of second 100, which is why the whole-second case has to
      // let them in separately.
      if (t < keyTuple || (wholeSecond && head.server_time() == key.msg_time())) older.push_back(msg);
    }
  }
  // Newest first, up to the count asked.
  size_t wanted = get.assist_logic().req_number();
  size_t taken = 0;
  // The key starts as the request's own, so a reply without messages hands it back. Each message
  // then overwrites it, which leaves the key of the last one returned, from where a further
  // request can go on.
  auto* assist = rsp.mutable_assist_logic();
  *assist->mutable_msg_key() = key;
  for (auto it = older.rbegin(); it != older.rend() && taken < wanted; ++it, ++taken) {
    const auto& head = it->msg_head().content_head();
    assist->mutable_msg_key()->set_msg_time(head.server_time());
    assist->mutable_msg_key()->set_msg_seq(head.sequence());
    assist->mutable_msg_key()->set_unorder_key(head.random());
    *rsp.mutable_msg_info()->add_msgs()->mutable_msg() = *it;
  }
  // With five older messages, a request for three is not finished and one for five is. It is also
  // finished when nothing older exists, unless rambleNeverComplete holds it back.
  assist->set_finished(!rambleNeverComplete && taken == older.size());
  std::string out;
  const std::string headerBytes = header.SerializeAsString();
  const std::string bodyBytes = rsp.SerializeAsString();
  appendBE32(out, static_cast<uint32_t>(headerBytes.size()));
  appendBE32(out, static_cast<uint32_t>(bodyBytes.size()));
  out += headerBytes;
  out += bodyBytes;
  corvane::im::im_service::general::RspBody reply;
  reply.mutable_msg_cmd_error_code()->set_uint32_code(0);
  reply.set_bytes_rsp_body(out);
  return framedHistoryReply(reply);
}

// Takes the mutex, so it must be called without it. The handlers lock it themselves too, so
// whoever runs them must not hold it either.
void ImServer::Impl::installHistoryHandlers() {
  std::lock_guard<std::mutex> lock(mutex);
  handlers[kCmdGroupGet] = [this](const SsoRequestRecord& request) { return answerGroupGet(request); };
  handlers[kCmdRemove] = [this](const SsoRequestRecord& request) { return answerRemove(request); };
  handlers[kCmdSync] = [this](const SsoRequestRecord& request) { return answerSync(request); };
  handlers[kCmdRamble] = [this](const SsoRequestRecord& request) { return answerRamble(request); };
}

void ImServer::storeGroupMessage(const std::string& groupId, uint64_t seq,
                                 const std::string& serverMsg) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->storeGroupHistory(groupId, seq, serverMsg);
}

void ImServer::setGroupHistoryError(uint32_t code, const std::string& text) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->groupGetError = {code, text};
}

// Fills the offline queue alone: unlike deliverC2C, it adds no history or recent contact and
// pushes nothing.
void ImServer::queueSyncMessage(uint64_t userTinyId, uint64_t peerTinyId,
                                const std::string& serverMsg) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->offlineQueues[userTinyId].waiting.push_back({peerTinyId, serverMsg});
}

// answerSync reads the time without clearing it, so it is sent again in later syncs until another
// call replaces it.
void ImServer::setSyncReadTime(uint64_t userTinyId, uint64_t peerTinyId, uint32_t time) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->offlineQueues[userTinyId].readTimes[peerTinyId] = time;
}

// Changes only the complete flag of the peer's pairs; their messages are handed out as usual.
void ImServer::setSyncIncomplete(uint64_t userTinyId, uint64_t peerTinyId, bool incomplete) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto& peers = impl_->offlineQueues[userTinyId].incompletePeers;
  if (incomplete) {
    peers.insert(peerTinyId);
  } else {
    peers.erase(peerTinyId);
  }
}

void ImServer::setSyncPageSize(size_t messages) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // At least one: with a page size of 0, answerSync would take nothing from a waiting queue and
  // answer continue without end.
  impl_->syncPageSize = messages == 0 ? 1 : messages;
}

void ImServer::setSyncError(uint32_t code, const std::string& text, size_t afterExchanges) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->syncError = {code, text};
  impl_->syncErrorAfter = afterExchanges;
  // Starts the count afresh, so afterExchanges counts from this call and not from the server's
  // start.
  impl_->syncAnswered = 0;
}

void ImServer::setSyncRestarts(size_t replies) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->syncRestarts = replies;
}

// Counts what answerSync has not handed out yet; a user without a queue has 0.
size_t ImServer::offlineCount(uint64_t userTinyId) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto it = impl_->offlineQueues.find(userTinyId);
  return it == impl_->offlineQueues.end() ? 0 : it->second.waiting.size();
}

std::vector<SyncRequest> ImServer::syncRequests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->syncRequests.list();
}

// Takes the two ids in either order and returns a copy, oldest stored first, that the caller can
// read without the lock.
std::vector<std::string> ImServer::c2cHistory(uint64_t a, uint64_t b) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto it = impl_->c2cHistory.find({std::min(a, b), std::max(a, b)});
  return it == impl_->c2cHistory.end() ? std::vector<std::string>() : it->second;
}

// Adds to the history only, so the message can be fetched by answerRamble but is neither queued
// nor pushed.
void ImServer::storeC2CMessage(uint64_t a, uint64_t b, const std::string& serverMsg) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->c2cHistory[{std::min(a, b), std::max(a, b)}].push_back(serverMsg);
}

void ImServer::setRambleNeverComplete(bool never) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->rambleNeverComplete = never;
}

// answerRamble logs a request once its payload has parsed, so rejected ones are not counted.
size_t ImServer::rambleRequestCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->rambleRequests.size();
}

std::vector<RemovedKey> ImServer::removedKeys() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->removedKeys.list();
}

}  // namespace testnet
