// The member card and its row cell: sizes and pictures by screen width,
// the crown, the own card, the follow state, the name beside its badge,
// the select button's tag and its way up the responder chain, the
// scroll-view fill's teacher level, and following against the loopback
// server with every card of the teacher told.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/NotificationUtil.h"
#include "app/home/find/FindTeacherCell.h"
#include "app/home/find/membercell.h"
#include "app/home/follow/FollowMgr.h"
#include "app/ui/NSStringUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"
#include "tests/app/home/FindCardsTestSupport.h"

namespace membercardtest {

namespace ui = plat::ui;

std::string imageName(const ui::Image::Ptr& image) { return image ? image->name() : "<none>"; }
// The picture on the follow button tells the state: "close3" for a followed teacher, "close4" for
// one not followed.
std::string followImage(const membercell& card) {
  return imageName(card.btnadd()->imageForState(ui::kControlStateNormal));
}
double bottom(const ui::View& v) { return v.frame().origin.y + v.frame().size.height; }

// Taps of a card's select button, as its row cell or a screen hears them.
class SelectRecorder : public memberdelegate, public findteacherdelegate {
 public:
  // One override answers both interfaces. Tests cast the recorder to the base they need,
  // memberdelegate for a card and findteacherdelegate for a row cell.
  void btn(ui::Button& sender) override { tags.push_back(sender.tag()); }
  std::vector<int64_t> tags;
};

class MemberCardTest : public findcardstest::FindCardsTest {
 protected:
  // A row card in the window, filled with the record.
  std::shared_ptr<FindTeacherCell> rowWith(const Json::Value& record, int section = 0, int64_t tag = 0) {
    auto cell = FindTeacherCell::initWithStyle(ui::TableViewCellStyle::Default, FindTeacherCell::kReuseIdentifier);
    // Each row goes to the right of the earlier ones, at x 10, 120, 230 and so on. Cells are 99
    // wide, so they never overlap and a tap reaches the intended card only.
    cell->setFrame(ui::Rect(10 + 110 * static_cast<double>(rows_.size()), 100, 99, 230));
    window_->addSubview(cell);
    cell->setdata(record, ui::IndexPath{section, 0}, tag);
    rows_.push_back(cell);
    return cell;
  }
  // The rows made so far; their number also sets the position of the next one.
  std::vector<std::shared_ptr<FindTeacherCell>> rows_;
};

// A card width with the crown picture and origin expected for it. The crown's size, 22 by 21.5, is
// the same for both widths.
struct CrownCase {
  double width;
  const char* crown;
  double x;
  double y;
};

class MemberCardCrownTest : public MemberCardTest, public ::testing::WithParamInterface<CrownCase> {};

TEST_P(MemberCardCrownTest, TheCrownFollowsTheCardsWidth) {
  const CrownCase& c = GetParam();
  auto card = membercell::initWithFrame(ui::Rect(0, 0, c.width, 230));
  ASSERT_TRUE(card->crownimage());
  EXPECT_EQ(imageName(card->crownimage()->image()), c.crown);
  EXPECT_EQ(card->crownimage()->frame(), ui::Rect(c.x, c.y, 22, 21.5));
  EXPECT_TRUE(card->crownimage()->isHidden());
  EXPECT_TRUE(card->userimageblock()->isHidden()) << "the row card keeps its frame picture hidden";
  // The avatar is a square inset one point from each side of the card: 84 points on the 86 card,
  // 97 on the 99 card.
  EXPECT_EQ(card->userimage()->frame(), ui::Rect(1, 53, c.width - 2, c.width - 2));
  card->retdata(teacher(R"({"uid": "700", "had_superstudent_qualify": 1})"), ui::IndexPath{0, 0}, 0);
  EXPECT_FALSE(card->crownimage()->isHidden());
  // Filling again with a record that lacks the key must hide the crown, or a reused row would show
  // the previous teacher's.
  card->retdata(teacher(R"({"uid": "700"})"), ui::IndexPath{0, 0}, 0);
  EXPECT_TRUE(card->crownimage()->isHidden());
}

// 86 and 99 are the two widths that membercell::cardSize() gives in the next test.
INSTANTIATE_TEST_SUITE_P(Widths, MemberCardCrownTest,
                         ::testing::Values(CrownCase{86, "crown170", 1, 46}, CrownCase{99, "crown180", 3, 48}));

TEST_F(MemberCardTest, TheRowCardsSizeAndPicturesFollowTheScreen) {
  struct Case {
    double screen;
    ui::Size card;
    bool files;
  };
  // Only 375 gets the large card. 414 is wider yet uses the small one, so the rule matches that
  // width and does not grow with the screen. The files flag also selects the larger font, button
  // and offsets below.
  for (const Case& c : std::vector<Case>{{320, {86, 185}, false}, {414, {86, 185}, false}, {375, {99, 230}, true}}) {
    setScreenWidth(c.screen);
    EXPECT_EQ(membercell::cardSize(), c.card) << c.screen;
    auto row = FindTeacherCell::initWithStyle(ui::TableViewCellStyle::Default, FindTeacherCell::kReuseIdentifier);
    const auto& card = row->thecell();
    EXPECT_EQ(card->frame(), ui::Rect(0, 0, c.card.width, c.card.height)) << c.screen;
    EXPECT_EQ(card->superview(), row.get()) << "on the row itself, not its content view";
    // The row makes itself the delegate of its card, which is how a select tap gets from the card
    // to the row. The cast gives the row's address as that base class.
    EXPECT_EQ(card->delegate().get(), static_cast<memberdelegate*>(row.get()));
    const auto frameImage = card->userimageblock()->image();
    ASSERT_TRUE(frameImage) << c.screen;
    // The other width reads "头像@3x.png" by file name; the others the picture by name.
    EXPECT_DOUBLE_EQ(frameImage->scale(), c.files ? 3 : 2) << c.screen;
    // For the 99 card the frame picture ends at 52 + 99 = 151 and the name starts at 162; for the
    // 86 card these are 138 and 146.5.
    const double frameBottom = 52 + c.card.width;
    const double nameTop = c.files ? frameBottom + 11 : frameBottom + 8.5;
    EXPECT_DOUBLE_EQ(card->labname()->frame().origin.y, nameTop) << c.screen;
    EXPECT_DOUBLE_EQ(card->labname()->font().pointSize(), c.files ? 14 : 12) << c.screen;
    const double side = c.files ? 23 : 21;
    // On the 99 card the button is at (71, 125) with a side of 23, on the 86 card at (61, 113)
    // with a side of 21. The negative inset for the ring grows it by 2 points on every side, to 27
    // and 25.
    const ui::Rect follow(c.card.width - 25 - (c.files ? 3 : 0), frameBottom - 25 - (c.files ? 1 : 0), side, side);
    EXPECT_EQ(card->btnadd()->frame(), follow) << c.screen;
    EXPECT_EQ(card->ring()->frame(), follow.insetBy(-2, -2)) << c.screen;
  }
}

TEST_F(MemberCardTest, TheSignedInUsersOwnCardHasNoFollowButton) {
  auto own = rowWith(teacher(R"({"uid": "5001", "isNoticed": false})"));
  EXPECT_TRUE(own->thecell()->btnadd()->isHidden());
  EXPECT_TRUE(own->thecell()->ring()->isHidden());
  // The same row is filled again for another teacher, this time with the uid as a number instead
  // of a string. What the own card hid has to be shown again.
  own->setdata(teacher(R"({"uid": 700, "isNoticed": false})"), ui::IndexPath{0, 0}, 0);
  EXPECT_FALSE(own->thecell()->btnadd()->isHidden()) << "a refilled row shows the button again";
  EXPECT_FALSE(own->thecell()->ring()->isHidden());
}

TEST_F(MemberCardTest, TheFollowStateReadsIsNoticedWithItsNullRule) {
  struct Case {
    const char* record;
    bool followed;
  };
  auto row = rowWith(teacher(R"({"uid": "700"})"));
  // This card is built and filled by setdata, whereas the row's card is built with a frame and
  // filled through its cell. Both ways must read the follow state alike.
  auto scroll = std::make_shared<membercell>();
  // An explicit null means followed, but an absent key means not followed. JsonCpp's operator[]
  // gives null for both, so reading the value alone cannot separate them.
  for (const Case& c : std::vector<Case>{{R"({"uid": "700", "isNoticed": null})", true},
                                         {R"({"uid": "700"})", false},
                                         {R"({"uid": "700", "isNoticed": true})", true},
                                         {R"({"uid": "700", "isNoticed": 0})", false}}) {
    row->setdata(teacher(c.record), ui::IndexPath{0, 0}, 0);
    scroll->setdata(teacher(c.record), 0);
    for (const membercell* card : {row->thecell().get(), scroll.get()}) {
      EXPECT_EQ(followImage(*card), c.followed ? "close3" : "close4") << c.record;
      // The button is enabled only while the teacher is not followed, so a followed teacher cannot
      // be followed again from the card.
      EXPECT_EQ(card->btnadd()->isEnabled(), !c.followed) << c.record;
    }
  }
}

TEST_F(MemberCardTest, TheNameStandsBesideTheVipBadgeOrSpansTheFrame) {
  setScreenWidth(375);
  auto row = rowWith(teacher(R"({"uid": "700", "nickname": "Ann", "vip_status": 0})"));
  const auto& card = *row->thecell();
  const double frameBottom = bottom(*card.userimageblock());
  EXPECT_TRUE(card.typeimage()->isHidden());
  EXPECT_DOUBLE_EQ(card.labname()->frame().origin.x, 0);
  EXPECT_DOUBLE_EQ(card.labname()->frame().size.width, 99) << "the frame picture's width";

  row->setdata(teacher(R"({"uid": "700", "nickname": "Ann", "vip_status": 1})"), ui::IndexPath{0, 0}, 0);
  // The name is measured in the label's own font, so the positions expected below hold whatever
  // width the font gives it.
  const double n = NSStringUtils::sizeWithFont("Ann", card.labname()->font()).width;
  const double b = 13.5;
  EXPECT_FALSE(card.typeimage()->isHidden());
  EXPECT_EQ(imageName(card.typeimage()->image()), "authority4");
  const ui::Rect name = card.labname()->frame();
  // Badge and name are centred together on the 99 point frame, with 18 points counted for the
  // badge and its gap. For a name 20 wide, the name starts at 49.5 - 19 + 18 = 48.5 and the badge
  // at 48.5 - 5 - 13.5 = 30.
  EXPECT_DOUBLE_EQ(name.origin.x, 99.0 / 2 - (n + 18) / 2 + 18);
  EXPECT_DOUBLE_EQ(name.size.width, n);
  EXPECT_EQ(name.origin.y, frameBottom + 11);
  EXPECT_EQ(name.size.height, 15);
  EXPECT_DOUBLE_EQ(card.typeimage()->frame().origin.x, name.origin.x - 5 - b);
  EXPECT_DOUBLE_EQ(card.typeimage()->center().y, card.labname()->center().y);

  // Too wide for the badge and its gap: right of the badge, cut.
  row->setdata(teacher(R"({"uid": "700", "nickname": "Alexandrina Konstantinopoulou", "vip_status": 1})"),
               ui::IndexPath{0, 0}, 0);
  // The name starts at 13.5 + 5 = 18.5 and gets the remaining 80.5 points, so it ends at the
  // card's right edge while the badge stands at 0.
  EXPECT_DOUBLE_EQ(card.labname()->frame().origin.x, b + 5);
  EXPECT_DOUBLE_EQ(card.labname()->frame().size.width, 99 - 5 - b);
  EXPECT_DOUBLE_EQ(card.typeimage()->frame().origin.x, 0);
}

TEST_F(MemberCardTest, TheSelectTapClimbsToTheRowCellAndOnToItsDelegate) {
  auto row = rowWith(teacher(R"({"uid": "700"})"), 3, 2);
  const auto& select = row->thecell()->btnselect();
  // The tag packs both numbers into one, 2 * 100 + 3, so the receiver learns the table and the
  // section from the button alone.
  EXPECT_EQ(select->tag(), 203) << "section 3 of the table tagged 2";
  // Without a delegate the row ignores the tap.
  ASSERT_TRUE(finger_->tapView(*select));
  auto screen = std::make_shared<SelectRecorder>();
  row->setDelegate(std::static_pointer_cast<findteacherdelegate>(screen));
  ASSERT_TRUE(finger_->tapView(*select));
  // A single entry shows that the tap made before the delegate was set was dropped, not kept for
  // later.
  EXPECT_EQ(screen->tags, std::vector<int64_t>{203});
  // The follow button takes its own taps.
  answer("relation/attention/add", 0);
  ASSERT_TRUE(finger_->tapView(*row->thecell()->btnadd()));
  EXPECT_EQ(screen->tags.size(), 1u);
}

TEST_F(MemberCardTest, TheScrollViewFillShowsTheTeacherLevelWithoutCrownOrOwnCardRule) {
  setScreenWidth(320);
  // Filled before it is built: nothing to fill.
  auto unbuilt = std::make_shared<membercell>();
  // Neither resetdata nor retdata builds the card's views; on a card made without a frame they
  // return with nothing changed. Only setdata, used below, builds it as well.
  unbuilt->resetdata(teacher(R"({"uid": "700"})"));
  unbuilt->retdata(teacher(R"({"uid": "700"})"), ui::IndexPath{0, 0}, 0);
  EXPECT_FALSE(unbuilt->btnadd());
  EXPECT_EQ(unbuilt->strid(), "");
  auto owner = std::make_shared<SelectRecorder>();
  auto card = std::make_shared<membercell>();
  card->setDelegate(std::static_pointer_cast<memberdelegate>(owner));
  // The record has the signed-in user's uid, which would hide the follow button on a row card. The
  // second argument, 4, becomes the select button's tag.
  card->setdata(teacher(R"({"uid": "5001", "nickname": "Me", "user_grade": 1})"), 4);
  window_->addSubview(card);
  EXPECT_EQ(card->frame(), ui::Rect(0, 0, 86, 185));
  EXPECT_FALSE(card->crownimage());
  EXPECT_FALSE(card->userimageblock()->isHidden());
  EXPECT_FALSE(card->typeimage()->isHidden());
  EXPECT_EQ(card->typeimage()->frame().size, (ui::Size{12, 13.5}));
  // Grades and picture numbers run opposite ways: grade 1 shows the picture ending in 2, and grade
  // 2 the one ending in 1.
  EXPECT_EQ(imageName(card->typeimage()->image()), "老师等级2");
  EXPECT_FALSE(card->btnadd()->isHidden()) << "no own-card rule here";
  card->resetdata(teacher(R"({"uid": "700", "user_grade": 2})"));
  EXPECT_EQ(imageName(card->typeimage()->image()), "老师等级1");
  // Grade 1 is set first so that the picture differs from the one grade 2 left; the unknown grade
  // 7 then has to leave it in place.
  card->resetdata(teacher(R"({"uid": "700", "user_grade": 1})"));
  card->resetdata(teacher(R"({"uid": "700", "user_grade": 7})"));
  EXPECT_EQ(imageName(card->typeimage()->image()), "老师等级2") << "another level keeps the picture";
  ASSERT_TRUE(finger_->tapView(*card->btnselect()));
  // The tag is still the 4 given to setdata, although the card has been refilled by resetdata
  // several times since.
  EXPECT_EQ(owner->tags, std::vector<int64_t>{4}) << "the target is the delegate, the tag the row";
}

TEST_F(MemberCardTest, TheOtherWidthReadsTheLevelPicturesByFileName) {
  setScreenWidth(375);
  auto card = std::make_shared<membercell>();
  card->setdata(teacher(R"({"uid": "700", "user_grade": 2})"), 0);
  EXPECT_EQ(card->typeimage()->frame().size, (ui::Size{14, 16}));
  EXPECT_DOUBLE_EQ(card->typeimage()->frame().origin.x, 0 + card->labname()->frame().origin.x - 5 - 14);
  const auto level = card->typeimage()->image();
  ASSERT_TRUE(level);
  // An image found by name carries that name, so an empty name tells that this one was read from a
  // file.
  EXPECT_EQ(level->name(), "") << "read by file name, not the named picture";
  EXPECT_EQ(level->size(), (ui::Size{14, 16}));
}

TEST_F(MemberCardTest, AFollowDisablesTheButtonAndTheNoticeReachesEveryCardOfTheTeacher) {
  // The answer waits a second, so that the tap's own turn of the main loop
  // cannot already have received it.
  answerWith("relation/attention/add", 0, "", Json::Value(), 1000);
  auto first = rowWith(teacher(R"({"uid": "700", "isNoticed": false})"));
  auto second = rowWith(teacher(R"({"uid": "700", "isNoticed": false})"));
  auto other = rowWith(teacher(R"({"uid": "800", "isNoticed": false})"));
  // This card is never added to the window, so it shows that the notice also reaches cards that
  // are not on screen.
  auto scroll = std::make_shared<membercell>();
  scroll->setdata(teacher(R"({"uid": "700", "isNoticed": false})"), 0);
  ASSERT_TRUE(finger_->tapView(*first->thecell()->btnadd()));
  // The tap disables the button before any answer has come, which prevents a second request. The
  // picture stays "close4" until the follow is confirmed.
  EXPECT_FALSE(first->thecell()->btnadd()->isEnabled()) << "at once";
  EXPECT_EQ(followImage(*first->thecell()), "close4");
  // The wait is on the second card, which nobody tapped, so its change can only have come through
  // the notice.
  ASSERT_TRUE(runUntil([&] { return followImage(*second->thecell()) == "close3"; }));
  EXPECT_EQ(fieldOf(lastTo("relation/attention/add"), "target_uid"), "700");
  for (const membercell* card : {first->thecell().get(), second->thecell().get(), scroll.get()}) {
    EXPECT_EQ(followImage(*card), "close3");
    EXPECT_FALSE(card->btnadd()->isEnabled());
  }
  // The card for uid 800 heard the same notice and must ignore it, as the uid is not its own.
  EXPECT_EQ(followImage(*other->thecell()), "close4");
  EXPECT_TRUE(other->thecell()->btnadd()->isEnabled());
}

TEST_F(MemberCardTest, ARefusedFollowShowsTheToastAndKeepsTheButtonDisabled) {
  answerWith("relation/attention/add", 5, "not allowed", Json::Value());
  auto row = rowWith(teacher(R"({"uid": "700", "isNoticed": false})"));
  ASSERT_TRUE(finger_->tapView(*row->thecell()->btnadd()));
  ASSERT_TRUE(runUntil([] { return ui::Toast::current() != nullptr; }));
  EXPECT_EQ(ui::Toast::current()->text(), "关注失败！") << "not the server's text";
  // The refusal does not undo what the tap did, and the picture stays "close4". A disabled button
  // alone therefore does not mean that the teacher is followed.
  EXPECT_FALSE(row->thecell()->btnadd()->isEnabled());
  EXPECT_EQ(followImage(*row->thecell()), "close4");
}

TEST_F(MemberCardTest, AnUnfollowElsewhereReenablesOnlyThatTeachersCards) {
  auto row = rowWith(teacher(R"({"uid": "700", "isNoticed": true})"));
  auto other = rowWith(teacher(R"({"uid": "800", "isNoticed": true})"));
  // Posts the notice a follow change sends, without any request. The content is a string: "0" for
  // an unfollow, "1" for a follow.
  const auto post = [](const char* uid, const char* content) {
    Json::Value change(Json::objectValue);
    change["target_uid"] = uid;
    change["content"] = content;
    NotificationUtil::postNotification(kAttentionChangeNotification, plat::NotificationObject::make(change));
  };
  post("700", "0");
  // There is no wait after the post, so the cards have to handle the notice before
  // postNotification returns.
  EXPECT_TRUE(row->thecell()->btnadd()->isEnabled());
  EXPECT_EQ(followImage(*row->thecell()), "close4");
  EXPECT_FALSE(other->thecell()->btnadd()->isEnabled()) << "a notice for another teacher changes nothing";
  EXPECT_EQ(followImage(*other->thecell()), "close3");
  post("700", "1");
  EXPECT_FALSE(row->thecell()->btnadd()->isEnabled());
  EXPECT_EQ(followImage(*row->thecell()), "close3");
}

TEST_F(MemberCardTest, ARowAsksForTheAvatarsThumbnailUnderTheResourceBase) {
  auto row = rowWith(teacher(R"({"uid": "700", "avatar": "t/a.jpg"})"));
  // The thumbnail's name puts "-s" before the extension, so "t/a.jpg" is requested as "t/a-s.jpg"
  // under user/image.
  ASSERT_TRUE(runUntil([&] { return resourceRequests("user/image/t/a-s.jpg") == 1; }));
  EXPECT_EQ(imageName(row->thecell()->userimage()->image()), "head") << "no such picture: the placeholder stays";
}

}  // namespace membercardtest
