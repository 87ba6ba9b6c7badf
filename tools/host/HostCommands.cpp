#include "tools/host/HostCommands.h"

#include <istream>
#include <ostream>
#include <thread>
#include <vector>

#include <json/value.h>

#include "app/account/UserUtil.h"
#include "app/chat/BQChatViewController.h"
#include "app/core/BaseViewController.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/Window.h"

namespace host {

namespace {
namespace hostcommands {
constexpr double kWaitSeconds = 20;
constexpr double kWaitStepSeconds = 0.05;

bool shows(const plat::ui::View& view, const std::string& text) {
  if (auto* label = dynamic_cast<const plat::ui::Label*>(&view)) return label->text() == text;
  if (auto* button = dynamic_cast<const plat::ui::Button*>(&view)) {
    // A button that shows a picture only is named by its picture.
    const auto picture = button->imageForState(plat::ui::kControlStateNormal);
    if (picture && picture->name() == text) return true;
    return button->titleForState(button->state()).value_or(
               button->titleForState(plat::ui::kControlStateNormal).value_or("")) == text;
  }
  if (auto* field = dynamic_cast<const plat::ui::TextField*>(&view)) {
    return field->text() == text || (field->text().empty() && field->placeholder() == text);
  }
  return false;
}

// Whether `hit`, the view a touch lands on, is drawn in front of `view`:
// not the view, not around it or inside it, and not behind it (a touch on
// a label that takes no touches goes to the row behind it).
bool inFront(const plat::ui::View* hit, const plat::ui::View* view) {
  std::vector<const plat::ui::View*> hitChain;
  for (const plat::ui::View* v = hit; v; v = v->superview()) hitChain.insert(hitChain.begin(), v);
  std::vector<const plat::ui::View*> viewChain;
  for (const plat::ui::View* v = view; v; v = v->superview()) viewChain.insert(viewChain.begin(), v);
  size_t common = 0;
  while (common < hitChain.size() && common < viewChain.size() && hitChain[common] == viewChain[common]) ++common;
  if (common == 0) return true;  // Not in the same window.
  if (common == hitChain.size() || common == viewChain.size()) return false;
  const auto& children = hitChain[common - 1]->subviews();
  size_t hitAt = 0;
  size_t viewAt = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i].get() == hitChain[common]) hitAt = i;
    if (children[i].get() == viewChain[common]) viewAt = i;
  }
  return hitAt > viewAt;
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

// Types into the input with the keyboard; false when none has it.
bool typeIntoFirstResponder(const std::string& text) {
  plat::ui::Responder* responder = plat::ui::Responder::currentFirstResponder();
  if (auto* field = dynamic_cast<plat::ui::TextField*>(responder)) {
    field->insertText(text);
    return true;
  }
  if (auto* view = dynamic_cast<plat::ui::TextView*>(responder)) {
    view->insertText(text);
    return true;
  }
  return false;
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
std::vector<plat::ui::View*> allShowing(const std::string& text) {
  std::vector<plat::ui::View*> found;
  auto windows = plat::ui::Application::sharedApplication().windows();
  // The front window last in the list; search it first.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (*it && !(*it)->isHidden()) findIn(**it, text, &found);
  }
  return found;
}
}  // namespace hostcommands
}  // namespace

HostCommands::HostCommands(std::ostream& out) : out_(out) {}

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
          out_ << answer << std::endl;
        });
      });
    }
  }).detach();
}

plat::ui::View* HostCommands::findShowing(const std::string& text) {
  const auto found = hostcommands::allShowing(text);
  return found.empty() ? nullptr : found.front();
}

void HostCommands::run(const std::string& line, std::function<void(const std::string&)> answer) {
  const size_t space = line.find(' ');
  const std::string command = line.substr(0, space);
  const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
  if (command == "tap") return tapWhenTouchable(argument, hostcommands::kWaitSeconds, std::move(answer));
  if (command == "type" || command == "return") {
    const std::string text = command == "type" ? argument : std::string("\n");
    if (beforeAction_) beforeAction_();
    if (!hostcommands::typeIntoFirstResponder(text)) return answer("error: no input has the keyboard");
    return answer("ok");
  }
  if (command == "focus") {
    plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
    plat::ui::Responder* input = key ? hostcommands::firstInputIn(*key) : nullptr;
    if (!input || !input->becomeFirstResponder()) return answer("error: no input to type into");
    return answer("ok");
  }
  if (command == "wait") return waitFor(argument, hostcommands::kWaitSeconds, std::move(answer));
  if (command == "tree") {
    plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
    const std::string dump = key ? plat::ui::dumpWindow(*key) : std::string();
    return answer("tree " + plat::json::write(Json::Value(dump), plat::json::Style::kCompact));
  }
  if (command == "chat") return openChat(argument, std::move(answer));
  if (command == "snapshot") {
    if (!snapshotTaker_) return answer("error: no pictures are taken");
    std::string why;
    if (!snapshotTaker_(argument, &why)) return answer("error: " + why);
    return answer("ok");
  }
  if (command == "quit") {
    answer("ok");
    plat::MainLoop::main().quit();
    return;
  }
  answer("error: unknown command \"" + command + "\"");
}

void HostCommands::openChat(const std::string& uid, std::function<void(const std::string&)> answer) {
  if (uid.empty()) return answer("error: no uid");
  auto front = UserUtil::sharedInstance().getPresentedViewController();
  auto nav = std::dynamic_pointer_cast<plat::ui::NavigationController>(front);
  auto top = nav ? nav->topViewController() : front;
  if (!top) return answer("error: no screen to open the chat from");
  // As every screen opens a person's chat: the uid, from an ordinary
  // screen, pushed on the screen in front.
  auto chat = std::make_shared<BQChatViewController>();
  chat->setUid(uid);
  chat->setFrom_type(kChatFromOrdinary);
  if (auto base = std::dynamic_pointer_cast<BaseViewController>(top)) {
    if (!base->navigationController()) return answer("error: the screen in front has no navigation");
    base->pushViewController(chat, true);
  } else if (nav) {
    nav->pushViewController(chat, true);
  } else {
    return answer("error: the screen in front has no navigation");
  }
  answer("ok");
}

plat::ui::View* HostCommands::inSight(const std::string& text, plat::ui::Point* at, std::string* why) {
  const auto found = hostcommands::allShowing(text);
  if (why) *why = "no view shows \"" + text + "\"";
  for (plat::ui::View* view : found) {
    plat::ui::Window* window = view->window();
    if (!window) continue;
    // Where a user's finger would go: the middle of the text, whichever
    // view under it takes the touch (a button's title, a row's label).
    plat::ui::TouchInjector finger(*window);
    const plat::ui::Point middle = plat::ui::TouchInjector::centerInWindow(*view);
    plat::ui::View* hit = finger.viewAt(middle);
    if (hit && !hostcommands::inFront(hit, view)) {
      if (at) *at = middle;
      return view;
    }
    // The front one says why.
    if (why && view == found.front()) {
      *why = "\"" + text + "\" is covered" +
             (hit ? " by " + plat::ui::dumpViewTree(*hit).substr(0, 40) : std::string(" or out of sight"));
    }
  }
  return nullptr;
}

void HostCommands::tapWhenTouchable(const std::string& text, double secondsLeft,
                                    std::function<void(const std::string&)> answer) {
  plat::ui::Point at;
  std::string why;
  if (plat::ui::View* view = inSight(text, &at, &why)) {
    if (beforeAction_) beforeAction_();
    plat::ui::TouchInjector(*view->window()).tap(at);
    return answer("ok");
  }
  if (secondsLeft <= 0) return answer("error: " + why);
  std::weak_ptr<bool> alive = alive_;
  plat::MainLoop::main().postDelayed(plat::seconds(hostcommands::kWaitStepSeconds),
                                     [this, alive, text, secondsLeft, answer] {
                                       auto a = alive.lock();
                                       if (!a || !*a) return;
                                       tapWhenTouchable(text, secondsLeft - hostcommands::kWaitStepSeconds, answer);
                                     });
}

void HostCommands::waitFor(const std::string& text, double secondsLeft,
                           std::function<void(const std::string&)> answer) {
  // Shown where a person sees it: not under another view.
  std::string why;
  if (inSight(text, nullptr, &why)) return answer("ok");
  if (secondsLeft <= 0) return answer("error: \"" + text + "\" did not show: " + why);
  std::weak_ptr<bool> alive = alive_;
  plat::MainLoop::main().postDelayed(plat::seconds(hostcommands::kWaitStepSeconds),
                                     [this, alive, text, secondsLeft, answer] {
                                       auto a = alive.lock();
                                       if (!a || !*a) return;
                                       waitFor(text, secondsLeft - hostcommands::kWaitStepSeconds, answer);
                                     });
}

}  // namespace host
