// A call for a one-to-one lesson end to end: the seeded student, who has
// allowed the camera and the microphone, signs in to the host beside the
// test's own local server set (whose camera takes ten pictures a second)
// and calls the seeded teacher through the application's call start, whom
// the test plays against the set: the waiting room shows his name and
// face, the invitation reaches the server, its notice waits for the
// teacher at the access point from the administrative account, the
// student's device enters the AV room the reply named and shows its own
// camera under the card; the teacher's acceptance starts the lesson. A
// hang-up in the room leaves it, stops and destroys the AV kit's context
// (its own log says so) and closes the screen, after which a new call
// enters its room with a new context.
#include "tests/tools/host/HostE2eSupport.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/ui/Image.h"
#include "testnet/appserver/LessonService.h"
#include "testnet/avserver/AvServer.h"

namespace hostlessone2etest {

namespace fs = std::filesystem;
using hoste2e::until;

constexpr const char* kPhone = "13800000001";  // the seeded student's
constexpr const char* kTeacherUid = "200001";
constexpr uint64_t kStudentTinyId = 1100001;
constexpr uint64_t kTeacherTinyId = 1200001;
constexpr uint64_t kAdminTinyId = 1900001;
constexpr const char* kTeacherToken = "c3a8e1f4b27d4e0a9f6b5c1d8e2a7f30";
// Lines of the AV kit's log: a context made, its stop completed, the
// context gone.
constexpr const char* kContextMade = "CreateContext. sdk_app_id";
constexpr const char* kContextStopped = "StopContext OK.";
constexpr const char* kContextGone = "AVContextImpl::~AVContextImpl";
// The waiting room's avatar of the one called, centred under the stars.
const std::string kFace = "ImageView {{150, 90}, {75, 75}}";

// The room of the last invitation the teacher was sent.
std::string lastRoom(host::LocalServerSet& set) {
  const auto history = set.imServer().c2cHistory(kAdminTinyId, kTeacherTinyId);
  if (history.empty()) return std::string();
  const std::string& last = history.back();
  const size_t at = last.find("room_id");
  if (at == std::string::npos) return std::string();
  std::string digits;
  for (size_t i = at; i < last.size() && digits.size() < 12; ++i) {
    if (std::isdigit(static_cast<unsigned char>(last[i]))) {
      digits += last[i];
    } else if (!digits.empty()) {
      break;
    }
  }
  return digits;
}

bool inRoom(host::LocalServerSet& set, const std::string& room, uint64_t tinyId) {
  if (room.empty()) return false;
  for (const auto& m : set.avServer().members(static_cast<uint32_t>(std::stoul(room)))) {
    if (m.uin == tinyId) return true;
  }
  return false;
}

// How often `line` stands in the AV kit's log files under the data folder
// (the kit writes each line through at once).
size_t avLogCount(const fs::path& data, const std::string& line) {
  size_t n = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(data, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("RURIRI_", 0) != 0 || it->path().extension() != ".log") continue;
    std::ifstream in(it->path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    for (size_t at = all.find(line); at != std::string::npos; at = all.find(line, at + line.size())) ++n;
  }
  return n;
}

class HostLessonE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(
        hoste2e::startSignedIn(*tavolen, run, kPhone, kStudentTinyId, {"--camera-rate", "10", "--av-access", "granted"}));
    // The application's IM sign-in has ended once its first message sync
    // comes: a call before would start a second sign-in.
    ASSERT_TRUE(until([&] {
      for (const auto& sync : set.imServer().syncRequests()) {
        if (sync.account == std::to_string(kStudentTinyId)) return true;
      }
      return false;
    }));
  }

  void TearDown() override {
    tavolen.reset();  // ends the program when a test stopped early
    set.stop();
  }

  // Calls the teacher; answers the room of the invitation once the
  // student's device is among its members at the room server.
  void callAndEnter(std::string* room) {
    const size_t invitations = set.imServer().c2cHistory(kAdminTinyId, kTeacherTinyId).size();
    // The call start takes one call in three seconds: a call soon after
    // the last is refused at once, and made again.
    std::string called;
    ASSERT_TRUE(until([&] {
      called = tavolen->command(std::string("call ") + kTeacherUid);
      return called != "error: error to fast";
    }));
    ASSERT_EQ(called, "ok");
    ASSERT_EQ(tavolen->command("wait Hang up"), "ok");
    ASSERT_TRUE(until([&] {
      return set.imServer().c2cHistory(kAdminTinyId, kTeacherTinyId).size() > invitations &&
             !(*room = lastRoom(set)).empty();
    }));
    const bool entered = until([&] { return inRoom(set, *room, kStudentTinyId); });
    if (!entered) {
      for (const auto& r : set.appServer().recordedRequests()) {
        if (r.path == "/liveapi/base/bug/gather") ADD_FAILURE() << r.field("text").value_or("");
      }
    }
    ASSERT_TRUE(entered) << "room " << *room;
  }

  // Whether the screen shows the own camera under the card, which opens
  // once the device has entered the room: the synthetic camera's picture
  // is a ramp, so under the card the screen is no plain colour. Each
  // picture is a round trip to the program.
  bool ownCameraShows(const std::string& prefix) {
    int attempt = 0;
    return until([&] {
      const std::string name = prefix + "-" + std::to_string(attempt++);
      if (tavolen->command("snapshot " + name) != "ok") return false;
      fs::path file;
      for (const auto& entry : fs::directory_iterator(shots)) {
        if (entry.path().filename().string().find(name + ".png") != std::string::npos) file = entry.path();
      }
      auto picture = plat::ui::Image::imageWithContentsOfFile(file.string());
      if (!picture) return false;
      const int w = picture->pixelWidth();
      const int h = picture->pixelHeight();
      double low = 3, high = 0;
      for (int y = h / 2; y < h * 3 / 4; y += h / 40) {
        for (int x = w / 10; x < w * 9 / 10; x += w / 20) {
          const auto c = picture->pixelAt(x, y);
          const double sum = c.red + c.green + c.blue;
          low = std::min(low, sum);
          high = std::max(high, sum);
        }
      }
      return high - low > 0.3;
    });
  }

  hoste2e::SetInFolder run{"lesson-e2e"};
  const fs::path data = run.folder / "data";
  const fs::path shots = run.shots();
  host::LocalServerSet& set = run.set;
  std::unique_ptr<hoste2e::HostProcess> tavolen = std::make_unique<hoste2e::HostProcess>();
};

TEST_F(HostLessonE2eTest, TheStudentCallsTheTeacherAndSeesTheOwnCamera) {
  // The invitation and its notice for the teacher.
  std::string room;
  ASSERT_NO_FATAL_FAILURE(callAndEnter(&room));
  // The waiting room says whom it calls: his name, and his face (the
  // avatar, 75 points, no longer the placeholder) once it has come.
  EXPECT_EQ(tavolen->command("wait Daniel Brooks"), "ok");
  std::string tree;
  EXPECT_TRUE(until([&] {
    tree = hoste2e::dumpOf(tavolen->command("tree"));
    return tree.find(kFace + " image={") != std::string::npos;
  })) << "the teacher's face:\n" << tree.substr(0, 4000);
  EXPECT_EQ(tree.find(kFace + " image=\"head\""), std::string::npos) << "no placeholder face";
  EXPECT_EQ(hoste2e::requestsTo(set, "/liveapi//singlelive/record/invite"), 1u);
  const auto history = set.imServer().c2cHistory(kAdminTinyId, kTeacherTinyId);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_NE(history[0].find("201"), std::string::npos);
  // The student's device in the reply's room, its camera under the card.
  EXPECT_TRUE(ownCameraShows("calling")) << "the own camera shows under the card";

  // The teacher accepts: the lesson begins, the waiting overlay goes.
  testnet::RecordedRequest agree;
  agree.queryFields = {{"login_uid", kTeacherUid}, {"login_token", kTeacherToken},
                       {"teacher_uid", kTeacherUid}, {"student_uid", "100001"}};
  const auto answer = plat::json::parse(set.lessonService()->agreeInvite(agree).body);
  ASSERT_TRUE(answer);
  ASSERT_EQ((*answer)["code"].asInt(), 0);
  EXPECT_TRUE(until([&] {
    tree = hoste2e::dumpOf(tavolen->command("tree"));
    return !tree.empty() && tree.find("Hang up") == std::string::npos;
  })) << "the lesson began";
  EXPECT_NE(tree.find("ChatViewController"), std::string::npos) << tree.substr(0, 2000);
  ASSERT_EQ(tavolen->command("snapshot lesson-begun"), "ok");
  ASSERT_EQ(tavolen->command("quit"), "ok");
  EXPECT_EQ(tavolen->waitForExit(), 0);
  EXPECT_TRUE(hoste2e::hasPicture(shots, "lesson-begun")) << shots;
  if (const char* keep = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    std::error_code ec;
    fs::copy(shots, fs::path(keep) / "lesson-e2e", fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             ec);
  }
}

TEST_F(HostLessonE2eTest, HangingUpInTheRoomLeavesItAndStopsAndDestroysTheContext) {
  std::string room;
  ASSERT_NO_FATAL_FAILURE(callAndEnter(&room));
  ASSERT_TRUE(ownCameraShows("calling")) << "the device entered the room and opened the camera";
  EXPECT_EQ(avLogCount(data, kContextMade), 1u);
  EXPECT_EQ(avLogCount(data, kContextStopped), 0u);
  EXPECT_EQ(avLogCount(data, kContextGone), 0u);

  // The button shows its picture only; its caption is a label below it.
  ASSERT_EQ(tavolen->command("tapbutton hang-up"), "ok");
  // The room server loses the student, the kit stops its context and the
  // application destroys it, the screen closes.
  EXPECT_TRUE(until([&] { return !inRoom(set, room, kStudentTinyId); })) << "room " << room;
  EXPECT_TRUE(until([&] { return avLogCount(data, kContextGone) == 1; })) << "the context is destroyed";
  EXPECT_EQ(avLogCount(data, kContextStopped), 1u) << "the context was stopped";
  std::string tree;
  EXPECT_TRUE(until([&] {
    tree = hoste2e::dumpOf(tavolen->command("tree"));
    return !tree.empty() && tree.find("Hang up") == std::string::npos &&
           tree.find("ChatViewController") == std::string::npos;
  })) << tree.substr(tree.size() > 3000 ? tree.size() - 3000 : 0);  // the front screens come last
  EXPECT_EQ(hoste2e::requestsTo(set, "/liveapi//singlelive/record/cancelInvite"), 1u);
  const auto history = set.imServer().c2cHistory(kAdminTinyId, kTeacherTinyId);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_NE(history[1].find("204"), std::string::npos) << history[1];
  EXPECT_NE(history[1].find(room), std::string::npos) << history[1];

  // The busy flag is clear (a call is taken again) and the next call enters
  // its own room with a new context.
  std::string next;
  ASSERT_NO_FATAL_FAILURE(callAndEnter(&next));
  EXPECT_NE(next, room);
  EXPECT_EQ(avLogCount(data, kContextMade), 2u);
  ASSERT_EQ(tavolen->command("quit"), "ok");
  EXPECT_EQ(tavolen->waitForExit(), 0);
}

}  // namespace hostlessone2etest
