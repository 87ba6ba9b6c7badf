// The learning records end to end, each host beside the test's own local
// server set: the seeded student opens the learning record and the
// reservation list with the screen command, each filled from the local
// content; the seeded teacher's recent list shows the rating row, which
// opens the ratings the teacher received. Pictures of the three screens
// are written.
#include "tests/tools/host/HostE2eSupport.h"

namespace hostlearninge2etest {

namespace fs = std::filesystem;

constexpr const char* kStudentPhone = "13800000001";
constexpr uint64_t kStudentTinyId = 1100001;
// The seeded teacher, given a phone here.
constexpr const char* kTeacherUid = "200001";
constexpr const char* kTeacherPhone = "13800000002";
constexpr uint64_t kTeacherTinyId = 1200001;
// The tab button of the recent list, by its picture.
constexpr const char* kMessagesTab = "news_v2";

// A new local server set in a folder named after the test, and its host.
struct LearningRun {
  explicit LearningRun(const std::string& name) : servers(name + "-e2e") {}
  hoste2e::SetInFolder servers;
  fs::path& folder = servers.folder;
  host::LocalServerSet& set = servers.set;
  hoste2e::HostProcess tavolen;
};

// The host signed in by phone beside the run's set.
void start(LearningRun& run, const std::string& phone, uint64_t tinyId, bool givePhone) {
  ASSERT_NE(run.servers.base, 0) << run.servers.error;
  if (givePhone) { ASSERT_TRUE(run.set.accountService()->addPhoneAccount(kTeacherUid, "86", phone, "")); }
  hoste2e::startSignedIn(run.tavolen, run.servers, phone, tinyId);
}

void finish(LearningRun& run, std::initializer_list<const char*> pictures) {
  ASSERT_EQ(run.tavolen.command("quit"), "ok");
  EXPECT_EQ(run.tavolen.waitForExit(), 0);
  run.set.stop();
  for (const char* name : pictures) {
    EXPECT_TRUE(hoste2e::hasPicture(run.servers.shots(), name)) << name << " in " << run.servers.shots();
  }
}

TEST(HostLearningE2eTest, TheStudentOpensTheLearningRecordAndTheReservations) {
  LearningRun run("learning");
  start(run, kStudentPhone, kStudentTinyId, false);
  if (HasFatalFailure()) return;
  hoste2e::HostProcess& tavolen = run.tavolen;
  EXPECT_EQ(tavolen.command("screen nowhere"), "error: no screen named \"nowhere\"");
  ASSERT_EQ(tavolen.command("screen learning"), "ok");
  ASSERT_EQ(tavolen.command("wait Oliver Hayes"), "ok");
  ASSERT_EQ(tavolen.command("wait Daniel Brooks"), "ok");
  EXPECT_GT(hoste2e::requestsTo(run.set, "/liveapi/singlelive/record/studyList"), 0u);
  ASSERT_EQ(tavolen.command("snapshot learning-record"), "ok");
  ASSERT_EQ(tavolen.command("screen reservations"), "ok");
  ASSERT_EQ(tavolen.command("wait Small talk that works"), "ok");
  EXPECT_GT(hoste2e::requestsTo(run.set, "/liveapi/multilive/course/subscribeList"), 0u);
  ASSERT_EQ(tavolen.command("snapshot reservations"), "ok");
  finish(run, {"learning-record", "reservations", "MyCourseViewController", "MyReservationViewController"});
}

TEST(HostLearningE2eTest, TheTeachersRatingRowOpensTheRatingsReceived) {
  LearningRun run("ratings");
  start(run, kTeacherPhone, kTeacherTinyId, true);
  if (HasFatalFailure()) return;
  hoste2e::HostProcess& tavolen = run.tavolen;
  ASSERT_EQ(tavolen.command(std::string("tap ") + kMessagesTab), "ok");
  // The row shows once the local server answers the newest rating.
  ASSERT_EQ(tavolen.command("tap Lesson ratings"), "ok");
  ASSERT_EQ(tavolen.command("wait Mia Chen"), "ok");
  std::string tree;
  hoste2e::until([&] {
    tree = tavolen.command("tree");
    return tree.empty() || tree.find("#Patient #Clear pronunciation") != std::string::npos;
  });
  EXPECT_NE(tree.find("BQEvaluateViewController"), std::string::npos);
  EXPECT_NE(tree.find("#Patient #Clear pronunciation"), std::string::npos) << "the row's labels";
  EXPECT_GT(hoste2e::requestsTo(run.set, "/liveapi/singlelive/evaluate/loadList"), 0u);
  ASSERT_EQ(tavolen.command("snapshot ratings"), "ok");
  finish(run, {"ratings", "BQEvaluateViewController"});
}

}  // namespace hostlearninge2etest
