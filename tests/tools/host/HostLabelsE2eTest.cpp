// Labels and grades end to end: the seeded teacher (given a phone
// here) signs in to the host beside the test's own local server set; the
// screen command opens his profile editor, whose teaching row opens the
// main-tag screen on the local tree, where taps on a category, two labels
// and both Done buttons bring the group back to the row; the grade page
// shows his grade and points and goes back to the editor. Every request of
// the road is answered by the local content. (The price screen, below the
// fold of the editor, is driven in process by the labels end-to-end test.)
#include "tests/tools/host/HostE2eSupport.h"

namespace hostlabelse2etest {

namespace fs = std::filesystem;

constexpr const char* kTeacherUid = "200003";
constexpr const char* kPhone = "13800000203";
constexpr uint64_t kTeacherTinyId = 1200003;

TEST(HostLabelsE2eTest, TheTeacherChoosesLabelsAndOpensHisGrade) {
  hoste2e::SetInFolder run("labels-e2e");
  ASSERT_NE(run.base, 0) << run.error;
  ASSERT_TRUE(run.set.accountService()->addPhoneAccount(kTeacherUid, "86", kPhone, ""));

  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kPhone, kTeacherTinyId));

  ASSERT_EQ(tavolen.command("screen profile-editor"), "ok");
  // (The list makes only the rows in sight: a finger moves it up until
  // the teaching row is made, which "scroll" then brings into sight.)
  std::string scrolled;
  for (int i = 0; i < 20 && (scrolled = tavolen.command("scroll Teaching")) != "ok"; ++i) {
    ASSERT_EQ(tavolen.command("drag 187 500 187 300"), "ok");
  }
  ASSERT_EQ(scrolled, "ok");
  ASSERT_EQ(tavolen.command("tap Teaching"), "ok");
  ASSERT_EQ(tavolen.command("wait Speaking"), "ok");
  ASSERT_EQ(tavolen.command("wait Children"), "ok");
  ASSERT_EQ(tavolen.command("snapshot main-tags"), "ok");
  ASSERT_EQ(tavolen.command("tap Speaking"), "ok");
  ASSERT_EQ(tavolen.command("wait Daily conversation"), "ok");
  ASSERT_EQ(tavolen.command("tap Daily conversation"), "ok");
  ASSERT_EQ(tavolen.command("tap Pronunciation"), "ok");
  ASSERT_EQ(tavolen.command("tapbutton Done"), "ok");
  ASSERT_EQ(tavolen.command("wait #Daily conversation #Pronunciation "), "ok");
  ASSERT_EQ(tavolen.command("tapbutton Done"), "ok");
  ASSERT_EQ(tavolen.command("wait English-Speaking-#Daily conversation #Pronunciation "), "ok")
      << "the row's first group, beside his seeded Children labels";

  ASSERT_EQ(tavolen.command("screen grade"), "ok");
  ASSERT_EQ(tavolen.command("wait LV.3"), "ok");
  ASSERT_EQ(tavolen.command("wait 450 points"), "ok");
  ASSERT_EQ(tavolen.command("snapshot grade"), "ok");
  ASSERT_EQ(tavolen.command("tap return"), "ok");
  ASSERT_EQ(tavolen.command("wait Teaching"), "ok");
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);

  for (const char* path : {"/liveapi/v3/base/label/loadListByGrade", "/liveapi/account/info/getGradeConfig"}) {
    SCOPED_TRACE(path);
    size_t answered = 0;
    for (const auto& r : run.set.appServer().recordedRequests()) {
      if (r.path != path) continue;
      EXPECT_EQ(r.status, 200);
      ++answered;
    }
    EXPECT_GT(answered, 0u);
  }
  bool labelsSent = false;
  for (const auto& r : run.set.appServer().recordedRequests()) {
    if (r.path == "/liveapi/account/info/modify" && r.field("labelV3") == std::string("111,112,211,212")) {
      labelsSent = true;
    }
  }
  EXPECT_TRUE(labelsSent);
  run.set.stop();

  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "main-tags")) << run.shots();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "grade")) << run.shots();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "MyMainTagsViewController")) << run.shots();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "LevelViewController")) << run.shots();
}

}  // namespace hostlabelse2etest
