// The nickname screen: the typing rule (15 UTF-16 units, whole characters,
// nothing cut while composing), the checks of the next step, the save
// against the loopback account service, the outside-account registration
// and the close on "10001".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/account/NicknameCell.h"
#include "app/account/NicknameViewController.h"
#include "app/core/AppNotifications.h"
#include "app/core/NotificationUtil.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "tests/app/account/AccountScreenTestSupport.h"

namespace nicknamescreentest {

constexpr const char* kModifyPath = "/liveapi/account/info/modify";
constexpr const char* kRegisterPath = "/liveapi/v2/account/login/otherRegister";
// Two UTF-16 units (a surrogate pair).
constexpr const char* kWideCharacter = "\xF0\x9F\x98\x80";

class NicknameScreenTest : public accounttest::AccountScreenTest {
 protected:
  void SetUp() override {
    accounttest::AccountScreenTest::SetUp();
    NicknameCell::registerInterfaceFile();
    signInAs(accounttest::kUid, accounttest::kToken);
    // The user's information is refused, so that the record keeps what
    // the screen stored in it.
    answer("account/info/getBasic", 1001);
  }
  std::shared_ptr<NicknameViewController> show(const std::string& nickname = "",
                                               const Json::Value& dic = Json::Value()) {
    auto screen = std::make_shared<NicknameViewController>();
    screen->setNickname(nickname);
    screen->setDic(dic);
    screen->setThreeParty(kPlatformWeChat);
    presented(screen);
    return screen;
  }
  static std::shared_ptr<plat::ui::TextField> field(const NicknameViewController& screen) {
    return screen.nicknameCell() ? screen.nicknameCell()->nickname() : nullptr;
  }
  static void type(plat::ui::TextField& f, const std::string& text, int times = 1) {
    for (int i = 0; i < times; ++i) f.insertText(text);
  }
  void submit(const NicknameViewController& screen) {
    auto next = screen.nicknameCell()->nextStepBtn();
    ASSERT_TRUE(next->isEnabled());
    ASSERT_TRUE(finger_->tapView(*next));
  }
  void loadForbidden(const Json::Value& names) {
    ASSERT_TRUE(service_.setReferenceList(testnet::AccountService::kNicknameLimits, names));
    int done = 0;
    LoginMgr::sharedInstance().loadNicknameLimit([&] { ++done; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return done == 1; }));
  }
};

TEST_F(NicknameScreenTest, TypingKeepsFifteenUnitsOfWholeCharacters) {
  auto screen = show();
  auto f = field(*screen);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->isFirstResponder());
  EXPECT_FALSE(screen->nicknameCell()->nextStepBtn()->isEnabled());
  EXPECT_EQ(screen->nicknameCell()->nextStepBtn()->backgroundColor(), plat::ui::Color::fromBytes(178, 178, 178));
  type(*f, "a", 16);
  EXPECT_EQ(f->text(), std::string(15, 'a'));
  EXPECT_TRUE(screen->nicknameCell()->nextStepBtn()->isEnabled());
  EXPECT_EQ(screen->nicknameCell()->nextStepBtn()->backgroundColor(), plat::ui::Color::fromBytes(246, 171, 43));

  // A two-unit character that starts at 14 stays whole: 16 units, refused
  // on submit with the length tip.
  f->setText("");
  type(*f, "b", 14);
  type(*f, kWideCharacter);
  EXPECT_EQ(plat::text::utf16Length(f->text()), 16u);
  EXPECT_EQ(f->text(), std::string(14, 'b') + kWideCharacter);
  submit(*screen);
  EXPECT_EQ(shownTip(), "A nickname has at most 15 characters");
  settle();
  EXPECT_EQ(requestsTo(kModifyPath).size(), 0u);
}

TEST_F(NicknameScreenTest, NothingIsCutWhileACompositionIsPending) {
  auto screen = show();
  auto f = field(*screen);
  type(*f, "c", 13);
  f->setMarkedText("nihao", {5, 0});
  EXPECT_EQ(plat::text::utf16Length(f->text()), 18u);
  ASSERT_TRUE(f->markedTextRange());
  f->unmarkText();
  EXPECT_EQ(f->text(), std::string(13, 'c') + "ni");
}

TEST_F(NicknameScreenTest, ANameIsSentWithoutItsBlanksAndKeptAsTypedInTheRecord) {
  auto screen = show();
  auto f = field(*screen);
  type(*f, " Ann 2 ");
  submit(*screen);
  ASSERT_TRUE(runUntil([&] { return !requestsTo(kModifyPath).empty(); }));
  EXPECT_EQ(fieldOf(requestsTo(kModifyPath).back(), "nickname"), "Ann2");
  // The save's completion stores the name as typed and starts the load.
  ASSERT_TRUE(runUntil([&] { return countOf("account/info/getBasic") == 1; }));
  settle();
  EXPECT_EQ(LoginMgr::sharedInstance().getLoginUserInfo().nickname, " Ann 2 ");
  EXPECT_TRUE(LoginMgr::sharedInstance().isFirst());
  EXPECT_EQ(plat::ui::Application::sharedApplication().statusBarStyle(), plat::ui::StatusBarStyle::LightContent);
}

TEST_F(NicknameScreenTest, BlanksOnlyShowTheEmptyTipAndClearTheField) {
  auto screen = show();
  auto f = field(*screen);
  type(*f, " ", 3);
  submit(*screen);
  EXPECT_EQ(shownTip(), "Please enter a nickname");
  EXPECT_EQ(f->text(), "");
  EXPECT_FALSE(screen->nicknameCell()->nextStepBtn()->isEnabled());
  EXPECT_EQ(screen->nicknameCell()->nextStepBtn()->backgroundColor(), plat::ui::Color::fromBytes(178, 178, 178));
  settle();
  EXPECT_EQ(requestsTo(kModifyPath).size(), 0u);
}

TEST_F(NicknameScreenTest, AForbiddenNameWithBlanksInsideIsRefused) {
  Json::Value names(Json::arrayValue);
  names.append("admin");
  loadForbidden(names);
  auto screen = show();
  auto f = field(*screen);
  type(*f, "ad min");
  submit(*screen);
  EXPECT_EQ(toastText(), "This nickname cannot be used");
  settle();
  EXPECT_EQ(requestsTo(kModifyPath).size(), 0u);
}

TEST_F(NicknameScreenTest, AnEmptyForbiddenListLetsOneToFifteenUnitsThrough) {
  loadForbidden(Json::Value(Json::arrayValue));
  for (const std::string& name : {std::string("a"), std::string("admin"), std::string(15, 'z')}) {
    auto screen = show();
    const size_t before = requestsTo(kModifyPath).size();
    type(*field(*screen), name);
    submit(*screen);
    ASSERT_TRUE(runUntil([&] { return requestsTo(kModifyPath).size() == before + 1; })) << name;
    EXPECT_EQ(fieldOf(requestsTo(kModifyPath).back(), "nickname"), name);
    settle();
  }
}

TEST_F(NicknameScreenTest, TheGivenNameShowsAndTheSignInCompleteNoticeDismisses) {
  auto screen = show("Ben");
  EXPECT_EQ(field(*screen)->text(), "Ben");
  EXPECT_TRUE(screen->nicknameCell()->nextStepBtn()->isEnabled());
  EXPECT_EQ(screen->nicknameCell()->nicknameTitle()->text(), "Your nickname");
  EXPECT_EQ(screen->nicknameCell()->bottomLineHeight(), 0.5);
  auto table = screen->tableView();
  EXPECT_EQ(table->rectForRowAtIndexPath(plat::ui::IndexPath::forRow(0, 0)).height(), 86);
  EXPECT_EQ(table->rectForRowAtIndexPath(plat::ui::IndexPath::forRow(1, 0)).height(), 300);
  ASSERT_TRUE(root_->presentedViewController());
  NotificationUtil::postNotification(kNotificationUserInfoLoaded);
  pass();
  EXPECT_FALSE(root_->presentedViewController());
}

TEST_F(NicknameScreenTest, AnOutsideAccountRegistersWithTheNameAsTypedEvenWithoutItsPicture) {
  LoginMgr::sharedInstance().logout();
  Json::Value dic(Json::objectValue);
  dic["open_id"] = "wx-77";
  dic["access_token"] = "acc";
  dic["union_id"] = "un-77";
  dic["gender"] = "0";
  // No picture there: the registration goes without one.
  dic["avatar"] = "http://127.0.0.1:" + std::to_string(server_.port()) + "/live-res/none/avatar.jpg";
  auto screen = show("", dic);
  type(*field(*screen), " Zoe ");
  submit(*screen);
  ASSERT_TRUE(runUntil([&] { return !requestsTo(kRegisterPath).empty(); }));
  const auto sent = requestsTo(kRegisterPath).back();
  EXPECT_EQ(fieldOf(sent, "nickname"), " Zoe ");
  EXPECT_EQ(fieldOf(sent, "open_id"), "wx-77");
  EXPECT_EQ(fieldOf(sent, "platform_type"), "2");
  EXPECT_TRUE(sent.files.empty());
  ASSERT_TRUE(screen->avatarView());
  EXPECT_TRUE(screen->avatarView()->isHidden());
  // Completed: a first sign-in whose user information load has started.
  ASSERT_TRUE(runUntil([&] { return countOf("account/info/getBasic") == 1; }));
  EXPECT_TRUE(LoginMgr::sharedInstance().isFirst());
  EXPECT_TRUE(LoginMgr::sharedInstance().isLogin());
  EXPECT_EQ(requestsTo(kModifyPath).size(), 0u);
}

}  // namespace nicknamescreentest
