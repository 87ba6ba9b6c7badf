/*
 * Runs an entry function on a system thread that has its own run loop, and lets other threads
 * queue calls on that loop. start sets a thread-local pointer and binds the loop on the new thread
 * before the entry function runs; current and isCurrent then read that pointer without a lock.
 */
#include "platform/Thread.h"

#include <pthread.h>

namespace plat {

namespace {
thread_local Thread* tCurrentThread = nullptr;
}  // namespace

Thread::Thread(std::string name, std::function<void()> entry)
    : name_(std::move(name)), entry_(std::move(entry)) {}

Thread::~Thread() { join(); }

void Thread::start() {
  bool expected = false;
  // When two threads call start together, the exchange lets one through.
  if (!started_.compare_exchange_strong(expected, true)) return;
  thread_ = std::thread([this] {
    tCurrentThread = this;
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    loop_.bindToCurrentThread();
    if (entry_) entry_();
    finished_.store(true);
  });
}

void Thread::join() {
  // Joining a thread from itself would throw, so that call returns without waiting.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool Thread::isCurrent() const { return tCurrentThread == this; }

void Thread::perform(std::function<void()> fn, bool waitUntilDone) {
  if (waitUntilDone) {
    loop_.performAndWait(fn);
  } else {
    loop_.perform(std::move(fn));
  }
}

Thread* Thread::current() { return tCurrentThread; }

std::string Thread::currentName() {
  Thread* thread = tCurrentThread;
  return thread ? thread->name() : std::string();
}

}  // namespace plat
