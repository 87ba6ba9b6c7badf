/*
 * Contrasts the two locks behind CSysLockBase: the spin lock refuses even its own holder with -1,
 * while the mutex lets its holder in again and answers EBUSY to other threads. The last test runs
 * both through the base class and CSysAutoLock to show that they exclude threads from each other.
 */
#include "avkit/comp/libOSCpp/CSysLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "platform/Thread.h"

namespace syslock_test {

TEST(SysLockTest, SpinTryLockOnHeldLockAnswersMinusOneAtOnce) {
  CSysSpinLock lock;
  EXPECT_EQ(0, lock.TryLock());
  // Not recursive: the holder itself is refused too.
  EXPECT_EQ(-1, lock.TryLock());
  int fromOther = 0;
  plat::Thread other("spin-try", [&] { fromOther = lock.TryLock(); });
  other.start();
  other.join();
  EXPECT_EQ(-1, fromOther);
  lock.Unlock();
  EXPECT_EQ(0, lock.TryLock());
  lock.Unlock();
}

TEST(SysLockTest, MutexIsRecursiveForItsHolderAndBusyForOthers) {
  CSysLock lock;
  lock.Lock();
  EXPECT_EQ(0, lock.TryLock());
  int fromOther = 0;
  plat::Thread other("mutex-try", [&] { fromOther = lock.TryLock(); });
  other.start();
  other.join();
  EXPECT_EQ(EBUSY, fromOther);
  // Two holds were taken, by Lock and by TryLock, so two unlocks are needed before another thread
  // can get in.
  lock.Unlock();
  lock.Unlock();
  // Another thread has to ask, because a recursive lock would admit this one even if a hold were
  // left.
  plat::Thread again("mutex-free", [&] {
    fromOther = lock.TryLock();
    if (fromOther == 0) lock.Unlock();
  });
  again.start();
  again.join();
  EXPECT_EQ(0, fromOther);
}

// Both locks keep a shared counter exact under contention.
TEST(SysLockTest, LocksSerialiseIncrementsAcrossThreads) {
  CSysSpinLock spin;
  CSysLock mutex;
  // The casts give both pointers one type, which the braced list needs for its element type to be
  // deduced.
  for (CSysLockBase* lock : {static_cast<CSysLockBase*>(&spin), static_cast<CSysLockBase*>(&mutex)}) {
    long counter = 0;
    auto work = [&] {
      for (int i = 0; i < 20000; ++i) {
        CSysAutoLock hold(*lock);
        // Reading and writing in separate steps lets an unprotected overlap lose increments; three
        // threads of 20000 must reach exactly 60000.
        long v = counter;
        counter = v + 1;
      }
    };
    plat::Thread a("lock-a", work);
    plat::Thread b("lock-b", work);
    plat::Thread c("lock-c", work);
    a.start();
    b.start();
    c.start();
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(60000, counter);
  }
}

}  // namespace syslock_test
