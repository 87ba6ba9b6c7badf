/*
 * Checks shared and exclusive holding of CSysRWLock, through the return codes of its try calls and
 * through threads that block on it. Each successful lock call is paired with one Unlock, since a
 * single hold left over would keep writers out.
 */
#include "avkit/comp/libOSCpp/CSysRWLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "platform/Thread.h"

namespace rwlock_test {

TEST(SysRWLockTest, TryOperationsAnswerThePlatformResult) {
  CSysRWLock lock;
  EXPECT_EQ(0, lock.TryReadLock());
  EXPECT_EQ(0, lock.TryReadLock());
  EXPECT_EQ(EBUSY, lock.TryWriteLock());
  EXPECT_EQ(0, lock.Unlock());
  EXPECT_EQ(0, lock.Unlock());
  EXPECT_EQ(0, lock.TryWriteLock());
  // Starts at a value that is neither success nor EBUSY, so the check proves that the thread
  // stored its result.
  int fromOther = -1;
  plat::Thread reader("rw-try", [&] { fromOther = lock.TryReadLock(); });
  reader.start();
  reader.join();
  EXPECT_EQ(EBUSY, fromOther);
  EXPECT_EQ(0, lock.Unlock());
}

// Two readers hold the lock at once while a writer is kept out; the writer
// gets it once both have left.
TEST(SysRWLockTest, ReadersRunTogetherWhileAWriterWaits) {
  CSysRWLock lock;
  ASSERT_EQ(0, lock.ReadLock());
  std::atomic<bool> writerIn{false};
  std::atomic<bool> writerStarted{false};
  plat::Thread writer("rw-writer", [&] {
    writerStarted = true;
    if (lock.WriteLock() == 0) {
      writerIn = true;
      lock.Unlock();
    }
  });
  writer.start();
  int secondReader = -1;
  int writeWhileRead = -1;
  plat::Thread reader("rw-reader", [&] {
    // The writer may already be queued here, so the test relies on a read lock being granted all
    // the same; otherwise the join below would not return.
    secondReader = lock.ReadLock();
    writeWhileRead = lock.TryWriteLock();
    if (secondReader == 0) lock.Unlock();
  });
  reader.start();
  reader.join();
  EXPECT_EQ(0, secondReader);
  EXPECT_EQ(EBUSY, writeWhileRead);
  // Holds whether or not the writer has reached its lock call yet, as this thread still has its
  // read lock.
  EXPECT_FALSE(writerIn.load());
  // Must come before the join: the writer cannot finish while this read lock is held.
  lock.Unlock();
  writer.join();
  EXPECT_TRUE(writerStarted.load());
  EXPECT_TRUE(writerIn.load());
}

}  // namespace rwlock_test
