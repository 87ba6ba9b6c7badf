#include "app/ui/BQActionSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "tests/app/ui/ViewKitTestSupport.h"

namespace {

class RecordingSheetDelegate : public BQActionSheetDelegate {
 public:
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t index) override {
    chosen.push_back(index);
    titles.push_back(index < static_cast<int64_t>(sheet.otherTitles().size())
                         ? sheet.otherTitles()[static_cast<size_t>(index)]
                         : "cancel");
  }
  std::vector<int64_t> chosen;
  std::vector<std::string> titles;
};

class ActionSheetTest : public viewkittest::ViewKitTest {
 protected:
  static std::vector<plat::ui::Button*> rows(BQActionSheet& sheet) {
    std::vector<plat::ui::Button*> out;
    for (const auto& v : sheet.panel().subviews()) {
      if (auto* b = dynamic_cast<plat::ui::Button*>(v.get())) out.push_back(b);
    }
    return out;
  }
  std::shared_ptr<BQActionSheet> threeAndCancel() {
    return BQActionSheet::create(std::nullopt, delegate_, std::string("Cancel"), std::nullopt,
                                 {"Camera", "Album", "Files"});
  }
  std::shared_ptr<RecordingSheetDelegate> delegate_ = std::make_shared<RecordingSheetDelegate>();
};

TEST_F(ActionSheetTest, RowsAreTaggedInOrderWithCancelLastAndThePanelIs207High) {
  auto sheet = threeAndCancel();
  const auto r = rows(*sheet);
  ASSERT_EQ(r.size(), 4u);
  const double tops[] = {0, 50.5, 101, 157};
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i]->tag(), static_cast<int64_t>(i));
    EXPECT_EQ(r[i]->frame().origin.y, tops[i]) << i;
    EXPECT_EQ(r[i]->frame().size, (plat::ui::Size{375, 50}));
  }
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  EXPECT_EQ(sheet->otherTitles(), (std::vector<std::string>{"Camera", "Album", "Files"}));
  EXPECT_EQ(sheet->panel().frame().size.height, 207);
  EXPECT_EQ(r[3]->currentTitleColor(), plat::ui::Color::fromBytes(159, 159, 159));
  EXPECT_EQ(r[0]->currentTitleColor(), plat::ui::Color::fromBytes(242, 173, 46));
}

TEST_F(ActionSheetTest, ShapesWithoutChoicesOrWithoutCancel) {
  auto onlyCancel =
      BQActionSheet::create(std::nullopt, delegate_, std::string("Cancel"), std::nullopt, {});
  ASSERT_EQ(rows(*onlyCancel).size(), 1u);
  EXPECT_EQ(rows(*onlyCancel)[0]->frame().origin.y, 0);
  EXPECT_EQ(onlyCancel->cancelButtonIndex(), 0);
  EXPECT_EQ(onlyCancel->panel().frame().size.height, 50);

  auto noCancel =
      BQActionSheet::create(std::nullopt, delegate_, std::nullopt, std::nullopt, {"A", "B", "C"});
  EXPECT_EQ(noCancel->cancelButtonIndex(), -1);
  EXPECT_EQ(noCancel->panel().frame().size.height, 3 * 50 + 3 * 0.5);
}

TEST_F(ActionSheetTest, ShownOverTheKeyWindowItSlidesUpAndAChosenRowReportsItsTag) {
  auto sheet = threeAndCancel();
  plat::ui::View elsewhere(plat::ui::Rect(0, 0, 10, 10));
  sheet->showInView(&elsewhere);
  ASSERT_TRUE(inWindow(*sheet));
  EXPECT_EQ(sheet->frame(), window_->bounds());
  advance(0.2);
  EXPECT_EQ(sheet->panel().frame().origin.y, 667 - 207);

  ASSERT_TRUE(finger_->tapView(*rows(*sheet)[1]));
  EXPECT_EQ(delegate_->chosen, (std::vector<int64_t>{1}));
  EXPECT_EQ(delegate_->titles, (std::vector<std::string>{"Album"}));
  advance(0.21);
  EXPECT_FALSE(inWindow(*sheet));
}

TEST_F(ActionSheetTest, TheCancelRowReportsTheCancelIndex) {
  auto sheet = threeAndCancel();
  sheet->showInView(nullptr);
  advance(0.2);
  ASSERT_TRUE(finger_->tapView(*rows(*sheet)[3]));
  EXPECT_EQ(delegate_->chosen, (std::vector<int64_t>{sheet->cancelButtonIndex()}));
}

TEST_F(ActionSheetTest, RemovingARowClosesTheGapAndKeepsTheTags) {
  auto sheet = threeAndCancel();
  sheet->showInView(nullptr);
  advance(0.2);
  sheet->removeItemWithIndex(0);
  auto r = rows(*sheet);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0]->tag(), 1);
  EXPECT_EQ(r[0]->frame().origin.y, 0);
  EXPECT_EQ(r[1]->frame().origin.y, 50.5);
  EXPECT_EQ(r[2]->frame().origin.y, 106.5);
  EXPECT_EQ(sheet->panel().frame().size.height, 156.5);
  EXPECT_EQ(sheet->panel().frame().origin.y, 667 - 156.5);
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);

  // A tag no row has only lays the rows out again.
  sheet->removeItemWithIndex(42);
  EXPECT_EQ(rows(*sheet).size(), 3u);
  EXPECT_EQ(sheet->panel().frame().size.height, 156.5);

  ASSERT_TRUE(finger_->tapView(*rows(*sheet)[0]));
  EXPECT_EQ(delegate_->chosen, (std::vector<int64_t>{1}));
  EXPECT_EQ(delegate_->titles, (std::vector<std::string>{"Album"}));
}

TEST_F(ActionSheetTest, ATapOnTheDimLayerClosesWithoutTellingTheDelegate) {
  auto sheet = threeAndCancel();
  sheet->showInView(nullptr);
  advance(0.2);
  finger_->tap({100, 100});
  advance(0.1);
  EXPECT_TRUE(inWindow(*sheet));
  advance(0.11);
  EXPECT_FALSE(inWindow(*sheet));
  EXPECT_TRUE(delegate_->chosen.empty());
}

}  // namespace
