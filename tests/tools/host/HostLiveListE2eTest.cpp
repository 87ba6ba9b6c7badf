// The live-course screen end to end, a host beside the test's own local
// server set: the seeded student opens it with the screen command and sees
// the course live now from the local content; its picture is written.
#include "tests/tools/host/HostE2eSupport.h"

namespace hostlivelists2etest {

namespace fs = std::filesystem;

constexpr const char* kStudentPhone = "13800000001";
constexpr uint64_t kStudentTinyId = 1100001;

TEST(HostLiveListE2eTest, TheStudentSeesTheCourseLiveNow) {
  const fs::path folder = fs::temp_directory_path() / ("tavolen-live-list-e2e-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  host::LocalServerSet set;
  std::string error;
  const uint16_t base = hoste2e::startOnFreePortBase(set, (folder / "servers").string(), &error);
  ASSERT_NE(base, 0) << error;
  hoste2e::skipIntroduction(folder / "data");
  hoste2e::HostProcess tavolen;
  ASSERT_TRUE(tavolen.start({TAVOLEN_PROGRAM, "--data", (folder / "data").string(), "--server-set", "local",
                             "--port-base", std::to_string(base), "--snapshot", (folder / "shots").string()}));
  hoste2e::signInByPhone(tavolen, set, kStudentPhone, kStudentTinyId);
  if (HasFatalFailure()) return;
  ASSERT_EQ(tavolen.command("screen live-list"), "ok");
  ASSERT_EQ(tavolen.command("wait Live now: everyday English"), "ok");
  EXPECT_GT(hoste2e::requestsTo(set, "/liveapi/multilive/course/list"), 0u);
  ASSERT_EQ(tavolen.command("snapshot live-list-live"), "ok");
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  set.stop();
  for (const char* name : {"live-list-live", "BQLiveListViewController"}) {
    EXPECT_TRUE(hoste2e::hasPicture(folder / "shots", name)) << name << " in " << folder / "shots";
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace hostlivelists2etest
