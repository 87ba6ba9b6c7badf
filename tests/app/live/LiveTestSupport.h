// Fixture of the live-class tests: the money tests' fixture (a signed-in
// student with a balance, the teacher of course 300001) with the local
// content's live courses 300001 and 300002 on its server and the
// live-course and live-room services answering for them; the live
// manager back at its start.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/live/LiveMgr.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"
#include "testnet/appserver/LiveCourseService.h"
#include "testnet/appserver/LiveRoomService.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/money/MoneyTestSupport.h"

namespace livetest {

inline constexpr const char* kCourse = "300001";
inline constexpr const char* kOtherCourse = "300002";

class LiveTest : public moneytest::MoneyTest {
 protected:
  void SetUp() override {
    MoneyTest::SetUp();
    LangUtil::setUserlanguage("en");
    testnet::LocalContent content;
    std::string error;
    ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    testnet::LocalData data(server_.store());
    ASSERT_TRUE(data.ensureSchema(&error)) << error;
    for (const testnet::LocalCourse& course : content.courses()) {
      if (course.recordId == kCourse || course.recordId == kOtherCourse) {
        ASSERT_TRUE(data.putCourse(course, &error)) << error;
      }
    }
    ASSERT_TRUE(courses_.install(&error)) << error;
    ASSERT_TRUE(rooms_.install(&error)) << error;
    LiveMgr::sharedInstance().resetForTesting();
  }
  void TearDown() override {
    LiveMgr::sharedInstance().resetForTesting();
    MoneyTest::TearDown();
  }
  // Moves the manual clock on and lets what fell due run. Delayed calls
  // fall due on the background queue, whose threads may post them to the
  // main loop after a later marker: the queue lets them go first.
  void pass(double seconds) {
    plat::MainLoop::main().runFor(plat::seconds(seconds));
    plat::WorkQueue::global().drain();
    bool marker = false;
    TimeUtil::delayCall(0, [&] { marker = true; });
    ASSERT_TRUE(runUntil([&] { return marker; }));
  }
  testnet::RecordedRequest lastTo(const std::string& apiName) const {
    const auto found = requestsTo("/liveapi/" + apiName);
    return found.empty() ? testnet::RecordedRequest() : found.back();
  }

  testnet::LiveCourseService courses_{server_};
  testnet::LiveRoomService rooms_{server_, courses_};
};

}  // namespace livetest
