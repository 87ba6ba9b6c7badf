#include "avkit/XPlatform/xputil/xpasyncall.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "avkit/XPlatform/xputil/xplog.h"
#include "platform/MainLoop.h"

struct CAsynCallProxy::Deliveries {
  std::mutex lock;
  std::condition_variable ended;
  CAsynCall* owner;
  // The thread of each delivery in progress (a thread delivering a call
  // from within another is listed twice).
  std::vector<uint64_t> threads;
  // The owner's waiting calls not answered yet, with the thread that
  // delivers each (0 until its delivery begins).
  struct Waiting {
    std::shared_ptr<CXPDoneEvent> done;
    uint64_t deliveredOn;
  };
  std::vector<Waiting> waiting;

  // Whether a call may be delivered now; then it is listed until End, and
  // its waiter, if any, as delivered on `thread`.
  bool Begin(uint64_t thread, const CXPDoneEvent* done) {
    std::lock_guard<std::mutex> hold(lock);
    if (!owner) return false;
    threads.push_back(thread);
    for (Waiting& w : waiting) {
      if (done && w.done.get() == done) w.deliveredOn = thread;
    }
    return true;
  }
  void End(uint64_t thread) {
    std::lock_guard<std::mutex> hold(lock);
    threads.erase(std::find(threads.begin(), threads.end(), thread));
    ended.notify_all();
  }
};

CAsynCallProxy::CAsynCallProxy(CAsynCall* owner) : m_pDeliveries(new Deliveries{{}, {}, owner, {}, {}}) {}

CAsynCallProxy::~CAsynCallProxy() { delete m_pDeliveries; }

int32_t CAsynCallProxy::Trampoline(CAsynCallArg* arg) {
  if (!arg) return 0;
  const uint64_t thread = xpthread_selfid();
  if (m_pDeliveries->Begin(thread, arg->Record()->done.get())) {
    // Ends the listing also when the call destroyed its owner: the task
    // call holds this proxy.
    struct Listed {
      Deliveries* deliveries;
      uint64_t thread;
      ~Listed() { deliveries->End(thread); }
    } listed{m_pDeliveries, thread};
    arg->Invoke();
  }
  // The record goes outside the listing: what its arguments hold (the
  // owner itself, at times) may be destroyed with it.
  arg->DeleteRecord();
  return 0;
}

CAsynCall* CAsynCallProxy::Owner() {
  std::lock_guard<std::mutex> hold(m_pDeliveries->lock);
  return m_pDeliveries->owner;
}

bool CAsynCallProxy::ListWaiting(const std::shared_ptr<CXPDoneEvent>& done) {
  std::lock_guard<std::mutex> hold(m_pDeliveries->lock);
  if (!m_pDeliveries->owner) return false;
  m_pDeliveries->waiting.push_back({done, 0});
  return true;
}

void CAsynCallProxy::UnlistWaiting(const CXPDoneEvent* done) {
  std::lock_guard<std::mutex> hold(m_pDeliveries->lock);
  std::erase_if(m_pDeliveries->waiting, [done](const Deliveries::Waiting& w) { return w.done.get() == done; });
}

void CAsynCallProxy::ClearOwner() {
  const uint64_t self = xpthread_selfid();
  std::unique_lock<std::mutex> hold(m_pDeliveries->lock);
  m_pDeliveries->owner = nullptr;
  // A waiting call that no other thread delivers would be answered only
  // once this returns, and its waiter may be one of the deliveries this
  // waits for: it is answered now.
  for (const Deliveries::Waiting& w : m_pDeliveries->waiting) {
    if (w.deliveredOn == 0 || w.deliveredOn == self) w.done->Signal(kXPTaskTargetGone);
  }
  m_pDeliveries->ended.wait(hold, [&] {
    const std::vector<uint64_t>& threads = m_pDeliveries->threads;
    return std::all_of(threads.begin(), threads.end(), [self](uint64_t t) { return t == self; });
  });
}

void MainThreadHelpiOS::postTask(tagXPTaskCall* call) {
  // The main loop owns the copy until it runs; work the loop drops is
  // destroyed unrun, which releases the call's holder and argument.
  std::shared_ptr<tagXPTaskCall> owned(call);
  CScopePtr<MainThreadHelpiOS> self(this);
  plat::MainLoop::main().post([self, owned]() mutable {
    (void)self;
    processTask(owned.get());
    owned.reset();
  });
}

void MainThreadHelpiOS::processTask(tagXPTaskCall* call) {
  if (call) call->Run();
}

CMainThreadHelp::~CMainThreadHelp() {
  if (MainThreadHelpiOS* help = m_pHelp.exchange(nullptr)) help->Release();
}

int32_t CMainThreadHelp::Init() {
  if (m_pHelp.load(std::memory_order_acquire)) return 1;
  // The main thread is the one plat::MainLoop::main() is bound to: only
  // there can its id be read.
  if (!plat::isMainThread()) {
    xplog_print(XPLOG_ERROR, "MainThreadHelp", __LINE__,
                "CMainThreadHelp::Init called off the main thread, ThreadId[%llu]",
                static_cast<unsigned long long>(xpthread_selfid()));
    return 0;
  }
  m_mainThreadId.store(xpthread_selfid(), std::memory_order_release);
  m_pHelp.store(new MainThreadHelpiOS(), std::memory_order_release);
  return 1;
}

int32_t CMainThreadHelp::PostTask(const tagXPTaskCall* call) {
  MainThreadHelpiOS* help = m_pHelp.load(std::memory_order_acquire);
  if (!help || !call) return 0;
  help->postTask(new tagXPTaskCall(*call));
  return 1;
}

IMainThreadHelp* GetMainThreadHelp() {
  static CMainThreadHelp* help = new CMainThreadHelp();
  return help;
}

namespace xpasyncall_detail {

bool onOwnThread(CXPTaskBase* task) {
  if (task) return task->IsLoopThread();
  const uint64_t main = GetMainThreadHelp()->GetMainThreadId();
  return main != 0 && main == xpthread_selfid();
}

bool handOver(CXPTaskBase* task, const tagXPTaskCall& call, int64_t delayMs) {
  if (!task) return delayMs < 0 && GetMainThreadHelp()->PostTask(&call) != 0;
  if (delayMs < 0) return task->PushTask(&call) != 0;
  return task->PushDelayTask(&call, static_cast<uint64_t>(delayMs), 0) != 0;
}

}  // namespace xpasyncall_detail
