// GroupSeqTable: per group, the sequence number of the newest message the
// user knows of and the one up to which the user has read. Owned by the
// message manager; every operation holds the table's mutex.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace imcore {

class MsgManager;

class GroupSeqTable {
 public:
  // (latest seq, read seq)
  using SeqPair = std::pair<uint32_t, uint32_t>;

  GroupSeqTable() = default;
  GroupSeqTable(const GroupSeqTable&) = delete;
  GroupSeqTable& operator=(const GroupSeqTable&) = delete;

  // The group's pair, or (0, 0) when it has no entry; creates nothing.
  SeqPair Get(const std::string& groupId) const;
  // The group's pair, entering (0, 0) when absent. `change`, when given,
  // may alter the pair in place under the table's lock.
  SeqPair GetOrAdd(const std::string& groupId,
                   const std::function<void(SeqPair&)>& change = nullptr);
  bool Contains(const std::string& groupId) const;
  void Erase(const std::string& groupId);
  void Clear();
  // Number of groups with an entry.
  size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, SeqPair> seqs_;
};

// The manager's table, or one process-wide table while the manager (or its
// table) does not exist. Never null.
GroupSeqTable* GetGroupSeqCache(MsgManager* manager);

}  // namespace imcore
