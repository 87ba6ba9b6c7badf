// The avatar with its badges, the friend-list header, the picture page
// dots, the cancel/done bar and the white-titled button.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/chat/FriendGroup.h"
#include "app/core/LangUtil.h"
#include "app/ui/AvatarViews.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/BQPageControl.h"
#include "app/ui/BQToolBar.h"
#include "app/ui/HeadView.h"
#include "app/ui/TitleButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableView.h"
#include "tests/app/ui/ViewKitTestSupport.h"

namespace smallviewstest {

using plat::ui::Image;

// Adds nothing to the base fixture but a suite name; the window and the finger used below come
// from the base.
class SmallViewsTest : public viewkittest::ViewKitTest {};

TEST_F(SmallViewsTest, AvatarBadgesGoByWidthAndSitOnTheDiagonals) {
  // The crown picture's own width is both the crown's size on the largest avatar and the base for
  // scaling its offset on the smaller ones.
  const double crownWidth = Image::imageNamed("crown_42")->size().width;
  ASSERT_GT(crownWidth, 0);
  struct Case {
    double width;
    const char* badge;
    double crownSide;
  };
  for (const Case& c : {Case{90, "home_v_38", crownWidth}, Case{60, "home_v_34", 16}, Case{40, "home_v_27", 12}}) {
    SCOPED_TRACE(c.width);
    BQHeadView head(plat::ui::Rect(0, 0, c.width, c.width));
    const auto badge = Image::imageNamed(c.badge);
    ASSERT_TRUE(badge);
    // The same picture name must give an equal image here, so the badge is identified by the
    // picture it was loaded from.
    EXPECT_EQ(head.vImageView()->image(), badge);
    EXPECT_EQ(head.vImageView()->frame().size, badge->size());
    EXPECT_EQ(head.vipImageView()->image(), Image::imageNamed("crown_42"));
    EXPECT_DOUBLE_EQ(head.vipImageView()->frame().width(), c.crownSide);
    EXPECT_DOUBLE_EQ(head.vipImageView()->frame().height(), c.crownSide);

    const double r = c.width / 2;
    // The factor is the cosine of 45 degrees, so r + d lies on the circle's edge on the diagonal.
    // For width 60, r is 30, d is about 21.21 and the badge's centre is at about 51.21.
    const double d = r * 0.7071067811865476;
    // The crown is pushed 5 points further out, scaled with its size. At width 90 it has full
    // size, so its centre is at about 45 - 31.82 - 5 = 8.18.
    const double k = 5 * c.crownSide / crownWidth;
    const auto v = head.vImageView()->frame();
    EXPECT_NEAR(v.midX(), r + d, 1e-9);
    EXPECT_NEAR(v.midY(), r + d, 1e-9);
    const auto crown = head.vipImageView()->frame();
    EXPECT_NEAR(crown.midX(), r - d - k, 1e-9);
    EXPECT_NEAR(crown.midY(), r - d - k, 1e-9);

    // Subviews are drawn in order, so the picture lies at the back and the crown on top.
    ASSERT_EQ(head.subviews().size(), 3u);
    EXPECT_EQ(head.subviews()[0], head.imageView());
    EXPECT_EQ(head.subviews()[2], head.vipImageView());
    EXPECT_FALSE(head.vImageView()->isHidden());
    EXPECT_FALSE(head.vipImageView()->isHidden());
    // A radius of half the width makes the square picture a circle.
    EXPECT_DOUBLE_EQ(head.imageView()->layer().cornerRadius(), r);
  }
}

TEST_F(SmallViewsTest, PageDotsShowTheActivePictureOnlyOnTheCurrentPage) {
  auto dots = std::make_shared<BQPageControl>(plat::ui::Rect(0, 0, 200, 20));
  dots->setNumberOfPages(3);
  dots->setCurrentPage(1);
  ASSERT_EQ(dots->dots().size(), 3u);
  const auto active = Image::imageNamed("indicator");
  const auto inactive = Image::imageNamed("indicator2");
  ASSERT_TRUE(active && inactive);
  EXPECT_EQ(dots->dotImageView(0)->image(), inactive);
  EXPECT_EQ(dots->dotImageView(1)->image(), active);
  EXPECT_EQ(dots->dotImageView(2)->image(), inactive);
  // The dot's own background is clear, which leaves just the picture to be seen.
  EXPECT_EQ(dots->dots()[1]->backgroundColor(), plat::ui::Color::clearColor());

  // A second round reuses each dot's picture view.
  dots->setCurrentPage(2);
  // Two subviews here would mean that the second round had laid a new picture over the old one.
  EXPECT_EQ(dots->dots()[2]->subviews().size(), 1u);
  EXPECT_EQ(dots->dotImageView(1)->image(), inactive);
  EXPECT_EQ(dots->dotImageView(2)->image(), active);
  // Dots do not overlap.
  EXPECT_LT(dots->dots()[0]->frame().maxX(), dots->dots()[1]->frame().minX() + 1e-9);
}

class CountingHeadDelegate : public HeadViewDelegate {
 public:
  void clickHeadView() override { ++clicks; }
  int clicks = 0;
};

TEST_F(SmallViewsTest, FriendHeaderCountsFoldsAndTurnsItsArrow) {
  plat::ui::TableView table(plat::ui::Rect(0, 0, 320, 400));
  auto header = HeadView::headViewWithTableView(table);
  EXPECT_NE(header, HeadView::headViewWithTableView(table));  // nothing is reused
  EXPECT_EQ(header->reuseIdentifier(), "header");

  auto group = std::make_shared<FriendGroup>();
  group->name = "Teachers";
  header->setFriendGroup(group);
  // A new group has no friends, and the header shows that as "0" and not as an empty text.
  EXPECT_EQ(header->numLabel()->text(), "0");
  EXPECT_EQ(header->bgButton()->titleForState(plat::ui::kControlStateNormal), "Teachers");

  // Without a delegate the group still folds and unfolds.
  header->headBtnClick();
  // The header changes the shared group object itself, so the test sees the new state through its
  // own pointer.
  EXPECT_TRUE(group->isOpened());
  header->headBtnClick();
  EXPECT_FALSE(group->isOpened());

  auto delegate = std::make_shared<CountingHeadDelegate>();
  header->setDelegate(delegate);
  header->setFrame({{0, 0}, {320, 44}});
  window_->addSubview(header);
  header->layoutIfNeeded();
  ASSERT_TRUE(finger_->tapView(*header->bgButton()));
  // One tap does both jobs: it tells the delegate and flips the group, which was closed before.
  EXPECT_EQ(delegate->clicks, 1);
  EXPECT_TRUE(group->isOpened());

  // The arrow is turned only while the group is open, when placed.
  header->removeFromSuperview();
  window_->addSubview(header);
  // The tap above opened the group, and placing the header again turns the arrow by a quarter.
  EXPECT_EQ(header->arrowImage()->transform(), plat::ui::AffineTransform::makeRotation(M_PI / 2));
  // Closes the group. The arrow is read only after the header has been taken out and put back,
  // since that is when it is set.
  header->headBtnClick();
  header->removeFromSuperview();
  window_->addSubview(header);
  EXPECT_EQ(header->arrowImage()->transform(), plat::ui::AffineTransform::identity());

  // Both places are measured from the right edge of the 320 wide header, so they give 240 and 307.
  EXPECT_DOUBLE_EQ(header->numLabel()->frame().minX(), 320 - 80);
  EXPECT_DOUBLE_EQ(header->arrowImage()->frame().minX(), 320 - 13);
  // The line starts where the 44 high header ends, just below its bounds.
  EXPECT_DOUBLE_EQ(header->line()->frame().minY(), 44);
}

// Overrides the right button alone, so a left tap falls to the base class's own version.
class RightOnlyToolBarDelegate : public BQToolBarDelegate {
 public:
  void clickTabBarRightButton() override { ++rights; }
  int rights = 0;
};

TEST_F(SmallViewsTest, ToolBarButtonsSitAtTheEdgesAndTellOnlyWhatTheDelegateListensTo) {
  const double screenWidth = plat::ui::Screen::mainScreen().bounds().width();
  auto bar = std::make_shared<BQToolBar>(plat::ui::Rect(0, 100, screenWidth, 40));
  EXPECT_EQ(bar->leftButton()->frame(), plat::ui::Rect(5, 5, 50, 30));
  // 55 is the button's width of 50 plus the margin of 5 that the left button has on its side.
  EXPECT_EQ(bar->rightButton()->frame(), plat::ui::Rect(screenWidth - 55, 5, 50, 30));
  EXPECT_EQ(bar->leftButton()->titleForState(plat::ui::kControlStateNormal), LangUtil::langForKey("cancel", "quilm"));
  EXPECT_EQ(bar->rightButton()->titleForState(plat::ui::kControlStateNormal), LangUtil::langForKey("done", "quilm"));
  EXPECT_EQ(bar->leftButton()->titleColorForState(plat::ui::kControlStateNormal),
            plat::ui::Color::fromBytes(242, 173, 46));

  auto delegate = std::make_shared<RightOnlyToolBarDelegate>();
  bar->setBqToolBarDelegate(delegate);
  window_->addSubview(bar);
  // The tap does reach the left button; the count below shows that it is not reported as a right
  // one.
  ASSERT_TRUE(finger_->tapView(*bar->leftButton()));
  EXPECT_EQ(delegate->rights, 0);
  ASSERT_TRUE(finger_->tapView(*bar->rightButton()));
  EXPECT_EQ(delegate->rights, 1);
}

TEST_F(SmallViewsTest, TitleButtonIsWhiteAndNeverHighlighted) {
  auto button = std::make_shared<TitleButton>(plat::ui::Rect(10, 10, 80, 30));
  EXPECT_EQ(button->titleColorForState(plat::ui::kControlStateNormal), plat::ui::Color::whiteColor());
  EXPECT_EQ(button->titleColorForState(plat::ui::kControlStateSelected), plat::ui::Color::whiteColor());
  button->setHighlighted(true);
  EXPECT_FALSE(button->isHighlighted());
  window_->addSubview(button);
  // A finger would normally highlight a button while it is down, so this covers the touch path as
  // well as the direct call above.
  EXPECT_TRUE(finger_->tapView(*button));
  EXPECT_FALSE(button->isHighlighted());
}

TEST_F(SmallViewsTest, AvatarViewIsRoundWithARedBorderAtEveryFrame) {
  AvatarView avatar(plat::ui::Rect(0, 0, 40, 40));
  avatar.imageView()->setFrame({{0, 0}, {60, 60}});
  avatar.setFrame({{0, 0}, {60, 60}});
  // The radius follows the new size: half of 60 is 30, where the 40 point frame it was created
  // with would give 20.
  EXPECT_DOUBLE_EQ(avatar.imageView()->layer().cornerRadius(), 30);
  EXPECT_DOUBLE_EQ(avatar.imageView()->layer().borderWidth(), 1);
  EXPECT_EQ(avatar.imageView()->layer().borderColor(), plat::ui::Color::redColor());
}

}  // namespace smallviewstest
