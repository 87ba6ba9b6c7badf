#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <algorithm>
#include <optional>
#include <filesystem>
#include <regex>
#include <vector>

#include "platform/FileManager.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"
#include "platform/net/HttpQueue.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/net/MediaPlayer.h"
#include "platform/net/PlayerLayer.h"
#include "tests/platform/ui/MovieTestFiles.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tools/host/HostSnapshots.h"

namespace host {
namespace {

struct Page : plat::ui::ScreenController {
  std::shared_ptr<plat::ui::View> view = plat::ui::make<plat::ui::View>();
  std::vector<std::shared_ptr<plat::ui::ScreenController>> above;
  std::shared_ptr<plat::ui::View> screenView() override { return view; }
  std::vector<std::shared_ptr<plat::ui::ScreenController>> screensOnTop() const override { return above; }
};
struct Detail : Page {};
// A view laid over the screen in the window (as dialogs and toasts are).
struct Sheet : plat::ui::View {
  using View::View;
};

class HostSnapshotsTest : public plat::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    folder_ = plat::FileManager::createUniqueFolder("", "tavolen-snapshots-");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    listener_.reset();
    std::filesystem::remove_all(folder_);
    plat::NotificationCenter::defaultCenter().removeAllObserversForTesting();
    UiTest::TearDown();
  }
  // The pictures written, in order.
  std::vector<std::string> pictures() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/pictures")) {
      if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // A loopback address that takes connections and never answers.
  std::string silentAddress() {
    listener_ = std::make_unique<nettest::LoopbackPort>(true);
    return listener_->url("/movie.mp4");
  }
  // The named picture, as the host's command asks it: "" once written,
  // else why not. The manual clock moves only as far as the picture waits.
  static std::string named(HostSnapshots& snapshots, const std::string& name) {
    std::optional<std::string> told;
    snapshots.writeNamed(name, [&told](const std::string& error) { told = error; });
    for (double waited = 0; !told && waited <= HostSnapshots::kStandWaitSeconds;
         waited += HostSnapshots::kDrawnCheckSeconds) {
      plat::MainLoop::main().runFor(plat::seconds(HostSnapshots::kDrawnCheckSeconds));
    }
    return told.value_or("no answer");
  }
  // A window with a root screen, pictured from now on.
  std::shared_ptr<plat::ui::Window> pictured(HostSnapshots& snapshots) {
    auto window = plat::ui::make<plat::ui::Window>(plat::ui::Rect(0, 0, 40, 60));
    window->setBackgroundColor(plat::ui::Color::redColor());
    window->makeKeyAndVisible();
    std::string error;
    EXPECT_TRUE(snapshots.start(&error)) << error;
    window->setRootViewController(root_);
    return window;
  }
  // A movie surface over the whole window.
  static std::shared_ptr<plat::net::PlayerLayer> movieIn(plat::ui::View& view, const std::string& url) {
    auto layer = plat::net::PlayerLayer::playerLayer();
    layer->setFrame(view.bounds());
    layer->setPlayer(plat::net::MediaPlayer::playerWithURL(url));
    view.layer().addSublayer(layer);
    return layer;
  }
  std::string folder_;
  std::shared_ptr<Page> root_ = std::make_shared<Page>();
  std::unique_ptr<nettest::LoopbackPort> listener_;
};

TEST_F(HostSnapshotsTest, PicturesTheKeyWindowWhenTheTopScreenChangesAndAtExit) {
  auto window = plat::ui::make<plat::ui::Window>(plat::ui::Rect(0, 0, 40, 60));
  window->setBackgroundColor(plat::ui::Color::redColor());
  window->makeKeyAndVisible();
  HostSnapshots snapshots(folder_ + "/pictures");
  std::string error;
  ASSERT_TRUE(snapshots.start(&error)) << error;
  auto root = std::make_shared<Page>();
  window->setRootViewController(root);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(snapshots.picturesWritten(), 1);
  // The same top screen again: no new picture.
  plat::ui::ScreenController::notifyScreensChanged();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(snapshots.picturesWritten(), 1);
  root->above.push_back(std::make_shared<Detail>());
  plat::ui::ScreenController::notifyScreensChanged();
  plat::MainLoop::main().runUntilIdle();
  snapshots.writeExitPicture();
  EXPECT_EQ(snapshots.picturesWritten(), 3);
  for (const char* name : {"001-Page.png", "002-Detail.png", "003-exit.png"}) {
    const auto path = folder_ + "/pictures/" + name;
    auto picture = plat::ui::Image::imageWithContentsOfFile(path);
    ASSERT_TRUE(picture) << path;
    EXPECT_EQ(picture->size().width * picture->scale(), picture->pixelWidth());
    EXPECT_GT(picture->pixelAt(1, 1).red, 0.9) << path;
  }
  // Beside each picture, the window's text at that moment.
  const std::pair<const char*, const char*> dumps[] = {
      {"001-Page.txt", "top screen Page\n"}, {"002-Detail.txt", "top screen Detail\n"},
      {"003-exit.txt", "top screen Detail\n"}};
  for (const auto& [name, top] : dumps) {
    const auto text = plat::FileManager::contentsOfFile(folder_ + "/pictures/" + name);
    ASSERT_TRUE(text) << name;
    EXPECT_NE(text->find("root screen Page\n"), std::string::npos) << *text;
    EXPECT_NE(text->find(top), std::string::npos) << *text;
  }
}

TEST_F(HostSnapshotsTest, ViewsLaidOverTheScreenTakeAPictureWhenTheyComeAndGo) {
  HostSnapshots snapshots(folder_ + "/pictures");
  auto window = pictured(snapshots);
  plat::MainLoop::main().runUntilIdle();
  auto sheet = std::make_shared<Sheet>(window->bounds());
  window->addSubview(sheet);
  // No notice comes with it: the next look at the window finds it.
  advance(HostSnapshots::kCheckSeconds);
  auto hidden = std::make_shared<Sheet>(window->bounds());
  hidden->setHidden(true);
  window->addSubview(hidden);
  advance(HostSnapshots::kCheckSeconds * 3);
  sheet->removeFromSuperview();
  advance(HostSnapshots::kCheckSeconds);
  EXPECT_EQ(pictures(), (std::vector<std::string>{"001-Page.png", "002-Page-Sheet.png", "003-Page.png"}));
  const auto text = plat::FileManager::contentsOfFile(folder_ + "/pictures/002-Page-Sheet.txt");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("Sheet"), std::string::npos) << *text;
}

// What an input shows in the keyboard's window (its accessory bar, a picker
// in place of the keys) lies over the screen on a phone: it takes a picture
// as it comes and goes, and is in the picture and the text beside it.
struct InputPicker : plat::ui::View {
  using View::View;
};
struct InputBar : plat::ui::View {
  using View::View;
};

TEST_F(HostSnapshotsTest, TheKeyboardsWindowIsPicturedOverTheScreen) {
  HostSnapshots snapshots(folder_ + "/pictures");
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  auto window = plat::ui::make<plat::ui::Window>(screen);
  window->setBackgroundColor(plat::ui::Color::redColor());
  window->makeKeyAndVisible();
  std::string error;
  ASSERT_TRUE(snapshots.start(&error)) << error;
  window->setRootViewController(root_);
  plat::MainLoop::main().runUntilIdle();
  auto picker = std::make_shared<InputPicker>(plat::ui::Rect(0, 0, screen.width(), 200));
  picker->setBackgroundColor(plat::ui::Color::blueColor());
  auto bar = std::make_shared<InputBar>(plat::ui::Rect(0, 0, screen.width(), 40));
  bar->setBackgroundColor(plat::ui::Color::greenColor());
  plat::ui::Keyboard::shared().inputDidBegin(bar, picker);
  advance(HostSnapshots::kCheckSeconds);
  plat::ui::Keyboard::shared().inputDidEnd();
  advance(HostSnapshots::kCheckSeconds * 2);
  ASSERT_EQ(pictures(), (std::vector<std::string>{"001-Page.png", "002-Page-InputPicker.png", "003-Page.png"}));

  const auto shown = plat::ui::Image::imageWithContentsOfFile(folder_ + "/pictures/002-Page-InputPicker.png");
  const auto gone = plat::ui::Image::imageWithContentsOfFile(folder_ + "/pictures/003-Page.png");
  ASSERT_TRUE(shown && gone);
  // Pixels to the point (the file does not say its scale).
  const double scale = shown->pixelHeight() / screen.height();
  const auto at = [&](const plat::ui::Image& picture, double y) {
    return picture.pixelAt(static_cast<int>(screen.width() / 2 * scale), static_cast<int>(y * scale));
  };
  const double bottom = screen.height() - 10;
  EXPECT_GT(at(*shown, bottom).blue, 0.9) << "the picker at the foot";
  EXPECT_LT(at(*shown, bottom).red, 0.1);
  EXPECT_GT(at(*shown, screen.height() - 220).green, 0.9) << "the bar above it";
  EXPECT_GT(at(*shown, 40).red, 0.9) << "the screen above them";
  EXPECT_GT(at(*gone, bottom).red, 0.9) << "the screen alone once the input ended";
  const auto text = plat::FileManager::contentsOfFile(folder_ + "/pictures/002-Page-InputPicker.txt");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("root screen Page\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("InputPicker"), std::string::npos) << *text;
  EXPECT_NE(text->find("InputBar"), std::string::npos) << *text;
}

TEST_F(HostSnapshotsTest, APictureWaitsForTheFirstPictureOfAMovieOnTheScreen) {
  const std::string movie = folder_ + "/movie.mp4";
  ASSERT_TRUE(movietest::writeMovie(movie, 10, 10, 40, 60, {0, 255, 0}, {0, 255, 0}));
  HostSnapshots snapshots(folder_ + "/pictures");
  auto window = pictured(snapshots);
  auto layer = movieIn(*root_->view, "file://" + movie);
  // The screen came with a movie that is still loading: no picture yet.
  plat::MainLoop::main().runUntilIdle();
  ASSERT_TRUE(plat::MainLoop::main().runUntil([&] { return layer->isReadyForDisplay(); }, plat::seconds(10)));
  EXPECT_EQ(snapshots.picturesWritten(), 0);
  advance(HostSnapshots::kCheckSeconds);
  ASSERT_EQ(pictures(), std::vector<std::string>{"001-Page.png"});
  const auto picture = plat::ui::Image::imageWithContentsOfFile(folder_ + "/pictures/001-Page.png");
  ASSERT_TRUE(picture);
  EXPECT_GT(picture->pixelAt(40, 60).green, 0.8) << "the movie's picture, not the red window";
  EXPECT_LT(picture->pixelAt(40, 60).red, 0.2);
}

TEST_F(HostSnapshotsTest, AMovieThatDoesNotLoadHoldsThePictureOnlyAWhile) {
  HostSnapshots snapshots(folder_ + "/pictures");
  auto window = pictured(snapshots);
  auto layer = movieIn(*root_->view, silentAddress());
  plat::MainLoop::main().runUntilIdle();
  advance(HostSnapshots::kStandWaitSeconds - 0.5);
  EXPECT_EQ(snapshots.picturesWritten(), 0);
  advance(1);
  EXPECT_EQ(pictures(), std::vector<std::string>{"001-Page.png"});
  EXPECT_EQ(layer->player()->currentItem()->status(), plat::net::MediaPlayerItemStatus::Unknown);
}

TEST_F(HostSnapshotsTest, ANamedPictureTakesOnlyAPlainName) {
  HostSnapshots snapshots(folder_ + "/pictures");
  auto window = pictured(snapshots);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(named(snapshots, "home_tab-2"), "");
  for (const char* bad : {"", "../up", "a/b", "two words", ".hidden"}) {
    EXPECT_EQ(named(snapshots, bad), "a picture's name takes letters, digits, \"-\" and \"_\"") << bad;
  }
  EXPECT_EQ(pictures(), (std::vector<std::string>{"001-Page.png", "002-home_tab-2.png"}));
}

// The folder's index.html shows every picture in order, with its name and
// time and a link to its text, and follows each new picture.
TEST_F(HostSnapshotsTest, TheIndexListsEveryPictureInOrderAsTheyCome) {
  HostSnapshots snapshots(folder_ + "/pictures");
  auto window = pictured(snapshots);
  plat::MainLoop::main().runUntilIdle();
  const std::string index = folder_ + "/pictures/index.html";
  ASSERT_EQ(named(snapshots, "home"), "");
  const auto first = plat::FileManager::contentsOfFile(index);
  ASSERT_TRUE(first);
  root_->above.push_back(std::make_shared<Detail>());
  plat::ui::ScreenController::notifyScreensChanged();
  plat::MainLoop::main().runUntilIdle();
  snapshots.writeExitPicture();
  const auto page = plat::FileManager::contentsOfFile(index);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->rfind("<!DOCTYPE html>\n<html>", 0), 0u) << *page;
  EXPECT_NE(page->find("</body>\n</html>\n"), std::string::npos);
  // One figure a picture, in the order taken; each names its file, its
  // screen and its time; the first page held only the first two.
  const std::regex figure(
      "<figure id=\"([0-9]+)\"><a href=\"([^\"]+)\"><img src=\"([^\"]+)\" alt=\"([^\"]+)\"></a>\n"
      "<figcaption>[0-9]+[.] <b>([^<]+)</b>(?: <i>[^<]*</i>)? at ([0-9]{2}:[0-9]{2}:[0-9]{2}[.][0-9]{3}) [(]<a href=\"([^\"]+)\">text</a>[)]"
      "</figcaption></figure>");
  std::vector<std::pair<std::string, std::string>> listed;
  for (auto it = std::sregex_iterator(page->begin(), page->end(), figure); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    EXPECT_EQ(m[1].str(), std::to_string(listed.size() + 1));
    EXPECT_EQ(m[2].str(), m[3].str());
    EXPECT_EQ(m[4].str(), m[5].str());
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/pictures/" + m[3].str())) << m[3];
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/pictures/" + m[7].str())) << m[7];
    listed.emplace_back(m[3].str(), m[5].str());
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"001-Page.png", "Page"}, {"002-home.png", "home"}, {"003-Detail.png", "Detail"}, {"004-exit.png", "exit"}};
  EXPECT_EQ(listed, expected);
  EXPECT_NE(first->find("002-home.png"), std::string::npos);
  EXPECT_EQ(first->find("003-Detail.png"), std::string::npos);
  // Written whole each time: no temporary file is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/pictures")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "index.html" || entry.path().extension() == ".png" || entry.path().extension() == ".txt")
        << name;
  }
}

// A picture named after a new screen shows it: taken once no screen is
// coming or going and the requests the screen made are answered (a few
// seconds at most); on a pop, the screen gone back to, not the one
// leaving. Its title goes into the index.
TEST_F(HostSnapshotsTest, APictureOfANewScreenWaitsUntilItStandsAndItsLoadsAreAnswered) {
  struct Lists : plat::ui::ViewController {};
  struct Details : plat::ui::ViewController {};
  auto lists = std::make_shared<Lists>();
  lists->setTitle("All lists");
  lists->view()->setBackgroundColor(plat::ui::Color::redColor());
  auto nav = plat::ui::NavigationController::withRootViewController(lists);
  auto window = plat::ui::make<plat::ui::Window>(plat::ui::Rect(0, 0, 60, 200));
  window->makeKeyAndVisible();
  window->setRootViewController(nav);
  advance(1);
  HostSnapshots snapshots(folder_ + "/pictures");
  std::string error;
  ASSERT_TRUE(snapshots.start(&error)) << error;
  advance(HostSnapshots::kCheckSeconds);
  ASSERT_EQ(pictures(), std::vector<std::string>{"001-Lists.png"});

  // The details ask the server for their contents as they come.
  auto details = std::make_shared<Details>();
  details->setTitle("One list");
  details->view()->setBackgroundColor(plat::ui::Color::greenColor());
  const std::string silent = silentAddress();
  auto load = plat::net::HttpRequest::requestWithURL(silent);
  plat::net::HttpQueue queue(1);
  queue.addOperation(load);
  nav->pushViewController(details, true);
  advance(plat::ui::kScreenTransitionSeconds + HostSnapshots::kCheckSeconds);
  EXPECT_EQ(snapshots.picturesWritten(), 1) << "the load is not answered";
  load->cancel();
  advance(HostSnapshots::kCheckSeconds);
  ASSERT_EQ(pictures(), (std::vector<std::string>{"001-Lists.png", "002-Details.png"}));
  auto shot = plat::ui::Image::imageWithContentsOfFile(folder_ + "/pictures/002-Details.png");
  ASSERT_TRUE(shot);
  EXPECT_GT(shot->pixelAt(shot->pixelWidth() / 2, shot->pixelHeight() - 2).green, 0.9) << "the details' ground";
  EXPECT_LT(shot->pixelAt(shot->pixelWidth() / 2, shot->pixelHeight() - 2).red, 0.1);

  // A load that never ends holds the picture only a while.
  auto stuck = plat::net::HttpRequest::requestWithURL(silent);
  queue.addOperation(stuck);
  nav->popViewControllerAnimated(true);
  advance(HostSnapshots::kStandWaitSeconds - 0.5);
  EXPECT_EQ(snapshots.picturesWritten(), 2);
  advance(1);
  ASSERT_EQ(pictures(), (std::vector<std::string>{"001-Lists.png", "002-Details.png", "003-Lists.png"}));
  shot = plat::ui::Image::imageWithContentsOfFile(folder_ + "/pictures/003-Lists.png");
  ASSERT_TRUE(shot);
  EXPECT_GT(shot->pixelAt(shot->pixelWidth() / 2, shot->pixelHeight() - 2).red, 0.9) << "the lists, not the details";
  EXPECT_LT(shot->pixelAt(shot->pixelWidth() / 2, shot->pixelHeight() - 2).green, 0.1);
  stuck->cancel();
  const auto index = plat::FileManager::contentsOfFile(folder_ + "/pictures/index.html");
  ASSERT_TRUE(index);
  EXPECT_NE(index->find("<b>Details</b> <i>One list</i> at "), std::string::npos) << *index;
  EXPECT_NE(index->find("<b>Lists</b> <i>All lists</i> at "), std::string::npos) << *index;
}

// A folder that holds pictures of an earlier run goes on from its highest
// number: no picture is overwritten and the index lists them all, the
// earlier ones as they were told.
TEST_F(HostSnapshotsTest, AReusedFolderGoesOnFromItsHighestNumberAndLosesNoPicture) {
  std::string error;
  std::optional<std::vector<uint8_t>> firstBytes;
  {
    HostSnapshots earlier(folder_ + "/pictures");
    auto window = pictured(earlier);
    plat::MainLoop::main().runUntilIdle();
    ASSERT_EQ(named(earlier, "home"), "");
    firstBytes = plat::FileManager::dataOfFile(folder_ + "/pictures/001-Page.png");
  }
  ASSERT_TRUE(firstBytes);
  const auto earlierIndex = plat::FileManager::contentsOfFile(folder_ + "/pictures/index.html");
  ASSERT_TRUE(earlierIndex);
  const std::string firstCaption = earlierIndex->substr(earlierIndex->find("1. <b>Page</b>"), 30);
  // A stray picture of another run, numbered past them, without an index
  // entry of its own.
  std::filesystem::copy_file(folder_ + "/pictures/001-Page.png", folder_ + "/pictures/007-Other.png");

  HostSnapshots later(folder_ + "/pictures");
  root_ = std::make_shared<Page>();
  auto window = pictured(later);
  plat::MainLoop::main().runUntilIdle();
  ASSERT_EQ(named(later, "home"), "");
  EXPECT_EQ(pictures(), (std::vector<std::string>{"001-Page.png", "002-home.png", "007-Other.png", "008-Page.png",
                                                 "009-home.png"}));
  EXPECT_EQ(plat::FileManager::dataOfFile(folder_ + "/pictures/001-Page.png"), firstBytes) << "not overwritten";
  const auto page = plat::FileManager::contentsOfFile(folder_ + "/pictures/index.html");
  ASSERT_TRUE(page);
  std::vector<std::string> listed;
  const std::regex figure("<img src=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(page->begin(), page->end(), figure); it != std::sregex_iterator(); ++it) {
    listed.push_back((*it)[1].str());
  }
  EXPECT_EQ(listed, pictures());
  EXPECT_NE(page->find(firstCaption), std::string::npos) << "the earlier time kept: " << firstCaption << "\n" << *page;
  EXPECT_NE(page->find("3. <b>Other</b> at "), std::string::npos) << *page;
}

// A picture shows what the window's tree holds when it is asked or due:
// not a view still fading in, a page still sliding in, or a list whose
// reload is already queued. It waits for them to be drawn, and no longer
// than the wait for a standing screen.
TEST_F(HostSnapshotsTest, APictureShowsWhatTheTreeHoldsOnceItIsDrawn) {
  struct Case {
    const char* what;
    // Changes the screen to green, drawn at once or on the way.
    std::function<void(Page& page)> change;
  };
  auto green = [](plat::ui::View& view) { view.setBackgroundColor(plat::ui::Color::greenColor()); };
  const Case cases[] = {
      {"a view whose fade-in is on its way",
       [&](Page& page) {
         auto shown = plat::ui::make<plat::ui::View>(page.view->bounds());
         green(*shown);
         page.view->addSubview(shown);
         auto fade = plat::ui::BasicAnimation::animationWithKeyPath(plat::ui::kKeyPathOpacity);
         fade->fromValue = 0;
         fade->toValue = 1;
         fade->duration = 0.5;
         shown->layer().addAnimation(fade, "fade");
       }},
      {"a page sliding into sight",
       [&](Page& page) {
         auto pages = plat::ui::make<plat::ui::ScrollView>(page.view->bounds());
         pages->setPagingEnabled(true);
         const plat::ui::Size size = page.view->bounds().size;
         pages->setContentSize({size.width * 2, size.height});
         auto second = plat::ui::make<plat::ui::View>(plat::ui::Rect(size.width, 0, size.width, size.height));
         green(*second);
         pages->addSubview(second);
         page.view->addSubview(pages);
         plat::ui::View::animateWithDuration(0.5, [&] { pages->setContentOffset({size.width, 0}); });
       }},
      {"a reload already queued", [&](Page& page) { plat::postToMain([&page, green] { green(*page.view); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool asked : {true, false}) {
      SCOPED_TRACE(asked ? "asked" : "automatic");
      std::filesystem::remove_all(folder_ + "/pictures");
      HostSnapshots snapshots(folder_ + "/pictures");
      root_ = std::make_shared<Page>();
      root_->view->setFrame(plat::ui::Rect(0, 0, 40, 60));
      root_->view->setBackgroundColor(plat::ui::Color::redColor());
      auto window = pictured(snapshots);
      plat::MainLoop::main().runUntilIdle();
      ASSERT_EQ(snapshots.picturesWritten(), 1);
      const plat::MonoTime changed = clock_->monotonicNow();
      std::string shot;
      if (asked) {
        c.change(*root_);
        ASSERT_EQ(named(snapshots, "asked"), "");
        shot = "002-asked.png";
      } else {
        // A screen comes over it as the window's view changes so.
        root_->above.push_back(std::make_shared<Detail>());
        plat::ui::ScreenController::notifyScreensChanged();
        c.change(*root_);
        for (double waited = 0; snapshots.picturesWritten() < 2 && waited <= HostSnapshots::kStandWaitSeconds;
             waited += HostSnapshots::kCheckSeconds) {
          advance(HostSnapshots::kCheckSeconds);
        }
        shot = "002-Detail.png";
      }
      EXPECT_LE(clock_->monotonicNow() - changed, plat::seconds(HostSnapshots::kStandWaitSeconds))
          << "no longer than a screen is waited for";
      const auto picture = plat::ui::Image::imageWithContentsOfFile(folder_ + "/pictures/" + shot);
      ASSERT_TRUE(picture) << shot;
      const auto middle = picture->pixelAt(picture->pixelWidth() / 2, picture->pixelHeight() / 2);
      EXPECT_GT(middle.green, 0.8) << "the green the tree holds";
      EXPECT_LT(middle.red, 0.2);
    }
  }
}

// What repeats for ever (a spinner) is the screen as it stands: a picture
// asked beside it comes on the next turn, not at the end of the wait.
TEST_F(HostSnapshotsTest, AnAnimationThatRepeatsForEverHoldsNoPicture) {
  HostSnapshots snapshots(folder_ + "/pictures");
  auto window = pictured(snapshots);
  plat::MainLoop::main().runUntilIdle();
  auto spin = plat::ui::BasicAnimation::animationWithKeyPath(plat::ui::kKeyPathRotationZ);
  spin->toValue = 6.28;
  spin->repeatCount = HUGE_VALF;
  root_->view->layer().addAnimation(spin, "spin");
  std::optional<std::string> told;
  snapshots.writeNamed("spinning", [&told](const std::string& error) { told = error; });
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(told, std::optional<std::string>("")) << "taken on the next turn";
}

TEST_F(HostSnapshotsTest, AFolderThatCannotBeMadeIsAnError) {
  const std::string file = folder_ + "/plain-file";
  { std::FILE* f = std::fopen(file.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
  HostSnapshots snapshots(file + "/inside");
  std::string error;
  EXPECT_FALSE(snapshots.start(&error));
  EXPECT_NE(error.find("cannot make snapshot folder"), std::string::npos);
}

}  // namespace
}  // namespace host
