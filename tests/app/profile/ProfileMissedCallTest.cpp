// The profile header's missed-call notice with the IM kit signed in for
// real: a call to a busy or offline teacher sends the teacher the notice
// through the loopback IM access point, once in five minutes; a call to an
// online teacher sends none and is passed on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/profile/CustomHeader.h"
#include "platform/Json.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"

namespace profilemissedcalltest {

using chatsignedintest::kPeer;
using chatsignedintest::kPeerTinyId;

constexpr const char* kStatusApi = "account/info/getOnlineStatusForSinglelive";

struct Calls : CustomHeaderDelegate {
  int calls = 0;
  void callTeacher() override { ++calls; }
};

class ProfileMissedCallTest : public chatsignedintest::ChatSignedInTest {
 protected:
  void SetUp() override {
    chatsignedintest::ChatSignedInTest::SetUp();
    wallClockPastStoredAnswers();
    signInOrFail();
    teacher_ = std::make_shared<UserModel>();
    teacher_->uid = kPeer;
    teacher_->user_type = "2";
    teacher_->online_status = "0";
    header_ = CustomHeader::create();
    header_->setDelegate(calls_);
    header_->setIsTeacher(true);
    header_->setUserModel(teacher_);
  }
  void TearDown() override {
    header_.reset();
    chatsignedintest::ChatSignedInTest::TearDown();
  }
  // A call tap answered with `status`; waits for the answer to be applied.
  void callWhenTeacherIs(int status) {
    Json::Value content(Json::objectValue);
    content["online_status"] = status;
    answer(kStatusApi, 0, content);
    const size_t asked = requestsTo(kStatusApi).size();
    teacher_->online_status.clear();
    // A moment between taps: the status is asked afresh each time.
    Advance(1);
    header_->callTeacher();
    ASSERT_TRUE(PumpUntil([&] { return requestsTo(kStatusApi).size() == asked + 1 && !teacher_->online_status.empty(); }));
    EXPECT_EQ(teacher_->online_status, std::to_string(status));
  }
  size_t noticesToTeacher() {
    size_t n = 0;
    for (const auto& m : server.sentMessages()) n += m.command == chatsignedintest::kSendCommand && m.toTinyId == kPeerTinyId;
    return n;
  }
  // The body of the last message in the conversation with the teacher.
  Json::Value lastSentBody() {
    auto conversation = ZELManager::sharedInstance().getConversation(1, std::string(kPeer));
    if (!conversation) return Json::Value();
    const auto last = conversation->getLastMsgs(1);
    if (last.empty()) return Json::Value();
    auto elem = std::dynamic_pointer_cast<ZELTextElem>(last[0]->getElem(0));
    if (!elem) return Json::Value();
    return plat::json::parse(elem->text.value_or("")).value_or(Json::Value());
  }

  std::shared_ptr<UserModel> teacher_;
  std::shared_ptr<CustomHeader> header_;
  std::shared_ptr<Calls> calls_ = std::make_shared<Calls>();
};

TEST_F(ProfileMissedCallTest, ABusyOrOfflineTeacherIsToldOfTheMissedCall) {
  callWhenTeacherIs(5);
  ASSERT_TRUE(PumpUntil([&] { return noticesToTeacher() == 1; }));
  const Json::Value body = lastSentBody();
  EXPECT_EQ(body.get("type", "").asString(), kTeacherCallFailedType);
  EXPECT_EQ(body.get("text", "").asString().rfind("call_offline_teacher_send_msg", 0), 0u) << body.toStyledString();
  EXPECT_EQ(calls_->calls, 0);

  // Offline a moment later: the teacher was told already.
  callWhenTeacherIs(9);
  Settle();
  EXPECT_EQ(noticesToTeacher(), 1u);

  // Online: passed on, nothing sent.
  callWhenTeacherIs(1);
  Settle();
  EXPECT_EQ(calls_->calls, 1);
  EXPECT_EQ(noticesToTeacher(), 1u);

  // Offline after five minutes: told again.
  clock_->advanceSeconds(static_cast<double>(kTeacherNoticeIntervalSeconds) + 1);
  Settle();
  callWhenTeacherIs(9);
  ASSERT_TRUE(PumpUntil([&] { return noticesToTeacher() == 2; }));
  EXPECT_EQ(calls_->calls, 1);
}

}  // namespace profilemissedcalltest
