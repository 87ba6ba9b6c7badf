// The teacher's side of a live class between two hosts beside the test's
// own local server set: the teacher broadcasts his seeded course and the
// student watches it and joins its chat room. In the teacher's host a
// touch on the teacher's badge opens the online member list, filled from
// the local server's answer; a touch on the student's row opens the card,
// whose silence and the dialog's "OK" silence the student in the chat-room
// group at the access point. The teacher then ends the class with the
// close button and the question's done button: the course stops on the
// server, the teacher's room leaves its AV room and shows him the end page,
// and the room message reaches the student, whose room shows the end page
// too, with the viewer's bill. Both programs quit cleanly.
#include "tests/tools/host/HostE2eSupport.h"
#include "tests/tools/host/HostTwoHostsLiveSupport.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/ui/Image.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/avserver/AvServer.h"
#include "testnet/imserver/ImServer.h"

namespace hosttwohostsliveende2etest {

namespace fs = std::filesystem;

using hoste2e::treeShows;
using hoste2e::until;
using twohostslive::kCourse;
using twohostslive::kStudent;
using twohostslive::kTeacher;

size_t requestCount(host::LocalServerSet& set, const std::string& path) { return hoste2e::requestsTo(set, path); }

std::string treeOf(hoste2e::HostProcess& host) { return hoste2e::dumpOf(host.command("tree")); }

// The frame of the first view of class `name` in a tree dump, in window
// points: each line's frame is in its superview's points, so the origins
// of the lines it lies under are added up.
std::optional<plat::ui::Rect> frameOf(const std::string& tree, const std::string& name) {
  std::istringstream lines(tree);
  std::string line;
  std::vector<plat::ui::Point> origins;
  while (std::getline(lines, line)) {
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || line.compare(indent, 6, "screen") == 0 ||
        line.compare(indent, 4, "root") == 0 || line.compare(indent, 3, "top") == 0 ||
        line.compare(indent, 6, "window") == 0) {
      continue;
    }
    const size_t depth = indent / 2;
    double x = 0, y = 0, w = 0, h = 0;
    const size_t brace = line.find('{');
    if (brace == std::string::npos || std::sscanf(line.c_str() + brace, "{{%lf, %lf}, {%lf, %lf}}", &x, &y, &w, &h) != 4) {
      continue;
    }
    origins.resize(depth);
    plat::ui::Point at{x, y};
    for (const auto& o : origins) {
      at.x += o.x;
      at.y += o.y;
    }
    if (line.compare(indent, name.size() + 1, name + " ") == 0) return plat::ui::Rect(at.x, at.y, w, h);
    origins.push_back({x, y});
  }
  return std::nullopt;
}

std::shared_ptr<const plat::ui::Image> picture(const fs::path& shots, const std::string& name) {
  for (const auto& entry : fs::directory_iterator(shots)) {
    if (entry.path().filename().string().find(name + ".png") != std::string::npos) {
      return plat::ui::Image::imageWithContentsOfFile(entry.path().string());
    }
  }
  return nullptr;
}

std::vector<int> rgbAt(const plat::ui::Image& image, double x, double y) {
  const double scale = image.pixelWidth() / 375.0;
  const plat::ui::Color c = image.pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
  return {static_cast<int>(c.red * 255 + 0.5), static_cast<int>(c.green * 255 + 0.5),
          static_cast<int>(c.blue * 255 + 0.5)};
}

bool inGroup(host::LocalServerSet& set, const std::string& groupId, uint64_t tinyId) {
  const auto g = set.imServer().group(groupId);
  if (!g) return false;
  for (const auto& m : g->members) {
    if (m.tinyId == tinyId) return true;
  }
  return false;
}

TEST(HostTwoHostsLiveEndE2eTest, TheTeacherSilencesAStudentFromTheMemberListThenEndsTheClass) {
  twohostslive::LiveHosts hosts("two-hosts-live-end");
  ASSERT_NO_FATAL_FAILURE(twohostslive::startLiveHosts(hosts));
  const fs::path& folder = hosts.folder;
  host::LocalServerSet& set = hosts.set;
  hoste2e::HostProcess& student = hosts.student;
  hoste2e::HostProcess& teacher = hosts.teacher;

  // The broadcast with its chat-room group, and the student in it.
  ASSERT_EQ(teacher.command(std::string("course ") + kCourse), "ok");
  std::string tree;
  ASSERT_TRUE(treeShows(teacher, "MutilLiveViewController", &tree)) << tree.substr(0, 3000);
  ASSERT_TRUE(until([&] { return requestCount(set, "/liveapi/multilive/course/start") > 0; }));
  std::string groupId;
  for (const auto& r : set.appServer().recordedRequests()) {
    if (r.path == "/liveapi/multilive/course/start") groupId = r.field("im_room_id").value_or("");
  }
  ASSERT_FALSE(groupId.empty());
  ASSERT_EQ(student.command(std::string("course ") + kCourse), "ok");
  ASSERT_TRUE(treeShows(student, "WatchLiveViewController", &tree)) << tree.substr(0, 3000);
  ASSERT_TRUE(until([&] { return inGroup(set, groupId, kStudent.tinyId); })) << "the student in the group";
  ASSERT_TRUE(until([&] { return requestCount(set, "/liveapi/v2/multilive/record/join") > 0; }));

  // The badge opens the member list, filled from the local answer.
  ASSERT_TRUE(treeShows(teacher, "LiveAnchorView", &tree)) << tree.substr(0, 4000);
  const auto badge = frameOf(tree, "LiveAnchorView");
  ASSERT_TRUE(badge) << tree.substr(0, 4000);
  const size_t pages = requestCount(set, "/liveapi/v2/multilive/course/onlineStudentList");
  // Under the nav bar's place: the room shows none.
  EXPECT_EQ(tree.find("NavigationBar {{0, 20}, {375, 44}} title"), std::string::npos) << "a bar over the room";
  // The badge's visible strip is its top 44 points.
  ASSERT_EQ(teacher.command("tapat " + std::to_string(badge->midX()) + " " + std::to_string(badge->minY() + 22)), "ok");
  // The list with its bar over it: the title and the way back.
  ASSERT_TRUE(treeShows(teacher, "NavigationBar {{0, 20}, {375, 44}} title=\"Online users\"", &tree))
      << tree.substr(0, 6000);
  ASSERT_TRUE(treeShows(teacher, "LiveGroupMemberCell", &tree)) << tree.substr(0, 6000);
  const auto bar = frameOf(tree, "NavigationBar");
  ASSERT_TRUE(bar);
  EXPECT_GT(requestCount(set, "/liveapi/v2/multilive/course/onlineStudentList"), pages);
  ASSERT_EQ(teacher.command("snapshot teacher-members"), "ok");
  const auto cell = frameOf(tree, "LiveGroupMemberCell");
  ASSERT_TRUE(cell);
  const auto list = picture(folder / "teacher-shots", "teacher-members");
  ASSERT_TRUE(list);
  // The list's rows are white under the header, and the bar's title is
  // drawn in white over the dark bar.
  EXPECT_EQ(rgbAt(*list, cell->maxX() - 10, cell->midY()), (std::vector<int>{255, 255, 255}));
  int titlePixels = 0;
  for (double x = bar->midX() - 60; x < bar->midX() + 60; x += 0.5) {
    const auto c = rgbAt(*list, x, bar->midY());
    titlePixels += c[0] > 230 && c[1] > 230 && c[2] > 230 ? 1 : 0;
  }
  EXPECT_GT(titlePixels, 4) << "the title over the bar";
  EXPECT_LT(rgbAt(*list, bar->maxX() - 10, bar->midY())[0], 120) << "the dark bar";

  // The student's row opens the card with its silence button.
  ASSERT_EQ(teacher.command("tapat " + std::to_string(cell->midX()) + " " + std::to_string(cell->midY())), "ok");
  ASSERT_TRUE(treeShows(teacher, "UserAlertView", &tree)) << tree.substr(0, 6000);
  ASSERT_EQ(teacher.command("wait Silence"), "ok") << treeOf(teacher).substr(0, 6000);
  ASSERT_EQ(teacher.command("snapshot teacher-card"), "ok");
  const auto withCard = picture(folder / "teacher-shots", "teacher-card");
  ASSERT_TRUE(withCard);
  // The same row, dimmed behind the card's backdrop.
  const auto dimmed = rgbAt(*withCard, cell->maxX() - 10, cell->midY());
  EXPECT_LT(dimmed[0], 200) << "the backdrop over the list";
  EXPECT_EQ(dimmed[0], dimmed[2]);
  ASSERT_EQ(teacher.command("tapbutton Silence"), "ok") << treeOf(teacher).substr(0, 6000);
  ASSERT_EQ(teacher.command("tapbutton OK"), "ok") << treeOf(teacher).substr(0, 6000);
  ASSERT_TRUE(until([&] {
    const auto g = set.imServer().group(groupId);
    return g && g->silences.count(kStudent.tinyId) == 1;
  })) << "the student silenced in the chat-room group";
  EXPECT_GT(set.imServer().group(groupId)->silences.at(kStudent.tinyId), 0u);

  // Back in the room: the close button and the question's done button end
  // the class for everyone.
  // The card's button tells it, once the dialog has gone.
  ASSERT_TRUE(until([&] {
    tree = treeOf(teacher);
    return tree.find("BQCustomAlertView") == std::string::npos && tree.find("title=\"Silenced\"") != std::string::npos;
  })) << tree.substr(0, 6000);
  // A touch on the backdrop below the card closes it.
  ASSERT_EQ(teacher.command("tapat 187 600"), "ok");
  ASSERT_TRUE(hoste2e::treeLacks(teacher, "UserAlertView", &tree)) << tree.substr(0, 6000);
  // The bar's back button, at its left end.
  ASSERT_EQ(teacher.command("tapat " + std::to_string(bar->minX() + 14) + " " + std::to_string(bar->midY())), "ok");
  ASSERT_TRUE(hoste2e::treeLacks(teacher, "LiveGroupMemberCell", &tree)) << tree.substr(0, 6000);
  const size_t stops = requestCount(set, "/liveapi/v2/multilive/course/stop");
  ASSERT_EQ(teacher.command("tapbutton Exit2"), "ok") << treeOf(teacher).substr(0, 6000);
  ASSERT_EQ(teacher.command("tapbutton Leave"), "ok") << treeOf(teacher).substr(0, 6000);
  ASSERT_TRUE(until([&] { return requestCount(set, "/liveapi/v2/multilive/course/stop") == stops + 1; }));
  // The teacher's room leaves its AV room and shows the teacher the end page.
  std::string avRoom;
  for (const auto& r : set.appServer().recordedRequests()) {
    if (r.path == "/liveapi/multilive/course/start") avRoom = r.field("inner_room_id").value_or("");
  }
  ASSERT_FALSE(avRoom.empty());
  EXPECT_TRUE(until([&] {
    for (const auto& m : set.avServer().members(static_cast<uint32_t>(std::stoul(avRoom)))) {
      if (m.uin == kTeacher.tinyId) return false;
    }
    return true;
  })) << "the teacher still in AV room " << avRoom;
  EXPECT_TRUE(treeShows(teacher, "BQLiveEndViewController", &tree)) << tree.substr(0, 4000);
  ASSERT_TRUE(treeShows(student, "BQLiveEndViewController", &tree)) << tree.substr(0, 4000);
  // The student's end page asks for the viewer's bill of the course.
  EXPECT_TRUE(until([&] {
    for (const auto& r : set.appServer().recordedRequests()) {
      if (r.path == "/liveapi/v2/multilive/course/getBills" && r.field("type").value_or("") == "2" &&
          r.field("course_id").value_or("") == kCourse && r.field("login_uid").value_or("") == kStudent.uid) {
        return true;
      }
    }
    return false;
  })) << "the viewer's bill";
  ASSERT_EQ(student.command("snapshot student-end"), "ok");
  const auto end = picture(folder / "student-shots", "student-end");
  ASSERT_TRUE(end);
  // The light end page covers the room and its stream.
  const auto middle = rgbAt(*end, 187, 400);
  EXPECT_TRUE(middle[0] > 200 && middle[1] > 200 && middle[2] > 200)
      << middle[0] << "," << middle[1] << "," << middle[2];

  EXPECT_EQ(student.command("quit"), "ok");
  EXPECT_EQ(teacher.command("quit"), "ok");
  EXPECT_EQ(student.waitForExit(), 0);
  EXPECT_EQ(teacher.waitForExit(), 0);
}

}  // namespace hosttwohostsliveende2etest
