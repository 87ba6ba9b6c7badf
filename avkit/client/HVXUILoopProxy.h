// The UI loop proxy: the one way the context layer reaches the main thread.
// PostTask queues a closure for a later turn of the main run loop and
// returns at once, from any thread; it never runs the closure inline, not
// even on the main thread. Closures posted from one thread run in that
// order, one at a time, on the main thread.
//
// The thread that first asks for the proxy (GetUILoopProxy) becomes the
// main thread of the whole AV kit; the context's start asks for it on the
// application's main thread. The proxy lives for the process.
#pragma once

#include <cstdint>
#include <memory>

#include "avkit/client/HVXBind.h"
#include "avkit/client/HVXRefCounted.h"

namespace HVXBase {

// One posted task: where it was posted and what to run. Made by the
// poster; deleted on the main thread after the closure ran (or with the
// main loop's queue when the loop drops it unrun).
struct TaskMsg {
  Location location;
  Closure closure;
};

class UILoopProxy : public RefCountedThreadSafe<UILoopProxy> {
 public:
  virtual ~UILoopProxy() = default;
  virtual void PostTask(const Location& from, const Closure& task) = 0;
  // The thread id (xpthread_selfid) that the proxy treats as the main thread.
  virtual uint64_t MainThreadId() const = 0;
};

// The platform object behind the proxy: hands task records to the
// application's main loop (plat::MainLoop::main()).
class UILoopProxyiOSImpl {
 public:
  // Takes over `msg`.
  void postTask(TaskMsg* msg);
  // On the main thread: runs the record's closure and lets go of its bind
  // state (a null record does nothing); postTask's queue entry then frees
  // the record.
  static void processTask(TaskMsg* msg);
};

class UILoopProxyiOS : public UILoopProxy {
 public:
  // Records the calling thread as the main thread.
  UILoopProxyiOS();
  void PostTask(const Location& from, const Closure& task) override;
  uint64_t MainThreadId() const override { return main_thread_id_; }

 private:
  uint64_t main_thread_id_;
  std::shared_ptr<UILoopProxyiOSImpl> impl_;
};

// The process-wide proxy, made on the first call.
UILoopProxy* GetUILoopProxy();

// The main-thread test of the context layer: the calling thread is the
// proxy's main thread.
bool IsMainThread();

}  // namespace HVXBase
