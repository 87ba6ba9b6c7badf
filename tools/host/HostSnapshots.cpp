#include "tools/host/HostSnapshots.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>

#include "platform/FileManager.h"
#include "platform/StorageTrouble.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/MediaPlayer.h"
#include "platform/net/PlayerLayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/host/Host.h"
#include "tools/host/HostBanner.h"
#include "tools/host/HostSight.h"

namespace host {

namespace hostsnapshots {

bool visible(const plat::ui::View& view) { return !view.isHidden() && view.alpha() > 0; }

// The movies in a layer tree: how many show a picture, and whether one
// is still loading its first.
void countMovies(const plat::ui::Layer& layer, int* showing, bool* loading) {
  if (layer.isHidden()) return;
  if (auto* player = dynamic_cast<const plat::net::PlayerLayer*>(&layer)) {
    const auto& item = player->player() ? player->player()->currentItem() : nullptr;
    if (player->isReadyForDisplay()) {
      ++*showing;
    } else if (item && item->status() == plat::net::MediaPlayerItemStatus::Unknown) {
      *loading = true;
    }
  }
  for (const auto& sub : layer.sublayers()) countMovies(*sub, showing, loading);
}

void countMovies(const plat::ui::View& view, int* showing, bool* loading) {
  if (!visible(view)) return;
  countMovies(view.layer(), showing, loading);
  for (const auto& sub : view.subviews()) countMovies(*sub, showing, loading);
}

// Whether a shown layer of the tree has an animation that ends still on
// its way.
bool layerAnimatesToAnEnd(const plat::ui::Layer& layer) {
  if (layer.isHidden()) return false;
  if (layer.isAnimatingToAnEnd()) return true;
  return std::any_of(layer.sublayers().begin(), layer.sublayers().end(),
                     [](const auto& sub) { return layerAnimatesToAnEnd(*sub); });
}

// Whether a visible view of the tree draws other values than its tree
// holds for a while yet: a layer animation that ends on its way, a paging
// scroll view sliding to its page.
bool drawingCatchesUp(const plat::ui::View& view) {
  if (!visible(view)) return false;
  if (layerAnimatesToAnEnd(view.layer())) return true;
  if (auto* scroll = dynamic_cast<const plat::ui::ScrollView*>(&view)) {
    if (!(scroll->drawnContentOffset() == scroll->contentOffset())) return true;
  }
  return std::any_of(view.subviews().begin(), view.subviews().end(),
                     [](const auto& sub) { return drawingCatchesUp(*sub); });
}

bool contains(const plat::ui::View& outer, const plat::ui::View* inner) {
  for (const plat::ui::View* v = inner; v; v = v->superview()) {
    if (v == &outer) return true;
  }
  return false;
}

// The views of the screen and of the screens it shows, inside or over it.
void collectScreenViews(const std::shared_ptr<plat::ui::ScreenController>& screen,
                        std::vector<const plat::ui::View*>* views) {
  if (!screen) return;
  if (const auto view = screen->screenView()) views->push_back(view.get());
  for (const auto& shown : screen->screensOnTop()) collectScreenViews(shown, views);
}

// A file name's part of a picture's name: letters, digits, "-" and "_".
bool isPictureName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_';
    if (!ok) return false;
  }
  return true;
}

// The title of the screen as a person reads it: what its bar shows, else
// its own title, else, for the first screen of a tab, the tab's name.
std::string titleOf(const plat::ui::ScreenController* top) {
  auto* screen = dynamic_cast<const plat::ui::ViewController*>(top);
  if (!screen) return {};
  plat::ui::NavigationController* nav = screen->navigationController();
  if (nav) {
    auto bar = nav->navigationBar();
    if (!nav->isNavigationBarHidden() && bar && visible(*bar) && nav->topViewController().get() == screen) {
      if (auto label = bar->titleLabel(); label && visible(*label) && !label->text().empty()) return label->text();
    }
  }
  if (!screen->title().empty()) return screen->title();
  const plat::ui::ViewController* tabChild = screen;
  if (nav) {
    if (nav->viewControllers().empty() || nav->viewControllers().front().get() != screen) return {};
    tabChild = nav;
  }
  auto* tabs = tabChild->tabBarController();
  if (!tabs || tabChild->parentViewController() != static_cast<const plat::ui::ViewController*>(tabs)) return {};
  auto item = tabs->tabBar() ? tabs->tabBar()->selectedItem() : nullptr;
  return item ? item->title() : std::string();
}

// Text put in an HTML page as it stands.
std::string escapedForHtml(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The text of an HTML page as it was escaped.
std::string unescapedFromHtml(const std::string& text) {
  static const std::pair<const char*, char> kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [entity, c] : kEntities) {
      const size_t n = std::char_traits<char>::length(entity);
      if (text.compare(i, n, entity) == 0) {
        out += c;
        i += n;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// A moment's local time of day, to the millisecond.
std::string timeOfDay(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  char withMillis[48];
  std::snprintf(withMillis, sizeof withMillis, "%s.%03d", text, static_cast<int>(millis));
  return withMillis;
}

std::string timeOfDayNow() { return timeOfDay(plat::Clock::current().wallNow()); }

// The keyboard's window while it shows something over the key window (an
// input's accessory bar, or the view an input shows in place of the keys,
// such as a picker): a phone's screen shows it with the application.
plat::ui::Window* keyboardWindowOver(const plat::ui::Window& key) {
  plat::ui::Window* keys = plat::ui::Keyboard::shared().window();
  if (!keys || keys == &key || keys->isHidden() || !plat::ui::Keyboard::shared().isVisible()) return nullptr;
  const auto& shown = keys->subviews();
  const bool any = std::any_of(shown.begin(), shown.end(), [](const auto& v) { return visible(*v); });
  return any ? keys : nullptr;
}

// What a person sees: the key window with the keyboard's window over it,
// and the system's banner over both.
std::shared_ptr<plat::ui::Image> screenPicture(plat::ui::Window& key) {
  plat::ui::Window* keys = keyboardWindowOver(key);
  const HostBanner& banner = HostBanner::shared();
  if (!keys && banner.text().empty()) return plat::ui::snapshotImage(key);
  key.layoutTree();
  if (keys) keys->layoutTree();
  const plat::ui::Size size = key.bounds().size;
  if (size.width <= 0 || size.height <= 0) return nullptr;
  return plat::ui::drawImage(size, false, 0, [&](plat::ui::GraphicsContext& ctx) {
    key.renderInContext(ctx);
    if (keys) keys->renderInContext(ctx);
    banner.drawOver(ctx, size);
  });
}

}  // namespace hostsnapshots

HostSnapshots::HostSnapshots(std::string folder) : folder_(std::move(folder)) {}

HostSnapshots::~HostSnapshots() {
  *alive_ = false;
  if (token_.isValid()) plat::NotificationCenter::defaultCenter().removeObserver(token_);
}

bool HostSnapshots::start(std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec || !std::filesystem::is_directory(folder_)) {
    if (error) *error = "cannot make snapshot folder " + folder_ + ": " + ec.message();
    return false;
  }
  readEarlier();
  std::weak_ptr<bool> alive = alive_;
  token_ = plat::NotificationCenter::defaultCenter().addObserverForName(
      plat::ui::kScreensDidChangeNotification, {}, [this, alive](const plat::Notification&) {
        // Looked at on the next turn, once the change has settled (a push
        // adds the new screen's view after announcing it).
        plat::postToMain([this, alive] {
          if (alive.lock() && *alive.lock()) check();
        });
      });
  // Dialogs, toasts and movies come without a notice: the window is
  // looked at a few times a second as well.
  timer_ = plat::Timer(plat::seconds(kCheckSeconds), true, [this, alive] {
    if (alive.lock() && *alive.lock()) check();
  });
  return true;
}

HostSnapshots::Scene HostSnapshots::look() {
  Scene scene;
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  if (!window) return scene;
  auto root = window->rootViewController();
  auto top = plat::ui::ScreenController::topScreen(root);
  scene.top = top.get();
  scene.front = top ? top->className() : "window";
  // The window's views laid over those that hold the screens shown.
  std::vector<const plat::ui::View*> screenViews;
  hostsnapshots::collectScreenViews(root, &screenViews);
  const auto& children = window->subviews();
  size_t above = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    for (const plat::ui::View* view : screenViews) {
      if (hostsnapshots::contains(*children[i], view)) above = i + 1;
    }
  }
  // (A banner still above the top edge, sliding in or gone out, lies over
  // nothing yet.)
  for (size_t i = above; i < children.size(); ++i) {
    const plat::ui::View& child = *children[i];
    if (hostsnapshots::visible(child) && child.convertRectToView(child.bounds(), nullptr).intersects(window->bounds())) {
      scene.overlays.push_back(children[i].get());
    }
  }
  // The keyboard's window lies over them all.
  if (plat::ui::Window* keys = hostsnapshots::keyboardWindowOver(*window)) {
    for (const auto& child : keys->subviews()) {
      if (hostsnapshots::visible(*child)) scene.overlays.push_back(child.get());
    }
  }
  if (!scene.overlays.empty()) {
    scene.front += "-" + scene.overlays.back()->className();
  }
  hostsnapshots::countMovies(*window, &scene.moviesShowing, &scene.movieLoading);
  scene.title = hostsnapshots::titleOf(top.get());
  scene.moving = !movingScreens(*window).empty();
  return scene;
}

bool HostSnapshots::drawsItsTree(const Scene& now) {
  if (now.moving || now.movieLoading) return false;
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  if (!window) return true;
  if (hostsnapshots::drawingCatchesUp(*window)) return false;
  plat::ui::Window* keys = hostsnapshots::keyboardWindowOver(*window);
  return !keys || !hostsnapshots::drawingCatchesUp(*keys);
}

bool HostSnapshots::standing(const Scene& now) const {
  if (!drawsItsTree(now)) return false;
  // A new screen asks for its first contents as it comes.
  return !newScreen_ || plat::net::HttpRequest::unansweredCount() == 0;
}

void HostSnapshots::check() {
  const Scene now = look();
  const bool changed = !anyPicture_ || now.top != last_.top || now.overlays != last_.overlays ||
                       now.moviesShowing > last_.moviesShowing;
  if (!changed) {
    // A movie that went away is no change of its own.
    last_.moviesShowing = now.moviesShowing;
    waiting_ = false;
    return;
  }
  const plat::MonoTime at = plat::Clock::current().monotonicNow();
  // The wait starts again with each new top screen, not with each view
  // laid over one.
  if (!waiting_ || now.top != waitingTop_) {
    waiting_ = true;
    waitingSince_ = at;
    waitingTop_ = now.top;
    newScreen_ = !anyPicture_ || now.top != last_.top;
    stoodLastTurn_ = false;
  }
  const bool stands = standing(now);
  if (!stands && at - waitingSince_ < plat::seconds(kStandWaitSeconds)) {
    stoodLastTurn_ = false;
    return;
  }
  if (stands && !stoodLastTurn_) {
    // Pictured on a later turn: the work already queued (a list's reload
    // that an answer posted) is drawn first.
    stoodLastTurn_ = true;
    std::weak_ptr<bool> alive = alive_;
    plat::postToMain([this, alive] {
      if (auto a = alive.lock(); a && *a) check();
    });
    return;
  }
  stoodLastTurn_ = false;
  waiting_ = false;
  last_ = now;
  if (write(now.front, now.title)) anyPicture_ = true;
}

void HostSnapshots::flush() {
  const Scene now = look();
  const bool changed = !anyPicture_ || now.top != last_.top || now.overlays != last_.overlays ||
                       now.moviesShowing > last_.moviesShowing;
  if (!changed) return;
  waiting_ = false;
  last_ = now;
  if (write(now.front, now.title)) anyPicture_ = true;
}

void HostSnapshots::writeNamed(const std::string& name, std::function<void(const std::string& error)> done) {
  if (!hostsnapshots::isPictureName(name)) return done("a picture's name takes letters, digits, \"-\" and \"_\"");
  // Looked at on the next turn: the work already queued (a list's reload
  // that an answer posted) is drawn first.
  const plat::MonoTime asked = plat::Clock::current().monotonicNow();
  std::weak_ptr<bool> alive = alive_;
  plat::postToMain([this, alive, name, asked, done = std::move(done)]() mutable {
    if (auto a = alive.lock(); a && *a) writeNamedWhenDrawn(name, asked, std::move(done));
  });
}

void HostSnapshots::writeNamedWhenDrawn(const std::string& name, plat::MonoTime asked,
                                        std::function<void(const std::string& error)> done) {
  const plat::MonoTime at = plat::Clock::current().monotonicNow();
  if (!drawsItsTree(look()) && at - asked < plat::seconds(kStandWaitSeconds)) {
    std::weak_ptr<bool> alive = alive_;
    plat::MainLoop::main().postDelayed(
        plat::seconds(kDrawnCheckSeconds), [this, alive, name, asked, done = std::move(done)]() mutable {
          if (auto a = alive.lock(); a && *a) writeNamedWhenDrawn(name, asked, std::move(done));
        });
    return;
  }
  // The picture a change waits for comes first: the screen the name is
  // asked for stands as the asker wants it.
  flush();
  done(write(name, look().title) ? std::string() : std::string("no picture written"));
}

void HostSnapshots::writeExitPicture() {
  flush();
  write("exit", look().title);
}

void HostSnapshots::readEarlier() {
  // What the earlier index tells of each picture: its title and time.
  std::map<std::string, std::pair<std::string, std::string>> told;
  if (const auto page = plat::FileManager::contentsOfFile((std::filesystem::path(folder_) / "index.html").string())) {
    static const std::regex kFigure(
        "<figure id=\"[0-9]+\"><a href=\"([^\"]+)\">[^\n]*\n<figcaption>[0-9]+[.] <b>[^<]*</b>(?: <i>([^<]*)</i>)? "
        "at ([0-9:.]+)");
    for (auto it = std::sregex_iterator(page->begin(), page->end(), kFigure); it != std::sregex_iterator(); ++it) {
      told[hostsnapshots::unescapedFromHtml((*it)[1].str())] = {hostsnapshots::unescapedFromHtml((*it)[2].str()),
                                                               (*it)[3].str()};
    }
  }
  // (Numbers of at most nine digits: a longer one is no picture of ours.)
  static const std::regex kPicture("([0-9]{3,9})-(.+)[.]png");
  std::vector<std::pair<long, Taken>> earlier;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    const std::string name = entry.path().filename().string();
    std::smatch m;
    if (!entry.is_regular_file() || !std::regex_match(name, m, kPicture)) continue;
    Taken t{name, m[2].str(), {}, {}};
    if (auto it = told.find(name); it != told.end()) {
      t.title = it->second.first;
      t.time = it->second.second;
    } else {
      // Written when the file was last changed.
      const auto written = std::filesystem::last_write_time(entry.path(), ec);
      if (!ec) {
        t.time = hostsnapshots::timeOfDay(std::chrono::file_clock::to_sys(written));
      }
    }
    earlier.emplace_back(std::stol(m[1].str()), std::move(t));
  }
  std::sort(earlier.begin(), earlier.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.file < b.second.file;
  });
  for (auto& [n, t] : earlier) {
    count_ = std::max(count_, static_cast<int>(n));
    taken_.push_back(std::move(t));
  }
  if (!earlier.empty()) {
    hostLog("pictures go on after the " + std::to_string(earlier.size()) + " in " + folder_ + ", from " +
            std::to_string(count_ + 1));
  }
}

bool HostSnapshots::write(const std::string& label, const std::string& title) {
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  if (!window) return false;
  char number[16];
  std::snprintf(number, sizeof number, "%03d", count_ + 1);
  const std::filesystem::path base = std::filesystem::path(folder_) / (std::string(number) + "-" + label);
  const std::string path = base.string() + ".png";
  const auto picture = hostsnapshots::screenPicture(*window);
  const std::vector<uint8_t> png = picture ? picture->pngData() : std::vector<uint8_t>();
  std::string why = picture ? "no PNG of the picture" : "nothing to picture";
  if (png.empty() || !plat::FileManager::writeAtomically(path, png, &why)) {
    // On a full disk the platform's one line has said it already.
    if (!plat::StorageTrouble::full()) hostLog("cannot write snapshot " + path + ": " + why);
    return false;
  }
  // The same moment as text, for readers that cannot look at a picture;
  // the keyboard's window after the key window's.
  const std::string dump = base.string() + ".txt";
  std::string text = plat::ui::dumpWindow(*window);
  if (plat::ui::Window* keys = hostsnapshots::keyboardWindowOver(*window)) text += plat::ui::dumpWindow(*keys);
  if (!plat::FileManager::writeAtomically(dump, text, nullptr, 0600, plat::WriteDurability::leaveInCache)) {
    if (!plat::StorageTrouble::full()) hostLog("cannot write snapshot " + dump);
  }
  ++count_;
  taken_.push_back({std::string(number) + "-" + label + ".png", label, title, hostsnapshots::timeOfDayNow()});
  writeIndex();
  hostLog("snapshot " + path);
  return true;
}

void HostSnapshots::writeIndex() {
  using hostsnapshots::escapedForHtml;
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Pictures</title>\n<style>\n"
      "body { font-family: sans-serif; background: #f2f2f2; }\n"
      "figure { display: inline-block; margin: 8px; vertical-align: top; }\n"
      "img { width: 250px; border: 1px solid #999; background: #fff; }\n"
      "figcaption { font-size: 13px; max-width: 250px; overflow-wrap: anywhere; }\n"
      "</style>\n</head>\n<body>\n<h1>Pictures</h1>\n";
  for (size_t i = 0; i < taken_.size(); ++i) {
    const Taken& t = taken_[i];
    const std::string file = escapedForHtml(t.file);
    const std::string text = t.file.substr(0, t.file.size() - 4) + ".txt";
    page += "<figure id=\"" + std::to_string(i + 1) + "\"><a href=\"" + file + "\"><img src=\"" + file +
            "\" alt=\"" + escapedForHtml(t.label) + "\"></a>\n<figcaption>" + std::to_string(i + 1) + ". <b>" +
            escapedForHtml(t.label) + "</b>" + (t.title.empty() ? std::string() : " <i>" + escapedForHtml(t.title) + "</i>") +
            " at " + escapedForHtml(t.time) + " (<a href=\"" +
            escapedForHtml(text) + "\">text</a>)</figcaption></figure>\n";
  }
  page += "</body>\n</html>\n";
  const std::string index = (std::filesystem::path(folder_) / "index.html").string();
  if (!plat::FileManager::writeAtomically(index, page, nullptr, 0600, plat::WriteDurability::leaveInCache)) {
    if (!plat::StorageTrouble::full()) hostLog("cannot write " + index);
  }
}

}  // namespace host
