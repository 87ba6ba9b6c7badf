// The teacher header cell of a user's page: built from its interface file
// with the named views, drawn for the four cases (a teacher or not, the
// signed-in user or another), its stars and sex button, and its taps
// handed to the delegate (and to nobody without one).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/UserModel.h"
#include "app/core/LangUtil.h"
#include "app/home/find/TeacherTableViewCell.h"
#include "app/money/MoneyMgr.h"
#include "app/ui/NSDateUtils.h"
#include "app/ui/NSStringUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "tests/app/home/ListScreenTestSupport.h"

namespace teacherheadertest {

namespace ui = plat::ui;

// Keeps the callbacks in the order they arrive, so comparing the one list checks which callbacks
// came, in what order, and that no others did.
class Recorder : public TeacherInfoDelegate {
 public:
  void teacherInfoAvatar() override { calls.push_back("avatar"); }
  void teacherInfoEdit() override { calls.push_back("edit"); }
  void teacherInfoWallet() override { calls.push_back("wallet"); }
  void becomeTeacher() override { calls.push_back("become"); }
  std::vector<std::string> calls;
};

// Makes a new model on each call, so a test can change its fields without touching another cell's
// user. The amounts are strings in fen: a balance of "12345" is 123.45 yuan and a charge of "150"
// is 1.5 yuan.
std::shared_ptr<UserModel> user(const std::string& status, const std::string& stars = "4") {
  auto m = std::make_shared<UserModel>();
  m->uid = "200001";
  m->nickname = "Daniel";
  m->gender = "1";
  m->birthday = "1990-05-01";
  m->online_status = status;
  m->evaluate_star = stars;
  m->moeny = "12345";
  m->charging_standard = "150";
  return m;
}

// A button without a picture gives "", so a case can expect "no picture" with a plain string
// comparison.
std::string imageOf(const ui::Button& b) {
  auto image = b.imageForState(ui::kControlStateNormal);
  return image ? image->name() : "";
}

// Expected names go through imageNamed as well, so both sides of a comparison are names reported
// by a loaded image. The result is used unchecked, so the name must belong to an existing image.
std::string named(const char* name) { return ui::Image::imageNamed(name)->name(); }

class TeacherHeaderCellTest : public hometest::ListScreenTest {
 protected:
  // Delegate and flags go in before the model, so whatever setUserModel draws already has them. An
  // ASSERT cannot be used in a function that returns a value, hence the EXPECT with an explicit
  // return.
  std::shared_ptr<TeacherTableViewCell> cellFor(bool self, bool teacher, const std::shared_ptr<UserModel>& m) {
    auto cell = TeacherTableViewCell::init();
    EXPECT_TRUE(cell);
    if (!cell) return nullptr;
    cell->setDelegate(recorder_);
    cell->setIsSelf(self);
    cell->setIsTeacher(teacher);
    cell->setUserModel(m);
    return cell;
  }
  // Shared by all cells one test makes. googletest builds a new fixture for each test, so the list
  // starts empty there, but within a test the calls add up until cleared.
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(TeacherHeaderCellTest, TheInterfaceFileNamesEveryViewAndTheFiveStars) {
  // No model, flags or delegate are set here: what is checked must already hold for a cell that
  // has just been built.
  auto cell = TeacherTableViewCell::initWithOption();
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
  for (const auto& view : std::vector<std::shared_ptr<ui::View>>{
           cell->avatarView(), cell->nicknameLabel(), cell->editBtn(), cell->walletBtn(), cell->becomeBtn(),
           cell->MoneyLabel(), cell->onlineStatusLabel(), cell->onlineStatusBtn(), cell->levelLabel(),
           cell->evaluateView(), cell->sexBtn()}) {
    EXPECT_TRUE(view);
  }
  // An ASSERT, because the next line indexes five entries. The tags 0 to 4 match the positions,
  // and the rating test relies on that order when it reads star i as the i-th of the row.
  ASSERT_EQ(cell->starCollection().size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cell->starCollection()[static_cast<size_t>(i)]->tag(), i);
  auto avatar = cell->avatarView();
  // A radius of half the width turns a square picture into a circle.
  EXPECT_DOUBLE_EQ(avatar->layer().cornerRadius(), avatar->frame().width() / 2);
  EXPECT_DOUBLE_EQ(avatar->layer().borderWidth(), 3);
  EXPECT_EQ(avatar->layer().borderColor(), ui::Color::fromBytes(0, 0, 0, 0.22));
  // The avatar is an image view, not a button, so the delegate's avatar callback depends on it
  // accepting touches.
  EXPECT_TRUE(avatar->isUserInteractionEnabled());
}

TEST_F(TeacherHeaderCellTest, TheFourCasesDrawTheirElements) {
  // An own student page: the way to become a teacher.
  auto own = cellFor(true, false, user("1"));
  EXPECT_FALSE(own->onlineStatusLabel()->isHidden());
  EXPECT_EQ(own->onlineStatusLabel()->text(), "成为老师");
  EXPECT_FALSE(own->becomeBtn()->isHidden());
  EXPECT_EQ(imageOf(*own->becomeBtn()), named("teacher"));
  EXPECT_TRUE(own->onlineStatusBtn()->isHidden());
  EXPECT_TRUE(own->sexBtn()->isHidden());
  for (const auto& star : own->starCollection()) EXPECT_TRUE(star->isHidden());
  // The event is sent to the button directly, as this cell is in no window that a finger could
  // touch. It is also the only event sent in this test, so the recorder holds exactly one call.
  own->becomeBtn()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"become"});

  // Another teacher online: the price per minute and the call button.
  auto online = cellFor(false, true, user("1"));
  EXPECT_FALSE(online->MoneyLabel()->isHidden());
  // The charge of 150 fen is shown as 1.5 yuan, without a trailing zero.
  EXPECT_EQ(online->MoneyLabel()->text(), "1.5/分钟");
  EXPECT_EQ(imageOf(*online->walletBtn()), named("phone"));
  EXPECT_TRUE(online->onlineStatusBtn()->isSelected());
  EXPECT_FALSE(online->onlineStatusBtn()->isHidden());
  EXPECT_TRUE(online->onlineStatusLabel()->isHidden());
  // user() leaves notice_status alone, so this also checks that a model's default counts as not
  // following.
  EXPECT_EQ(imageOf(*online->becomeBtn()), named("close")) << "not followed";

  // Offline: no price, the message button, the switch off.
  auto followed = user("9");
  // Has to be set before cellFor, which hands the model to the cell for drawing.
  followed->notice_status = 1;
  auto offline = cellFor(false, true, followed);
  EXPECT_TRUE(offline->MoneyLabel()->isHidden());
  EXPECT_EQ(imageOf(*offline->walletBtn()), named("private-letter2"));
  EXPECT_FALSE(offline->onlineStatusBtn()->isSelected());
  EXPECT_EQ(imageOf(*offline->becomeBtn()), named("cancel-attention"));
  EXPECT_EQ(offline->onlineStatusLabel()->text(), LangUtil::langForKey("online"));

  // A busy teacher's switch is highlighted.
  auto busy = cellFor(false, true, user("5"));
  // Status "5" is neither online ("1") nor offline ("9"). The switch has a third look for it, and
  // the price stays hidden as it does offline.
  EXPECT_TRUE(busy->onlineStatusBtn()->isHighlighted());
  EXPECT_TRUE(busy->MoneyLabel()->isHidden());

  // The own teacher page: the balance, the status and the way online.
  auto mine = cellFor(true, true, user("9"));
  EXPECT_EQ(mine->MoneyLabel()->text(), MoneyMgr::stringConverseMoneyFenToYuan(12345));
  // The literal pins the amount itself: the line above would still pass if the converter and the
  // label were wrong in the same way.
  EXPECT_EQ(mine->MoneyLabel()->text(), "123.45");
  // The label names the state a tap would lead to, not the present one: offline ("9") reads
  // "online", and online ("1") reads "offline".
  EXPECT_EQ(mine->onlineStatusLabel()->text(), LangUtil::langForKey("online"));
  EXPECT_EQ(imageOf(*mine->becomeBtn()), named("go-online"));
  EXPECT_FALSE(mine->onlineStatusBtn()->isSelected());
  EXPECT_TRUE(mine->sexBtn()->isHidden());
  auto mineOnline = cellFor(true, true, user("1"));
  EXPECT_EQ(mineOnline->onlineStatusLabel()->text(), LangUtil::langForKey("offline"));
  EXPECT_EQ(imageOf(*mineOnline->becomeBtn()), named("inserting-coil"));
  EXPECT_TRUE(mineOnline->onlineStatusBtn()->isSelected());

  // Another student: only the message button.
  auto student = cellFor(false, false, user("1"));
  EXPECT_TRUE(student->becomeBtn()->isHidden());
  EXPECT_TRUE(student->onlineStatusBtn()->isHidden());
  EXPECT_TRUE(student->onlineStatusLabel()->isHidden());
  EXPECT_TRUE(student->MoneyLabel()->isHidden());
  EXPECT_EQ(imageOf(*student->walletBtn()), named("private-letter2"));
  EXPECT_FALSE(student->sexBtn()->isHidden());
  // The level is made invisible by a clear text colour, so checking isHidden would not tell
  // whether it can be seen.
  EXPECT_EQ(student->levelLabel()->textColor(), ui::Color::clearColor());
}

// A full star is highlighted and a half star is selected; an empty one is neither. The two flags
// are never both expected on one star.
TEST_F(TeacherHeaderCellTest, StarsShowTheRatingWithItsHalf) {
  struct Case {
    const char* rating;
    std::vector<bool> highlighted;
    std::vector<bool> selected;
  };
  // For "3.5" stars 0 to 2 are full and star 3 is half. Any fraction gives a half, so "3.05" looks
  // the same, while "4" fills star 3 and leaves no half.
  const std::vector<Case> cases = {
      {"3.5", {true, true, true, false, false}, {false, false, false, true, false}},
      {"4", {true, true, true, true, false}, {false, false, false, false, false}},
      {"3.05", {true, true, true, false, false}, {false, false, false, true, false}},
      {"0", {false, false, false, false, false}, {false, false, false, false, false}},
  };
  // One cell takes all ratings in turn, so flags left over from the last one would show: star 3 is
  // selected for "3.5" and must lose that for "4", where it is highlighted instead.
  auto cell = TeacherTableViewCell::init();
  cell->setIsTeacher(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rating);
    cell->setUserModel(user("1", c.rating));
    for (size_t i = 0; i < 5; ++i) {
      const auto& star = cell->starCollection()[i];
      EXPECT_EQ(star->isHighlighted(), c.highlighted[i]) << i;
      EXPECT_EQ(star->isSelected(), c.selected[i]) << i;
      EXPECT_FALSE(star->isUserInteractionEnabled());
      EXPECT_FALSE(star->isHidden());
    }
  }
}

TEST_F(TeacherHeaderCellTest, TheSexButtonFollowsGenderAndBirthday) {
  struct Case {
    const char* gender;
    const char* birthday;
    bool hidden;
    const char* image;  // empty: no picture
    bool male;
    bool titled;
  };
  // The button is hidden only if gender and birthday are both empty. With just a birthday it shows
  // the age without a picture, and with just a gender the picture without an age.
  const std::vector<Case> cases = {
      {"", "", true, "", false, false},
      {"1", "", false, "male", true, false},
      {"0", "", false, "woman", false, false},
      {"", "1990-05-01", false, "", false, true},
      {"0", "1990-05-01", false, "woman", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gender) + "/" + c.birthday);
    auto m = user("1");
    m->gender = c.gender;
    m->birthday = c.birthday;
    auto cell = cellFor(false, false, m);
    auto sex = cell->sexBtn();
    EXPECT_EQ(sex->isHidden(), c.hidden);
    if (c.hidden) continue;
    EXPECT_EQ(imageOf(*sex), *c.image ? named(c.image) : "");
    // Only gender "1" gets the male colour; an empty gender shares the other colour with "0".
    EXPECT_EQ(sex->backgroundColor(), c.male ? ui::Color::fromBytes(14, 172, 246) : ui::Color::fromBytes(255, 137, 229));
    // The age is worked out when the test runs, since a fixed number would stop being right at the
    // next birthday.
    const auto age = NSStringUtils::fromDateToAge(NSDateUtils::stringToDate("1990-05-01", std::string("yyyy-MM-dd")));
    ASSERT_TRUE(age);
    EXPECT_EQ(sex->titleForState(ui::kControlStateNormal).value_or(""), c.titled ? *age : "");
  }
}

TEST_F(TeacherHeaderCellTest, TapsGoToTheDelegateAndWithoutOneToNobody) {
  auto cell = cellFor(true, true, user("1"));
  // Taps are aimed at places in the window, so the cell needs a real frame and a finished layout
  // before the first one.
  cell->setFrame({{0, 0}, {window_->bounds().width(), TeacherTableViewCell::kHeight}});
  window_->addSubview(cell);
  window_->layoutIfNeeded();
  ASSERT_TRUE(finger_->tapView(*cell->avatarView()));
  ASSERT_TRUE(finger_->tapView(*cell->editBtn()));
  ASSERT_TRUE(finger_->tapView(*cell->walletBtn()));
  ASSERT_TRUE(finger_->tapView(*cell->becomeBtn()));
  pass();
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"avatar", "edit", "wallet", "become"}));

  // The fixture still holds the recorder, so a cell that kept its old delegate would add to the
  // emptied list and be noticed.
  recorder_->calls.clear();
  cell->setDelegate({});
  ASSERT_TRUE(finger_->tapView(*cell->avatarView()));
  ASSERT_TRUE(finger_->tapView(*cell->becomeBtn()));
  pass();
  EXPECT_TRUE(recorder_->calls.empty());
  // The window belongs to the fixture, so the cell is taken out again before the test ends.
  cell->removeFromSuperview();
}

}  // namespace teacherheadertest
