/*
 * Keeps a graph's node table, event listeners and shared pool, and gates pulls against start and
 * stop. The table stores plain node pointers under its own lock, so a node has to leave through
 * Remove before it is destroyed: the destructor writes into those still listed. Pulls run between
 * BeginPull and EndPull under a second lock, which SetRunning also takes.
 */
#include "avkit/comp/libStreamFramework/CParserRegistry.h"

#include <cstring>

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

CParserRegistry::~CParserRegistry() {
  ReleaseSharedPool();
  // Nodes still listed outlive the graph: they must not reach back.
  CSysAutoLock hold(lock_);
  for (auto& entry : table_) entry.node->registry_ = nullptr;
  table_.clear();
}

// A node already listed keeps its entry and id. Ids count up from 0 and are not reused after
// Remove, since nextId_ only grows.
void CParserRegistry::Add(CParserBase* node) {
  CSysAutoLock hold(lock_);
  for (const auto& entry : table_) {
    if (entry.node == node) return;
  }
  Entry entry{};
  const char* name = node->GetName();
  if (name != nullptr) std::strncpy(entry.name, name, kParserNameSize - 1);
  entry.name[kParserNameSize - 1] = '\0';
  entry.id = nextId_++;
  entry.node = node;
  table_.push_back(entry);
  node->id_ = entry.id;
}

void CParserRegistry::Remove(CParserBase* node) {
  if (node == nullptr) return;
  CSysAutoLock hold(lock_);
  for (auto it = table_.begin(); it != table_.end(); ++it) {
    if (it->node == node) {
      table_.erase(it);
      return;
    }
  }
}

void CParserRegistry::AddEventNotify(int32_t code, CParserEventNotify* listener) {
  if (listener == nullptr) return;
  listeners_.push_back(Listener{code, listener});
}

void CParserRegistry::NotifyEvent(int32_t code, int32_t value1, int32_t value2) {
  // OnEvent must not add or clear listeners, which would invalidate this loop's iterators.
  for (const auto& l : listeners_) {
    if (l.code == code) l.listener->OnEvent(code, value1, value2);
  }
}

int32_t CParserRegistry::CreateSharedPool() {
  ReleaseSharedPool();
  sharedPool_ = CDatBufAlloc::Create();
  if (sharedPool_ == nullptr) return KAVO_OUT_OF_MEMORY;
  return sharedPool_->Preallocate(2);
}

void CParserRegistry::ReleaseSharedPool() { KavoSafeRelease(sharedPool_); }

bool CParserRegistry::BeginPull() {
  if (pullLock_.TryLock() != 0) return false;
  // Success leaves pullLock_ held until EndPull, so a SetRunning on another thread waits for the
  // pull.
  if (running_) return true;
  pullLock_.Unlock();
  return false;
}

void CParserRegistry::EndPull() { pullLock_.Unlock(); }

void CParserRegistry::SetRunning(bool running) {
  CSysAutoLock hold(pullLock_);
  running_ = running;
}

std::vector<CParserRegistry::Entry> CParserRegistry::Entries() {
  CSysAutoLock hold(lock_);
  return table_;
}
