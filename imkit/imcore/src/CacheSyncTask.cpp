/*
 * Fills the caches through a small tree of resumable tasks, where run() continues from `step` and
 * returns kTaskWaiting until it can finish. CacheSyncTask steps its three children together; the
 * group child runs its own two children one after the other. The friend cache's answers and the
 * timeout arrive from outside, so they are posted to the user's task queue and resume the tree
 * with RunTop. Flags shared with those closures tell them whether the task still exists.
 */
#include "imkit/imcore/src/CacheSyncTask.h"

#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IInit.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_manager/FriendshipGetSelfProfileTask.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "imkit/imcore/src/group_assistant/GroupAssistant.h"
#include "imkit/imcore/src/group_manager_task/GroupSyncTasks.h"
#include "imkit/imcore/src/group_manager_task/StepTasks.h"

namespace imcore {

namespace {

// A task that ends at its first step: done, deleted when it has no parent.
int EndEarly(Task& task) {
  task.done = true;
  // The task may be gone after this line, so callers must return at once without touching a
  // member.
  if (task.parent == nullptr) delete &task;
  return kTaskWaiting;
}

}  // namespace

FriendProxySyncTask::FriendProxySyncTask(std::string owner)
    : IMCoreTask(std::move(owner)), alive_(std::make_shared<std::atomic<bool>>(true)) {}

FriendProxySyncTask::~FriendProxySyncTask() { alive_->store(false); }

int FriendProxySyncTask::run() {
  switch (step) {
    case 0: {
      std::shared_ptr<UserImp> user = UserOf(identifier);
      FriendshipProxy* proxy = user->GetFriendShipPrxy();
      if (!proxy->IsEnabled()) return EndEarly(*this);
      if (proxy->GetStatus() != kFriendProxyNeverSynced) {
        // A sync is already running, so this task neither starts another nor waits for that one.
        if (proxy->GetStatus() == kFriendProxySyncing) return Finish();
        proxy->SyncProxy();
        done = true;
        return kTaskWaiting;
      }
      // Both answers resume the top task on the "Task" queue; a failed
      // load counts as finished.
      const std::string owner = identifier;
      // The closure may outlive the task, so it carries its own copies of the owner and the flag;
      // `this` is used only once the flag has been found true.
      auto resume = [this, owner, alive = alive_] {
        UserOf(owner)->PostTask([this, alive] {
          if (!alive->load()) return;
          done = true;
          RunTop(Top());
        });
      };
      // Set before Init, so that the resumed run enters the wait step and does not start a second
      // load.
      step = kFriendProxyWaitStep;
      proxy->Init(
          identifier, resume, [resume](int code, const std::string& text) {
            IMCORE_LOGW("friend cache load failed: code=%d, desc=%s", code, text.c_str());
            resume();
          });
      // Covers an answer that has already been handled by the time Init returns.
      return done ? Finish() : kTaskWaiting;
    }
    case kFriendProxyWaitStep:
      return done ? Finish() : kTaskWaiting;
    default:
      return Finish();
  }
}

GroupAssistantSyncTask::GroupAssistantSyncTask(std::string owner)
    : IMCoreTask(owner),
      init_(std::make_unique<GroupInitTask>(owner)),
      sync_(std::make_unique<GroupSyncTask>(owner)) {}

GroupAssistantSyncTask::~GroupAssistantSyncTask() = default;

int GroupAssistantSyncTask::run() {
  switch (step) {
    case 0: {
      const bool enabled = UserOf(identifier)->GetGroupAssistant()->GetConfig().enable;
      IMCORE_LOGE("group storage isEanbled: %d", enabled ? 1 : 0);
      if (!enabled) return EndEarly(*this);
      init_->parent = this;
      step = kGroupInitStep;
      [[fallthrough]];
    }
    case kGroupInitStep:
      // While the load is unfinished `step` stays here, so the next run calls the same child
      // again; once it is done, the sync starts within the same run.
      if (!init_->call()) return kTaskWaiting;
      sync_->parent = this;
      step = kGroupSyncStep;
      [[fallthrough]];
    case kGroupSyncStep:
      if (!sync_->call()) return kTaskWaiting;
      return Finish();
    default:
      return Finish();
  }
}

CacheSyncTask::CacheSyncTask(std::string owner, std::shared_ptr<IInit> init)
    : IMCoreTask(std::move(owner)), init_(std::move(init)), alive_(std::make_shared<std::atomic<bool>>(true)) {}

CacheSyncTask::~CacheSyncTask() {
  // Turns a timeout still to come into a no-op, since nothing here cancels the timer when the sync
  // ends early.
  alive_->store(false);
  // Dropped unfinished (an identifier that is not signed in, or a queue
  // that went away with the user): the sign-in hears of it.
  if (!done && init_ != nullptr) {
    // The closure takes over the callback, which must outlive this object. It goes through the
    // core context because the identifier may have no signed-in user to post through.
    std::shared_ptr<IInit> init = std::move(init_);
    IMCoreCtx::GetInstance().RunOnMainThread(
        [init] { init->OnError(kErrNotLoggedIn, kTextSdkNotLoggedIn); });
  }
}

void CacheSyncTask::StartTimeout() {
  static std::atomic<uint64_t> counter{0};
  const std::string owner = identifier;
  // The counter is shared by all users, so two syncs get different timer names, such as
  // CacheSyncTimeout_1 and CacheSyncTimeout_2.
  const std::string name = "CacheSyncTimeout_" + std::to_string(++counter);
  UserOf(owner)->AddTimer(Timer(name, kCacheSyncTimeoutSeconds, false, [this, owner,
                                                                        alive = alive_] {
    // Timer functions only post; the task lives and dies on the "Task"
    // queue, where the flag is read.
    UserOf(owner)->PostTask([this, alive] {
      if (!alive->load()) return;
      // Set before RunTop, because the resumed run reads it in the wait step to decide whether to
      // go on without the children.
      timed_out_ = true;
      RunTop(this);
    });
  }));
}

int CacheSyncTask::run() {
  switch (step) {
    case 0:
      friend_task_ = std::make_unique<FriendProxySyncTask>(identifier);
      group_task_ = std::make_unique<GroupAssistantSyncTask>(identifier);
      profile_task_ = std::make_unique<FriendshipGetSelfProfileTask>(identifier);
      tasks_ = {friend_task_.get(), group_task_.get(), profile_task_.get()};
      // Must precede the first step: EndEarly deletes a task without a parent, and the friend and
      // group children belong to the unique_ptrs above, so they would be freed twice.
      for (Task* task : tasks_) task->parent = this;
      step = kCacheSyncWaitStep;
      StartTimeout();
      [[fallthrough]];
    case kCacheSyncWaitStep: {
      if (!StepTasks(tasks_)) {
        // After a timeout the run goes on to OnSuccess even if, say, the log shows friend=1
        // group=0 profile=1. Unfinished children stay owned by this task and are destroyed with
        // it.
        if (!timed_out_) return kTaskWaiting;
        IMCORE_LOGW("cache sync timed out: friend=%d group=%d profile=%d", friend_task_->done,
                    group_task_->done, profile_task_->done);
      }
      if (init_ != nullptr) {
        // Moving the callback out leaves init_ null, so it is told once and the destructor cannot
        // add an error after the success.
        std::shared_ptr<IInit> init = std::move(init_);
        UserOf(identifier)->RunOnMainThread([init] { init->OnSuccess(); });
      }
      return Finish();
    }
    default:
      return Finish();
  }
}

}  // namespace imcore
