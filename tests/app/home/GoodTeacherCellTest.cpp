// The recommended-course card: the "free" badge by price (also on a
// reused cell), the course text and the picture's thumbnail address from
// the item's "content", the card's tag, and a wide course picture drawn
// at its own aspect inside the square.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/LangUtil.h"
#include "app/home/find/GoodTeacherCell.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/home/FindCardsTestSupport.h"

namespace goodteachercelltest {

namespace ui = plat::ui;

class GoodTeacherCellTest : public findcardstest::FindCardsTest {
 protected:
  std::shared_ptr<GoodTeacherCell> cell(int section = 0) {
    return std::make_shared<GoodTeacherCell>(ui::TableViewCellStyle::Default, "GoodTeacherCell",
                                             ui::IndexPath{section, 0});
  }
  // A course item whose "content" is the JSON text of msg and image.
  // A null price leaves the key out.
  static Json::Value course(const Json::Value& price, const std::string& content) {
    Json::Value item(Json::objectValue);
    item["nickname"] = "Grace";
    item["course_id"] = "c1";
    if (!price.isNull()) item["course_unit_price"] = price;
    item["content"] = content;
    return item;
  }
  std::vector<std::string> picturesAskedFor() const { return hometest::picturesAskedFor(server_); }
};

TEST_F(GoodTeacherCellTest, TheFreeBadgeShowsForACourseWithoutAPrice) {
  const std::string content = R"({"msg": "Speak every day", "image": "a.jpg"})";
  struct Case {
    Json::Value price;
    bool free;
  };
  auto card = cell();
  const std::string badge = LangUtil::langForKey("free", kFindTextsTable) + " ";
  EXPECT_EQ(card->labpay()->text(), badge) << "the text and one space";
  EXPECT_EQ(badge, "Free ");
  EXPECT_TRUE(card->labpay()->isHidden()) << "until an item says otherwise";
  // One cell for every row, as a reused cell is.
  for (const Case& c : std::vector<Case>{{Json::Value(0), true},
                                         {Json::Value(12.5), false},
                                         {Json::Value("0"), true},
                                         {Json::Value(), true},
                                         {Json::Value("12.5"), false},
                                         {Json::Value("no price"), true},
                                         {Json::Value(-3), true}}) {
    card->setdata(course(c.price, content), ui::IndexPath{0, 0});
    EXPECT_EQ(!card->labpay()->isHidden(), c.free) << c.price.toStyledString();
  }
  const ui::Rect pay = card->labpay()->frame();
  EXPECT_DOUBLE_EQ(pay.origin.x + pay.size.width, 142.5) << "at the top right of the picture";
  EXPECT_DOUBLE_EQ(pay.origin.y, 8);
  EXPECT_DOUBLE_EQ(pay.size.height, 17);
  EXPECT_DOUBLE_EQ(pay.size.width, NSStringUtils::sizeWithFont(badge, card->labpay()->font()).width);
  EXPECT_EQ(card->labpay()->backgroundColor(), ui::Color::fromBytes(0x02, 0xBD, 0x00));
  EXPECT_EQ(card->labpay()->textColor(), ui::Color::whiteColor());
}

TEST_F(GoodTeacherCellTest, TheCourseTextAndPictureComeFromTheContentText) {
  auto card = cell();
  card->setdata(course(Json::Value(0), R"({"msg": "Speak every day", "image": "a.jpg"})"), ui::IndexPath{0, 0});
  EXPECT_EQ(card->lablename()->text(), "Grace");
  EXPECT_EQ(card->labledetail()->text(), "Speak every day");
  EXPECT_EQ(card->labledetail()->numberOfLines(), 2);
  ASSERT_TRUE(runUntil([&] { return picturesAskedFor().size() == 1; }));
  EXPECT_EQ(picturesAskedFor().back(), "/live-res/user/image/a-s.jpg");

  card->setdata(course(Json::Value(0), R"({"msg": "x", "image": "a.b.jpg"})"), ui::IndexPath{0, 0});
  ASSERT_TRUE(runUntil([&] { return picturesAskedFor().size() == 2; }));
  EXPECT_EQ(picturesAskedFor().back(), "/live-res/user/image/a.b.jpg") << "two points: unchanged";

  // Not JSON: no course text and no picture, so nothing is asked for.
  card->setdata(course(Json::Value(0), "not json {"), ui::IndexPath{0, 0});
  EXPECT_EQ(card->labledetail()->text(), "");
  settle();
  EXPECT_EQ(picturesAskedFor().size(), 2u);
  EXPECT_EQ(card->imageview()->image()->name(), "head") << "only the placeholder";
}

TEST_F(GoodTeacherCellTest, TheCardsTagIsItsIndexAndItsFramesAreTheUprightCards) {
  auto card = cell(4);
  EXPECT_EQ(card->btn()->tag(), 4);
  card->setdata(course(Json::Value(0), "{}"), ui::IndexPath{7, 0});
  EXPECT_EQ(card->btn()->tag(), 7);
  EXPECT_EQ(card->bgview()->frame(), ui::Rect(0, 50, 163, 220));
  EXPECT_EQ(card->bgview()->superview(), card.get());
  EXPECT_EQ(card->btn()->frame(), ui::Rect(0, 0, 163, 220));
  EXPECT_EQ(card->imageview()->frame(), ui::Rect(1.5, 1.5, 150, 150));
  EXPECT_EQ(card->bgimageview()->image()->name(), "posters");
  EXPECT_EQ(card->lablename()->frame(), ui::Rect(11, 161.5, 128, 17));
  EXPECT_EQ(card->labledetail()->frame(), ui::Rect(11, 182.5, 128, 34));
  EXPECT_EQ(card->dic()["course_id"].asString(), "c1");
}

TEST_F(GoodTeacherCellTest, AWideCoursePictureFillsTheSquareAtItsOwnAspectCutAtItsEdges) {
  // A course cover of 640 by 360: a green middle as wide as the cover is
  // high, red on both sides; filled at its aspect, the square shows
  // exactly the green middle.
  ui::GraphicsContext context({640, 360}, true, 1);
  context.setFillColor(ui::Color::rgba(1, 0, 0));
  context.fillRect(ui::Rect(0, 0, 640, 360));
  context.setFillColor(ui::Color::rgba(0, 1, 0));
  context.fillRect(ui::Rect(140, 0, 360, 360));
  auto card = cell();
  card->setFrame(ui::Rect(0, 0, GoodTeacherCell::kCardWidth, 270));
  card->imageview()->setImage(context.makeImage());
  const auto picture = ui::snapshotImage(*card, 1);
  ASSERT_TRUE(picture);
  const ui::Rect square = card->imageview()->convertRectToView(card->imageview()->bounds(), card.get());
  for (const double y : {square.minY() + 1, square.midY(), square.maxY() - 1}) {
    for (const double x : {square.minX() + 1, square.midX(), square.maxX() - 1}) {
      EXPECT_TRUE(apptest::nearColour(picture->pixelAt(static_cast<int>(x), static_cast<int>(y)), 0x00FF00, 0.1))
          << x << ", " << y << ": the cover's middle, not squeezed";
    }
  }
  // The cover's sides stay out of the card beside the square.
  for (const double x : {square.maxX() + 1, square.maxX() + 5, square.minX() - 1}) {
    if (x < 0) continue;
    EXPECT_FALSE(apptest::nearColour(picture->pixelAt(static_cast<int>(x), static_cast<int>(square.midY())), 0xFF0000, 0.3))
        << x << ": cut at the square's edge";
  }
}

}  // namespace goodteachercelltest
