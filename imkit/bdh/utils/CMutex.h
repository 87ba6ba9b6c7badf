// The transfer engine's lock interface and its one implementation: a plain,
// non-recursive mutex. A thread that holds a CMutex must not take it again.
#pragma once

#include <mutex>

namespace openbdh {

class ILock {
 public:
  virtual ~ILock() = default;
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

class CMutex final : public ILock {
 public:
  CMutex() = default;
  ~CMutex() override = default;
  CMutex(const CMutex&) = delete;
  CMutex& operator=(const CMutex&) = delete;

  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

}  // namespace openbdh
