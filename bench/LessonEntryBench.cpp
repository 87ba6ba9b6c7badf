// Benchmark: the one-to-one lesson's entry into its AV room on the loopback
// peers, from the waiting room's firstload to its OnEnterRoomComplete 0,
// against its floor measured in the same run: the AV kit's own context
// made, started (startContext) and entered (enterRoom) with the same
// parameters on the same peers. Two roads: the teacher's (the room known,
// the AV start at once) and the student's (the invitation to the loopback
// application server first, whose reply names the room). The application
// is signed in to the loopback IM access point; the AV kit's commands go
// to the loopback AV room server through the benches' channel. Each entry
// is left again (the context stopped and destroyed) before the next; the
// roads and the floor take turns. Prints the medians and their ratios.
// Decides nothing.
//
//   lesson_entry_bench [rounds (15)]
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/core/DeviceMgr.h"
#include "app/core/UserConfig.h"
#include "app/viewcontroller/live/AVpair/QUtil.h"
#include "app/viewcontroller/live/AVpair/avEnvironmentalController.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"
#include "bench/AvBenchChannel.h"
#include "bench/BenchTiming.h"
#include "platform/CameraAccess.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "testnet/avserver/AvServer.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"

namespace lessonentrybench {

using Clock = std::chrono::steady_clock;
using chatsignedintest::kPeer;
using chatsignedintest::kSig;
using chatsignedintest::kTinyId;

constexpr int kDefaultRounds = 15;
// Set by main from its argument.
int gRounds = kDefaultRounds;
constexpr uint32_t kFirstRoom = 620001;

double micros(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The waiting room with the lesson's AV layer (what enters the room), its
// room entry timed; the rest of the entry (camera, views, ring) is not
// part of what is measured and does not run.
class TimedLesson : public avEnvironmentalController {
 public:
  void OnEnterRoomComplete(int result) override {
    if (entered != -1) return;
    entered = result;
    at = Clock::now();
  }
  int entered = -1;
  Clock::time_point at;
};

// The floor's room delegate.
class FloorDelegate : public HVXRoomDelegate {
 public:
  void OnEnterRoomComplete(int result) override {
    entered = result;
    at = Clock::now();
  }
  void OnExitRoomComplete(int result) override { exited = result; }
  void OnEndpointsUpdateInfo(int, const std::vector<std::shared_ptr<HVXEndpointImpl>>&) override {}
  int entered = -1;
  int exited = -1;
  Clock::time_point at;
};

class LessonEntryBench : public chatsignedintest::ChatSignedInTest {
 protected:
  void SetUp() override {
    chatsignedintest::ChatSignedInTest::SetUp();
    UserConfig::shareConfig().resetForTesting();
    LoginUserModel record = LoginMgr::sharedInstance().getLoginUserInfo();
    record.sgn_usersin = kSig;
    LoginMgr::sharedInstance().saveLoginUserInfo(record);
    plat::CameraAccess::shared().setAuthorizationStatus(plat::CameraAuthorization::Authorized);
    DeviceMgr::sharedInstance().setIsBusy(false);
    DeviceMgr::sharedInstance().setIsAppOnForeground(true);
    window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    HVXBase::GetUILoopProxy();
    xpnet_setstacktypefortesting(XPNET_STACK_IPV4);
    std::string error;
    ASSERT_TRUE(avServer.start({}, &error)) << error;
    channel = new avbench::BenchChannel(&avServer, kTinyId);
    CIMChannel::SetInstanceForTesting(channel);
    QUtil::resetForTesting();
    QUtil::setContextFactoryForTesting(nullptr);
    answer("superstudent/group/getList", 0, Json::Value(Json::arrayValue));
    answer("account/info/getBasic", 1, Json::nullValue);
    signInOrFail();
  }
  void TearDown() override {
    QUtil::destroyShardContext();
    Settle();
    window.reset();
    CIMChannel::SetInstanceForTesting(nullptr);
    if (channel) channel->Release();
    avServer.stop();
    chatsignedintest::ChatSignedInTest::TearDown();
  }

  // One entry through the waiting room; microseconds, or a negative value.
  // The room is left again through the screen (not timed).
  double lessonRound(bool teacher, uint32_t room, double* ownCall) {
    if (!teacher) {
      Json::Value content(Json::objectValue);
      content["room_id"] = std::to_string(room);
      content["unpay_money"] = 0;
      answer("/singlelive/record/invite", 0, content);
    }
    auto screen = std::make_shared<TimedLesson>();
    screen->isTeacher = teacher;
    screen->strOtherId = kPeer;
    if (teacher) screen->strroomid = std::to_string(room);
    screen->view();
    const auto start = Clock::now();
    screen->firstload();
    *ownCall = micros(start, Clock::now());
    const bool entered = PumpUntil([&] { return screen->entered != -1; });
    const double result = entered && screen->entered == 0 ? micros(start, screen->at) : -1;
    if (result < 0) std::fprintf(stderr, "error: lesson round: entered %d\n", screen->entered);
    screen->OutCall();
    PumpUntil([&] { return !DeviceMgr::sharedInstance().getIsBusy(); });
    screen->removeall();
    Settle();
    return result;
  }

  // The AV kit alone: a context made, started and entered with the
  // waiting room's parameters; then left, stopped and destroyed (not
  // timed).
  double floorRound(uint32_t room) {
    HVXContextConfig config;
    UserConfig& settings = UserConfig::shareConfig();
    config.sdk_app_id = settings.sdkAppId().value_or("");
    config.app_id_at3rd = settings.AppIdThird().value_or("");
    config.account_type = settings.accountType().value_or("");
    config.identifier = chatsignedintest::kUid;
    auto delegate = std::make_shared<FloorDelegate>();
    const auto start = Clock::now();
    std::shared_ptr<HVXContext> context = HVXContext::CreateContext(config);
    int started = -1;
    context->startContext([&started](int code) { started = code; });
    double result = -1;
    if (PumpUntil([&] { return started != -1; }) && started == 0) {
      auto param = std::make_shared<HVXMultiParam>();
      param->roomID = room;
      param->audioCategory = 0;
      param->controlRole = "";
      param->authBitMap = ~0ull;
      if (context->enterRoom(param, delegate) == 0 && PumpUntil([&] { return delegate->entered != -1; }) &&
          delegate->entered == 0) {
        result = micros(start, delegate->at);
      }
      if (delegate->entered == 0 && context->exitRoom() == 0) PumpUntil([&] { return delegate->exited != -1; });
    }
    if (result < 0) std::fprintf(stderr, "error: floor round: started %d, entered %d\n", started, delegate->entered);
    bool stopped = false;
    if (context->stopContext([&stopped](int) { stopped = true; }) == 0) PumpUntil([&] { return stopped; });
    HVXContext::DestroyContext(context);
    Settle();
    return result;
  }

  testnet::AvServer avServer;
  avbench::BenchChannel* channel = nullptr;
  std::shared_ptr<plat::ui::Window> window;
};

TEST_F(LessonEntryBench, FirstloadToTheRoomAgainstTheKitsStartAndEntry) {
  std::vector<double> floor, teacher, student, teacherCall, studentCall;
  int failed = 0;
  uint32_t room = kFirstRoom;
  // The first round of each warms up and is not counted.
  for (int round = 0; round <= gRounds; ++round) {
    const double f = floorRound(room++);
    double tc = 0, sc = 0;
    const double t = lessonRound(true, room++, &tc);
    const double s = lessonRound(false, room++, &sc);
    if (round == 0) continue;
    if (f < 0 || t < 0 || s < 0) {
      ++failed;
      continue;
    }
    floor.push_back(f);
    teacher.push_back(t);
    student.push_back(s);
    teacherCall.push_back(tc);
    studentCall.push_back(sc);
  }
  const double fm = median(floor);
  std::printf("rounds %zu (failed %d)\n", floor.size(), failed);
  std::printf("%-44s %10.1f us\n", "the kit: startContext + enterRoom to 0", fm);
  const std::pair<const char*, const std::vector<double>*> roads[] = {
      {"teacher: firstload to OnEnterRoomComplete 0", &teacher}, {"student: firstload (invitation) to 0", &student}};
  for (const auto& [name, values] : roads) {
    const double m = median(*values);
    std::printf("%-44s %10.1f us  ratio %6.2f\n", name, m, fm > 0 ? m / fm : 0.0);
  }
  // Beside it: how much of that is the synchronous firstload call itself
  // (the screen's views, the device checks, the requests sent).
  std::printf("%-44s %10.1f us (teacher), %10.1f us (student)\n", "of which the firstload call itself",
              median(teacherCall), median(studentCall));
}

}  // namespace lessonentrybench

int main(int argc, char** argv) {
  benchtiming::printFloor("the AV kit's own startContext and enterRoom to OnEnterRoomComplete 0 (same peers)");
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1) lessonentrybench::gRounds = std::max(1, std::atoi(argv[1]));
  return RUN_ALL_TESTS();
}
