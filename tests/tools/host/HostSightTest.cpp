#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/FileManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/web/WebView.h"
#include "tests/platform/ui/web/WebTestSupport.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/tools/host/HostPictureChecks.h"
#include "tools/host/HostSight.h"

namespace host {
namespace {
namespace hostsighttest {

namespace ui = plat::ui;

// A server on a free loopback port that takes connections and says
// nothing: a load from it stays on its way.
using SilentServer = nettest::LoopbackPort;

class HostSightTest : public ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = ui::make<ui::Window>(ui::Rect(0, 0, 200, 300));
    // A screen shows black where nothing is drawn: the window is white, as
    // the application's screens are.
    window_->setBackgroundColor(ui::Color::whiteColor());
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    ui::DialogView::dismissAllForTesting();
    window_.reset();
    UiTest::TearDown();
  }
  std::shared_ptr<ui::Label> label(ui::View& in, const std::string& text, const ui::Rect& frame) {
    auto l = ui::make<ui::Label>(frame);
    l->setText(text);
    in.addSubview(l);
    return l;
  }
  static const SeenText* seen(const Sight& sight, const std::string& text) {
    for (const SeenText& t : sight.texts) {
      if (t.text == text) return &t;
    }
    return nullptr;
  }
  // The findings of a look at the window, through its JSON as the walk
  // reads it.
  std::vector<std::string> findings(SightMemory* memory = nullptr) {
    const auto json = plat::json::parse(sightJson(lookAt(*window_, memory), {}));
    EXPECT_TRUE(json);
    return json ? hostpictures::lookFindings(*json) : std::vector<std::string>{};
  }
  // The findings with whether each may still change as loads come.
  std::vector<hostpictures::Finding> findingsOf(SightMemory* memory = nullptr) {
    const auto json = plat::json::parse(sightJson(lookAt(*window_, memory), {}));
    EXPECT_TRUE(json);
    return json ? hostpictures::lookFindingsOf(*json) : std::vector<hostpictures::Finding>{};
  }
  // The look as the walk reads it.
  Json::Value lookJson() { return plat::json::parse(sightJson(lookAt(*window_), {})).value_or(Json::Value()); }
  // Whether one finding holds every piece.
  static bool found(const std::vector<std::string>& findings, const std::vector<std::string>& pieces) {
    return std::any_of(findings.begin(), findings.end(), [&](const std::string& f) {
      return std::all_of(pieces.begin(), pieces.end(), [&](const std::string& p) { return f.find(p) != std::string::npos; });
    });
  }
  // A picture of `w` x `h` pixels at scale 1, each pixel opaque and of the
  // grey `grey(x, y)`.
  static ui::Image::Ptr picture(int w, int h, const std::function<int(int, int)>& grey) {
    auto image = std::make_shared<ui::Image>(w, h, 1);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const auto g = static_cast<uint32_t>(grey(x, y) & 0xff);
        image->mutablePixels()[static_cast<size_t>(y) * w + x] = 0xff000000u | (g << 16) | (g << 8) | g;
      }
    }
    return image;
  }
  std::shared_ptr<ui::ImageView> imageView(ui::View& in, ui::Image::Ptr image, const ui::Rect& frame,
                                           ui::ContentMode mode = ui::ContentMode::ScaleToFill) {
    auto v = ui::make<ui::ImageView>(frame);
    v->setImage(std::move(image));
    v->setContentMode(mode);
    in.addSubview(v);
    return v;
  }
  std::shared_ptr<ui::Window> window_;
};

// What a person sees of the labels: the shown ones with their text's
// rectangle in the window, cut by the views that clip; none that is
// hidden, transparent, scrolled away or under an opaque view.
TEST_F(HostSightTest, TextsInSightAreTheShownOnesWithTheirDrawnRectangles) {
  auto root = ui::make<ui::View>(window_->bounds());
  window_->addSubview(root);
  auto plain = label(*root, "Plain", ui::Rect(10, 10, 100, 20));
  label(*root, "", ui::Rect(10, 40, 100, 20));
  label(*root, "Hidden", ui::Rect(10, 40, 100, 20))->setHidden(true);
  auto faded = ui::make<ui::View>(ui::Rect(0, 60, 200, 30));
  faded->setAlpha(0);
  root->addSubview(faded);
  label(*faded, "Faded away", ui::Rect(0, 0, 100, 20));
  // A list that clips: one row in sight, one half in, one scrolled away.
  auto list = ui::make<ui::ScrollView>(ui::Rect(0, 100, 200, 50));
  list->setContentSize({200, 300});
  root->addSubview(list);
  label(*list, "Row one", ui::Rect(0, 0, 200, 20));
  label(*list, "Row three", ui::Rect(0, 40, 200, 20));
  label(*list, "Row nine", ui::Rect(0, 200, 200, 20));
  // Under an opaque card, and under a clear one.
  label(*root, "Under a card", ui::Rect(10, 160, 100, 20));
  label(*root, "Under glass", ui::Rect(10, 190, 100, 20));
  auto card = ui::make<ui::View>(ui::Rect(0, 155, 200, 30));
  card->setBackgroundColor(ui::Color::whiteColor());
  root->addSubview(card);
  auto glass = ui::make<ui::View>(ui::Rect(0, 185, 200, 30));
  root->addSubview(glass);
  // Past the window's right edge.
  auto wide = label(*root, "Running out of the window", ui::Rect(150, 250, 150, 20));

  const Sight sight = lookAt(*window_);
  std::vector<std::string> texts;
  for (const SeenText& t : sight.texts) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Plain", "Row one", "Row three", "Under glass",
                                             "Running out of the window"}));
  ASSERT_TRUE(seen(sight, "Plain"));
  const ui::Rect drawn = plain->drawnTextRect();
  EXPECT_EQ(seen(sight, "Plain")->rect, drawn.offsetBy(10, 10));
  ASSERT_TRUE(seen(sight, "Row three"));
  EXPECT_LE(seen(sight, "Row three")->rect.maxY(), 150) << "cut by the list";
  ASSERT_TRUE(seen(sight, "Running out of the window"));
  EXPECT_GT(seen(sight, "Running out of the window")->rect.maxX(), 200) << "not cut by the window";
  EXPECT_EQ(sight.window, (ui::Size{200, 300}));
}

// Pictures in sight, bundle ones by their names: an image view's, a
// button's background, one without a name; one out of sight is not told.
TEST_F(HostSightTest, PicturesInSightAreNamed) {
  const auto named = ui::Image::imageNamed("return");
  ASSERT_TRUE(named) << "a picture of the resources";
  auto root = ui::make<ui::View>(window_->bounds());
  window_->addSubview(root);
  auto shown = ui::make<ui::ImageView>(ui::Rect(10, 10, 20, 20));
  shown->setImage(named);
  root->addSubview(shown);
  auto unnamed = ui::make<ui::ImageView>(ui::Rect(40, 10, 20, 20));
  unnamed->setImage(std::make_shared<ui::Image>(4, 4));
  root->addSubview(unnamed);
  auto outside = ui::make<ui::ImageView>(ui::Rect(400, 10, 20, 20));
  outside->setImage(named);
  root->addSubview(outside);
  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  button->setFrame(ui::Rect(10, 50, 40, 30));
  button->setBackgroundImage(named, ui::kControlStateNormal);
  root->addSubview(button);
  const Sight sight = lookAt(*window_);
  std::vector<std::pair<std::string, ui::Rect>> pictures;
  for (const SeenPicture& p : sight.pictures) pictures.emplace_back(p.name, p.rect);
  EXPECT_EQ(pictures, (std::vector<std::pair<std::string, ui::Rect>>{{"return", ui::Rect(10, 10, 20, 20)},
                                                                    {"", ui::Rect(40, 10, 20, 20)},
                                                                    {"return", ui::Rect(10, 50, 40, 30)}}));
  // As JSON, with the names that found no picture given.
  const auto json = plat::json::parse(sightJson(sight, {"gone"}));
  ASSERT_TRUE(json);
  EXPECT_EQ((*json)["pictures"][2]["rect"][3].asDouble(), 30);
  EXPECT_EQ((*json)["missing"][0].asString(), "gone");
  EXPECT_EQ((*json)["window"][0].asDouble(), 200);
}

// The screens stand still once a push is over: until then the screen
// going and the one coming are told.
TEST_F(HostSightTest, APushInProgressIsNotSettled) {
  struct First : ui::ViewController {};
  struct Second : ui::ViewController {};
  auto nav = ui::NavigationController::withRootViewController(std::make_shared<First>());
  window_->setRootViewController(nav);
  advance(1);
  EXPECT_TRUE(lookAt(*window_).settled);
  nav->pushViewController(std::make_shared<Second>(), true);
  const Sight moving = lookAt(*window_);
  EXPECT_FALSE(moving.settled);
  EXPECT_NE(std::find(moving.moving.begin(), moving.moving.end(), nav->topViewController()->className()),
            moving.moving.end());
  advance(ui::kScreenTransitionSeconds + 0.1);
  const Sight still = lookAt(*window_);
  EXPECT_TRUE(still.settled);
  EXPECT_TRUE(still.moving.empty());
  EXPECT_EQ(still.screen, nav->topViewController()->className());
}

// A text of the colour of what lies under it is not in sight, and the
// walk finds it; a light grey on white still reads.
TEST_F(HostSightTest, ATextThatDoesNotStandOutFromItsGroundIsNotInSight) {
  auto root = ui::make<ui::View>(window_->bounds());
  root->setBackgroundColor(ui::Color::whiteColor());
  window_->addSubview(root);
  label(*root, "White on white", ui::Rect(10, 10, 150, 20))->setTextColor(ui::Color::whiteColor());
  label(*root, "Almost white", ui::Rect(10, 40, 150, 20))->setTextColor(ui::Color::white(0.96));
  label(*root, "Light grey", ui::Rect(10, 70, 150, 20))->setTextColor(ui::Color::white(0.8));
  // White on a dark card reads.
  auto card = ui::make<ui::View>(ui::Rect(0, 100, 200, 40));
  card->setBackgroundColor(ui::Color::fromBytes(60, 60, 60));
  root->addSubview(card);
  label(*card, "White on dark", ui::Rect(10, 10, 150, 20))->setTextColor(ui::Color::whiteColor());

  const Sight sight = lookAt(*window_);
  std::vector<std::string> texts;
  for (const SeenText& t : sight.texts) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Light grey", "White on dark"}));
  std::vector<std::string> faint;
  for (const UnseenText& t : sight.unseen) faint.push_back(t.why + ": " + t.text);
  EXPECT_EQ(faint, (std::vector<std::string>{"faint: White on white", "faint: Almost white"}));
  const auto f = findings();
  EXPECT_TRUE(found(f, {"\"White on white\"", "does not stand out"})) << ::testing::PrintToString(f);
  EXPECT_FALSE(found(f, {"Light grey"})) << ::testing::PrintToString(f);
  EXPECT_EQ(f.size(), 2u) << ::testing::PrintToString(f);
}

// A text under an opaque view of its own screen, a part of it or all, is
// found; one under a layer in front (a sheet over the screens), in a list
// the user scrolled, or on the screen below a pushed one, is only out of
// sight.
TEST_F(HostSightTest, ATextCoveredByItsOwnScreenIsFoundButNotOneScrolledOrUnderASheet) {
  struct Below : ui::ViewController {};
  struct Top : ui::ViewController {};
  auto below = std::make_shared<Below>();
  auto top = std::make_shared<Top>();
  auto nav = ui::NavigationController::withRootViewController(top);
  nav->setNavigationBarHidden(true);
  window_->setRootViewController(nav);
  advance(1);
  // Another screen's view kept in the tree under the top screen's.
  label(*below->view(), "On the screen below", ui::Rect(10, 100, 150, 20));
  nav->view()->insertSubviewAtIndex(below->view(), 0);
  auto root = top->view();
  root->setBackgroundColor(ui::Color::whiteColor());
  auto cut = label(*root, "Cut by a bar", ui::Rect(10, 55, 150, 20));
  label(*root, "Hidden whole", ui::Rect(10, 40, 150, 20));
  auto bar = ui::make<ui::View>(ui::Rect(0, 0, 200, 65));
  bar->setBackgroundColor(ui::Color::fromBytes(242, 173, 46));
  root->addSubview(bar);
  // A list scrolled down, a row gone under the bar.
  auto list = ui::make<ui::ScrollView>(ui::Rect(0, 0, 200, 200));
  list->setContentSize({200, 600});
  root->insertSubviewAtIndex(list, 0);
  label(*list, "Scrolled under", ui::Rect(10, 50, 150, 20));
  list->setContentOffset({0, 40});
  // A sheet over the screens, its own layer of the window.
  label(*root, "Under a sheet", ui::Rect(10, 250, 150, 20));
  auto sheet = ui::make<ui::View>(ui::Rect(0, 240, 200, 60));
  sheet->setBackgroundColor(ui::Color::whiteColor());
  window_->addSubview(sheet);

  const Sight sight = lookAt(*window_);
  const SeenText* seenCut = seen(sight, "Cut by a bar");
  ASSERT_TRUE(seenCut);
  EXPECT_GT(seenCut->covered, 0.1);
  EXPECT_FALSE(seenCut->scrolled);
  std::vector<std::string> unseen;
  for (const UnseenText& t : sight.unseen) unseen.push_back(t.why + ": " + t.text + (t.scrolled ? " (scrolled)" : ""));
  EXPECT_EQ(unseen, (std::vector<std::string>{"covered: Scrolled under (scrolled)", "covered: Hidden whole"}));
  const auto f = findings();
  EXPECT_TRUE(found(f, {"\"Cut by a bar\"", "is cut"})) << ::testing::PrintToString(f);
  EXPECT_TRUE(found(f, {"\"Hidden whole\"", "is covered"})) << ::testing::PrintToString(f);
  EXPECT_EQ(f.size(), 2u) << ::testing::PrintToString(f);
  // Moved below the bar, the first text is whole.
  cut->setFrame(ui::Rect(10, 70, 150, 20));
  EXPECT_FALSE(found(findings(), {"Cut by a bar"}));
}

// The page behind a dialog's shade is not read: its texts are neither
// in sight, nor faint, nor lying under the dialog's own.
TEST_F(HostSightTest, TextsBehindADialogsShadeAreNotJudged) {
  auto root = ui::make<ui::View>(window_->bounds());
  window_->addSubview(root);
  label(*root, "Oliver Hayes", ui::Rect(10, 100, 150, 20));
  label(*root, "Kids   Phonics", ui::Rect(10, 130, 150, 20))->setTextColor(ui::Color::white(0.85));
  auto shade = ui::make<ui::View>(window_->bounds());
  shade->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.7));
  window_->addSubview(shade);
  label(*shade, "Live", ui::Rect(40, 100, 60, 20))->setTextColor(ui::Color::whiteColor());
  const Sight sight = lookAt(*window_);
  std::vector<std::string> texts;
  for (const SeenText& t : sight.texts) texts.push_back(t.text);
  EXPECT_EQ(texts, std::vector<std::string>{"Live"});
  EXPECT_TRUE(findings().empty()) << ::testing::PrintToString(findings());
}

// A picture drawn over some of a text's letters (a chevron over the first
// digit of a price) is found; one whose clear part lies over the text, or
// a button's own picture beside its title, is not.
TEST_F(HostSightTest, ATextUnderAPictureDrawnOverItIsFound) {
  auto root = ui::make<ui::View>(window_->bounds());
  window_->addSubview(root);
  label(*root, "60 coins", ui::Rect(10, 10, 150, 20));
  label(*root, "300 coins", ui::Rect(10, 50, 150, 20));
  // A stroke 3 pixels wide down the middle of a clear picture.
  auto stroke = std::make_shared<ui::Image>(12, 30, 1);
  for (int y = 0; y < 30; ++y) {
    for (int x = 5; x < 8; ++x) stroke->mutablePixels()[static_cast<size_t>(y) * 12 + x] = 0xff808080u;
  }
  imageView(*root, stroke, ui::Rect(6, 5, 12, 30));
  // Over the second, only the clear part of the picture.
  imageView(*root, stroke, ui::Rect(-4, 45, 12, 30));
  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  button->setFrame(ui::Rect(10, 100, 150, 40));
  button->setTitle("Share", ui::kControlStateNormal);
  button->setTitleColor(ui::Color::blackColor(), ui::kControlStateNormal);
  button->setImage(stroke, ui::kControlStateNormal);
  root->addSubview(button);
  window_->layoutTree();
  const auto f = findings();
  EXPECT_TRUE(found(f, {"\"60 coins\"", "lies under a picture drawn over it"})) << ::testing::PrintToString(f);
  EXPECT_EQ(f.size(), 1u) << ::testing::PrintToString(f);
}

// The bar's white title and chevron over a screen that runs white under
// the bar are in the tree but not drawn; over a dark ground they are.
TEST_F(HostSightTest, ABarTitleAndBackButtonOnTheirOwnColourAreNotDrawn) {
  struct Page : ui::ViewController {};
  auto first = std::make_shared<Page>();
  first->setTitle("First");
  auto back = ui::BarButtonItem::itemWithTitle("", ui::BarButtonItemStyle::Plain, {});
  first->navigationItem()->setBackBarButtonItem(back);
  auto second = std::make_shared<Page>();
  second->setTitle("Details");
  auto nav = ui::NavigationController::withRootViewController(first);
  auto bar = nav->navigationBar();
  bar->setBackgroundImage(std::make_shared<ui::Image>(1, 1));
  ui::TextAttributes white;
  white.foregroundColor = ui::Color::whiteColor();
  bar->setTitleTextAttributes(white);
  // The chevron is white where it is drawn, clear around.
  auto chevron = std::make_shared<ui::Image>(12, 21, 1);
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 12; ++x) {
      if (std::abs(x - 6) < 2) chevron->mutablePixels()[static_cast<size_t>(y) * 12 + x] = 0xffffffffu;
    }
  }
  back->setBackButtonBackgroundImage(chevron);
  window_->setRootViewController(nav);
  nav->pushViewController(second, false);
  advance(1);
  second->view()->setBackgroundColor(ui::Color::whiteColor());
  // A dark text of the screen under the chevron, which cuts into it: no
  // chevron a person sees.
  label(*second->view(), "Phone", ui::Rect(10, 22, 80, 40))->setFont(ui::Font::boldSystemFontOfSize(30));
  Sight sight = lookAt(*window_);
  EXPECT_TRUE(sight.bar.shown);
  EXPECT_EQ(sight.bar.title, "Details");
  EXPECT_FALSE(sight.bar.titleSeen);
  EXPECT_TRUE(sight.bar.back);
  EXPECT_FALSE(sight.bar.backSeen);
  auto f = findings();
  EXPECT_TRUE(found(f, {"the bar's title \"Details\" is not drawn"})) << ::testing::PrintToString(f);
  EXPECT_TRUE(found(f, {"the bar's back button is not drawn"})) << ::testing::PrintToString(f);
  // The screen's own ground under the bar shows them.
  auto ground = ui::make<ui::View>(ui::Rect(0, 0, 200, 64));
  ground->setBackgroundColor(ui::Color::fromBytes(242, 173, 46));
  second->view()->addSubview(ground);
  sight = lookAt(*window_);
  EXPECT_TRUE(sight.bar.titleSeen);
  EXPECT_TRUE(sight.bar.backSeen);
  f = findings();
  EXPECT_FALSE(found(f, {"the bar's"})) << ::testing::PrintToString(f);
}

// A view that shows its placeholder once its load was answered, or a
// placeholder with nothing loaded into it, is found; one whose load is
// still on its way is not.
TEST_F(HostSightTest, APlaceholderShownAfterItsLoadWasAnsweredIsFound) {
  const std::string folder = plat::FileManager::createUniqueFolder("", "tavolen-sight-");
  ASSERT_FALSE(folder.empty());
  {
    plat::net::ImageLoader loader(folder + "/cache");
    const auto head = ui::Image::imageNamed("head");
    ASSERT_TRUE(head);
    auto root = ui::make<ui::View>(window_->bounds());
    window_->addSubview(root);
    // Answered at once: an address that names nothing.
    auto answered = imageView(*root, nullptr, ui::Rect(10, 10, 40, 40));
    plat::net::setImageWithURL(*answered, "", head, 0, {}, {}, &loader);
    // Nothing loaded into it: the picture other loads show meanwhile.
    auto never = imageView(*root, head, ui::Rect(60, 10, 40, 40));
    // On its way: a server that takes the connection and says nothing.
    SilentServer silent(true);
    ASSERT_NE(silent.port(), 0);
    auto waiting = imageView(*root, nullptr, ui::Rect(110, 10, 40, 40));
    plat::net::setImageWithURL(*waiting, silent.url("/never.png"), head, 0, {}, {}, &loader);
    const auto f = findings();
    EXPECT_TRUE(found(f, {"(10.0, 10.0", "shows its placeholder although its load", "was answered"}))
        << ::testing::PrintToString(f);
    EXPECT_TRUE(found(f, {"(60.0, 10.0", "shows a placeholder: nothing was loaded into it"}))
        << ::testing::PrintToString(f);
    EXPECT_FALSE(found(f, {"(110.0, 10.0"})) << ::testing::PrintToString(f);
    // A picture in its place is no placeholder.
    answered->setImage(picture(80, 80, [](int x, int y) { return (x + y) % 2 ? 255 : 0; }));
    EXPECT_FALSE(found(findings(), {"(10.0, 10.0"}));
    plat::net::cancelCurrentImageLoad(*waiting);
  }
  std::filesystem::remove_all(folder);
}

// A picture with edges drawn at more than twice its pixels is blurred; a
// smooth one, a flat one or one at its size is not.
TEST_F(HostSightTest, APictureDrawnAtMoreThanTwiceItsPixelsIsBlurred) {
  const double scale = ui::Screen::mainScreen().scale();
  auto root = ui::make<ui::View>(window_->bounds());
  window_->addSubview(root);
  const auto checks = [](int x, int y) { return (x / 2 + y / 2) % 2 ? 230 : 20; };
  // 10 pixels over 40 points.
  imageView(*root, picture(10, 10, checks), ui::Rect(10, 10, 40, 40));
  // Its pixels at the screen's: sharp.
  const int sharp = static_cast<int>(40 * scale);
  imageView(*root, picture(sharp, sharp, checks), ui::Rect(60, 10, 40, 40));
  // A soft backdrop (a step of 2 between neighbours) and a flat colour.
  imageView(*root, picture(30, 30, [](int x, int y) { return 40 + 2 * x + y; }), ui::Rect(110, 10, 80, 80));
  imageView(*root, picture(1, 1, [](int, int) { return 90; }), ui::Rect(10, 100, 180, 40));
  const auto f = findings();
  EXPECT_TRUE(found(f, {"(10.0, 10.0", "is drawn at " + hostpictures::number(4 * scale) + " times its 10 x 10 pixels"}))
      << ::testing::PrintToString(f);
  EXPECT_EQ(f.size(), 1u) << ::testing::PrintToString(f);
}

// A picture whose aspect the drawing changes by more than a tenth is
// squashed; fitted it is not, nor a stripe stretched along itself.
TEST_F(HostSightTest, APictureWhoseAspectIsChangedIsFound) {
  const double scale = ui::Screen::mainScreen().scale();
  auto root = ui::make<ui::View>(window_->bounds());
  window_->addSubview(root);
  const int w = static_cast<int>(40 * scale);
  const auto checks = [](int x, int y) { return (x / 4 + y / 4) % 2 ? 230 : 20; };
  // Twice as wide as high, filled into a square.
  imageView(*root, picture(w, w / 2, checks), ui::Rect(10, 10, 40, 40));
  imageView(*root, picture(w, w / 2, checks), ui::Rect(60, 10, 40, 40), ui::ContentMode::ScaleAspectFit);
  // Within a tenth.
  imageView(*root, picture(w, w, checks), ui::Rect(110, 10, 40, 43));
  // Stripes across, stretched along them.
  imageView(*root, picture(4, w / 2, [](int, int y) { return y % 4 < 2 ? 230 : 20; }), ui::Rect(10, 100, 180, 20));
  const auto f = findings();
  EXPECT_TRUE(found(f, {"(10.0, 10.0", "has its aspect changed by 100 %"})) << ::testing::PrintToString(f);
  EXPECT_EQ(f.size(), 1u) << ::testing::PrintToString(f);
}

// A toast still in front after its time is found; one within it is not.
TEST_F(HostSightTest, AToastStillInFrontAfterItsTimeIsFound) {
  SightMemory memory;
  auto root = ui::make<ui::View>(window_->bounds());
  window_->addSubview(root);
  // Laid on the window without its timer, as one whose end never comes.
  auto stuck = std::make_shared<ui::Toast>("Saved");
  stuck->setDurationMs(1000);
  stuck->setFrame(ui::Rect(20, 100, 160, 40));
  window_->addSubview(stuck);
  EXPECT_TRUE(findings(&memory).empty());
  advance(2);
  EXPECT_TRUE(findings(&memory).empty()) << "within its time and the slack";
  advance(2);
  auto f = findings(&memory);
  EXPECT_TRUE(found(f, {"the Toast \"Saved\" is still in front 3.0 s after its time"})) << ::testing::PrintToString(f);
  EXPECT_EQ(f.size(), 1u) << ::testing::PrintToString(f);
  // One shown as the application shows it goes by itself.
  stuck->removeFromSuperview();
  auto toast = ui::Toast::makeText("Sent");
  toast->setDurationMs(1000);
  toast->show();
  EXPECT_TRUE(findings(&memory).empty());
  advance(4);
  EXPECT_TRUE(findings(&memory).empty());
}

// A segmented control's titles are texts: a text of the page that runs
// into one is found; under an opaque bar over a scrolled page it is gone.
TEST_F(HostSightTest, SegmentTitlesAreTextsThatOthersMayRunInto) {
  auto root = ui::make<ui::View>(window_->bounds());
  root->setBackgroundColor(ui::Color::whiteColor());
  window_->addSubview(root);
  auto page = ui::make<ui::ScrollView>(window_->bounds());
  page->setContentSize({200, 900});
  root->addSubview(page);
  label(*page, "Good at", ui::Rect(10, 110, 80, 20));
  auto segments = ui::make<ui::SegmentedControl>(std::vector<std::string>{"Posts", "Profile"}, ui::Rect(0, 100, 200, 40));
  segments->setSelectedSegmentIndex(1);
  root->addSubview(segments);
  Sight sight = lookAt(*window_);
  ASSERT_TRUE(seen(sight, "Posts"));
  EXPECT_TRUE(seen(sight, "Posts")->segment);
  EXPECT_TRUE(seen(sight, "Profile"));
  EXPECT_EQ(seen(sight, "Posts")->rect,
            segments->convertRectToView(segments->titleRectForSegmentAtIndex(0), nullptr));
  auto f = findings();
  EXPECT_TRUE(found(f, {"\"Good at\"", "lies over \"Posts\""})) << ::testing::PrintToString(f);
  // An opaque bar, the page scrolled under it.
  segments->setBackgroundColor(ui::Color::whiteColor());
  page->setContentOffset({0, 5});
  f = findings();
  EXPECT_TRUE(f.empty()) << ::testing::PrintToString(f);
  EXPECT_FALSE(seen(lookAt(*window_), "Good at"));
}

// A text view's lines are texts a person reads (a chat line): in sight
// where they are drawn, judged as a label's are: one under an opaque
// view of its screen is covered, a label laid over one lies over it.
TEST_F(HostSightTest, ATextViewsLinesAreReadAsTextsAre) {
  auto root = ui::make<ui::View>(window_->bounds());
  root->setBackgroundColor(ui::Color::whiteColor());
  window_->addSubview(root);
  const auto line = [&](const std::string& text, const ui::Rect& frame) {
    auto view = ui::make<ui::TextView>(frame);
    view->setEditable(false);
    view->setText(text);
    root->addSubview(view);
    return view;
  };
  auto chat = line("@Mia Chen Hello from the walk", ui::Rect(10, 10, 180, 40));
  line("@Leo Wang Hello from Shenzhen!", ui::Rect(10, 60, 180, 40));
  label(*root, "A name over the line", ui::Rect(20, 60, 150, 40));
  line("Under a card", ui::Rect(10, 120, 180, 40));
  auto card = ui::make<ui::View>(ui::Rect(0, 110, 200, 60));
  card->setBackgroundColor(ui::Color::fromBytes(60, 60, 60));
  root->addSubview(card);
  line("", ui::Rect(10, 200, 180, 40));
  const Sight sight = lookAt(*window_);
  const SeenText* seenChat = seen(sight, "@Mia Chen Hello from the walk");
  ASSERT_TRUE(seenChat);
  EXPECT_EQ(seenChat->rect, chat->convertRectToView(chat->drawnTextRect(), nullptr));
  const auto f = findings();
  EXPECT_TRUE(found(f, {"\"@Leo Wang Hello from Shenzhen!\"", "lies over \"A name over the line\""}) ||
              found(f, {"\"A name over the line\"", "lies over \"@Leo Wang Hello from Shenzhen!\""}))
      << ::testing::PrintToString(f);
  EXPECT_TRUE(found(f, {"\"Under a card\"", "is covered"})) << ::testing::PrintToString(f);
  EXPECT_EQ(f.size(), 2u) << ::testing::PrintToString(f);
}

// A web page's blocks of words are texts a person reads (a paragraph that
// wraps with its words apart): a heading under a see-through bar's ground
// (a picture drawn over its letters) is found; inset by the bar's height
// it is clear.
TEST_F(HostSightTest, AWebPagesTextsAreReadWhereThePageDrawsThem) {
  auto web = ui::make<ui::WebView>(window_->bounds());
  window_->addSubview(web);
  web->loadHTMLString("<html><head><title>Terms</title></head><body style=\"margin: 0; padding: 16px\">"
                       "<h1 style=\"margin: 0\">Our terms</h1><p>Read them whole.</p>"
                       "<p style=\"width: 100px\">you are responsible for the coins bought</p></body></html>",
                       "https://example.invalid/terms");
  ASSERT_TRUE(webtest::waitForLoad(*web));
  ASSERT_EQ(web->loadState(), "finished");
  // The bar's ground, a grey picture two thirds opaque, over the top.
  auto ground = std::make_shared<ui::Image>(4, 4, 1);
  for (uint32_t& px : ground->mutablePixels()) px = 0xb07c7c7cu;
  imageView(*web, ground, ui::Rect(0, 0, 200, 64));
  Sight sight = lookAt(*window_);
  const SeenText* heading = seen(sight, "Our terms");
  ASSERT_TRUE(heading) << "the page's heading is read: " << sightJson(sight, {});
  const SeenText* line = seen(sight, "Read them whole.");
  ASSERT_TRUE(line);
  // A paragraph that wraps is read with its words apart where its lines end.
  const SeenText* wrapped = seen(sight, "you are responsible for the coins bought");
  ASSERT_TRUE(wrapped) << sightJson(sight, {});
  EXPECT_GT(wrapped->rect.height(), 2 * line->rect.height()) << "on several lines";
  auto f = findings();
  EXPECT_TRUE(found(f, {"\"Our terms\"", "lies under a picture drawn over it"})) << ::testing::PrintToString(f);
  // Inset by the bar's height, as a page under a bar is.
  web->scrollView()->setContentInset({64, 0, 0, 0});
  web->scrollView()->setContentOffset({0, -64});
  f = findings();
  EXPECT_TRUE(f.empty()) << ::testing::PrintToString(f);
  ASSERT_TRUE(seen(lookAt(*window_), "Our terms"));
  EXPECT_GE(seen(lookAt(*window_), "Our terms")->rect.y(), 64);
}

// A text pushed past the edge of a view that clips it (a cell's right
// column moved by its editing indent) is cut; one a scrolling view cuts
// along the way it scrolls is not: scrolling brings it out.
TEST_F(HostSightTest, ATextCutByTheEdgeOfAViewThatClipsItIsFound) {
  auto root = ui::make<ui::View>(window_->bounds());
  root->setBackgroundColor(ui::Color::whiteColor());
  window_->addSubview(root);
  auto cell = std::make_shared<ui::TableViewCell>();
  cell->setFrame(ui::Rect(0, 10, 200, 40));
  root->addSubview(cell);
  auto courseware = label(*cell, "Courseware", ui::Rect(150, 10, 80, 20));
  // A list that scrolls down, a row half out of its bottom; a strip that
  // scrolls across, a word half past its right edge.
  auto list = ui::make<ui::ScrollView>(ui::Rect(0, 60, 200, 50));
  list->setContentSize({200, 300});
  root->addSubview(list);
  label(*list, "Half a row", ui::Rect(10, 40, 150, 20));
  auto strip = ui::make<ui::ScrollView>(ui::Rect(0, 120, 200, 40));
  strip->setContentSize({600, 40});
  root->addSubview(strip);
  label(*strip, "Past the edge", ui::Rect(150, 10, 100, 20));
  const Sight sight = lookAt(*window_);
  const SeenText* cut = seen(sight, "Courseware");
  ASSERT_TRUE(cut);
  EXPECT_GT(cut->clipped, 0.1);
  EXPECT_EQ(cut->clippedBy, "TableViewCell");
  auto f = findings();
  EXPECT_TRUE(found(f, {"\"Courseware\"", "lies past the edge of the TableViewCell that clips it"}))
      << ::testing::PrintToString(f);
  EXPECT_EQ(f.size(), 1u) << ::testing::PrintToString(f);
  // Kept at its distance from the right edge.
  courseware->setFrame(ui::Rect(110, 10, 80, 20));
  f = findings();
  EXPECT_TRUE(f.empty()) << ::testing::PrintToString(f);
}

// A row being edited opens room on its left for its selection mark: left
// one flat colour it shows none.
TEST_F(HostSightTest, ARowBeingEditedWithoutASelectionMarkIsFound) {
  auto root = ui::make<ui::View>(window_->bounds());
  root->setBackgroundColor(ui::Color::whiteColor());
  window_->addSubview(root);
  auto row = std::make_shared<ui::TableViewCell>();
  row->setFrame(ui::Rect(0, 10, 200, 60));
  row->textLabel()->setText("Daniel Brooks");
  root->addSubview(row);
  EXPECT_TRUE(lookAt(*window_).editing.empty()) << "not being edited";
  row->setEditing(true, false);
  Sight sight = lookAt(*window_);
  ASSERT_EQ(sight.editing.size(), 1u);
  EXPECT_FALSE(sight.editing[0].marked);
  auto f = findings();
  EXPECT_TRUE(found(f, {"the row (0.0, 10.0, 200.0 x 60.0) being edited shows no selection mark"}))
      << ::testing::PrintToString(f);
  // A mark in that room.
  auto mark = ui::make<ui::View>(ui::Rect(10, 20, 20, 20));
  mark->setBackgroundColor(ui::Color::fromBytes(242, 173, 46));
  row->addSubview(mark);
  sight = lookAt(*window_);
  ASSERT_EQ(sight.editing.size(), 1u);
  EXPECT_TRUE(sight.editing[0].marked);
  EXPECT_TRUE(findings().empty()) << ::testing::PrintToString(findings());
}

// A pushed screen is left by its back button, a left item that is a back
// arrow or a word, or the tab bar: one whose only left item is another
// picture (a search) leaves a person stuck; a root with that item is not.
TEST_F(HostSightTest, APushedScreenWithNoWayBackIsFound) {
  struct Page : ui::ViewController {};
  auto first = std::make_shared<Page>();
  first->setTitle("Me");
  auto nav = ui::NavigationController::withRootViewController(first);
  window_->setRootViewController(nav);
  advance(1);
  const auto leftItem = [](ui::ViewController& screen, const char* picture) {
    screen.navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::itemWithImage(ui::Image::imageNamed(picture), ui::BarButtonItemStyle::Plain, {}));
  };
  leftItem(*first, "search");
  struct Case {
    const char* what;
    const char* leftPicture;  // none: the bar's own back button
    const char* leftTitle;
    bool stuck;
  };
  const std::vector<Case> cases = {
      {"a search item", "search", nullptr, true},
      {"the back arrow", "return", nullptr, false},
      {"a word", nullptr, "Cancel", false},
      {"the bar's back button", nullptr, nullptr, false},
  };
  EXPECT_FALSE(found(findings(), {"stuck"})) << "a root";
  for (const Case& c : cases) {
    auto page = std::make_shared<Page>();
    page->setTitle("Live");
    if (c.leftPicture) leftItem(*page, c.leftPicture);
    if (c.leftTitle) {
      page->navigationItem()->setLeftBarButtonItem(
          ui::BarButtonItem::itemWithTitle(c.leftTitle, ui::BarButtonItemStyle::Plain, {}));
    }
    nav->pushViewController(page, false);
    advance(1);
    const auto f = findings();
    EXPECT_EQ(found(f, {"a person is stuck on", "no back button", "and no tab bar"}), c.stuck)
        << c.what << ": " << ::testing::PrintToString(f);
    nav->popViewControllerAnimated(false);
    advance(1);
  }
}

// The application pushes its screens without the tab bar: the bar shown
// over a pushed screen is found; over a tab's root it belongs.
TEST_F(HostSightTest, TheTabBarOverAPushedScreenIsFound) {
  struct Page : ui::ViewController {};
  auto tabs = std::make_shared<ui::TabBarController>();
  auto nav = ui::NavigationController::withRootViewController(std::make_shared<Page>());
  tabs->setViewControllers({nav});
  window_->setRootViewController(tabs);
  advance(1);
  Sight sight = lookAt(*window_);
  EXPECT_TRUE(sight.tabBar);
  EXPECT_FALSE(found(findings(), {"the tab bar"})) << "a tab's root";
  auto pushed = std::make_shared<Page>();
  pushed->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(pushed, false);
  advance(1);
  EXPECT_FALSE(lookAt(*window_).tabBar) << "hidden as the screen is pushed";
  EXPECT_TRUE(findings().empty()) << ::testing::PrintToString(findings());
  // Shown again over it.
  tabs->tabBar()->setHidden(false);
  const auto f = findings();
  EXPECT_TRUE(found(f, {"the tab bar shows over", "a screen pushed without it"})) << ::testing::PrintToString(f);
}

// A dialog in front of a screen is found, with what it says.
TEST_F(HostSightTest, ADialogInFrontIsFound) {
  auto root = ui::make<ui::View>(window_->bounds());
  window_->addSubview(root);
  label(*root, "Hot", ui::Rect(10, 10, 100, 20));
  EXPECT_TRUE(findings().empty());
  auto alert = ui::AlertView::create("", "Your account has signed in on another device.", {}, std::string("OK"));
  alert->show();
  const Sight sight = lookAt(*window_);
  ASSERT_EQ(sight.dialogs.size(), 1u);
  EXPECT_EQ(sight.dialogs[0].message, "Your account has signed in on another device.");
  const auto f = findings();
  EXPECT_TRUE(found(f, {"the AlertView \"Your account has signed in on another device.\" is in front"}))
      << ::testing::PrintToString(f);
  alert->dismissWithClickedButtonIndex(0, false);
  advance(1);
  EXPECT_TRUE(findings().empty()) << ::testing::PrintToString(findings());
}

// What loads may still change is told apart: a blurred picture whose load
// is on its way, a placeholder while requests are out; the same blur with
// nothing on its way, a toast past its time, a text over another are
// judged as they stand.
TEST_F(HostSightTest, FindingsThatLoadsMayStillChangeAreToldApart) {
  const std::string folder = plat::FileManager::createUniqueFolder("", "tavolen-sight-");
  ASSERT_FALSE(folder.empty());
  {
    plat::net::ImageLoader loader(folder + "/cache");
    SilentServer silent(true);
    ASSERT_NE(silent.port(), 0);
    SightMemory memory;
    auto root = ui::make<ui::View>(window_->bounds());
    window_->addSubview(root);
    const auto checks = [](int x, int y) { return (x / 2 + y / 2) % 2 ? 230 : 20; };
    // A thumbnail of 10 pixels over 40 points, its larger picture coming.
    auto coming = imageView(*root, nullptr, ui::Rect(10, 10, 40, 40));
    plat::net::setImageWithURL(*coming, silent.url("/large.png"), picture(10, 10, checks), 0, {}, {}, &loader);
    imageView(*root, picture(10, 10, checks), ui::Rect(60, 10, 40, 40));
    // Nothing loaded into it yet, while a request is out: "head" is what
    // loads show until their picture comes (a load into a view out of the
    // window makes it one here, whatever ran in this process before).
    auto elsewhere = ui::make<ui::ImageView>(ui::Rect(0, 0, 40, 40));
    plat::net::setImageWithURL(*elsewhere, silent.url("/head.png"), ui::Image::imageNamed("head"), 0, {}, {},
                               &loader);
    imageView(*root, ui::Image::imageNamed("head"), ui::Rect(110, 10, 40, 40));
    label(*root, "One", ui::Rect(10, 100, 100, 20));
    label(*root, "Over one", ui::Rect(10, 100, 100, 20));
    auto stuck = std::make_shared<ui::Toast>("Saved");
    stuck->setDurationMs(1000);
    stuck->setFrame(ui::Rect(20, 200, 160, 40));
    window_->addSubview(stuck);
    // The loads look in their disk cache first, off the main thread: the
    // two requests are out once that is done.
    ASSERT_TRUE(nettest::runUntil([] { return plat::net::HttpRequest::unansweredCount() >= 2; }));
    findingsOf(&memory);
    advance(4);
    std::vector<std::string> changing;
    std::vector<std::string> standing;
    for (const auto& f : findingsOf(&memory)) (f.mayChange ? changing : standing).push_back(f.text);
    ASSERT_EQ(changing.size(), 2u) << ::testing::PrintToString(changing);
    EXPECT_TRUE(found({changing[0]}, {"(10.0, 10.0", "blurred"})) << changing[0];
    EXPECT_TRUE(found({changing[1]}, {"(110.0, 10.0", "nothing was loaded into it"})) << changing[1];
    EXPECT_TRUE(found(standing, {"(60.0, 10.0", "blurred"})) << ::testing::PrintToString(standing);
    EXPECT_TRUE(found(standing, {"\"One\"", "lies over \"Over one\""})) << ::testing::PrintToString(standing);
    EXPECT_TRUE(found(standing, {"the Toast \"Saved\" is still in front"})) << ::testing::PrintToString(standing);
    EXPECT_EQ(standing.size(), 3u) << ::testing::PrintToString(standing);
    // What a look again judges: the pictures' loads, the sharp one's
    // included; the overlap and the toast stand from the first look.
    std::vector<std::string> ofLoad;
    for (const auto& f : findingsOf(&memory)) {
      if (f.ofLoad) ofLoad.push_back(f.text);
    }
    EXPECT_EQ(ofLoad.size(), 3u) << ::testing::PrintToString(ofLoad);
    EXPECT_FALSE(found(ofLoad, {"Saved"})) << ::testing::PrintToString(ofLoad);
    EXPECT_FALSE(found(ofLoad, {"lies over"})) << ::testing::PrintToString(ofLoad);
    // Once nothing is on its way, nothing may change.
    plat::net::cancelCurrentImageLoad(*coming);
    plat::net::cancelCurrentImageLoad(*elsewhere);
    for (const auto& f : findingsOf(&memory)) EXPECT_FALSE(f.mayChange) << f.text;
  }
  std::filesystem::remove_all(folder);
}

// The rows a screen must show: texts in sight side by side, and a picture
// on their row loaded from the address asked for; and a bundle picture
// they must not show.
TEST_F(HostSightTest, RowsAScreenMustShowAreFoundSideBySide) {
  const std::string folder = plat::FileManager::createUniqueFolder("", "tavolen-sight-");
  ASSERT_FALSE(folder.empty());
  {
    plat::net::ImageLoader loader(folder + "/cache");
    SilentServer silent(true);
    ASSERT_NE(silent.port(), 0);
    auto root = ui::make<ui::View>(window_->bounds());
    window_->addSubview(root);
    // A wallet's row: the teacher's picture, an empty first line, "Gift"
    // and the amount; another row below.
    auto face = imageView(*root, nullptr, ui::Rect(10, 10, 40, 40));
    plat::net::setImageWithURL(*face, silent.url("/user/image/local/avatar/200003-s.jpg"),
                               picture(80, 80, [](int x, int) { return x < 40 ? 200 : 90; }), 0, {}, {}, &loader);
    label(*root, "Gift", ui::Rect(60, 30, 40, 16));
    label(*root, "-80coins", ui::Rect(130, 20, 60, 20));
    label(*root, "Benefit", ui::Rect(60, 70, 60, 16));
    label(*root, "-2coins", ui::Rect(130, 70, 60, 20));
    // A post's head below: its owner's name and the follow button's
    // picture, a little lower than the name, at the right.
    label(*root, "Daniel Brooks", ui::Rect(60, 110, 100, 18));
    const auto follow = ui::Image::imageNamed("follow2");
    ASSERT_TRUE(follow) << "a picture of the resources";
    imageView(*root, follow, ui::Rect(170, 115, 20, 20));
    const Json::Value look = lookJson();
    const hostpictures::Row teachersGift = {{"Gift", "-80coins"}, "local/avatar/200003"};
    struct Case {
      hostpictures::Row row;
      const char* finding;  // none: shown
    };
    const std::vector<Case> cases = {
        {teachersGift, nullptr},
        {{{"Gift"}}, nullptr},
        {{{"Benefit", "-80coins"}}, "no row shows \"Benefit\", \"-80coins\" side by side"},
        {{{"Gift", "-2coins"}}, "no row shows \"Gift\", \"-2coins\" side by side"},
        {{{"Oliver Hayes"}}, "\"Oliver Hayes\" is not in sight"},
        {{{"Benefit", "-2coins"}, "local/avatar/200003"},
         "the row of \"Benefit\", \"-2coins\" shows no picture loaded from an address with \"local/avatar/200003\""},
        {{{"Gift", "-80coins"}, "local/avatar/200001"},
         "the row of \"Gift\", \"-80coins\" shows no picture loaded from an address with \"local/avatar/200001\""},
        {{{"Daniel Brooks"}, nullptr, "follow2"}, "the row of \"Daniel Brooks\" shows the picture \"follow2\""},
        {{{"Gift", "-80coins"}, "local/avatar/200003", "follow2"}, nullptr},
        // Not its name: the address of a loaded picture.
        {{{"Gift"}, nullptr, "local/avatar/200003"}, nullptr},
        {{{"Daniel Brooks"}, nullptr, "follow"}, nullptr},
        {{{"Oliver Hayes"}, nullptr, "follow2"}, "\"Oliver Hayes\" is not in sight"},
    };
    for (const Case& c : cases) {
      const auto f = hostpictures::rowFindings(look, {c.row});
      EXPECT_EQ(f, c.finding ? std::vector<std::string>{c.finding} : std::vector<std::string>{})
          << ::testing::PrintToString(c.row.texts);
    }
    plat::net::cancelCurrentImageLoad(*face);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace hostsighttest
}  // namespace
}  // namespace host
