// A walk through every screen a person reaches, beside the test's own
// local server set: a QQ sign-in up to the new outside account's nickname
// editor, Register and its user agreement, then the seeded student signs
// in by the README's steps (the agreement from the sign-in too); the walk
// visits each tab and what it opens (the publish menu and its recorder,
// the people you may like, the user's own posts on both tabs, the find
// tab's course cards below the fold, a search with a result, whose post of
// a teacher followed offers no follow, the live classes, the notices, the
// group chat's advert page), every screen the host's "screen" command
// knows (with the wallet's bill details, its recharge and the wallet after
// it, the teacher form's teaching tags and the form after them, a learning
// record's class, its lesson evaluation page and its Edit mode), a chat, a
// teacher's page on top and pulled up to its sticky bar on both tabs, the
// notes, the live list on both tabs, a course booked from it, cancelled in
// the reservations and booked again, a live room until its first minute
// report is charged, with a gift and a chat line, the live list after it,
// the wallet after them with the class's bill and the gift's, and the bill
// details of each, the room entered again, an ended course's playback with
// its whiteboard, the wallet after it (the class's bill of the minutes the
// server counted, each once) and its red packets, a rename in the profile
// editor and a lesson's waiting room; then a second start on the
// signed-in data folder with the new name, a sign-out and a second
// sign-in to Home, its tab lit. Once each stands still (no screen coming or
// going, the HTTP requests answered) it is looked at (the host's "look")
// and pictured, and checked as a person would see it: the picture is more
// than one colour, the look's findings (HostPictureChecks.h: texts, text
// views' and web pages' too, out of the window, over one another but for
// the pairs below, faint, covered or cut, the bar's title and items not
// drawn, no way back, a tab bar over a screen pushed without it, a row
// being edited without its mark, bundle pictures missing or flat,
// placeholders, blurred or squashed pictures, messages past their time,
// dialogs), and what the stop expects a person to see (and not to see). A
// finding that may still change while the screen's loads are unanswered (a
// picture on its way) is looked at again until they are; every other is
// judged from the first standing look. The walk prints what it visited and
// what it found on each.
#include "tests/tools/host/HostE2eSupport.h"
#include "tests/app/core/ResourcePictureChecks.h"
#include "tests/tools/host/HostPictureChecks.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>

#include "platform/ui/Image.h"
#include "testnet/appserver/LiveCourseService.h"
#include "testnet/appserver/MoneyLedger.h"
#include "testnet/appserver/MoneyService.h"
#include "testnet/localcontent/LocalContent.h"

namespace hostscreenwalke2etest {

namespace fs = std::filesystem;

constexpr const char* kStudentPhone = "13800000001";
constexpr const char* kStudentUid = "100001";
constexpr uint64_t kStudentTinyId = 1100001;

// A screen of the walk: how it is opened, the screen on top once it is
// (and, when given, a text that shows once it is filled, in sight or
// behind a dialog's shade, a trailing "*" for any text that starts so; or a
// view of that kind in its tree), how it is left for the screen it was
// opened from, and the rows a person must see on it.
struct Stop {
  const char* name;
  std::vector<std::string> open;
  const char* screen;
  const char* shows;
  std::vector<std::string> leave;
  const char* back;
  const char* holds = nullptr;
  std::vector<hostpictures::Row> expect = {};
  // The live class goes on talking: a line of its talk comes into the
  // room's chat while it stands.
  bool talks = false;
  // Rows known only once the walk is there (what the server charged by
  // then), beside `expect`.
  std::function<std::vector<hostpictures::Row>()> expectThen = {};
};

// Texts that lie over one another on purpose, by screen: each pair names
// the screen's rule that places one over the other.
const std::vector<hostpictures::AllowedOverlap> kAllowedOverlaps = {
    {"AVPairfinshViewController", "@Mia Chen", "Share the lesson and earn coins together",
     "the bubble's text starts with blanks as wide as the orange nickname laid over them"},
};

bool showsText(const Json::Value& look, const std::string& text) {
  const bool prefix = !text.empty() && text.back() == '*';
  const std::string wanted = prefix ? text.substr(0, text.size() - 1) : text;
  const auto matches = [&](const Json::Value& t) {
    const std::string shown = t["text"].asString();
    return prefix ? shown.rfind(wanted, 0) == 0 : shown == wanted;
  };
  for (const Json::Value& t : look["texts"]) {
    if (matches(t)) return true;
  }
  for (const Json::Value& t : look["unseen"]) {
    if (t["why"].asString() == "behind" && matches(t)) return true;
  }
  return false;
}

// The live course the walk enters, its title, its price a minute (the
// room's "6 coins a minute") and the piece of its picture's address; its
// teacher, his name and the piece of his picture's address.
constexpr const char* kRoomCourse = "300004";
constexpr const char* kRoomTitle = "Live now: everyday English";
constexpr int64_t kRoomMinuteFen = 600;
constexpr const char* kRoomPicture = "local/course/300003";
constexpr const char* kRoomTeacher = "Oliver Hayes";
constexpr const char* kRoomTeacherPicture = "local/avatar/200003";
constexpr const char* kMinuteReport = "/liveapi/v3/multilive/record/studentReport";
constexpr const char* kOwnLine = "Hello from the walk";
// The student's nickname after the walk's rename (the editor keeps it
// without blanks).
constexpr const char* kNewName = "MiaChenRivera";

// What the local content's live classes go on saying while they are live:
// the lines of the "talk" of their chat rooms in the seed, none when they
// say nothing more than their history.
std::vector<std::string> classTalk() {
  const auto text = plat::FileManager::contentsOfFile(testnet::LocalContent::defaultFolder() + "/seed/im.json");
  const Json::Value im = text ? plat::json::parse(*text).value_or(Json::Value()) : Json::Value();
  std::vector<std::string> lines;
  for (const Json::Value& room : im["chat_rooms"]) {
    for (const Json::Value& line : room["talk"]["lines"]) lines.push_back(line["text"]["text"].asString());
  }
  return lines;
}

// Whether a room's chat shows one of the lines in sight, as it shows a line
// of another: "@", the sender's name, a blank, the line.
bool showsLineOf(const Json::Value& look, const std::vector<std::string>& lines) {
  for (const Json::Value& t : look["texts"]) {
    const std::string shown = t["text"].asString();
    for (const std::string& line : lines) {
      if (shown.size() > line.size() + 2 && shown[0] == '@' &&
          shown.compare(shown.size() - line.size() - 1, std::string::npos, " " + line) == 0) {
        return true;
      }
    }
  }
  return false;
}

class HostScreenWalkE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A walk of some sixty screens: more than one test's usual limit on a
    // loaded machine.
    hoste2e::setTestLimit(kWalkLimit);
    ASSERT_NE(base_, 0) << run_.error;
    hoste2e::skipIntroduction(folder_ / "data");
    ASSERT_TRUE(startHost());
  }
  fs::path shots() const { return folder_ / "shots"; }
  // The program on the walk's data folder; its pictures go on in the same
  // folder. The camera and the microphone allowed, as a user who takes
  // lessons answered once.
  bool startHost() {
    host_ = std::make_unique<hoste2e::HostProcess>();
    return host_->start({TAVOLEN_PROGRAM, "--data", (folder_ / "data").string(), "--server-set", "local",
                         "--port-base", std::to_string(base_), "--snapshot", shots().string(), "--av-access",
                         "granted"});
  }
  hoste2e::HostProcess& host() { return *host_; }

  // A look at the window; the picture names it says were asked for and
  // found none are kept for the screen being visited.
  Json::Value look() {
    const std::string answer = host().command("look");
    if (answer.rfind("look ", 0) != 0) return Json::Value();
    Json::Value seen = plat::json::parse(answer.substr(5)).value_or(Json::Value());
    for (const Json::Value& name : seen["missing"]) missing_.push_back(name.asString());
    return seen;
  }
  // Until `screen` is on top, the screens stand still, the HTTP requests
  // are answered and it shows `text` (or its tree holds `kind`), within the
  // test's overall limit; the look that found it so in `standing`.
  bool standing(const std::string& screen, const char* text = nullptr, const char* kind = nullptr,
                Json::Value* standing = nullptr) {
    Json::Value seen;
    std::string tree;
    // (A recorded class opens its whiteboard when its recording reaches
    // that moment: the tree, a longer answer, is read every 20th look.)
    int looks = 0;
    Json::Value shown;  // the last look answered, for the failure
    const bool stands = hoste2e::until([&] {
      seen = look();
      if (!seen.isNull()) shown = seen;
      const int i = looks++;
      if (seen["screen"].asString() != screen || !seen["settled"].asBool()) return false;
      if (seen["unanswered"].asUInt64() > 0) return false;
      if (text && !showsText(seen, text)) return false;
      if (kind && (i % 20 != 0 || (tree = hoste2e::dumpOf(host().command("tree"))).find(kind) == std::string::npos)) {
        return false;
      }
      return true;
    });
    if (standing) *standing = seen;
    if (stands) return true;
    ADD_FAILURE() << screen << (text ? std::string(" showing \"") + text + "\"" : std::string())
                  << (kind ? std::string(" holding ") + kind : std::string()) << " does not stand on top: "
                  << plat::json::write(shown).substr(0, 3000);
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
  // middle of a text in sight (a segment's title, which names no view;
  // "tapon TEXT|ROW" the one beside the text ROW), "stand SCREEN" waits for the screen to stand,
  // "scrollto TEXT" scrolls until the text is in sight (a list that grows
  // as it loads), "tapuntil SCREEN TEXT" taps the text until the screen
  // is on top (entries still rising let a tap through), "reported
  // COURSE" waits for the server to answer a minute report of the live
  // course and sees the viewer's bill of the class hold one minute at
  // least and at most one a report, "gone SCREEN" waits until the screen
  // has left every stack, "typecode PHONE" types the SMS code the server
  // recorded for the phone's sign-in, "tablit PICTURE" sees the tab bar
  // light that tab's button alone, "restart" quits the program and its
  // local servers and starts them again on their folders.
  bool run(const std::string& command) {
    const auto argument = [&](const char* prefix) -> std::optional<std::string> {
      const std::string p = prefix;
      if (command.rfind(p, 0) != 0) return std::nullopt;
      return command.substr(p.size());
    };
    if (const auto asked = argument("tapon ")) {
      // "TEXT|ROW": the one beside ROW (their rectangles share some height).
      const size_t bar = asked->find('|');
      const std::string text = asked->substr(0, bar);
      const std::string row = bar == std::string::npos ? std::string() : asked->substr(bar + 1);
      std::optional<hostpictures::Box> at;
      hoste2e::until([&] {
        const Json::Value seen = look();
        for (const Json::Value& t : seen["texts"]) {
          if (t["text"].asString() != text) continue;
          const hostpictures::Box box = hostpictures::boxOf(t["rect"]);
          const auto besideIt = [&](const Json::Value& o) {
            const hostpictures::Box b = hostpictures::boxOf(o["rect"]);
            return o["text"].asString() == row && b.maxY() > box.y && b.y < box.maxY();
          };
          const bool beside = row.empty() || std::any_of(seen["texts"].begin(), seen["texts"].end(), besideIt);
          if (beside) at = box;
        }
        return at.has_value();
      });
      EXPECT_TRUE(at) << "\"" << *asked << "\" is not in sight";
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
          scrolled = host().command("scroll " + *text);
          return scrolled == "ok" || scrolled.empty();
        });
        if (scrolled != "ok") break;
        answer = host().command("wait " + *text);
      }
      EXPECT_EQ(answer, "ok") << command;
      return answer == "ok";
    }
    if (const auto rest = argument("tapuntil ")) {
      const std::string screen = rest->substr(0, rest->find(' '));
      const std::string text = rest->substr(screen.size() + 1);
      for (int attempt = 0; attempt < 3; ++attempt) {
        if (host().command("tap " + text) != "ok") break;
        std::string tree;
        if (hoste2e::treeShows(host(), "top screen " + screen + "\n", &tree)) return true;
      }
      ADD_FAILURE() << command;
      return false;
    }
    if (const auto course = argument("reported ")) {
      // A report is answered once the ledger moved its minute; a report
      // within the minute counted last (an entry again, a return from the
      // wallet) pays nothing more, so the bill holds a minute at most for
      // each report and at least the first.
      const bool answered = hoste2e::until([&] { return minutesReported(*course) > 0; });
      EXPECT_TRUE(answered) << "no minute report of " << *course << " was answered";
      if (!answered) return false;
      const size_t reports = minutesReported(*course);
      const int64_t minutes = minutesCharged(*course);
      const bool charged = minutes >= 1 && minutes <= static_cast<int64_t>(reports);
      EXPECT_TRUE(charged) << reports << " minute reports of " << *course << " answered; " << minutes
                           << " minutes in the viewer's bill of it";
      return charged;
    }
    if (const auto screen = argument("gone ")) {
      // Until the screen has left every stack.
      std::string tree;
      const bool gone = hoste2e::treeLacks(host(), "screen " + *screen + "\n", &tree);
      EXPECT_TRUE(gone) << *screen << " does not leave";
      return gone;
    }
    if (const auto phone = argument("typecode ")) {
      // The SMS code the server recorded for the phone's sign-in.
      const std::string code = set_.accountService()->lastAuthCode("login", "86", *phone).value_or("");
      EXPECT_FALSE(code.empty()) << "no code for " << *phone;
      return !code.empty() && run("type " + code);
    }
    if (const auto selected = argument("tablit ")) {
      // The tab bar lights the one tab: its button alone selected, showing
      // its selected picture.
      const std::string tree = hoste2e::dumpOf(host().command("tree"));
      std::vector<std::string> lit;
      std::istringstream lines(tree);
      for (std::string line; std::getline(lines, line);) {
        if (line.find("BQTabbarButton ") == std::string::npos) continue;
        if (line.size() >= 9 && line.compare(line.size() - 9, 9, " selected") == 0) lit.push_back(line);
      }
      const bool one = lit.size() == 1 && lit.front().find("image=\"" + *selected + "\"") != std::string::npos;
      EXPECT_TRUE(one) << "the lit tab buttons: " << lit.size() << (lit.empty() ? "" : ": " + lit.front());
      return one;
    }
    if (command == "restart") {
      // As a person's next run: the program and the local servers quit
      // and start again, on their folders and ports.
      EXPECT_EQ(host().command("quit"), "ok");
      const int exit = host().waitForExit();
      EXPECT_EQ(exit, 0) << "the first run's exit";
      set_.stop();
      std::string error;
      const bool servers = set_.start((folder_ / "servers").string(), &error);
      EXPECT_TRUE(servers) << error;
      return exit == 0 && servers && startHost();
    }
    const std::string answer = host().command(command);
    EXPECT_EQ(answer, "ok") << command;
    return answer == "ok";
  }
  // The minute reports of the live course the server answered: the
  // minutes the viewer watched.
  size_t minutesReported(const std::string& course) {
    size_t n = 0;
    for (const auto& r : set_.appServer().recordedRequests()) {
      n += r.path == kMinuteReport && r.field("course_id") == course && r.status == 200 ? 1 : 0;
    }
    return n;
  }
  // The minutes the viewer's bill of the live course holds.
  int64_t minutesCharged(const std::string& course) {
    const auto bill = set_.moneyService()->ledger().billOfReference(
        testnet::LiveCourseService::lessonBillReference(course, kStudentUid));
    return bill ? -(*bill)["amount"].asInt64() / kRoomMinuteFen : 0;
  }
  // What those minutes cost, as the wallet shows an expense.
  std::string minutesCoins(const std::string& course) {
    return "-" + std::to_string(minutesCharged(course) * kRoomMinuteFen / 100) + "coins";
  }

  // Runs the commands in order up to the first that fails (what follows
  // it would wait in vain).
  bool runAll(const std::vector<std::string>& commands) {
    for (const std::string& c : commands) {
      if (!run(c)) return false;
    }
    return true;
  }

  // Visits one screen: opens it, waits for it to stand, judges it from
  // that first standing look (looking again only while a finding may still
  // change as loads come), pictures it and records what it finds; then
  // leaves it.
  void visit(const Stop& stop) {
    // A screen that did not open is not left (its way back would lead
    // elsewhere).
    Json::Value first;
    const bool opened = runAll(stop.open) && standing(stop.screen, stop.shows, stop.holds, &first);
    std::vector<std::string> found;
    const auto note = [&](const std::string& f) {
      if (std::find(found.begin(), found.end(), f) == found.end()) found.push_back(f);
    };
    Json::Value last = first;
    if (opened) {
      std::vector<hostpictures::Finding> firstFindings = hostpictures::lookFindingsOf(first, kAllowedOverlaps);
      // All but the pictures' loads stand from this first look.
      for (const auto& f : firstFindings) {
        if (!f.ofLoad) note(f.text);
      }
      for (const std::string& f : hostpictures::rowFindings(first, stop.expect)) note(f);
      if (stop.expectThen) {
        for (const std::string& f : hostpictures::rowFindings(first, stop.expectThen())) note(f);
      }
      if (stop.talks) {
        // A line of the class comes while a person stays: at once, or at
        // the class's next turn.
        bool heard = showsLineOf(first, talk_);
        if (!heard && !talk_.empty()) {
          hoste2e::until([&] {
            const Json::Value seen = look();
            heard = showsLineOf(seen, talk_);
            return heard || seen.isNull();
          });
        }
        if (!heard) {
          note(talk_.empty() ? "no line of the class comes into the chat: the class says nothing more"
                             : "no line of the class's talk comes into the chat");
        }
      }
      // What still arrives (a post's large picture after its thumbnail, on
      // a loaded machine) is looked at again until nothing of it is on its
      // way, then judged from that look.
      const auto stillChanging = [](const std::vector<hostpictures::Finding>& fs) {
        return std::any_of(fs.begin(), fs.end(), [](const hostpictures::Finding& f) { return f.mayChange; });
      };
      std::vector<hostpictures::Finding> lastFindings = firstFindings;
      if (stillChanging(lastFindings)) {
        hoste2e::until([&] {
          last = look();
          lastFindings = hostpictures::lookFindingsOf(last, kAllowedOverlaps);
          return !stillChanging(lastFindings) || last.isNull();
        });
        // (No answer: the first look's findings stand.)
        if (last.isNull()) lastFindings = firstFindings;
      }
      for (const auto& f : lastFindings) {
        if (f.ofLoad) note(f.text);
      }
    } else {
      found.push_back("it did not open and stand");
    }
    char number[8];
    std::snprintf(number, sizeof number, "%02d", static_cast<int>(visited_.size()));
    const std::string name = std::string("walk-") + number + "-" + stop.name;
    run("snapshot " + name);
    // Beside the picture, what the look saw (kept with a failed walk's folder).
    plat::FileManager::writeAtomically((shots() / (name + ".look.json")).string(), plat::json::write(first), nullptr,
                                       0644, plat::WriteDurability::leaveInCache);
    if (last != first) {
      plat::FileManager::writeAtomically((shots() / (name + ".last-look.json")).string(), plat::json::write(last),
                                         nullptr, 0644, plat::WriteDurability::leaveInCache);
    }
    for (const std::string& gone : missing_) found.push_back("the picture \"" + gone + "\" was asked for and is missing");
    missing_.clear();
    const auto shot = picture(name);
    if (!shot) {
      found.push_back("no picture was written");
    } else if (resourcepictures::isOneFlatColour(*shot)) {
      found.push_back("the picture is one colour");
    }
    visited_.push_back({name, first["screen"].asString(), first["texts"].size(), first["pictures"].size(), found});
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
  static constexpr std::chrono::seconds kWalkLimit{420};
  hoste2e::SetInFolder run_{"walk-e2e"};
  const fs::path& folder_ = run_.folder;
  host::LocalServerSet& set_ = run_.set;
  const uint16_t& base_ = run_.base;
  std::unique_ptr<hoste2e::HostProcess> host_;
  const std::vector<std::string> talk_ = classTalk();
  std::vector<Visited> visited_;
  std::vector<std::string> missing_;  // names that found no picture, since the last visit
};

TEST_F(HostScreenWalkE2eTest, EveryScreenAPersonReachesIsWhole) {
  // The README's sign-in, looking at its two screens, Register and the
  // user agreement from both on the way: the agreement's heading is read
  // where the page starts, clear of the bar.
  const std::vector<hostpictures::Row> agreementHeading = {{{"Tavolen user agreement"}}};
  visit({"sign-in-choice", {}, "LoginMainViewController", "Choose how to sign in", {}, nullptr});
  // QQ: the host's outside account is new here, so its registration ends
  // in the nickname editor; its back arrow (a tinted picture, at the
  // bar's left) leads to the choice again.
  visit({"outside-sign-in", {"tap QQ"}, "NicknameViewController", "Your nickname", {"tapat 14 42"},
         "LoginMainViewController"});
  visit({"register", {"tap Register"}, "RegisterViewController", "Send", {}, nullptr});
  visit({"agreement-from-register", {"tap 注册即代表同意用户协议"}, "LicenseAgreeMentViewController",
         "1. About this agreement", {"tap return", "stand RegisterViewController", "tap return"},
         "LoginMainViewController", nullptr, agreementHeading});
  visit({"phone-sign-in", {"tap Phone"}, "LoginViewController", "Region", {}, nullptr});
  visit({"agreement-from-sign-in", {"tap Signing in means you accept the user agreement"},
         "LicenseAgreeMentViewController", "1. About this agreement", {"tap return"}, "LoginViewController", nullptr,
         agreementHeading});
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
  const char* liveList = "BQLiveListViewController";
  const char* room = "WatchLiveViewController";
  const std::string ownLine = std::string("@Mia Chen ") + kOwnLine;
  const std::vector<std::string> leaveRoom = {"drag 350 45 350 45", "tapbutton Leave"};
  // The first line of the class's bill in the wallet.
  const std::string roomBill = "《" + std::string(kRoomTitle) + "》";
  // Pulled up until the page's segment bar sticks under the navigation bar.
  constexpr const char* kToTheStickyBar = "drag 200 550 200 150";
  // A list pulled down until it loads again.
  constexpr const char* kPullList = "drag 187 250 187 550";
  const std::vector<Stop> stops = {
      // The home tab, its publish menu and the recorder it opens, the
      // people you may like, and the signed-in user's own posts.
      {"home-tab", {}, home, "Daniel Brooks", {}, nullptr},
      {"publish-menu", {"tap release_z"}, home, "Moments", {}, nullptr},
      {"recorder", {"tapuntil KCVViewController text"}, "KCVViewController", "Tap for a photo, hold for a video",
       {"tap close5.png"}, home},
      {"you-may-like", {"scrollto Find people you may like", "tap Find people you may like"},
       "BQDynamicListViewController", "You may like", back, home},
      {"own-posts-all", {"tap Mia Chen"}, "BQMyDynamicListViewController", "Mine", {}, nullptr},
      {"own-posts-mine", {"tapon Mine"}, "BQMyDynamicListViewController", "Ordered my coffee in English today!", back,
       home},
      // The find tab, a search with a result (Daniel, whom the user
      // follows: his post offers no follow), its live classes and its
      // course cards below the fold.
      {"find-tab", {"tap one_v2"}, find, "Daniel Brooks", {}, nullptr},
      {"search", {"tap found_search", "type Daniel", "return"}, "searchViewController", "Users", {"tap Cancel"}, find,
       nullptr, {{{"Daniel Brooks"}, nullptr, "follow2"}}},
      {"live-classes", {"tap Live classes"}, "BQDynamicListViewController", "Live now: everyday English", back, find},
      {"find-tab-courses", {"scrollto Recommended courses", "drag 200 550 200 100"}, find, "Small talk that works",
       {}, nullptr},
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
      // The form's teaching tags and the form after them, whose last row
      // shows.
      {"teaching-tags", {"screen become-teacher", "stand BQBecomeTeacherViewController", "tap Teaching direction"},
       "MyMainTagsViewController", "Speaking", back, "BQBecomeTeacherViewController"},
      {"become-teacher-after-tags", {}, "BQBecomeTeacherViewController", "Verified profile", back, me},
      {"verification", {"screen verification"}, "VOauthViewController", "Institution", back, me},
      {"album", {"screen album"}, "PhotoViewController", nullptr, back, me},
      {"teacher-album", {"screen album 200001"}, "PhotoViewController", nullptr, back, me},
      {"super-students", {"screen superstudents 200001"}, "SuperStudentViewController", "Oliver Hayes", back, me},
      {"learning", {"screen learning"}, "MyCourseViewController", "Daniel Brooks", back, me},
      {"learning-class", {"screen learning", "stand MyCourseViewController", "tapon Lesson",
                          "tap Conversation starters"},
       "BQLiveEndViewController", "Class finished", {"tap return", "stand MyCourseViewController", "tap return"}, me},
      {"lesson-evaluation", {"screen learning", "stand MyCourseViewController", "tap Evaluate"},
       "AVPairfinshViewController", "How was your lesson with Oliver Hayes?",
       {"tap return", "stand MyCourseViewController", "tap return"}, me},
      {"learning-edit", {"screen learning", "stand MyCourseViewController", "tap Edit"}, "MyCourseViewController",
       "Cancel", {"tap Cancel", "stand MyCourseViewController", "tap return"}, me},
      {"reservations", {"screen reservations"}, "MyReservationViewController", "Small talk that works", back, me},
      // A chat, a teacher's page (on top, then pulled up to its sticky
      // segment bar on both tabs), the notes.
      {"chat", {"chat 200001"}, "BQChatViewController", nullptr, back, me},
      {"teacher-page", {"user 200001"}, me, "Senior teacher", {}, nullptr},
      {"teacher-posts-sticky", {kToTheStickyBar}, me, "Five phrases that make small talk easy. Which one do you use most?",
       {}, nullptr},
      {"teacher-profile-sticky", {"tapon Profile", kToTheStickyBar}, me, "Good at", back, me},
      {"notes", {"notes"}, "LearningNoteViewController", "Conversation starters", back, me},
      // The live list, which no screen opens, on both tabs, and from it a
      // live room: its price a minute and its first minute report (sent
      // at the join) charged, a gift and a chat line in it, the list after
      // it, the wallet after them (the class's minutes and the gift, the
      // teacher's row) and each one's bill details, the room entered
      // again (its class goes on talking); an ended course's playback
      // with its whiteboard, and a lesson's waiting room.
      {"live-list", {"screen live-list"}, liveList, "Live now: everyday English", {}, nullptr},
      {"live-list-coming", {"tapon 未开始"}, liveList, "IELTS speaking, part two", {}, nullptr},
      // A course to come booked by its button, in the reservations; there
      // cancelled (the "Unbook" beside its price); booked again from the
      // list once it is pulled.
      {"reservation-from-list", {"tapbutton 预约", "stand BQLiveListViewController", "screen reservations"},
       "MyReservationViewController", "IELTS speaking, part two", {}, nullptr, nullptr,
       {{{"IELTS speaking, part two"}}, {{"10 coins", "Unbook"}}}},
      {"reservation-cancelled", {"tapon Unbook|10 coins"},
       "MyReservationViewController", "Reserve", back, liveList, nullptr, {{{"10 coins", "Reserve"}}}},
      {"reservation-again", {kPullList, "stand BQLiveListViewController", "tapbutton 预约",
                             "stand BQLiveListViewController", "screen reservations"},
       "MyReservationViewController", "IELTS speaking, part two", back, liveList, nullptr,
       {{{"10 coins", "Unbook"}}}},
      {"live-list-after-reservations", {"tapon 直播中"}, liveList, "Live now: everyday English", {}, nullptr},
      {"live-room", {"course " + std::string(kRoomCourse), "reported " + std::string(kRoomCourse)}, room,
       "You are watching：*", {}, nullptr, nullptr, {{{"You are watching：Live now: everyday English，6 coins a minute"}}}},
      // The keyboard goes with a tap on a chat line; the exit button is
      // tapped where it is drawn.
      {"live-room-gift-and-chat",
       {"tapbutton wallet", "focus", std::string("type ") + kOwnLine, "return", "tapon " + ownLine},
       room, ownLine.c_str(), {"tapbutton Exit2", "tapbutton Leave"}, liveList},
      {"live-list-after-room", {}, liveList, "Live now: everyday English", {}, nullptr},
      {"wallet-after-gift", {"screen wallet"}, wallet, "Balance", back, liveList, nullptr,
       {{{"Gift", "-80coins"}, kRoomTeacherPicture}}, false,
       [&] { return std::vector<hostpictures::Row>{{{roomBill, minutesCoins(kRoomCourse)}, kRoomPicture}}; }},
      {"gift-bill-details", {"screen wallet", "stand MoneyViewController", "tap -80coins"}, "MoneyBillViewController",
       "Transaction details", {"tap return", "stand MoneyViewController", "tap return"}, liveList, nullptr,
       {{{kRoomTeacher, "-80coins"}}}},
      // The class's bill: its kind line names the class, its amount is the
      // minutes', each minute a course fee of the teacher.
      {"class-bill-details", {"screen wallet", "stand MoneyViewController", "tap " + roomBill},
       "MoneyBillViewController", "Transaction details", {"tap return", "stand MoneyViewController", "tap return"},
       liveList, nullptr,
       {{{"Spent on", "Live class《" + std::string(kRoomTitle) + "》"}},
        {{kRoomTeacher, "-" + std::to_string(kRoomMinuteFen / 100) + "coins"}},
        {{"Live lesson fee", "-" + std::to_string(kRoomMinuteFen / 100) + "coins"}}},
       false, [&] { return std::vector<hostpictures::Row>{{{minutesCoins(kRoomCourse)}}}; }},
      {"live-room-again", {"course " + std::string(kRoomCourse)}, room, "You are watching：*", leaveRoom, liveList, nullptr, {}, true},
      {"playback-whiteboard", {"course 300005"}, "LivePlaybackViewController", nullptr,
       {"tapbutton Exit2", "tapbutton Leave"}, "BQLiveListViewController", "WBDrawView {{0, 0}"},
      // The wallet after the room entered again: the class's bill holds
      // the minutes the server counted, each once.
      {"wallet-after-room-again", {"screen wallet"}, wallet, "Balance", back, liveList, nullptr, {}, false,
       [&] { return std::vector<hostpictures::Row>{{{roomBill, minutesCoins(kRoomCourse)}, kRoomPicture}}; }},
      // The wallet's red packets, each the bill of a notice of the list.
      {"wallet-red-packets", {"screen wallet", "stand MoneyViewController", "scrollto Added to your red packets"},
       wallet, "Added to your red packets", back, liveList, nullptr,
       {{{"Red envelope", "-12.99coins"}}, {{"Added to your red packets", "-12.99coins"}}}},
      // A rename in the profile editor: its nickname editor, and the
      // editor after it with the new name.
      {"rename", {"screen profile-editor", "stand EditProfileViewController", "tap Nickname",
                  "stand SingleEditViewController", "focus", "type  Rivera"},
       "SingleEditViewController", nullptr, {"tap Done"}, "EditProfileViewController"},
      {"profile-editor-renamed", {}, "EditProfileViewController", kNewName, back, liveList},
      {"waiting-room", {"call 200001"}, "ChatViewController", "Waiting to connect...", {}, nullptr},
      // A second start on the signed-in data folder: Home, signed in, with
      // the new name on her card (the "me" tab opens), no question in
      // front.
      {"second-start", {"restart"}, home, kNewName, {}, nullptr},
      {"second-start-me", {"tap center_v2"}, me, "My learning notes", {}, nullptr},
      // Signed out from the settings and in again: the tab bar shows Home
      // and lights its button.
      {"sign-out", {"screen settings", "stand SettingViewController", "tap Logout", "tap Exit"},
       "LoginMainViewController", "Choose how to sign in", {}, nullptr},
      {"second-sign-in", {"gone SettingViewController", "tap Phone", "stand LoginViewController", "tap Send",
                          "wait The code was sent", "tap SMS code", std::string("typecode ") + kStudentPhone, "tap Sign in",
                          "stand " + std::string(home), "tablit live2_v2"},
       home, "Hot", {}, nullptr},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.name);
    visit(stop);
  }
  run("quit");
  EXPECT_EQ(host().waitForExit(), 0);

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
