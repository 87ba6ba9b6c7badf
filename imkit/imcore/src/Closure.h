// Closures with which the IM core hands work and completions to its
// environment. The core allocates them with new; from the moment one is
// passed to the environment the environment owns it and calls Release()
// exactly once, after the call that carries the result.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace imcore {

// Completion of one HTTP or SSO request: exactly one of OnSuccess/OnError,
// then Release.
class EnvRequestClosure {
 public:
  virtual ~EnvRequestClosure() = default;
  virtual void OnSuccess(const std::string& reply) = 0;
  virtual void OnError(int code, const std::string& text) = 0;
  virtual void Release() = 0;
};

// A unit of work for a thread of its own.
class ThreadEntry {
 public:
  virtual ~ThreadEntry() = default;
  virtual void Run() = 0;
  virtual void Release() = 0;
};

// A unit of work for the main thread.
class RunClosure {
 public:
  virtual ~RunClosure() = default;
  virtual void Run() = 0;
  virtual void Release() = 0;
};

// The one implementation of ThreadEntry and RunClosure: a function object
// without arguments.
template <class Base>
class Closure final : public Base {
 public:
  explicit Closure(std::function<void()> fn) : fn_(std::move(fn)) {}
  void Run() override {
    if (fn_) fn_();
  }
  void Release() override { delete this; }

 private:
  std::function<void()> fn_;
};

// The one implementation of EnvRequestClosure: an empty function member
// makes its call do nothing. `abandoned` runs when the closure is released
// without a result (the environment drops the completion of a user that
// has gone), so that what waited for it can be let go.
template <>
class Closure<EnvRequestClosure> final : public EnvRequestClosure {
 public:
  using SuccessFn = std::function<void(const std::string&)>;
  using ErrorFn = std::function<void(int, const std::string&)>;

  Closure(SuccessFn success, ErrorFn error, std::function<void()> abandoned = {})
      : success_(std::move(success)), error_(std::move(error)), abandoned_(std::move(abandoned)) {}
  void OnSuccess(const std::string& reply) override {
    answered_ = true;
    if (success_) success_(reply);
  }
  void OnError(int code, const std::string& text) override {
    answered_ = true;
    if (error_) error_(code, text);
  }
  void Release() override {
    if (!answered_ && abandoned_) abandoned_();
    delete this;
  }

 private:
  SuccessFn success_;
  ErrorFn error_;
  std::function<void()> abandoned_;
  bool answered_ = false;
};

// Holds a closure the environment was handed and releases it when the last
// holder goes, called or not: work that is dropped before it runs (a post
// to a loop that stops, a request that never completes) does not lose it.
template <class T>
std::shared_ptr<T> AdoptClosure(T* closure) {
  return std::shared_ptr<T>(closure, [](T* c) {
    if (c != nullptr) c->Release();
  });
}

}  // namespace imcore
