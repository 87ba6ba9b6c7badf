// Stepping several children at once.
#include <gtest/gtest.h>

#include "imkit/imcore/src/group_manager_task/StepTasks.h"

namespace imcore::testing {
namespace {

// Done after `steps` runs.
class SteppedTask final : public Task {
 public:
  explicit SteppedTask(int steps) : Task("alice"), steps_(steps) {}
  // With three steps, runs 1 and 2 return kTaskWaiting; run 3 sets done and returns kTaskFinished.
  int run() override {
    ++runs;
    if (runs >= steps_) done = true;
    return done ? kTaskFinished : kTaskWaiting;
  }
  int runs = 0;

 private:
  int steps_;
};

// The unfinished child stands first, so stopping at it would leave the second without its run. The
// third call is the first to return true.
TEST(StepTasksTest, EveryChildIsSteppedEachTimeUntilAllAreDone) {
  SteppedTask one(1);
  SteppedTask three(3);
  std::vector<SteppedTask*> children = {&three, &one};
  EXPECT_FALSE(StepTasks(children));
  EXPECT_EQ(three.runs, 1);
  EXPECT_EQ(one.runs, 1);
  EXPECT_FALSE(StepTasks(children));
  EXPECT_TRUE(StepTasks(children));
  EXPECT_EQ(three.runs, 3);
  EXPECT_EQ(one.runs, 1) << "a done child is not run again";
}

// With no child left to wait for, the caller may go on at once.
TEST(StepTasksTest, NoChildrenAreDone) { EXPECT_TRUE(StepTasks(std::vector<Task*>())); }

}  // namespace
}  // namespace imcore::testing
