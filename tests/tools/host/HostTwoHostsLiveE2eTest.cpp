// A live class between two hosts beside the test's own local server set:
// the seeded teacher and student sign in by phone, each host with its own
// data folder, the camera allowed and a synthetic camera. The teacher opens
// his seeded live course with the course command: the AV room is entered
// at the AV room server, the push's play address goes with the course's
// start, and the chat-room group is made at the access point. The student
// opens the same course and plays it (the local set serves a push as its
// class stream), joins the group, and the chat line
// typed there shows in the teacher's chat list; each side's picture shows
// the line's bubble, the teacher's also the camera's pictures across the room.
// The student's menu gives the quick gift: one present moves its price once
// from the student's stored balance to the teacher's, and the teacher's room
// shows the banner with the student's name and the count 1. The student
// leaves through the exit question: one quit.
#include "tests/tools/host/HostE2eSupport.h"
#include "tests/tools/host/HostPictureChecks.h"
#include "tests/tools/host/HostTwoHostsLiveSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Image.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/MoneyService.h"
#include "testnet/avserver/AvServer.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/localcontent/LocalContent.h"

namespace hosttwohostslivee2etest {

namespace fs = std::filesystem;

using hoste2e::treeShows;
using hoste2e::until;
using twohostslive::kCourse;
using twohostslive::kStudent;
using twohostslive::kTeacher;
constexpr const char* kLine = "Good evening from the back row";
// The room's own line for a student as it enters.
constexpr const char* kWatchingLine = "You are watching";
constexpr const char* kStudentName = "Mia Chen";
// The student menu's money button, named by its picture.
constexpr const char* kMoneyButton = "wallet";
// The hosts' window width in points.
constexpr double kWindowWidth = 375;
// How long a touch on the exit button has to bring up its question before
// the test touches it again.
constexpr std::chrono::seconds kTouchAgain{3};

std::vector<testnet::RecordedRequest> requests(host::LocalServerSet& set, const std::string& path) {
  std::vector<testnet::RecordedRequest> found;
  for (const auto& r : set.appServer().recordedRequests()) {
    if (r.path == path) found.push_back(r);
  }
  return found;
}

std::string field(const testnet::RecordedRequest& r, const std::string& name) { return r.field(name).value_or(""); }

void reportBugs(host::LocalServerSet& set) {
  for (const auto& r : set.appServer().recordedRequests()) {
    if (r.path == "/liveapi/base/bug/gather") ADD_FAILURE() << "bug report: " << field(r, "text");
  }
}

// The side's picture `name`, or null.
plat::ui::Image::Ptr picture(const fs::path& shots, const std::string& name) {
  for (const auto& entry : fs::directory_iterator(shots)) {
    if (entry.path().filename().string().find(name + ".png") != std::string::npos) {
      return plat::ui::Image::imageWithContentsOfFile(entry.path().string());
    }
  }
  return nullptr;
}

// Whether the picture shows the chat line's bubble below the top third: a
// row across the bubble (12 to 297 points from the left) where the white
// letters of the line break the bubble's dark ground again and again.
bool showsBubble(const plat::ui::Image& shot) {
  // A picture read back from its file has no scale of its own: points come
  // from the window's width.
  const double s = shot.pixelWidth() / 375.0;
  const int h = shot.pixelHeight();
  for (int y = h / 3; y < h - 10; ++y) {
    int whites = 0;
    bool inWhite = false;
    for (int x = static_cast<int>(12 * s); x < static_cast<int>(297 * s); ++x) {
      const plat::ui::Color c = shot.pixelAt(x, y);
      const bool white = c.red > 0.9 && c.green > 0.9 && c.blue > 0.9;
      if (white && !inWhite) ++whites;
      inWhite = white;
    }
    if (whites >= 12) return true;
  }
  return false;
}

// The price of the catalogue's first gift, which the quick gift presents.
int64_t firstGiftPrice() {
  testnet::LocalContent content;
  std::string error;
  if (!content.load(testnet::LocalContent::defaultFolder(), &error)) return -1;
  for (const testnet::LocalAnswer& a : content.answers()) {
    if (a.path != "/liveapi/v2/multilive/gift/list") continue;
    const std::optional<Json::Value> body = plat::json::parse(a.route.answer.body);
    if (!body) return -1;
    return plat::json::integerValue((*body)["content"][0]["gift_price"]);
  }
  return -1;
}

int64_t storedBalance(host::LocalServerSet& set, const char* uid) {
  return set.moneyService()->ledger().balance(uid).available;
}

// The user's gift bills the ledger holds, newest first.
std::vector<Json::Value> giftBills(host::LocalServerSet& set, const char* uid) {
  std::vector<Json::Value> gifts;
  for (const Json::Value& bill : set.moneyService()->ledger().bills(uid)) {
    if (bill["kind"].asString() == testnet::MoneyLedger::kGift) gifts.push_back(bill);
  }
  return gifts;
}

// A shown gift banner of the tree: its frame in the window, whether it
// names `name` and counts `count`.
struct Banner {
  plat::ui::Rect frame;
  bool named = false;
  bool counted = false;
};
std::optional<Banner> bannerIn(const std::string& tree, const std::string& name, const std::string& count) {
  std::istringstream lines(tree);
  std::string line;
  // The window origin of the last view at each depth.
  std::vector<plat::ui::Point> origins;
  size_t depth = std::string::npos;
  Banner banner;
  while (std::getline(lines, line)) {
    const size_t indent = line.find_first_not_of(' ');
    const size_t brace = line.find("{{");
    if (indent == std::string::npos || brace == std::string::npos) continue;
    double x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(line.c_str() + brace, "{{%lf, %lf}, {%lf, %lf}}", &x, &y, &w, &h) != 4) continue;
    const size_t level = indent / 2;
    origins.resize(level + 1);
    const plat::ui::Point parent = level == 0 ? plat::ui::Point() : origins[level - 1];
    origins[level] = {parent.x + x, parent.y + y};
    if (depth != std::string::npos && level <= depth) {
      if (banner.named && banner.counted) return banner;
      depth = std::string::npos;
    }
    if (depth == std::string::npos) {
      if (line.compare(indent, 13, "LiveGiftView ") == 0 && line.find(" hidden") == std::string::npos) {
        depth = level;
        banner = Banner{plat::ui::Rect(origins[level].x, origins[level].y, w, h)};
      }
      continue;
    }
    banner.named = banner.named || line.find("text=\"" + name + "\"") != std::string::npos;
    banner.counted = banner.counted || (line.find("GiftNumLabel") != std::string::npos &&
                                        line.find("text=\"" + count + "\"") != std::string::npos);
  }
  if (depth != std::string::npos && banner.named && banner.counted) return banner;
  return std::nullopt;
}

// Pixels of the banner's name colour inside `area` (window points) of the
// side's picture `name`: the banner's dark pill dims whatever lies behind
// it, so the name's gold there is the name's own.
int namePixels(const fs::path& shots, const std::string& name, const plat::ui::Rect& area, double windowWidth) {
  for (const auto& entry : fs::directory_iterator(shots)) {
    if (entry.path().filename().string().find(name + ".png") == std::string::npos) continue;
    auto picture = plat::ui::Image::imageWithContentsOfFile(entry.path().string());
    if (!picture) return -1;
    const double scale = picture->pixelWidth() / windowWidth;
    int found = 0;
    for (int y = static_cast<int>(area.y() * scale); y < static_cast<int>(area.maxY() * scale); ++y) {
      for (int x = static_cast<int>(area.x() * scale); x < static_cast<int>(area.maxX() * scale); ++x) {
        if (x < 0 || y < 0 || x >= picture->pixelWidth() || y >= picture->pixelHeight()) continue;
        const plat::ui::Color c = picture->pixelAt(x, y);
        if (std::abs(c.red - 242 / 255.0) < 0.06 && std::abs(c.green - 173 / 255.0) < 0.06 &&
            std::abs(c.blue - 46 / 255.0) < 0.06) {
          ++found;
        }
      }
    }
    return found;
  }
  return -1;
}

TEST(HostTwoHostsLiveE2eTest, TheTeacherBroadcastsTheStudentWatchesAndTheirChatMeets) {
  twohostslive::LiveHosts hosts("two-hosts-live");
  ASSERT_NO_FATAL_FAILURE(twohostslive::startLiveHosts(hosts));
  const fs::path& folder = hosts.folder;
  host::LocalServerSet& set = hosts.set;
  hoste2e::HostProcess& student = hosts.student;
  hoste2e::HostProcess& teacher = hosts.teacher;

  // 1. The teacher's broadcast: the AV room, the push, the course start
  // with the play address and the chat-room group.
  ASSERT_EQ(teacher.command(std::string("course ") + kCourse), "ok");
  std::string tree;
  ASSERT_TRUE(treeShows(teacher, "MutilLiveViewController", &tree)) << tree.substr(0, 3000);
  const bool started = until([&] { return !requests(set, "/liveapi/multilive/course/start").empty(); });
  if (!started) reportBugs(set);
  ASSERT_TRUE(started) << "the course start after the push";
  const auto start0 = requests(set, "/liveapi/multilive/course/start").front();
  const std::string room = field(start0, "inner_room_id");
  ASSERT_FALSE(room.empty());
  // The push is watched as the local set's class stream, an address of
  // the room's own.
  EXPECT_EQ(field(start0, "live_url"), testnet::LocalContent::resourceBaseOf(set.appServer()) +
                                           "user/video/local/live/class-stream.mp4?room=" + room);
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
  });
  if (!joined) reportBugs(set);
  ASSERT_TRUE(joined) << "the student in the group";
  EXPECT_TRUE(until([&] { return !requests(set, "/liveapi/v2/multilive/record/join").empty(); }));

  // 3. The student's chat line reaches the teacher's chat list.
  // The room's own lines for the student come first (typed before them,
  // the line would be pushed out of the chat's sight), and the chat line
  // fades in with the room: its field takes the keyboard once it shows.
  ASSERT_TRUE(treeShows(student, kWatchingLine, &tree)) << tree.substr(0, 4000);
  ASSERT_TRUE(until([&] { return student.command("focus") == "ok"; }))
      << hoste2e::dumpOf(student.command("tree")).substr(0, 4000);
  ASSERT_EQ(student.command(std::string("type ") + kLine), "ok");
  ASSERT_EQ(student.command("return"), "ok");
  const bool heard = treeShows(teacher, kLine, &tree);
  if (!heard) reportBugs(set);
  ASSERT_TRUE(heard) << tree.substr(0, 6000);
  ASSERT_TRUE(treeShows(student, kLine, &tree));
  for (auto* side : {&student, &teacher}) {
    const bool isStudent = side == &student;
    const std::string name = isStudent ? "student-chat" : "teacher-chat";
    // What is checked is the picture: taken again until it shows the
    // bubble (the tree lists the line as soon as the list holds it).
    plat::ui::Image::Ptr shot;
    int attempt = 0;
    const bool bubble = until([&] {
      const std::string taken = name + "-" + std::to_string(attempt++);
      const std::string answer = side->command("snapshot " + taken);
      if (answer != "ok") return answer.empty();
      shot = picture(folder / (isStudent ? "student-shots" : "teacher-shots"), taken);
      return shot && showsBubble(*shot);
    });
    ASSERT_NE(shot, nullptr) << name;
    EXPECT_TRUE(bubble) << name;
    if (!isStudent) {
      // The synthetic camera's pictures reach the broadcaster's own view and
      // fill the room: bright, coloured and unlike one another wherever the
      // room is not covered by its overlays. Its ramps wrap round into thin
      // dark, white and grey bands that move with every picture, so a point
      // of the grid may fall on one: most of them are coloured.
      std::vector<uint32_t> seen;
      int points = 0;
      int coloured = 0;
      std::string greyOrDark;
      for (const double fy : {0.3, 0.4, 0.5, 0.6, 0.7}) {
        for (const double fx : {0.15, 0.35, 0.55, 0.75}) {
          const auto c = shot->pixelAt(static_cast<int>(shot->pixelWidth() * fx),
                                       static_cast<int>(shot->pixelHeight() * fy));
          const double high = std::max({c.red, c.green, c.blue});
          const double low = std::min({c.red, c.green, c.blue});
          ++points;
          if (high > 0.2 && high - low > 0.15) {
            ++coloured;
          } else {
            greyOrDark += " (" + std::to_string(fx) + ", " + std::to_string(fy) + ")";
          }
          seen.push_back(static_cast<uint32_t>(c.red * 255) << 16 | static_cast<uint32_t>(c.green * 255) << 8 |
                         static_cast<uint32_t>(c.blue * 255));
        }
      }
      EXPECT_GE(coloured * 4, points * 3) << "grey or dark at" << greyOrDark;
      std::sort(seen.begin(), seen.end());
      EXPECT_GE(std::unique(seen.begin(), seen.end()) - seen.begin(), 4) << "a picture, not one colour";
    }
    if (isStudent) {
      // The local stream player plays the course's address: the class
      // stream's board fills the room above the chat.
      EXPECT_GE(hostpictures::classBoardPoints(*shot, 0.25, 0.5), 40);
    }
  }

  // 4. The quick gift from the student's menu: one present, the first
  // gift's price moved once from the student's stored balance to the
  // teacher's; the banner in the teacher's room.
  const int64_t price = firstGiftPrice();
  ASSERT_GT(price, 0);
  ASSERT_TRUE(set.moneyService());
  ASSERT_GE(storedBalance(set, kStudent.uid), price) << "the seeded balance covers the first gift";
  ASSERT_TRUE(giftBills(set, kStudent.uid).empty() && giftBills(set, kTeacher.uid).empty()) << "no gift before";
  ASSERT_EQ(student.command(std::string("tapbutton ") + kMoneyButton), "ok")
      << hoste2e::dumpOf(student.command("tree")).substr(0, 4000);
  ASSERT_TRUE(until([&] { return requests(set, "/liveapi/v2/multilive/gift/present").size() == 1; }));
  const auto present = requests(set, "/liveapi/v2/multilive/gift/present").front();
  EXPECT_EQ(field(present, "from_uid"), kStudent.uid);
  EXPECT_EQ(field(present, "gift_number"), "1");
  std::optional<Banner> banner;
  const bool shown = until([&] {
    tree = hoste2e::dumpOf(teacher.command("tree"));
    banner = bannerIn(tree, kStudentName, "1");
    return banner.has_value();
  });
  if (!shown) reportBugs(set);
  ASSERT_TRUE(shown) << tree.substr(0, 8000);
  EXPECT_EQ(requests(set, "/liveapi/v2/multilive/gift/present").size(), 1u);
  // The gift's bill and the teacher's income of it, once each (the class's
  // minutes are charged into a bill of their own as the room reports them).
  const auto paid = giftBills(set, kStudent.uid);
  const auto received = giftBills(set, kTeacher.uid);
  ASSERT_EQ(paid.size(), 1u);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(paid[0]["amount"].asInt64(), -price);
  EXPECT_EQ(received[0]["amount"].asInt64(), price);
  ASSERT_EQ(teacher.command("snapshot teacher-gift"), "ok");
  // The name on the banner's pill (its left part, inside the pop-in's
  // growth either way).
  const plat::ui::Rect pill(banner->frame.x() + 50, banner->frame.y() + 4, 80, 22);
  EXPECT_GT(namePixels(folder / "teacher-shots", "teacher-gift", pill, kWindowWidth), 20)
      << "the student's name on the banner in the teacher's picture";

  // 5. The student leaves through the exit question: one quit.
  const size_t quits = requests(set, "/liveapi/v2/multilive/record/quit").size();
  // The exit button ("Exit2") by its picture's place, then the alert's
  // done button. While the keyboard is up the room hides the button: the
  // first touch takes the keyboard down.
  std::chrono::steady_clock::time_point touched;
  const bool asked = until([&] {
    if (std::chrono::steady_clock::now() - touched > kTouchAgain) {
      EXPECT_EQ(student.command("drag 350 45 350 45"), "ok");
      touched = std::chrono::steady_clock::now();
    }
    tree = hoste2e::dumpOf(student.command("tree"));
    return tree.find("Leave") != std::string::npos;
  });
  ASSERT_TRUE(asked) << tree.substr(0, 4000);
  ASSERT_EQ(student.command("tapbutton Leave"), "ok") << hoste2e::dumpOf(student.command("tree")).substr(0, 4000);
  ASSERT_TRUE(until([&] { return requests(set, "/liveapi/v2/multilive/record/quit").size() == quits + 1; }));
  // Once the room has gone from the student's screen, still one quit.
  EXPECT_TRUE(until([&] {
    tree = hoste2e::dumpOf(student.command("tree"));
    return tree.find("ViewController") != std::string::npos &&
           tree.find("WatchLiveViewController") == std::string::npos;
  })) << tree.substr(0, 3000);
  EXPECT_EQ(requests(set, "/liveapi/v2/multilive/record/quit").size(), quits + 1);

  EXPECT_EQ(student.command("quit"), "ok");
  EXPECT_EQ(teacher.command("quit"), "ok");
  EXPECT_EQ(student.waitForExit(), 0);
  // The broadcaster leaves its AV room and context on the way out.
  EXPECT_EQ(teacher.waitForExit(), 0);
}

// The white letters along the middle of a text's rectangle in a picture:
// how many times a row across it enters white.
int whiteRunsAcross(const plat::ui::Image& shot, const plat::ui::Rect& text) {
  const double s = shot.pixelWidth() / kWindowWidth;
  const int y = static_cast<int>((text.y() + text.height() / 2) * s);
  int runs = 0;
  bool inWhite = false;
  for (int x = static_cast<int>(text.x() * s); x < static_cast<int>(text.maxX() * s); ++x) {
    const plat::ui::Color c = shot.pixelAt(x, y);
    const bool white = c.red > 0.9 && c.green > 0.9 && c.blue > 0.9;
    if (white && !inWhite) ++runs;
    inWhite = white;
  }
  return runs;
}

// The student's chat picture is asked as soon as its tree lists each new
// line, fifty times, while busy threads keep the machine's cores loaded:
// every picture shows that line's own letters where the look finds its
// text. The lines are short and long in turn, so a picture of the list
// before the line came (the last line in its place) has the other count
// of letters there.
TEST(HostTwoHostsLiveE2eTest, EveryChatPictureShowsTheLineItsTreeListed) {
  twohostslive::LiveHosts hosts("two-hosts-chat-pictures");
  ASSERT_NO_FATAL_FAILURE(twohostslive::startLiveHosts(hosts));
  hoste2e::HostProcess& student = hosts.student;
  hoste2e::HostProcess& teacher = hosts.teacher;
  ASSERT_EQ(teacher.command(std::string("course ") + kCourse), "ok");
  std::string tree;
  ASSERT_TRUE(treeShows(teacher, "MutilLiveViewController", &tree)) << tree.substr(0, 3000);
  ASSERT_TRUE(until([&] { return !requests(hosts.set, "/liveapi/multilive/course/start").empty(); }));
  ASSERT_EQ(student.command(std::string("course ") + kCourse), "ok");
  // The room's own lines for the student come first: each line typed
  // after them is the newest in the list, in sight at its bottom.
  ASSERT_TRUE(treeShows(student, kWatchingLine, &tree)) << tree.substr(0, 4000);
  ASSERT_TRUE(until([&] { return student.command("focus") == "ok"; }));
  std::atomic<bool> stop{false};
  std::vector<std::thread> busy;
  for (int i = 0; i < 3; ++i) {
    busy.emplace_back([&stop] {
      volatile uint64_t turns = 0;
      while (!stop.load(std::memory_order_relaxed)) turns = turns + 1;
    });
  }
  constexpr int kPictures = 50;
  std::string wrong;
  int wrongCount = 0;
  for (int i = 0; i < kPictures && !::testing::Test::HasFatalFailure(); ++i) {
    const bool longLine = i % 2 == 0;
    const std::string line = "Line " + std::to_string(i) + (longLine ? " from the back row" : "");
    ASSERT_EQ(student.command("type " + line), "ok");
    ASSERT_EQ(student.command("return"), "ok");
    ASSERT_TRUE(treeShows(student, line, &tree)) << line;
    const std::string name = "student-chat-" + std::to_string(i);
    ASSERT_EQ(student.command("snapshot " + name), "ok");
    const std::string answer = student.command("look");
    ASSERT_EQ(answer.rfind("look ", 0), 0u) << answer;
    const Json::Value look = plat::json::parse(answer.substr(5)).value_or(Json::Value());
    std::optional<plat::ui::Rect> at;
    for (const Json::Value& t : look["texts"]) {
      const std::string text = t["text"].asString();
      if (text.size() < line.size() || text.compare(text.size() - line.size(), line.size(), line) != 0) continue;
      const Json::Value& r = t["rect"];
      at = plat::ui::Rect(r[0].asDouble(), r[1].asDouble(), r[2].asDouble(), r[3].asDouble());
    }
    const auto shot = picture(hosts.folder / "student-shots", name);
    ASSERT_NE(shot, nullptr) << name;
    // "Line 12" crosses white some eight times, "Line 12 from the back row"
    // some thirty.
    const int runs = at ? whiteRunsAcross(*shot, *at) : -1;
    if (!at || (longLine ? runs < 20 : runs < 4 || runs > 16)) {
      wrong += " " + name + " (" + std::to_string(runs) + " white runs)";
      ++wrongCount;
    }
  }
  stop = true;
  for (auto& thread : busy) thread.join();
  EXPECT_EQ(wrongCount, 0) << "of " << kPictures << " pictures, these lack their line:" << wrong;
}

}  // namespace hosttwohostslivee2etest
