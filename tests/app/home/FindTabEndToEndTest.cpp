// The find-teacher tab end to end: a stored sign-in, the loopback
// application server answering from the local content, and the
// application's tab bar: from start-up tab 1 asks for its configuration
// and default content; shown, it holds the carousel (pictures of its
// pages' aspect, two pixels to the point), the rows and the sections, its
// picture shows them, and a finger on a card, on "all" and on the
// one-to-one row opens the teacher's page, the label's related users and
// the online teachers (whom the local content answers too).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/BQTabBarController.h"
#include "app/core/BQTabbarButton.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/home/find/BQOnLineTeacherViewController.h"
#include "app/home/find/FindTeacherCell.h"
#include "app/home/find/FindteacherViewController.h"
#include "app/home/search/aboutUserViewController.h"
#include "app/profile/MyViewController.h"
#include "app/chat/BQFindUserModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchInjector.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/home/FindScreenTestSupport.h"
#include "tests/app/home/LocalContentTestSupport.h"

namespace findtabe2etest {

namespace ui = plat::ui;

class FindTabEndToEndTest : public findtest::FindScreenTest {
 protected:
  void SetUp() override {
    FindScreenTest::SetUp();
    hometest::serveLocalContent(content_, server_);
  }
  void TearDown() override {
    tabs_.reset();
    FindScreenTest::TearDown();
  }
  testnet::LocalContent content_;
  std::shared_ptr<BQTabBarController> tabs_;
};

TEST_F(FindTabEndToEndTest, TabOneShowsTheLocalContentAndItsTapsNavigate) {
  tabs_ = std::make_shared<BQTabBarController>();
  window_->setRootViewController(tabs_);
  plat::MainLoop::main().runUntilIdle();
  auto tabNav = tabs_->getVc(1);
  auto find = std::dynamic_pointer_cast<FindteacherViewController>(tabNav->viewControllers().front());
  ASSERT_TRUE(find);
  // From start-up, before the tab is shown.
  waitForConfigs(1);
  waitForDefaults(1);
  EXPECT_EQ(fieldOf(lastTo(findtest::kDefaultApi), "label_id"), "11");
  EXPECT_EQ(find->arraysection().size(), 3u) << "the labels that have teachers";
  // The live row: the seeded course that is live.
  ASSERT_EQ(find->arrayliving().size(), 1u);
  EXPECT_EQ(find->arrayliving()[0]->msg, "Live now: everyday English");
  EXPECT_FALSE(tabs_->pointimageview()->isHidden()) << "a first run's message version lights the tab's dot";

  ASSERT_TRUE(finger_->tapView(*tabs_->tabButtons()[1]));
  pass();
  ASSERT_EQ(tabs_->selectedIndex(), 1u);
  EXPECT_FALSE(plat::UserDefaults::standardUserDefaults().boolForKey(kFindTabRedPointKey))
      << "the tap on the tab clears the dot's flag; the dot goes when the screen shows next";
  EXPECT_EQ(find->title(), LangUtil::langForKey("Find", kFindTextsTable));
  EXPECT_FALSE(find->red()->isHidden()) << "the filter button's point";
  ASSERT_TRUE(find->adview());
  EXPECT_EQ(find->adview()->urlArray(), (std::vector<std::string>{"0", "1"}));
  // Each page shows its picture of the local files: the carousel is no
  // blank band.
  EXPECT_EQ(find->adview()->imageArray().size(), 2u);
  for (size_t i = 0; i < find->adview()->imageArray().size(); ++i) {
    EXPECT_FALSE(find->adview()->imageArray()[i].empty()) << i;
  }
  ASSERT_TRUE(runUntil([&] {
    size_t shown = 0;
    for (const auto& page : find->adview()->image()) shown += page && page->image() ? 1 : 0;
    return shown >= 2;
  })) << "the pages' pictures load from the local files";
  // Wide art for the carousel: each picture has its page's aspect and at
  // least two pixels to the page's point.
  for (const auto& page : find->adview()->image()) {
    const auto picture = page ? page->image() : nullptr;
    if (!picture) continue;
    const ui::Size frame = page->frame().size;
    EXPECT_NEAR(static_cast<double>(picture->pixelWidth()) / picture->pixelHeight(), frame.width / frame.height,
                0.02 * frame.width / frame.height);
    EXPECT_GE(picture->pixelWidth(), 2 * frame.width);
  }
  ASSERT_TRUE(find->theAVpairview()) << "one teacher online";
  ASSERT_EQ(find->sectionCount(), 4u) << "three labels and the courses";
  auto title = std::dynamic_pointer_cast<ui::Label>(find->sectionView(1)->subviews()[0]);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "Exams");
  for (const auto& request : answeredRequests()) {
    EXPECT_EQ(request.status, 200) << request.path << ": every request is answered locally";
  }
  window_->layoutIfNeeded();
  auto picture = drawn(*window_, "find-tab");
  ASSERT_TRUE(picture);
  // The white section under the grey gap below the rows: the screen's own
  // background shows between them.
  const double scale = picture->scale();
  const auto pixel = [&](double x, double y) {
    return picture->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
  };
  const auto& scroll = *find->scrollview();
  const ui::Point gap = scroll.convertPointToView(ui::Point{100, find->theAVpairview()->frame().maxY() + 2.5}, nullptr);
  EXPECT_LT(pixel(gap.x, gap.y).red, 0.99);
  EXPECT_GT(pixel(gap.x, gap.y).red, 0.9);
  const ui::Point inSection = scroll.convertPointToView(ui::Point{3, find->sectionView(0)->frame().origin.y + 60}, nullptr);
  EXPECT_GT(pixel(inSection.x, inSection.y).red, 0.99) << "a section is white";

  // A card: the teacher's page.
  auto card = std::dynamic_pointer_cast<FindTeacherCell>(find->strip(0)->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->thecell()->labname()->text(), "Daniel Brooks");
  ASSERT_TRUE(finger_->tapView(*card->thecell()->btnselect()));
  pass();
  auto page = std::dynamic_pointer_cast<MyViewController>(tabNav->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->uid(), "200001");
  tabNav->popToRootViewControllerAnimated(false);
  pass();
  EXPECT_TRUE(tabs_->pointimageview()->isHidden());

  // "All" of the first label: its related users.
  ASSERT_TRUE(finger_->tapView(*find->moreButton(0)));
  pass();
  auto related = std::dynamic_pointer_cast<aboutUserViewController>(tabNav->topViewController());
  ASSERT_TRUE(related);
  EXPECT_EQ(related->strtitle(), std::optional<std::string>("Speaking"));
  EXPECT_EQ(related->strsearch(), "11");
  // Only the label's own teacher.
  ASSERT_TRUE(runUntil([&] { return related->searchlist().size() == 1 && allAnswered(); }));
  EXPECT_EQ(related->searchlist()[0]["uid"].asString(), "200001");
  tabNav->popToRootViewControllerAnimated(false);
  pass();

  // The live row: the live classes, whose row is the live course.
  ASSERT_TRUE(find->entolive());
  ASSERT_TRUE(finger_->tapView(*find->entolive()));
  pass();
  auto living = std::dynamic_pointer_cast<BQDynamicListViewController>(tabNav->topViewController());
  ASSERT_TRUE(living);
  ASSERT_TRUE(runUntil([&] { return living->sourceData().size() == 1 && allAnswered(); }));
  EXPECT_EQ(living->sourceData()[0]->record_id, "300004");
  EXPECT_EQ(living->sourceData()[0]->msg, "Live now: everyday English");
  tabNav->popToRootViewControllerAnimated(false);
  pass();

  // The one-to-one row: the teachers online, from the local content.
  ASSERT_TRUE(finger_->tapView(*find->entoAVpairList()));
  pass();
  auto online = std::dynamic_pointer_cast<BQOnLineTeacherViewController>(tabNav->topViewController());
  ASSERT_TRUE(online);
  ASSERT_TRUE(runUntil([&] { return online->sourceData().size() == 1; }));
  EXPECT_EQ(online->sourceData()[0]->uid, "200001");
  EXPECT_EQ(fieldOf(lastTo("v3/discovery/loadAllOnlineTeacher"), "label_id"), "11");
  window_->layoutIfNeeded();
  EXPECT_TRUE(drawn(*window_, "find-online-teachers"));
}

}  // namespace findtabe2etest
