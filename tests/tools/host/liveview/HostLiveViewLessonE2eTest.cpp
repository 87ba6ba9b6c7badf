// A one-to-one lesson between two hosts, each with a headless browser on
// its live view, beside the test's own local server set. The student's
// page has Chromium's fake media devices (a moving test picture and a
// microphone playing a 440 Hz tone) and offers them: its host has no
// microphone file and no synthetic camera, so what the teacher's host
// hears and shows of the student comes from the page. The teacher's host
// keeps its own tone and synthetic camera. The student calls, the teacher
// answers; the teacher's page plays the lesson's sound, the teacher's
// screen shows the student's picture moving, and the teacher's speaker
// recording holds the student's tone.
#include "tests/tools/host/liveview/LiveViewE2eSupport.h"

#include <cmath>

#include "platform/WavFile.h"
#include "platform/ui/Image.h"
#include "tests/avkit/client/e2e/ToneFrequency.h"

namespace hostliveviewlessone2etest {

namespace fs = std::filesystem;
using hoste2e::until;

constexpr const char* kStudentPhone = "13800000001";
constexpr uint64_t kStudentTinyId = 1100001;
constexpr const char* kTeacherUid = "200001";
constexpr const char* kTeacherPhone = "13800000002";
constexpr uint64_t kTeacherTinyId = 1200001;
constexpr double kStudentTone = 440;
constexpr double kTeacherTone = 1250;

// A tone of `seconds` for a microphone.
fs::path writeTone(const fs::path& path, double frequency, int rate, int seconds) {
  std::vector<int16_t> tone(static_cast<size_t>(rate) * seconds);
  for (size_t i = 0; i < tone.size(); ++i) {
    tone[i] = static_cast<int16_t>(8000.0 * std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate));
  }
  EXPECT_TRUE(plat::writeWavFile(path.string(), plat::WavData{rate, 1, tone}));
  return path;
}

// A band across the middle of the screen, where the partner's picture
// fills it (the own one is small, at the top left), in two of the host's
// pictures: the share of its pixels that differ between them, and the
// share of the later one's that are the green of Chromium's fake camera
// (the synthetic camera's stripes hold every colour).
struct Band {
  double moved = 0;
  double green = 0;
};
Band bandOf(const fs::path& a, const fs::path& b) {
  Band band;
  const auto pa = plat::ui::Image::imageWithContentsOfFile(a.string());
  const auto pb = plat::ui::Image::imageWithContentsOfFile(b.string());
  if (!pa || !pb || pa->pixelWidth() != pb->pixelWidth() || pa->pixelHeight() != pb->pixelHeight()) return band;
  const int scale = pa->pixelWidth() / 375;
  size_t moved = 0;
  size_t green = 0;
  size_t all = 0;
  for (int y = 300 * scale; y < 420 * scale; ++y) {
    for (int x = 40 * scale; x < 335 * scale; ++x) {
      const uint32_t u = pa->pixels()[static_cast<size_t>(y) * pa->pixelWidth() + x];
      const uint32_t v = pb->pixels()[static_cast<size_t>(y) * pa->pixelWidth() + x];
      int most = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        most = std::max(most, std::abs(static_cast<int>((u >> shift) & 0xFF) - static_cast<int>((v >> shift) & 0xFF)));
      }
      const int r = (v >> 16) & 0xFF;
      const int g = (v >> 8) & 0xFF;
      const int bl = v & 0xFF;
      moved += most > 24;
      green += g > 90 && g > 2 * r && g > 2 * bl;
      ++all;
    }
  }
  band.moved = static_cast<double>(moved) / static_cast<double>(all);
  band.green = static_cast<double>(green) / static_cast<double>(all);
  return band;
}

TEST(HostLiveViewLessonE2eTest, TwoBrowsersHoldALessonTheTeacherHearsAndSeesTheStudentsPage) {
  hoste2e::SetInFolder run("live-view-lesson");
  ASSERT_NE(run.base, 0) << run.error;
  ASSERT_TRUE(run.set.accountService());
  ASSERT_TRUE(run.set.accountService()->addPhoneAccount(kTeacherUid, "86", kTeacherPhone, ""));
  const fs::path studentFolder = run.folder / "student";
  const fs::path teacherFolder = run.folder / "teacher";
  fs::create_directories(studentFolder);
  fs::create_directories(teacherFolder);
  const fs::path studentTone = writeTone(run.folder / "student-tone.wav", kStudentTone, 48000, 10);
  const fs::path teacherTone = writeTone(run.folder / "teacher-tone.wav", kTeacherTone, 16000, 600);

  hoste2e::HostProcess student;
  hoste2e::HostProcess teacher;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(
      teacher, run.set, teacherFolder, run.base, kTeacherPhone, kTeacherTinyId,
      {"--av-access", "granted", "--camera-rate", "10", "--microphone", teacherTone.string(), "--speaker",
       (run.folder / "teacher-played.wav").string(), "--live-view", "0"}));
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(
      student, run.set, studentFolder, run.base, kStudentPhone, kStudentTinyId,
      {"--av-access", "granted", "--speaker", (run.folder / "student-played.wav").string(), "--live-view", "0"}));
  const auto studentView = liveviewe2e::liveViewAddress(student);
  const auto teacherView = liveviewe2e::liveViewAddress(teacher);
  ASSERT_TRUE(studentView && teacherView);

  // The pages: the student's offers its fake microphone and camera.
  liveviewe2e::Browser studentPage;
  liveviewe2e::Browser teacherPage;
  ASSERT_TRUE(studentPage.start(studentTone.string()));
  ASSERT_TRUE(teacherPage.start());
  ASSERT_EQ(studentPage.command("open " + studentView->url), "ok");
  ASSERT_EQ(teacherPage.command("open " + teacherView->url), "ok");
  ASSERT_EQ(studentPage.command("run document.getElementById('media').click()"), "ok");
  ASSERT_EQ(studentPage.command("wait window.liveView.holds.microphone && window.liveView.holds.camera"), "ok");

  // The call and its answer, as the host lesson test holds one.
  ASSERT_EQ(teacher.command("tap one_v2"), "ok");
  ASSERT_EQ(student.command(std::string("user ") + kTeacherUid), "ok");
  ASSERT_EQ(student.command("tap Call"), "ok");
  std::string tree;
  ASSERT_TRUE(hoste2e::treeShows(teacher, "ChatViewController", &tree)) << tree.substr(0, 3000);
  std::string tapped;
  until([&] {
    tapped = teacher.command("tap answer");
    return tapped != "error: \"answer\" takes no touches yet";
  });
  ASSERT_EQ(tapped, "ok");
  ASSERT_TRUE(until([&] { return hoste2e::requestsTo(run.set, "/liveapi//singlelive/record/agreeInvite") == 1; }));

  // The student's camera runs in the lesson: the page sends its pictures
  // and its microphone's sound; the teacher's page plays the lesson.
  EXPECT_EQ(studentPage.command("wait window.liveView.camera.width > 0 && window.liveView.cameraSent > 10 && "
                                "window.liveView.microphoneSent > 100"),
            "ok");
  EXPECT_EQ(teacherPage.command("wait window.liveView.sounds > 100"), "ok");

  // The teacher's screen shows the student's page's picture (the fake
  // camera's green), moving from one picture of the screen to the next.
  const fs::path teacherShots = teacherFolder / "shots";
  int attempt = 0;
  std::optional<fs::path> last;
  Band band;
  EXPECT_TRUE(until([&] {
    const std::string name = "lesson-" + std::to_string(attempt++);
    if (teacher.command("snapshot " + name) != "ok") return false;
    const auto now = liveviewe2e::pictureNamed(teacherShots, name);
    if (!now) return false;
    if (last) band = bandOf(*last, *now);
    last = now;
    return band.green > 0.5 && band.moved > 0.005;
  })) << "green " << band.green << ", moved " << band.moved;
  // And the teacher's page follows: picture after picture of it.
  EXPECT_EQ(teacherPage.command("wait window.liveView.pictures > 30"), "ok");

  // Some seconds of the lesson's sound, then the student ends it.
  EXPECT_EQ(teacherPage.command("wait window.liveView.sounds > 300"), "ok");
  ASSERT_EQ(student.command("tap Exit2"), "ok");
  ASSERT_EQ(student.command("tap End"), "ok");
  EXPECT_TRUE(until([&] { return hoste2e::requestsTo(run.set, "/liveapi//singlelive/record/stop") >= 1; }));
  ASSERT_EQ(student.command("quit"), "ok");
  ASSERT_EQ(teacher.command("quit"), "ok");
  EXPECT_EQ(student.waitForExit(), 0);
  EXPECT_EQ(teacher.waitForExit(), 0);

  // The teacher's speaker played the student's page's tone; the student's
  // the teacher's.
  const auto heard = plat::readWavFile((run.folder / "teacher-played.wav").string());
  ASSERT_TRUE(heard.has_value());
  EXPECT_NEAR(tonefrequency::StrongestFrequency(*heard), kStudentTone, 25);
  const auto studentHeard = plat::readWavFile((run.folder / "student-played.wav").string());
  ASSERT_TRUE(studentHeard.has_value());
  EXPECT_NEAR(tonefrequency::StrongestFrequency(*studentHeard), kTeacherTone, 25);
  if (const char* keep = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    std::error_code ec;
    fs::create_directories(fs::path(keep) / "live-view-lesson", ec);
    fs::copy(teacherShots, fs::path(keep) / "live-view-lesson", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  }
}

}  // namespace hostliveviewlessone2etest
