// The picture of the lesson's small views over a lesson screen's backdrop:
// the clock at 65 s, two notices and three rows of the translation list,
// one of them translated by the loopback application server's answer. The
// snapshot is checked by its pixels and written into TAVOLEN_SNAPSHOT_DIR
// when that is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/core/ToolObject.h"
#include "app/viewcontroller/live/AVpair/AVSystemMsgView.h"
#include "app/viewcontroller/live/AVpair/TimerView.h"
#include "app/viewcontroller/live/AVpair/avpairmessage.h"
#include "app/viewcontroller/live/AVpair/translationListView.h"
#include "app/ui/BQHitTableView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchInjector.h"
#include "tests/app/viewcontroller/live/AVpair/LessonListsTestSupport.h"

namespace lessonpicturetest {

using plat::ui::Color;
using plat::ui::IndexPath;
using plat::ui::Point;
using plat::ui::Rect;

bool near(const Color& c, double r, double g, double b, double tol = 0.04) {
  return std::abs(c.red - r) < tol && std::abs(c.green - g) < tol && std::abs(c.blue - b) < tol;
}

class LessonPictureTest : public lessonliststest::LessonViewsTest {};

TEST_F(LessonPictureTest, TheClockNoticesAndTranslationListOverTheLesson) {
  server_.setAnswer("/liveapi/base/translate/query", testnet::Answer::envelope(0, "", Json::Value("我们从哪里开始？")));
  const Rect screen = plat::ui::Screen::mainScreen().bounds();
  // The lesson screen's backdrop.
  auto base = std::make_shared<plat::ui::View>(screen);
  const Color backdrop = ToolObject::colorWithHexString("2e3132").value();
  base->setBackgroundColor(backdrop);
  window_->addSubview(base);

  auto clock = std::make_shared<TimerView>();
  clock->initwithframe(Rect(screen.width() / 2 - 40, 20, 80, 30));
  base->addSubview(clock);
  clock->resettimer();
  tick(65);
  ASSERT_EQ(clock->labtime->text(), "01:05");

  // Tall enough to show all three rows, the translated one too.
  auto list = std::make_shared<translationListView>();
  list->inittableWithFrame(Rect(12, screen.height() - 190, 235, 140));
  base->addSubview(list);
  auto notices = std::make_shared<AVSystemMsgView>();
  notices->initWithFrame(Rect(12, list->frame().origin.y - 68, 235, 68));
  base->addSubview(notices);
  for (const char* text : {"Your balance lasts 5 more minutes", "Daniel Brooks turned the camera on"}) {
    auto notice = std::make_shared<AVSystemMsg>();
    // A plain notice, in the bubble's own look.
    plat::ui::TextAttributes look;
    look.font = plat::ui::Font::systemFontOfSize(14);
    look.foregroundColor = Color::whiteColor();
    notice->content = plat::ui::AttributedString(text, look);
    notice->key = "-1";
    notices->addMsg(notice);
  }

  for (const char* text : {"Good evening!", "Where shall we start?", "Page twelve, please"}) {
    list->addMsg(std::make_shared<avpairmessage>(kAvpairTypeText, text, "7001", "5001", false));
  }
  list->tableview->layoutIfNeeded();
  auto second = list->tableview->cellForRowAtIndexPath(IndexPath::forRow(1, 0));
  ASSERT_TRUE(second);
  plat::ui::TouchInjector finger(*window_);
  ASSERT_TRUE(finger.tapView(*second));
  ASSERT_TRUE(pumpUntil([&] { return list->datalist[1]->tra; }));
  list->tableview->layoutIfNeeded();
  auto translated = std::dynamic_pointer_cast<translationListCell>(list->tableview->cellForRowAtIndexPath(IndexPath::forRow(1, 0)));
  ASSERT_TRUE(translated);
  EXPECT_EQ(translated->textview->text(), "Where shall we start?\n我们从哪里开始？");
  ASSERT_DOUBLE_EQ(list->alpha(), 1);

  auto image = plat::ui::snapshotImage(*base);
  ASSERT_NE(image, nullptr);
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(*base, std::string(dir) + "/lesson_clock_notices_translations.png"));
  }
  const double s = image->scale();
  auto pixel = [&](double x, double y) { return image->pixelAt(static_cast<int>(x * s), static_cast<int>(y * s)); };
  auto countWhere = [&](const Rect& r, auto&& test) {
    int n = 0;
    for (double y = r.origin.y; y < r.origin.y + r.height(); y += 1 / s) {
      for (double x = r.origin.x; x < r.origin.x + r.width(); x += 1 / s) n += test(pixel(x, y)) ? 1 : 0;
    }
    return n;
  };
  const auto isWhite = [](const Color& c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9; };

  // The list's backing: black at 0.5 over the backdrop, left of the rows.
  const Rect listFrame = list->frame();
  EXPECT_TRUE(near(pixel(listFrame.origin.x + 2, listFrame.origin.y + 40), backdrop.red / 2, backdrop.green / 2,
                   backdrop.blue / 2))
      << "the list's half-black backing";
  EXPECT_TRUE(near(pixel(listFrame.origin.x - 4, listFrame.origin.y + 40), backdrop.red, backdrop.green, backdrop.blue));

  // The notices: dark bubbles with white text.
  const Rect noticesFrame = notices->frame();
  EXPECT_GT(countWhere(Rect(noticesFrame.origin.x, noticesFrame.origin.y, noticesFrame.width(), noticesFrame.height()),
                       isWhite),
            20)
      << "white notice text";
  EXPECT_TRUE(near(pixel(noticesFrame.origin.x + noticesFrame.width() - 3, noticesFrame.origin.y + noticesFrame.height() - 8),
                   backdrop.red / 2, backdrop.green / 2, backdrop.blue / 2))
      << "a bubble's half black";

  // The translated row: a white backing two lines high, grey text on both.
  const Rect row = translated->convertRectToView(translated->bgview->frame(), base.get());
  EXPECT_GT(row.height(), 2 * 17);
  const auto isText = [](const Color& c) { return c.red < 0.8 && c.red > 0.2 && std::abs(c.red - c.blue) < 0.1; };
  const Rect firstLine(row.origin.x, row.origin.y, row.width(), row.height() / 2);
  const Rect secondLine(row.origin.x, row.origin.y + row.height() / 2, row.width(), row.height() / 2);
  EXPECT_GT(countWhere(firstLine, isText), 10) << "the message";
  EXPECT_GT(countWhere(secondLine, isText), 10) << "its translation under it";
  EXPECT_TRUE(isWhite(pixel(row.origin.x + row.width() - 4, row.origin.y + row.height() / 2))) << "the row's white backing";

  // The clock: light text at the top.
  const Rect clockFrame = clock->frame();
  EXPECT_GT(countWhere(Rect(clockFrame.origin.x, clockFrame.origin.y, clockFrame.width(), 11), isWhite), 10);
}

}  // namespace lessonpicturetest
