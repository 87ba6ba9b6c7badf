// A one-to-one lesson between two hosts beside the test's own local server
// set: the seeded student and the seeded teacher sign in by phone, each
// host with its own data folder, the camera and recording allowed, a
// synthetic camera and a microphone that hears its own tone. The student
// calls from the teacher's user page, the teacher answers in the lesson
// screen, both enter the invited AV room, the student ends the lesson from
// the room's close button: one stop, the finish page and the teacher's
// card; their sound crosses the clean loopback on plain stream frames, and
// at the end each speaker recording holds the other side's tone. The
// whiteboard between the two hosts is not played here.
#include "tests/tools/host/HostE2eSupport.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <regex>
#include <thread>
#include <vector>

#include "app/money/MoneyMgr.h"
#include "platform/WavFile.h"
#include "platform/ui/Image.h"
#include "testnet/appserver/LessonService.h"
#include "testnet/appserver/MoneyLedger.h"
#include "testnet/avserver/AvServer.h"
#include "tests/avkit/client/e2e/ToneFrequency.h"

namespace hosttwohostslessone2etest {

namespace fs = std::filesystem;
using hoste2e::treeShows;
using hoste2e::until;

struct Side {
  const char* uid;
  const char* phone;
  uint64_t tinyId;
  double tone;
  const char* name;
};
constexpr Side kStudent{"100001", "13800000001", 1100001, 440.0, "student"};
constexpr Side kTeacher{"200001", "13800000002", 1200001, 1250.0, "teacher"};
constexpr uint64_t kAdminTinyId = 1900001;
constexpr double kToneToleranceHz = 25.0;
constexpr int32_t kToneRate = 16000;
constexpr const char* kFindTab = "one_v2";
// How long a drag on the board has to send its stroke before the test
// draws it again.
constexpr std::chrono::seconds kDragAgain{6};

// The requests of the set to `path`, in order.
std::vector<testnet::RecordedRequest> requests(host::LocalServerSet& set, const std::string& path) {
  std::vector<testnet::RecordedRequest> found;
  for (const auto& r : set.appServer().recordedRequests()) {
    if (r.path == path) found.push_back(r);
  }
  return found;
}

std::string field(const testnet::RecordedRequest& r, const std::string& name) { return r.field(name).value_or(""); }

// The room of the last invitation the teacher was sent.
std::string lastRoom(host::LocalServerSet& set) {
  const auto history = set.imServer().c2cHistory(kAdminTinyId, kTeacher.tinyId);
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

std::vector<uint64_t> membersOf(host::LocalServerSet& set, const std::string& room) {
  std::vector<uint64_t> found;
  if (room.empty()) return found;
  for (const auto& m : set.avServer().members(static_cast<uint32_t>(std::stoul(room)))) found.push_back(m.uin);
  return found;
}

bool holds(const std::vector<uint64_t>& ids, uint64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// A ten-minute tone of the side's frequency for its microphone.
fs::path writeTone(const fs::path& folder, const Side& side) {
  std::vector<int16_t> tone(static_cast<size_t>(kToneRate) * 600);
  for (size_t i = 0; i < tone.size(); ++i) {
    tone[i] = static_cast<int16_t>(8000.0 * std::sin(2 * M_PI * side.tone * static_cast<double>(i) / kToneRate));
  }
  const fs::path path = folder / (std::string(side.name) + "-tone.wav");
  EXPECT_TRUE(plat::writeWavFile(path.string(), plat::WavData{kToneRate, 1, tone}));
  return path;
}

// The group sends of `account`, accepted, whose bytes hold `text`.
size_t groupSendsHolding(host::LocalServerSet& set, uint64_t account, const std::string& text) {
  size_t n = 0;
  for (const auto& m : set.imServer().sentMessages()) {
    if (m.account == std::to_string(account) && !m.groupId.empty() && m.accepted &&
        m.serverMsg.find(text) != std::string::npos) {
      ++n;
    }
  }
  return n;
}

// Whether an accepted group send of `account` carries a whiteboard stroke
// frame whose id begins with `idPrefix`: marker 1100, a length, type 100
// (little-endian int32s), then the id.
bool sentStrokeFrame(host::LocalServerSet& set, uint64_t account, const std::string& idPrefix) {
  const std::string marker("\x4c\x04\x00\x00", 4);
  const std::string stroke("\x64\x00\x00\x00", 4);
  for (const auto& m : set.imServer().sentMessages()) {
    if (m.account != std::to_string(account) || m.groupId.empty() || !m.accepted) continue;
    if (m.serverMsg.find("WhiteBoard") == std::string::npos) continue;
    for (size_t at = m.serverMsg.find(marker); at != std::string::npos; at = m.serverMsg.find(marker, at + 1)) {
      if (m.serverMsg.compare(at + 8, 4, stroke) == 0 && m.serverMsg.compare(at + 12, idPrefix.size(), idPrefix) == 0) {
        return true;
      }
    }
  }
  return false;
}

// The width of the host's window in points, from its tree's first line.
double windowWidth(const std::string& tree) {
  std::smatch found;
  const std::string first = tree.substr(0, tree.find('\n'));
  if (!std::regex_search(first, found, std::regex("\\{\\{[0-9.]+, [0-9.]+\\}, \\{([0-9.]+), [0-9.]+\\}\\}"))) return 0;
  return std::stod(found[1].str());
}

// Whether the host's picture `name` is white (FFFFFF) at each point of
// `at` and not at `offStroke`, a point of the board the stroke misses.
bool whiteAlong(const fs::path& shots, const std::string& name, double points,
                const std::vector<std::pair<double, double>>& at, std::pair<double, double> offStroke,
                std::string* why) {
  for (const auto& entry : fs::directory_iterator(shots)) {
    if (entry.path().filename().string().find(name + ".png") == std::string::npos) continue;
    auto picture = plat::ui::Image::imageWithContentsOfFile(entry.path().string());
    if (!picture || points <= 0) return false;
    const double scale = picture->pixelWidth() / points;
    for (const auto& [x, y] : at) {
      const auto c = picture->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
      if (c.red < 0.98 || c.green < 0.98 || c.blue < 0.98) {
        *why = "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(c.red) + " " +
               std::to_string(c.green) + " " + std::to_string(c.blue);
        return false;
      }
    }
    const auto off = picture->pixelAt(static_cast<int>(offStroke.first * scale), static_cast<int>(offStroke.second * scale));
    if (off.red > 0.98 && off.green > 0.98 && off.blue > 0.98) {
      *why = "the board is white off the stroke";
      return false;
    }
    return true;
  }
  *why = "no picture " + name;
  return false;
}

// Whether the navigation bar of the host's picture `name` looks as on every
// page: the title's white letters on the title bar's dark ground, along the
// bar's middle (20 points of status bar, then 44 of bar).
bool titleOnDarkBar(const fs::path& shots, const std::string& name, double points, std::string* why) {
  constexpr double kBarMiddle = 42;
  for (const auto& entry : fs::directory_iterator(shots)) {
    if (entry.path().filename().string().find(name + ".png") == std::string::npos) continue;
    auto picture = plat::ui::Image::imageWithContentsOfFile(entry.path().string());
    if (!picture || points <= 0) return false;
    const double scale = picture->pixelWidth() / points;
    auto lightness = [&](double x) {
      const auto c = picture->pixelAt(static_cast<int>(x * scale), static_cast<int>(kBarMiddle * scale));
      return (c.red + c.green + c.blue) / 3;
    };
    int white = 0;
    int dark = 0;
    for (double x = points / 2 - 60; x < points / 2 + 60; x += 0.5) {
      white += lightness(x) > 0.9;
      dark += lightness(x) < 0.5;
    }
    if (white == 0 || dark == 0 || lightness(4) >= 0.5) {
      *why = "title row: " + std::to_string(white) + " white, " + std::to_string(dark) + " dark; beside it " +
             std::to_string(lightness(4));
      return false;
    }
    return true;
  }
  *why = "no picture " + name;
  return false;
}

// Whether the host's picture `name` shows the teacher's card: its light
// ground near its left edge, mid-screen, and the dim backdrop beside it.
bool showsTheCard(const fs::path& shots, const std::string& name, double points, std::string* why) {
  for (const auto& entry : fs::directory_iterator(shots)) {
    if (entry.path().filename().string().find(name + ".png") == std::string::npos) continue;
    auto picture = plat::ui::Image::imageWithContentsOfFile(entry.path().string());
    if (!picture || points <= 0) return false;
    const double scale = picture->pixelWidth() / points;
    const double middle = picture->pixelHeight() / scale / 2;
    auto lightness = [&](double x) {
      const auto c = picture->pixelAt(static_cast<int>(x * scale), static_cast<int>(middle * scale));
      return (c.red + c.green + c.blue) / 3;
    };
    const double card = lightness(points / 2 - 125);  // the card is 270 points wide
    const double backdrop = lightness(4);
    if (card < 0.9 || backdrop > 0.6 || backdrop < 0.2) {
      *why = "card " + std::to_string(card) + ", backdrop " + std::to_string(backdrop);
      return false;
    }
    return true;
  }
  *why = "no picture " + name;
  return false;
}

// What the AV room server relayed of `sender`'s media: the sound (media
// type, byte 4 of the media, not camera video, 2 to 4) sent to the room's
// other member as plain stream frames 0x18, and every reliable-UDP frame
// of its (data, acknowledgements, data-in, requests, resends). On the
// clean loopback the local set keeps a lesson on plain stream frames.
struct Relayed {
  size_t plainSound = 0;
  size_t reliable = 0;
};
Relayed relayedFrom(host::LocalServerSet& set, uint64_t sender) {
  Relayed r;
  for (const testnet::AvFrameRecord& f : set.avServer().frames()) {
    if (f.uin != sender || f.kind != 0x02) continue;
    const uint16_t base = f.subCmd & 0xFF;
    if ((f.subCmd >> 8) <= 1 && base >= testnet::kAvUdtData && base <= 0xAA) ++r.reliable;
    if (f.direction != testnet::AvDirection::ToClient || f.subCmd != testnet::kAvStreamDown) continue;
    const std::optional<std::string> media = testnet::streamMedia(f);
    if (media && media->size() > 4 && ((*media)[4] < 2 || (*media)[4] > 4)) ++r.plainSound;
  }
  return r;
}

void reportBugs(host::LocalServerSet& set) {
  for (const auto& r : set.appServer().recordedRequests()) {
    if (r.path == "/liveapi/base/bug/gather") ADD_FAILURE() << "bug report: " << field(r, "text");
  }
}

TEST(HostTwoHostsLessonE2eTest, TheStudentCallsTheTeacherTheyHearEachOtherAndTheStudentEndsTheLesson) {
  hoste2e::SetInFolder run("two-hosts-lesson");
  ASSERT_NE(run.base, 0) << run.error;
  ASSERT_TRUE(run.set.accountService());
  ASSERT_TRUE(run.set.accountService()->addPhoneAccount(kTeacher.uid, "86", kTeacher.phone, ""));

  hoste2e::HostProcess student;
  hoste2e::HostProcess teacher;
  auto start = [&](hoste2e::HostProcess& host, const Side& side) {
    const fs::path data = run.folder / side.name;
    hoste2e::skipIntroduction(data);
    return host.start({TAVOLEN_PROGRAM, "--data", data.string(), "--server-set", "local", "--port-base",
                       std::to_string(run.base), "--snapshot", (run.folder / (std::string(side.name) + "-shots")).string(),
                       "--av-access", "granted", "--camera-rate", "10", "--microphone",
                       writeTone(run.folder, side).string(), "--speaker",
                       (run.folder / (std::string(side.name) + "-played.wav")).string()});
  };
  ASSERT_TRUE(start(student, kStudent));
  ASSERT_TRUE(start(teacher, kTeacher));
  ASSERT_NO_FATAL_FAILURE(hoste2e::signInByPhone(teacher, run.set, kTeacher.phone, kTeacher.tinyId));
  ASSERT_NO_FATAL_FAILURE(hoste2e::signInByPhone(student, run.set, kStudent.phone, kStudent.tinyId));
  // Each IM sign-in has ended once its first message sync comes.
  for (const Side* side : {&kStudent, &kTeacher}) {
    ASSERT_TRUE(until([&] {
      for (const auto& sync : run.set.imServer().syncRequests()) {
        if (sync.account == std::to_string(side->tinyId)) return true;
      }
      return false;
    })) << side->name;
  }

  // 1. The call from the teacher's user page.
  ASSERT_EQ(teacher.command(std::string("tap ") + kFindTab), "ok");
  ASSERT_EQ(student.command(std::string("user ") + kTeacher.uid), "ok");
  ASSERT_EQ(student.command("tap Call"), "ok");
  std::string room;
  ASSERT_TRUE(until([&] { return !(room = lastRoom(run.set)).empty(); })) << "the invitation's notice";
  EXPECT_GE(hoste2e::requestsTo(run.set, "/liveapi/account/info/getOnlineStatusForSinglelive"), 1u);
  EXPECT_GE(hoste2e::requestsTo(run.set, "/liveapi/bank/account/getBalance"), 1u);
  const auto invites = requests(run.set, "/liveapi//singlelive/record/invite");
  ASSERT_EQ(invites.size(), 1u);
  EXPECT_EQ(field(invites[0], "teacher_uid"), kTeacher.uid);
  EXPECT_EQ(field(invites[0], "student_uid"), kStudent.uid);

  // 2. The teacher's lesson screen and the answer, which takes touches
  // from the teacher's first camera picture on: one tap, once it does (the
  // host waits for that 20 s at a time).
  std::string tree;
  ASSERT_TRUE(treeShows(teacher, "ChatViewController", &tree)) << tree.substr(0, 3000);
  std::string tapped;
  until([&] {
    tapped = teacher.command("tap answer");
    return tapped != "error: \"answer\" takes no touches yet";
  });
  EXPECT_EQ(tapped, "ok");
  const bool agreed =
      until([&] { return hoste2e::requestsTo(run.set, "/liveapi//singlelive/record/agreeInvite") == 1; });
  if (!agreed) {
    teacher.command("snapshot teacher-answer");
    reportBugs(run.set);
  }
  ASSERT_TRUE(agreed) << hoste2e::dumpOf(teacher.command("tree")).substr(0, 6000);
  const bool bothIn = until([&] {
    const auto ids = membersOf(run.set, room);
    return holds(ids, kStudent.tinyId) && holds(ids, kTeacher.tinyId);
  });
  if (!bothIn) reportBugs(run.set);
  ASSERT_TRUE(bothIn) << "room " << room;
  std::string recordId;
  std::string groupId;
  ASSERT_TRUE(until([&] {
    for (const auto& r : requests(run.set, "/liveapi/singlelive/record/update")) {
      if (!field(r, "im_room_id").empty() && !field(r, "record_id").empty()) {
        recordId = field(r, "record_id");
        groupId = field(r, "im_room_id");
      }
    }
    return !recordId.empty();
  })) << "the record binds the lesson group";
  // The access point keeps that group with both parties, and the teacher's
  // "gid" notice (sent by the local server from the administrative account)
  // told the student its id.
  const auto group = run.set.imServer().group(groupId);
  ASSERT_TRUE(group.has_value()) << groupId;
  std::vector<uint64_t> groupMembers;
  for (const auto& m : group->members) groupMembers.push_back(m.tinyId);
  EXPECT_TRUE(holds(groupMembers, kStudent.tinyId) && holds(groupMembers, kTeacher.tinyId)) << groupId;
  EXPECT_TRUE(until([&] {
    for (const auto& text : run.set.imServer().c2cHistory(kAdminTinyId, kStudent.tinyId)) {
      if (text.find("gid") != std::string::npos && text.find(groupId) != std::string::npos) return true;
    }
    return false;
  })) << "the group id delivered to the student";
  EXPECT_TRUE(until([&] {
    for (const auto& r : requests(run.set, "/liveapi/singlelive/record/v2/report")) {
      if (field(r, "record_id") == recordId) return true;
    }
    return false;
  })) << "the student's minute report";
  // Some seconds of each other's sound: a hundred sound packets relayed
  // each way as plain stream frames, none over reliable UDP.
  for (const Side* side : {&kStudent, &kTeacher}) {
    EXPECT_TRUE(until([&] { return relayedFrom(run.set, side->tinyId).plainSound >= 100; })) << side->name << "'s sound";
    EXPECT_EQ(relayedFrom(run.set, side->tinyId).reliable, 0u) << side->name << ": reliable UDP on a clean loopback";
  }

  // 3. The whiteboard: the student opens it, the teacher's board follows
  // without answering, the teacher's stroke reaches the student's board.
  ASSERT_EQ(hoste2e::dumpOf(teacher.command("tree")).find("WBDrawView"), std::string::npos) << "no board before";
  ASSERT_EQ(student.command("tap Sketchpad_0122"), "ok") << hoste2e::dumpOf(student.command("tree"));
  EXPECT_TRUE(until([&] { return groupSendsHolding(run.set, kStudent.tinyId, "plant") >= 1; })) << "the student's signal";
  const bool boardOpen = treeShows(teacher, "WBDrawView", &tree);
  if (!boardOpen) {
    for (const auto& m : run.set.imServer().sentMessages()) {
      ADD_FAILURE() << "sent by " << m.account << " to " << m.groupId << m.toTinyId << " accepted " << m.accepted;
    }
  }
  ASSERT_TRUE(boardOpen) << tree.substr(0, 6000);
  EXPECT_EQ(groupSendsHolding(run.set, kTeacher.tinyId, "plant"), 0u) << "the teacher's board answers no signal";
  const double points = windowWidth(tree);
  ASSERT_GT(points, 0) << tree.substr(0, 200);
  // The board may still be coming in when its view shows in the tree: a
  // drag it did not take yet is drawn again along the same line, a few
  // seconds later, until its frame goes out.
  std::chrono::steady_clock::time_point dragged;
  const bool stroked = until([&] {
    if (std::chrono::steady_clock::now() - dragged > kDragAgain) {
      EXPECT_EQ(teacher.command("drag 80 300 280 300"), "ok");
      dragged = std::chrono::steady_clock::now();
    }
    return sentStrokeFrame(run.set, kTeacher.tinyId, std::string(kTeacher.uid) + "-");
  });
  ASSERT_TRUE(stroked) << "the teacher's stroke frame";
  const fs::path studentShots = run.folder / "student-shots";
  std::string why;
  int attempt = 0;
  EXPECT_TRUE(until([&] {
    const std::string name = "lesson-board-" + std::to_string(attempt++);
    if (student.command("snapshot " + name) != "ok") return false;
    return whiteAlong(studentShots, name, points, {{120, 300}, {180, 300}, {240, 300}}, {180, 340}, &why);
  })) << why;

  // The lesson stayed plain to its end (the latest frames the server
  // keeps).
  for (const Side* side : {&kStudent, &kTeacher}) {
    const Relayed late = relayedFrom(run.set, side->tinyId);
    EXPECT_GT(late.plainSound, 0u) << side->name;
    EXPECT_EQ(late.reliable, 0u) << side->name;
  }

  // 4. The student ends the lesson.
  testnet::MoneyLedger ledger(run.set.appServer().store());
  const int64_t heldBefore = ledger.balance(kStudent.uid).available;
  auto teachersConfigLoads = [&] {
    size_t n = 0;
    for (const auto& r : requests(run.set, "/liveapi/v3/discovery/getConfig")) n += field(r, "login_uid") == kTeacher.uid;
    return n;
  };
  const size_t configLoadsBefore = teachersConfigLoads();
  ASSERT_EQ(student.command("tap Exit2"), "ok") << hoste2e::dumpOf(student.command("tree"));
  ASSERT_EQ(student.command("tap End"), "ok");
  ASSERT_TRUE(until([&] { return hoste2e::requestsTo(run.set, "/liveapi//singlelive/record/stop") >= 1; }));
  // The request is recorded as it comes, the record's end once it is answered.
  std::optional<testnet::LessonService::LessonEnd> end;
  ASSERT_TRUE(until([&] { return (end = run.set.lessonService()->endOf(recordId)).has_value(); })) << recordId;
  EXPECT_GE(end->duration, 1);
  EXPECT_EQ(ledger.balance(kStudent.uid).available, heldBefore - (end->totalPrice - end->unpayPrice))
      << "the fee moved once";
  EXPECT_TRUE(treeShows(student, "AVPairfinshViewController", &tree)) << tree.substr(0, 3000);
  // The finish page shows the record's minutes and its fee in coins (the
  // coin word is the host's language's).
  EXPECT_NE(tree.find("text=\"" + std::to_string(end->duration) + " min\""), std::string::npos) << tree.substr(0, 3000);
  EXPECT_NE(tree.find("text=\"" + MoneyMgr::stringConverseMoneyFenToYuan(static_cast<double>(end->totalPrice)) + "coin"),
            std::string::npos)
      << tree.substr(0, 3000);
  EXPECT_TRUE(treeShows(teacher, "teacherAvfinsh", &tree)) << tree.substr(0, 3000);
  EXPECT_TRUE(until([&] {
    for (const auto& text : run.set.imServer().c2cHistory(kAdminTinyId, kTeacher.tinyId)) {
      if (text.find("205") != std::string::npos) return true;
    }
    return false;
  })) << "the end notice for the teacher";
  EXPECT_TRUE(until([&] { return membersOf(run.set, room).empty(); })) << "the room empties";
  EXPECT_TRUE(until([&] { return teachersConfigLoads() > configLoadsBefore; })) << "the teacher's find tab reloads";
  EXPECT_TRUE(until([&] {
    for (const auto& text : run.set.imServer().c2cHistory(kStudent.tinyId, kTeacher.tinyId)) {
      if (text.find("5502") != std::string::npos) return true;
    }
    return false;
  })) << "the student's learning time for the teacher";
  EXPECT_EQ(hoste2e::requestsTo(run.set, "/liveapi//singlelive/record/stop"), 1u);
  ASSERT_EQ(student.command("snapshot lesson-finished"), "ok");
  // The teacher's lesson screen goes; the card shows over the screen below.
  EXPECT_TRUE(until([&] {
    const std::string dump = hoste2e::dumpOf(teacher.command("tree"));
    return dump.find("top screen ChatViewController") == std::string::npos &&
           dump.find("teacherAvfinsh") != std::string::npos;
  })) << hoste2e::dumpOf(teacher.command("tree")).substr(0, 3000);
  ASSERT_EQ(teacher.command("snapshot lesson-card"), "ok");
  EXPECT_TRUE(showsTheCard(run.folder / "teacher-shots", "lesson-card", points, &why)) << why;
  // The finish page's bar as every page's, its white title readable.
  EXPECT_TRUE(titleOnDarkBar(studentShots, "lesson-finished", points, &why)) << why;

  // 5. The sound.
  ASSERT_EQ(student.command("quit"), "ok");
  ASSERT_EQ(teacher.command("quit"), "ok");
  EXPECT_EQ(student.waitForExit(), 0);
  EXPECT_EQ(teacher.waitForExit(), 0);
  run.set.stop();
  for (const auto& [side, other] : {std::pair{&kStudent, &kTeacher}, std::pair{&kTeacher, &kStudent}}) {
    const auto played = plat::readWavFile((run.folder / (std::string(side->name) + "-played.wav")).string());
    ASSERT_TRUE(played.has_value()) << side->name;
    EXPECT_NEAR(tonefrequency::StrongestFrequency(*played), other->tone, kToneToleranceHz) << side->name;
  }
  if (const char* keep = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    std::error_code ec;
    for (const char* shots : {"student-shots", "teacher-shots"}) {
      fs::create_directories(fs::path(keep) / "two-hosts-lesson" / shots, ec);
      fs::copy(run.folder / shots, fs::path(keep) / "two-hosts-lesson" / shots,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
  }
}

}  // namespace hosttwohostslessone2etest
