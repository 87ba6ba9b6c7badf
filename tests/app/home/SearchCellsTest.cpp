// The search result cells: the users row (tiles by the number of users, the
// tiles' places, the badge beside the name, the crown, the blurred "more"
// tile and the taps that travel up the responder chain) and the post cell
// (layout and row height, the fill by kind and live state, praise sent once
// at a time, follow through the follow manager and follow changes made
// elsewhere, and the taps reported to the delegate).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/DeviceMgr.h"
#include "app/core/ToolObject.h"
#include "app/feed/BQLoveView.h"
#include "app/home/follow/FollowMgr.h"
#include "app/home/search/searchCelltype1.h"
#include "app/home/search/searchViewCell.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "platform/AudioSession.h"
#include "platform/CameraAccess.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "tests/app/home/SearchTestSupport.h"

namespace searchcellstest {

namespace ui = plat::ui;
using searchtest::text;

// The delegate calls a post cell made, in order.
class CellDelegate : public searchcelldelegate {
 public:
  // The index is written as section, then row, so row 2 of section 1 gives "good[1, 2]". The post
  // is kept as well, because its changed fields are part of what the cell reports.
  void btngood(const ui::IndexPath& i, const Json::Value& post) override {
    calls.push_back("good" + i.toString());
    praised = post;
  }
  void btncoment(const ui::IndexPath& i) override { calls.push_back("comment" + i.toString()); }
  void btnshare(const ui::IndexPath& i) override { calls.push_back("share" + i.toString()); }
  void addfav(const ui::IndexPath& i) override { calls.push_back("fav" + i.toString()); }
  void usercenter(const ui::IndexPath& i) override { calls.push_back("user" + i.toString()); }
  void bigbtn(const ui::IndexPath& i) override { calls.push_back("big" + i.toString()); }
  std::vector<std::string> calls;
  Json::Value praised;
};

// A screen that answers the users row's tiles.
class TileScreen : public ui::ViewController, public searchdelegate {
 public:
  // The tag is the tile's position from 0 to 3, which is all the screen needs to know which tile
  // was tapped.
  void btn(ui::Button& button) override { tags.push_back(button.tag()); }
  std::vector<int64_t> tags;
};

class SearchCellsTest : public searchtest::SearchTest {
 protected:
  // The call record lives in a shared object and would otherwise carry over into the next test,
  // where the exact lists and counts of calls would no longer match.
  void TearDown() override {
    AVPairUtil::sharedInstance().resetForTesting();
    searchtest::SearchTest::TearDown();
  }
  // The last constructor argument is the row's type; type 1 builds the four tiles. The row is not
  // put into a window here, so a test that taps it must add it itself.
  std::shared_ptr<searchCelltype1> usersRow(const Json::Value& list) {
    auto row = std::make_shared<searchCelltype1>(ui::TableViewCellStyle::Default, "searchTableViewCell", 1);
    row->setdata(list);
    return row;
  }
  // A post cell filled with the post, shown at the top of the window as
  // high as its row, over the cells shown before.
  std::shared_ptr<searchViewCell> postCell(const Json::Value& p, int row = 0) {
    // Since each new cell lies on top of the earlier ones at the same place, a test that taps a
    // cell must create that one last.
    auto cell = std::make_shared<searchViewCell>(ui::TableViewCellStyle::Default, "searchViewCell");
    cell->setDelegate(delegate_);
    // The section is fixed at 1, so row 6 appears in the recorded calls as "[1, 6]".
    cell->setdata(p, ui::IndexPath::forRow(row, 1));
    cell->setFrame({{0, 0}, {375, searchViewCell::rowHeight(p)}});
    window_->addSubview(cell);
    return cell;
  }
  // A view without an image gives an empty name, so a comparison fails cleanly instead of reading
  // through a null pointer.
  static std::string imageName(const ui::ImageView& view) { return view.image() ? view.image()->name() : ""; }
  // The thirds count from the left: 0 is praise, 1 is comment and 2 is share.
  bool tapThird(searchViewCell& cell, int third) { return finger_->tapView(*cell.bottomButtons()[third]); }

  // One delegate serves every cell of a test, so calls from several cells end up in one list, in
  // the order they were made.
  std::shared_ptr<CellDelegate> delegate_ = std::make_shared<CellDelegate>();
};

// ---- The users row ----

TEST_F(SearchCellsTest, AtMostFourUsersShowAndOnlyAFourthMakesTheMoreTile) {
  struct Case {
    int users;
    int shown;
  };
  // The cases include both ends: six users still fill only four tiles, and an empty list hides all
  // four.
  for (const Case& c : std::vector<Case>{{1, 1}, {3, 3}, {4, 4}, {6, 4}, {0, 0}}) {
    SCOPED_TRACE(c.users);
    auto row = usersRow(searchtest::users(c.users));
    for (int i = 0; i < searchCelltype1::kTileCount; ++i) {
      EXPECT_EQ(!row->tiles()[i].view->isHidden(), i < c.shown) << "tile " << i;
    }
    // Only the first three tiles carry a user's name. With six users the shown count is 4, so the
    // loop stops at 3 and the fourth tile is checked for its "more" text below.
    for (int i = 0; i < std::min(c.shown, 3); ++i) {
      EXPECT_EQ(row->tiles()[i].name->text(), "User " + std::to_string(i));
    }
    if (c.shown == 4) {
      EXPECT_EQ(row->tiles()[3].name->text(), text("more"));
      EXPECT_TRUE(row->tiles()[3].crown->isHidden()) << "the more tile has no crown";
    }
  }
  // With type 2 the tile views stay null, and setdata must cope with that: the call at the end has
  // no expectation of its own and passes by returning normally.
  auto other = std::make_shared<searchCelltype1>(ui::TableViewCellStyle::Default, "x", 2);
  EXPECT_FALSE(other->tiles()[0].view) << "another type builds nothing";
  other->setdata(searchtest::users(2));
}

TEST_F(SearchCellsTest, TheFourTilesShareTheRowWithFiveEqualGaps) {
  auto row = usersRow(searchtest::users(4));
  // (375 - 4 x 68) x 0.2 = 20.6 between the tiles and at both edges.
  const double expected[] = {20.6, 109.2, 197.8, 286.4};
  // Each tile starts one width and one gap after the last, 68 + 20.6 = 88.6 points, which leads
  // from 20.6 to 109.2, 197.8 and 286.4. The factor 0.2 has no exact binary form, hence the small
  // tolerance.
  for (int i = 0; i < 4; ++i) {
    const ui::Rect f = row->tiles()[i].view->frame();
    EXPECT_NEAR(f.origin.x, expected[i], 1e-9);
    EXPECT_DOUBLE_EQ(f.size.width, 68);
    EXPECT_DOUBLE_EQ(f.size.height, 110);
    EXPECT_EQ(row->tiles()[i].button->tag(), i);
  }
  // The last tile ends at 286.4 + 68 = 354.4, which leaves the same gap of 20.6 at the right edge.
  EXPECT_NEAR(375 - row->tiles()[3].view->frame().maxX(), 20.6, 1e-9);
  const auto& more = row->tiles()[3];
  EXPECT_EQ(more.veil->frame(), more.avatar->frame());
  EXPECT_DOUBLE_EQ(more.veil->alpha(), 0.3);
  EXPECT_FALSE(more.badge) << "the more tile has no badge";
}

TEST_F(SearchCellsTest, TheBadgeStandsBesideATeachersNameAndALongNameIsCut) {
  struct Case {
    const char* nickname;
    const char* userType;
    int vip;
    bool badge;
    double nameX;
    double nameWidth;
  };
  // "Ann" in the 12-point font, sized to whole points, centred with the
  // 15.5-point badge room in the 68-point tile.
  const double ann = std::ceil(ui::Font::systemFontOfSize(12).widthOfText("Ann"));
  // The badge needs both a user type of "2" and a vip status of 1; the last two cases each drop
  // one condition, and the name then gets the full 68 points. A long name beside a badge is held
  // to 68 - 15.5 = 52.5. For a short name the pair is centred: if it were 22 wide, the badge would
  // start at 34 - 18.75 = 15.25 and the name at 30.75.
  const std::vector<Case> cases = {
      {"Alexandra Montgomery", "2", 1, true, 15.5, 52.5},
      {"Ann", "2", 1, true, 34 - (ann + 15.5) / 2 + 15.5, ann},
      {"Alexandra Montgomery", "1", 1, false, 0, 68},
      {"Ann", "2", 0, false, 0, 68},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nickname + std::string(" ") + c.userType + " " + std::to_string(c.vip));
    Json::Value list = searchtest::users(1);
    list[0]["nickname"] = c.nickname;
    list[0]["user_type"] = c.userType;
    list[0]["vip_status"] = c.vip;
    auto row = usersRow(list);
    const auto& tile = row->tiles()[0];
    EXPECT_EQ(!tile.badge->isHidden(), c.badge);
    const ui::Rect name = tile.name->frame();
    EXPECT_DOUBLE_EQ(name.origin.x, c.nameX);
    EXPECT_DOUBLE_EQ(name.size.width, c.nameWidth);
    EXPECT_DOUBLE_EQ(name.size.height, 13);
    EXPECT_DOUBLE_EQ(name.origin.y, 88) << "below the avatar";
    if (c.badge) {
      // The badge starts exactly its 15.5 points of room before the name, so with a name that is
      // cut it stands at the tile's left edge, 0.
      EXPECT_DOUBLE_EQ(tile.badge->frame().origin.x, c.nameX - 15.5);
      EXPECT_DOUBLE_EQ(tile.badge->frame().origin.y, 88);
    }
  }
}

TEST_F(SearchCellsTest, TheCrownShowsForASuperStudentAndTheAvatarsAreFullSize) {
  auto row = usersRow(searchtest::users(4));
  EXPECT_FALSE(row->tiles()[0].crown->isHidden());
  EXPECT_TRUE(row->tiles()[1].crown->isHidden());
  // Both expected requests are awaited before the absent ones are checked. Checked right after
  // setdata, the absence would prove nothing, since no request might have gone out yet.
  ASSERT_TRUE(runUntil([&] { return pictureAskedFor("user/image/u2.png") && pictureAskedFor("user/image/u3-s.png"); }));
  EXPECT_FALSE(pictureAskedFor("user/image/u0-s.png")) << "the first three tiles load the full picture";
  EXPECT_FALSE(pictureAskedFor("user/image/u3.png")) << "the more tile loads the thumbnail";
}

TEST_F(SearchCellsTest, TheMoreTileShowsTheFourthAvatarBlurredOrTheBlurredPlaceholder) {
  // The picture is written under the thumbnail's name with "-s", because that is the address the
  // fourth tile asks for.
  const auto picture = hometest::writePicture("user/image/u3-s.png", ui::Color::fromBytes(200, 60, 40), "D", {80, 80});
  ASSERT_TRUE(picture);
  const auto expected = picture->gaussianBlur(5);
  auto row = usersRow(searchtest::users(4));
  auto avatar = row->tiles()[3].avatar;
  // The blurred picture is a new image, so it is recognised by its pixels rather than by name or
  // pointer. The same radius of 5 has to be used on both sides.
  ASSERT_TRUE(runUntil([&] { return avatar->image() && avatar->image()->pixels() == expected->pixels(); }));
  // Without this, a blur that returned its input unchanged would satisfy the wait above.
  EXPECT_NE(expected->pixels(), picture->pixels()) << "the blur changes the picture";

  Json::Value missing = searchtest::users(4);
  // No picture is written under this name, so the load fails and the tile has to fall back to the
  // "head" image, blurred in the same way.
  missing[3]["avatar"] = "gone.png";
  auto failed = usersRow(missing);
  const auto head = ui::Image::imageNamed("head")->gaussianBlur(5);
  auto fallback = failed->tiles()[3].avatar;
  ASSERT_TRUE(runUntil([&] { return fallback->image() && fallback->image()->pixels() == head->pixels(); }));
}

TEST_F(SearchCellsTest, ATileTapTravelsUpTheChainToTheScreenThatAnswersIt) {
  auto screen = std::make_shared<TileScreen>();
  // The row is given no delegate. It finds the screen only because its view is inside the screen's
  // view, so the screen must be in the window before the taps.
  window_->setRootViewController(screen);
  auto row = usersRow(searchtest::users(4));
  row->setFrame({{0, 100}, {375, 110}});
  screen->view()->addSubview(row);
  // The button has a single target; a second one would report each tap twice.
  EXPECT_EQ(row->tiles()[0].button->targetCount(), 1u);
  // The tiles are tapped out of order, so the recorded tags 3 and 1 show which tile was tapped and
  // not merely how many taps there were.
  ASSERT_TRUE(finger_->tapView(*row->tiles()[3].button));
  ASSERT_TRUE(finger_->tapView(*row->tiles()[1].button));
  EXPECT_EQ(screen->tags, (std::vector<int64_t>{3, 1}));
}

// ---- The post cell ----

TEST_F(SearchCellsTest, TheRowIsTheFittedTextAnd496AndTheCallBarFor1on1) {
  // The text is one unbroken word, so it can only take several lines by being broken inside the
  // word.
  const std::string longText(400, 'w');
  for (int type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    const Json::Value p = searchtest::post(1, type, "600", 1500000000000, longText);
    const double fitted = searchViewCell::textHeight(longText);
    EXPECT_GT(fitted, searchViewCell::textHeight("one line")) << "a long text takes several lines";
    // If the text were 60 points high, the row would be 556 for types 1 and 3, and 585 for type 2
    // with its bar.
    EXPECT_DOUBLE_EQ(searchViewCell::rowHeight(p), fitted + 496 + (type == 2 ? 29 : 0));
    auto cell = postCell(p);
    // On a 375-point screen the laid-out card ends where its row does.
    EXPECT_DOUBLE_EQ(cell->bottomview()->frame().maxY(), searchViewCell::rowHeight(p));
    // The label takes exactly the height that textHeight computes, the same value rowHeight builds
    // on; if the two measured differently, the card would no longer end with its row.
    EXPECT_DOUBLE_EQ(cell->labcomment()->frame().size.height, fitted);
    EXPECT_DOUBLE_EQ(cell->onebyoneview()->frame().size.height, type == 2 ? 29 : 0);
    EXPECT_EQ(cell->onebyoneview()->isHidden(), type != 2);
  }
}

TEST_F(SearchCellsTest, TheCardShowsItsOwnerTimeTextAndCounts) {
  // 12:04:05 UTC on 1 May 2017.
  Json::Value p = searchtest::post(5, 3, "600", 1493640245000, "Morning practice");
  // The flag is a number here and the string "1" in a later test; the cell takes both as praised.
  p["is_praised"] = 1;
  auto cell = postCell(p, 4);
  EXPECT_EQ(cell->labname()->text(), "Owner 600");
  // The hour and minute of the day, whatever the zone's whole hours.
  const std::string time = cell->labtime()->text();
  // The form is "05-01 HH:04", 6 + 5 = 11 characters. The hour is left open because it depends on
  // the time zone; the date holds for whole-hour zones from UTC-12 to UTC+11.
  EXPECT_EQ(time.size(), 11u) << time;
  EXPECT_TRUE(plat::text::hasPrefix(time, "05-01 ")) << time;
  EXPECT_TRUE(plat::text::hasSuffix(time, ":04")) << time;
  EXPECT_EQ(cell->labcomment()->text(), "Morning practice");
  // The counts are praise, comment and share from left to right, and the share place stays empty.
  EXPECT_EQ(cell->labcount()[0]->text(), "7");
  EXPECT_EQ(cell->labcount()[1]->text(), "3");
  EXPECT_EQ(cell->labcount()[2]->text(), "");
  EXPECT_EQ(imageName(*cell->imgbottom()[0]), ui::Image::imageNamed("praise2")->name());
  EXPECT_EQ(cell->strid(), "600");
  EXPECT_EQ(cell->theindex(), ui::IndexPath::forRow(4, 1));
  EXPECT_FALSE(cell->btnadd()->isHidden());
  ASSERT_TRUE(runUntil([&] { return pictureAskedFor("user/image/o600-s.png") && pictureAskedFor("user/image/p5.png"); }));
  // The icons sit centred in their thirds.
  const ui::Image::Ptr praise = ui::Image::imageNamed("praise");
  // Each third is 125 points wide on the 375-point card, so the first icon's centre is at 62.5 and
  // the last button starts at 250.
  EXPECT_DOUBLE_EQ(cell->imgbottom()[0]->center().x, 375.0 / 6);
  EXPECT_DOUBLE_EQ(cell->imgbottom()[0]->frame().size.width, praise->size().width);
  EXPECT_DOUBLE_EQ(cell->bottomButtons()[2]->frame().origin.x, 250);
}

TEST_F(SearchCellsTest, TheFollowButtonAndTheGradeBadgeFollowTheOwner) {
  struct Case {
    const char* noticed;
    const char* userType;
    int grade;
    bool followShown;
    bool badgeShown;
    const char* colour;
  };
  // The two controls depend on different fields: isNoticed "1" hides the follow button, while
  // user_type "2" shows the badge and the grade picks its colour. The last case has no badge, so
  // its colour is null and the colour check is skipped.
  for (const Case& c : std::vector<Case>{{"1", "2", 1, false, true, "#ff3231"},
                                         {"0", "2", 2, true, true, "#8005c7"},
                                         {"0", "2", 7, true, true, "#ffb913"},
                                         {"0", "1", 1, true, false, nullptr}}) {
    SCOPED_TRACE(std::string(c.noticed) + c.userType + std::to_string(c.grade));
    Json::Value p = searchtest::post(1, 3, "600", 1500000000000);
    p["isNoticed"] = c.noticed;
    p["user_type"] = c.userType;
    p["user_grade"] = c.grade;
    auto cell = postCell(p);
    EXPECT_EQ(!cell->btnadd()->isHidden(), c.followShown);
    EXPECT_EQ(!cell->imglevel()->isHidden(), c.badgeShown);
    if (c.colour) {
      EXPECT_EQ(cell->imglevel()->backgroundColor(), ToolObject::colorWithHexString(c.colour).value());
    }
  }
}

TEST_F(SearchCellsTest, EachKindHasItsPictureBarAndBadge) {
  // The same cell goes through all the kinds in this test, so each setdata also has to undo what
  // the kind before it left visible.
  auto cell = postCell(searchtest::post(1, 1, "600", 1500000000000));
  EXPECT_FALSE(cell->playtype()->isHidden());
  EXPECT_TRUE(cell->onebyoneview()->isHidden());
  ASSERT_TRUE(runUntil([&] { return pictureAskedFor("user/image/o600.png"); })) << "the owner's full avatar";

  cell->setdata(searchtest::post(2, 2, "600", 1500000000000), ui::IndexPath::forRow(0, 1));
  EXPECT_TRUE(cell->playtype()->isHidden());
  EXPECT_FALSE(cell->onebyoneview()->isHidden());
  // The bar sits between the picture and the text: the text starts where the bar ends, and the bar
  // where the picture ends.
  EXPECT_DOUBLE_EQ(cell->onebyoneview()->frame().origin.y, cell->imgbig()->frame().maxY());
  EXPECT_DOUBLE_EQ(cell->labcomment()->frame().origin.y, cell->onebyoneview()->frame().maxY());
  EXPECT_EQ(cell->labonebyone()->text(), text("start 1on1"));
  EXPECT_EQ(cell->call()->titleForState(ui::kControlStateNormal), "   " + text("callnow"));
  ASSERT_TRUE(runUntil([&] { return pictureAskedFor("system/singleLive/mark.png"); }));

  // An unknown kind leaves the picture, the bar and the badge as they were.
  Json::Value odd = searchtest::post(3, 9, "600", 1500000000000, "odd");
  // The unknown kind has to come right after kind 2: the bar still being visible then shows that
  // it was left alone, not merely set to its usual state. The text is filled in all the same.
  cell->setdata(odd, ui::IndexPath::forRow(0, 1));
  EXPECT_FALSE(cell->onebyoneview()->isHidden());
  EXPECT_TRUE(cell->playtype()->isHidden());
  EXPECT_EQ(cell->labcomment()->text(), "odd");

  // Kind 3 hides the bar again, so the state left by the unknown kind does not outlast the next
  // known one.
  cell->setdata(searchtest::post(4, 3, "600", 1500000000000), ui::IndexPath::forRow(0, 1));
  EXPECT_TRUE(cell->onebyoneview()->isHidden());
  EXPECT_TRUE(cell->playtype()->isHidden());
  ASSERT_TRUE(runUntil([&] { return pictureAskedFor("user/image/p4.png"); })) << "the content's picture";
}

TEST_F(SearchCellsTest, TheLiveBadgeFollowsTheStateAndAnUnknownStateLeavesIt) {
  struct Case {
    int status;
    std::string title;
    ui::TextAlignment alignment;
    bool icon;
  };
  // Only state 1 is aligned left, with two spaces before its title; the icon shows for states 1
  // and 2. The order matters, because the check of the unknown state below expects the title of
  // the last case, state 3.
  const std::vector<Case> cases = {{0, text("starsoon"), ui::TextAlignment::Center, false},
                                   {1, "  " + text("live"), ui::TextAlignment::Left, true},
                                   {2, text("replay"), ui::TextAlignment::Center, true},
                                   {3, text("alcancel"), ui::TextAlignment::Center, false}};
  // A single cell is reused for all the states, so a title, alignment or icon that one state
  // failed to set would show up as the previous state's value.
  auto reused = postCell(searchtest::post(1, 1, "600", 1500000000000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Json::Value p = searchtest::post(1, 1, "600", 1500000000000);
    p["live_status"] = c.status;
    reused->setdata(p, ui::IndexPath::forRow(0, 1));
    EXPECT_EQ(reused->labplaytype()->text(), c.title);
    EXPECT_EQ(reused->labplaytype()->textAlignment(), c.alignment);
    EXPECT_EQ(!reused->imageviewliving()->isHidden(), c.icon);
  }
  Json::Value unknown = searchtest::post(1, 1, "600", 1500000000000);
  unknown["live_status"] = 5;
  reused->setdata(unknown, ui::IndexPath::forRow(0, 1));
  EXPECT_EQ(reused->labplaytype()->text(), text("alcancel")) << "what the previous post left";
  EXPECT_TRUE(reused->imageviewliving()->isHidden());
  // This cell has never seen a known state, so it still shows what it was built with, which looks
  // like state 1.
  auto fresh = postCell(unknown);
  EXPECT_EQ(fresh->labplaytype()->text(), "  " + text("live")) << "a new cell's badge";
  EXPECT_FALSE(fresh->imageviewliving()->isHidden());
}

TEST_F(SearchCellsTest, TwoQuickPraisesSendOneRequestAndTheAnswerCountsOnce) {
  testnet::Answer slow = testnet::Answer::envelope(0, "", Json::Value());
  // The delay keeps the first request open while the second tap arrives. With an immediate answer
  // the second tap could find the post already praised and would then test another branch.
  slow.delay = std::chrono::milliseconds(200);
  server_.setAnswer("/liveapi/" + std::string(searchtest::kPraiseApi), slow);
  auto cell = postCell(searchtest::post(8, 3, "600", 1500000000000), 2);
  ASSERT_TRUE(tapThird(*cell, 0));
  ASSERT_TRUE(tapThird(*cell, 0));
  // The loading flag is up from the first tap until the answer, and the second tap must be dropped
  // while it is set.
  EXPECT_TRUE(cell->loading());
  ASSERT_TRUE(runUntil([&] { return !cell->loading(); }));
  // A wrongly sent second request gets time to reach the server before the requests are counted.
  settle();
  ASSERT_EQ(countOf(searchtest::kPraiseApi), 1u);
  EXPECT_EQ(fieldOf(lastTo(searchtest::kPraiseApi), "dynamic_id"), "8");
  EXPECT_EQ(fieldOf(lastTo(searchtest::kPraiseApi), "login_uid"), hometest::kUid);
  EXPECT_EQ(cell->labcount()[0]->text(), "8");
  EXPECT_EQ(imageName(*cell->imgbottom()[0]), ui::Image::imageNamed("praise2")->name());
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"good[1, 2]"}));
  // The delegate receives the post with the change already in it: is_praised is "1" and the count
  // is 7 + 1 = 8, the same number the label shows.
  EXPECT_EQ(delegate_->praised["is_praised"].asString(), "1");
  EXPECT_EQ(delegate_->praised["praise_count"].asString(), "8");

  // Praised now: a tap only plays the heart.
  ASSERT_TRUE(tapThird(*cell, 0));
  settle();
  EXPECT_EQ(countOf(searchtest::kPraiseApi), 1u);
  EXPECT_EQ(cell->labcount()[0]->text(), "8");
}

TEST_F(SearchCellsTest, APraiseShowsTheHeartAtTheIconAndARefusalCountsNothing) {
  // Any code but 0 stands for a refusal here; the label must stay at 7 and the icon must stay
  // unpraised.
  answer(searchtest::kPraiseApi, 17);
  auto cell = postCell(searchtest::post(8, 3, "600", 1500000000000));
  ASSERT_TRUE(tapThird(*cell, 0));
  std::shared_ptr<BQLoveView> heart;
  // The heart is found by its type among the bar's subviews. It is there straight after the tap,
  // before the server has answered, so it appears even for a praise that is then refused.
  for (const auto& v : cell->bottomview()->subviews()) {
    if (auto h = std::dynamic_pointer_cast<BQLoveView>(v)) heart = h;
  }
  ASSERT_TRUE(heart) << "the heart is in the bottom bar";
  // Both centres are in the bottom bar's coordinates, so they can be compared without conversion.
  EXPECT_EQ(heart->startFrame().center(), cell->imgbottom()[0]->center());
  ASSERT_TRUE(runUntil([&] { return !cell->loading(); }));
  EXPECT_EQ(cell->labcount()[0]->text(), "7");
  EXPECT_EQ(imageName(*cell->imgbottom()[0]), ui::Image::imageNamed("praise")->name());
  EXPECT_TRUE(delegate_->calls.empty());
  // The longest path: the pop, a half step and three full steps of 1.2 s.
  pass(BQLoveView::kPopSeconds + 3.5 * heart->timeX() + 0.01);
  // Half a step and three full ones come to 3.5 x 1.2 = 4.2 s after the pop; the extra 0.01 s
  // carries the clock just past the end.
  EXPECT_EQ(heart->superview(), nullptr) << "the heart leaves at the end of its path";

  // An already praised post only animates: nothing is sent.
  Json::Value praised = searchtest::post(9, 3, "600", 1500000000000);
  praised["is_praised"] = "1";
  auto other = postCell(praised);
  ASSERT_TRUE(tapThird(*other, 0));
  settle();
  // The one request counted is the refused praise from the first half of the test; the tap on this
  // cell added none and never raised the loading flag.
  EXPECT_EQ(countOf(searchtest::kPraiseApi), 1u);
  EXPECT_FALSE(other->loading());
}

TEST_F(SearchCellsTest, FollowingAnOwnerHidesTheButtonOfEveryPostOfThatOwner) {
  answer("relation/attention/add", 0);
  // The cells are created out of row order so that the one to be tapped, row 0, comes last and
  // lies on top of the other two.
  auto second = postCell(searchtest::post(2, 1, "600", 1500000000000), 1);
  auto stranger = postCell(searchtest::post(3, 3, "601", 1500000000000), 2);
  auto first = postCell(searchtest::post(1, 3, "600", 1500000000000), 0);
  ASSERT_TRUE(finger_->tapView(*first->btnadd()));
  // The toast marks the end of the follow, so the button states can be read at once afterwards.
  ASSERT_TRUE(runUntil([&] { return toastText() == text("follow success"); }));
  EXPECT_EQ(fieldOf(lastTo("relation/attention/add"), "target_uid"), "600");
  EXPECT_TRUE(first->btnadd()->isHidden());
  // This cell was never tapped and only shares the owner id 600, while the stranger with 601 keeps
  // its button. The hidden button here therefore comes from the follow change, not from a tap.
  EXPECT_TRUE(second->btnadd()->isHidden()) << "the follow change reaches the other post";
  EXPECT_FALSE(stranger->btnadd()->isHidden());
  // Only the tapped cell reports to the delegate; the other post of the same owner hides its
  // button silently, so there is one entry and not two.
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"fav[1, 0]"}));

  bool done = false;
  answer("relation/attention/cancel", 0);
  // The unfollow goes straight to the manager and past both cells, so only its change notice can
  // bring their buttons back.
  FollowMgr::sharedInstance().delFollowById("600", [&](const Json::Value&) { done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_FALSE(first->btnadd()->isHidden()) << "an unfollow elsewhere shows it again";
  EXPECT_FALSE(second->btnadd()->isHidden());
}

TEST_F(SearchCellsTest, AFailedFollowSaysSoAndKeepsTheButton) {
  // The server's message is "limit", but the toast shows the app's own text for a failed follow.
  server_.setAnswer("/liveapi/relation/attention/add", testnet::Answer::envelope(9, "limit", Json::Value()));
  auto cell = postCell(searchtest::post(1, 3, "600", 1500000000000));
  ASSERT_TRUE(finger_->tapView(*cell->btnadd()));
  ASSERT_TRUE(runUntil([&] { return toastText() == text("follow fail"); }));
  EXPECT_FALSE(cell->btnadd()->isHidden());
  // The delegate hears of a follow only once it has succeeded.
  EXPECT_TRUE(delegate_->calls.empty());
}

TEST_F(SearchCellsTest, TheOtherTapsGoToTheDelegateWithTheCellsIndex) {
  // Row 6 differs from the helper's default of 0, so a cell that reported a default index would be
  // caught.
  auto cell = postCell(searchtest::post(1, 3, "600", 1500000000000), 6);
  ASSERT_TRUE(finger_->tapView(*cell->headButton()));
  ASSERT_TRUE(finger_->tapView(*cell->btnbig()));
  ASSERT_TRUE(tapThird(*cell, 1));
  ASSERT_TRUE(tapThird(*cell, 2));
  EXPECT_EQ(delegate_->calls,
            (std::vector<std::string>{"user[1, 6]", "big[1, 6]", "comment[1, 6]", "share[1, 6]"}));
}

TEST_F(SearchCellsTest, TheCallButtonCallsTheOwnerButNeverOneselfNorWhileBusy) {
  // The user allowed the camera and the microphone before.
  plat::CameraAccess::shared().setAuthorizationStatus(plat::CameraAuthorization::Authorized);
  plat::AudioSession::sharedInstance().answerRecordPermission(true);
  auto cell = postCell(searchtest::post(1, 2, "600", 1500000000000));
  ASSERT_TRUE(finger_->tapView(*cell->call()));
  settle();
  // The call is recorded under the owner's id from the post, which shows whom the button called.
  EXPECT_EQ(AVPairUtil::sharedInstance().calls(), (std::vector<std::string>{"600"}));

  // The post belongs to the logged-in user. The tap brings up a message instead of a call, and the
  // record stays at the one call made before.
  auto own = postCell(searchtest::post(2, 2, hometest::kUid, 1500000000000));
  ASSERT_TRUE(finger_->tapView(*own->call()));
  settle();
  EXPECT_EQ(toastText(), LangUtil::langForKey(kAVPairCannotCallSelfKey, "demvo"));
  EXPECT_EQ(AVPairUtil::sharedInstance().calls().size(), 1u);

  answer("base/report/active", 0);
  // The message from the previous tap is cleared first; otherwise the empty toast text expected at
  // the end could not be told from an old one.
  plat::ui::Toast::resetForTesting();
  auto busy = postCell(searchtest::post(3, 2, "602", 1500000000000));
  // The device becomes busy only after the cell has been built and filled, so the button has to
  // look at the state when it is tapped.
  DeviceMgr::sharedInstance().setIsBusy(true);
  ASSERT_TRUE(finger_->tapView(*busy->call()));
  settle();
  DeviceMgr::sharedInstance().setIsBusy(false);
  // The single call is still the first one, to 600. Unlike a call to oneself, a tap while busy is
  // dropped without any message.
  EXPECT_EQ(AVPairUtil::sharedInstance().calls().size(), 1u) << "a busy device calls nobody";
  EXPECT_EQ(toastText(), "");
}

}  // namespace searchcellstest
