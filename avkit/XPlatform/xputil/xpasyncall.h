// Cross-thread calls of the AV kit, and the bridge that runs task calls on
// the application's main thread.
//
// An AV object may only be touched on its own task thread (or the main
// thread), but its operations are called from anywhere. An operation called
// on another thread packs its arguments into a record and re-posts itself:
//
// - CAsynCall form: the owner derives from CAsynCall; the task call goes to
//   the owner's proxy, which delivers the record only while the owner lives
//   (xp_asyn_call). Records derive from tag_ac_base through a base per class
//   ("tag_ac_base_" + class) and are named "tag_ac_" + class + operation.
// - Task-call-record form: the task call's holder is the owner's
//   CScopeHolder and its target the owner (xp_task_call). Records derive
//   from xp_task_call_base through a base nested in the owner's class and
//   are named "xp_task_call_" + class + operation; they travel in a
//   tagCallTaskArg.
//
// Both record families are xp_call_record instances:
//
//   struct tag_ac_base_AVTimer : tag_ac_base {};
//   struct tag_ac_AVTimerStart
//       : xp_call_record<tag_ac_base_AVTimer, &AVTimer::StartBody> {
//     using xp_call_record::xp_call_record;
//   };
//   ... xp_asyn_call<tag_ac_AVTimerStart>(task, this, "Start", interval);
//
// A waiting call blocks its caller until the call ran. A call that is
// dropped unrun (its task stopped, its owner died, the hand-over failed)
// still ends the wait, with the answer kXPTaskTargetGone, and its record is
// freed. A CAsynCall-form waiting call whose owner is cleared before the
// call is delivered is answered kXPTaskTargetGone at once (see
// CAsynCallProxy).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <utility>

#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/XPlatform/xputil/xptask.h"
#include "avkit/XPlatform/xputil/xpthread.h"

// The event a waiting caller blocks on, with the operation's answer. It is
// shared by the caller, the call's record and the owner's proxy, and
// answered once: the first answer counts (a call answered as cancelled
// that runs or is dropped later changes nothing).
class CXPDoneEvent {
 public:
  CXPDoneEvent() : m_event(xpevent_create(false, false)) {}
  ~CXPDoneEvent() { xpevent_destroy(m_event); }
  CXPDoneEvent(const CXPDoneEvent&) = delete;
  CXPDoneEvent& operator=(const CXPDoneEvent&) = delete;
  void Signal(int32_t result) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_answered) return;
    m_answered = true;
    m_result = result;
    xpevent_signal(m_event);
  }
  int32_t Wait() {
    xpevent_wait(m_event);
    std::lock_guard<std::mutex> hold(m_lock);
    return m_result;
  }

 private:
  xpevent_t m_event;
  std::mutex m_lock;
  bool m_answered = false;
  int32_t m_result = kXPTaskTargetGone;
};

// What the records of both families share: the caller's done event, for a
// waiting call.
struct xp_call_record_base {
  virtual ~xp_call_record_base() = default;
  std::shared_ptr<CXPDoneEvent> done;
};
struct tag_ac_base : xp_call_record_base {};
struct xp_task_call_base : xp_call_record_base {};

namespace xpasyncall_detail {
template <class TRet>
int32_t answer(TRet&& value) {
  if constexpr (std::is_convertible_v<TRet, int32_t>) return static_cast<int32_t>(value);
  else return 0;
}
}  // namespace xpasyncall_detail

template <class TBase, auto Method>
struct xp_call_record;

// One operation's record: its name, its invoke function, the owner, the
// arguments by value and, for a waiting call, the caller's done event.
template <class TBase, class TOwner, class TRet, class... TArgs, TRet (TOwner::*Method)(TArgs...)>
struct xp_call_record<TBase, Method> : TBase {
  using Owner = TOwner;
  using Invoker = void (*)(TBase* record);

  template <class... A>
  xp_call_record(const char* name_, TOwner* owner_, A&&... args_)
      : name(name_), invoke(&Invoke), owner(owner_), args(std::forward<A>(args_)...) {}
  ~xp_call_record() override {
    // Destroyed without having run: the waiter must not wait for ever.
    if (this->done) this->done->Signal(kXPTaskTargetGone);
  }

  // Runs the operation here and now.
  static int32_t Call(TOwner* owner, TArgs... a) {
    if constexpr (std::is_void_v<TRet>) {
      (owner->*Method)(std::forward<TArgs>(a)...);
      return 0;
    } else {
      return xpasyncall_detail::answer((owner->*Method)(std::forward<TArgs>(a)...));
    }
  }
  static void Invoke(TBase* base) {
    auto* record = static_cast<xp_call_record*>(base);
    const int32_t result = std::apply(
        [record](auto&... a) { return Call(record->owner, a...); }, record->args);
    if (std::shared_ptr<CXPDoneEvent> waiting = std::move(record->done)) waiting->Signal(result);
  }

  const char* name;
  Invoker invoke;
  TOwner* owner;
  std::tuple<std::decay_t<TArgs>...> args;
};

class CAsynCall;

// A counted box around one record of either family: it calls the record's
// invoke function and frees a record still held when it goes.
template <class TRecordBase>
class CXPRecordArg : public CRefCountSafe {
 public:
  template <class TRecord>
  explicit CXPRecordArg(TRecord* record)
      : m_pRecord(record), m_invoke([](TRecordBase* base) {
          auto* typed = static_cast<TRecord*>(base);
          typed->invoke(typed);
        }) {}
  ~CXPRecordArg() override { delete m_pRecord; }
  TRecordBase* Record() const { return m_pRecord; }
  void Invoke() { m_invoke(m_pRecord); }
  // Deletes the record through its deleting destructor.
  void DeleteRecord() {
    delete m_pRecord;
    m_pRecord = nullptr;
  }

 private:
  TRecordBase* m_pRecord;
  void (*m_invoke)(TRecordBase*);
};

// The packed arguments of a CAsynCall-form call: its trampoline deletes the
// record; a record that never reached it (the call was dropped unrun) is
// freed with the argument.
class CAsynCallArg : public CXPRecordArg<tag_ac_base> {
 public:
  using CXPRecordArg::CXPRecordArg;
};

// The liveness of a CAsynCall owner, kept by the calls queued for it.
//
// An owner's calls may be delivered on more than one thread (its task and
// the main thread), and the owner may be destroyed on yet another. The
// proxy therefore counts the deliveries in progress, by thread: clearing
// the owner waits until those on other threads have returned, and no call
// starts once it is cleared. Deliveries do not exclude one another (a call
// on one thread may wait for a call of the same owner on another), and a
// delivery on the clearing thread itself (an owner destroyed by its own
// call) is not waited for.
//
// The proxy also lists the owner's waiting calls. Clearing the owner
// answers those not delivered yet, and those delivered on the clearing
// thread, kXPTaskTargetGone at once: a delivery on another thread that
// waits for such a call (the owner's own call, queued to the thread that
// destroys the owner) returns, so the clearing never waits for a thread
// that waits for it. A call being delivered on another thread keeps its
// waiter until it returns.
class CAsynCallProxy : public CRefCountSafe {
 public:
  explicit CAsynCallProxy(CAsynCall* owner);
  ~CAsynCallProxy() override;
  // The operation of every CAsynCall-form task call: delivers the record
  // while the owner lives and deletes it in every case.
  int32_t Trampoline(CAsynCallArg* arg);
  // The owner, null once cleared.
  CAsynCall* Owner();
  // No call is delivered once this returns, and none is still running on
  // another thread; the owner's waiting calls not delivered yet are
  // answered kXPTaskTargetGone. A delivery on another thread must not wait
  // for the clearing thread in any other way (another owner's waiting
  // call, xp_task_call_wait, a lock the clearing thread holds): that wait
  // is not answered, and the clearing waits for the delivery.
  void ClearOwner();
  // Lists a waiting call of the owner until UnlistWaiting; false (nothing
  // listed) once the owner is cleared.
  bool ListWaiting(const std::shared_ptr<CXPDoneEvent>& done);
  void UnlistWaiting(const CXPDoneEvent* done);

 private:
  struct Deliveries;
  Deliveries* m_pDeliveries;
};

class CAsynCall {
 public:
  CAsynCall() : m_pProxy(new CAsynCallProxy(this)) {}
  virtual ~CAsynCall() {
    m_pProxy->ClearOwner();
    m_pProxy->Release();
  }
  CAsynCall(const CAsynCall&) = delete;
  CAsynCall& operator=(const CAsynCall&) = delete;
  CAsynCallProxy* GetAsynCallProxy() const { return m_pProxy; }

 protected:
  // Ends the delivery of queued calls to this owner (see ClearOwner). This
  // base's destructor runs after the derived class's has taken the object
  // apart: an owner that may be destroyed off the thread its calls are
  // delivered on calls this first in its own destructor, once the calls
  // the destructor itself waits for have run.
  void StopAsynCalls() { m_pProxy->ClearOwner(); }

 private:
  CAsynCallProxy* m_pProxy;
};

// The packed arguments of a task-call-record call; it owns the record.
class tagCallTaskArg : public CXPRecordArg<xp_task_call_base> {
 public:
  using CXPRecordArg::CXPRecordArg;
};

// Posting to the application's main thread.
class IMainThreadHelp {
 public:
  // 1 once initialised on the main thread.
  virtual int32_t Init() = 0;
  // xpthread_selfid of the main thread, 0 until Init.
  virtual uint64_t GetMainThreadId() = 0;
  // 1 when a copy of the call was queued for the main thread (never
  // blocks); 0 before Init.
  virtual int32_t PostTask(const tagXPTaskCall* call) = 0;
  virtual ~IMainThreadHelp() = default;
  // The room layer's name for GetMainThreadId.
  uint64_t MainThreadId() { return GetMainThreadId(); }
};

// The platform side of the bridge: hands work to plat::MainLoop::main().
class MainThreadHelpiOS : public CRefCountSafe {
 public:
  // Takes over `call` (a heap copy) and runs it on the main thread.
  void postTask(tagXPTaskCall* call);
  // On the main thread: runs the call (its answer is discarded) and frees
  // it.
  static void processTask(tagXPTaskCall* call);
};

class CMainThreadHelp : public IMainThreadHelp {
 public:
  CMainThreadHelp() = default;
  ~CMainThreadHelp() override;
  int32_t Init() override;
  uint64_t GetMainThreadId() override { return m_mainThreadId.load(std::memory_order_acquire); }
  int32_t PostTask(const tagXPTaskCall* call) override;

 private:
  std::atomic<uint64_t> m_mainThreadId{0};
  std::atomic<MainThreadHelpiOS*> m_pHelp{nullptr};
};

// The process's bridge, made on first use and never destroyed: task threads
// may post while the process exits.
IMainThreadHelp* GetMainThreadHelp();

namespace xpasyncall_detail {

// Whether the caller is on the thread that owns calls for `task` (the main
// thread when task is null).
bool onOwnThread(CXPTaskBase* task);
// Hands the call to `task` (or the main thread); false when refused.
bool handOver(CXPTaskBase* task, const tagXPTaskCall& call, int64_t delayMs);

template <class TOwner>
int32_t runCallTaskArg(TOwner*, tagCallTaskArg* arg) {
  arg->Invoke();
  return 0;
}

// Waits for a handed-over call. Every local reference to the call is gone
// by now, so a call the task drops unrun frees its record, which ends the
// wait with kXPTaskTargetGone.
inline int32_t finish(bool handed, CXPDoneEvent* done) {
  if (!handed) return -1;
  return done ? done->Wait() : 0;
}

// The answer of a queued call: 0 once handed over, -1 when refused; a
// waiting call answers what the operation answered.
template <class TRecord, class... A>
int32_t asynCall(CXPTaskBase* task, typename TRecord::Owner* owner, const char* name, bool wait,
                 int64_t delayMs, A&&... args) {
  if (delayMs < 0 && onOwnThread(task)) return TRecord::Call(owner, std::forward<A>(args)...);
  auto* record = new TRecord(name, owner, std::forward<A>(args)...);
  CAsynCallProxy* proxy = owner->GetAsynCallProxy();
  proxy->AddRef();
  // A waiting call is listed with the owner's proxy until it is answered:
  // clearing the owner answers it if it was not delivered yet.
  if (wait) {
    record->done = std::make_shared<CXPDoneEvent>();
    if (!proxy->ListWaiting(record->done)) {
      delete record;
      proxy->Release();
      return kXPTaskTargetGone;
    }
  }
  const std::shared_ptr<CXPDoneEvent> done = record->done;
  auto* arg = new CAsynCallArg(record);
  bool handed;
  {
    tagXPTaskCall call(proxy, proxy, &CAsynCallProxy::Trampoline, arg);
    handed = handOver(task, call, delayMs);
  }
  arg->Release();
  const int32_t answer = finish(handed, done.get());
  if (done) proxy->UnlistWaiting(done.get());
  proxy->Release();
  return answer;
}

template <class TRecord, class... A>
int32_t taskCall(CXPTaskBase* task, typename TRecord::Owner* owner, const char* name, bool wait,
                 int64_t delayMs, A&&... args) {
  using TOwner = typename TRecord::Owner;
  if (delayMs < 0 && onOwnThread(task)) return TRecord::Call(owner, std::forward<A>(args)...);
  auto* record = new TRecord(name, owner, std::forward<A>(args)...);
  if (wait) record->done = std::make_shared<CXPDoneEvent>();
  const std::shared_ptr<CXPDoneEvent> done = record->done;
  auto* arg = new tagCallTaskArg(record);
  bool handed;
  {
    tagXPTaskCall call(owner->GetHolder(), owner, &runCallTaskArg<TOwner>, arg);
    handed = handOver(task, call, delayMs);
  }
  arg->Release();
  return finish(handed, done.get());
}

}  // namespace xpasyncall_detail

// The CAsynCall form: runs the record's operation on `owner` now when the
// caller is on `task`'s loop thread (the main thread for a null task),
// otherwise queues it there.
template <class TRecord, class... A>
int32_t xp_asyn_call(CXPTaskBase* task, typename TRecord::Owner* owner, const char* name,
                     A&&... args) {
  return xpasyncall_detail::asynCall<TRecord>(task, owner, name, false, -1,
                                              std::forward<A>(args)...);
}
// The same, blocking until the call ran on the other thread.
template <class TRecord, class... A>
int32_t xp_asyn_call_wait(CXPTaskBase* task, typename TRecord::Owner* owner, const char* name,
                          A&&... args) {
  return xpasyncall_detail::asynCall<TRecord>(task, owner, name, true, -1,
                                              std::forward<A>(args)...);
}
// Always queued, to run once `delayMs` has passed (on a task only).
template <class TRecord, class... A>
int32_t xp_asyn_call_delay(CXPTaskBase* task, uint32_t delayMs, typename TRecord::Owner* owner,
                           const char* name, A&&... args) {
  return xpasyncall_detail::asynCall<TRecord>(task, owner, name, false, delayMs,
                                              std::forward<A>(args)...);
}

// The task-call-record form, with the owner's holder (GetHolder) deciding
// whether the call is still delivered.
template <class TRecord, class... A>
int32_t xp_task_call(CXPTaskBase* task, typename TRecord::Owner* owner, const char* name,
                     A&&... args) {
  return xpasyncall_detail::taskCall<TRecord>(task, owner, name, false, -1,
                                              std::forward<A>(args)...);
}
template <class TRecord, class... A>
int32_t xp_task_call_wait(CXPTaskBase* task, typename TRecord::Owner* owner, const char* name,
                          A&&... args) {
  return xpasyncall_detail::taskCall<TRecord>(task, owner, name, true, -1,
                                              std::forward<A>(args)...);
}
