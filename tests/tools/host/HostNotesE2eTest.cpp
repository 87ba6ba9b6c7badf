// The host's learning notes end to end beside the test's own local server
// set: the seeded student signs in by phone, opens the notes list ("notes"),
// sees the four records the local content keeps, opens one record's notes
// with a finger and comes back; each screen is pictured.
#include "tests/tools/host/HostE2eSupport.h"

namespace hostnotese2etest {

namespace fs = std::filesystem;

constexpr const char* kStudentPhone = "13800000001";
constexpr uint64_t kStudentTinyId = 1100001;

TEST(HostNotesE2eTest, TheStudentsLearningNotesOpenAndOpenARecord) {
  hoste2e::SetInFolder run("notes-e2e");
  ASSERT_NE(run.base, 0) << run.error;
  ASSERT_TRUE(run.set.accountService());
  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kStudentPhone, kStudentTinyId));

  ASSERT_EQ(tavolen.command("notes"), "ok");
  ASSERT_EQ(tavolen.command("wait My learning notes"), "ok");
  for (const char* shown : {"Oliver Hayes", "Conversation starters", "From the group Speaking Club",
                            "Spend two minutes planning before you speak."}) {
    EXPECT_EQ(tavolen.command(std::string("wait ") + shown), "ok") << shown;
  }
  EXPECT_GE(hoste2e::requestsTo(run.set, "/liveapi/account/favorites/load"), 1u);
  ASSERT_EQ(tavolen.command("snapshot notes-list"), "ok");

  // The lesson's row opens its notes; back again, the list is there.
  ASSERT_EQ(tavolen.command("tap Short a as in cat, long a as in cake."), "ok");
  ASSERT_EQ(tavolen.command("wait One-to-one lesson"), "ok");
  const std::string dump = hoste2e::dumpOf(tavolen.command("tree"));
  EXPECT_NE(dump.find("NoteDetailViewController"), std::string::npos) << dump;
  ASSERT_EQ(tavolen.command("tap return"), "ok") << "the back arrow";
  EXPECT_EQ(tavolen.command("wait From the group Speaking Club"), "ok");

  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  run.set.stop();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "notes-list"));
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "NoteDetailViewController"));
}

}  // namespace hostnotese2etest
