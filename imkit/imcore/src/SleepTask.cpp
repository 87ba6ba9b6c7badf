#include "imkit/imcore/src/SleepTask.h"

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/TimerQueue.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore {

SleepTask::SleepTask(std::string owner, int32_t delaySeconds)
    : IMCoreTask(std::move(owner)),
      delay(delaySeconds),
      timer_id(string_format("timer-%p", static_cast<void*>(this))) {}

int SleepTask::run() {
  switch (step) {
    case 0: {
      std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
      Timer timer(timer_id, static_cast<uint64_t>(delay), false,
                  [this] { Resume([this] { done = true; }); });
      user->AddTimer(timer);
      step = kSleepTaskWaitStep;
      return done ? Finish() : kTaskWaiting;
    }
    case kSleepTaskWaitStep:
      return done ? Finish() : kTaskWaiting;
    default:
      return Finish();
  }
}

}  // namespace imcore
