// The generic list cell filled from its four kinds of record, its arrow,
// the switch row, the row record read from a dictionary and a dictionary as text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/account/LocalModel.h"
#include "app/course/TagsMgr.h"
#include "app/course/ThemeCategoriesModel.h"
#include "app/course/UserTagsModel.h"
#include "app/ui/NSDictionaryUtils.h"
#include "app/ui/SimpleCell.h"
#include "app/ui/SimpleCellModel.h"
#include "app/ui/SimpleModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "tests/app/ui/ViewKitTestSupport.h"

namespace simplecelltest {

// The tests build cells directly, set one record at a time and read the texts and hidden flags
// back from the subviews. The shared region record has a different text in each name field, so a
// caption tells which field the cell picked.
class SimpleCellTest : public viewkittest::ViewKitTest {
 protected:
  static LocalModel region() {
    LocalModel model;
    model.name = "香港";
    model.name_fanti = "香港特別行政區";
    model.code = "Hong Kong";
    model.areanumber = "852";
    return model;
  }
};

TEST_F(SimpleCellTest, RegionCaptionFollowsTheLanguageFlagsWhenTheRecordIsSet) {
  struct Case {
    bool chinese;
    bool traditional;
    std::string caption;
  };
  // The traditional flag counts only together with the Chinese one: with false and true the
  // caption is still the code.
  for (const Case& c : {Case{false, false, "Hong Kong"}, Case{false, true, "Hong Kong"},
                        Case{true, false, "香港"}, Case{true, true, "香港特別行政區"}}) {
    SCOPED_TRACE(std::to_string(c.chinese) + std::to_string(c.traditional));
    auto cell = SimpleCell::create();
    ASSERT_TRUE(cell);
    cell->setIsChinese(c.chinese);
    cell->setIsChineseTranditional(c.traditional);
    cell->setLocalModel(region());
    EXPECT_EQ(cell->cellLabel()->text(), c.caption);
    ASSERT_TRUE(cell->localModel());
    EXPECT_EQ(cell->localModel()->code, "Hong Kong");
  }

  // The flags are read when the record is set, not later.
  auto cell = SimpleCell::create();
  cell->setLocalModel(region());
  cell->setIsChinese(true);
  EXPECT_EQ(cell->cellLabel()->text(), "Hong Kong");
  cell->setLocalModel(region());
  EXPECT_EQ(cell->cellLabel()->text(), "香港");

  // Only the code and the number are filled in. The cell adds the plus sign itself, so "86" is
  // shown as "+86".
  LocalModel china;
  china.code = "China";
  china.areanumber = "86";
  auto areaRow = SimpleCell::create();
  areaRow->setAreaCodeModel(china);
  EXPECT_EQ(areaRow->cellLabel()->text(), "China");
  EXPECT_EQ(areaRow->cellText()->text(), "+86");
  ASSERT_TRUE(areaRow->areaCodeModel());
  // The area-code record is stored apart from the region record, and setting one does not fill the
  // other.
  EXPECT_FALSE(areaRow->localModel());
}

TEST_F(SimpleCellTest, CellFromItsFileTakesNoSelectionAndNoTouchOnTheCheckButton) {
  auto cell = SimpleCell::create();
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->selectionStyle(), plat::ui::TableViewCellSelectionStyle::None);
  // The subviews are checked for null first, because the lines below use them directly.
  ASSERT_TRUE(cell->checkBtn() && cell->bottomLine() && cell->arrowView() && cell->statusImgView());
  // With interaction off, a touch on the button is not taken by it and can reach the row instead.
  EXPECT_FALSE(cell->checkBtn()->isUserInteractionEnabled());
  EXPECT_DOUBLE_EQ(cell->bottomLineHeight(), 0.5);
  // Frames are settled by layout, so it has to run before the line is measured. The line's lower
  // edge must meet the bottom of the content view.
  cell->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(cell->bottomLine()->frame().height(), 0.5);
  EXPECT_DOUBLE_EQ(cell->bottomLine()->frame().maxY(), cell->contentView()->bounds().height());
}

// The arrow keeps its picture's size, its right edge at the border the
// screen sets, halfway down the row.
TEST_F(SimpleCellTest, TheArrowKeepsItsPicturesSizeAtTheRightBorder) {
  auto cell = SimpleCell::create();
  ASSERT_TRUE(cell && cell->arrowView() && cell->arrowView()->image());
  // The border is the gap on the right: in a 320 wide content view the arrow ends at 300.
  cell->setArrowViewAndRightBorder(20);
  // Called directly, so the arrow is placed whether or not a layout is pending.
  cell->layoutSubviews();
  const plat::ui::Rect at = cell->arrowView()->frame();
  const plat::ui::Size picture = cell->arrowView()->image()->size();
  EXPECT_EQ(at.size.width, picture.width);
  EXPECT_EQ(at.size.height, picture.height);
  EXPECT_DOUBLE_EQ(at.maxX(), cell->contentView()->bounds().width() - 20);
  EXPECT_DOUBLE_EQ(at.midY(), cell->contentView()->bounds().midY());
}

TEST_F(SimpleCellTest, RowRecordsNeverLeaveThePreviousRowsValue) {
  auto cell = SimpleCell::create();
  SimpleCellModel first;
  first.leftText = "Country";
  first.rightText = "China";
  // The same cell is used for all the rows below, as a table does when it reuses cells, so the
  // order of the records matters.
  cell->setSimpleCellModel(first);
  EXPECT_EQ(cell->cellText()->text(), "China");

  // A reused cell given a row without right text shows an empty value.
  SimpleCellModel second;
  second.leftText = "City";
  cell->setSimpleCellModel(second);
  EXPECT_EQ(cell->cellLabel()->text(), "City");
  EXPECT_EQ(cell->cellText()->text(), "");

  // The status picture takes the value's place...
  SimpleCellModel withPicture;
  withPicture.leftText = "Located";
  withPicture.showImgView = true;
  cell->setSimpleCellModel(withPicture);
  EXPECT_FALSE(cell->statusImgView()->isHidden());
  EXPECT_TRUE(cell->cellText()->isHidden());
  // ...and a row without it hides the picture but leaves the value as it was.
  cell->setSimpleCellModel(first);
  EXPECT_TRUE(cell->statusImgView()->isHidden());
  // The value was hidden by the picture row before, and a plain row does not show it again. A
  // screen that reuses the cell has to do that itself.
  EXPECT_TRUE(cell->cellText()->isHidden());
  // Shown by hand to prove the other half: a plain row does not hide a visible value either.
  cell->cellText()->setHidden(false);
  cell->setSimpleCellModel(first);
  EXPECT_FALSE(cell->cellText()->isHidden());
  ASSERT_TRUE(cell->simpleCellModel());
  EXPECT_EQ(cell->simpleCellModel()->rightText, "China");
}

TEST_F(SimpleCellTest, ThemeCategoryHidesTheValueAndATagShowsItsValue) {
  auto cell = SimpleCell::create();
  ThemeCategoriesModel theme;
  theme.name = "Business";
  cell->setThemeCategoriesModel(theme);
  EXPECT_EQ(cell->cellLabel()->text(), "Business");
  EXPECT_TRUE(cell->cellText()->isHidden());

  // A new cell is needed, because the theme category has hidden the value in the first one.
  auto tagRow = SimpleCell::create();
  // A null dictionary still gives a usable record, with empty texts.
  const TagsModel tag = TagsModel::initWithDic(Json::Value::null);
  tagRow->setMainTags(tag);
  EXPECT_EQ(tagRow->cellLabel()->text(), "");
  Json::Value dic;
  dic["label_name"] = "Speaking";
  // Present in the dictionary on purpose, to show that the reader leaves it out.
  dic["label_value"] = "3";
  dic["label_picture"] = "2026/01/03/1-1.jpg";
  TagsModel read = TagsModel::initWithDic(dic);
  EXPECT_EQ(read.label_value, "") << "a screen sets the value, not the reader";
  read.label_value = "3";
  tagRow->setMainTags(read);
  EXPECT_EQ(tagRow->cellLabel()->text(), "Speaking");
  EXPECT_EQ(tagRow->cellText()->text(), "3");
  ASSERT_TRUE(tagRow->mainTags());
  EXPECT_EQ(tagRow->mainTags()->label_picture, "2026/01/03/1-1.jpg");
}

TEST_F(SimpleCellTest, SwitchRowStartsWithoutCallingAndReportsEachToggleOnce) {
  std::vector<bool> calls;
  // The block receives the switch's new state. The starting state passed here is not reported
  // through it.
  auto cell = TableSwtichCell::initWIthTitle("Sound", true, [&](bool on) { calls.push_back(on); });
  ASSERT_TRUE(cell);
  auto toggle = cell->vexoSwitch();
  ASSERT_TRUE(toggle);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(toggle->onTintColor(), plat::ui::Color::fromBytes(83, 215, 105));
  EXPECT_EQ(cell->titleLab()->text(), "Sound");
  EXPECT_TRUE(cell->bottomLine()->isHidden());
  EXPECT_DOUBLE_EQ(cell->bottomLineHeight(), 0.5);

  // The switch needs a frame, a window and a finished layout before a finger can find it.
  cell->setFrame({{0, 0}, {plat::ui::Screen::mainScreen().bounds().width(), 50}});
  window_->addSubview(cell);
  cell->layoutIfNeeded();
  ASSERT_TRUE(finger_->tapView(*toggle));
  // The switch started on, so the first tap reports false. Comparing the whole list also catches a
  // toggle reported twice.
  EXPECT_EQ(calls, (std::vector<bool>{false}));
  ASSERT_TRUE(finger_->tapView(*toggle));
  EXPECT_EQ(calls, (std::vector<bool>{false, true}));

  // Without a block a toggle still works and calls nothing.
  auto quiet = TableSwtichCell::initWIthTitle("Quiet", false, nullptr);
  EXPECT_FALSE(quiet->vexoSwitch()->isOn());
  window_->addSubview(quiet);
  // Starts at 60, below the first cell that ends at 50, so the two switches do not cover each
  // other.
  quiet->setFrame({{0, 60}, {plat::ui::Screen::mainScreen().bounds().width(), 50}});
  quiet->layoutIfNeeded();
  ASSERT_TRUE(finger_->tapView(*quiet->vexoSwitch()));
  EXPECT_TRUE(quiet->vexoSwitch()->isOn());
}

TEST(SimpleRecordsTest, RecordsFromDictionariesFillMissingTextsWithEmpty) {
  Json::Value dic;
  dic["leftText"] = "Gender";
  // A number is turned into text, so 2 is read back as "2".
  dic["cellValue"] = 2;
  dic["showImgView"] = true;
  const SimpleCellModel row = SimpleCellModel::initWithDic(dic);
  EXPECT_EQ(row.leftText, "Gender");
  EXPECT_EQ(row.rightText, "");
  EXPECT_EQ(row.cellValue, "2");
  EXPECT_TRUE(row.showImgView);

  Json::Value change;
  change["sKey"] = "gender";
  // An explicit null is read like a missing key and gives an empty text.
  change["sValue"] = Json::Value::null;
  const SimpleModel model = SimpleModel::initWithDic(change);
  EXPECT_EQ(model.sKey, "gender");
  EXPECT_EQ(model.sValue, "");

  Json::Value tag;
  tag["key"] = "k1";
  tag["value"] = "IELTS";
  const UserTagsModel userTag = UserTagsModel::initWithDic(tag);
  EXPECT_EQ(userTag.key(), "k1");
  EXPECT_EQ(userTag.value(), "IELTS");
  // JsonCpp does not allow a key look-up on a string value, so the reader has to deal with a value
  // that is no object before it asks for keys.
  EXPECT_EQ(UserTagsModel::initWithDic(Json::Value("not a dictionary")).value(), "");
}

TEST(DictionaryTextTest, DictionaryIsIndentedJsonOrNoTextWhenJsonCannotCarryIt) {
  Json::Value one(Json::objectValue);
  one["a"] = 1;
  // Pins the exact layout: two spaces of indent and a space on both sides of the colon.
  EXPECT_EQ(NSDictionaryUtils::string(one), std::optional<std::string>("{\n  \"a\" : 1\n}"));

  Json::Value nested(Json::objectValue);
  nested["list"][0] = "x";
  const auto text = NSDictionaryUtils::string(nested);
  ASSERT_TRUE(text);
  // The array element stands on a line of its own, one level deeper, with four spaces. Only this
  // part is searched for, so the rest of the layout is left open.
  EXPECT_NE(text->find("\n    \"x\"\n"), std::string::npos) << *text;

  // JSON has no form for NaN or infinity. The bad number sits one level down, so looking at the
  // top level alone would miss it.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    Json::Value withBad(Json::objectValue);
    withBad["inner"]["n"] = bad;
    EXPECT_FALSE(NSDictionaryUtils::string(withBad));
  }
  // A bare number is valid JSON but not a dictionary, so it gives no text.
  EXPECT_FALSE(NSDictionaryUtils::string(Json::Value(3)));
}

}  // namespace simplecelltest
