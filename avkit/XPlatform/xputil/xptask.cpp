/*
 * Runs queued calls on one thread per task. The push methods copy a call into a list node,
 * register its id and wake the loop; ThreadMain then alternates RunTasks, which takes nodes out
 * and runs them, with Wait, which sleeps for the time RunTasks returned. One lock guards the
 * queues, the id map and the cancelled set, and calls are run and destroyed outside it, so an
 * operation may push or cancel on its own task. Start comes first: Stop and Finish answer 0
 * without a thread. Whichever ending method swaps the handle out of m_thread is the one that
 * disposes of the thread.
 */
#include "avkit/XPlatform/xputil/xptask.h"

#include <list>
#include <map>
#include <set>
#include <string>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xpfevent.h"
#include "avkit/XPlatform/xputil/xplog.h"

namespace xptask_detail {

constexpr const char* kModule = "task";
// The id map never grows past this many entries.
constexpr size_t kMaxIds = 2147483647u;

// One queued call. A repeat of exactly 1 puts the entry back after each run; with other values it
// runs once. dueMs is on the xp_gettickcount scale and unused for immediate calls, which PushTask
// builds with the defaults.
struct Entry {
  tagXPTaskCall call;
  int32_t repeat = 0;
  uint64_t intervalMs = 0;
  uint64_t dueMs = 0;
  uint32_t id = 0;
};

using Queue = std::list<Entry>;

int logId() { return static_cast<int>(xpthread_selfid()); }

// Inserts before the first entry due later, so calls due together keep
// their order of arrival.
void insertByDue(Queue& delayed, Queue& from, Queue::iterator entry) {
  auto at = delayed.begin();
  while (at != delayed.end() && at->dueMs <= entry->dueMs) ++at;
  // Splicing moves the node itself: nothing is allocated and the call is not copied, so no
  // reference count changes while the caller holds the lock.
  delayed.splice(at, from, entry);
}

}  // namespace xptask_detail

// The id map points at the two queues of this same object, so a context must stay where it was
// allocated and not be copied. The name is set before the thread exists and then only read, which
// is why it is used without the lock.
struct CXPTaskContext {
  xptask_detail::Queue immediate;
  xptask_detail::Queue delayed;
  // Ids asked to be cancelled since the last pass; asking twice for the same id leaves one entry.
  std::set<uint32_t> cancelled;
  // Task id to the queue holding it; 0 is always present and never handed
  // out.
  std::map<uint32_t, xptask_detail::Queue*> ids{{0u, nullptr}};
  uint32_t nextId = 1;
  std::string name;
  xpfe_context* wake = nullptr;
};

// --- tagXPTaskCall ---------------------------------------------------------

tagXPTaskCall::tagXPTaskCall(CRefCount* holder, void* target, CRefCount* argument,
                             int32_t* result)
    : m_holder(holder), m_target(target), m_argument(argument), m_result(result) {
  // Holder and argument are counted, the target is not: Run relies on the holder's answer to know
  // whether the target may be called.
  if (m_holder) m_holder->AddRef();
  if (m_argument) m_argument->AddRef();
}

tagXPTaskCall::tagXPTaskCall(const tagXPTaskCall& other)
    : m_holder(other.m_holder),
      m_target(other.m_target),
      m_thunk(other.m_thunk),
      m_argument(other.m_argument),
      m_result(other.m_result) {
  std::memcpy(m_operation, other.m_operation, sizeof(m_operation));
  if (m_holder) m_holder->AddRef();
  if (m_argument) m_argument->AddRef();
}

tagXPTaskCall& tagXPTaskCall::operator=(const tagXPTaskCall& other) {
  // The new references are taken before the old ones are dropped. On self-assignment a count of 1
  // goes to 2 and back to 1; the other order would reach 0 and free the object still in use.
  if (other.m_holder) other.m_holder->AddRef();
  if (other.m_argument) other.m_argument->AddRef();
  if (m_holder) m_holder->Release();
  if (m_argument) m_argument->Release();
  m_holder = other.m_holder;
  m_target = other.m_target;
  std::memcpy(m_operation, other.m_operation, sizeof(m_operation));
  m_thunk = other.m_thunk;
  m_argument = other.m_argument;
  m_result = other.m_result;
  return *this;
}

tagXPTaskCall::~tagXPTaskCall() {
  if (m_holder) m_holder->Release();
  if (m_argument) m_argument->Release();
}

int32_t tagXPTaskCall::Run() {
  // A call with no holder has nothing that tells whether its target lives.
  if (!m_holder || !m_thunk || !m_holder->IsValid()) return kXPTaskTargetGone;
  const int32_t result = m_thunk(m_target, m_operation, m_argument);
  // Stored only after a real call, so a gone target leaves the caller's variable untouched. An
  // operation that itself returns 9 looks like a gone target to RunTasks and ends its own
  // repetition.
  if (m_result) *m_result = result;
  return result;
}

// --- CXPTaskBase -----------------------------------------------------------

CXPTaskBase::CXPTaskBase(const char* name, uint32_t pauseMs, int priority)
    : m_priority(priority), m_context(new CXPTaskContext()), m_pauseMs(pauseMs) {
  xplock_init(&m_lock);
  m_context->wake = xpfe_create();
  if (name && *name) {
    m_context->name = name;
    xplog_print(XPLOG_ERROR, xptask_detail::kModule, __LINE__,
                "CXPTaskBase[%p], local_context[%p], create[%s], ThreadId[%d]",
                static_cast<void*>(this), static_cast<void*>(m_context), name,
                xptask_detail::logId());
  } else {
    xplog_print(XPLOG_ERROR, xptask_detail::kModule, __LINE__,
                "CXPTaskBase[%p], local_context[%p], create[unname], ThreadId[%d]",
                static_cast<void*>(this), static_cast<void*>(m_context), xptask_detail::logId());
  }
}

// The loop has to be over before the wake context, the queues and the lock go, since each pass
// uses them. After LetGo there is no handle left to wait on, so the owner must then keep the task
// alive until HasEnded answers true.
CXPTaskBase::~CXPTaskBase() {
  StopAndJoin();
  xpfe_destroy(m_context->wake);
  m_context->wake = nullptr;
  xplog_print(XPLOG_ERROR, xptask_detail::kModule, __LINE__,
              "CXPTaskBase[%p], local_context[%p], delete[%s], ThreadId[%d]",
              static_cast<void*>(this), static_cast<void*>(m_context), m_context->name.c_str(),
              xptask_detail::logId());
  // Queued calls go unrun: their holders and arguments are released.
  delete m_context;
  xplock_destroy(&m_lock);
}

void CXPTaskBase::StopAndJoin() {
  // The exchange hands the thread to a single caller, so a handle already taken by Stop, WaitEnded
  // or LetGo is not stopped a second time.
  xpthread_t thread = m_thread.exchange(nullptr);
  if (!thread) return;
  m_stop.store(true);
  Wake();
  // On its own loop thread the loop cannot be waited for.
  xpthread_stop(thread, IsLoopThread() ? 0 : -1);
}

const char* CXPTaskBase::Name() const { return m_context->name.c_str(); }

// The id is 0 before the loop starts and after it ends, and 0 matches no thread here.
bool CXPTaskBase::IsLoopThread() const {
  const uint64_t loop = LoopThreadId();
  return loop != 0 && loop == xpthread_selfid();
}

void CXPTaskBase::SetNextIdForTesting(uint32_t next) {
  xplock_lock(&m_lock);
  m_context->nextId = next;
  xplock_unlock(&m_lock);
}

int32_t CXPTaskBase::Start() {
  if (m_thread.load()) {
    xplog_print(XPLOG_WARNING, xptask_detail::kModule, __LINE__,
                "CXPTaskBase[%p], call_ThreadId[%d], aready started!", static_cast<void*>(this),
                xptask_detail::logId());
    return 0;
  }
  xpthread_t thread = xpthread_create(&CXPTaskBase::ThreadEntry, this, m_priority);
  m_thread.store(thread, std::memory_order_release);
  // Releases ThreadMain from its first wait. If the thread could not be created the flag keeps its
  // false value and Start answers 0.
  m_handleStored.store(thread != nullptr, std::memory_order_release);
  return thread ? 1 : 0;
}

bool CXPTaskBase::HasThread(int line) {
  if (m_thread.load()) return true;
  xplog_print(XPLOG_WARNING, xptask_detail::kModule, line,
              "CXPTaskBase[%p], call_ThreadId[%d] has not started yet!", static_cast<void*>(this),
              xptask_detail::logId());
  return false;
}

int32_t CXPTaskBase::Stop() {
  if (!HasThread(__LINE__)) return 0;
  // The quit call bounds every wait to 10 ms from now on, so the loop sees
  // the stop flag even if a wake-up is lost.
  CXPThreadEnding& ending = CXPThreadEnding::Instance();
  tagXPTaskCall quit(ending.GetHolder(), &ending, &CXPThreadEnding::Nothing,
                     static_cast<CRefCount*>(nullptr));
  PushDelayTask(&quit, 10, 1);
  m_stop.store(true);
  Wake();
  // On the loop thread the handle stays in m_thread, so a later WaitEnded or the destructor can
  // still collect the thread.
  if (!IsLoopThread()) {
    xpthread_t thread = m_thread.exchange(nullptr);
    if (thread) xpthread_stop(thread, -1);
  }
  return 1;
}

int32_t CXPTaskBase::Finish() {
  if (!HasThread(__LINE__)) return 0;
  // Delayed calls do not hold the loop back: those still queued when it ends are released unrun
  // with the context.
  m_finish.store(true);
  Wake();
  return 1;
}

void CXPTaskBase::WaitEnded() {
  if (IsLoopThread()) return;
  xpthread_t thread = m_thread.exchange(nullptr);
  if (!thread) return;
  // The join waits for the routine to return; the stop then only frees
  // the record (the thread has set its own quit flag by then).
  xpthread_join(thread);
  xpthread_stop(thread, 0);
}

void CXPTaskBase::LetGo() {
  if (xpthread_t thread = m_thread.exchange(nullptr)) xpthread_detach(thread);
}

bool CXPTaskBase::IsRunning() const {
  return !m_stop.load() && !m_finish.load() && m_thread.load() != nullptr;
}

bool CXPTaskBase::HasImmediate() {
  xplock_lock(&m_lock);
  const bool any = !m_context->immediate.empty();
  xplock_unlock(&m_lock);
  return any;
}

// The caller must hold m_lock. The search goes on from the last id given, so a freed id is not
// reused at once. At the top of the range, nextId 0xFFFFFFFF is handed out and nextId wraps to 0;
// the next search finds 0 taken and tries 1.
uint32_t CXPTaskBase::TakeId(int line) {
  CXPTaskContext& c = *m_context;
  if (c.ids.size() >= xptask_detail::kMaxIds) {
    xplog_print(XPLOG_ERROR, xptask_detail::kModule, line,
                "CXPTaskBase[%p], not enough space to place more task!",
                static_cast<void*>(this));
    return 0;
  }
  uint32_t id = c.nextId;
  while (c.ids.count(id)) ++id;
  c.nextId = id + 1;
  return id;
}

uint32_t CXPTaskBase::PushTask(const tagXPTaskCall* call) {
  if (!call) {
    xplog_print(XPLOG_ERROR, xptask_detail::kModule, __LINE__, "push task illegal argument!");
    return 0;
  }
  // The copy is made in a private list before locking, so the allocation and the AddRef calls stay
  // outside the lock. If no id is left, the copy is released on return, after the unlock.
  xptask_detail::Queue one;
  one.push_back(xptask_detail::Entry{*call});
  xplock_lock(&m_lock);
  const uint32_t id = TakeId(__LINE__);
  if (id != 0) {
    one.front().id = id;
    m_context->immediate.splice(m_context->immediate.end(), one);
    m_context->ids[id] = &m_context->immediate;
  }
  xplock_unlock(&m_lock);
  if (id != 0) Wake();
  return id;
}

uint32_t CXPTaskBase::PushDelayTask(const tagXPTaskCall* call, uint64_t delayMs, int32_t repeat) {
  // The delay counts from this moment, not from when the loop sees the call; a delay of 0 is due
  // at the next pass.
  const uint64_t due = xp_gettickcount() + delayMs;
  if (!call) {
    xplog_print(XPLOG_ERROR, xptask_detail::kModule, __LINE__, "push delay illegal argument!");
    return 0;
  }
  xptask_detail::Queue one;
  one.push_back(xptask_detail::Entry{*call, repeat, delayMs, due, 0});
  xplock_lock(&m_lock);
  const uint32_t id = TakeId(__LINE__);
  if (id != 0) {
    one.front().id = id;
    xptask_detail::insertByDue(m_context->delayed, one, one.begin());
    m_context->ids[id] = &m_context->delayed;
    Wake();
  }
  xplock_unlock(&m_lock);
  return id;
}

// Answers 1 for an unknown or finished id too, which RunTasks then skips. The loop is not woken,
// so a cancelled call keeps its holder and argument until the next pass.
int32_t CXPTaskBase::CancelTask(uint32_t id) {
  if (id == 0) {
    xplog_print(XPLOG_ERROR, xptask_detail::kModule, __LINE__, "cancel task illegal argument!");
    return 0;
  }
  xplock_lock(&m_lock);
  m_context->cancelled.insert(id);
  xplock_unlock(&m_lock);
  return 1;
}

uint32_t CXPTaskBase::RunTasks() {
  namespace d = xptask_detail;
  CXPTaskContext& c = *m_context;
  // One reading serves the whole pass: a delayed call that falls due while the immediate one runs
  // waits for a later pass.
  const uint64_t now = xp_gettickcount();
  // Calls taken out are destroyed outside the lock: their holders and
  // arguments may run any code when released.
  d::Queue dropped;

  xplock_lock(&m_lock);
  for (uint32_t id : c.cancelled) {
    auto found = c.ids.find(id);
    if (found == c.ids.end() || id == 0) continue;
    if (d::Queue* queue = found->second) {
      for (auto it = queue->begin(); it != queue->end(); ++it) {
        if (it->id == id) {
          dropped.splice(dropped.end(), *queue, it);
          break;
        }
      }
    }
    c.ids.erase(found);
  }
  c.cancelled.clear();
  xplock_unlock(&m_lock);
  dropped.clear();

  d::Queue taken;
  xplock_lock(&m_lock);
  if (!c.immediate.empty()) {
    // The id goes before the call runs, so cancelling it from inside its own operation finds
    // nothing.
    c.ids.erase(c.immediate.front().id);
    taken.splice(taken.end(), c.immediate, c.immediate.begin());
  }
  xplock_unlock(&m_lock);
  if (!taken.empty()) {
    taken.front().call.Run();
    taken.clear();
  }

  xplock_lock(&m_lock);
  if (!c.delayed.empty() && now >= c.delayed.front().dueMs) {
    // A repeating call keeps its id while it is out of the queue. The id cannot be given to
    // another call meanwhile, and a cancel made during the run takes effect in the next pass, when
    // the entry is back in the delayed queue.
    if (c.delayed.front().repeat != 1) c.ids.erase(c.delayed.front().id);
    taken.splice(taken.end(), c.delayed, c.delayed.begin());
  }
  xplock_unlock(&m_lock);
  if (!taken.empty()) {
    d::Entry& entry = taken.front();
    const int32_t result = entry.call.Run();
    if (entry.repeat == 1) {
      if (result == kXPTaskTargetGone) {
        xplog_print(XPLOG_ERROR, d::kModule, __LINE__,
                    "object is not valid anymore for task[%d], just remove it! please call "
                    "CancelTask when object destroyed....",
                    static_cast<int>(entry.id));
        xplock_lock(&m_lock);
        c.ids.erase(entry.id);
        xplock_unlock(&m_lock);
      } else {
        // The interval starts when the run ends, so missed turns are not made up: with an interval
        // of 100, a run from 1000 to 1030 is next due at 1130.
        entry.dueMs = xp_gettickcount() + entry.intervalMs;
        xplock_lock(&m_lock);
        d::insertByDue(c.delayed, taken, taken.begin());
        xplock_unlock(&m_lock);
      }
    }
    taken.clear();
  }

  uint32_t wait = kXPTaskWaitForever;
  xplock_lock(&m_lock);
  if (!c.immediate.empty()) {
    wait = 0;
  } else if (!c.delayed.empty()) {
    const uint64_t due = c.delayed.front().dueMs;
    // An overdue call gives 0 instead of wrapping below zero: now 1000 and due 1250 leave 250, due
    // 990 leaves 0.
    const uint64_t left = due > now ? due - now : 0;
    // Capped one below kXPTaskWaitForever, so a very long delay is not taken for a wait without
    // end.
    wait = left >= kXPTaskWaitForever ? kXPTaskWaitForever - 1 : static_cast<uint32_t>(left);
  }
  xplock_unlock(&m_lock);
  return wait;
}

int CXPTaskBase::ThreadEntry(void* self) {
  auto* task = static_cast<CXPTaskBase*>(self);
  task->ThreadMain();
  // The last touch of the task by its thread.
  task->m_ended.store(true, std::memory_order_release);
  return 0;
}

void CXPTaskBase::ThreadMain() {
  // The new thread may start before Start has stored its handle.
  while (!m_handleStored.load(std::memory_order_acquire)) xp_sleep(m_pauseMs);
  // A thread that cannot be registered or named leaves before OnThreadBegin, with the loop id
  // still 0; ThreadEntry marks it ended all the same.
  if (xpthread_setspecific(kXPKeyTaskBase, this) != 0 ||
      (!m_context->name.empty() && xpthread_setname(m_context->name.c_str()) != 0)) {
    xplog_print(XPLOG_ERROR, xptask_detail::kModule, __LINE__,
                "CXPTaskBase[%p], thread[%d] stop exceptly!", static_cast<void*>(this),
                xptask_detail::logId());
    return;
  }
  m_loopThreadId.store(xpthread_selfid(), std::memory_order_release);
  xplog_print(XPLOG_ERROR, xptask_detail::kModule, __LINE__,
              "CXPTaskBase[%p], local_context[%p], Runloop[%s], ThreadId[%d]",
              static_cast<void*>(this), static_cast<void*>(m_context), m_context->name.c_str(),
              xptask_detail::logId());
  // OnThreadBegin and OnThreadEnd run on the loop thread with the task registered, so
  // xptask_current works in both.
  OnThreadBegin();
  while (xpthread_testquit() == 0 && !m_stop.load()) {
    const uint32_t wait = RunTasks();
    // Finish ends the loop only once the immediate queue is empty.
    if (m_finish.load() && !HasImmediate()) break;
    Wait(wait);
  }
  OnThreadEnd();
  xpthread_setspecific(kXPKeyTaskBase, nullptr);
  // A later thread may get the same id: it must not pass for the loop.
  m_loopThreadId.store(0, std::memory_order_release);
}

void CXPTaskBase::Wake() { xpfe_wake(m_context->wake); }

void CXPTaskBase::Wait(uint32_t ms) {
  // With an immediate call queued, the next pass follows without touching the wake context.
  if (ms == 0) return;
  xpfe_wait(m_context->wake, ms);
}

// --- CXPTaskIO -------------------------------------------------------------

CXPTaskIO::CXPTaskIO(const char* name, uint32_t pauseMs, int priority)
    : CXPTaskBase(name, pauseMs, priority), m_io(xpfe_create()) {}

CXPTaskIO::CXPTaskIO(const XPTaskParams& params)
    : CXPTaskIO(params.name, params.pauseMs, params.priority) {}

// StopAndJoin must run here and not only in the base destructor: by then virtual calls reach the
// base Wake, which signals another context than the one this loop sleeps on.
CXPTaskIO::~CXPTaskIO() {
  // The loop waits on m_io: it must end before the context goes.
  StopAndJoin();
  xpfe_destroy(m_io);
  m_io = nullptr;
}

void CXPTaskIO::Wake() { xpfe_wake(m_io); }

void CXPTaskIO::Wait(uint32_t ms) { xpfe_wait(m_io, ms); }

// --- current task ----------------------------------------------------------

CXPTaskBase* xptask_current() {
  return static_cast<CXPTaskBase*>(xpthread_getspecific(kXPKeyTaskBase));
}

xpfe_context* xptask_current_io_context() {
  // The cast gives null both for a thread without a task and for a task of another kind.
  CXPTaskIO* io = dynamic_cast<CXPTaskIO*>(xptask_current());
  return io ? io->IOContext() : nullptr;
}
