#include "avkit/comp/libKAVO/CUinList.h"

#include <algorithm>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"

int CUinList::AddUin(uint32_t highId, uint32_t lowId) {
  KAVOLogPrint(1, __FILE__, __LINE__, "[Info] AddUin highid = %u,lowid = %u\n", highId, lowId);
  if (!Contains((static_cast<uint64_t>(highId) << 32) | lowId)) pairs_.push_back(Pair{highId, lowId});
  return 0;
}

int CUinList::RemoveUin(uint32_t highId, uint32_t lowId) {
  KAVOLogPrint(1, __FILE__, __LINE__, "[Info] RemoveUin highid = %u,lowid = %u\n", highId, lowId);
  auto it = std::find_if(pairs_.begin(), pairs_.end(),
                         [&](const Pair& p) { return p.high == highId && p.low == lowId; });
  if (it == pairs_.end()) return -1;
  pairs_.erase(it);
  return 0;
}

int CUinList::AddUin64(uint64_t id) {
  AddUin(static_cast<uint32_t>(id >> 32), static_cast<uint32_t>(id & 0xFFFFFFFFu));
  return 0;
}

int CUinList::RemoveUin64(uint64_t id) {
  RemoveUin(static_cast<uint32_t>(id >> 32), static_cast<uint32_t>(id & 0xFFFFFFFFu));
  return 0;
}

int CUinList::Clear() {
  pairs_.clear();
  return 0;
}

bool CUinList::Contains(uint64_t id) const {
  const uint32_t high = static_cast<uint32_t>(id >> 32);
  const uint32_t low = static_cast<uint32_t>(id & 0xFFFFFFFFu);
  return std::any_of(pairs_.begin(), pairs_.end(),
                     [&](const Pair& p) { return p.high == high && p.low == low; });
}
