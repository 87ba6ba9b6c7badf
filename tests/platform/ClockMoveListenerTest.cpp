// Listeners that learn when the clock moves or is replaced.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/Clock.h"

namespace clockmovelistener_test {

// Registers two counting listeners and drives one manual clock through a replacement, advances and
// a wall-time change, reading the counts straight after each call, so a notice must arrive before
// the call that causes it returns. One listener is removed midway and stays at 4. The other goes
// on to 6, because it also hears the advance after that removal and the old clock being put back
// when the scope ends.
TEST(ClockMoveListenerTest, FiresOnEveryMoveAndReplacementUntilRemoved) {
  auto clock = std::make_shared<plat::ManualClock>();
  std::atomic<int> heard{0};
  std::atomic<int> other{0};
  const auto token = plat::ClockCondition::addMoveListener([&] { ++heard; });
  const auto otherToken = plat::ClockCondition::addMoveListener([&] { ++other; });
  EXPECT_NE(token, otherToken);
  {
    plat::ScopedClock scoped(clock);  // a replacement
    EXPECT_EQ(heard.load(), 1);
    clock->advance(plat::millis(10));
    EXPECT_EQ(heard.load(), 2);
    clock->advance(plat::millis(0));  // still a notice: waiters look again
    EXPECT_EQ(heard.load(), 3);
    clock->setWallTime(clock->wallNow() + std::chrono::hours(2));
    EXPECT_EQ(heard.load(), 4);
    plat::ClockCondition::removeMoveListener(token);
    clock->advance(plat::millis(10));
    EXPECT_EQ(heard.load(), 4) << "never after its removal";
  }
  EXPECT_EQ(heard.load(), 4) << "nor when the clock is put back";
  EXPECT_EQ(other.load(), 6) << "the other listener heard every notice";
  plat::ClockCondition::removeMoveListener(otherToken);
  plat::ClockCondition::removeMoveListener(otherToken);  // unknown tokens are ignored
  plat::ClockCondition::notifyEveryWaiter();
  EXPECT_EQ(other.load(), 6);
}

}  // namespace clockmovelistener_test
