// Fixture of the teacher application tests: the label tests' fixture with
// the network reachable, movie files in a folder of the test's own, a
// student signed in whose record the user cache holds, and helpers for the
// overlay, the toast and the screens' right bar buttons.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/core/NetMgr.h"
#include "app/ui/ShowProgressView.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "tests/app/course/LabelsTestSupport.h"
#include "tests/platform/ui/MovieTestFiles.h"

namespace becometeachertest {

inline constexpr const char* kStudentUid = "100002";
inline constexpr const char* kStudentToken = "token-100002";

class BecomeTeacherTest : public labelstest::LabelsTest {
 protected:
  void SetUp() override {
    LabelsTest::SetUp();
    plat::net::Reachability::sharedInstance().setStatusForTesting(plat::net::NetworkStatus::ReachableViaWiFi);
    pass();
    NetMgr::sharedInstance().resetForTesting();
    dir_ = std::filesystem::temp_directory_path() /
           ("tavolen-teacher-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    LabelsTest::TearDown();
  }
  // A student signed in with this profile, his record cached.
  void signInStudent(const std::string& profile = R"({"nickname": "Leo", "user_type": "1", "verify_status": "2",
                                                     "vip_status": 2})") {
    seed(kStudentUid, kStudentToken, profile);
    signInAs(kStudentUid, kStudentToken);
    Json::Value record = labelstest::parse(profile);
    record["uid"] = kStudentUid;
    UserMgr::sharedInstance().addUserWithDic(record);
  }
  std::string movie(int frames, int fps) {
    const std::string path = (dir_ / ("m" + std::to_string(frames) + "x" + std::to_string(fps) + ".mp4")).string();
    EXPECT_TRUE(movietest::writeMovie(path, frames, fps));
    return path;
  }
  std::shared_ptr<ShowProgressView> overlayOnWindow() const {
    for (const auto& v : window_->subviews()) {
      if (auto o = std::dynamic_pointer_cast<ShowProgressView>(v)) return o;
    }
    return nullptr;
  }
  // Lets the platform clock run on in steps of 0.1 s, each after the loop
  // has taken what arrived, until `done` holds (a delayed close after a
  // server's answer).
  bool passUntil(const std::function<bool()>& done) {
    for (int step = 0; step < 600; ++step) {
      if (done()) return true;
      plat::MainLoop::main().runUntil(done, plat::millis(20));
      if (done()) return true;
      pass(0.1);
    }
    return done();
  }
  static std::string toastText() {
    auto toast = plat::ui::Toast::current();
    return toast ? toast->text() : "";
  }
  bool tapRightButton() {
    if (!nav_) return false;
    const auto& views = nav_->navigationBar()->rightItemViews();
    return !views.empty() && finger_->tapView(*views[0]);
  }
  // A picture of one colour.
  static plat::ui::Image::Ptr picture(uint32_t rgb, int side = 8) {
    auto image = std::make_shared<plat::ui::Image>(side, side, 1);
    for (uint32_t& p : image->mutablePixels()) p = 0xFF000000u | rgb;
    return image;
  }
  // The values of every field of that name, in order.
  static std::vector<std::string> allOf(const testnet::RecordedRequest& request, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& [key, value] : request.bodyFields) {
      if (key == name) out.push_back(value);
    }
    return out;
  }

  std::filesystem::path dir_;
};

}  // namespace becometeachertest
