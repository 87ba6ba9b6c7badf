#include "imkit/imcore/src/GroupSeqTable.h"

#include "imkit/imcore/src/MsgManager.h"

namespace imcore {

GroupSeqTable::SeqPair GroupSeqTable::Get(const std::string& groupId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = seqs_.find(groupId);
  return it == seqs_.end() ? SeqPair{0, 0} : it->second;
}

GroupSeqTable::SeqPair GroupSeqTable::GetOrAdd(const std::string& groupId,
                                               const std::function<void(SeqPair&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  SeqPair& pair = seqs_[groupId];
  if (change) change(pair);
  return pair;
}

bool GroupSeqTable::Contains(const std::string& groupId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seqs_.count(groupId) != 0;
}

void GroupSeqTable::Erase(const std::string& groupId) {
  std::lock_guard<std::mutex> lock(mutex_);
  seqs_.erase(groupId);
}

void GroupSeqTable::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  seqs_.clear();
}

size_t GroupSeqTable::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seqs_.size();
}

GroupSeqTable* GetGroupSeqCache(MsgManager* manager) {
  if (manager != nullptr) {
    if (GroupSeqTable* table = manager->group_seq_table()) return table;
  }
  // Never destroyed: the IM core's queues may still ask while the process
  // exits.
  static auto* fallback = new GroupSeqTable();
  return fallback;
}

}  // namespace imcore
