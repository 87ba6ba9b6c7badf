// A live class between two hosts beside the test's own local server set:
// the seeded teacher and student sign in by phone, each host with its own
// data folder, the camera allowed and a synthetic camera. The teacher opens
// his seeded live course with the course command: the AV room is entered
// at the AV room server, the push's play address goes with the course's
// start, and the chat-room group is made at the access point. The student
// opens the same course and plays it, joins the group, and the chat line
// typed there shows in the teacher's chat list; each side's picture shows
// the line's bubble. The student leaves through the exit question: one quit.
#include "tests/tools/host/HostE2eSupport.h"

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/Text.h"
#include "platform/ui/Image.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/avserver/AvServer.h"
#include "testnet/imserver/ImServer.h"

namespace hosttwohostslivee2etest {

namespace fs = std::filesystem;

struct Side {
  const char* uid;
  const char* phone;
  uint64_t tinyId;
  const char* name;
};
constexpr Side kStudent{"100001", "13800000001", 1100001, "student"};
constexpr Side kTeacher{"200001", "13800000002", 1200001, "teacher"};
constexpr const char* kCourse = "300001";
constexpr const char* kLine = "Good evening from the back row";

bool until(const std::function<bool()>& done, double seconds = 30) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

std::vector<testnet::RecordedRequest> requests(host::LocalServerSet& set, const std::string& path) {
  std::vector<testnet::RecordedRequest> found;
  for (const auto& r : set.appServer().recordedRequests()) {
    if (r.path == path) found.push_back(r);
  }
  return found;
}

std::string field(const testnet::RecordedRequest& r, const std::string& name) { return r.field(name).value_or(""); }

bool treeShows(hoste2e::HostProcess& host, const std::string& text, std::string* tree, double seconds = 30) {
  return until([&] {
    *tree = hoste2e::dumpOf(host.command("tree"));
    return tree->find(text) != std::string::npos;
  }, seconds);
}

void reportBugs(host::LocalServerSet& set) {
  for (const auto& r : set.appServer().recordedRequests()) {
    if (r.path == "/liveapi/base/bug/gather") ADD_FAILURE() << "bug report: " << field(r, "text");
  }
}

// Whether the side's picture `name` holds, along the row of the chat
// line's bubble, a run of the bubble's dark translucent colour over the
// lighter room behind it: the bubble is there.
bool pictureShowsBubble(const fs::path& shots, const std::string& name, std::string* why) {
  for (const auto& entry : fs::directory_iterator(shots)) {
    if (entry.path().filename().string().find(name + ".png") == std::string::npos) continue;
    auto picture = plat::ui::Image::imageWithContentsOfFile(entry.path().string());
    if (!picture) break;
    // The chat list lies in the lower half; some row there must differ
    // from the row's own ends (a bubble with its text inside).
    const int w = picture->pixelWidth();
    const int h = picture->pixelHeight();
    for (int y = h / 2; y < h - 10; y += 2) {
      int changes = 0;
      plat::ui::Color last = picture->pixelAt(2, y);
      for (int x = 2; x < w / 2; x += 2) {
        const plat::ui::Color c = picture->pixelAt(x, y);
        if (std::abs(c.red - last.red) + std::abs(c.green - last.green) + std::abs(c.blue - last.blue) > 0.3) {
          ++changes;
        }
        last = c;
      }
      if (changes >= 6) return true;
    }
    *why = "no text in a bubble in the lower half of " + name;
    return false;
  }
  *why = "no picture " + name;
  return false;
}

TEST(HostTwoHostsLiveE2eTest, TheTeacherBroadcastsTheStudentWatchesAndTheirChatMeets) {
  const fs::path folder = fs::temp_directory_path() / ("tavolen-two-hosts-live-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  host::LocalServerSet set;
  std::string error;
  const uint16_t base = hoste2e::startOnFreePortBase(set, (folder / "servers").string(), &error);
  ASSERT_NE(base, 0) << error;
  ASSERT_TRUE(set.accountService());
  ASSERT_TRUE(set.accountService()->addPhoneAccount(kTeacher.uid, "86", kTeacher.phone, ""));

  hoste2e::HostProcess student;
  hoste2e::HostProcess teacher;
  auto start = [&](hoste2e::HostProcess& host, const Side& side) {
    const fs::path data = folder / side.name;
    hoste2e::skipIntroduction(data);
    return host.start({TAVOLEN_PROGRAM, "--data", data.string(), "--server-set", "local", "--port-base",
                       std::to_string(base), "--snapshot", (folder / (std::string(side.name) + "-shots")).string(),
                       "--av-access", "granted", "--camera-rate", "10"});
  };
  ASSERT_TRUE(start(student, kStudent));
  ASSERT_TRUE(start(teacher, kTeacher));
  ASSERT_NO_FATAL_FAILURE(hoste2e::signInByPhone(teacher, set, kTeacher.phone, kTeacher.tinyId));
  ASSERT_NO_FATAL_FAILURE(hoste2e::signInByPhone(student, set, kStudent.phone, kStudent.tinyId));
  for (const Side* side : {&kStudent, &kTeacher}) {
    ASSERT_TRUE(until([&] {
      for (const auto& sync : set.imServer().syncRequests()) {
        if (sync.account == std::to_string(side->tinyId)) return true;
      }
      return false;
    })) << side->name;
  }

  // The seeded course's time has come: a minute ago (a teacher's course
  // opens only from its time on).
  {
    testnet::LocalData data(set.appServer().store());
    bool moved = false;
    for (testnet::LocalCourse course : data.courses()) {
      if (course.recordId != kCourse) continue;
      const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::system_clock::now().time_since_epoch());
      course.record["course_time"] = Json::Int64(now.count() - 60000);
      moved = data.putCourse(course, &error);
    }
    ASSERT_TRUE(moved) << error;
  }

  // 1. The teacher's broadcast: the AV room, the push, the course start
  // with the play address and the chat-room group.
  ASSERT_EQ(teacher.command(std::string("course ") + kCourse), "ok");
  std::string tree;
  ASSERT_TRUE(treeShows(teacher, "MutilLiveViewController", &tree)) << tree.substr(0, 3000);
  const bool started = until([&] { return !requests(set, "/liveapi/multilive/course/start").empty(); }, 90);
  if (!started) reportBugs(set);
  ASSERT_TRUE(started) << "the course start after the push";
  const auto start0 = requests(set, "/liveapi/multilive/course/start").front();
  const std::string room = field(start0, "inner_room_id");
  ASSERT_FALSE(room.empty());
  EXPECT_EQ(field(start0, "live_url"),
            plat::text::format(testnet::ImServer::kLocalPlayUrlFormat, static_cast<unsigned>(std::stoul(room))));
  bool inRoom = false;
  for (const auto& m : set.avServer().members(static_cast<uint32_t>(std::stoul(room)))) {
    inRoom = inRoom || m.uin == kTeacher.tinyId;
  }
  EXPECT_TRUE(inRoom) << "room " << room;
  const std::string groupId = field(start0, "im_room_id");
  ASSERT_FALSE(groupId.empty()) << "the chat-room group goes with the start";
  const auto group = set.imServer().group(groupId);
  ASSERT_TRUE(group.has_value()) << groupId;
  EXPECT_EQ(group->name, kCourse);
  EXPECT_EQ(group->owner, kTeacher.tinyId);

  // 2. The student watches the same course: its room plays and joins the
  // group.
  ASSERT_EQ(student.command(std::string("course ") + kCourse), "ok");
  ASSERT_TRUE(treeShows(student, "WatchLiveViewController", &tree)) << tree.substr(0, 3000);
  const bool joined = until([&] {
    const auto g = set.imServer().group(groupId);
    if (!g) return false;
    for (const auto& m : g->members) {
      if (m.tinyId == kStudent.tinyId) return true;
    }
    return false;
  }, 60);
  if (!joined) reportBugs(set);
  ASSERT_TRUE(joined) << "the student in the group";
  EXPECT_TRUE(until([&] { return !requests(set, "/liveapi/v2/multilive/record/join").empty(); }));

  // 3. The student's chat line reaches the teacher's chat list.
  ASSERT_EQ(student.command("focus"), "ok") << hoste2e::dumpOf(student.command("tree")).substr(0, 4000);
  ASSERT_EQ(student.command(std::string("type ") + kLine), "ok");
  ASSERT_EQ(student.command("return"), "ok");
  const bool heard = treeShows(teacher, kLine, &tree, 60);
  if (!heard) reportBugs(set);
  ASSERT_TRUE(heard) << tree.substr(0, 6000);
  ASSERT_TRUE(treeShows(student, kLine, &tree, 30));
  for (auto* side : {&student, &teacher}) {
    const std::string name = side == &student ? "student-chat" : "teacher-chat";
    ASSERT_EQ(side->command("snapshot " + name), "ok");
    std::string why;
    EXPECT_TRUE(pictureShowsBubble(folder / (side == &student ? "student-shots" : "teacher-shots"), name, &why))
        << why;
  }

  // 4. The student leaves through the exit question: one quit.
  const size_t quits = requests(set, "/liveapi/v2/multilive/record/quit").size();
  // The exit button ("Exit2") by its picture's place, then the alert's
  // done button. While the keyboard is up the room hides the button: the
  // first touch takes the keyboard down.
  bool asked = false;
  for (int i = 0; i < 3 && !asked; ++i) {
    ASSERT_EQ(student.command("drag 350 45 350 45"), "ok");
    asked = treeShows(student, "Leave", &tree, 3);
  }
  ASSERT_TRUE(asked) << tree.substr(0, 4000);
  ASSERT_EQ(student.command("tapbutton Leave"), "ok") << hoste2e::dumpOf(student.command("tree")).substr(0, 4000);
  ASSERT_TRUE(until([&] { return requests(set, "/liveapi/v2/multilive/record/quit").size() == quits + 1; }));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(requests(set, "/liveapi/v2/multilive/record/quit").size(), quits + 1);

  EXPECT_EQ(student.command("quit"), "ok");
  EXPECT_EQ(teacher.command("quit"), "ok");
  EXPECT_EQ(student.waitForExit(30), 0);
  EXPECT_EQ(teacher.waitForExit(30), 0);
  if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

}  // namespace hosttwohostslivee2etest
