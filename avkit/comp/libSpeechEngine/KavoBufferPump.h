// KavoBufferPump: hands queued buffers over, in order, on a thread of its
// own, so that the thread that queues them (the network's receive thread,
// the capture thread) does not wait for the consumer. Push queues a buffer
// (with a reference of its own) and wakes the thread, which drains the
// queue into the handler; a wait that ends without a buffer hands the
// handler null (a time tick). The network source and sink nodes each run
// one. The wait runs on plat::Clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "avkit/comp/libOSCpp/CSysSemaphore.h"
#include "avkit/comp/libOSCpp/CSysThread.h"
#include "avkit/comp/libStreamFramework/CSafeBufQueue.h"

class CDatBuf;

class KavoBufferPump : public CSysThread {
 public:
  // Called on the pump's thread with each buffer (the pump keeps its
  // reference), or with null after `waitMs` without one.
  using Handler = std::function<void(CDatBuf* buffer)>;

  KavoBufferPump(uint32_t waitMs, Handler handler) : waitMs_(waitMs), handler_(std::move(handler)) {}
  ~KavoBufferPump() override;

  // Starts the time-critical thread; false when it cannot be made.
  bool Start();
  // Ends the thread and drops what is still queued.
  void Stop();
  void Push(CDatBuf* buffer);
  int32_t Queued() const { return queue_.Size(); }

 protected:
  void ThreadProc() override;

 private:
  const uint32_t waitMs_;
  Handler handler_;
  CSysSemaphore semaphore_;
  CSafeBufQueue queue_{64};
  std::atomic<bool> stopping_{false};
};
