// CAVGViewIndexMap: a small, stable view index (1, 2, 3, ...) for each
// remote member whose video is shown, and the member of an index again.
// A freed index goes to the next member added. The video logics own one
// each and call it from several threads: the index table and the member
// map each have their own lock, taken map first, then table.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "avkit/XPlatform/xputil/xplock.h"

class CAVGViewIndexMap {
 public:
  CAVGViewIndexMap();
  ~CAVGViewIndexMap();
  CAVGViewIndexMap(const CAVGViewIndexMap&) = delete;
  CAVGViewIndexMap& operator=(const CAVGViewIndexMap&) = delete;

  // Gives the member an index when it has none; user 0 is ignored.
  void Add(uint64_t uin);
  // The member's index, 0 when it has none.
  uint32_t Find(uint64_t uin);
  // The member of `index`, 0 when the index is out of range or free.
  uint64_t GetByIndex(uint32_t index);
  // Replaces `out` with a copy of the member map.
  void CopyMap(std::map<uint64_t, uint32_t>& out);
  // Frees the member's index and forgets it; user 0 is ignored.
  void Remove(uint64_t uin);
  // Slots in the index table, free ones included.
  uint32_t GetTableSize();

 private:
  // Under the table lock: the first free slot's index, else a new one at
  // the end; 0 for user 0.
  uint32_t AllocIndex(uint64_t uin);
  // Under the table lock: frees `index`; false when it is out of range.
  bool ReleaseIndex(uint32_t index);

  xpmutex_t m_tableLock;
  // Slot k holds the member of index k + 1, 0 when free.
  std::vector<uint64_t> m_table;
  xpmutex_t m_mapLock;
  std::map<uint64_t, uint32_t> m_map;
};
