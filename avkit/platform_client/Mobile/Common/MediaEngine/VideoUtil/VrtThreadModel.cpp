/*
 * Passes items written by other threads to one worker thread; a second class runs a callback at
 * intervals. A write queues an item under the queue lock and signals the event; the worker takes
 * it out under the lock, commands first, and calls HandleItem without the lock. Start makes the
 * event before the thread, and Stop joins the thread before destroying the event. Items still
 * queued after Stop wait for the next Start, and the destructor clears them.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/VrtThreadModel.h"

#include <cstring>

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace vrtthread_detail {
constexpr const char* kModule = "unnamed";
constexpr const char* kSource = "platform_client/Mobile/Common/MediaEngine/VideoUtil/VrtThreadModel";
// xpthread_create's middle of the scheduling range.
constexpr int kMiddlePriority = 1;
constexpr int kDetailLevel = 5;
}  // namespace vrtthread_detail

CVrtThreadModelBase::CVrtThreadModelBase() { xplock_init(&m_queueLock); }

CVrtThreadModelBase::~CVrtThreadModelBase() {
  Stop(UINT32_MAX);
  xplock_lock(&m_queueLock);
  // An event is left here when Start made it but could not create the thread; Stop returns early
  // then.
  if (m_hEvent) {
    xpevent_destroy(m_hEvent);
    m_hEvent = nullptr;
  }
  clearQueuesLocked();
  m_commandPool.release();
  m_dataPool.release();
  xplock_unlock(&m_queueLock);
  xplock_destroy(&m_queueLock);
}

void CVrtThreadModelBase::SetName(const xp::strutf16& name) {
  m_name = name;
  m_narrowName = xp::strutf8(m_name).c_str();
}

uint32_t CVrtThreadModelBase::Start(uint32_t priority, uint32_t value) {
  m_uPriority = priority;
  // Writers signal the event under the queue lock, so it is made and
  // destroyed under it.
  xplock_lock(&m_queueLock);
  if (!m_hEvent) m_hEvent = xpevent_create(false, false);
  const bool haveEvent = m_hEvent != nullptr;
  xplock_unlock(&m_queueLock);
  if (!haveEvent) return kThreadFailed;
  if (m_hThread.load()) return kThreadDone;
  m_uCurrentLength = 0;
  // Cleared before the thread exists: a worker that read the true left by an earlier Stop would
  // end at its first wake.
  m_bQuit = false;
  xpthread_t thread =
      xpthread_create(&CVrtThreadModelBase::threadEntry, this, vrtthread_detail::kMiddlePriority);
  if (!thread) return kThreadFailed;
  m_hThread = thread;
  LogWriter::Print(LogWriter::Instance(), vrtthread_detail::kDetailLevel, vrtthread_detail::kModule,
                   vrtthread_detail::kSource, __LINE__, "Start", "Thread[%p:%s]::Start(%lu, %lu)",
                   static_cast<void*>(thread), m_narrowName.c_str(),
                   static_cast<unsigned long>(priority), static_cast<unsigned long>(value));
  return kThreadDone;
}

// The flag is set before the signal, so a waiting worker wakes to find it set. A busy worker tests
// the flag after its next wait, which comes once both queues are empty, so the join can last until
// the queued items are handled.
uint32_t CVrtThreadModelBase::Stop(uint32_t value) {
  xpthread_t thread = m_hThread.load();
  if (!thread) return kThreadDone;
  LogWriter::Print(LogWriter::Instance(), vrtthread_detail::kDetailLevel, vrtthread_detail::kModule,
                   vrtthread_detail::kSource, __LINE__, "Stop", "Thread[%p:%s]::Stop(%lu)",
                   static_cast<void*>(thread), m_narrowName.c_str(),
                   static_cast<unsigned long>(value));
  m_hThread = nullptr;
  m_bQuit = true;
  xpevent_signal(m_hEvent);
  // After a join the stop only frees the record.
  if (xpthread_join(thread) == 0) xpthread_stop(thread, 0);
  // Writers may still be running, so the event goes under the lock: they find it either alive or
  // null, and skip the signal on null.
  xplock_lock(&m_queueLock);
  xpevent_destroy(m_hEvent);
  m_hEvent = nullptr;
  xplock_unlock(&m_queueLock);
  return kThreadDone;
}

int CVrtThreadModelBase::threadEntry(void* self) {
  static_cast<CVrtThreadModelBase*>(self)->workerLoop();
  return 0;
}

// The event holds one signal however many writes were made, so the worker waits only when both
// queues are empty. Three writes during one handler call are taken in a row; the signal they left
// then ends the next wait with nothing queued, and the loop goes round again. A write between the
// check and the wait is not lost, as its signal stays set.
void CVrtThreadModelBase::workerLoop() {
  for (;;) {
    xplock_lock(&m_queueLock);
    const bool empty = m_commandQueue.empty() && m_dataQueue.empty();
    xplock_unlock(&m_queueLock);
    if (empty) {
      if (xpevent_wait(m_hEvent) != 0 || m_bQuit.load()) return;
    }
    Item item;
    xplock_lock(&m_queueLock);
    std::list<Item>* queue = !m_commandQueue.empty() ? &m_commandQueue
                             : !m_dataQueue.empty()  ? &m_dataQueue
                                                     : nullptr;
    if (!queue) {
      xplock_unlock(&m_queueLock);
      continue;
    }
    item = std::move(queue->front());
    queue->pop_front();
    m_pCurrentData = item.buffer ? item.buffer->GetData() : nullptr;
    m_uCurrentLength = item.length;
    m_uCurrentWords[0] = item.word1;
    m_uCurrentWords[1] = item.word2;
    m_uCurrentWords[2] = item.word3;
    uint8_t* data = m_pCurrentData;
    xplock_unlock(&m_queueLock);
    // The local item keeps its reference during the call, so the pool cannot hand the block out
    // again while the handler uses it.
    if (data && item.length != 0) HandleItem(data, item.length, item.word2, item.word1, item.word3);
    // The block goes back to its pool here, outside the lock.
    item.buffer.release();
  }
}

// The length of a write is the block size, so writes of 100, 100 and 60 bytes use two pools.
// Answers whether the pool was replaced.
bool CVrtThreadModelBase::ensurePool(xp_shared_ptr<MediaBufferPool>* pool, uint32_t blocks,
                                     uint32_t length) {
  if (*pool && (*pool)->GetBlockSize() == length) return false;
  *pool = xp_shared_ptr<MediaBufferPool>(new MediaBufferPool(blocks, length));
  return true;
}

void CVrtThreadModelBase::clearQueuesLocked() {
  m_commandQueue.clear();
  m_dataQueue.clear();
}

// Expects the lock held and a block of at least `length` bytes, which ensurePool gives by matching
// sizes. Without an event the item just stays queued; a new worker looks at the queues before its
// first wait.
void CVrtThreadModelBase::queueLocked(std::list<Item>* queue, Item item, const void* data,
                                      uint32_t length) {
  std::memcpy(item.buffer->GetData(), data, length);
  item.buffer->SetLength(static_cast<int32_t>(length));
  item.length = length;
  queue->push_back(std::move(item));
  if (m_hEvent) xpevent_signal(m_hEvent);
}

// Never drops an older command: with one in the handler and seven queued, the next of the same
// length answers kWriteNoBlock.
int CVrtThreadModelBase::WriteCommand(const void* data, uint32_t length, uint32_t word1,
                                      uint32_t word2) {
  if (!data || length == 0) return kWriteNothing;
  xplock_lock(&m_queueLock);
  ensurePool(&m_commandPool, kCommandBlocks, length);
  Item item;
  const bool got = MediaBufferPool::GetBuffer(m_commandPool, &item.buffer);
  if (got) {
    item.word1 = word1;
    item.word2 = word2;
    queueLocked(&m_commandQueue, std::move(item), data, length);
  }
  xplock_unlock(&m_queueLock);
  return got ? kWriteQueued : kWriteNoBlock;
}

int CVrtThreadModelBase::WriteData(const void* data, uint32_t length, uint32_t word1,
                                   uint32_t word2, uint32_t word3) {
  if (!data || length == 0) return kWriteNothing;
  xplock_lock(&m_queueLock);
  // The queue is emptied before its pool is replaced, so no queued item
  // keeps a pool of the old size.
  if (!m_dataPool || m_dataPool->GetBlockSize() != length) {
    m_dataQueue.clear();
    ensurePool(&m_dataPool, kDataBlocks, length);
  }
  Item item;
  bool got = MediaBufferPool::GetBuffer(m_dataPool, &item.buffer);
  // Dropping the oldest item frees its block for the second try. With one item in the handler and
  // one queued, a third write of the same length replaces the queued one.
  if (!got && !m_dataQueue.empty()) {
    m_dataQueue.pop_front();
    got = MediaBufferPool::GetBuffer(m_dataPool, &item.buffer);
  }
  if (got) {
    item.word1 = word1;
    item.word2 = word2;
    item.word3 = word3;
    queueLocked(&m_dataQueue, std::move(item), data, length);
  }
  xplock_unlock(&m_queueLock);
  return got ? kWriteQueued : kWriteNoBlock;
}

// Shares the caller's buffer without a copy, so its bytes must stay unchanged until the handler is
// done with them.
int CVrtThreadModelBase::WriteBuffer(const xp_shared_ptr<CMediaBuffer>& buffer, uint32_t length,
                                     uint32_t word1, uint32_t word2, uint32_t word3) {
  if (length == 0 || !buffer || !buffer->GetData()) return kWriteNothing;
  xplock_lock(&m_queueLock);
  Item item;
  item.buffer = buffer;
  item.length = length;
  item.word1 = word1;
  item.word2 = word2;
  item.word3 = word3;
  // Added before the trim, so the newest item stays: a third one makes the front one go.
  m_dataQueue.push_back(std::move(item));
  while (m_dataQueue.size() > kMaxBufferedData) m_dataQueue.pop_front();
  if (m_hEvent) xpevent_signal(m_hEvent);
  xplock_unlock(&m_queueLock);
  return kWriteQueued;
}

size_t CVrtThreadModelBase::QueuedCommands() {
  xplock_lock(&m_queueLock);
  const size_t n = m_commandQueue.size();
  xplock_unlock(&m_queueLock);
  return n;
}

size_t CVrtThreadModelBase::QueuedData() {
  xplock_lock(&m_queueLock);
  const size_t n = m_dataQueue.size();
  xplock_unlock(&m_queueLock);
  return n;
}

CVrtPeriodicThread::~CVrtPeriodicThread() { Stop(); }

// A second Start returns true but keeps the first callback, owner and interval.
bool CVrtPeriodicThread::Start(Callback callback, void* owner, uint32_t intervalMs) {
  if (m_bStarted) return true;
  m_pfnCallback = callback;
  m_pOwner = owner;
  m_uInterval = intervalMs;
  m_hWake = xpevent_create(false, false);
  if (!m_hWake) return false;
  // Set before the thread is made, because threadEntry ends at once when it reads 0.
  m_bRunning = 1;
  m_hThread =
      xpthread_create(&CVrtPeriodicThread::threadEntry, this, vrtthread_detail::kMiddlePriority);
  if (!m_hThread) {
    m_bRunning = 0;
    xpevent_destroy(m_hWake);
    m_hWake = nullptr;
    return false;
  }
  m_bStarted = 1;
  return true;
}

void CVrtPeriodicThread::Stop() {
  if (!m_bStarted) return;
  m_bRunning = 0;
  xpevent_signal(m_hWake);
  if (xpthread_join(m_hThread) == 0) xpthread_stop(m_hThread, 0);
  m_hThread = nullptr;
  xpevent_destroy(m_hWake);
  m_hWake = nullptr;
  m_bStarted = 0;
}

// The first call comes at once. The wait follows each call, so the period is the interval plus the
// callback's own time: 20 ms with a 5 ms callback gives calls 25 ms apart. The second test skips
// the wait when Stop came during the callback.
int CVrtPeriodicThread::threadEntry(void* self) {
  auto* timer = static_cast<CVrtPeriodicThread*>(self);
  while (timer->m_bRunning.load()) {
    if (timer->m_pfnCallback) timer->m_pfnCallback(timer->m_pOwner);
    if (!timer->m_bRunning.load()) break;
    xpevent_timedwait(timer->m_hWake, static_cast<int>(timer->m_uInterval));
  }
  return 0;
}
