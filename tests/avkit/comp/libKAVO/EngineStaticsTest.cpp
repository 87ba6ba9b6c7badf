/*
 * Checks the six process-wide resample slots for network streams and the engine's global lock. A
 * claim looks for the slot that already belongs to the user's high and low id, then for the first
 * free one, and at last takes over the oldest claim. Age is judged by a 32-bit millisecond stamp,
 * so the slot tests run on a manual clock and advance it between claims. Since the slots outlive
 * each test, the fixture empties them before and after.
 */
#include "avkit/comp/libKAVO/KavoEngineStatics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "platform/Thread.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace engine_statics_test {

class NetStreamSlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<plat::ManualClock>();
    scoped_ = std::make_unique<plat::ScopedClock>(clock_);
    // Release resets the converters of claimed slots only, so it has to run while the owners are
    // still recorded. Clearing the owners first would leave old converter formats behind.
    ReleaseNetStreamResampleSlots();
    ClearNetStreamResampleSlotOwners();
  }
  void TearDown() override {
    ReleaseNetStreamResampleSlots();
    scoped_.reset();
  }
  // Cut to 32 bits in the same way as the stamps, so that differences in milliseconds compare
  // exactly.
  uint32_t NowMs32() const { return static_cast<uint32_t>(clock_->unixMillis()); }

  std::shared_ptr<plat::ManualClock> clock_;
  std::unique_ptr<plat::ScopedClock> scoped_;
};

TEST_F(NetStreamSlotTest, OwnersKeepTheirSlotAndNewUsersTakeTheFirstFree) {
  plat::ConsoleLog::Capture log;
  EXPECT_EQ(0, ClaimNetStreamResampleSlot(0, 1001));
  clock_->advance(plat::millis(5));
  EXPECT_EQ(1, ClaimNetStreamResampleSlot(7, 1002));
  clock_->advance(plat::millis(5));
  EXPECT_EQ(0, ClaimNetStreamResampleSlot(0, 1001));
  EXPECT_EQ(1, ClaimNetStreamResampleSlot(7, 1002));
  // A repeated claim leaves the claim time.
  EXPECT_EQ(NowMs32() - 10, static_cast<uint32_t>(NetStreamResampleSlotAt(0).lastUse));
  EXPECT_EQ(7u, NetStreamResampleSlotAt(1).uidHigh);
  EXPECT_EQ(1002u, NetStreamResampleSlotAt(1).uidLow);
  // Four claims but two messages: a user who gets its own slot back is not logged. The second
  // message bears the time of the first claim on slot 1, 5 ms before now.
  ASSERT_EQ(2u, log.messages().size());
  EXPECT_EQ("[Info][DataObserver] NetStremOutputResampleIndex = 1,uhiid = 7 ,ulowid = 1002,NewStamp = " +
                std::to_string(NowMs32() - 5) + "l",
            kavo_log_test::KavoMessages(log)[1]);
}

// Slots 0 and 1 are claimed in the same millisecond: the seventh user
// takes slot 0, the eighth slot 1; the evicted converter starts afresh.
TEST_F(NetStreamSlotTest, SeventhUserEvictsTheOldestClaimLowerIndexOnTies) {
  ClaimNetStreamResampleSlot(0, 1);
  ClaimNetStreamResampleSlot(0, 2);
  for (uint32_t u = 3; u <= 6; ++u) {
    clock_->advance(plat::millis(1));
    ASSERT_EQ(static_cast<int32_t>(u - 1), ClaimNetStreamResampleSlot(0, u));
  }
  // User 6 claimed 4 ms after users 1 and 2, and the clock hasn't moved since.
  const uint32_t firstStamp = NowMs32() - 4;
  CPCMFormatConvert& converter = NetStreamResampleSlotAt(0).converter;
  converter.SetFormat(16000, 1, 48000, 2);
  std::vector<uint8_t> in(640, 1);
  std::vector<uint8_t> out(3000);
  // 640 bytes are 320 mono samples, which make about 960 stereo frames or 3840 bytes at 48000 Hz.
  // Asking for only 3000 leaves a remainder in the scratch buffer, so there is state for the
  // eviction to clear.
  ASSERT_EQ(3000, converter.Convert(in.data(), 640, out.data(), 3000));
  ASSERT_GT(converter.ScratchFill(), 0);

  clock_->advance(plat::millis(1));
  plat::ConsoleLog::Capture log;
  EXPECT_EQ(0, ClaimNetStreamResampleSlot(9, 7));
  ASSERT_EQ(2u, log.messages().size());
  EXPECT_EQ("[Info][DataObserver][warning] NetStremOutputResampleIndex OverWrite 0 index,the old uidHigh = "
            "0,uidLow = 1,timestamp = " +
                std::to_string(firstStamp) + "l",
            kavo_log_test::KavoMessages(log)[0]);
  EXPECT_EQ("[Info][DataObserver] NetStremOutputResampleIndex = 0,uhiid = 9 ,ulowid = 7,NewStamp = " +
                std::to_string(NowMs32()) + "l",
            kavo_log_test::KavoMessages(log)[1]);
  // The reference taken before the eviction still names slot 0, because the converter is reset in
  // place.
  EXPECT_EQ(0, converter.SrcRate());
  EXPECT_EQ(0, converter.ScratchFill());
  EXPECT_EQ(9u, NetStreamResampleSlotAt(0).uidHigh);
  // Slot 0 now has the newest stamp, so the next to go are slot 1, from the first millisecond, and
  // slot 2, claimed one millisecond later.
  EXPECT_EQ(1, ClaimNetStreamResampleSlot(9, 8));
  EXPECT_EQ(2, ClaimNetStreamResampleSlot(9, 9));
}

TEST_F(NetStreamSlotTest, ReleaseFreesClaimedSlotsAndResetsTheirConverters) {
  ClaimNetStreamResampleSlot(1, 1);
  NetStreamResampleSlotAt(0).converter.SetFormat(48000, 2, 16000, 1);
  NetStreamResampleSlotAt(3).converter.SetFormat(48000, 2, 16000, 1);  // a free slot
  ReleaseNetStreamResampleSlots();
  EXPECT_EQ(0u, NetStreamResampleSlotAt(0).uidLow);
  EXPECT_EQ(0, NetStreamResampleSlotAt(0).converter.SrcRate());
  EXPECT_EQ(48000, NetStreamResampleSlotAt(3).converter.SrcRate());
  // Release skips a free slot, so its converter is put back by hand for the tests that follow.
  NetStreamResampleSlotAt(3).converter.SetFormat(0, 0, 0, 0);
  ClaimNetStreamResampleSlot(1, 2);
  ClearNetStreamResampleSlotOwners();
  EXPECT_EQ(0u, NetStreamResampleSlotAt(0).uidLow);
  EXPECT_EQ(0u, NetStreamResampleSlotAt(0).lastUse);
}

TEST(EngineLockTest, GlobalLockIsOneRecursiveLock) {
  CSysLock& lock = KavoGlobalEngineLock();
  EXPECT_EQ(&lock, &KavoGlobalEngineLock());
  lock.Lock();
  // Zero means that the lock was taken. The same thread now holds it twice, hence the two Unlock
  // calls at the end.
  EXPECT_EQ(0, lock.TryLock());
  int fromOther = 0;
  plat::Thread other("engine-lock", [&] { fromOther = lock.TryLock(); });
  other.start();
  // Joined before the first Unlock, so the other thread's attempt surely falls while the lock is
  // held.
  other.join();
  EXPECT_NE(0, fromOther);
  lock.Unlock();
  lock.Unlock();
}

}  // namespace engine_statics_test
