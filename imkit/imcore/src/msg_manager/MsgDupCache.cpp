#include "imkit/imcore/src/msg_manager/MsgDupCache.h"

#include <tuple>
#include <vector>

#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/SessionNode.h"

namespace imcore {

// Named rather than anonymous: the key sets, members of a class with
// external linkage, hold these types.
namespace dupcache {

enum class KeyOrder { GroupSelf, C2CSelf, Other };

// The fields that identify one message in a set apart from its time, and
// the time. Own-message sets compare the identity exactly and treat times
// within the window as equal; the other set compares everything exactly.
auto Identity(const MsgDupKey& k, KeyOrder order) {
  const uint64_t seq = order == KeyOrder::GroupSelf ? 0 : k.seq;
  return std::make_tuple(static_cast<int32_t>(k.type), k.is_self, k.rand, seq, k.sid);
}

}  // namespace dupcache

using dupcache::Identity;
using dupcache::KeyOrder;

class MsgDupCache::KeySet {
 public:
  explicit KeySet(KeyOrder order) : order_(order) {}

  // Inserts the key unless an equal one is there; true when it was.
  bool Insert(const MsgDupKey& key) {
    if (order_ != KeyOrder::Other) {
      // Keys are ordered by identity, then time: the candidates are the
      // entries of the same identity whose time is within the window.
      const uint64_t from = key.time > kSelfWindowSeconds ? key.time - kSelfWindowSeconds : 0;
      MsgDupKey probe = key;
      probe.time = from;
      for (auto it = keys_.lower_bound(probe); it != keys_.end(); ++it) {
        if (Identity(*it, order_) != Identity(key, order_)) break;
        if (it->time > key.time + kSelfWindowSeconds) break;
        return true;
      }
    }
    return !keys_.insert(key).second;
  }

  // Removes keys from the front until `keep` remain.
  void TrimTo(size_t keep) {
    while (keys_.size() > keep) keys_.erase(keys_.begin());
  }

  size_t size() const { return keys_.size(); }

 private:
  struct Less {
    KeyOrder order;
    bool operator()(const MsgDupKey& a, const MsgDupKey& b) const {
      if (order == KeyOrder::Other) {
        return std::make_tuple(static_cast<int64_t>(a.time), a.rand, a.seq,
                               static_cast<int32_t>(a.type), a.is_self, a.sid) <
               std::make_tuple(static_cast<int64_t>(b.time), b.rand, b.seq,
                               static_cast<int32_t>(b.type), b.is_self, b.sid);
      }
      const auto ia = Identity(a, order);
      const auto ib = Identity(b, order);
      if (ia != ib) return ia < ib;
      return a.time < b.time;
    }
  };

  KeyOrder order_;
  std::set<MsgDupKey, Less> keys_{Less{order_}};
};

MsgDupKey MakeDupKey(const MsgNode& node) {
  MsgDupKey key;
  if (std::shared_ptr<SessionNode> session = node.GetSessionNode()) {
    key.type = static_cast<uint32_t>(session->type());
    key.sid = session->sid();
  }
  node.Read([&key](const pb::Msg& record) {
    key.status = static_cast<uint32_t>(record.status());
    key.seq = record.seq();
    key.time = static_cast<uint64_t>(record.server_time() != 0 ? record.server_time()
                                                                : record.client_time());
    key.rand = record.rand();
    key.is_self = record.is_self();
  });
  return key;
}

bool GroupSeqWindow::Check(uint64_t s, bool isSelf) {
  if (isSelf && s > max_seq) return false;
  if (min_seq == 0) {
    min_seq = max_seq = s;
    return false;
  }
  auto fill = [this](uint64_t top, uint64_t bottom) {
    // top, top - 1, ... down to bottom, until one fill's worth is missing.
    for (uint64_t v = top; missing.size() < MsgDupCache::kMissingFill; --v) {
      missing.insert(v);
      if (v == bottom) break;
    }
    while (missing.size() > MsgDupCache::kMissingKeep) missing.erase(missing.begin());
  };
  if (s < min_seq) {
    if (min_seq - 1 >= s + 1) fill(min_seq - 1, s + 1);
    min_seq = s;
    return false;
  }
  if (s <= max_seq) {
    auto it = missing.find(s);
    if (it == missing.end()) return true;
    missing.erase(it);
    return false;
  }
  if (s - 1 >= max_seq + 1) fill(s - 1, max_seq + 1);
  max_seq = s;
  return false;
}

MsgDupCache::MsgDupCache()
    : c2cOtherKeys_(std::make_unique<KeySet>(KeyOrder::Other)),
      c2cSelfKeys_(std::make_unique<KeySet>(KeyOrder::C2CSelf)),
      groupSelfKeys_(std::make_unique<KeySet>(KeyOrder::GroupSelf)) {
  groupWindows_.max_load_factor(1.0f);
}

MsgDupCache::~MsgDupCache() = default;

bool MsgDupCache::CheckDupMsg(const MsgNode& node) {
  std::shared_ptr<SessionNode> session = node.GetSessionNode();
  if (!session) {
    IMCORE_LOGW("session node null");
    return true;
  }
  if (session->type() == kGroupSession) return CheckGroupDupMsg(node);
  if (session->type() != kSystemSession &&
      node.Read([](const pb::Msg& record) { return record.is_self(); })) {
    return CheckC2CSelfDupMsg(node);
  }
  return CheckC2COtherDupMsg(node);
}

bool MsgDupCache::CheckC2COtherDupMsg(const MsgNode& node) {
  const MsgDupKey key = MakeDupKey(node);
  std::lock_guard<std::mutex> lock(mutex_);
  IMCORE_LOGD("CheckC2COtherDup: is_self=%d, seq=%u, rand=%u, sid=%s, type=%d, time=%u",
              key.is_self ? 1 : 0, static_cast<unsigned>(key.seq), static_cast<unsigned>(key.rand),
              key.sid.c_str(), static_cast<int>(key.type), static_cast<unsigned>(key.time));
  const bool dup = c2cOtherKeys_->Insert(key);
  if (dup) IMCORE_LOGW("dup msg key: %s", key.ToString().c_str());
  if (c2cOtherKeys_->size() >= kTrimOtherAt) c2cOtherKeys_->TrimTo(kTrimOtherTo);
  return dup;
}

bool MsgDupCache::CheckC2CSelfDupMsg(const MsgNode& node) {
  const MsgDupKey key = MakeDupKey(node);
  std::lock_guard<std::mutex> lock(mutex_);
  IMCORE_LOGD("CheckC2CSelfDup: is_self=%d, seq=%u, rand=%u, sid=%s, type=%d, time=%u",
              key.is_self ? 1 : 0, static_cast<unsigned>(key.seq), static_cast<unsigned>(key.rand),
              key.sid.c_str(), static_cast<int>(key.type), static_cast<unsigned>(key.time));
  const bool dup = c2cSelfKeys_->Insert(key);
  if (dup) IMCORE_LOGW("dup msg key: %s", key.ToString().c_str());
  if (c2cSelfKeys_->size() >= kTrimSelfAt) {
    c2cSelfKeys_->TrimTo(kTrimSelfTo);
    c2cSelfKeys_->Insert(key);
  }
  return dup;
}

bool MsgDupCache::CheckGroupDupMsg(const MsgNode& node) {
  const MsgDupKey key = MakeDupKey(node);
  const auto [clientTime, serverTime] = node.Read([](const pb::Msg& record) {
    return std::pair<int64_t, int64_t>(record.client_time(), record.server_time());
  });
  std::lock_guard<std::mutex> lock(mutex_);
  IMCORE_LOGD("check group dup: is_self=%d, rand=%u, client_time=%u, server_time=%u, seq=%u",
              key.is_self ? 1 : 0, static_cast<unsigned>(key.rand),
              static_cast<unsigned>(clientTime), static_cast<unsigned>(serverTime),
              static_cast<unsigned>(key.seq));
  bool dup = groupWindows_[key.sid].Check(key.seq, key.is_self);
  if (key.is_self) {
    dup = groupSelfKeys_->Insert(key);
    if (dup) IMCORE_LOGW("dup msg key: %s", key.ToString().c_str());
    if (groupSelfKeys_->size() >= kTrimSelfAt) {
      groupSelfKeys_->TrimTo(kTrimSelfTo);
      groupSelfKeys_->Insert(key);
    }
  }
  return dup;
}

void MsgDupCache::RemoveGrpCache(const std::string& groupId) {
  std::lock_guard<std::mutex> lock(mutex_);
  IMCORE_LOGD("remove grp dup cache: %s", groupId.c_str());
  groupWindows_.erase(groupId);
}

bool MsgDupCache::LoadRecentKeys(MsgStore& store) {
  std::vector<MsgDupKey> keys;
  store.ReadMsgsRecentTime(keys, kRecentSeconds);
  std::lock_guard<std::mutex> lock(mutex_);
  for (const MsgDupKey& key : keys) {
    if (key.type == kGroupSession) continue;
    if (key.type != kSystemSession && key.is_self) {
      c2cSelfKeys_->Insert(key);
    } else {
      c2cOtherKeys_->Insert(key);
    }
  }
  return true;
}

size_t MsgDupCache::c2c_other_size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return c2cOtherKeys_->size();
}

size_t MsgDupCache::c2c_self_size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return c2cSelfKeys_->size();
}

size_t MsgDupCache::group_self_size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return groupSelfKeys_->size();
}

}  // namespace imcore
