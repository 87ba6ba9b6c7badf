// The profile header: stars, what the own and other pages show, the
// verified mark, the place button, the counts, the call button's style and
// the call check against the local status answer; and the key-and-value
// row cells.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/DeviceMgr.h"
#include "app/profile/CustomHeader.h"
#include "app/profile/MyInfoTableViewCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "tests/app/profile/ProfileTestSupport.h"

namespace customheadertest {

constexpr const char* kStatusApi = "account/info/getOnlineStatusForSinglelive";

// One instance is shared by all the headers a test builds, so its counts add up over the whole
// test and are not kept per header.
struct Heard : CustomHeaderDelegate {
  int calls = 0;
  int follows = 0;
  void callTeacher() override { ++calls; }
  void customHeadFollow() override { ++follows; }
};

class CustomHeaderTest : public profiletest::ProfileTest {
 protected:
  // The delegate, the two flags and the window are in place before the model is handed over. Only
  // user_type "2" makes a teacher header. Each call adds a further header to the window and leaves
  // the earlier ones there.
  std::shared_ptr<CustomHeader> header(const std::shared_ptr<UserModel>& user, bool isSelf) {
    auto h = CustomHeader::create();
    h->setDelegate(heard_);
    h->setIsSelf(isSelf);
    h->setIsTeacher(user->user_type == "2");
    window_->addSubview(h);
    h->setUserModel(user);
    return h;
  }
  // One letter for each star in order: H for full, S for half, - for empty. Highlighted is asked
  // first, so a star that is both highlighted and selected reads H.
  static std::string stars(const CustomHeader& h) {
    std::string out;
    for (const auto& s : h.starCollections()) out += s->isHighlighted() ? 'H' : s->isSelected() ? 'S' : '-';
    return out;
  }
  std::shared_ptr<Heard> heard_ = std::make_shared<Heard>();
};

TEST_F(CustomHeaderTest, StarsFollowTheRating) {
  struct Case {
    const char* rating;
    // A fraction earns a half star even below .5: "2.3" gives two full, one half and two empty. An
    // empty rating reads like "0".
    const char* stars;
  } cases[] = {{"4.5", "HHHHS"}, {"4", "HHHH-"}, {"0", "-----"}, {"", "-----"}, {"2.3", "HHS--"}};
  for (const Case& c : cases) {
    auto dan = profiletest::ProfileTest::teacher();
    dan->evaluate_star = c.rating;
    EXPECT_EQ(stars(*header(dan, false)), c.stars) << c.rating;
  }
}

TEST_F(CustomHeaderTest, TheOwnPageHidesIdentityAndButtonsAndOthersShowTheirs) {
  auto dan = profiletest::ProfileTest::teacher();
  // With the qualification and the VIP status both set, the crown hidden below comes from the own
  // page and not from missing data; the second header shows crown and mark for the same model.
  dan->had_superstudent_qualify = true;
  dan->vip_status = 1;
  auto own = header(dan, true);
  for (const auto& v : std::initializer_list<std::shared_ptr<plat::ui::View>>{
           own->avatarView(), own->nicknameLabel(), own->localBtn(), own->chatBtnView(), own->followBtnView(),
           own->callTeacherBtn(), own->crownView()}) {
    EXPECT_TRUE(v->isHidden());
  }
  EXPECT_FALSE(own->bottomContainer()->isHidden());
  EXPECT_EQ(own->idLabel()->text(), "ID:" + std::string(profiletest::kTeacherUid));

  auto other = header(dan, false);
  EXPECT_FALSE(other->authImageView()->isHidden());
  EXPECT_FALSE(other->crownView()->isHidden());
  // Worked out: 43 * 0.7071 is 30.406, half of hypot(12, 12) less 1.9 is 6.585, so the centre is
  // expected near -36.991.
  EXPECT_NEAR(other->crownCenter(), -(43 * 0.7071067811865475) - (std::hypot(12.0, 12.0) * 0.5 - 1.9), 1e-9);
  EXPECT_TRUE(other->becomeVIPTeacherBtn()->isHidden());
  // The changed status is checked on a newly built header, as the model is given to a header once,
  // in the helper.
  dan->vip_status = 0;
  EXPECT_TRUE(header(dan, false)->authImageView()->isHidden());

  auto student = std::make_shared<UserModel>();
  student->uid = "5009";
  student->user_type = "1";
  // An empty count must appear as "0" and not as a blank label.
  student->attention_count = "";
  student->fans_count = "7";
  auto s = header(student, false);
  EXPECT_TRUE(s->localBtn()->isHidden());  // no gender, no nation
  EXPECT_TRUE(s->bottomContainer()->isHidden());
  EXPECT_FALSE(s->studentFollowBtn()->isHidden());
  EXPECT_EQ(s->followingCountLabel()->text(), "0");
  EXPECT_EQ(s->studentFollowCountLabel()->text(), "0");
  EXPECT_EQ(s->studentFansCountLabel()->text(), "7");
  // A nation alone is enough to bring the place button back; with no gender it carries no image.
  student->nation = "CN";
  auto placed = header(student, false);
  EXPECT_FALSE(placed->localBtn()->isHidden());
  EXPECT_FALSE(placed->localBtn()->imageForState(plat::ui::kControlStateNormal));
  ASSERT_TRUE(finger_->tapView(*placed->studentFollowBtn()));
  EXPECT_EQ(heard_->follows, 1);
}

TEST_F(CustomHeaderTest, ACallChecksTheTeachersStatusFirst) {
  auto dan = profiletest::ProfileTest::teacher();
  dan->online_status = "0";
  auto h = header(dan, false);
  EXPECT_EQ(h->callTeacherBtn()->layer().borderWidth(), 1);
  struct Case {
    int status;
    const char* tip;
    // The running total after the case, since the counter is not reset between cases. The one
    // status that lets the call through stands last; a case added after it would have to expect at
    // least 1.
    int calls;
  } cases[] = {{5, "tip_teacher_busy", 0}, {9, "tip_teacher_offline", 0}, {1, nullptr, 1}};
  size_t asked = 0;
  for (const Case& c : cases) {
    Json::Value content(Json::objectValue);
    content["online_status"] = c.status;
    answer(kStatusApi, 0, content);
    h->callTeacher();
    ++asked;
    // The model starts at "0" and each case brings a status different from the one before, so a
    // value left over cannot end the wait early. The answer's number is kept in the model as text.
    ASSERT_TRUE(runUntil([&] { return countOf(kStatusApi) == asked && dan->online_status == std::to_string(c.status); }));
    settle();
    EXPECT_EQ(heard_->calls, c.calls) << c.status;
    if (c.tip) {
      EXPECT_TRUE(profiletest::labelWithText(*window_, LangUtil::langForKey(c.tip, "norvane"))) << c.status;
    }
  }
  EXPECT_EQ(h->callTeacherBtn()->layer().borderWidth(), 0);  // online now
  // A busy device asks nothing.
  DeviceMgr::sharedInstance().setIsBusy(true);
  h->callTeacher();
  settle();
  // The flag sits in a shared instance that outlives this test, so it is cleared before the
  // expectations.
  DeviceMgr::sharedInstance().setIsBusy(false);
  EXPECT_EQ(countOf(kStatusApi), asked);
  // Still the one call from the loop's last case.
  EXPECT_EQ(heard_->calls, 1);
}

TEST_F(CustomHeaderTest, TheRowCellsCarryTheirStyle) {
  MyInfoTableViewCell info;
  info.layoutSubviews();
  EXPECT_EQ(info.bottomLine()->frame().height(), 0.5);
  EXPECT_EQ(info.keyLabel()->font().pointSize(), 16);
  EXPECT_EQ(info.valueLabel()->font().pointSize(), 16);
  ASSERT_TRUE(info.baseLine());
  EXPECT_EQ(info.baseLine()->frame().height(), 1);
  // Both ways of making the cell must give the same style.
  for (const auto& logo : {std::make_shared<MyLogoTableViewCell>(), MyLogoTableViewCell::initWithOption()}) {
    EXPECT_EQ(logo->selectionStyle(), plat::ui::TableViewCellSelectionStyle::None);
    auto picture = logo->valueImageView();
    // A radius of half the width, together with the clipping checked below, rounds the picture
    // off.
    EXPECT_EQ(picture->layer().cornerRadius(), picture->frame().width() / 2);
    EXPECT_EQ(picture->contentMode(), plat::ui::ContentMode::ScaleAspectFill);
    EXPECT_TRUE(picture->clipsToBounds());
    EXPECT_FALSE(logo->isModLogo());
  }
}

TEST_F(CustomHeaderTest, AnotherTeachersHeaderIsDrawnWithStarsMarkAndButtons) {
  auto dan = profiletest::ProfileTest::teacher();
  dan->evaluate_star = "3.5";
  dan->vip_status = 1;
  auto h = header(dan, false);
  h->layoutSubviews();
  auto picture = drawn(*window_, "header_other_teacher");
  ASSERT_TRUE(picture);
  const uint32_t orange = 0xF6AB2B;
  // Takes a point as fractions of the view's size, so the samples hold whatever size a star has.
  auto at = [&](const plat::ui::View& v, double fx, double fy) {
    return apptest::pixelOfView(*picture, v, {v.bounds().width() * fx, v.bounds().height() * fy});
  };
  const auto& stars = h->starCollections();
  ASSERT_EQ(stars.size(), 5u);
  // Full stars 0 to 2, star 3 orange on its left half only, star 4 empty.
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(apptest::nearColour(at(*stars[i], 0.5, 0.55), orange, 0.1)) << i;
  EXPECT_TRUE(apptest::nearColour(at(*stars[3], 0.35, 0.55), orange, 0.1));
  // The wider tolerance makes a negative check stricter: the colour must differ from orange by
  // more than 0.2. The points at 0.35 and 0.65 lie on either side of the star's middle.
  EXPECT_FALSE(apptest::nearColour(at(*stars[3], 0.65, 0.55), orange, 0.2));
  EXPECT_FALSE(apptest::nearColour(at(*stars[4], 0.5, 0.55), orange, 0.2));
  // The verified mark is a blue badge; the follow button's plus is white.
  EXPECT_FALSE(h->authImageView()->isHidden());
  const auto mark = at(*h->authImageView(), 0.5, 0.2);
  // White or grey has equal red and blue, so a missing badge on such a ground fails here.
  EXPECT_GT(mark.blue, mark.red + 0.3) << apptest::describeColour(mark);
  auto follow = h->followBtnView();
  ASSERT_TRUE(follow->window());
  EXPECT_TRUE(apptest::nearColour(apptest::centreOfView(*picture, *follow), 0xFFFFFF, 0.1));
  // Beside the avatar and clear of the counts: the buttons take a finger,
  // the teacher bar's own background lets it through to what lies beneath.
  ASSERT_TRUE(finger_->tapView(*follow));
  EXPECT_EQ(heard_->follows, 1);
  EXPECT_FALSE(follow->frame().intersects(h->followView()->frame()));
  EXPECT_FALSE(h->chatBtnView()->frame().intersects(h->followView()->frame()));
  EXPECT_EQ(h->hitTest({20, 230}), nullptr);
  // Shows that the point tried above does lie within the bar; otherwise the null hit could simply
  // mean a point outside it.
  EXPECT_TRUE(h->bottomContainer()->frame().contains({20, 230}));
}

}  // namespace customheadertest
