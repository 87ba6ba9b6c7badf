// A walk through every screen a person reaches, beside the test's own
// local server set: the seeded student signs in by the README's steps,
// then the walk visits each tab, every screen the host's "screen" command
// knows, a chat, a teacher's page, the notes, the live list, a live room,
// an ended course's playback with its whiteboard and a lesson's waiting
// room. Once each stands still it is pictured and looked at (the host's
// "look"), and checked as a person would see it: the picture is more than
// one colour; no text in sight lies over another (but for the pairs below,
// meant to); no text runs out of the window; every bundle picture shown
// is there and more than one flat colour, unless it is flat on purpose
// (the table the test of the pictures the code names keeps). The walk
// prints what it visited and what it found on each.
#include "tests/tools/host/HostE2eSupport.h"
#include "tests/app/core/ResourcePictureChecks.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>

#include "platform/ui/Image.h"

namespace hostscreenwalke2etest {

namespace fs = std::filesystem;

constexpr const char* kStudentPhone = "13800000001";
constexpr uint64_t kStudentTinyId = 1100001;

// A screen of the walk: how it is opened, the screen on top once it is
// (and, when given, a text in sight once it is filled, or a view of that
// kind in its tree), and how it is left for the screen it was opened from.
struct Stop {
  const char* name;
  std::vector<std::string> open;
  const char* screen;
  const char* shows;
  std::vector<std::string> leave;
  const char* back;
  const char* holds = nullptr;
};

// Texts that lie over one another on purpose, by screen: each pair names
// the screen's rule that places one over the other.
struct AllowedOverlap {
  const char* screen;
  const char* first;
  const char* second;
  const char* why;
};
const std::vector<AllowedOverlap> kAllowedOverlaps = {};

bool allowed(const std::string& screen, const std::string& a, const std::string& b) {
  for (const AllowedOverlap& o : kAllowedOverlaps) {
    if (screen == o.screen && ((a == o.first && b == o.second) || (a == o.second && b == o.first))) return true;
  }
  return false;
}

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  double maxX() const { return x + w; }
  double maxY() const { return y + h; }
};

Box boxOf(const Json::Value& rect) {
  return {rect[0].asDouble(), rect[1].asDouble(), rect[2].asDouble(), rect[3].asDouble()};
}

Box intersection(const Box& a, const Box& b) {
  const double x = std::max(a.x, b.x);
  const double y = std::max(a.y, b.y);
  return {x, y, std::min(a.maxX(), b.maxX()) - x, std::min(a.maxY(), b.maxY()) - y};
}

std::string describe(const Box& b) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f x %.1f)", b.x, b.y, b.w, b.h);
  return text;
}

// Less than half a point is the rounding of two neighbours' edges.
constexpr double kSlack = 0.5;

// What a look at a screen finds wrong with its texts and pictures.
std::vector<std::string> findingsOf(const Json::Value& look) {
  std::vector<std::string> found;
  const std::string screen = look["screen"].asString();
  const Box window{0, 0, look["window"][0].asDouble(), look["window"][1].asDouble()};
  const Json::Value& texts = look["texts"];
  std::vector<Box> inWindow;
  for (const Json::Value& t : texts) {
    const Box r = boxOf(t["rect"]);
    inWindow.push_back(intersection(r, window));
    if (r.x < -kSlack || r.y < -kSlack || r.maxX() > window.w + kSlack || r.maxY() > window.h + kSlack) {
      found.push_back("\"" + t["text"].asString() + "\" runs out of the window at " + describe(r));
    }
  }
  for (Json::ArrayIndex i = 0; i < texts.size(); ++i) {
    for (Json::ArrayIndex j = i + 1; j < texts.size(); ++j) {
      const Box both = intersection(inWindow[i], inWindow[j]);
      if (both.w <= kSlack || both.h <= kSlack) continue;
      const std::string a = texts[i]["text"].asString();
      const std::string b = texts[j]["text"].asString();
      if (allowed(screen, a, b)) continue;
      found.push_back("\"" + a + "\" " + describe(boxOf(texts[i]["rect"])) + " lies over \"" + b + "\" " +
                      describe(boxOf(texts[j]["rect"])));
    }
  }
  std::set<std::string> names;
  for (const Json::Value& p : look["pictures"]) names.insert(p["name"].asString());
  // Judged as the test of the pictures the code names judges them, with
  // the same table of pictures flat on purpose.
  for (const std::string& name : names) {
    const std::string problem = resourcepictures::pictureProblem(name);
    if (problem == resourcepictures::kNoFile) {
      found.push_back("the picture \"" + name + "\" is missing");
    } else if (!problem.empty()) {
      found.push_back("the picture \"" + name + "\" is one flat colour");
    }
  }
  return found;
}

bool showsText(const Json::Value& look, const std::string& text) {
  for (const Json::Value& t : look["texts"]) {
    if (t["text"].asString() == text) return true;
  }
  return false;
}

class HostScreenWalkE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tavolen-walk-e2e-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::string error;
    base_ = hoste2e::startOnFreePortBase(set_, (folder_ / "servers").string(), &error);
    ASSERT_NE(base_, 0) << error;
    hoste2e::skipIntroduction(folder_ / "data");
    // The camera and the microphone allowed, as a user who takes lessons
    // answered once.
    ASSERT_TRUE(tavolen_.start({TAVOLEN_PROGRAM, "--data", (folder_ / "data").string(), "--server-set", "local",
                                "--port-base", std::to_string(base_), "--snapshot", shots().string(),
                                "--av-access", "granted"}));
  }
  void TearDown() override {
    set_.stop();
    std::error_code ec;
    if (!HasFailure() && !getenv("TAVOLEN_KEEP_E2E")) fs::remove_all(folder_, ec);
  }
  fs::path shots() const { return folder_ / "shots"; }

  // A look at the window; the picture names it says were asked for and
  // found none are kept for the screen being visited.
  Json::Value look() {
    const std::string answer = tavolen_.command("look");
    if (answer.rfind("look ", 0) != 0) return Json::Value();
    Json::Value seen = plat::json::parse(answer.substr(5)).value_or(Json::Value());
    for (const Json::Value& name : seen["missing"]) missing_.push_back(name.asString());
    return seen;
  }
  // Until `screen` is on top, the screens stand still and it shows `text`
  // (or its tree holds `kind`), within the test's overall limit.
  void standing(const std::string& screen, const char* text = nullptr, const char* kind = nullptr) {
    Json::Value seen;
    std::string tree;
    // (A recorded class opens its whiteboard when its recording reaches
    // that moment: the tree, a longer answer, is read every 20th look.)
    int looks = 0;
    const bool stands = hoste2e::until([&] {
      seen = look();
      const int i = looks++;
      if (seen["screen"].asString() != screen || !seen["settled"].asBool()) return false;
      if (text && !showsText(seen, text)) return false;
      if (kind && (i % 20 != 0 || (tree = hoste2e::dumpOf(tavolen_.command("tree"))).find(kind) == std::string::npos)) {
        return false;
      }
      return true;
    });
    if (stands) return;
    ADD_FAILURE() << screen << (text ? std::string(" showing \"") + text + "\"" : std::string())
                  << (kind ? std::string(" holding ") + kind : std::string()) << " does not stand on top: "
                  << plat::json::write(seen).substr(0, 3000);
  }
  // The picture of that name the host wrote.
  plat::ui::Image::Ptr picture(const std::string& name) {
    std::error_code ec;
    for (const auto& file : fs::directory_iterator(shots(), ec)) {
      const std::string n = file.path().filename().string();
      if (n.size() > 4 && n.substr(3) == "-" + name + ".png") {
        return plat::ui::Image::imageWithContentsOfFile(file.path().string());
      }
    }
    return nullptr;
  }
  void run(const std::string& command) { EXPECT_EQ(tavolen_.command(command), "ok") << command; }

  // Visits one screen: opens it, waits for it to stand, pictures it, looks
  // and records what it finds; then leaves it.
  void visit(const Stop& stop) {
    for (const std::string& c : stop.open) run(c);
    standing(stop.screen, stop.shows, stop.holds);
    char number[8];
    std::snprintf(number, sizeof number, "%02d", static_cast<int>(visited_.size()));
    const std::string name = std::string("walk-") + number + "-" + stop.name;
    run("snapshot " + name);
    const Json::Value seen = look();
    std::vector<std::string> found = findingsOf(seen);
    for (const std::string& gone : missing_) found.push_back("the picture \"" + gone + "\" was asked for and is missing");
    missing_.clear();
    const auto shot = picture(name);
    if (!shot) {
      found.push_back("no picture was written");
    } else if (resourcepictures::isOneFlatColour(*shot)) {
      found.push_back("the picture is one colour");
    }
    visited_.push_back({name, seen["screen"].asString(), seen["texts"].size(), seen["pictures"].size(), found});
    for (const std::string& c : stop.leave) run(c);
    if (stop.back) standing(stop.back);
    // What the screen left asked for belongs to it.
    look();
    for (const std::string& gone : missing_) {
      visited_.back().found.push_back("the picture \"" + gone + "\" was asked for and is missing");
    }
    missing_.clear();
  }

  struct Visited {
    std::string name;
    std::string screen;
    Json::ArrayIndex texts;
    Json::ArrayIndex pictures;
    std::vector<std::string> found;
  };
  fs::path folder_;
  host::LocalServerSet set_;
  uint16_t base_ = 0;
  hoste2e::HostProcess tavolen_;
  std::vector<Visited> visited_;
  std::vector<std::string> missing_;  // names that found no picture, since the last visit
};

TEST_F(HostScreenWalkE2eTest, EveryScreenAPersonReachesIsWhole) {
  // The README's sign-in, looking at its two screens on the way.
  visit({"sign-in-choice", {}, "LoginMainViewController", "Choose how to sign in", {}, nullptr});
  visit({"phone-sign-in", {"tap Phone"}, "LoginViewController", "Region", {}, nullptr});
  run("tap Phone number");
  run(std::string("type ") + kStudentPhone);
  run("tap Send");
  run("wait The code was sent");
  const std::string code = set_.accountService()->lastAuthCode("login", "86", kStudentPhone).value_or("");
  ASSERT_FALSE(code.empty());
  run("tap SMS code");
  run("type " + code);
  run("tap Sign in");
  ASSERT_FALSE(HasFailure());
  // Signed in to IM too before the screens that chat and call.
  bool imSignedIn = false;
  hoste2e::until([&] {
    look();
    imSignedIn = set_.imServer().issuedExchange(kStudentTinyId).has_value();
    return imSignedIn;
  });
  ASSERT_TRUE(imSignedIn);

  const char* me = "MyViewController";
  const std::vector<std::string> back = {"tap return"};
  const std::vector<Stop> stops = {
      // The tabs.
      {"home-tab", {}, "BQHomeAndHotViewController", "Daniel Brooks", {}, nullptr},
      {"find-tab", {"tap one_v2"}, "FindteacherViewController", "Daniel Brooks", {}, nullptr},
      {"messages-tab", {"tap news_v2"}, "BQRecentMsgViewController", "Speaking Club", {}, nullptr},
      {"me-tab", {"tap center_v2"}, me, "My learning notes", {}, nullptr},
      // Every screen the host's "screen" command names, from the "me" tab.
      {"wallet", {"screen wallet"}, "MoneyViewController", "Balance", back, me},
      {"grade", {"screen grade"}, "LevelViewController", "What a grade brings", back, me},
      {"profile-editor", {"screen profile-editor"}, "EditProfileViewController", "Nickname", back, me},
      {"profile", {"screen profile"}, "MyProfileViewController", "My learning notes", back, me},
      {"settings", {"screen settings"}, "SettingViewController", "Language", back, me},
      {"become-teacher", {"screen become-teacher"}, "BQBecomeTeacherViewController", "Teaching direction", back, me},
      {"verification", {"screen verification"}, "VOauthViewController", "Institution", back, me},
      {"album", {"screen album"}, "PhotoViewController", nullptr, back, me},
      {"teacher-album", {"screen album 200001"}, "PhotoViewController", nullptr, back, me},
      {"super-students", {"screen superstudents 200001"}, "SuperStudentViewController", "Oliver Hayes", back, me},
      {"learning", {"screen learning"}, "MyCourseViewController", "Daniel Brooks", back, me},
      {"reservations", {"screen reservations"}, "MyReservationViewController", "Small talk that works", back, me},
      // A chat, a teacher's page, the notes.
      {"chat", {"chat 200001"}, "BQChatViewController", nullptr, back, me},
      {"teacher-page", {"user 200001"}, me, "Senior teacher", back, me},
      {"notes", {"notes"}, "LearningNoteViewController", "Small talk that works", back, me},
      // The live list, which no screen opens, and from it a live room, an
      // ended course's playback with its whiteboard, and a lesson's
      // waiting room.
      {"live-list", {"screen live-list"}, "BQLiveListViewController", "Live now: everyday English", {}, nullptr},
      {"live-room", {"course 300004"}, "WatchLiveViewController", nullptr, {"drag 350 45 350 45", "tapbutton Leave"},
       "BQLiveListViewController"},
      {"playback-whiteboard", {"course 300005"}, "LivePlaybackViewController", nullptr,
       {"tapbutton Exit2", "tapbutton Leave"}, "BQLiveListViewController", "WBDrawView {{0, 0}"},
      {"waiting-room", {"call 200001"}, "ChatViewController", "Waiting to connect...", {}, nullptr},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.name);
    visit(stop);
  }
  run("quit");
  EXPECT_EQ(tavolen_.waitForExit(), 0);

  // What the walk saw, screen by screen.
  std::ostringstream report;
  for (const Visited& v : visited_) {
    report << "walk: " << v.name << " (" << v.screen << "): " << v.texts << " texts, " << v.pictures
           << " pictures: " << (v.found.empty() ? "whole" : std::to_string(v.found.size()) + " findings") << "\n";
    for (const std::string& f : v.found) report << "walk:   " << f << "\n";
  }
  std::cout << report.str() << std::flush;
  for (const Visited& v : visited_) {
    EXPECT_TRUE(v.found.empty()) << v.name << " (" << v.screen << ")";
  }
  for (const auto& request : set_.appServer().recordedRequests()) {
    EXPECT_TRUE(request.status >= 200 && request.status < 300) << request.path << ": " << request.status;
  }
}

}  // namespace hostscreenwalke2etest
