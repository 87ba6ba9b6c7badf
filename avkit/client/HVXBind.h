// Bound callbacks of the context layer: a member function, its target and
// copies of its arguments packed into one counted bind state, run later
// (on the main thread, through the UI loop proxy) as a Callback<void()>.
//
//   HVXBase::GetUILoopProxy()->PostTask(
//       HVX_FROM_HERE(kSource),
//       HVXBase::Bind(&AVContextImpl::OnStartContextComplete, HVXBase::Unretained(this), code));
//
// A target derives from HVXBase::BindTarget. The bind state neither owns
// nor counts the target; it keeps the target's liveness holder instead, and
// a closure whose target has been destroyed (or has called
// InvalidateClosures) is dropped when it runs. A virtual member stays
// virtual: the posted call dispatches on the target's dynamic type.
//
// Arguments are copied on the binding thread, so a posted closure never
// reads its caller's memory later. Closures carry no result.
#pragma once

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/HVXRefCounted.h"

namespace HVXBase {

// Where a task was posted: static texts, never owned.
struct Location {
  Location() = default;
  Location(const char* function, const char* file, int32_t line, const void* pc)
      : function_name(function), file_name(file), line_number(line), program_counter(pc) {}
  const char* function_name = nullptr;
  const char* file_name = nullptr;
  int32_t line_number = 0;
  const void* program_counter = nullptr;
};

namespace internal {
// The return address of the call that invokes it: the program counter of
// the posting statement.
__attribute__((noinline)) inline const void* ProgramCounter() { return __builtin_return_address(0); }
}  // namespace internal

// The base of every closure target: its liveness holder, which bind states
// keep and ask before they run. Main thread only, like the targets.
class BindTarget {
 public:
  using Holder = CScopeHolder<BindTarget, false, CRefCountSafe>;

  BindTarget() : holder_(new Holder(this)) {}
  virtual ~BindTarget() {
    InvalidateClosures();
    holder_->Release();
  }
  BindTarget(const BindTarget&) = delete;
  BindTarget& operator=(const BindTarget&) = delete;

  Holder* GetClosureHolder() const { return holder_; }

 protected:
  // Every closure bound to this target that has not run yet is dropped.
  // Targets call it first in their destructors, before their members go.
  void InvalidateClosures() { holder_->SetOwner(nullptr); }

 private:
  Holder* holder_;
};

namespace internal {

class BindStateBase : public RefCountedThreadSafe<BindStateBase> {
 public:
  virtual ~BindStateBase() = default;

 protected:
  BindStateBase() = default;
};

template <class T>
class UnretainedWrapper {
 public:
  explicit UnretainedWrapper(T* target) : target_(target) {}
  T* get() const { return target_; }

 private:
  T* target_;
};

template <class Method, class... Bound>
class BindState;

// One bind state class per member function type; the bound arguments are
// stored as the method's parameter types, by value.
template <class T, class... Params, class... Bound>
class BindState<void (T::*)(Params...), Bound...> : public BindStateBase {
 public:
  using Runnable = void (T::*)(Params...);

  template <class... A>
  BindState(Runnable runnable, UnretainedWrapper<T> target, A&&... args)
      : runnable_(runnable),
        target_(target),
        holder_(static_cast<BindTarget*>(target.get())->GetClosureHolder()),
        bound_(std::forward<A>(args)...) {}

  // Calls the target with copies of the bound arguments, unless it has gone.
  static void Invoke(BindStateBase* base) {
    auto* state = static_cast<BindState*>(base);
    if (!state->holder_ || !state->holder_->IsValid()) return;
    std::apply(
        [state](const Bound&... args) {
          T* target = state->target_.get();
          (target->*(state->runnable_))(Bound(args)...);
        },
        state->bound_);
  }

 private:
  Runnable runnable_;
  UnretainedWrapper<T> target_;
  CScopePtr<BindTarget::Holder> holder_;
  std::tuple<Bound...> bound_;
};

}  // namespace internal

template <class Signature>
class Callback;

template <>
class Callback<void()> {
 public:
  using InvokeFunction = void (*)(internal::BindStateBase*);

  Callback() = default;
  Callback(internal::BindStateBase* state, InvokeFunction invoke) : bind_state_(state), invoke_(invoke) {}

  // Runs the bound call on the calling thread; nothing for a null closure.
  void Run() const {
    if (invoke_ && bind_state_) invoke_(bind_state_.get());
  }
  bool is_null() const { return !bind_state_; }
  void Reset() {
    bind_state_ = nullptr;
    invoke_ = nullptr;
  }
  const internal::BindStateBase* bind_state() const { return bind_state_.get(); }

 private:
  scoped_refptr<internal::BindStateBase> bind_state_;
  InvokeFunction invoke_ = nullptr;
};

using Closure = Callback<void()>;

template <class T>
internal::UnretainedWrapper<T> Unretained(T* target) {
  return internal::UnretainedWrapper<T>(target);
}

// A closure of `method` on `target` (of the method's class or derived from
// it) with copies of `args`, one for each of the method's parameters,
// converted to the parameter's type.
template <class T, class U, class... Params, class... A>
Closure Bind(void (T::*method)(Params...), internal::UnretainedWrapper<U> target, A&&... args) {
  static_assert(std::is_base_of_v<T, U>, "the target is of the method's class");
  static_assert(std::is_base_of_v<BindTarget, T>, "a closure target derives from BindTarget");
  static_assert(sizeof...(Params) == sizeof...(A), "every parameter is bound");
  using State = internal::BindState<void (T::*)(Params...), std::decay_t<Params>...>;
  return Closure(new State(method, internal::UnretainedWrapper<T>(target.get()), std::forward<A>(args)...),
                 &State::Invoke);
}

}  // namespace HVXBase

// The location of the posting statement, with the source text of its file
// ("client/av_context_impl").
#define HVX_FROM_HERE(file) ::HVXBase::Location(__func__, file, __LINE__, ::HVXBase::internal::ProgramCounter())
