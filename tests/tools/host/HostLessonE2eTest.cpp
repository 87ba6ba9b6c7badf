// A call for a one-to-one lesson end to end: the seeded student signs in to
// the host beside the test's own local server set (whose camera takes ten
// pictures a second) and calls the seeded teacher, whom the test plays
// against the set: the invitation reaches the server, its notice waits for
// the teacher at the access point from the administrative account, the
// student's device enters the AV room the reply named and shows its own
// camera under the card; the teacher's acceptance starts the lesson.
#include "tests/tools/host/HostE2eSupport.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/ui/Image.h"
#include "testnet/appserver/LessonService.h"
#include "testnet/avserver/AvServer.h"

namespace hostlessone2etest {

namespace fs = std::filesystem;

constexpr const char* kPhone = "13800000001";  // the seeded student's
constexpr uint64_t kStudentTinyId = 1100001;
constexpr uint64_t kTeacherTinyId = 1200001;
constexpr uint64_t kAdminTinyId = 1900001;
constexpr const char* kTeacherToken = "c3a8e1f4b27d4e0a9f6b5c1d8e2a7f30";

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

// Polls the set until `done` holds, at most `seconds` of real time.
bool until(const std::function<bool()>& done, double seconds = 30) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool inRoom(host::LocalServerSet& set, const std::string& room, uint64_t tinyId) {
  if (room.empty()) return false;
  for (const auto& m : set.avServer().members(static_cast<uint32_t>(std::stoul(room)))) {
    if (m.uin == tinyId) return true;
  }
  return false;
}

TEST(HostLessonE2eTest, TheStudentCallsTheTeacherAndSeesTheOwnCamera) {
  const fs::path folder = fs::temp_directory_path() / ("tavolen-lesson-e2e-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  host::LocalServerSet set;
  std::string error;
  const uint16_t base = hoste2e::startOnFreePortBase(set, (folder / "servers").string(), &error);
  ASSERT_NE(base, 0) << error;

  hoste2e::HostProcess tavolen;
  const fs::path shots = folder / "shots";
  hoste2e::skipIntroduction(folder / "data");
  ASSERT_TRUE(tavolen.start({TAVOLEN_PROGRAM, "--data", (folder / "data").string(), "--server-set", "local",
                             "--port-base", std::to_string(base), "--snapshot", shots.string(), "--camera-rate",
                             "10"}));
  ASSERT_NO_FATAL_FAILURE(hoste2e::signInByPhone(tavolen, set, kPhone, kStudentTinyId));

  // The application's IM sign-in has ended once its first message sync
  // comes: a call before would start a second sign-in.
  ASSERT_TRUE(until([&] {
    for (const auto& sync : set.imServer().syncRequests()) {
      if (sync.account == std::to_string(kStudentTinyId)) return true;
    }
    return false;
  }));
  ASSERT_EQ(tavolen.command("call 200001"), "ok");
  ASSERT_EQ(tavolen.command("wait Hang up"), "ok");
  // The invitation and its notice for the teacher.
  std::string room;
  ASSERT_TRUE(until([&] { return !(room = lastRoom(set)).empty(); }));
  EXPECT_EQ(hoste2e::requestsTo(set, "/liveapi//singlelive/record/invite"), 1u);
  const auto history = set.imServer().c2cHistory(kAdminTinyId, kTeacherTinyId);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_NE(history[0].find("201"), std::string::npos);
  // The student's device in the reply's room, its camera under the card.
  const bool entered = until([&] { return inRoom(set, room, kStudentTinyId); });
  if (!entered) {
    for (const auto& r : set.appServer().recordedRequests()) {
      if (r.path == "/liveapi/base/bug/gather") ADD_FAILURE() << r.field("text").value_or("");
    }
  }
  ASSERT_TRUE(entered) << "room " << room;
  // Each picture is a round trip; bounded in count. The synthetic camera's
  // picture is a ramp: under the card the screen is no plain colour.
  int attempt = 0;
  const bool ramp = until([&] {
    const std::string name = "calling-" + std::to_string(attempt++);
    if (tavolen.command("snapshot " + name) != "ok") return false;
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
  EXPECT_TRUE(ramp) << "the own camera shows under the card";

  // The teacher accepts: the lesson begins, the waiting overlay goes.
  testnet::RecordedRequest agree;
  agree.queryFields = {{"login_uid", "200001"}, {"login_token", kTeacherToken},
                       {"teacher_uid", "200001"}, {"student_uid", "100001"}};
  const auto answer = plat::json::parse(set.lessonService()->agreeInvite(agree).body);
  ASSERT_TRUE(answer);
  ASSERT_EQ((*answer)["code"].asInt(), 0);
  std::string tree;
  EXPECT_TRUE(until([&] {
    tree = hoste2e::dumpOf(tavolen.command("tree"));
    return tree.find("Hang up") == std::string::npos;
  })) << "the lesson began";
  EXPECT_NE(tree.find("ChatViewController"), std::string::npos) << tree.substr(0, 2000);
  ASSERT_EQ(tavolen.command("snapshot lesson-begun"), "ok");
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(30), 0);
  set.stop();
  EXPECT_TRUE(hoste2e::hasPicture(shots, "lesson-begun")) << shots;
  if (const char* keep = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    std::error_code ec;
    fs::copy(shots, fs::path(keep) / "lesson-e2e", fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             ec);
  }
  fs::remove_all(folder);
}

}  // namespace hostlessone2etest
