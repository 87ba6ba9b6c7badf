#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/msg_cache/MsgCache.h"

#include <utility>

#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/pbgen/MsgRecordRules.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imsvc_msg_common.pb.h"

namespace imcore {

namespace {

constexpr size_t kNotFound = static_cast<size_t>(-1);
// An own message and its copy whose times are this far apart or closer are
// one entry.
constexpr int64_t kSameOwnMsgWindow = 10;

std::string ServerForm(const MsgBuilder& builder, const MsgNode& node) {
  corvane::im::im_service::msg_common::Msg wire;
  builder.BuildServerPbMsg(node, &wire, false, 0, 0, kMsgClassOrdinary);
  return wire.SerializeAsString();
}

}  // namespace

MsgCache::MsgCache(std::string identifier, int type)
    : type_(type), identifier_(std::move(identifier)) {}

MsgCache::~MsgCache() = default;

bool MsgCache::IsGroup() const { return type_ == kGroupSession; }

MsgCache::Entry MsgCache::KeyOf(const NodePtr& node) {
  Entry entry = node->Read([](const pb::Msg& record) {
    Entry key;
    key.seq = record.seq();
    key.time = msgTime(record);
    key.rand = record.rand();
    key.is_self = record.is_self();
    return key;
  });
  entry.node = node;
  return entry;
}

bool MsgCache::Before(const Entry& a, const Entry& b) const {
  const auto utime = [](int64_t t) { return static_cast<uint64_t>(t); };
  if (IsGroup()) {
    if (a.seq != b.seq) return a.seq > b.seq;
    if (a.time != b.time) return utime(a.time) > utime(b.time);
    return a.rand > b.rand;
  }
  if (a.time != b.time) return utime(a.time) > utime(b.time);
  if (a.rand != b.rand) return a.rand > b.rand;
  return a.seq > b.seq;
}

bool MsgCache::Same(const Entry& a, const Entry& b) const {
  if (!Before(a, b) && !Before(b, a)) return true;
  if (IsGroup()) return false;
  const int64_t diff = a.time - b.time;
  return diff >= -kSameOwnMsgWindow && diff <= kSameOwnMsgWindow && a.rand == b.rand &&
         a.seq == b.seq && a.is_self && b.is_self;
}

size_t MsgCache::FindSameLocked(const Entry& probe) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (Same(entries_[i], probe)) return i;
  }
  return kNotFound;
}

bool MsgCache::InsertLocked(const NodePtr& node) {
  Entry entry = KeyOf(node);
  if (FindSameLocked(entry) != kNotFound) return false;
  size_t at = 0;
  while (at < entries_.size() && Before(entries_[at], entry)) ++at;
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  return true;
}

void MsgCache::TrimLocked() {
  while (entries_.size() > kMsgCacheCapacity) entries_.pop_back();
}

void MsgCache::AddStoredMsg(const NodePtr& node) {
  if (!node) return;
  std::lock_guard<std::mutex> lock(mutex_);
  InsertLocked(node);
  TrimLocked();
}

void MsgCache::AddMsg(const NodePtr& node) {
  if (!node) return;
  std::lock_guard<std::mutex> lock(mutex_);
  const bool inserted = InsertLocked(node);
  TrimLocked();
  if (IsGroup()) return;
  node->Read([inserted](const pb::Msg& record) {
    if (inserted) {
      IMCORE_LOGD("insert into c2c_msgs: client_time=%llu, server_time=%llu, seq=%llu, rand=%llu",
                  Ull(record.client_time()), Ull(record.server_time()), Ull(record.seq()),
                  Ull(record.rand()));
    } else {
      IMCORE_LOGD(
          "insert into c2c_msgs has exist: client_time=%llu, server_time=%llu, seq=%llu, rand=%llu",
          Ull(record.client_time()), Ull(record.server_time()), Ull(record.seq()),
          Ull(record.rand()));
    }
  });
}

std::vector<MsgCache::NodePtr> MsgCache::GetMsgs(uint32_t count, const NodePtr& anchor) const {
  std::vector<NodePtr> out;
  std::lock_guard<std::mutex> lock(mutex_);
  size_t from = 0;
  if (anchor) {
    const Entry probe = KeyOf(anchor);
    while (from < entries_.size() && !Before(probe, entries_[from])) ++from;
  }
  for (size_t i = from; i < entries_.size() && out.size() < count; ++i) {
    // An own copy of the anchor a few seconds older is the anchor too.
    if (anchor && Same(entries_[i], KeyOf(anchor))) continue;
    out.push_back(entries_[i].node);
  }
  return out;
}

void MsgCache::DeleteMsg(const NodePtr& anchor) {
  IMCORE_LOGD("MsgCache: delete msgs: grp_msgs_size=%d c2c_msgs_size=%d",
              IsGroup() ? static_cast<int>(Size()) : 0, IsGroup() ? 0 : static_cast<int>(Size()));
  std::lock_guard<std::mutex> lock(mutex_);
  if (!anchor) {
    entries_.clear();
    return;
  }
  const Entry probe = KeyOf(anchor);
  size_t from = 0;
  while (from < entries_.size() && Before(entries_[from], probe) && !Same(entries_[from], probe)) {
    ++from;
  }
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(from), entries_.end());
}

void MsgCache::RemoveMsg(const NodePtr& node) {
  if (!node) return;
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t at = FindSameLocked(KeyOf(node));
  if (at != kNotFound) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
}

bool MsgCache::ReplaceMsg(const NodePtr& node) {
  if (!node) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  const bool ownSent = node->Read([](const pb::Msg& record) {
    return record.is_self() && record.status() == kMsgStatusSent;
  });
  if (!ownSent) return false;
  const size_t at = FindSameLocked(KeyOf(node));
  if (at == kNotFound) return false;
  const MsgBuilder builder(identifier_);
  if (ServerForm(builder, *entries_[at].node) == ServerForm(builder, *node)) return false;
  const bool group = IsGroup();
  node->Read([group](const pb::Msg& record) {
    if (group) {
      IMCORE_LOGD("ReplaceMsg grp to cache: rand=%u, status=%u server_time=%u seq=%u",
                  static_cast<unsigned>(record.rand()), static_cast<unsigned>(record.status()),
                  static_cast<unsigned>(record.server_time()), static_cast<unsigned>(record.seq()));
    } else {
      IMCORE_LOGD("ReplaceMsg c2c to cache: rand=%u, status=%u server_time=%u seq=%u",
                  static_cast<unsigned>(record.rand()), static_cast<unsigned>(record.status()),
                  static_cast<unsigned>(record.server_time()), static_cast<unsigned>(record.seq()));
    }
  });
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  InsertLocked(node);
  return true;
}

void MsgCache::UpdateCache(const Msg& msg, uint64_t seq, uint64_t serverTime) {
  MsgNode* node = msg.GetMsgNode();
  if (node == nullptr) {
    IMCORE_LOGD("AddMsg to cache: rand=%u, status=%u server_time=%u seq=%u", 0u,
                static_cast<unsigned>(kMsgStatusSending), 0u, 0u);
    return;
  }
  // The node's identity as of one moment: the held entry is found by it.
  struct Identity {
    int status;
    uint64_t rand;
    int64_t clientTime;
  };
  const Identity self = node->Read([](const pb::Msg& record) {
    IMCORE_LOGD("AddMsg to cache: rand=%u, status=%u server_time=%u seq=%u",
                static_cast<unsigned>(record.rand()), static_cast<unsigned>(record.status()),
                static_cast<unsigned>(record.server_time()), static_cast<unsigned>(record.seq()));
    return Identity{record.status(), record.rand(), record.client_time()};
  });
  if (self.status != kMsgStatusSent) return;
  const auto stamp = [seq, serverTime](pb::Msg& record) {
    record.set_server_time(static_cast<int64_t>(serverTime));
    record.set_seq(seq);
  };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t at = kNotFound;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const bool same = entries_[i].node->Read([&self](const pb::Msg& held) {
        return held.rand() == self.rand && held.client_time() == self.clientTime;
      });
      if (same) {
        at = i;
        break;
      }
    }
    if (at != kNotFound) {
      const Entry held = entries_[at];
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
      // The entry is re-keyed with the values the server gave, so that the
      // server's own copy of the message finds it later.
      node->Write(stamp);
      if (IsGroup()) {
        IMCORE_LOGD("Update GRP Cache: erase seq: %llu|rand: %llu", Ull(held.seq),
                    Ull(held.rand));
        InsertLocked(msg.GetMsgNodePtr());
      } else {
        IMCORE_LOGD("Update C2C Cache: client_time=%llu, server_time=%llu, seq=%llu, rand=%llu",
                    Ull(self.clientTime), Ull(serverTime), Ull(seq), Ull(self.rand));
        const bool inserted = InsertLocked(msg.GetMsgNodePtr());
        IMCORE_LOGD("insert to c2c_msgs: %d", inserted ? 1 : 0);
      }
      TrimLocked();
    }
    node->Write(stamp);
  }
  std::shared_ptr<SessionNode> session = node->GetSessionNode();
  const std::string sid = session ? session->sid() : std::string();
  node->Read([&sid](const pb::Msg& record) {
    IMCORE_LOGD("Update to cache: sess=%s rand=%u, status=%u server_time=%u seq=%u", sid.c_str(),
                static_cast<unsigned>(record.rand()), static_cast<unsigned>(record.status()),
                static_cast<unsigned>(record.server_time()), static_cast<unsigned>(record.seq()));
  });
}

size_t MsgCache::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

}  // namespace imcore
