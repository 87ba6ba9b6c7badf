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

struct LearningRun {
  fs::path folder;
  host::LocalServerSet set;
  hoste2e::HostProcess tavolen;
};

// A host signed in by phone beside a new local server set.
void start(LearningRun& run, const std::string& name, const std::string& phone, uint64_t tinyId, bool givePhone) {
  run.folder = fs::temp_directory_path() / ("tavolen-" + name + "-e2e-" + std::to_string(getpid()));
  fs::remove_all(run.folder);
  fs::create_directories(run.folder);
  std::string error;
  const uint16_t base = hoste2e::startOnFreePortBase(run.set, (run.folder / "servers").string(), &error);
  ASSERT_NE(base, 0) << error;
  if (givePhone) { ASSERT_TRUE(run.set.accountService()->addPhoneAccount(kTeacherUid, "86", phone, "")); }
  hoste2e::skipIntroduction(run.folder / "data");
  ASSERT_TRUE(run.tavolen.start({TAVOLEN_PROGRAM, "--data", (run.folder / "data").string(), "--server-set", "local",
                                 "--port-base", std::to_string(base), "--snapshot", (run.folder / "shots").string()}));
  hoste2e::signInByPhone(run.tavolen, run.set, phone, tinyId);
}

void finish(LearningRun& run, std::initializer_list<const char*> pictures) {
  ASSERT_EQ(run.tavolen.command("quit"), "ok");
  EXPECT_EQ(run.tavolen.waitForExit(), 0);
  run.set.stop();
  for (const char* name : pictures) {
    EXPECT_TRUE(hoste2e::hasPicture(run.folder / "shots", name)) << name << " in " << run.folder / "shots";
  }
  std::error_code ec;
  fs::remove_all(run.folder, ec);
}

TEST(HostLearningE2eTest, TheStudentOpensTheLearningRecordAndTheReservations) {
  LearningRun run;
  start(run, "learning", kStudentPhone, kStudentTinyId, false);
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
  LearningRun run;
  start(run, "ratings", kTeacherPhone, kTeacherTinyId, true);
  if (HasFatalFailure()) return;
  hoste2e::HostProcess& tavolen = run.tavolen;
  ASSERT_EQ(tavolen.command(std::string("tap ") + kMessagesTab), "ok");
  // The row shows once the local server answers the newest rating.
  ASSERT_EQ(tavolen.command("tap Lesson ratings"), "ok");
  ASSERT_EQ(tavolen.command("wait Mia Chen"), "ok");
  std::string tree;
  for (int i = 0; i < 200 && tree.find("#Patient #Clear pronunciation") == std::string::npos; ++i) {
    tree = tavolen.command("tree");
  }
  EXPECT_NE(tree.find("BQEvaluateViewController"), std::string::npos);
  EXPECT_NE(tree.find("#Patient #Clear pronunciation"), std::string::npos) << "the row's labels";
  EXPECT_GT(hoste2e::requestsTo(run.set, "/liveapi/singlelive/evaluate/loadList"), 0u);
  ASSERT_EQ(tavolen.command("snapshot ratings"), "ok");
  finish(run, {"ratings", "BQEvaluateViewController"});
}

}  // namespace hostlearninge2etest
