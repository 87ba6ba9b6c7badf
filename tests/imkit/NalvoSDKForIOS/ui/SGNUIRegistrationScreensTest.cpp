// The country picker, the SMS registration screen and the string-account
// screens against the loopback access point: the picker's list and its
// choice, the registration's checks and states, the picture code without
// the resource bundle, and the hand-overs on the navigation stack.
#include <gtest/gtest.h>

#include "SGNUITestSupport.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUICountryViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIRegViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIStrPwdLoginViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIStrPwdRegViewController.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIStrPwdVerifyViewController.h"
#include "platform/AppPaths.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "testnet/imserver/RegisterFrames.h"

namespace {

class SGNUIFlowScreens : public sgnuitest::ScreenTest {
 protected:
  template <class T>
  std::shared_ptr<T> Push(SGNUIViewController& from, const char* button) {
    Tap(outletOf(from, button));
    Advance(1);
    auto top = std::dynamic_pointer_cast<T>(navigation_->topViewController());
    EXPECT_TRUE(top) << button;
    return top;
  }
  std::shared_ptr<SGNUICountryViewController> Picker(SGNUISmsViewController& from) {
    return Push<SGNUICountryViewController>(from, "countryButton");
  }
  void Choose(SGNUICountryViewController& picker, int row) {
    picker.tableViewDidSelectRowAtIndexPath(*picker.countryTable(),
                                            plat::ui::IndexPath::forRow(row, 0));
    Advance(1);
  }
};

TEST_F(SGNUIFlowScreens, ThePickerListsTheCommonRegionsUnderOneIndex) {
  auto login = Present();
  auto picker = Picker(*login);
  ASSERT_TRUE(picker);
  auto& table = *picker->countryTable();
  ASSERT_EQ(picker->numberOfSectionsInTableView(table), 1);
  EXPECT_EQ(picker->tableViewTitleForHeaderInSection(table, 0).value_or(""), "常用地区");
  EXPECT_EQ(picker->sectionIndexTitlesForTableView(table), std::vector<std::string>{"#"});
  // The table asks the picker for its index, so the index is shown.
  EXPECT_EQ(table.sectionIndexTitles(), std::vector<std::string>{"#"});
  const std::vector<std::string> rows = {"中国 +86", "香港 +852", "澳门 +853",
                                         "台湾 +886", "日本 +81",  "美国 +1",
                                         "英国 +44",  "澳大利亚 +61", "加拿大 +1"};
  ASSERT_EQ(picker->tableViewNumberOfRowsInSection(table, 0), int(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    auto cell = picker->tableViewCellForRowAtIndexPath(table, plat::ui::IndexPath::forRow(int(i), 0));
    EXPECT_EQ(cell->textLabel()->text(), rows[i]);
  }
}

TEST_F(SGNUIFlowScreens, AChoiceTellsTheScreenBelowAndTheSameCodeChangesNothing) {
  AddAccount("frank", "1-2025550100", 30006);
  server.setSmsIntervals(60, 300);
  auto login = Present();
  auto picker = Picker(*login);
  ASSERT_TRUE(picker);
  Choose(*picker, 5);
  EXPECT_EQ(navigation_->topViewController(), login) << "the picker popped";
  EXPECT_EQ(login->countryButton()->currentTitle(), "美国 +1");
  Type(login->usernameField(), "2025550100");
  Tap(login->sendSMSButton());
  ASSERT_TRUE(PumpUntil([&] { return login->state() == 3; }));
  EXPECT_EQ(server.loginRequests().back().account, "1-2025550100");
  ASSERT_TRUE(login->countingDown());

  // Canada shares the code in use: no change at all.
  Choose(*Picker(*login), 8);
  EXPECT_EQ(login->countryButton()->currentTitle(), "美国 +1");
  EXPECT_EQ(login->state(), 3);
  EXPECT_TRUE(login->countingDown());
  EXPECT_FALSE(login->sendSMSButton()->isEnabled());

  // Another code starts over.
  Choose(*Picker(*login), 0);
  EXPECT_EQ(login->countryButton()->currentTitle(), "中国 +86");
  EXPECT_EQ(login->state(), 1);
  EXPECT_FALSE(login->countingDown());
  EXPECT_TRUE(login->sendSMSButton()->isEnabled());
}

TEST_F(SGNUIFlowScreens, TheStringRegistrationChecksNameAndPasswords) {
  auto login = Present();
  auto pwd = Push<SGNUIStrPwdLoginViewController>(*login, "pwdLoginButton");
  ASSERT_TRUE(pwd);
  auto reg = Push<SGNUIStrPwdRegViewController>(*pwd, "regButton");
  ASSERT_TRUE(reg);
  // Every check passed reaches the kit, which refuses here (busy).
  helper().setOperationForTesting(SGNHelper::kOpExchangeTicket);
  const std::string passed = "内部错误|-2001";
  struct Case {
    std::string name, password, again, alert;
  };
  const Case table[] = {
      {"", "password1", "password1", "用户名错误|用户名不能为空"},
      {std::string(24, 'a'), "password1", "password1", passed},
      {std::string(25, 'a'), "password1", "password1", "用户名错误|用户名不能大于24位"},
      // 24 characters of three bytes each count 24.
      {[] { std::string s; for (int i = 0; i < 24; ++i) s += "名"; return s; }(), "password1",
       "password1", passed},
      {"bob", "", "", "密码错误|密码不能为空"},
      {"bob", "12345678", "12345678", passed},
      {"bob", std::string(16, 'p'), std::string(16, 'p'), passed},
      {"bob", "1234567", "1234567", "密码错误|密码必须为8到16位"},
      {"bob", std::string(17, 'p'), std::string(17, 'p'), "密码错误|密码必须为8到16位"},
      {"bob", "Password1", "password1", "密码错误|两次密码不一致"},
  };
  for (const Case& c : table) {
    Type(reg->userText(), c.name);
    Type(reg->passwordText(), c.password);
    Type(reg->password2Text(), c.again);
    Tap(reg->regButton());
    EXPECT_EQ(TakeAlerts(), std::vector<std::string>{c.alert}) << c.name << " " << c.password;
    EXPECT_TRUE(reg->regButton()->isEnabled());
  }
}

TEST_F(SGNUIFlowScreens, APictureCodeWithoutTheBundleClosesTheFlow) {
  AddAccount("bob", "", 30007, true);
  auto login = Present();
  auto pwd = Push<SGNUIStrPwdLoginViewController>(*login, "pwdLoginButton");
  ASSERT_TRUE(pwd);
  // The resources from here on come from a folder without the bundle.
  const std::string previous = plat::Bundle::main().resourcePath();
  const std::string empty = plat::FileManager::createUniqueFolder(plat::AppPaths::caches(), "sgnui-empty");
  ASSERT_FALSE(empty.empty());
  plat::Bundle::main().setResourcePath(empty);
  Type(pwd->userText(), "bob");
  Type(pwd->passwordText(), "pw");
  logs_->clear();
  Tap(pwd->loginButton());
  EXPECT_FALSE(pwd->loginButton()->isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return logs_->has("bug: no bundle SGNUI"); }));
  Advance(1);
  plat::Bundle::main().setResourcePath(previous);
  plat::FileManager::removeItem(empty);
  EXPECT_TRUE(Dismissed()) << "the whole flow closed";
  for (const auto& screen : navigation_->viewControllers())
    EXPECT_FALSE(std::dynamic_pointer_cast<SGNUIStrPwdVerifyViewController>(screen));
  EXPECT_TRUE(listener_->calls.empty());
}

TEST_F(SGNUIFlowScreens, WithTheBundleThePictureScreenIsPushedAndPassed) {
  AddAccount("bob", "", 30007, true);
  auto login = Present();
  auto pwd = Push<SGNUIStrPwdLoginViewController>(*login, "pwdLoginButton");
  ASSERT_TRUE(pwd);
  Type(pwd->userText(), "bob");
  Type(pwd->passwordText(), "pw");
  Tap(pwd->loginButton());
  ASSERT_TRUE(PumpUntil([&] {
    return std::dynamic_pointer_cast<SGNUIStrPwdVerifyViewController>(navigation_->topViewController()) != nullptr;
  }));
  Advance(1);
  auto verify = std::dynamic_pointer_cast<SGNUIStrPwdVerifyViewController>(navigation_->topViewController());
  EXPECT_FALSE(verify->picData().empty());
  EXPECT_TRUE(pwd->loginButton()->isEnabled());
  EXPECT_EQ(TakeAlerts().size(), 1u);
  ASSERT_TRUE(verify->verifyButton());
  EXPECT_EQ(verify->verifyButton()->title(), "完成");
  verify->verifyButton()->perform();
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"验证码错误|验证码不能为空"});
  Type(verify->codeText(), "ABCD");
  verify->verifyButton()->perform();
  EXPECT_FALSE(verify->verifyButton()->isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return !listener_->calls.empty(); }));
  EXPECT_EQ(listener_->calls, std::vector<std::string>{"ok bob"});
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"登录成功|"});
  Advance(1);
  EXPECT_TRUE(Dismissed());
}

TEST_F(SGNUIFlowScreens, AFailedSmsRegistrationAfterAVerifiedCodeReturnsToStateThree) {
  // The account service refuses the commit.
  server.setTransferHandler(0x26, [](const testnet::TransferRecord&)
                                      -> std::optional<testnet::TransferAnswer> {
    // Code 3, no sealed block, no token, the notice "taken".
    std::string body = sgntest::Bytes({3, 0, 0, 0, 0, 5}) + "taken";
    testnet::TransferAnswer answer;
    answer.body = testnet::RegisterReplyFrame(0x26, body);
    return answer;
  });
  auto login = Present();
  auto reg = Push<SGNUIRegViewController>(*login, "regButton");
  ASSERT_TRUE(reg);
  Type(reg->usernameField(), "13500000000");
  Tap(reg->sendSMSButton());
  EXPECT_EQ(reg->state(), 2);
  ASSERT_TRUE(PumpUntil([&] { return reg->state() == 3; }));
  EXPECT_EQ(TakeAlerts().size(), 1u);
  EXPECT_TRUE(reg->regButton()->isEnabled());
  Type(reg->verifyCodeField(), CodeSentTo("86-13500000000"));
  Tap(reg->regButton());
  EXPECT_EQ(reg->state(), 5);
  ASSERT_TRUE(PumpUntil([&] { return reg->state() != 5 && reg->state() != 6; }));
  EXPECT_EQ(reg->state(), 3) << "not 1";
  EXPECT_TRUE(reg->regButton()->isEnabled());
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"|taken"});
  EXPECT_FALSE(server.registeredAccount("86-13500000000"));
}

TEST_F(SGNUIFlowScreens, AFailingSignInAfterAStringRegistrationStaysOnThePasswordScreen) {
  auto login = Present();
  auto pwd = Push<SGNUIStrPwdLoginViewController>(*login, "pwdLoginButton");
  ASSERT_TRUE(pwd);
  auto reg = Push<SGNUIStrPwdRegViewController>(*pwd, "regButton");
  ASSERT_TRUE(reg);
  helper().setTimeOut(3000);
  testnet::Fault silent;
  silent.kind = testnet::FaultKind::DropReply;
  silent.command = "nalvo64.login";
  silent.times = 0;
  server.addFault(silent);
  Type(reg->userText(), "dave");
  Type(reg->passwordText(), "password1");
  Type(reg->password2Text(), "password1");
  Tap(reg->regButton());
  EXPECT_FALSE(reg->regButton()->isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return navigation_->topViewController() == pwd; }));
  EXPECT_TRUE(server.registeredAccount("dave"));
  for (int i = 0; i < 15 && TakeAlerts().empty(); ++i) Advance(1);
  EXPECT_EQ(navigation_->topViewController(), pwd);
  EXPECT_TRUE(pwd->loginButton()->isEnabled());
  EXPECT_TRUE(listener_->calls.empty());
  EXPECT_FALSE(Dismissed());
}

}  // namespace
