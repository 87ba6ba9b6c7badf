/*
 * Keeps two structures in step: a vector whose slot k names the member holding index k + 1, and a
 * map from member to index. Add and Remove hold the map lock while AllocIndex or ReleaseIndex
 * takes the table lock, so code that nests them the other way round could deadlock. The lookups
 * take just the one lock they need.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGViewIndexMap.h"

namespace {
// Holds an xp mutex for one scope.
class CViewIndexLock {
 public:
  explicit CViewIndexLock(xpmutex_t* mutex) : m_mutex(mutex) { xplock_lock(m_mutex); }
  ~CViewIndexLock() { xplock_unlock(m_mutex); }
  CViewIndexLock(const CViewIndexLock&) = delete;
  CViewIndexLock& operator=(const CViewIndexLock&) = delete;

 private:
  xpmutex_t* m_mutex;
};
}  // namespace

CAVGViewIndexMap::CAVGViewIndexMap() {
  xplock_init(&m_tableLock);
  xplock_init(&m_mapLock);
}

CAVGViewIndexMap::~CAVGViewIndexMap() {
  {
    CViewIndexLock lock(&m_mapLock);
    m_map.clear();
  }
  {
    CViewIndexLock lock(&m_tableLock);
    m_table.clear();
  }
  xplock_destroy(&m_mapLock);
  xplock_destroy(&m_tableLock);
}

void CAVGViewIndexMap::Add(uint64_t uin) {
  if (uin == 0) return;
  CViewIndexLock lock(&m_mapLock);
  // A member already in the map keeps its index, so a repeated call uses up no slot.
  if (m_map.count(uin) != 0) return;
  m_map.emplace(uin, AllocIndex(uin));
}

uint32_t CAVGViewIndexMap::AllocIndex(uint64_t uin) {
  if (uin == 0) return 0;
  CViewIndexLock lock(&m_tableLock);
  // The lowest free slot wins: with slots {7, 0, 9} the next member gets k = 1, index 2; with no
  // zero left it is appended as index 4.
  for (size_t k = 0; k < m_table.size(); ++k) {
    if (m_table[k] == 0) {
      m_table[k] = uin;
      return static_cast<uint32_t>(k + 1);
    }
  }
  m_table.push_back(uin);
  return static_cast<uint32_t>(m_table.size());
}

uint32_t CAVGViewIndexMap::Find(uint64_t uin) {
  CViewIndexLock lock(&m_mapLock);
  auto found = m_map.find(uin);
  return found == m_map.end() ? 0 : found->second;
}

uint64_t CAVGViewIndexMap::GetByIndex(uint32_t index) {
  CViewIndexLock lock(&m_tableLock);
  if (index < 1 || index > m_table.size()) return 0;
  return m_table[index - 1];
}

void CAVGViewIndexMap::CopyMap(std::map<uint64_t, uint32_t>& out) {
  CViewIndexLock lock(&m_mapLock);
  out = m_map;
}

void CAVGViewIndexMap::Remove(uint64_t uin) {
  if (uin == 0) return;
  CViewIndexLock lock(&m_mapLock);
  auto found = m_map.find(uin);
  if (found == m_map.end()) return;
  ReleaseIndex(found->second);
  m_map.erase(found);
}

bool CAVGViewIndexMap::ReleaseIndex(uint32_t index) {
  CViewIndexLock lock(&m_tableLock);
  if (index < 1 || index > m_table.size()) return false;
  // The slot is zeroed, not erased, since erasing would shift the indexes of the members behind
  // it.
  m_table[index - 1] = 0;
  return true;
}

uint32_t CAVGViewIndexMap::GetTableSize() {
  CViewIndexLock lock(&m_tableLock);
  return static_cast<uint32_t>(m_table.size());
}
