#include "tools/host/HostCommands.h"

#include <istream>
#include <ostream>
#include <thread>

#include <json/value.h>

#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/Window.h"

namespace host {

namespace {
namespace hostcommands {
constexpr double kWaitSeconds = 20;
constexpr double kWaitStepSeconds = 0.05;

bool visible(const plat::ui::View& view) {
  for (const plat::ui::View* v = &view; v; v = v->superview()) {
    if (v->isHidden() || v->alpha() <= 0) return false;
  }
  return true;
}

bool shows(const plat::ui::View& view, const std::string& text) {
  if (auto* label = dynamic_cast<const plat::ui::Label*>(&view)) return label->text() == text;
  if (auto* button = dynamic_cast<const plat::ui::Button*>(&view)) {
    return button->titleForState(button->state()).value_or(
               button->titleForState(plat::ui::kControlStateNormal).value_or("")) == text;
  }
  if (auto* field = dynamic_cast<const plat::ui::TextField*>(&view)) {
    return field->text() == text || (field->text().empty() && field->placeholder() == text);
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
  if (command == "tap") {
    plat::ui::View* view = findShowing(argument);
    plat::ui::Window* window = view ? view->window() : nullptr;
    if (!view || !window) return answer("error: no view shows \"" + argument + "\"");
    plat::ui::TouchInjector finger(*window);
    if (!finger.tapView(*view)) return answer("error: \"" + argument + "\" cannot be touched");
    return answer("ok");
  }
  if (command == "type") {
    auto* field = dynamic_cast<plat::ui::TextField*>(plat::ui::Responder::currentFirstResponder());
    if (!field) return answer("error: no input has the keyboard");
    field->insertText(argument);
    return answer("ok");
  }
  if (command == "wait") return waitFor(argument, hostcommands::kWaitSeconds, std::move(answer));
  if (command == "tree") {
    plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
    const std::string dump = key ? plat::ui::dumpWindow(*key) : std::string();
    return answer("tree " + plat::json::write(Json::Value(dump), plat::json::Style::kCompact));
  }
  if (command == "quit") {
    answer("ok");
    plat::MainLoop::main().quit();
    return;
  }
  answer("error: unknown command \"" + command + "\"");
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
