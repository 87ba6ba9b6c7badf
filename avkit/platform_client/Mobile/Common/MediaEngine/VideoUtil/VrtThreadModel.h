// The video sessions' worker threads. CVrtThreadModelBase runs one worker
// over two queues of media buffers, commands before data, woken by an
// automatic-reset event; CVrtThreadModel binds it to a handler method of
// its owner (the decode and encode sessions). CVrtPeriodicThread calls a
// function at a fixed interval (the encode session's send timer).
//
// Any thread may write; exactly one worker reads. The queue lock guards
// both queues, both pools and the current item; the handler runs without
// it. Start and Stop belong to the owner's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <string>

#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/XPlatform/xputil/xpstring.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/MediaBuffer.h"

class CVrtThreadModelBase {
 public:
  // Answers of the write operations.
  static constexpr int kWriteNoBlock = 0;
  static constexpr int kWriteNothing = 1;
  static constexpr int kWriteQueued = 2;
  // Answers of Start and Stop.
  static constexpr uint32_t kThreadFailed = 1;
  static constexpr uint32_t kThreadDone = 2;
  static constexpr uint32_t kCommandBlocks = 8;
  static constexpr uint32_t kDataBlocks = 2;
  // WriteBuffer keeps at most this many data items.
  static constexpr size_t kMaxBufferedData = 2;

  CVrtThreadModelBase();
  // Stops the worker, empties both queues (their blocks go back to their
  // pools) and drops both pools.
  virtual ~CVrtThreadModelBase();
  CVrtThreadModelBase(const CVrtThreadModelBase&) = delete;
  CVrtThreadModelBase& operator=(const CVrtThreadModelBase&) = delete;

  // Called on the worker for every item with data: (data, length, word 2,
  // word 1, word 3) of the item as written.
  virtual void HandleItem(uint8_t* data, uint32_t length, uint32_t word2, uint32_t word1,
                          uint32_t word3) = 0;

  // Starts the worker (the priority is kept, the thread runs at the middle
  // priority); 2 also when it already runs, 1 when no event or thread can
  // be had.
  uint32_t Start(uint32_t priority, uint32_t value);
  // Stops the worker and waits for it; 2. The value is only logged.
  uint32_t Stop(uint32_t value);

  // Copies a command into a block of the 8-block command pool and queues
  // it: 2 queued, 1 for null data or length 0, 0 when no block is free.
  int WriteCommand(const void* data, uint32_t length, uint32_t word1, uint32_t word2);
  // Copies data into a block of the 2-block data pool and queues it; when
  // every block is in use the oldest queued item gives up its block.
  int WriteData(const void* data, uint32_t length, uint32_t word1, uint32_t word2,
                uint32_t word3);
  // Queues a buffer as it is, keeping at most the two newest data items:
  // 2, or 1 for length 0 or a buffer without data.
  int WriteBuffer(const xp_shared_ptr<CMediaBuffer>& buffer, uint32_t length, uint32_t word1,
                  uint32_t word2, uint32_t word3);

  // The name printed in the thread log lines.
  void SetName(const xp::strutf16& name);
  bool IsRunning() const { return m_hThread.load() != nullptr; }
  uint32_t Priority() const { return m_uPriority; }
  size_t QueuedCommands();
  size_t QueuedData();

 private:
  struct Item {
    xp_shared_ptr<CMediaBuffer> buffer;
    uint32_t length = 0;
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    uint32_t word3 = 0;
  };

  static int threadEntry(void* self);
  void workerLoop();
  // Both under the queue lock.
  static bool ensurePool(xp_shared_ptr<MediaBufferPool>* pool, uint32_t blocks, uint32_t length);
  void clearQueuesLocked();
  // Copies `data` into the item's block, appends the item and wakes the
  // worker.
  void queueLocked(std::list<Item>* queue, Item item, const void* data, uint32_t length);

  xpmutex_t m_queueLock;
  xp_shared_ptr<MediaBufferPool> m_commandPool;
  xp_shared_ptr<MediaBufferPool> m_dataPool;
  std::list<Item> m_dataQueue;
  std::list<Item> m_commandQueue;
  // The item being handled.
  uint8_t* m_pCurrentData = nullptr;
  uint32_t m_uCurrentLength = 0;
  uint32_t m_uCurrentWords[3] = {0, 0, 0};
  xpevent_t m_hEvent = nullptr;
  // Non-null exactly while the worker runs.
  std::atomic<xpthread_t> m_hThread{nullptr};
  // Set by Stop before it wakes the worker: the worker ends when it wakes
  // to find it set (a flag of its own, so that a worker woken before Start
  // has stored the thread record does not end).
  std::atomic<bool> m_bQuit{false};
  uint32_t m_uPriority = 1;
  xp::strutf16 m_name;
  std::string m_narrowName;
};

template <typename T>
class CVrtThreadModel : public CVrtThreadModelBase {
 public:
  using Handler = void (T::*)(uint8_t* data, uint32_t length, uint32_t word2, uint32_t word1,
                              uint32_t word3);

  CVrtThreadModel() = default;
  CVrtThreadModel(T* owner, Handler handler) : m_pOwner(owner), m_pfnHandler(handler) {}
  // The worker is stopped before owner and handler are cleared, so it
  // never sees this half-destroyed object.
  ~CVrtThreadModel() override {
    Stop(UINT32_MAX);
    m_pOwner = nullptr;
    m_pfnHandler = nullptr;
  }

  void SetHandler(T* owner, Handler handler) {
    m_pOwner = owner;
    m_pfnHandler = handler;
  }

  void HandleItem(uint8_t* data, uint32_t length, uint32_t word2, uint32_t word1,
                  uint32_t word3) override {
    if (!data || length == 0 || !m_pOwner || !m_pfnHandler) return;
    (m_pOwner->*m_pfnHandler)(data, length, word2, word1, word3);
  }

 private:
  T* m_pOwner = nullptr;
  Handler m_pfnHandler = nullptr;
};

// Calls `callback(owner)`, then waits the interval, until stopped. The wait
// is on plat::Clock's monotonic time (a manual clock drives it) and Stop
// cuts it short.
class CVrtPeriodicThread {
 public:
  using Callback = void (*)(void* owner);

  CVrtPeriodicThread() = default;
  ~CVrtPeriodicThread();
  CVrtPeriodicThread(const CVrtPeriodicThread&) = delete;
  CVrtPeriodicThread& operator=(const CVrtPeriodicThread&) = delete;

  // Nothing when already started; false when no thread can be had.
  bool Start(Callback callback, void* owner, uint32_t intervalMs);
  // Ends the thread and waits for it; nothing when not started.
  void Stop();
  bool IsStarted() const { return m_bStarted != 0; }

 private:
  static int threadEntry(void* self);

  Callback m_pfnCallback = nullptr;
  void* m_pOwner = nullptr;
  uint32_t m_uInterval = 0;
  xpthread_t m_hThread = nullptr;
  xpevent_t m_hWake = nullptr;
  std::atomic<uint8_t> m_bRunning{0};
  uint8_t m_bStarted = 0;
};
