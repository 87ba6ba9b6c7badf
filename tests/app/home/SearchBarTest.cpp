// The search bar and the user result row: the bar's layout and its
// placeholder after eight spaces in the user's language, the button's
// target fixed when the bar is built (a later delegate is not used; the
// tap then finds the first host up the chain), and the row's nickname and
// avatar address with its placeholder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/LangUtil.h"
#include "app/home/search/searchTableViewCell.h"
#include "app/home/search/searchbar.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"
#include "tests/app/home/FindCardsTestSupport.h"

namespace searchbartest {

namespace ui = plat::ui;

// Counts the button's calls instead of doing anything with them, so a test can tell which of
// several possible targets a tap reached.
class Taps : public searchbarelegate {
 public:
  void searchbtn(ui::Button&) override { ++taps; }
  int taps = 0;
};

// A view that is also a delegate. Being in the view tree makes it reachable through the responder
// chain, while a plain Taps can only be reached as an explicit target.
class HostView : public ui::View, public Taps {
 public:
  using ui::View::View;
};

class SearchBarTest : public findcardstest::FindCardsTest {
 protected:
  static std::string placeholder() { return "        " + LangUtil::langForKey("search user", "dravin"); }
};

TEST_F(SearchBarTest, TheBarLooksLikeAFieldAndFollowsTheLanguage) {
  auto taps = std::make_shared<Taps>();
  auto bar = std::make_shared<searchbar>();
  bar->setDelegate(taps);
  bar->initsearchbar();
  // The numbers are symmetric: 8 points are left on each side of the field, and 7.5 + 29 + 7.5 =
  // 44 fills the bar's height. On a 375-point screen the field is 359 wide.
  const double width = ui::Screen::mainScreen().bounds().width();
  EXPECT_EQ(bar->frame(), ui::Rect(0, 0, width, 44));
  EXPECT_EQ(bar->textfiled()->frame(), ui::Rect(8, 7.5, width - 16, 29));
  EXPECT_DOUBLE_EQ(bar->textfiled()->layer().cornerRadius(), 3);
  EXPECT_EQ(bar->magnifier()->superview(), bar->textfiled().get());
  EXPECT_EQ(bar->subviews().back(), bar->button()) << "the button covers the field";
  // If the lookup handed back the bare key, the placeholder comparisons below would hold without
  // any translation taking part.
  ASSERT_NE(LangUtil::langForKey("search user", "dravin"), "search user");
  window_->addSubview(bar);
  EXPECT_EQ(bar->textfiled()->placeholder(), placeholder());
  const std::string english = bar->textfiled()->placeholder();
  // placeholder() looks the text up anew on each call, so the next check expects the new language;
  // the comparison with the saved English text proves that the bar really changed.
  LangUtil::setUserlanguage("zh-Hans");
  EXPECT_EQ(bar->textfiled()->placeholder(), placeholder());
  EXPECT_NE(bar->textfiled()->placeholder(), english);
  // Searching backwards from position 0 can only match at the very start, so this is a check that
  // the text begins with the eight spaces.
  EXPECT_EQ(bar->textfiled()->placeholder().rfind("        ", 0), 0u);

  finger_->tap(ui::TouchInjector::centerInWindow(*bar->textfiled()));
  EXPECT_EQ(taps->taps, 1) << "a touch on the field reaches the button";
}

TEST_F(SearchBarTest, ADelegateSetAfterBuildingIsNotTheButtonsTarget) {
  auto host = std::make_shared<HostView>(ui::Rect(0, 100, ui::Screen::mainScreen().bounds().width(), 44));
  window_->addSubview(host);
  auto late = std::make_shared<Taps>();
  auto bar = std::make_shared<searchbar>();
  // The order is the point of this test: the bar is built while it has no delegate, and the
  // delegate follows only afterwards.
  bar->initsearchbar();
  bar->setDelegate(late);
  host->addSubview(bar);
  window_->layoutIfNeeded();
  ASSERT_TRUE(finger_->tapView(*bar->button()));
  EXPECT_EQ(late->taps, 0);
  EXPECT_EQ(host->taps, 1) << "the tap went up the chain instead";
}

TEST_F(SearchBarTest, TheUserRowShowsTheNicknameAndLoadsTheAvatar) {
  // The file has to exist before setdata asks for it, or the row would keep its placeholder and
  // the wait below would run out.
  ASSERT_TRUE(writePicture("user/image/me/a.png", ui::Color::fromBytes(30, 90, 200), "A", {50, 50}));
  searchTableViewCell cell(ui::TableViewCellStyle::Default, "searchTableViewCell");
  EXPECT_EQ(cell.userimg()->frame(), ui::Rect(20, 5, 50, 50));
  EXPECT_DOUBLE_EQ(cell.userimg()->layer().cornerRadius(), 25);
  EXPECT_DOUBLE_EQ(cell.labname()->frame().origin.x, 85);
  // On a 375-point screen this is 270: the label runs from 85 to 355 and leaves 20 points at the
  // right edge.
  EXPECT_DOUBLE_EQ(cell.labname()->frame().width(), ui::Screen::mainScreen().bounds().width() - 70 - 35);
  cell.setdata(parse(R"({"nickname": "Mia", "avatar": "me/a.png"})"));
  EXPECT_EQ(cell.labname()->text(), "Mia");
  // The avatar arrives later than setdata returns, and a placeholder may stand there meanwhile, so
  // the wait is for an image with another name.
  ASSERT_TRUE(runUntil([&] {
    auto image = cell.userimg()->image();
    return image && image->name() != searchTableViewCell::kPlaceholderImage;
  }));
  EXPECT_EQ(resourceRequests("user/image/me/a.png"), 1u);

  // Without a nickname the label is empty; without an avatar the address
  // ends in "user/image/" and the placeholder stays.
  searchTableViewCell bare(ui::TableViewCellStyle::Default, "searchTableViewCell");
  bare.setdata(parse(R"({"nickname": null})"));
  EXPECT_EQ(bare.labname()->text(), "");
  ASSERT_TRUE(bare.userimg()->image());
  EXPECT_EQ(bare.userimg()->image()->name(), searchTableViewCell::kPlaceholderImage);
  // Waiting for the request and then settling gives its answer time to arrive; only then does the
  // second look at the placeholder show that the answer did not replace it.
  ASSERT_TRUE(runUntil([&] { return resourceRequests("user/image/") == 1; }));
  settle();
  ASSERT_TRUE(bare.userimg()->image());
  EXPECT_EQ(bare.userimg()->image()->name(), searchTableViewCell::kPlaceholderImage);
}

}  // namespace searchbartest
