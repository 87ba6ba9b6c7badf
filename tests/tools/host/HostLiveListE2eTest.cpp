// The live-course screen end to end, a host beside the test's own local
// server set: the seeded student opens it with the screen command and sees
// the course live now from the local content; its picture is written. It
// stands as the root of a stack of its own over the whole window, down to
// the window's bottom, and its back button takes it down to the tabs.
#include "tests/tools/host/HostE2eSupport.h"

#include <algorithm>
#include <fstream>

namespace hostlivelists2etest {

namespace fs = std::filesystem;

constexpr const char* kStudentPhone = "13800000001";
constexpr uint64_t kStudentTinyId = 1100001;

TEST(HostLiveListE2eTest, TheStudentSeesTheCourseLiveNow) {
  hoste2e::SetInFolder run("live-list-e2e");
  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kStudentPhone, kStudentTinyId));
  ASSERT_EQ(tavolen.command("screen live-list"), "ok");
  ASSERT_EQ(tavolen.command("wait Live now: everyday English"), "ok");
  EXPECT_GT(hoste2e::requestsTo(run.set, "/liveapi/multilive/course/list"), 0u);
  ASSERT_EQ(tavolen.command("snapshot live-list-live"), "ok");
  std::string tree;
  // Its pager reaches the bottom of the 667-point window: no tab bar is
  // under the stack to leave room for.
  EXPECT_TRUE(hoste2e::treeShows(tavolen, "BQLiveListMainView {{0, 64}, {375, 603}}", &tree)) << tree;
  ASSERT_EQ(tavolen.command("tap return"), "ok");
  ASSERT_TRUE(hoste2e::treeLacks(tavolen, "BQLiveListViewController", &tree)) << tree;
  ASSERT_EQ(tavolen.command("wait Daniel Brooks"), "ok") << "the home tab again";
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  run.set.stop();
  for (const char* name : {"live-list-live", "BQLiveListViewController"}) {
    EXPECT_TRUE(hoste2e::hasPicture(run.shots(), name)) << name << " in " << run.shots();
  }
}

// The find tab's live classes: its live row lists the seeded course that is
// live, whose row enters the room; the room joins the course's chat room,
// shows what was said there before the student came in and counts who
// watches.
TEST(HostLiveListE2eTest, TheFindTabsLiveClassesEnterTheLiveRoomWithItsChat) {
  hoste2e::SetInFolder run("find-live-e2e");
  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kStudentPhone, kStudentTinyId));
  ASSERT_EQ(tavolen.command("tap one_v2"), "ok");
  // The live row's caption, under the row's own clear button, which takes
  // the finger.
  ASSERT_EQ(tavolen.command("tap Live classes"), "ok");
  ASSERT_EQ(tavolen.command("wait Live now: everyday English"), "ok");
  EXPECT_GT(hoste2e::requestsTo(run.set, "/liveapi/v3/discovery/loadAllLivingCourse"), 0u);
  ASSERT_EQ(tavolen.command("snapshot find-live-classes"), "ok");
  // The row's cover, below its teacher's line, opens the course.
  ASSERT_EQ(tavolen.command("tapat 187 300"), "ok");
  ASSERT_TRUE(hoste2e::until([&] { return tavolen.command("tree").find("WatchLiveViewController") != std::string::npos; }))
      << tavolen.command("tree");
  // The chat room's lines so far, the teacher's and a classmate's, each
  // with its sender's name. (A chat line is a read-only text view, which
  // "wait" does not read: the tree shows it. The list shows its newest
  // rows, in the order the senders' records came.)
  const auto shows = [](const std::string& tree, const std::string& sender, std::initializer_list<const char*> lines) {
    return std::any_of(lines.begin(), lines.end(), [&](const char* line) {
      return tree.find("@" + sender + " " + line) != std::string::npos;
    });
  };
  // The panel fades in a moment after the room builds it.
  const auto panelShown = [](const std::string& tree) {
    const size_t at = tree.find("LiveCommonChatView {");
    if (at == std::string::npos) return false;
    const size_t end = tree.find("\\n", at);
    return tree.substr(at, end == std::string::npos ? std::string::npos : end - at).find("alpha=0") ==
           std::string::npos;
  };
  std::string roomTree;
  ASSERT_TRUE(hoste2e::until([&] {
    roomTree = tavolen.command("tree");
    return panelShown(roomTree) && shows(roomTree, "Oliver Hayes",
                 {"Welcome to everyday English! Today we order food and drinks.", "Hi Leo! What would you like to order?"}) &&
           shows(roomTree, "Leo Wang", {"Hello from Shenzhen!", "A coffee and a croissant, please."});
  })) << (std::ofstream(run.folder / "room-tree.txt") << roomTree, run.folder / "room-tree.txt");
  // Who watches: the classmate already in the class, and the student once
  // the room has joined the course.
  ASSERT_EQ(tavolen.command("wait 2 watching"), "ok");
  ASSERT_EQ(tavolen.command("snapshot live-room-chat"), "ok");
  ASSERT_EQ(tavolen.command("drag 350 45 350 45"), "ok");
  ASSERT_EQ(tavolen.command("tapbutton Leave"), "ok");
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  run.set.stop();
  for (const char* name : {"find-live-classes", "live-room-chat"}) {
    EXPECT_TRUE(hoste2e::hasPicture(run.shots(), name)) << name << " in " << run.shots();
  }
}

}  // namespace hostlivelists2etest
