// A walk through every screen a person reaches, beside the test's own
// local server set: Register, then the seeded student signs in by the
// README's steps; the walk visits each tab and what it opens (the publish
// menu and its recorder, the people you may like, the user's own posts on
// both tabs, a search with a result, the live classes, the notices, the
// group chat's advert page), every screen the host's "screen" command
// knows (with the wallet's bill details, its recharge and the wallet
// after it, a learning record's class), a chat, a teacher's page on top
// and pulled up to its sticky bar on both tabs, the notes, the live list,
// a live room, an ended course's playback with its whiteboard and a
// lesson's waiting room. Once each stands still it is pictured and looked
// at (the host's "look"), and checked as a person would see it: the
// picture is more than one colour, and the look's findings
// (HostPictureChecks.h: texts out of the window, over one another but for
// the pairs below, faint, covered or cut, the bar's title and items not
// drawn, bundle pictures missing or flat, placeholders, blurred or
// squashed pictures, messages past their time). The walk prints what it
// visited and what it found on each.
#include "tests/tools/host/HostE2eSupport.h"
#include "tests/app/core/ResourcePictureChecks.h"
#include "tests/tools/host/HostPictureChecks.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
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
const std::vector<hostpictures::AllowedOverlap> kAllowedOverlaps = {};

bool showsText(const Json::Value& look, const std::string& text) {
  for (const Json::Value& t : look["texts"]) {
    if (t["text"].asString() == text) return true;
  }
  return false;
}

// How long a standing screen's look may keep finding something before it
// is judged.
constexpr std::chrono::seconds kSettleLimit{10};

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
  bool standing(const std::string& screen, const char* text = nullptr, const char* kind = nullptr) {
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
    if (stands) return true;
    ADD_FAILURE() << screen << (text ? std::string(" showing \"") + text + "\"" : std::string())
                  << (kind ? std::string(" holding ") + kind : std::string()) << " does not stand on top: "
                  << plat::json::write(seen).substr(0, 3000);
    return false;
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
  // A command of the host, or one of the walk's own: "tapon TEXT" taps the
  // middle of a text in sight (a segment's title, which names no view), "stand SCREEN" waits for the screen to stand,
  // "scrollto TEXT" scrolls until the text is in sight (a list that grows
  // as it loads), "tapuntil SCREEN TEXT" taps the text until the screen
  // is on top (entries still rising let a tap through).
  bool run(const std::string& command) {
    const auto argument = [&](const char* prefix) -> std::optional<std::string> {
      const std::string p = prefix;
      if (command.rfind(p, 0) != 0) return std::nullopt;
      return command.substr(p.size());
    };
    if (const auto text = argument("tapon ")) {
      std::optional<hostpictures::Box> at;
      hoste2e::until([&] {
        const Json::Value seen = look();
        for (const Json::Value& t : seen["texts"]) {
          if (t["text"].asString() == *text) at = hostpictures::boxOf(t["rect"]);
        }
        return at.has_value();
      });
      EXPECT_TRUE(at) << "\"" << *text << "\" is not in sight";
      if (!at) return false;
      return run("tapat " + std::to_string(at->x + at->w / 2) + " " + std::to_string(at->y + at->h / 2));
    }
    if (const auto screen = argument("stand ")) return standing(*screen);
    if (const auto text = argument("scrollto ")) {
      // Once the list holds it, then until a scroll leaves it in sight.
      std::string answer;
      for (int attempt = 0; attempt < 5 && answer != "ok"; ++attempt) {
        std::string scrolled;
        hoste2e::until([&] {
          scrolled = tavolen_.command("scroll " + *text);
          return scrolled == "ok" || scrolled.empty();
        });
        if (scrolled != "ok") break;
        answer = tavolen_.command("wait " + *text);
      }
      EXPECT_EQ(answer, "ok") << command;
      return answer == "ok";
    }
    if (const auto rest = argument("tapuntil ")) {
      const std::string screen = rest->substr(0, rest->find(' '));
      const std::string text = rest->substr(screen.size() + 1);
      for (int attempt = 0; attempt < 3; ++attempt) {
        if (tavolen_.command("tap " + text) != "ok") break;
        std::string tree;
        if (hoste2e::treeShows(tavolen_, "top screen " + screen + "\n", &tree)) return true;
      }
      ADD_FAILURE() << command;
      return false;
    }
    const std::string answer = tavolen_.command(command);
    EXPECT_EQ(answer, "ok") << command;
    return answer == "ok";
  }
  // Runs the commands in order up to the first that fails (what follows
  // it would wait in vain).
  bool runAll(const std::vector<std::string>& commands) {
    for (const std::string& c : commands) {
      if (!run(c)) return false;
    }
    return true;
  }

  // Visits one screen: opens it, waits for it to stand, pictures it, looks
  // and records what it finds; then leaves it.
  void visit(const Stop& stop) {
    // A screen that did not open is not left (its way back would lead
    // elsewhere).
    const bool opened = runAll(stop.open) && standing(stop.screen, stop.shows, stop.holds);
    // What still arrives once the screen stands (a post's large picture
    // after its thumbnail, on a loaded machine) is given a few seconds: a
    // screen is judged once its look finds nothing, or after them.
    const auto settled = std::chrono::steady_clock::now() + kSettleLimit;
    while (opened && !hostpictures::lookFindings(look(), kAllowedOverlaps).empty() &&
           std::chrono::steady_clock::now() < settled) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    char number[8];
    std::snprintf(number, sizeof number, "%02d", static_cast<int>(visited_.size()));
    const std::string name = std::string("walk-") + number + "-" + stop.name;
    run("snapshot " + name);
    const Json::Value seen = look();
    // Beside the picture, what the look saw (kept with a failed walk's folder).
    plat::FileManager::writeAtomically((shots() / (name + ".look.json")).string(), plat::json::write(seen), nullptr,
                                       0644, plat::WriteDurability::leaveInCache);
    std::vector<std::string> found = hostpictures::lookFindings(seen, kAllowedOverlaps);
    for (const std::string& gone : missing_) found.push_back("the picture \"" + gone + "\" was asked for and is missing");
    missing_.clear();
    const auto shot = picture(name);
    if (!shot) {
      found.push_back("no picture was written");
    } else if (resourcepictures::isOneFlatColour(*shot)) {
      found.push_back("the picture is one colour");
    }
    visited_.push_back({name, seen["screen"].asString(), seen["texts"].size(), seen["pictures"].size(), found});
    if (opened && runAll(stop.leave) && stop.back) standing(stop.back);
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
  // The README's sign-in, looking at its two screens and Register on the way.
  visit({"sign-in-choice", {}, "LoginMainViewController", "Choose how to sign in", {}, nullptr});
  visit({"register", {"tap Register"}, "RegisterViewController", "Send", {"tap return"}, "LoginMainViewController"});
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
  const char* home = "BQHomeAndHotViewController";
  const char* find = "FindteacherViewController";
  const char* messages = "BQRecentMsgViewController";
  const char* wallet = "MoneyViewController";
  constexpr const char* kAdvert = "Summer speaking camp: two weeks of conversation by the sea";
  // Pulled up until the page's segment bar sticks under the navigation bar.
  constexpr const char* kToTheStickyBar = "drag 200 550 200 150";
  const std::vector<Stop> stops = {
      // The home tab, its publish menu and the recorder it opens, the
      // people you may like, and the signed-in user's own posts.
      {"home-tab", {}, home, "Daniel Brooks", {}, nullptr},
      {"publish-menu", {"tap release_z"}, home, "Moments", {}, nullptr},
      {"recorder", {"tapuntil KCVViewController text"}, "KCVViewController", "According to the video recording",
       {"tap close5.png"}, home},
      {"you-may-like", {"scrollto Find people you may like", "tap Find people you may like"},
       "BQDynamicListViewController", "You may like", back, home},
      {"own-posts-all", {"tap Mia Chen"}, "BQMyDynamicListViewController", "Mine", {}, nullptr},
      {"own-posts-mine", {"tapon Mine"}, "BQMyDynamicListViewController", "Ordered my coffee in English today!", back,
       home},
      // The find tab, a search with a result, and its live classes.
      {"find-tab", {"tap one_v2"}, find, "Daniel Brooks", {}, nullptr},
      {"search", {"tap found_search", "type Daniel", "return"}, "searchViewController", "Users", {"tap Cancel"}, find},
      {"live-classes", {"tap Live classes"}, "BQDynamicListViewController", "Live now: everyday English", back, find},
      // The messages tab, its notices, and the advert of the group chat.
      {"messages-tab", {"tap news_v2"}, messages, "Speaking Club", {}, nullptr},
      {"notices", {"tap notice3"}, "BQNotiFicationListViewController", "Added to your red packets", back, messages},
      {"advert-page", {"groupchat @TGS#2000011", "wait " + std::string(kAdvert), "tap " + std::string(kAdvert)},
       "WebViewController", "Summer speaking camp", {"tap return", "stand BQChatViewController", "tap return"},
       messages},
      {"me-tab", {"tap center_v2"}, me, "My learning notes", {}, nullptr},
      // Every screen the host's "screen" command names, from the "me" tab;
      // beside the wallet its bill details, the recharge and the wallet
      // after it; beside the learning record a class it lists.
      {"wallet", {"screen wallet"}, wallet, "Balance", back, me},
      {"bill-details", {"screen wallet", "scrollto 《Conversation starters》", "tap 《Conversation starters》"},
       "MoneyBillViewController", "Transaction details", back, wallet},
      {"recharge", {"tapbutton Recharge"}, "InAPPPurchaseViewController", "300 coins",
       {"tap 60 coins", "wait Buy", "tap Buy", "wait Purchase complete", "tap OK", "tap Done"}, wallet},
      {"wallet-after-recharge", {}, wallet, "+60coins", back, me},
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
      {"learning-class", {"screen learning", "stand MyCourseViewController", "tapon Lesson",
                          "tap Conversation starters"},
       "BQLiveEndViewController", "Class finished", {"tap return", "stand MyCourseViewController", "tap return"}, me},
      {"reservations", {"screen reservations"}, "MyReservationViewController", "Small talk that works", back, me},
      // A chat, a teacher's page (on top, then pulled up to its sticky
      // segment bar on both tabs), the notes.
      {"chat", {"chat 200001"}, "BQChatViewController", nullptr, back, me},
      {"teacher-page", {"user 200001"}, me, "Senior teacher", {}, nullptr},
      {"teacher-posts-sticky", {kToTheStickyBar}, me, "Five phrases that make small talk easy. Which one do you use most?",
       {}, nullptr},
      {"teacher-profile-sticky", {"tapon Profile", kToTheStickyBar}, me, "Good at", back, me},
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
