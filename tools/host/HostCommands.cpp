#include "tools/host/HostCommands.h"

#include <istream>
#include <ostream>
#include <thread>

#include <json/value.h>

#include "app/account/UserUtil.h"
#include "app/chat/BQChatViewController.h"
#include "app/core/BaseViewController.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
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
    // So is one drawn on its background picture only (a back button).
    const auto background = button->backgroundImageForState(plat::ui::kControlStateNormal);
    if (background && background->name() == text) return true;
    return button->titleForState(button->state()).value_or(
               button->titleForState(plat::ui::kControlStateNormal).value_or("")) == text;
  }
  if (auto* field = dynamic_cast<const plat::ui::TextField*>(&view)) {
    return field->text() == text || (field->text().empty() && field->placeholder() == text);
  }
  // A picture on its own (the picture of a bar's custom button) is named
  // by its picture too.
  if (auto* image = dynamic_cast<const plat::ui::ImageView*>(&view)) {
    return image->image() && image->image()->name() == text;
  }
  return false;
}

// The touch lands on the view itself, on a view around it (a button around
// its title) or on one inside it.
bool related(const plat::ui::View* hit, const plat::ui::View* view) {
  if (!hit) return false;
  for (const plat::ui::View* v = view; v; v = v->superview()) {
    if (v == hit) return true;
  }
  for (const plat::ui::View* v = hit; v; v = v->superview()) {
    if (v == view) return true;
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

plat::ui::View* findIn(plat::ui::View& view, const std::string& text) {
  if (view.isHidden() || view.alpha() <= 0) return nullptr;
  // Views in front (later subviews) first.
  const auto& children = view.subviews();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (plat::ui::View* found = findIn(**it, text)) return found;
  }
  return shows(view, text) ? &view : nullptr;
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
  auto windows = plat::ui::Application::sharedApplication().windows();
  // The front window last in the list; search it first.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (!*it || (*it)->isHidden()) continue;
    if (plat::ui::View* found = hostcommands::findIn(**it, text)) return found;
  }
  return nullptr;
}

void HostCommands::run(const std::string& line, std::function<void(const std::string&)> answer) {
  const size_t space = line.find(' ');
  const std::string command = line.substr(0, space);
  const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
  if (command == "tap") return tapWhenTouchable(argument, hostcommands::kWaitSeconds, std::move(answer));
  if (command == "type" || command == "return") {
    const std::string text = command == "type" ? argument : std::string("\n");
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

void HostCommands::tapWhenTouchable(const std::string& text, double secondsLeft,
                                    std::function<void(const std::string&)> answer) {
  plat::ui::View* view = findShowing(text);
  plat::ui::Window* window = view ? view->window() : nullptr;
  std::string why = "no view shows \"" + text + "\"";
  if (view && window) {
    // Where a user's finger would go: the middle of the text, whichever
    // view under it takes the touch (a button's title, a row's label).
    plat::ui::TouchInjector finger(*window);
    const plat::ui::Point at = plat::ui::TouchInjector::centerInWindow(*view);
    plat::ui::View* hit = finger.viewAt(at);
    if (hostcommands::related(hit, view)) {
      finger.tap(at);
      return answer("ok");
    }
    why = "\"" + text + "\" is covered" + (hit ? " by " + plat::ui::dumpViewTree(*hit).substr(0, 40) : std::string());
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
  if (findShowing(text)) return answer("ok");
  if (secondsLeft <= 0) return answer("error: \"" + text + "\" did not show");
  std::weak_ptr<bool> alive = alive_;
  plat::MainLoop::main().postDelayed(plat::seconds(hostcommands::kWaitStepSeconds),
                                     [this, alive, text, secondsLeft, answer] {
                                       auto a = alive.lock();
                                       if (!a || !*a) return;
                                       waitFor(text, secondsLeft - hostcommands::kWaitStepSeconds, answer);
                                     });
}

}  // namespace host
