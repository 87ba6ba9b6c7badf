#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/account/LoginMainViewController.h"
#include "app/account/LoginMgr.h"
#include "app/account/RegisterViewController.h"
#include "app/core/LangUtil.h"
#include "app/core/MainViewController.h"
#include "app/core/TestViewController.h"
#include "app/course/BQBecomeTeacherViewController.h"
#include "app/feed/PhotoViewController.h"
#include "app/live/LiveViewController.h"
#include "app/money/MoneyMgr.h"
#include "app/profile/MyViewController.h"
#include "platform/BuildSettings.h"
#include "platform/ConsoleLog.h"
#include "platform/LocalWeChatKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "testnet/speedtest/SpeedTestSink.h"
#include "tests/app/core/ManagerTestSupport.h"

namespace {

constexpr const char* kDevUid = "7001";
constexpr const char* kDevToken = "token-7001";

class DeveloperScreenTest : public apptest::ManagerTest {
 protected:
  void SetUp() override {
    apptest::ManagerTest::SetUp();
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("en"), kUserLanguageKey);
    LangUtil::initUserLanguage();
    MoneyMgr::sharedInstance().resetForTesting();
    window_ = plat::ui::make<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
  }
  void TearDown() override {
    finger_.reset();
    nav_.reset();
    window_.reset();
    MoneyMgr::sharedInstance().resetForTesting();
    LangUtil::resetForTesting();
    apptest::ManagerTest::TearDown();
  }
  void signInDev() {
    LoginUserModel record;
    record.login_uid = kDevUid;
    record.login_token = kDevToken;
    LoginMgr::sharedInstance().saveLoginUserInfo(record);
  }
  // Puts `screen` at the root of a navigation screen in the window.
  void show(const std::shared_ptr<plat::ui::ViewController>& screen) {
    nav_ = plat::ui::NavigationController::withRootViewController(screen);
    window_->setRootViewController(nav_);
    clock_->advanceSeconds(1);
  }
  // Taps the button at a point of it that no other view covers.
  void tapButton(plat::ui::Button& button) {
    const plat::ui::Rect frame = button.convertRectToView(button.bounds(), nullptr);
    for (double y = frame.origin.y + 2; y < frame.origin.y + frame.size.height; y += 4) {
      for (double x = frame.origin.x + 2; x < frame.origin.x + frame.size.width; x += 4) {
        plat::ui::View* hit = finger_->viewAt({x, y});
        if (hit && hit->isDescendantOfView(&button)) {
          finger_->tap({x, y});
          return;
        }
      }
    }
    ADD_FAILURE() << "no point of \"" << button.titleForState(0).value_or("") << "\" takes a touch";
  }
  std::string toastText() const {
    auto toast = plat::ui::Toast::current();
    return toast ? toast->text() : "";
  }
  // The button titled `title` among the screen's subviews.
  static std::shared_ptr<plat::ui::Button> titled(plat::ui::View& root, const std::string& title) {
    for (const auto& subview : root.subviews()) {
      auto button = std::dynamic_pointer_cast<plat::ui::Button>(subview);
      if (button && button->titleForState(plat::ui::kControlStateNormal) == title) return button;
    }
    return nullptr;
  }

  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::unique_ptr<plat::ui::TouchInjector> finger_;
};

// ---- TestViewController ----

class TestScreenTest : public DeveloperScreenTest {
 protected:
  void SetUp() override {
    DeveloperScreenTest::SetUp();
    std::string error;
    ASSERT_TRUE(host_.start(0, &error)) << error;
    host_.setReply("pong from the test host");
    auto& settings = plat::BuildSettings::shared();
    settings.overrideForTesting("developer.testHost", Json::Value("127.0.0.1"));
    settings.overrideForTesting("developer.testPort", Json::Value(host_.port()));
    screen_ = std::make_shared<TestViewController>();
    show(screen_);
  }
  void TearDown() override {
    screen_.reset();
    host_.stop();
    DeveloperScreenTest::TearDown();
  }
  testnet::SpeedTestSink host_;
  std::shared_ptr<TestViewController> screen_;
};

TEST_F(TestScreenTest, ThreeGreyButtonsAndAGreyTextView) {
  struct Case {
    const char* title;
    int tag;
    double top;
  };
  for (const Case& c : {Case{"链接服务器", 1001, 120}, Case{"test", 1002, 190}, Case{"支付", 1003, 270}}) {
    auto button = titled(*screen_->view(), c.title);
    ASSERT_TRUE(button) << c.title;
    EXPECT_EQ(button->tag(), c.tag);
    EXPECT_EQ(button->frame(), (plat::ui::Rect{90, c.top, 100, 60})) << c.title;
    EXPECT_EQ(button->backgroundColor(), plat::ui::Color::grayColor());
  }
  std::shared_ptr<plat::ui::TextView> text;
  for (const auto& subview : screen_->view()->subviews()) {
    if (auto t = std::dynamic_pointer_cast<plat::ui::TextView>(subview)) text = t;
  }
  ASSERT_TRUE(text);
  EXPECT_EQ(text->frame(), (plat::ui::Rect{100, 380, 260, 50}));
  EXPECT_EQ(screen_->view()->backgroundColor(), plat::ui::Color::whiteColor());
  ASSERT_TRUE(screen_->tcpSocket());
  const std::string sticker = TestViewController::getImage();
  EXPECT_TRUE(sticker.find("-Green") != std::string::npos || sticker.find("-Purple") != std::string::npos ||
              sticker.find("-Red") != std::string::npos || sticker.find("-Yellow") != std::string::npos)
      << sticker;
}

TEST_F(TestScreenTest, ConnectsToTheTestHostSendsThePayloadAndLogsTheAnswer) {
  plat::ConsoleLog::Capture log;
  tapButton(*titled(*screen_->view(), "链接服务器"));
  EXPECT_TRUE(log.contains("ok"));
  ASSERT_TRUE(runUntil([&] { return log.contains("连接到:127.0.0.1"); }));
  ASSERT_TRUE(runUntil([&] { return host_.connectionsAccepted() == 1; }));

  const std::string payload = TestViewController::testPayload();
  ASSERT_FALSE(payload.empty());
  tapButton(*titled(*screen_->view(), "test"));
  ASSERT_TRUE(runUntil([&] { return log.contains("127.0.0.1:pong from the test host"); }));
  EXPECT_TRUE(log.contains("didWrite tag:10099 ......"));
  EXPECT_EQ(host_.received(), payload);

  // A second connect while connected is refused with its reason.
  log.clear();
  tapButton(*titled(*screen_->view(), "链接服务器"));
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.messages()[0].rfind("error: ", 0), 0u) << log.messages()[0];

  host_.stop();
  ASSERT_TRUE(runUntil([&] { return log.contains("did disconnect....."); }));
}

TEST_F(TestScreenTest, PayingSendsTheOrderAndARefusedOrderShowsTheRequestFailure) {
  auto wechat = std::make_shared<plat::LocalWeChatKit>();
  plat::WeChatKit::setShared(wechat);
  struct KitBack {
    ~KitBack() { plat::WeChatKit::setShared(nullptr); }
  } kitBack;
  answer("bank/recharge/createOrder", 5);
  tapButton(*titled(*screen_->view(), "支付"));
  ASSERT_TRUE(runUntil([&] { return toastText() == "http请求或接口返回失败"; }));
  auto orders = requestsTo("/liveapi/bank/recharge/createOrder");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(fieldOf(orders[0], "pay_type"), "1");
  EXPECT_EQ(fieldOf(orders[0], "order_rmb_money"), "100");
  EXPECT_EQ(fieldOf(orders[0], "body"), "就是这么任性");
  EXPECT_TRUE(orders[0].signatureValid);
  EXPECT_TRUE(wechat->sentPayRequests().empty());

  // An accepted order goes to WeChat Pay, and no outcome is shown yet.
  plat::ui::Toast::resetForTesting();
  Json::Value order(Json::objectValue);
  order["prepayid"] = "p-1";
  answer("bank/recharge/createOrder", 0, order);
  tapButton(*titled(*screen_->view(), "支付"));
  ASSERT_TRUE(runUntil([&] { return wechat->sentPayRequests().size() == 1; }));
  EXPECT_EQ(wechat->sentPayRequests()[0].prepayId, "p-1");
  EXPECT_EQ(toastText(), "");

  // A request that fails shows the same text.
  server_.setAnswer("/liveapi/bank/recharge/createOrder", testnet::Answer::closed());
  tapButton(*titled(*screen_->view(), "支付"));
  ASSERT_TRUE(runUntil([&] { return toastText() == "http请求或接口返回失败"; }));
}

// ---- MainViewController ----

class MainScreenTest : public DeveloperScreenTest {
 protected:
  void SetUp() override {
    DeveloperScreenTest::SetUp();
    signInDev();
    screen_ = std::make_shared<MainViewController>();
    show(screen_);
  }
  void TearDown() override {
    screen_.reset();
    DeveloperScreenTest::TearDown();
  }
  void tap(const std::string& title) {
    auto button = titled(*screen_->view(), title);
    ASSERT_TRUE(button) << title;
    tapButton(*button);
  }
  // The screen pushed over the developer screen, after its animation.
  std::shared_ptr<plat::ui::ViewController> pushed() {
    clock_->advanceSeconds(1);
    return nav_->topViewController() == screen_ ? nullptr : nav_->topViewController();
  }
  std::shared_ptr<MainViewController> screen_;
};

TEST_F(MainScreenTest, ControlsStandWhereTheyShouldAndTheScreenIsDrawn) {
  struct Case {
    const char* title;
    int tag;
    plat::ui::Rect frame;
  };
  const Case cases[] = {
      {"UPloadTest", 1000, {90, 120, 100, 60}}, {"10026", 10026, {200, 120, 80, 60}},
      {"10018", 10018, {90, 220, 80, 60}},      {"paypal", 2000, {90, 200, 100, 60}},
      {"Live", 1002, {90, 300, 100, 60}},       {"Register", 1002, {90, 380, 100, 60}},
      {"logout", 1002, {200, 380, 100, 60}},    {"关注", 0, {90, 380, 100, 60}},
      {"相册测试", 1005, {20, 510, 120, 60}},   {"标签测试", 1006, {150, 510, 120, 60}},
  };
  for (const Case& c : cases) {
    auto button = titled(*screen_->view(), c.title);
    ASSERT_TRUE(button) << c.title;
    EXPECT_EQ(button->tag(), c.tag) << c.title;
    EXPECT_EQ(button->frame(), c.frame) << c.title;
    EXPECT_EQ(button->backgroundColor(), plat::ui::Color::grayColor()) << c.title;
  }
  bool field = false;
  for (const auto& subview : screen_->view()->subviews()) {
    if (auto f = std::dynamic_pointer_cast<plat::ui::TextField>(subview)) {
      field = true;
      EXPECT_EQ(f->frame(), (plat::ui::Rect{90, 120, 100, 60}));
    }
  }
  EXPECT_TRUE(field);
  EXPECT_TRUE(screen_->needTabBar());

  auto picture = plat::ui::snapshotImage(*window_);
  ASSERT_TRUE(picture);
  EXPECT_DOUBLE_EQ(picture->size().width, window_->bounds().size.width);
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(*window_, std::string(dir) + "/developer_main.png"));
  }
}

TEST_F(MainScreenTest, TheTopUpSendsTheLoginFieldsAndTheAmount) {
  server_.setAnswer("/liveapi//bank/account/addBalance",
                    testnet::Answer::envelope(0, "", Json::Value(Json::objectValue)));
  plat::ConsoleLog::Capture log;
  tap("10026");
  ASSERT_TRUE(runUntil([&] { return toastText() == "充值成功"; }));
  EXPECT_TRUE(log.contains("ok.."));
  auto sent = requestsTo("/liveapi//bank/account/addBalance");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(fieldOf(sent[0], "login_uid"), kDevUid);
  EXPECT_EQ(fieldOf(sent[0], "login_token"), kDevToken);
  EXPECT_EQ(fieldOf(sent[0], "amount"), "1000000");

  // Another code is logged as answered and shows nothing.
  plat::ui::Toast::resetForTesting();
  server_.setAnswer("/liveapi//bank/account/addBalance",
                    testnet::Answer::envelope(3, "no", Json::Value()));
  log.clear();
  tap("10026");
  ASSERT_TRUE(runUntil([&] { return log.contains("ok.."); }));
  EXPECT_EQ(toastText(), "");

  server_.setAnswer("/liveapi//bank/account/addBalance", testnet::Answer::closed());
  tap("10026");
  ASSERT_TRUE(runUntil([&] { return log.contains("error..."); }));
}

TEST_F(MainScreenTest, TheUploadTestSendsFourMultipartPosts) {
  testnet::Route route;
  route.answer = testnet::Answer::envelope(0, "", Json::Value(Json::objectValue));
  route.unsignedFields = {"types", "filenames"};
  server_.setRoute("/liveapi/base/upload/multi", route);
  tap("UPloadTest");
  ASSERT_TRUE(runUntil([&] { return requestsTo("/liveapi/base/upload/multi").size() == 4; }));
  auto picture = plat::ui::Image::imageNamed("tabbar_home_selected");
  ASSERT_TRUE(picture);
  const std::vector<uint8_t> jpeg = picture->jpegData(0.9);
  for (const auto& post : requestsTo("/liveapi/base/upload/multi")) {
    EXPECT_EQ(post.method, "POST");
    EXPECT_TRUE(post.signatureValid);
    EXPECT_EQ(fieldOf(post, "mod"), "upload");
    EXPECT_EQ(fieldOf(post, "act"), "avatar");
    EXPECT_EQ(fieldOf(post, "uid"), kDevUid);
    std::vector<std::string> types, names;
    for (const auto& [key, value] : post.bodyFields) {
      if (key == "types") types.push_back(value);
      if (key == "filenames") names.push_back(value);
    }
    EXPECT_EQ(types, (std::vector<std::string>(4, "images")));
    EXPECT_EQ(names, (std::vector<std::string>{"img1", "img2", "img3", "img4"}));
    ASSERT_EQ(post.files.size(), 4u);
    for (const auto& file : post.files) {
      EXPECT_EQ(file.fieldName, "files");
      EXPECT_EQ(file.data, std::string(jpeg.begin(), jpeg.end()));
      EXPECT_EQ(file.data.substr(0, 3), "\xFF\xD8\xFF");
    }
  }
}

TEST_F(MainScreenTest, ScreenButtonsPushTheirScreens) {
  // The tag test does nothing: no screen, no request. Looked at first,
  // while no other screen's requests are on their way.
  const size_t requests = server_.recordedRequests().size();
  tap("标签测试");
  EXPECT_FALSE(pushed());
  settle();
  EXPECT_EQ(server_.recordedRequests().size(), requests);

  tap("10018");
  auto page = std::dynamic_pointer_cast<MyViewController>(pushed());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->uid(), "10018");
  nav_->popToRootViewControllerAnimated(false);

  tap("相册测试");
  auto album = std::dynamic_pointer_cast<PhotoViewController>(pushed());
  ASSERT_TRUE(album);
  EXPECT_EQ(album->userId(), "10050");
  nav_->popToRootViewControllerAnimated(false);

  tap("Live");
  EXPECT_TRUE(std::dynamic_pointer_cast<LiveViewController>(pushed()));
  nav_->popToRootViewControllerAnimated(false);

  tap("paypal");
  EXPECT_TRUE(std::dynamic_pointer_cast<BQBecomeTeacherViewController>(pushed()));
  nav_->popToRootViewControllerAnimated(false);

  tap("Register");
  EXPECT_TRUE(std::dynamic_pointer_cast<RegisterViewController>(pushed()));
  nav_->popToRootViewControllerAnimated(false);
}

TEST_F(MainScreenTest, LogoutAcceptedShowsTheSignIn) {
  answer("account/login/logout", 0);
  tap("logout");
  ASSERT_TRUE(runUntil([&] { return screen_->presentedViewController() || nav_->presentedViewController(); }));
  auto presented = screen_->presentedViewController() ? screen_->presentedViewController()
                                                      : nav_->presentedViewController();
  auto stack = std::dynamic_pointer_cast<plat::ui::NavigationController>(presented);
  ASSERT_TRUE(stack);
  EXPECT_TRUE(std::dynamic_pointer_cast<LoginMainViewController>(stack->viewControllers().front()));
  EXPECT_FALSE(LoginMgr::sharedInstance().isLogin());
  EXPECT_EQ(toastText(), "");
}

TEST_F(MainScreenTest, LogoutRefusedOrFailedShowsItsToast) {
  answer("account/login/logout", 9);
  tap("logout");
  ASSERT_TRUE(runUntil([&] { return toastText() == "退出失败！"; }));
  EXPECT_FALSE(screen_->presentedViewController() || nav_->presentedViewController());

  plat::ui::Toast::resetForTesting();
  signInDev();
  server_.setAnswer("/liveapi/account/login/logout", testnet::Answer::closed());
  tap("logout");
  ASSERT_TRUE(runUntil([&] { return toastText() == "网络问题，退出失败！"; }));
  EXPECT_FALSE(screen_->presentedViewController() || nav_->presentedViewController());
}

}  // namespace
