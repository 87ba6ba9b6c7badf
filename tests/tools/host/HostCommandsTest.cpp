// The host's commands: "chat UID", "groupchat GID" and "notes" push the
// person chat, the group chat and the signed-in user's learning notes on
// the screen in front, as the application's screens open them ("screen"
// the grade page and the profile editor too); a name is found where it is
// in sight.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <streambuf>
#include <sstream>
#include <string>
#include <vector>

#include "app/account/EditProfileViewController.h"
#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/chat/BQChatViewController.h"
#include "app/feed/LearningNoteViewController.h"
#include "app/core/BaseViewController.h"
#include "app/course/BQBecomeTeacherViewController.h"
#include "app/course/LevelViewController.h"
#include "app/course/VOauthViewController.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "app/ui/WebViewController.h"
#include "platform/ui/web/WebView.h"
#include "tests/platform/ui/web/WebTestSupport.h"
#include "tools/host/HostCommands.h"

namespace hostcommandstest {

// Records every write the stream hands down, as one piece each.
class HostCommandsWrites : public std::streambuf {
 public:
  // Hands back a copy made under the lock, so a caller can look through the pieces while another
  // thread goes on writing; a reference would be read after the lock is gone.
  std::vector<std::string> pieces() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pieces_;
  }

 protected:
  // One call makes one piece, so a text and its newline sent by two insertions would show up as
  // two entries. Returning n tells the stream that the whole run was taken; a smaller count would
  // set its bad bit.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard<std::mutex> lock(mutex_);
    pieces_.emplace_back(s, static_cast<size_t>(n));
    return n;
  }
  // With no put area set, a character put alone, such as the newline of std::endl, ends up here
  // and becomes a piece of one character. An eof argument carries no character, so nothing is
  // recorded, and not_eof reports success.
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    std::lock_guard<std::mutex> lock(mutex_);
    pieces_.emplace_back(1, traits_type::to_char_type(c));
    return c;
  }

 private:
  // Guards pieces_, which the test polls while the answer may be written from elsewhere.
  std::mutex mutex_;
  std::vector<std::string> pieces_;
};

TEST(HostCommandsTest, AnAnswerIsWrittenWithItsNewlineInOnePiece) {
  // The kits log to the same output from their threads: an answer written
  // in two pieces can take a log line between its text and its newline.
  HostCommandsWrites writes;
  // Built on the recorder itself, with no buffering between, so the pieces seen are the stream's
  // own calls. It is declared after the recorder and so destroyed before it.
  std::ostream out(&writes);
  // Static, so the stream outlives the test's body, whatever the reading started on it still does
  // when the test returns.
  static std::istringstream in("screen nowhere\n");
  host::HostCommands commands(out);
  commands.startReading(in);
  // Stops at the first piece, not at a complete answer, with 10 s as the limit. If the answer came
  // in two writes, the first piece would lack its newline and the comparison below would fail.
  ASSERT_TRUE(plat::MainLoop::main().runUntil([&] { return !writes.pieces().empty(); }, std::chrono::seconds(10)));
  const std::vector<std::string> pieces = writes.pieces();
  ASSERT_FALSE(pieces.empty());
  EXPECT_EQ(pieces.front(), "error: no screen named \"nowhere\"\n");
}

// A key window showing one plain screen in a navigation controller, the
// screen in front that the commands push on, and the commands; `run`
// answers a command's one line.
struct ScreenInFront {
  // The members below are already built when this body runs, so the window, the front screen and
  // the navigation controller exist. After it, the navigation controller's top is `front`, which
  // is what the tests compare with after a refused command.
  ScreenInFront() {
    window->makeKeyAndVisible();
    window->setRootViewController(nav);
  }
  // Runs before any member is destroyed, so the window lets go of the navigation controller while
  // both are still whole.
  ~ScreenInFront() { window->setRootViewController(nullptr); }
  // The callback writes to a local by reference, so this suits commands that answer before
  // commands.run returns. A command that answers later from the main loop needs an answer variable
  // that lives in the test, as the tap and wait tests have. If no answer came, the result is an
  // empty string.
  std::string run(const std::string& line) {
    std::string answer;
    commands.run(line, [&](const std::string& a) { answer = a; });
    return answer;
  }
  std::shared_ptr<plat::ui::Window> window =
      std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
  // Declared before `nav`, whose initialiser takes it as the root; members are initialised in the
  // order of their declaration, so swapping the two would pass on a pointer not yet set.
  std::shared_ptr<BaseViewController> front = std::make_shared<BaseViewController>();
  std::shared_ptr<plat::ui::NavigationController> nav = plat::ui::NavigationController::withRootViewController(front);
  // Must stay above `commands`, which is given this stream when it is built; in that order the
  // stream also outlives it.
  std::ostringstream out;
  host::HostCommands commands{out};
};

// Runs both commands through the same steps: alone they are refused and the stack is unchanged,
// with an id they push a chat of the right kind.
TEST(HostCommandsTest, ChatAndGroupchatPushTheirChatOnTheScreenInFront) {
  struct Case {
    const char* command;
    const char* id;
    // The exact answer expected when the command is given with nothing after it.
    const char* withoutId;
    bool group;
  };
  const Case cases[] = {{"chat", "200001", "error: no uid", false},
                        {"groupchat", "@TGS#2000011", "error: no group id", true}};
  for (const Case& c : cases) {
    // A new window and stack for each case, so the chat pushed by the first is not on top when the
    // second checks that its refusal opened nothing.
    ScreenInFront screen;
    EXPECT_EQ(screen.run(c.command), c.withoutId);
    EXPECT_EQ(screen.nav->topViewController(), screen.front) << c.command;
    EXPECT_EQ(screen.run(std::string(c.command) + " " + c.id), "ok") << c.command;
    auto chat = std::dynamic_pointer_cast<BQChatViewController>(screen.nav->topViewController());
    // An assertion that ends the test, because the lines below go through the pointer; the cast
    // gives null if the top is still the plain front screen.
    ASSERT_NE(chat, nullptr) << c.command;
    // The same controller serves both kinds, and the id must land in the field of its kind:
    // "groupchat @TGS#2000011" is read back from gid() with the "@" and "#" intact, "chat 200001"
    // from uid().
    EXPECT_EQ(c.group ? chat->gid() : chat->uid(), c.id);
    EXPECT_EQ(chat->isGroup(), c.group);
    EXPECT_FALSE(chat->groupInfo()) << "a group chat fetches the group's record itself";
    EXPECT_EQ(chat->from_type(), kChatFromOrdinary);
  }
}

TEST(HostCommandsTest, NotesPushesTheSignedInUsersLearningNotes) {
  plat::ScopedTestHome home;
  plat::UserDefaults::resetForTesting();
  ScreenInFront screen;
  auto& nav = screen.nav;
  auto& front = screen.front;
  // The login manager is one shared instance for the whole process, so the test first signs out
  // whatever ran before it; otherwise the refusal below could not be relied on.
  LoginMgr::sharedInstance().resetForTesting();
  EXPECT_EQ(screen.run("notes"), "error: nobody is signed in");
  EXPECT_EQ(nav->topViewController(), front);

  LoginUserModel user;
  user.login_uid = "100001";
  user.login_token = "token";
  LoginMgr::sharedInstance().saveLoginUserInfo(user);
  // Checks the setup itself: if the saved user did not count as signed in, the command's refusal
  // would look like a fault of the command.
  ASSERT_TRUE(LoginMgr::sharedInstance().isLogin());
  EXPECT_EQ(screen.run("notes"), "ok");
  auto notes = std::dynamic_pointer_cast<LearningNoteViewController>(nav->topViewController());
  ASSERT_NE(notes, nullptr);
  // The notes screen is keyed by the signed-in user's uid, which the command had to fetch, since
  // "notes" takes no argument.
  EXPECT_EQ(notes->tag_id(), "100001");
  // Leaves the shared login and the defaults empty again, so that later tests do not start signed
  // in as this user.
  LoginMgr::sharedInstance().resetForTesting();
  plat::UserDefaults::resetForTesting();
}

TEST(HostCommandsTest, ScreenOpensTheGradePageAndTheSignedInUsersProfileEditor) {
  plat::ScopedTestHome home;
  plat::UserDefaults::resetForTesting();
  ScreenInFront screen;
  auto& nav = screen.nav;
  auto& front = screen.front;
  LoginMgr::sharedInstance().resetForTesting();
  // The user manager is shared like the login manager, and a record left there under this uid
  // could stand in for the one added below.
  UserMgr::sharedInstance().resetForTesting();
  EXPECT_EQ(screen.run("screen profile-editor"), "error: nobody is signed in");
  EXPECT_EQ(nav->topViewController(), front);

  LoginUserModel user;
  user.login_uid = "200003";
  user.login_token = "token";
  LoginMgr::sharedInstance().saveLoginUserInfo(user);
  // The user's record is stored apart from the login and is tied to it by the uid, so both must
  // say "200003". The editor and the teacher application are then expected to carry a user model
  // with that uid.
  Json::Value record(Json::objectValue);
  record["uid"] = "200003";
  record["user_type"] = "2";
  record["user_grade"] = "3";
  UserMgr::sharedInstance().addUserWithDic(record);
  // From here on nothing is popped between the commands, so each check has to read the top of the
  // stack right after its own command.
  EXPECT_EQ(screen.run("screen profile-editor"), "ok");
  auto editor = std::dynamic_pointer_cast<EditProfileViewController>(nav->topViewController());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isEdit());
  EXPECT_TRUE(editor->isTeacher());
  EXPECT_EQ(editor->userModel()->uid, "200003");

  EXPECT_EQ(screen.run("screen grade"), "ok");
  EXPECT_NE(std::dynamic_pointer_cast<LevelViewController>(nav->topViewController()), nullptr);

  // The teacher application with the signed-in user's record, and the
  // verification form that uploads itself.
  EXPECT_EQ(screen.run("screen become-teacher"), "ok");
  auto application = std::dynamic_pointer_cast<BQBecomeTeacherViewController>(nav->topViewController());
  ASSERT_NE(application, nullptr);
  // Tested before its uid is read, since an application opened without a user record would have no
  // model to read from.
  ASSERT_NE(application->userModel(), nullptr);
  EXPECT_EQ(application->userModel()->uid, "200003");
  EXPECT_EQ(screen.run("screen verification"), "ok");
  auto verification = std::dynamic_pointer_cast<VOauthViewController>(nav->topViewController());
  ASSERT_NE(verification, nullptr);
  EXPECT_EQ(verification->oauth_type(), kOauthTypeVerifiedStudent);
  // Clears the login, the user record and the defaults, all of which outlive this test.
  LoginMgr::sharedInstance().resetForTesting();
  UserMgr::sharedInstance().resetForTesting();
  plat::UserDefaults::resetForTesting();
}

// Covers two ways a button can carry a picture: as an image view inside a plain tappable view, and
// as the background of a real button. In both, "tap" with the picture's name must fire the action
// once.
TEST(HostCommandsTest, TapFindsAButtonByAPictureOfItsOwn) {
  struct PictureCase {
    const char* name;
    const char* picture;
    bool inImageView;  // else the button's background picture
  };
  for (const PictureCase& c : {PictureCase{"an image view in a custom button", "notice3", true},
                               PictureCase{"a back button's background", "return", false}}) {
    SCOPED_TRACE(c.name);
    auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    auto front = std::make_shared<BaseViewController>();
    window->setRootViewController(front);
    // The dark ground of a bar, on which its white pictures show.
    front->view()->setBackgroundColor(plat::ui::Color::fromBytes(60, 60, 60));
    auto image = plat::ui::Image::imageNamed(c.picture);
    ASSERT_NE(image, nullptr);
    // Counts the actions fired; both branches capture it by reference, so it must outlive the
    // views that hold them.
    int taps = 0;
    if (c.inImageView) {
      // A plain view that takes taps, its picture inside (as a bar's custom
      // button is made).
      auto button = std::make_shared<plat::ui::View>(plat::ui::Rect(40, 100, 24, 24));
      // The picture's name belongs to this inner view, while the recogniser sits on its parent.
      // The tap must therefore find the one and have its touch handled by the other.
      auto picture = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(0, 0, 24, 24));
      picture->setImage(image);
      button->addSubview(picture);
      button->setUserInteractionEnabled(true);
      button->addGestureRecognizer(
          std::make_shared<plat::ui::TapGestureRecognizer>([&](plat::ui::GestureRecognizer&) { ++taps; }));
      front->view()->addSubview(button);
    } else {
      auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
      button->setFrame(plat::ui::Rect(40, 100, 30, 30));
      // The button gets a stretchable version made from the picture, not the picture itself. The
      // tap below still asks for "return", so the name has to carry over to the derived image.
      button->setBackgroundImage(image->stretchableImageWithLeftCapWidth(10, 0), plat::ui::kControlStateNormal);
      button->addTarget(
          nullptr, [&](plat::ui::Control&) { ++taps; }, plat::ui::kControlEventTouchUpInside);
      front->view()->addSubview(button);
    }
    // Settles the frames now, because the main loop is not run between building the views and the
    // tap.
    window->layoutIfNeeded();
    std::ostringstream out;
    host::HostCommands commands(out);
    std::string answer;
    // The answer is read straight after the call: a button in sight that takes touches is tapped
    // at the first look, without a turn of the main loop.
    commands.run(std::string("tap ") + c.picture, [&](const std::string& a) { answer = a; });
    EXPECT_EQ(answer, "ok");
    EXPECT_EQ(taps, 1);
    // Takes the screen off the window at the end of the pass, as the button's action refers to
    // this pass's `taps`.
    window->setRootViewController(nullptr);
  }
}

// A wait ends on the clock: a main loop too busy to look again every 50 ms
// (here it comes round once in 21 s) still answers once the 20 s are over.
TEST(HostCommandsTest, TapAndWaitGiveUpOnTheClockHoweverSeldomTheLoopLooks) {
  // Time moves only when the test moves it, so the 20 s limit is tested exactly and without
  // waiting.
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scope(clock);
  plat::MainLoop::main().bindToCurrentThread();
  auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
  window->makeKeyAndVisible();
  struct Case {
    const char* command;
    const char* error;
  };
  for (const Case& c : {Case{"wait Nowhere", "error: \"Nowhere\" did not show"},
                        Case{"tap Nowhere", "error: no view shows \"Nowhere\""},
                        Case{"tapbutton Nowhere", "error: no view shows \"Nowhere\""}}) {
    SCOPED_TRACE(c.command);
    std::ostringstream out;
    host::HostCommands commands(out);
    // An optional tells "not answered yet" apart from an answer with no text, which a plain string
    // could not.
    std::optional<std::string> answer;
    commands.run(c.command, [&](const std::string& a) { answer = a; });
    plat::MainLoop::main().runUntilIdle();
    EXPECT_FALSE(answer) << "still looking";
    // Still inside the 20 s limit, so the command must go on looking.
    clock->advance(plat::seconds(19));
    EXPECT_FALSE(answer) << "still looking after 19 s";
    // The loop's next look comes 21 s late.
    clock->setMonotonic(clock->monotonicNow() + plat::seconds(21));
    plat::MainLoop::main().runUntilIdle();
    ASSERT_TRUE(answer);
    // rfind with position 0 is a "starts with" test, so the command may add detail after the
    // expected error.
    EXPECT_EQ(answer->rfind(c.error, 0), 0u) << *answer;
  }
}

// A button in sight that takes no touches yet (its touches fall to the view
// behind it) or is disabled is tapped once it takes them, not before.
TEST(HostCommandsTest, TapWaitsUntilTheButtonTakesTheTouchItself) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scope(clock);
  plat::MainLoop::main().bindToCurrentThread();
  struct Case {
    const char* what;
    // Switches the button's readiness on or off; the cases do it by two separate properties, and
    // the command must respect both.
    std::function<void(plat::ui::Button&, bool)> takes;
  };
  const Case cases[] = {
      {"touches off", [](plat::ui::Button& b, bool on) { b.setUserInteractionEnabled(on); }},
      {"disabled", [](plat::ui::Button& b, bool on) { b.setEnabled(on); }},
  };
  for (const Case& c : cases) {
    // Runs each way twice: once with the button becoming ready during the wait, once with it
    // staying off until the limit.
    for (const bool comesOn : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (comesOn ? ", then on" : ", for good"));
      auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
      window->makeKeyAndVisible();
      // Counts touches that fell through the button to the window. It must stay 0, since a tap
      // sent too early would land there and the command could still seem to have worked.
      int behind = 0;
      window->addGestureRecognizer(
          std::make_shared<plat::ui::TapGestureRecognizer>([&](plat::ui::GestureRecognizer&) { ++behind; }));
      auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
      button->setFrame(plat::ui::Rect(40, 100, 80, 40));
      button->setTitle("answer", plat::ui::kControlStateNormal);
      int taps = 0;
      button->addTarget(
          nullptr, [&](plat::ui::Control&) { ++taps; }, plat::ui::kControlEventTouchUpInside);
      window->addSubview(button);
      // Switched off before the command starts, so its first look already meets a button that is
      // in sight but not ready.
      c.takes(*button, false);
      std::ostringstream out;
      host::HostCommands commands(out);
      std::optional<std::string> answer;
      commands.run("tap answer", [&](const std::string& a) { answer = a; });
      // Long enough for many looks at 50 ms apart, and far short of the limit, so the command has
      // seen the button repeatedly and must still hold back.
      clock->advance(plat::seconds(1));
      EXPECT_FALSE(answer);
      EXPECT_EQ(behind, 0) << "nothing tapped behind the button";
      if (comesOn) c.takes(*button, true);
      // Brings the total to 21 s, past the 20 s limit. A button switched on at 1 s is tapped at a
      // following look; one left off runs into the limit, with an error that says it was found but
      // takes no touches, not that no view shows it.
      clock->advance(plat::seconds(20));
      ASSERT_TRUE(answer);
      EXPECT_EQ(*answer, comesOn ? "ok" : "error: \"answer\" takes no touches yet");
      EXPECT_EQ(taps, comesOn ? 1 : 0);
      EXPECT_EQ(behind, 0);
    }
  }
}

// A row's name is in sight as the look sees a text: over the row behind it
// (a touch on it goes to the row), and under a clear view in front that
// draws nothing (the row's clear button: the touch goes to it); not under
// an opaque view in front, not white on white, not outside the window.
// The first of two names that is in sight is the one found.
TEST(HostCommandsTest, ANameIsInSightAsAPersonSeesIt) {
  // What lies over the name: nothing, a view with a white background, or one without a background.
  enum class Front { kNothing, kOpaque, kClear };
  struct Case {
    const char* what;
    Front front;
    bool white;
    // The name's x inside the row. At 20 it lies within the 375 wide row; at 2000 it is far off to
    // the right, beyond the window.
    double nameX;
    // Gives the second label the text "Daniel" as well; otherwise it reads "Grace" and cannot
    // match.
    bool secondNameInSight;
    bool found;
    const char* why;
  };
  const Case cases[] = {
      {"over the row behind it", Front::kNothing, false, 20, false, true, ""},
      {"under an opaque view in front", Front::kOpaque, false, 20, false, false,
       "\"Daniel\" is not in sight: it is covered by"},
      {"under a clear view in front", Front::kClear, false, 20, false, true, ""},
      {"white on white", Front::kNothing, true, 20, false, false,
       "\"Daniel\" is not in sight: it does not stand out"},
      {"outside the window", Front::kNothing, false, 2000, false, false, "\"Daniel\" is not in sight: it is out of sight"},
      {"second name in sight", Front::kNothing, false, 2000, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window->setBackgroundColor(plat::ui::Color::whiteColor());
    window->makeKeyAndVisible();
    // Lies at y 300 to 320, below the row's 100 to 210, so the row does not cover it. The cover
    // would, being 400 high, but no case combines the cover with a second "Daniel".
    auto second = std::make_shared<plat::ui::Label>(plat::ui::Rect(20, 300, 80, 20));
    second->setText(c.secondNameInSight ? "Daniel" : "Grace");
    window->addSubview(second);
    auto row = std::make_shared<plat::ui::View>(plat::ui::Rect(0, 100, 375, 110));
    window->addSubview(row);
    auto background = std::make_shared<plat::ui::View>(plat::ui::Rect(0, 0, 375, 110));
    background->setBackgroundColor(plat::ui::Color::whiteColor());
    row->addSubview(background);
    // At y 80 in a row that starts at 100, the name spans 180 to 200 in the window. With x 20 its
    // centre is (60, 190), which the 375 by 400 cover lies over.
    auto name = std::make_shared<plat::ui::Label>(plat::ui::Rect(c.nameX, 80, 80, 20));
    name->setText("Daniel");
    if (c.white) name->setTextColor(plat::ui::Color::whiteColor());
    row->addSubview(name);
    // A button with neither title nor picture: without a background it draws nothing, yet it still
    // takes the touches over its whole frame.
    auto cover = std::make_shared<plat::ui::Button>(plat::ui::Rect(0, 0, 375, 400));
    if (c.front == Front::kOpaque) cover->setBackgroundColor(plat::ui::Color::whiteColor());
    if (c.front != Front::kNothing) window->addSubview(cover);

    plat::ui::Point at;
    std::string why;
    // Returns the view that shows the name, or null with the reason in `why`; `at` receives the
    // point to touch, in window coordinates.
    plat::ui::View* found = host::HostCommands::inSight("Daniel", &at, &why);
    EXPECT_EQ(found != nullptr, c.found) << why;
    if (found) {
      // When the row's name is out at x 2000, the search must not stop at it but go on to the
      // label that can be seen.
      EXPECT_EQ(found, c.secondNameInSight ? second.get() : name.get());
      EXPECT_EQ(at, plat::ui::TouchInjector::centerInWindow(*found));
      if (c.front == Front::kClear) {
        // The view found and the view that gets the touch are different here: the search returns
        // the label, while a hit test at its centre returns the button in front.
        EXPECT_EQ(plat::ui::TouchInjector(*window).viewAt(at), cover.get()) << "the clear button takes the touch";
      }
    } else {
      EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    }
  }
}

// A tap on a text under a clear button taps the button, which takes the
// touch.
TEST(HostCommandsTest, ATapOnATextUnderAClearButtonTapsTheButton) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scope(clock);
  plat::MainLoop::main().bindToCurrentThread();
  auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
  window->setBackgroundColor(plat::ui::Color::whiteColor());
  window->makeKeyAndVisible();
  // Spans y 120 to 140 with its centre at (80, 130), well inside the button added over it, which
  // covers 100 to 160 across the full width.
  auto caption = std::make_shared<plat::ui::Label>(plat::ui::Rect(20, 120, 120, 20));
  caption->setText("Live classes");
  window->addSubview(caption);
  auto overlay = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
  overlay->setFrame(plat::ui::Rect(0, 100, 375, 60));
  int taps = 0;
  overlay->addTarget(nullptr, [&](plat::ui::Control&) { ++taps; }, plat::ui::kControlEventTouchUpInside);
  window->addSubview(overlay);
  std::ostringstream out;
  host::HostCommands commands(out);
  std::optional<std::string> waited;
  // Started before the tap so that both look at the same screen; it sends no touch, which is why
  // the count at the end is 1 and not 2.
  commands.run("wait Live classes", [&](const std::string& a) { waited = a; });
  std::optional<std::string> tapped;
  commands.run("tap Live classes", [&](const std::string& a) { tapped = a; });
  plat::MainLoop::main().runUntilIdle();
  // value_or turns a missing answer into a failed comparison instead of a read of an unset
  // optional.
  EXPECT_EQ(waited.value_or(""), "ok");
  EXPECT_EQ(tapped.value_or(""), "ok");
  EXPECT_EQ(taps, 1);
}

TEST(HostCommandsTest, AButtonShowingAPictureOnlyIsNamedByItsPicture) {
  struct Case {
    const char* what;
    bool asImage;
    bool asBackground;
    // Null for a button without a title. The case with "Back" shows that a title does not hide the
    // picture's name.
    const char* title;
    bool found;
  };
  const Case cases[] = {
      {"its image", true, false, nullptr, true},
      {"its background", false, true, nullptr, true},
      {"a title beside its background", false, true, "Back", true},
      {"no picture", false, false, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setFrame(plat::ui::Rect(8, 27, 30, 30));
    const auto arrow = plat::ui::Image::imageNamed("return");
    ASSERT_TRUE(arrow);
    if (c.asImage) button->setImage(arrow, plat::ui::kControlStateNormal);
    if (c.asBackground) button->setBackgroundImage(arrow, plat::ui::kControlStateNormal);
    if (c.title) button->setTitle(c.title, plat::ui::kControlStateNormal);
    window->addSubview(button);
    plat::ui::Point at;
    std::string why;
    // Compares with this very button, so a match on some other view would not pass as found.
    EXPECT_EQ(host::HostCommands::inSight("return", &at, &why) == button.get(), c.found) << why;
  }
}

// An image view is named by its bundle picture (a chat picture's cover),
// and a touch on it reaches the view behind that takes touches; a decoded
// picture has no name to tap.
TEST(HostCommandsTest, AnImageViewIsNamedByItsBundlePicture) {
  auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
  window->makeKeyAndVisible();
  // Placed at (0, 100) so that positions inside the row differ from window positions; the expected
  // point below depends on the conversion.
  auto row = std::make_shared<plat::ui::View>(plat::ui::Rect(0, 100, 320, 80));
  window->addSubview(row);
  const auto arrow = plat::ui::Image::imageNamed("return");
  ASSERT_TRUE(arrow);
  auto cover = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(10, 10, 60, 60));
  cover->setImage(arrow);
  row->addSubview(cover);
  auto decoded = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(100, 10, 60, 60));
  // A round trip through PNG bytes gives the same pixels without the bundle name, so this view
  // must not compete with the cover for "return".
  decoded->setImage(plat::ui::Image::imageWithData(arrow->pngData()));
  ASSERT_TRUE(decoded->image());
  row->addSubview(decoded);
  plat::ui::Point at;
  std::string why;
  EXPECT_EQ(host::HostCommands::inSight("return", &at, &why), cover.get()) << why;
  // The cover's centre in the window: 0 + 10 + 30 = 40 across and 100 + 10 + 30 = 140 down.
  EXPECT_EQ(at, (plat::ui::Point{40, 140}));
  EXPECT_EQ(host::HostCommands::inSight("", &at, &why), nullptr);
}

// "look" answers what is in sight as JSON; the picture names that found
// none are told once, at the first look after they were asked for.
TEST(HostCommandsTest, LookAnswersTheSightAndTellsMissingPicturesOnce) {
  auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
  // Black text reads on white (a screen is black where nothing is drawn).
  window->setBackgroundColor(plat::ui::Color::whiteColor());
  window->makeKeyAndVisible();
  auto title = std::make_shared<plat::ui::Label>(plat::ui::Rect(10, 100, 200, 30));
  title->setText("In sight");
  window->addSubview(title);
  std::ostringstream out;
  host::HostCommands commands(out);
  // Runs one look and returns its JSON, cutting off the five characters of "look ". A bad or short
  // answer becomes a null value, so the checks that follow fail instead of reading past the end of
  // the string.
  auto look = [&commands] {
    std::string answer;
    commands.run("look", [&](const std::string& a) { answer = a; });
    EXPECT_EQ(answer.rfind("look ", 0), 0u) << answer;
    return plat::json::parse(answer.size() > 5 ? answer.substr(5) : std::string()).value_or(Json::Value());
  };
  // Missing names are collected for the whole process, so this look uses up those left by earlier
  // tests; the count of one below depends on it.
  look();  // what was missing before
  // A name that no bundle picture has, with the process id added so that it differs between
  // processes.
  const std::string gone = "no-picture-of-this-name-" + std::to_string(getpid());
  EXPECT_FALSE(plat::ui::Image::imageNamed(gone));
  const Json::Value first = look();
  // Asserts the count before the first element is read; the window holds one label, so exactly one
  // text is in sight.
  ASSERT_EQ(first["texts"].size(), 1u);
  EXPECT_EQ(first["texts"][0]["text"].asString(), "In sight");
  ASSERT_EQ(first["missing"].size(), 1u);
  EXPECT_EQ(first["missing"][0].asString(), gone);
  // Asks for the same missing name again after it was reported, so the last look proves that a
  // repeated request is not told a second time.
  EXPECT_FALSE(plat::ui::Image::imageNamed(gone));
  EXPECT_EQ(look()["missing"].size(), 0u) << "told once";
  title->removeFromSuperview();
}

// "pick PATH" hands a picture file to the photo picker in front, as the
// user choosing it; without a picker or a picture nothing is picked.
TEST(HostCommandsTest, PickHandsAPictureFileToThePickerInFront) {
  // Stands in for the screen that opened the picker and keeps each picture handed over, so the
  // test can check both how many came and what they were.
  struct Chooser : plat::ui::ImagePickerControllerDelegate {
    void imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController&,
                                                            const plat::ui::PickedMediaInfo& info) override {
      picked.push_back(info.originalImage);
    }
    std::vector<plat::ui::Image::Ptr> picked;
  };
  plat::ScopedTestHome home;
  auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
  window->makeKeyAndVisible();
  auto front = std::make_shared<BaseViewController>();
  window->setRootViewController(plat::ui::NavigationController::withRootViewController(front));
  const auto source = plat::ui::Image::imageNamed("return");
  ASSERT_TRUE(source);
  const std::string file = plat::AppPaths::documents() + "/picked.png";
  {
    const auto png = source->pngData();
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file, so it is complete before "pick" reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
  }
  std::ostringstream out;
  host::HostCommands commands(out);
  std::string answer;
  // The file is there and readable, so the refusal can come only from the absence of a picker.
  commands.run("pick " + file, [&](const std::string& a) { answer = a; });
  EXPECT_EQ(answer, "error: no picker is shown");

  // Held by the test until its end, so the delegate is alive whatever kind of reference the picker
  // keeps.
  auto chooser = std::make_shared<Chooser>();
  auto picker = std::make_shared<plat::ui::ImagePickerController>();
  picker->setDelegate(chooser);
  front->presentViewController(picker, false);
  // Lets the presentation settle, so that the picker is the screen in front when the next command
  // looks for it.
  plat::MainLoop::main().runUntilIdle();
  // The picker is there this time but the file is not; the delegate must hear nothing about it.
  commands.run("pick " + file + ".missing", [&](const std::string& a) { answer = a; });
  EXPECT_EQ(answer, "error: no picture in \"" + file + ".missing\"");
  EXPECT_TRUE(chooser->picked.empty());
  commands.run("pick " + file, [&](const std::string& a) { answer = a; });
  EXPECT_EQ(answer, "ok");
  ASSERT_EQ(chooser->picked.size(), 1u);
  ASSERT_TRUE(chooser->picked[0]);
  // Compares sizes, not pointers: the picture handed over was decoded from the file and is another
  // object than the source.
  EXPECT_EQ(chooser->picked[0]->pixelWidth(), source->pixelWidth());
  EXPECT_EQ(chooser->picked[0]->pixelHeight(), source->pixelHeight());
  window->setRootViewController(nullptr);
}

// "scroll TEXT" brings a name far down a scrolling view into sight; a name
// in no scrolling view, or none shown, is refused.
TEST(HostCommandsTest, ScrollBringsANameDownTheListIntoSight) {
  auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
  window->setBackgroundColor(plat::ui::Color::whiteColor());
  window->makeKeyAndVisible();
  // Shows 300 points of a content 2000 high, so the label at 1500 starts far below what is
  // visible.
  auto list = std::make_shared<plat::ui::ScrollView>(plat::ui::Rect(0, 64, 375, 300));
  list->setContentSize({375, 2000});
  window->addSubview(list);
  auto far = std::make_shared<plat::ui::Label>(plat::ui::Rect(20, 1500, 80, 20));
  far->setText("Daniel");
  list->addSubview(far);
  // Added to the window directly, outside the list: it can be seen but has no scrolling view
  // around it, which the second command must report.
  auto title = std::make_shared<plat::ui::Label>(plat::ui::Rect(20, 20, 80, 20));
  title->setText("Posts");
  window->addSubview(title);
  std::ostringstream out;
  host::HostCommands commands(out);
  std::string answer;
  // Both output pointers may be null when a caller wants just the view.
  ASSERT_EQ(host::HostCommands::inSight("Daniel", nullptr, nullptr), nullptr) << "below the list's end";

  commands.run("scroll Daniel", [&](const std::string& a) { answer = a; });
  EXPECT_EQ(answer, "ok");
  // The label ends at 1500 + 20 = 1520 in the content, and the list is 300 high, so the offset is
  // 1220 and the visible part runs from 1220 to 1520: the shortest scroll that shows the whole
  // label.
  EXPECT_DOUBLE_EQ(list->contentOffset().y, 1520 - 300) << "its bottom at the list's bottom";
  EXPECT_EQ(host::HostCommands::inSight("Daniel", nullptr, nullptr), far.get());

  commands.run("scroll Posts", [&](const std::string& a) { answer = a; });
  EXPECT_EQ(answer, "error: \"Posts\" is in no scrolling view");
  commands.run("scroll Grace", [&](const std::string& a) { answer = a; });
  EXPECT_EQ(answer, "error: no view shows \"Grace\"");
}

// "web URL" pushes the in-app page screen at a web address, as an advert's
// tap does, and answers once it is pushed; the tree names its web view's
// state as the load goes. Any other address opens nothing.
TEST(HostCommandsTest, WebPushesThePageScreenAtAWebAddressOnly) {
  plat::ScopedTestHome home;
  // The loop is shared by all tests, so work queued earlier is dropped before this thread takes it
  // over; the load below is driven by it.
  plat::MainLoop::main().resetForTesting();
  plat::MainLoop::main().bindToCurrentThread();
  webtest::PageServer pages;
  pages.serve("/camp.html", "<html><head><title>Camp</title></head><body><p>By the sea</p></body></html>");
  ScreenInFront screen;
  // Two addresses of other schemes and a command with no address at all; each must give an error
  // and leave the stack as it was.
  for (const std::string& refused : {std::string("web file:///etc/passwd"), std::string("web javascript:x"),
                                     std::string("web")}) {
    EXPECT_EQ(screen.run(refused).rfind("error: ", 0), 0u) << refused;
    EXPECT_EQ(screen.nav->topViewController(), screen.front) << "nothing opens";
  }
  struct Case {
    std::string url;
    // The state that the tree must show once the load has ended. The ".invalid" domain is reserved
    // and does not resolve, so the second load fails on any machine.
    const char* state;
  } cases[] = {{pages.url("/camp.html"), "state=finished"}, {"http://page.invalid/", "state=failed(-1003)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The answer comes at the push, not at the end of the load, so the web view is still loading
    // when the command returns.
    ASSERT_EQ(screen.run("web " + c.url), "ok");
    auto page = std::dynamic_pointer_cast<WebViewController>(screen.nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    ASSERT_TRUE(page->webView());
    // Must be read before waitForLoad lets the load run on, or this state would already be gone.
    EXPECT_NE(screen.run("tree").find("state=loading"), std::string::npos);
    ASSERT_TRUE(webtest::waitForLoad(*page->webView()));
    EXPECT_NE(screen.run("tree").find(c.state), std::string::npos) << screen.run("tree");
    // Popped without animation, so the front screen is on top again at once for the next address.
    screen.nav->popViewControllerAnimated(false);
  }
  plat::MainLoop::main().resetForTesting();
}

// "scroll TEXT" brings a web page's text into sight, and answers once the
// page's process has drawn it there.
TEST(HostCommandsTest, ScrollBringsAWebPagesTextIntoSightDrawn) {
  plat::ScopedTestHome home;
  plat::MainLoop::main().resetForTesting();
  plat::MainLoop::main().bindToCurrentThread();
  auto window = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
  window->makeKeyAndVisible();
  auto web = std::make_shared<plat::ui::WebView>(window->bounds());
  window->addSubview(web);
  // Three hundred paragraphs push the wanted text far down; the height check below confirms that
  // it lies well outside the first screen.
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += "<p>Line " + std::to_string(i) + "</p>";
  web->loadHTMLString("<html><body>" + lines + "<p>The last words</p></body></html>", "https://page.invalid/");
  ASSERT_TRUE(webtest::waitForLoad(*web));
  ASSERT_GT(web->pageSize().height, 10 * window->bounds().height());
  std::ostringstream out;
  host::HostCommands commands(out);
  std::string answer;
  commands.run("scroll The last words", [&](const std::string& a) { answer = a; });
  // Unlike a scroll in a native list, this answer arrives later, after the page has been drawn, so
  // the loop has to run until the string is filled or 20 s have passed.
  ASSERT_TRUE(plat::MainLoop::main().runUntil([&] { return !answer.empty(); }, std::chrono::seconds(20)));
  EXPECT_EQ(answer, "ok");
  EXPECT_TRUE(web->isSightDrawn()) << "answered once drawn";
  const auto words = web->rectOfText("The last words");
  ASSERT_TRUE(words);
  // The scroll view's bounds start at its content offset, so they can be compared directly with
  // the text's rectangle on the page: containing it means that the whole text is on screen.
  EXPECT_TRUE(web->scrollView()->bounds().containsRect(*words));
  plat::MainLoop::main().resetForTesting();
}

}  // namespace hostcommandstest
