// MsgDupCache: one signed-in user's filter of recently seen messages, which
// drops messages that a sync, a push and long polling deliver more than
// once. Others' one-to-one and system messages are known by their exact
// key, own messages by type, random number, conversation (and, one-to-one,
// seq) within 60 seconds, others' group messages by a window of seen seqs
// per group. Owned by the message manager; in memory only, one mutex.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "imkit/imcore/src/MsgDupKey.h"

namespace imcore {

class MsgNode;
class MsgStore;

// The filter's state for one group: the seqs from min to max that were
// not seen yet (min 0: empty).
struct GroupSeqWindow {
  uint64_t min_seq = 0;
  uint64_t max_seq = 0;
  std::set<uint64_t> missing;

  // Steps the window with a message's seq; true when it is a duplicate.
  bool Check(uint64_t seq, bool isSelf);
};

class MsgDupCache {
 public:
  // Own-message keys of one conversation and random number closer in time
  // than this are one message.
  static constexpr uint64_t kSelfWindowSeconds = 60;
  // Key-set trimming: at `kTrim...At` keys, remove from the front until
  // `kTrim...To` remain.
  static constexpr size_t kTrimSelfAt = 101;
  static constexpr size_t kTrimSelfTo = 50;
  static constexpr size_t kTrimOtherAt = 1001;
  static constexpr size_t kTrimOtherTo = 500;
  // Most seqs one window fill adds, and what is kept after a fill.
  static constexpr size_t kMissingFill = 150;
  static constexpr size_t kMissingKeep = 100;
  // Age of the stored messages that seed the filter at start.
  static constexpr uint32_t kRecentSeconds = 120;

  MsgDupCache();
  ~MsgDupCache();
  MsgDupCache(const MsgDupCache&) = delete;
  MsgDupCache& operator=(const MsgDupCache&) = delete;

  // True when the message was seen before; records it otherwise.
  bool CheckDupMsg(const MsgNode& node);
  bool CheckGroupDupMsg(const MsgNode& node);
  bool CheckC2CSelfDupMsg(const MsgNode& node);
  bool CheckC2COtherDupMsg(const MsgNode& node);
  // Forgets the seq window of a group.
  void RemoveGrpCache(const std::string& groupId);
  // Seeds the one-to-one and system keys from the store's recent messages.
  bool LoadRecentKeys(MsgStore& store);

  // Sizes, for the tests of trimming.
  size_t c2c_other_size() const;
  size_t c2c_self_size() const;
  size_t group_self_size() const;

 private:
  // An ordered key set; own-message sets find a duplicate among the
  // neighbours within the 60-second window.
  class KeySet;

  std::unique_ptr<KeySet> c2cOtherKeys_;
  std::unique_ptr<KeySet> c2cSelfKeys_;
  std::unique_ptr<KeySet> groupSelfKeys_;
  std::unordered_map<std::string, GroupSeqWindow> groupWindows_;
  mutable std::mutex mutex_;
};

// The filter key of a message node (type and sid of its conversation).
MsgDupKey MakeDupKey(const MsgNode& node);

}  // namespace imcore
