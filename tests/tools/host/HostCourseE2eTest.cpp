// A live course end to end beside the test's own local server set: the
// seeded student signs in by phone and opens the seeded live course with the
// host's "course" command; the viewer's room comes up and plays the class
// the local server serves for it on the host's local stream player, so
// the picture shows the class's chalkboard where the cover was, moving on
// from picture to picture; the room is left through its exit question by
// finger. The seeded ended course opens its playback the same way: its
// first recorded file plays from the local server with the class's events
// replayed beside it, also from the program's own local server set with
// its data folder named relative to its working directory.
#include "tests/tools/host/HostE2eSupport.h"
#include "tests/tools/host/HostPictureChecks.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "platform/ui/Image.h"

namespace hostcoursee2etest {

namespace fs = std::filesystem;
using hoste2e::until;

constexpr const char* kStudentPhone = "13800000001";
constexpr uint64_t kStudentTinyId = 1100001;

TEST(HostCourseE2eTest, TheCourseCommandOpensTheLiveRoomWhichPlaysAndIsLeft) {
  hoste2e::SetInFolder run("course-e2e");
  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kStudentPhone, kStudentTinyId));

  ASSERT_EQ(tavolen.command("course 300004"), "ok");
  ASSERT_TRUE(until([&] { return tavolen.command("tree").find("WatchLiveViewController") != std::string::npos; }));
  EXPECT_GE(hoste2e::requestsTo(run.set, "/liveapi/v2/multilive/course/getInfo"), 1u);

  // The class plays: the stream the local server serves for the course
  // shows its chalkboard where the cover was, and the pictures move on.
  const fs::path shots = run.shots();
  int attempt = 0;
  auto shot = [&]() -> plat::ui::Image::Ptr {
    const std::string name = "live-room-" + std::to_string(attempt++);
    if (tavolen.command("snapshot " + name) != "ok") return nullptr;
    for (const auto& entry : fs::directory_iterator(shots)) {
      if (entry.path().filename().string().find(name + ".png") == std::string::npos) continue;
      return plat::ui::Image::imageWithContentsOfFile(entry.path().string());
    }
    return nullptr;
  };
  // The band of the picture between the teacher's card and the chat.
  constexpr double kFrom = 0.25;
  constexpr double kTo = 0.5;
  plat::ui::Image::Ptr first;
  const bool playing = until([&] {
    first = shot();
    return first && hostpictures::classBoardPoints(*first, kFrom, kTo) >= 40;
  });
  ASSERT_TRUE(playing) << "the class's board in the room";
  const bool moving = until([&] {
    auto later = shot();
    if (!later || later->pixelWidth() != first->pixelWidth() || later->pixelHeight() != first->pixelHeight()) return false;
    int changed = 0;
    for (double fy = kFrom; fy < kTo; fy += 0.01) {
      for (double fx = 0.05; fx < 0.95; fx += 0.01) {
        const int x = static_cast<int>(first->pixelWidth() * fx);
        const int y = static_cast<int>(first->pixelHeight() * fy);
        const auto a = first->pixelAt(x, y);
        const auto b = later->pixelAt(x, y);
        changed += std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 0.2 ? 1 : 0;
      }
    }
    return changed >= 20;
  });
  EXPECT_TRUE(moving) << "the pictures move on";
  EXPECT_TRUE(until([&] { return hoste2e::requestsTo(run.set, "/liveapi/v2/multilive/record/join") >= 1u; }));

  // The exit button by its picture's place: the alert, then its done button.
  const size_t quits = hoste2e::requestsTo(run.set, "/liveapi/v2/multilive/record/quit");
  ASSERT_EQ(tavolen.command("drag 350 45 350 45"), "ok");
  const std::string answer = tavolen.command("tapbutton Leave");
  ASSERT_EQ(answer, "ok") << tavolen.command("tree");
  ASSERT_TRUE(until([&] { return hoste2e::requestsTo(run.set, "/liveapi/v2/multilive/record/quit") == quits + 1; }));
  std::string gone;
  ASSERT_TRUE(hoste2e::treeLacks(tavolen, "WatchLiveViewController", &gone)) << gone;
  EXPECT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
}

plat::ui::Image::Ptr pictureNamed(const fs::path& shots, const std::string& name) {
  for (const auto& entry : fs::directory_iterator(shots)) {
    if (entry.path().filename().string().find(name + ".png") != std::string::npos) {
      return plat::ui::Image::imageWithContentsOfFile(entry.path().string());
    }
  }
  return nullptr;
}

// The wall of the recorded class's classroom (the movie tool paints it
// flat, #E4DBC8), which shows left of its chalkboard at the picture's
// pixel (40, 120): point (20, 60), both in the video's full screen and in
// the sketchpad's small window, below the teacher's card.
constexpr int kWallX = 40;
constexpr int kWallY = 120;
bool nearWall(const plat::ui::Color& c) {
  return std::abs(c.red - 0xE4 / 255.0) < 0.05 && std::abs(c.green - 0xDB / 255.0) < 0.05 &&
         std::abs(c.blue - 0xC8 / 255.0) < 0.05;
}

// The recorded class's wall at that pixel of the picture `name`.
bool wallPictured(const fs::path& shots, const std::string& name) {
  const auto picture = pictureNamed(shots, name);
  return picture && nearWall(picture->pixelAt(kWallX, kWallY));
}

// The whiteboard's dark grey.
bool nearBoard(const plat::ui::Color& c) {
  return std::abs(c.red - 0x2D / 255.0) < 0.06 && std::abs(c.green - 0x31 / 255.0) < 0.06 &&
         std::abs(c.blue - 0x32 / 255.0) < 0.06;
}

// The playback's elapsed time in a window tree: the largest "00:MM:SS"
// label other than the total length, in seconds; -1 without one.
int elapsedSeconds(const std::string& tree) {
  int best = -1;
  for (size_t at = tree.find("00:"); at != std::string::npos; at = tree.find("00:", at + 1)) {
    if (at + 8 > tree.size() || tree[at + 5] != ':') continue;
    const std::string text = tree.substr(at, 8);
    if (text == "00:00:44") continue;  // the total of both files
    bool digits = true;
    for (size_t i : {3u, 4u, 6u, 7u}) digits = digits && std::isdigit(static_cast<unsigned char>(text[i]));
    if (!digits) continue;
    best = std::max(best, std::stoi(text.substr(3, 2)) * 60 + std::stoi(text.substr(6, 2)));
  }
  return best;
}

TEST(HostCourseE2eTest, TheEndedCourseOpensItsPlaybackWhichReplaysTheClassAndIsLeft) {
  hoste2e::SetInFolder run("playback-e2e");
  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kStudentPhone, kStudentTinyId));

  ASSERT_EQ(tavolen.command("course 300005"), "ok");
  ASSERT_TRUE(until([&] { return tavolen.command("tree").find("LivePlaybackViewController") != std::string::npos; }))
      << tavolen.command("tree");
  // The class's first chat line replayed, and the first file's classroom
  // wall in the video's corner (full screen or the sketchpad's small
  // window).
  // (A chat line is a read-only text view, which the host's "wait" does not
  // read: the tree shows it.)
  ASSERT_TRUE(until([&] {
    return tavolen.command("tree").find("Welcome, everyone: today we link our ideas.") != std::string::npos;
  })) << tavolen.command("tree");
  const fs::path shots = run.shots();
  int attempt = 0;
  ASSERT_TRUE(until([&] {
    const std::string name = "playback-" + std::to_string(attempt++);
    return tavolen.command("snapshot " + name) == "ok" && wallPictured(shots, name);
  }));
  EXPECT_GE(hoste2e::requestsTo(run.set, "/liveapi/v2/multilive/course/getInfo"), 1u);

  // On into the second file (the first lasts 14 s) with the sketchpad
  // open: the new video is the small window in front of the whiteboard,
  // not hidden behind its dark grey.
  ASSERT_TRUE(until([&] { return elapsedSeconds(tavolen.command("tree")) >= 17; })) << tavolen.command("tree");
  ASSERT_EQ(tavolen.command("snapshot playback-second-file"), "ok");
  const auto second = pictureNamed(shots, "playback-second-file");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(nearBoard(second->pixelAt(second->pixelWidth() / 2, second->pixelHeight() / 2)))
      << "the sketchpad's whiteboard is open";
  EXPECT_TRUE(nearWall(second->pixelAt(kWallX, kWallY))) << "the video's small window shows";
  // The teacher's linking words on the whiteboard, white on its dark grey:
  // "however" across the board's left half, 40 to 190 points across and
  // 190 to 230 down (the board's canvas drawn over the screen).
  ASSERT_TRUE(until([&] { return elapsedSeconds(tavolen.command("tree")) >= 23; })) << tavolen.command("tree");
  ASSERT_EQ(tavolen.command("snapshot playback-words"), "ok");
  const auto words = pictureNamed(shots, "playback-words");
  ASSERT_NE(words, nullptr);
  const double scale = words->pixelWidth() / 375.0;
  int white = 0;
  int board = 0;
  for (int y = static_cast<int>(190 * scale); y < static_cast<int>(232 * scale); ++y) {
    for (int x = static_cast<int>(40 * scale); x < static_cast<int>(190 * scale); ++x) {
      const auto c = words->pixelAt(x, y);
      white += c.red > 0.9 && c.green > 0.9 && c.blue > 0.9;
      board += nearBoard(c);
    }
  }
  const int area = static_cast<int>((232 - 190) * scale) * static_cast<int>((190 - 40) * scale);
  EXPECT_GT(white, area / 20) << "the written word shows on the board";
  EXPECT_GT(board, area / 2) << "on the board's dark grey";

  // The clear-screen switch by its picture, then the exit question.
  ASSERT_EQ(tavolen.command("tapbutton screen"), "ok");
  ASSERT_TRUE(until([&] { return tavolen.command("tree").find("screening") != std::string::npos; }));
  ASSERT_EQ(tavolen.command("tapbutton Exit2"), "ok");
  ASSERT_EQ(tavolen.command("tapbutton Leave"), "ok") << tavolen.command("tree");
  std::string gone;
  ASSERT_TRUE(hoste2e::treeLacks(tavolen, "LivePlaybackViewController", &gone)) << gone;
  EXPECT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
}

// The program as `scripts/run --data DIR --port-base 0` runs it: its own
// local server set, whose code it prints, and a data folder named from the
// working directory, below which the recording is fetched and read.
TEST(HostCourseE2eTest, TheProgramsOwnServerSetPlaysTheEndedCourseBelowARelativeDataFolder) {
  const fs::path folder = fs::temp_directory_path() / ("tavolen-own-playback-e2e-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  ASSERT_NO_FATAL_FAILURE(hoste2e::skipIntroduction(folder / "data"));
  const std::string data = fs::relative(folder / "data", fs::current_path()).string();
  ASSERT_NE(data.front(), '/');
  hoste2e::HostProcess tavolen;
  ASSERT_TRUE(tavolen.start({TAVOLEN_PROGRAM, "--data", data, "--server-set", "local", "--port-base", "0",
                             "--snapshot", (folder / "shots").string()}));
  ASSERT_NO_FATAL_FAILURE(
      hoste2e::signInByPhone(tavolen, kStudentPhone, [&] { return hoste2e::printedSmsCode(tavolen, kStudentPhone); }));

  ASSERT_EQ(tavolen.command("course 300005"), "ok");
  // The first file's blue in the video's corner, the player's failure
  // alert never up.
  const fs::path shots = folder / "shots";
  bool playing = false;
  bool failed = false;
  std::string tree;
  int attempt = 0;
  until([&] {
    tree = hoste2e::dumpOf(tavolen.command("tree"));
    failed = tree.find("The recording cannot be played") != std::string::npos;
    if (tree.empty() || failed) return true;
    const std::string name = "own-playback-" + std::to_string(attempt++);
    playing = tree.find("top screen LivePlaybackViewController") != std::string::npos &&
              tavolen.command("snapshot " + name) == "ok" && wallPictured(shots, name);
    return playing;
  });
  ASSERT_FALSE(failed) << tree;
  ASSERT_TRUE(playing) << tree;
  EXPECT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  if (!::testing::Test::HasFailure()) fs::remove_all(folder);  // kept for a look when it failed
}

}  // namespace hostcoursee2etest
