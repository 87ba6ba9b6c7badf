// The recommended-course card: the "free" badge by price (also on a
// reused cell), the course text and the picture's thumbnail address from
// the item's "content", and the card's tag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/LangUtil.h"
#include "app/home/find/GoodTeacherCell.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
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

}  // namespace goodteachercelltest
