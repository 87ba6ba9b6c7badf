#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "TestEnv.h"
#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"

namespace imcore::testing {
namespace {

// What a parent saw of its request child.
struct Seen {
  std::mutex mutex;
  std::condition_variable cv;
  int finished = 0;
  std::vector<int> codes;
  std::vector<std::string> texts;
  std::vector<std::string> replies;
  bool deleted = false;

  bool WaitFinished(int n) {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, kWaitLimit, [&] { return finished >= n; });
  }
};

// Sends `rounds` requests one after the other through one embedded child,
// resetting it between the uses.
class RequestingParent final : public IMCoreTask {
 public:
  RequestingParent(const std::string& owner, Seen* seen, int rounds)
      : IMCoreTask(owner), child_(owner), seen_(seen), rounds_(rounds) {}
  ~RequestingParent() override {
    std::lock_guard<std::mutex> lock(seen_->mutex);
    seen_->deleted = true;
    seen_->cv.notify_all();
  }
  int run() override {
    for (;;) {
      switch (step) {
        case 0:
          child_.Reset();
          child_.command = "openim.pbtinyidtouserid";
          child_.request_body = std::string("\x08\x01\x00\xff", 4) + std::to_string(round_);
          child_.timeout = 30;
          child_.parent = this;
          step = 1;
          [[fallthrough]];
        case 1: {
          if (!child_.call()) return kTaskWaiting;
          {
            std::lock_guard<std::mutex> lock(seen_->mutex);
            seen_->codes.push_back(child_.error_code);
            seen_->texts.push_back(child_.error_text);
            seen_->replies.push_back(child_.reply_body);
            ++seen_->finished;
            seen_->cv.notify_all();
          }
          if (++round_ < rounds_) {
            step = 0;
            continue;
          }
          return Finish();
        }
        default:
          return Finish();
      }
    }
  }

 private:
  SSOTask child_;
  Seen* seen_;
  int rounds_;
  int round_ = 0;
};

// A chain whose step sends through a child of an identifier that is not
// signed in: the child's request fails inside the step and its resume is
// refused, which abandons the chain while its step still runs.
class StrandedParent final : public IMCoreTask {
 public:
  StrandedParent(const std::string& owner, Seen* seen)
      : IMCoreTask(owner), child_("stranger"), seen_(seen) {}
  ~StrandedParent() override {
    std::lock_guard<std::mutex> lock(seen_->mutex);
    seen_->deleted = true;
    seen_->cv.notify_all();
  }
  int run() override {
    if (step == 0) {
      child_.command = "openim.pbtinyidtouserid";
      child_.parent = this;
      step = 1;
    }
    if (child_.call()) return Finish();
    // Still here after the abandonment: the chain goes once the step ends.
    std::lock_guard<std::mutex> lock(seen_->mutex);
    seen_->codes.push_back(child_.error_code);
    return kTaskWaiting;
  }

 private:
  SSOTask child_;
  Seen* seen_;
};

class SSOTaskTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    SignIn("alice");
  }
  Seen seen_;
};

TEST_F(SSOTaskTest, TheParentSeesTheReplyBytesAsDelivered) {
  (new RequestingParent("alice", &seen_, 1))->work();
  SsoCall call;
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  EXPECT_EQ(call.identifier, "alice");
  EXPECT_EQ(call.command, "openim.pbtinyidtouserid");
  EXPECT_EQ(call.body, std::string("\x08\x01\x00\xff", 4) + "0");
  EXPECT_EQ(call.timeout, 30u);
  const std::string reply("\x0a\x00\x02rsp\xfe", 7);
  call.closure->OnSuccess(reply);
  call.closure->Release();
  ASSERT_TRUE(seen_.WaitFinished(1));
  {
    std::unique_lock<std::mutex> lock(seen_.mutex);
    ASSERT_TRUE(seen_.cv.wait_for(lock, kWaitLimit, [&] { return seen_.deleted; }));
    EXPECT_EQ(seen_.codes, std::vector<int>{0});
    EXPECT_EQ(seen_.replies, std::vector<std::string>{reply});
  }
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("sso req cmd:openim.pbtinyidtouserid reqbuf:080100ff30"), 1u);
  EXPECT_EQ(sink_->CountContaining("sso rsp cmd:openim.pbtinyidtouserid rsp:0a000272737066e"), 0u);
  EXPECT_EQ(sink_->CountContaining("sso rsp cmd:openim.pbtinyidtouserid rsp:0a0002727370fe"), 1u);
}

TEST_F(SSOTaskTest, AnErrorPassesThroughUnchanged) {
  (new RequestingParent("alice", &seen_, 1))->work();
  SsoCall call;
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  call.closure->OnError(6126, "transport said: timed out waiting");
  call.closure->Release();
  ASSERT_TRUE(seen_.WaitFinished(1));
  std::lock_guard<std::mutex> lock(seen_.mutex);
  EXPECT_EQ(seen_.codes, std::vector<int>{6126});
  EXPECT_EQ(seen_.texts, std::vector<std::string>{"transport said: timed out waiting"});
  EXPECT_EQ(seen_.replies, std::vector<std::string>{""});
}

TEST_F(SSOTaskTest, ASecondCompletionIsLoggedAndChangesNothing) {
  (new RequestingParent("alice", &seen_, 2))->work();
  SsoCall call;
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  call.closure->OnSuccess("first");
  call.closure->OnError(6012, "no network when send pkg");
  call.closure->OnSuccess("third");
  call.closure->Release();
  // The reused child entered the live set again for its second request.
  SsoCall second;
  ASSERT_TRUE(env_.WaitForSso(1, &second));
  second.closure->OnError(6013, "need login first");
  second.closure->OnSuccess("late");
  second.closure->Release();
  ASSERT_TRUE(seen_.WaitFinished(2));
  {
    std::lock_guard<std::mutex> lock(seen_.mutex);
    EXPECT_EQ(seen_.codes, (std::vector<int>{0, 6013}));
    EXPECT_EQ(seen_.replies.at(0), "first");
    EXPECT_EQ(seen_.texts, (std::vector<std::string>{"", "need login first"}));
  }
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("callback more than once!! bad guy!!"), 3u);
  EXPECT_EQ(sink_->CountContaining("sso req error! code:6013 err:need login first"), 1u);
}

TEST_F(SSOTaskTest, ARequestTaskWithoutParentDeletesItselfWhenResumed) {
  auto* task = new SSOTask("alice");
  task->command = "im_open_msg.msg_send";
  task->request_body = "x";
  task->work();
  SsoCall call;
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  call.closure->OnSuccess("nobody reads this");
  call.closure->Release();
  // A job posted after the resume job runs once the task is gone.
  std::mutex mutex;
  std::condition_variable cv;
  bool ran = false;
  ASSERT_TRUE(ctx().GetUserImp("alice")->PostTask([&] {
    std::lock_guard<std::mutex> lock(mutex);
    ran = true;
    cv.notify_all();
  }));
  std::unique_lock<std::mutex> lock(mutex);
  EXPECT_TRUE(cv.wait_for(lock, kWaitLimit, [&] { return ran; }));
}

// A chain that can never go on is deleted, and nothing of it runs again.
TEST_F(SSOTaskTest, AChainWhoseUserHasGoneGoesWithTheLateAnswer) {
  (new RequestingParent("alice", &seen_, 1))->work();
  SsoCall call;
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  ASSERT_TRUE(ctx().RemoveUser("alice"));
  call.closure->OnError(6012, "no network when send pkg");
  call.closure->Release();
  std::unique_lock<std::mutex> lock(seen_.mutex);
  ASSERT_TRUE(seen_.cv.wait_for(lock, kWaitLimit, [&] { return seen_.deleted; }));
  EXPECT_EQ(seen_.finished, 0) << "the parent's step never ran again";
}

TEST_F(SSOTaskTest, AChainWhoseRequestIsDroppedUnansweredGoes) {
  (new RequestingParent("alice", &seen_, 1))->work();
  SsoCall call;
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  call.closure->Release();  // no result: the environment let the request go
  std::unique_lock<std::mutex> lock(seen_.mutex);
  ASSERT_TRUE(seen_.cv.wait_for(lock, kWaitLimit, [&] { return seen_.deleted; }));
  EXPECT_EQ(seen_.finished, 0);
}

TEST_F(SSOTaskTest, AChainAbandonedDuringItsStepGoesAfterTheStep) {
  (new StrandedParent("alice", &seen_))->work();
  std::unique_lock<std::mutex> lock(seen_.mutex);
  ASSERT_TRUE(seen_.cv.wait_for(lock, kWaitLimit, [&] { return seen_.deleted; }));
  EXPECT_EQ(seen_.codes, std::vector<int>{kErrNotLoggedIn});
}

TEST_F(SSOTaskTest, TicketCarryingPayloadsAreNotDumped) {
  auto* task = new SSOTask("alice");
  task->command = "IMBDH.GetKeyAndIp";
  task->request_body = "ticket-bytes";
  task->work();
  SsoCall call;
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  EXPECT_EQ(call.body, "ticket-bytes");
  call.closure->OnSuccess("session-key");
  call.closure->Release();
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining(BytesToHexString(std::string("ticket-bytes"))), 0u);
  EXPECT_EQ(sink_->CountContaining(BytesToHexString(std::string("session-key"))), 0u);
  EXPECT_EQ(sink_->CountContaining("sso req cmd:IMBDH.GetKeyAndIp reqbuf:(12 bytes withheld)"), 1u);
}

TEST_F(SSOTaskTest, AnUnknownIdentifierFailsAtStepZeroAndNeverResumes) {
  SSOTask child("stranger");
  child.command = "openim.pbtinyidtouserid";
  EXPECT_EQ(child.run(), kTaskWaiting);
  EXPECT_EQ(child.error_code, kErrNotLoggedIn);
  EXPECT_EQ(child.error_text, "ERR_SDK_NOT_LOGGED_IN");
  EXPECT_FALSE(child.done);  // the resume job went to the placeholder and was dropped
  EXPECT_FALSE(child.call());
}

}  // namespace
}  // namespace imcore::testing
