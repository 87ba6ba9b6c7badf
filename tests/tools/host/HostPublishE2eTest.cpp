// Publishing end to end: a seeded teacher (given a phone here) signs in to
// the host beside the test's own local server set; on the home tab the
// publish button ("release_z") opens the entry overlay, whose "live4"
// entry opens the publish screen of a live course, filled from the local
// content (his labels and grade); its "text" entry opens the camera flow
// on the recording screen. Both are pictured and every request of the
// roads is answered 2xx.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/host/HostE2eSupport.h"

namespace hostpublishe2etest {

namespace fs = std::filesystem;

constexpr const char* kTeacherUid = "200003";
constexpr const char* kPhone = "13800000203";
constexpr uint64_t kTeacherTinyId = 1200003;
// The teacher allowed the camera and the microphone before: the live
// course and the recorder open without the system's questions.
const std::vector<std::string> kAccess = {"--av-access", "granted"};

TEST(HostPublishE2eTest, TheHomePublishButtonOpensTheLiveCoursePublishScreen) {
  hoste2e::SetInFolder run("publish-e2e");
  ASSERT_NE(run.base, 0) << run.error;
  ASSERT_TRUE(run.set.accountService()->addPhoneAccount(kTeacherUid, "86", kPhone, ""));
  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kPhone, kTeacherTinyId, kAccess));

  ASSERT_EQ(tavolen.command("tap release_z"), "ok");
  ASSERT_EQ(tavolen.command("wait Moments"), "ok");
  ASSERT_EQ(tavolen.command("snapshot publish-entries"), "ok");
  ASSERT_EQ(tavolen.command("tap live4"), "ok");
  ASSERT_EQ(tavolen.command("wait Start the live class"), "ok");
  ASSERT_EQ(tavolen.command("wait Give your live class a title"), "ok");
  const std::string dump = hoste2e::dumpOf(tavolen.command("tree"));
  EXPECT_NE(dump.find("BQPublishViewController"), std::string::npos) << dump;
  ASSERT_EQ(tavolen.command("snapshot publish-live"), "ok");
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);

  EXPECT_GE(hoste2e::requestsTo(run.set, "/liveapi/account/info/getSecondGradeLabel"), 1u);
  EXPECT_GE(hoste2e::requestsTo(run.set, "/liveapi/account/info/getGradeConfig"), 1u);
  for (const auto& r : run.set.appServer().recordedRequests()) {
    if (r.status == 0) continue;  // still open when the host quit
    EXPECT_GE(r.status, 200) << r.path;
    EXPECT_LT(r.status, 300) << r.path;
  }
  run.set.stop();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "BQHomeAndHotViewController-BQPublishView")) << run.shots();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "publish-live")) << run.shots();
}

TEST(HostPublishE2eTest, TheMomentsEntryOpensTheRecordingScreen) {
  hoste2e::SetInFolder run("record-e2e");
  ASSERT_NE(run.base, 0) << run.error;
  ASSERT_TRUE(run.set.accountService()->addPhoneAccount(kTeacherUid, "86", kPhone, ""));
  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kPhone, kTeacherTinyId, kAccess));

  ASSERT_EQ(tavolen.command("tap release_z"), "ok");
  ASSERT_EQ(tavolen.command("wait Moments"), "ok");
  // Pictured once the entries have risen into place.
  ASSERT_EQ(tavolen.command("snapshot moments-entry"), "ok");
  // A tap while the entries are still rising misses them (the overlay
  // stays): the user taps again.
  std::string shown;
  for (int attempt = 0; attempt < 3 && shown != "ok"; ++attempt) {
    if (tavolen.command("tap text") != "ok") break;
    shown = tavolen.command("wait Tap for a photo, hold for a video");
  }
  ASSERT_EQ(shown, "ok");
  const std::string dump = hoste2e::dumpOf(tavolen.command("tree"));
  EXPECT_NE(dump.find("KCVViewController"), std::string::npos) << dump;
  EXPECT_NE(dump.find("CameraCaptureController"), std::string::npos) << dump;
  ASSERT_EQ(tavolen.command("snapshot recording"), "ok");
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);

  for (const auto& r : run.set.appServer().recordedRequests()) {
    if (r.status == 0) continue;  // still open when the host quit
    EXPECT_GE(r.status, 200) << r.path;
    EXPECT_LT(r.status, 300) << r.path;
  }
  run.set.stop();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "recording")) << run.shots();
}

}  // namespace hostpublishe2etest
