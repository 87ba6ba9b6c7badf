#include "tools/host/HostCommands.h"

#include <cmath>
#include <cstdio>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

#include <json/value.h>

#include "app/account/EditProfileViewController.h"
#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/live/LiveUtil.h"
#include "app/core/DeviceMgr.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "app/chat/BQChatViewController.h"
#include "app/core/BaseViewController.h"
#include "app/course/BQBecomeTeacherViewController.h"
#include "app/course/LevelViewController.h"
#include "app/course/VOauthViewController.h"
#include "app/feed/LearningNoteViewController.h"
#include "app/feed/PhotoViewController.h"
#include "app/core/LangUtil.h"
#include "app/course/MyCourseViewController.h"
#include "app/course/MyReservationViewController.h"
#include "app/live/BQLiveListViewController.h"
#include "app/money/MoneyMgr.h"
#include "app/money/MoneyViewController.h"
#include "app/profile/MyProfileViewController.h"
#include "app/profile/SettingViewController.h"
#include "app/ui/WebViewController.h"
#include "app/course/SuperStudentMgr.h"
#include "app/course/SuperStudentViewController.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/Window.h"
#include "platform/ui/web/WebView.h"
#include "tools/host/HostBanner.h"
#include "tools/host/HostSight.h"

namespace host {

namespace {
namespace hostcommands {
constexpr double kWaitSeconds = 20;
constexpr double kWaitStepSeconds = 0.05;
// The application's back-button picture.
constexpr const char* kBackPicture = "return";

// When a wait that starts now ends.
plat::MonoTime waitEnd() { return plat::Clock::current().monotonicNow() + plat::seconds(kWaitSeconds); }

// What a profile page does when the teacher leaves his own super-student
// list: marks it read on the server.
class OwnListReader : public SuperStudentViewControllerDelegate {
 public:
  void readSuperstudent() override { SuperStudentMgr::sharedInstance().readSuperStudent(nullptr, nullptr); }
};
std::shared_ptr<OwnListReader> ownListReader() {
  static const auto reader = std::make_shared<OwnListReader>();
  return reader;
}

bool shows(const plat::ui::View& view, const std::string& text) {
  if (auto* label = dynamic_cast<const plat::ui::Label*>(&view)) return label->text() == text;
  if (auto* button = dynamic_cast<const plat::ui::Button*>(&view)) {
    // A button that shows a picture only is named by its picture (its
    // image or its background).
    for (const auto& picture : {button->imageForState(plat::ui::kControlStateNormal),
                                button->backgroundImageForState(plat::ui::kControlStateNormal)}) {
      if (picture && picture->name() == text) return true;
    }
    return button->titleForState(button->state()).value_or(
               button->titleForState(plat::ui::kControlStateNormal).value_or("")) == text;
  }
  if (auto* field = dynamic_cast<const plat::ui::TextField*>(&view)) {
    return field->text() == text || (field->text().empty() && field->placeholder() == text);
  }
  // A picture of the bundle is named by its name (a chat picture's cover);
  // a picture inside a button names the button instead.
  if (auto* picture = dynamic_cast<const plat::ui::ImageView*>(&view)) {
    for (const plat::ui::View* v = view.superview(); v; v = v->superview()) {
      if (dynamic_cast<const plat::ui::Button*>(v)) return false;
    }
    return picture->image() && !picture->image()->name().empty() && picture->image()->name() == text;
  }
  return false;
}

// The front visible input that takes typing: an enabled field or an
// editable text view.
plat::ui::Responder* firstInputIn(plat::ui::View& view) {
  if (view.isHidden() || view.alpha() <= 0) return nullptr;
  const auto& children = view.subviews();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (plat::ui::Responder* found = firstInputIn(**it)) return found;
  }
  if (auto* field = dynamic_cast<plat::ui::TextField*>(&view)) return field->isEnabled() ? field : nullptr;
  if (auto* text = dynamic_cast<plat::ui::TextView*>(&view)) return text->isEditable() ? text : nullptr;
  return nullptr;
}

// Every visible view under `view` that shows the text, front first.
void findIn(plat::ui::View& view, const std::string& text, std::vector<plat::ui::View*>* found) {
  if (view.isHidden() || view.alpha() <= 0) return;
  // Views in front (later subviews) first.
  const auto& children = view.subviews();
  for (auto it = children.rbegin(); it != children.rend(); ++it) findIn(**it, text, found);
  if (shows(view, text)) found->push_back(&view);
}

// Every visible view that shows the text in any window, the front one
// first.
std::vector<plat::ui::View*> allShowing(const std::string& text, bool buttonsOnly = false) {
  std::vector<plat::ui::View*> found;
  auto windows = plat::ui::Application::sharedApplication().windows();
  // The front window last in the list; search it first.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (*it && !(*it)->isHidden()) findIn(**it, text, &found);
  }
  if (buttonsOnly) {
    std::erase_if(found, [](plat::ui::View* v) { return dynamic_cast<plat::ui::Button*>(v) == nullptr; });
  }
  return found;
}

// The front visible web view whose page draws the text, in any window.
plat::ui::WebView* webPageIn(plat::ui::View& view, const std::string& text) {
  if (view.isHidden() || view.alpha() <= 0) return nullptr;
  const auto& children = view.subviews();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (plat::ui::WebView* web = webPageIn(**it, text)) return web;
  }
  auto* web = dynamic_cast<plat::ui::WebView*>(&view);
  return web && web->rectOfText(text) ? web : nullptr;
}
plat::ui::WebView* webPageShowing(const std::string& text) {
  auto windows = plat::ui::Application::sharedApplication().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (*it && !(*it)->isHidden()) {
      if (plat::ui::WebView* web = webPageIn(**it, text)) return web;
    }
  }
  return nullptr;
}

// Whether a touch at `at` (in its window) goes to the control that shows
// `view` (the view itself, or the button holding its title or picture),
// when there is one, and that control is enabled: a control that takes no
// touches yet would let the tap fall through to what lies behind it.
bool controlTakes(plat::ui::View& view, plat::ui::Point at) {
  plat::ui::Control* control = nullptr;
  for (plat::ui::View* v = &view; v && !control; v = v->superview()) control = dynamic_cast<plat::ui::Control*>(v);
  if (!control) return true;
  plat::ui::View* hit = plat::ui::TouchInjector(*view.window()).viewAt(at);
  return control->isEnabled() && hit && hit->isDescendantOfView(control);
}
}  // namespace hostcommands
}  // namespace

HostCommands::HostCommands(std::ostream& out) : out_(out), sightMemory_(std::make_unique<SightMemory>()) {}

HostCommands::~HostCommands() { *alive_ = false; }

void HostCommands::startReading(std::istream& in) {
  std::weak_ptr<bool> alive = alive_;
  std::thread([this, &in, alive] {
    std::string line;
    while (std::getline(in, line)) {
      plat::postToMain([this, alive, line] {
        if (!alive.lock() || !*alive.lock()) return;
        std::weak_ptr<bool> stillAlive = alive;
        run(line, [this, stillAlive](const std::string& answer) {
          auto a = stillAlive.lock();
          if (!a || !*a) return;
          // One write for the whole line: the kits log to the same output
          // from their own threads, and a log line between an answer and its
          // newline would become part of the answer.
          out_ << (answer + "\n") << std::flush;
        });
      });
    }
  }).detach();
}

bool HostCommands::typeIntoKeyboardInput(const std::string& text) { return plat::ui::Keyboard::shared().type(text); }

plat::ui::View* HostCommands::findShowing(const std::string& text) {
  const auto found = hostcommands::allShowing(text);
  return found.empty() ? nullptr : found.front();
}

void HostCommands::run(const std::string& line, std::function<void(const std::string&)> answer) {
  const size_t space = line.find(' ');
  const std::string command = line.substr(0, space);
  const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
  if (command == "tap") return tapWhenTouchable(argument, hostcommands::waitEnd(), std::move(answer));
  if (command == "tapbutton") return tapWhenTouchable(argument, hostcommands::waitEnd(), std::move(answer), true);
  if (command == "tapat") {
    // A finger at a point of the key window (for what shows no text: a
    // downloaded picture).
    double x = 0, y = 0;
    char rest = 0;
    if (std::sscanf(argument.c_str(), "%lf %lf %c", &x, &y, &rest) != 2) return answer("error: tapat X Y");
    plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
    if (!key) return answer("error: no window");
    if (beforeAction_) beforeAction_();
    plat::ui::TouchInjector(*key).tap({x, y});
    return answer("ok");
  }
  if (command == "tapnear") {
    // A finger beside a text, moved by DX DY points (a picture below its
    // caption).
    const size_t second = argument.find_last_of(' ');
    const size_t first = second == std::string::npos || second == 0 ? std::string::npos
                                                                     : argument.find_last_of(' ', second - 1);
    double dx = 0, dy = 0;
    if (first == std::string::npos || std::sscanf(argument.c_str() + first, "%lf %lf", &dx, &dy) != 2) {
      return answer("error: tapnear TEXT DX DY");
    }
    plat::ui::Point at;
    std::string why;
    plat::ui::View* view = inSight(argument.substr(0, first), &at, &why);
    if (!view) return answer("error: " + why);
    if (beforeAction_) beforeAction_();
    plat::ui::TouchInjector(*view->window()).tap({at.x + dx, at.y + dy});
    return answer("ok");
  }
  if (command == "type" || command == "return") {
    const std::string text = command == "type" ? argument : std::string("\n");
    if (beforeAction_) beforeAction_();
    if (!plat::ui::Keyboard::shared().type(text)) return answer("error: no input has the keyboard");
    return answer("ok");
  }
  if (command == "focus") {
    plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
    plat::ui::Responder* input = key ? hostcommands::firstInputIn(*key) : nullptr;
    if (!input || !input->becomeFirstResponder()) return answer("error: no input to type into");
    return answer("ok");
  }
  if (command == "wait") return waitFor(argument, hostcommands::waitEnd(), std::move(answer));
  if (command == "scroll") return scrollTo(argument, std::move(answer));
  if (command == "tree") {
    plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
    const std::string dump = key ? plat::ui::dumpWindow(*key) : std::string();
    return answer("tree " + plat::json::write(Json::Value(dump), plat::json::Style::kCompact));
  }
  if (command == "look") {
    plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
    if (!key) return answer("error: no window");
    // The picture names that found none since the last look.
    const std::vector<std::string> notFound = plat::ui::Image::namesNotFound();
    const std::vector<std::string> missing(notFound.begin() + static_cast<std::ptrdiff_t>(std::min(missingTold_, notFound.size())),
                                           notFound.end());
    missingTold_ = notFound.size();
    // The system's banner is none of the application's: told apart.
    auto sight = plat::json::parse(sightJson(lookAt(*key, sightMemory_.get()), missing));
    if (!sight) return answer("error: no look");
    (*sight)["banner"] = HostBanner::shared().text();
    return answer("look " + plat::json::write(*sight, plat::json::Style::kCompact));
  }
  if (command == "chat" || command == "groupchat") {
    return openChat(argument, command == "groupchat", std::move(answer));
  }
  if (command == "notes") return openNotes(std::move(answer));
  if (command == "call") return callTeacher(argument, std::move(answer));
  if (command == "user") return openUser(argument, std::move(answer));
  if (command == "course") return openCourse(argument, std::move(answer));
  if (command == "drag") return dragFinger(argument, std::move(answer));
  if (command == "pick") return pickPicture(argument, std::move(answer));
  if (command == "screen") return openScreen(argument, std::move(answer));
  if (command == "web") return openWebPage(argument, std::move(answer));
  if (command == "snapshot") {
    if (!snapshotTaker_) return answer("error: no pictures are taken");
    return snapshotTaker_(argument, [answer = std::move(answer)](const std::string& why) {
      answer(why.empty() ? "ok" : "error: " + why);
    });
  }
  if (command == "quit") {
    answer("ok");
    plat::MainLoop::main().quit();
    return;
  }
  answer("error: unknown command \"" + command + "\"");
}

void HostCommands::scrollTo(const std::string& text, std::function<void(const std::string&)> answer) {
  const auto found = hostcommands::allShowing(text);
  if (found.empty()) {
    // A web page draws its text itself: its scroll view brings it into sight.
    if (plat::ui::WebView* web = hostcommands::webPageShowing(text)) {
      if (beforeAction_) beforeAction_();
      web->scrollView()->scrollRectToVisible(*web->rectOfText(text), false);
      if (plat::ui::Window* window = web->window()) window->layoutIfNeeded();
      // Answered once the page's process has drawn what came into sight.
      return whenDrawn(std::static_pointer_cast<plat::ui::WebView>(web->shared()), hostcommands::waitEnd(),
                       std::move(answer));
    }
    return answer("error: no view shows \"" + text + "\"");
  }
  auto scrollerOf = [](plat::ui::View* view) {
    plat::ui::ScrollView* scroller = nullptr;
    for (plat::ui::View* v = view->superview(); v && !scroller; v = v->superview()) {
      scroller = dynamic_cast<plat::ui::ScrollView*>(v);
    }
    return scroller;
  };
  // The front view whose scrolling view is itself in sight (not a page of
  // a pager beside the one shown), else the front one.
  plat::ui::View* view = found.front();
  for (plat::ui::View* candidate : found) {
    plat::ui::ScrollView* s = scrollerOf(candidate);
    plat::ui::Window* window = s ? s->window() : nullptr;
    if (window && s->convertRectToView(s->bounds(), nullptr).intersects(window->bounds())) {
      view = candidate;
      break;
    }
  }
  plat::ui::ScrollView* scroller = scrollerOf(view);
  if (!scroller) return answer("error: \"" + text + "\" is in no scrolling view");
  // A control's title brings the whole control into sight.
  for (plat::ui::View* v = view->superview(); v && v != scroller; v = v->superview()) {
    if (dynamic_cast<plat::ui::Control*>(v)) {
      view = v;
      break;
    }
  }
  if (beforeAction_) beforeAction_();
  scroller->scrollRectToVisible(view->convertRectToView(view->bounds(), scroller), false);
  if (plat::ui::Window* window = scroller->window()) window->layoutIfNeeded();
  answer("ok");
}

void HostCommands::whenDrawn(const std::weak_ptr<plat::ui::WebView>& web, plat::MonoTime until,
                             std::function<void(const std::string&)> answer) {
  auto page = web.lock();
  if (!page || page->isSightDrawn() || plat::Clock::current().monotonicNow() >= until) return answer("ok");
  std::weak_ptr<bool> alive = alive_;
  plat::MainLoop::main().postDelayed(plat::seconds(hostcommands::kWaitStepSeconds), [this, alive, web, until, answer] {
    auto a = alive.lock();
    if (a && *a) whenDrawn(web, until, answer);
  });
}

void HostCommands::openWebPage(const std::string& url, std::function<void(const std::string&)> answer) {
  if (url.empty()) return answer("error: no address");
  // As an advert opens its page: the in-app page screen, which opens web
  // addresses only.
  if (!WebViewController::opensAddress(url)) return answer("error: \"" + url + "\" is no web address");
  auto page = std::make_shared<WebViewController>();
  page->setStrurl(url);
  page->setHidesBottomBarWhenPushed(true);
  if (beforeAction_) beforeAction_();
  std::string why;
  answer(pushOnFront(page, "the page", &why) ? "ok" : "error: " + why);
}

void HostCommands::openChat(const std::string& id, bool group, std::function<void(const std::string&)> answer) {
  if (id.empty()) return answer(group ? "error: no group id" : "error: no uid");
  // As the application's screens open a chat, from an ordinary screen,
  // pushed on the screen in front: a person's by the uid, a group's by its
  // id alone, as the group manager does (the chat fetches the group's
  // record itself).
  auto chat = std::make_shared<BQChatViewController>();
  if (group) {
    chat->setGid(id);
  } else {
    chat->setUid(id);
  }
  chat->setFrom_type(kChatFromOrdinary);
  if (beforeAction_) beforeAction_();
  std::string why;
  answer(pushOnFront(chat, group ? "the group chat" : "the chat", &why) ? "ok" : "error: " + why);
}

void HostCommands::callTeacher(const std::string& uid, std::function<void(const std::string&)> answer) {
  if (uid.empty() || uid.find_first_not_of("0123456789") != std::string::npos || plat::text::integerValue(uid) <= 0) {
    return answer("error: no uid");
  }
  if (!LoginMgr::sharedInstance().isLogin()) return answer("error: nobody is signed in");
  if (DeviceMgr::sharedInstance().getIsBusy()) return answer("error: a lesson or live room is open");
  if (!UserUtil::sharedInstance().getPresentedViewController()) return answer("error: no screen to call from");
  if (beforeAction_) beforeAction_();
  // As a teacher card's call does: the call start with the teacher's
  // record, which checks and opens the waiting room with his name, face
  // and minutes. The answer comes once the start is under way: an error
  // the start reported by then, else "ok" (a question it puts, the
  // permission prompt or an alert, is answered on the screen).
  UserMgr::sharedInstance().loadUserInfoWithId(
      uid,
      [answer](const std::shared_ptr<UserModel>& teacher) {
        if (!teacher) return answer("error: no such user");
        auto answered = std::make_shared<bool>(false);
        AVPairUtil::sharedInstance().goAVPairWithmodel(teacher, nullptr, [answer, answered](const std::string& why) {
          if (*answered) return;
          *answered = true;
          answer("error: " + why);
        });
        if (*answered) return;
        *answered = true;
        answer("ok");
      },
      [answer](const std::string& why) { answer("error: " + why); });
}

void HostCommands::openUser(const std::string& uid, std::function<void(const std::string&)> answer) {
  if (uid.empty() || uid.find_first_not_of("0123456789") != std::string::npos) return answer("error: no uid");
  auto front = UserUtil::sharedInstance().getPresentedViewController();
  plat::ui::NavigationController* nav = dynamic_cast<plat::ui::NavigationController*>(front.get());
  if (!nav) {
    // A tab's own navigation: the one of the screen in front.
    auto screen = std::dynamic_pointer_cast<plat::ui::ViewController>(front);
    if (auto tabs = std::dynamic_pointer_cast<plat::ui::TabBarController>(front)) screen = tabs->selectedViewController();
    nav = dynamic_cast<plat::ui::NavigationController*>(screen.get());
    if (!nav && screen) nav = screen->navigationController();
  }
  if (!nav) return answer("error: the screen in front has no navigation");
  if (beforeAction_) beforeAction_();
  UserUtil::sharedInstance().goUserIndexWithVc(*nav, uid);
  answer("ok");
}

void HostCommands::openCourse(const std::string& courseId, std::function<void(const std::string&)> answer) {
  if (courseId.empty() || courseId.find_first_not_of("0123456789") != std::string::npos) {
    return answer("error: no course id");
  }
  auto front = UserUtil::sharedInstance().getPresentedViewController();
  auto screen = std::dynamic_pointer_cast<plat::ui::ViewController>(front);
  if (auto tabs = std::dynamic_pointer_cast<plat::ui::TabBarController>(front)) screen = tabs->selectedViewController();
  if (auto nav = std::dynamic_pointer_cast<plat::ui::NavigationController>(screen)) screen = nav->topViewController();
  if (!screen) return answer("error: no screen in front");
  if (beforeAction_) beforeAction_();
  LiveUtil::sharedInstance().onCourseClickWithCourseID(courseId, screen.get(), true);
  answer("ok");
}

void HostCommands::dragFinger(const std::string& points, std::function<void(const std::string&)> answer) {
  std::istringstream in(points);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string rest;
  if (!(in >> x1 >> y1 >> x2 >> y2) || (in >> rest)) return answer("error: drag needs X1 Y1 X2 Y2");
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  if (!window) return answer("error: no window");
  if (beforeAction_) beforeAction_();
  // As a finger draws: a move every few points, over a short while.
  const double length = std::hypot(x2 - x1, y2 - y1);
  const int steps = std::max(2, static_cast<int>(length / 8));
  plat::ui::TouchInjector(*window).drag({x1, y1}, {x2, y2}, 0.02 * steps, steps);
  answer("ok");
}

void HostCommands::openNotes(std::function<void(const std::string&)> answer) {
  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  if (!LoginMgr::sharedInstance().isLogin() || uid.empty()) return answer("error: nobody is signed in");
  // As the own profile page opens the list: the user's id, the bottom bar
  // hidden.
  auto notes = std::make_shared<LearningNoteViewController>();
  notes->setTag_id(uid);
  if (beforeAction_) beforeAction_();
  std::string why;
  answer(pushOnFront(notes, "the notes", &why) ? "ok" : "error: " + why);
}

void HostCommands::pickPicture(const std::string& path, std::function<void(const std::string&)> answer) {
  // A presented screen's view lies on the window over what it covers;
  // the frontmost picker is the one the user sees.
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  plat::ui::ImagePickerController* picker = nullptr;
  if (key) {
    const auto& shown = key->subviews();
    for (auto it = shown.rbegin(); it != shown.rend() && !picker; ++it) {
      picker = dynamic_cast<plat::ui::ImagePickerController*>((*it)->owningResponder());
    }
  }
  if (!picker) return answer("error: no picker is shown");
  auto picture = path.empty() ? nullptr : plat::ui::Image::imageWithContentsOfFile(path);
  if (!picture) return answer("error: no picture in \"" + path + "\"");
  if (beforeAction_) beforeAction_();
  if (!picker->pick(picture)) return answer("error: the picker takes no pictures");
  answer("ok");
}

bool HostCommands::pushOnFront(const std::shared_ptr<plat::ui::ViewController>& screen, const std::string& what,
                               std::string* why) {
  auto front = UserUtil::sharedInstance().getPresentedViewController();
  auto nav = std::dynamic_pointer_cast<plat::ui::NavigationController>(front);
  auto top = nav ? nav->topViewController() : front;
  if (!top) {
    *why = "no screen to open " + what + " from";
    return false;
  }
  if (auto base = std::dynamic_pointer_cast<BaseViewController>(top)) {
    if (base->navigationController()) {
      base->pushViewController(screen, true);
      return true;
    }
  } else if (nav) {
    nav->pushViewController(screen, true);
    return true;
  }
  *why = "the screen in front has no navigation";
  return false;
}

bool HostCommands::presentRootOnFront(const std::shared_ptr<plat::ui::ViewController>& screen, const std::string& what,
                                      std::string* why) {
  namespace ui = plat::ui;
  // Over the whole window, as a full-screen presentation goes: from the
  // last screen the window's root presents, where the other commands find
  // the screen in front.
  ui::Window* window = ui::Application::sharedApplication().keyWindow();
  auto front = window ? std::dynamic_pointer_cast<ui::ViewController>(window->rootViewController()) : nullptr;
  while (front && front->presentedViewController()) front = front->presentedViewController();
  if (!front) {
    *why = "no screen to open " + what + " from";
    return false;
  }
  auto stack = ui::NavigationController::withRootViewController(screen);
  // Loaded in its stack, so that its own bar items stand before the back
  // button joins them; a root has no back button of the stack's.
  screen->view();
  std::weak_ptr<ui::NavigationController> weakStack = stack;
  auto back = ui::BarButtonItem::itemWithImage(ui::Image::imageNamed(hostcommands::kBackPicture),
                                               ui::BarButtonItemStyle::Plain, [weakStack](ui::BarButtonItem&) {
                                                 if (auto s = weakStack.lock()) s->dismissViewControllerAnimated(true);
                                               });
  std::vector<std::shared_ptr<ui::BarButtonItem>> left{back};
  for (const auto& item : screen->navigationItem()->leftBarButtonItems()) left.push_back(item);
  screen->navigationItem()->setLeftBarButtonItems(left);
  front->presentViewController(stack, true);
  return true;
}

void HostCommands::openScreen(const std::string& name, std::function<void(const std::string&)> answer) {
  std::shared_ptr<plat::ui::ViewController> screen;
  if (name == "wallet") {
    // As the profile page opens it: the manager's current withdrawal flag.
    auto wallet = std::make_shared<MoneyViewController>();
    wallet->setHasWithdraw(MoneyMgr::sharedInstance().hasWithdraw());
    screen = wallet;
  } else if (name == "grade") {
    // As the own profile page opens it.
    screen = std::make_shared<LevelViewController>();
  } else if (name == "profile-editor") {
    // As the own profile page opens it: the signed-in user's record, to
    // edit, a teacher's rows for a teacher.
    auto user = UserMgr::sharedInstance().userModel();
    if (!LoginMgr::sharedInstance().isLogin() || !user) return answer("error: nobody is signed in");
    auto editor = std::make_shared<EditProfileViewController>();
    editor->setUserModel(user);
    editor->setIsEdit(true);
    editor->setIsSelf(true);
    editor->setIsTeacher(plat::text::intValue(user->user_type) == 2);
    screen = editor;
  } else if (name == "profile") {
    // The signed-in user's own profile page, as the "me" tab holds it.
    auto user = UserMgr::sharedInstance().userModel();
    if (!LoginMgr::sharedInstance().isLogin() || !user) return answer("error: nobody is signed in");
    auto page = std::make_shared<MyProfileViewController>();
    page->setUserModel(user);
    page->setIsSelf(true);
    page->setIsTeacher(plat::text::intValue(user->user_type) == 2);
    screen = page;
  } else if (name == "settings") {
    // As the own profile page's settings row opens it.
    if (!LoginMgr::sharedInstance().isLogin()) return answer("error: nobody is signed in");
    screen = std::make_shared<SettingViewController>();
  } else if (name == "become-teacher") {
    // As the own profile page opens it: the signed-in user's record.
    auto user = UserMgr::sharedInstance().userModel();
    if (!LoginMgr::sharedInstance().isLogin() || !user) return answer("error: nobody is signed in");
    auto form = std::make_shared<BQBecomeTeacherViewController>();
    form->setUserModel(user);
    screen = form;
  } else if (name == "verification") {
    // As the own profile page opens it: the form that uploads itself.
    if (!LoginMgr::sharedInstance().isLogin()) return answer("error: nobody is signed in");
    auto form = std::make_shared<VOauthViewController>();
    form->setOauth_type(kOauthTypeVerifiedStudent);
    screen = form;
  }
  const std::string superPrefix = "superstudents ";
  if (name.rfind(superPrefix, 0) == 0 && name.size() > superPrefix.size()) {
    // As a profile page opens it: the teacher's list, his own when he is
    // the signed-in user, marked read on the server as it goes.
    const std::string uid = name.substr(superPrefix.size());
    auto list = std::make_shared<SuperStudentViewController>();
    list->setUid(uid);
    const bool own = uid == LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
    list->setIsSelf(own);
    if (own) list->setDelegate(hostcommands::ownListReader());
    screen = list;
  }
  if (name == "album" || name.rfind("album ", 0) == 0) {
    // The album screen, which only the developer screen opens in the
    // application: the signed-in user's own, or the named user's.
    const std::string own = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
    const std::string uid = name.size() > 6 ? name.substr(6) : own;
    if (uid.empty()) return answer("error: nobody is signed in");
    auto album = std::make_shared<PhotoViewController>();
    album->setUserId(uid);
    screen = album;
  }
  if (name == "learning") screen = std::make_shared<MyCourseViewController>();
  if (name == "live-list") {
    // The live and coming courses, which no screen of the application
    // opens: built as a tab's root (the search on the left), so shown as
    // the root of a stack of its own with a way back.
    if (beforeAction_) beforeAction_();
    std::string why;
    return answer(presentRootOnFront(std::make_shared<BQLiveListViewController>(), "the " + name, &why) ? "ok"
                                                                                                     : "error: " + why);
  }
  if (name == "reservations") {
    // The profile's reservation entry titles the list.
    screen = std::make_shared<MyReservationViewController>();
    screen->setTitle(LangUtil::langForKey("myReservationLab"));
  }
  if (!screen) return answer("error: no screen named \"" + name + "\"");
  if (beforeAction_) beforeAction_();
  std::string why;
  answer(pushOnFront(screen, "the " + name, &why) ? "ok" : "error: " + why);
}

plat::ui::View* HostCommands::inSight(const std::string& text, plat::ui::Point* at, std::string* why,
                                      bool buttonsOnly) {
  const auto found = hostcommands::allShowing(text, buttonsOnly);
  if (why) *why = "no view shows \"" + text + "\"";
  // Each window judged as it is now, once.
  std::map<plat::ui::Window*, std::unique_ptr<SightJudge>> judges;
  for (plat::ui::View* view : found) {
    plat::ui::Window* window = view->window();
    if (!window) continue;
    // Where a user's finger would go: the middle of the text, whichever
    // view there takes the touch (a button's title, a row's label, the
    // row's clear button over it). Seen there as the look sees a text.
    const plat::ui::Point middle = plat::ui::TouchInjector::centerInWindow(*view);
    auto& judge = judges[window];
    if (!judge) judge = std::make_unique<SightJudge>(*window);
    std::string unseen;
    if (judge->sees(*view, middle, &unseen)) {
      if (at) *at = middle;
      return view;
    }
    // The front one says why.
    if (why && view == found.front()) *why = "\"" + text + "\" is not in sight: " + unseen;
  }
  return nullptr;
}

void HostCommands::tapWhenTouchable(const std::string& text, plat::MonoTime until,
                                    std::function<void(const std::string&)> answer, bool buttonsOnly) {
  plat::ui::Point at;
  std::string why;
  plat::ui::View* view = inSight(text, &at, &why, buttonsOnly);
  if (view && !hostcommands::controlTakes(*view, at)) {
    why = "\"" + text + "\" takes no touches yet";
    view = nullptr;
  }
  if (view) {
    if (beforeAction_) beforeAction_();
    plat::ui::TouchInjector(*view->window()).tap(at);
    return answer("ok");
  }
  if (plat::Clock::current().monotonicNow() >= until) return answer("error: " + why);
  std::weak_ptr<bool> alive = alive_;
  plat::MainLoop::main().postDelayed(plat::seconds(hostcommands::kWaitStepSeconds),
                                     [this, alive, text, until, answer, buttonsOnly] {
                                       auto a = alive.lock();
                                       if (!a || !*a) return;
                                       tapWhenTouchable(text, until, answer, buttonsOnly);
                                     });
}

void HostCommands::waitFor(const std::string& text, plat::MonoTime until,
                           std::function<void(const std::string&)> answer) {
  // Shown where a person sees it: not under another view.
  std::string why;
  if (inSight(text, nullptr, &why)) return answer("ok");
  if (plat::Clock::current().monotonicNow() >= until) return answer("error: \"" + text + "\" did not show: " + why);
  std::weak_ptr<bool> alive = alive_;
  plat::MainLoop::main().postDelayed(plat::seconds(hostcommands::kWaitStepSeconds),
                                     [this, alive, text, until, answer] {
                                       auto a = alive.lock();
                                       if (!a || !*a) return;
                                       waitFor(text, until, answer);
                                     });
}

}  // namespace host
