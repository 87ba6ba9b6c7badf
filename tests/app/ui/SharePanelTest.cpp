// The share panel: its look and slide, the five targets and the share types
// they choose, the text each share carries, the per-platform addresses, the
// thumbnail, the missing client applications, the WeChat and QQ results
// through the kits' URL hand-back and the Weibo results of the share kit.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/LangUtil.h"
#include "app/core/StringUtil.h"
#include "app/core/shareView.h"
#include "app/ui/ImageUtil.h"
#include "platform/LocalQQKit.h"
#include "platform/LocalShareKit.h"
#include "platform/LocalWeChatKit.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"
#include "tests/app/ui/ViewKitTestSupport.h"

namespace sharepaneltest {

// SetUp registers this id with the local WeChat kit, and the result test builds its hand-back
// address from it. Both uses must stay the same string.
constexpr const char* kWeChatAppId = "wx0123456789abcdef";

// Each test gets fresh local kits set as the shared ones, a bare root screen to carry the panel
// and an empty record of posted names. The share view and the toast are reached through static
// calls and outlive a test, so both are reset on the way in and on the way out; a panel or toast
// left behind would otherwise show up in the next test.
class SharePanelTest : public viewkittest::ViewKitTest {
 protected:
  void SetUp() override {
    ViewKitTest::SetUp();
    // The language choice is stored before LangUtil starts up. Expected texts are then fetched
    // through LangUtil as well, so the tests depend on the keys and not on the English wording.
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("en"), kUserLanguageKey);
    LangUtil::initUserLanguage();
    // The fixture keeps the concrete local types because tests script answers and read back
    // requests through them, while the share view reaches the same objects through the shared
    // kits.
    share_ = std::make_shared<plat::LocalShareKit>();
    wechat_ = std::make_shared<plat::LocalWeChatKit>();
    qq_ = std::make_shared<plat::LocalQQKit>();
    plat::ShareKit::setShared(share_);
    plat::WeChatKit::setShared(wechat_);
    plat::QQKit::setShared(qq_);
    wechat_->registerApp(kWeChatAppId);
    root_ = std::make_shared<plat::ui::ViewController>();
    window_->setRootViewController(root_);
    // The empty name makes this observer hear notifications of different names, such as
    // WECHATNOTINSTALLED and QQNOTINSTALLED. They are stored in the order posted, so a test can
    // compare the whole sequence. The lambda holds a raw this and must be removed before the
    // fixture dies.
    plat::NotificationCenter::defaultCenter().addObserver(
        this, "", [this](const plat::Notification& n) { posted_.push_back(n.name); });
    plat::ui::Toast::resetForTesting();
    shareView::sharedInstance()->resetForTesting();
  }
  // The panel is reset first, while its root screen and the kits still exist. The shared kits are
  // then cleared so that no static pointer carries this test's kits into the next one, and the
  // base class is torn down last, the reverse of SetUp.
  void TearDown() override {
    shareView::sharedInstance()->resetForTesting();
    plat::NotificationCenter::defaultCenter().removeObserver(this);
    plat::ui::Toast::resetForTesting();
    plat::ShareKit::setShared(nullptr);
    plat::WeChatKit::setShared(nullptr);
    plat::QQKit::setShared(nullptr);
    root_.reset();
    ViewKitTest::TearDown();
  }
  static std::string kesra(const char* key) { return LangUtil::langForKey(key, "kesra"); }
  // Looks through the sheet's direct subviews for a button with this tag. The result is null when
  // no panel is up or no button matches, so callers assert on it before use.
  std::shared_ptr<plat::ui::Button> target(int tag) {
    auto sheet = shareView::sharedInstance()->bottomview();
    if (!sheet) return nullptr;
    for (const auto& child : sheet->subviews()) {
      auto button = std::dynamic_pointer_cast<plat::ui::Button>(child);
      if (button && button->tag() == tag) return button;
    }
    return nullptr;
  }
  // The panel up and settled, then a finger on the target; the share runs
  // 0.4 s later.
  void chooseTarget(int tag) {
    advance(shareView::kSlideSeconds);
    auto button = target(tag);
    // A failed ASSERT leaves only this helper, not the calling test, which goes on to its own
    // checks.
    ASSERT_TRUE(button);
    ASSERT_TRUE(finger_->tapView(*button));
    advance(shareView::kShareDelaySeconds);
  }
  std::shared_ptr<plat::ui::ViewController> root_;
  std::shared_ptr<plat::LocalShareKit> share_;
  std::shared_ptr<plat::LocalWeChatKit> wechat_;
  std::shared_ptr<plat::LocalQQKit> qq_;
  // Names gather over the whole test; a test with several steps clears the list between them.
  std::vector<std::string> posted_;
};

TEST_F(SharePanelTest, ThePanelSlidesUpLaysOutItsTargetsAndADimTapOnlyClosesItOnceUp) {
  auto sv = shareView::sharedInstance();
  sv->showsharealvwithtext("text", "http://127.0.0.1/page", "Title");
  ASSERT_TRUE(sv->thebgview());
  EXPECT_EQ(sv->thebgview()->superview(), root_->view().get()) << "on the root screen's view";
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  // One column is a quarter of the screen, so tags 0 to 3 fill the first row and tag 4 wraps to
  // the first column of the second.
  const double W = screen.size.width / 4;
  // No time has passed since the panel was shown, yet the sheet's frame already holds its final
  // place: the animation sets the end value at once and only the drawing catches up.
  const plat::ui::Rect sheet = sv->bottomview()->frame();
  EXPECT_DOUBLE_EQ(sheet.size.height, 172.5);
  EXPECT_DOUBLE_EQ(sheet.size.width, screen.size.width);
  EXPECT_DOUBLE_EQ(sheet.origin.y, screen.size.height - 172.5);

  // Sliding: a tap on the dimmed layer does nothing.
  advance(0.29);
  // At 0.29 s the slide is still running. The tap at y = 40 lands above the sheet, on the dimmed
  // layer. The next 0.6 s would be long enough for the 0.3 s slide out, so a panel that is still
  // up shows the tap was dropped and not merely slow to act.
  EXPECT_FALSE(sv->btnbg()->isUserInteractionEnabled());
  finger_->tap({screen.size.width / 2, 40});
  advance(0.6);
  ASSERT_TRUE(sv->thebgview()) << "the tap during the slide left the panel up";
  EXPECT_TRUE(sv->btnbg()->isUserInteractionEnabled());

  // Language keys indexed by tag, so their order must match the order of the targets.
  const char* titles[] = {"weibo", "Moments", "WeChat", "QQ", "QQzone"};
  const plat::ui::Color grey = StringUtil::colorWithHexString("#5A5A5A");
  double firstBottom = 0;
  for (int tag = 0; tag < 5; ++tag) {
    auto button = target(tag);
    ASSERT_TRUE(button) << tag;
    const int col = tag % 4;
    const plat::ui::Rect f = button->frame();
    // The 37.5 wide button is centred in its column. On a 320 wide screen W is 80, and tag 1
    // starts at 80 + 40 - 18.75 = 101.25.
    EXPECT_DOUBLE_EQ(f.origin.x, col * W + W / 2 - 18.75) << tag;
    EXPECT_DOUBLE_EQ(f.size.width, 37.5) << tag;
    EXPECT_DOUBLE_EQ(f.size.height, 37.5) << tag;
    // Taken from tag 0 before tag 4 needs it: 26 + 37.5 = 63.5, which puts the second row at 63.5
    // + 35.5 = 99.
    if (tag == 0) firstBottom = f.origin.y + f.size.height;
    EXPECT_DOUBLE_EQ(f.origin.y, tag < 4 ? 26 : firstBottom + 35.5) << tag;
    std::shared_ptr<plat::ui::Label> label;
    for (const auto& child : sv->bottomview()->subviews()) {
      auto l = std::dynamic_pointer_cast<plat::ui::Label>(child);
      // Captions are found by their place: the left edge on the column and the top 7.5 below the
      // button, so 71 in the first row. The comparison is exact, and a caption that is even
      // slightly off counts as missing.
      if (l && l->frame().origin.x == col * W && l->frame().origin.y == f.origin.y + 37.5 + 7.5) label = l;
    }
    ASSERT_TRUE(label) << tag;
    EXPECT_EQ(label->text(), kesra(titles[tag]));
    EXPECT_EQ(label->textColor().hexString(), grey.hexString());
    EXPECT_DOUBLE_EQ(label->font().pointSize(), 11);
    EXPECT_DOUBLE_EQ(label->frame().size.width, W);
  }

  // Held here so that its superview can still be checked after the share view has let go of it.
  auto container = sv->thebgview();
  finger_->tap({screen.size.width / 2, 40});
  EXPECT_TRUE(container->superview()) << "it slides out before it goes";
  // As on the way in, the frame jumps to its end value, just below the screen, while the container
  // stays in place until the slide has run.
  EXPECT_DOUBLE_EQ(sv->bottomview()->frame().origin.y, screen.size.height);
  advance(0.3);
  EXPECT_FALSE(sv->thebgview());
  EXPECT_FALSE(container->superview());
}

TEST_F(SharePanelTest, ThePanelIsDrawn) {
  auto sv = shareView::sharedInstance();
  sv->showsharealvwithtext("text", "http://127.0.0.1/page", "Title");
  advance(0.3);
  auto picture = plat::ui::snapshotImage(*window_);
  ASSERT_TRUE(picture);
  EXPECT_DOUBLE_EQ(picture->size().width, window_->bounds().size.width);
  // The picture is written to disk only when the variable names a directory; an ordinary run
  // checks just the drawing in memory.
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(*window_, std::string(dir) + "/share-panel.png"));
  }
}

TEST_F(SharePanelTest, EachTargetSharesAsItsTypeWithItsText) {
  // Without these flags the WeChat and QQ targets would post a missing-client name and send
  // nothing. Weibo goes through the share kit and needs no flag.
  wechat_->setInstalled(true);
  qq_->setInstalled(true);
  struct Case {
    int tag;
    int32_t type;
  };
  // Tag and share type are different numbers: tag 0 is type 0, but tag 1 is already type 3.
  const Case cases[] = {{0, 0}, {1, 3}, {2, 4}, {3, 5}, {4, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    auto sv = shareView::sharedInstance();
    // Only the panel is reset between rounds. The kits keep their records, so after the loop each
    // holds its requests in tag order.
    sv->resetForTesting();
    sv->showsharealvwithimage(nullptr, "caller text", "http://127.0.0.1/p", "Caller title");
    chooseTarget(c.tag);
    EXPECT_EQ(sv->type(), c.type);
  }
  // Weibo went through the share kit with its text and the address.
  auto weibo = share_->recorder().callsOf("share");
  // The address is joined to the end of the text and the separate url argument stays empty. The
  // caller's own text is replaced by the target's, and the content type is image although no image
  // was passed.
  ASSERT_EQ(weibo.size(), 1u);
  EXPECT_EQ(weibo[0].args["platform"].asString(), "SinaWeibo");
  EXPECT_EQ(weibo[0].args["text"].asString(), kesra("shareWB") + "http://127.0.0.1/p");
  EXPECT_EQ(weibo[0].args["contentType"].asString(), "image");
  EXPECT_EQ(weibo[0].args["url"].asString(), "");

  const auto sent = wechat_->sent();
  // The first request comes from tag 1 and the second from tag 2.
  ASSERT_EQ(sent.size(), 2u);
  // Moments shows only the title: the share text goes there.
  EXPECT_EQ(sent[0].title, kesra("shareWB"));
  EXPECT_EQ(sent[0].description, "Caller title");
  EXPECT_EQ(sent[0].scene, plat::WeChatScene::kTimeline);
  // For a session the caller's title stays the title and the share text is the description, the
  // reverse of Moments.
  EXPECT_EQ(sent[1].title, "Caller title");
  EXPECT_EQ(sent[1].description, kesra("sharefriend"));
  EXPECT_EQ(sent[1].scene, plat::WeChatScene::kSession);
  for (const auto& req : sent) {
    // The request is a link to a page and not a plain text message, so the address travels in
    // webpageUrl.
    EXPECT_FALSE(req.bText);
    EXPECT_EQ(req.webpageUrl, "http://127.0.0.1/p");
  }

  const auto news = qq_->sent();
  // Each entry pairs the message with a flag that is true for the zone. Tag 3 comes first, then
  // tag 4.
  ASSERT_EQ(news.size(), 2u);
  EXPECT_EQ(news[0].first.description, kesra("sharefriend")) << "QQ friend replaces the text";
  EXPECT_FALSE(news[0].second);
  EXPECT_EQ(news[1].first.description, kesra("shareWB"));
  EXPECT_TRUE(news[1].second) << "the zone";
  EXPECT_EQ(news[0].first.title, "Caller title");
}

TEST_F(SharePanelTest, PerPlatformAddressesReplaceTheAddressAndThePanelClosesAtOnce) {
  wechat_->setInstalled(true);
  qq_->setInstalled(true);
  // Three different addresses, so a mix-up between platforms would show in the requests.
  const ShareUrlData urls{"http://127.0.0.1/weibo", "http://127.0.0.1/weixin", "http://127.0.0.1/qq"};
  for (int tag : {1, 2, 3, 4}) {
    SCOPED_TRACE(tag);
    auto sv = shareView::sharedInstance();
    // The steps of chooseTarget are done by hand here, because the panel has to be checked between
    // the tap and the share.
    sv->showsharealvanhidewithimage(nullptr, "t", "Title", root_->view(), urls);
    advance(0.3);
    auto button = target(tag);
    ASSERT_TRUE(button);
    ASSERT_TRUE(finger_->tapView(*button));
    advance(0.3);
    EXPECT_FALSE(sv->thebgview()) << "closed as soon as the target was chosen";
    // This completes the 0.4 s delay, when the share runs. The panel was already gone at 0.3 s,
    // yet the request must still carry the platform's address.
    advance(0.1);
  }
  const auto sent = wechat_->sent();
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& req : sent) EXPECT_EQ(req.webpageUrl, urls.weixin);
  const auto news = qq_->sent();
  ASSERT_EQ(news.size(), 2u);
  for (const auto& n : news) EXPECT_EQ(n.first.url, urls.qq);
  EXPECT_FALSE(shareView::sharedInstance()->urlData()) << "closing forgets the addresses";
}

TEST_F(SharePanelTest, TheThumbnailIsTheDefaultPictureOrTheCappedImage) {
  wechat_->setInstalled(true);
  auto sv = shareView::sharedInstance();
  // A direct shareto involves no panel and no delay, so the request can be read back without
  // advancing the clock.
  sv->shareto(kShareTypeWeChatSession, nullptr, "t", "http://127.0.0.1/", "T");
  auto big = viewkittest::noisePicture(1200, 900);
  sv->shareto(kShareTypeWeChatSession, big, "t", "http://127.0.0.1/", "T");
  const auto sent = wechat_->sent();
  ASSERT_EQ(sent.size(), 2u);
  const double scale = plat::ui::Screen::mainScreen().scale();
  // Sizes are in points, so the data is decoded at the screen's scale: at scale 2, 140 pixels come
  // out as 70 points.
  auto thumb = plat::ui::Image::imageWithData(sent[0].thumbData, scale);
  ASSERT_TRUE(thumb);
  EXPECT_DOUBLE_EQ(thumb->size().width, 70);
  EXPECT_DOUBLE_EQ(thumb->size().height, 70);
  auto capped = plat::ui::Image::imageWithData(sent[1].thumbData);
  ASSERT_TRUE(capped);
  // Reduced by the image utility's cap of 30 KB and 320 points.
  const auto expected = ImageUtil::fixImageWithMaxSize(30, 320, big);
  // The expected size comes from the same utility, so these lines pin which cap is used. The last
  // check is independent of it: a 1200 wide picture must come out under 400.
  EXPECT_DOUBLE_EQ(capped->size().width, expected->size().width);
  EXPECT_DOUBLE_EQ(capped->size().height, expected->size().height);
  EXPECT_LT(capped->size().width, big->size().width / 3);
}

TEST_F(SharePanelTest, AMissingClientApplicationIsPostedAndNothingIsSent) {
  auto sv = shareView::sharedInstance();
  // Neither client is marked installed in this test. One target of each kit is enough to see the
  // two names, posted in the order of the calls.
  sv->shareto(kShareTypeWeChatMoments, nullptr, "t", "u", "T");
  sv->shareto(kShareTypeQQZone, nullptr, "t", "u", "T");
  EXPECT_EQ(posted_, (std::vector<std::string>{"WECHATNOTINSTALLED", "QQNOTINSTALLED"}));
  EXPECT_TRUE(wechat_->sent().empty());
  EXPECT_TRUE(qq_->sent().empty());
}

TEST_F(SharePanelTest, WeChatAndQQResultsArePostedAndASuccessIsShown) {
  // The scheme is the registered application id, and the local kit looks up the scripted answer by
  // this exact address.
  const std::string url = std::string(kWeChatAppId) + "://platformId=wechat";
  struct Case {
    int code;
    std::vector<std::string> names;
    bool toast;
  };
  // A success posts the kit's own name and then the general SHARESUCCECE; a failure posts the
  // kit's name alone and shows no toast.
  const Case cases[] = {{0, {"WECHATSHARESUCCECE", "SHARESUCCECE"}, true}, {-2, {"WECHATSHAREFAILED"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    posted_.clear();
    // Without this the success toast of the first round would still be current in the second and
    // hide a wrong result there.
    plat::ui::Toast::resetForTesting();
    plat::WeChatResp resp;
    resp.kind = plat::kWeChatRespKindShare;
    resp.errCode = c.code;
    wechat_->setResponseForURL(url, resp);
    EXPECT_TRUE(plat::WeChatKit::shared().handleOpenURL(url, shareView::sharedInstance()));
    EXPECT_EQ(posted_, c.names);
    auto toast = plat::ui::Toast::current();
    // Having no toast and having one with another text both count as not shown.
    EXPECT_EQ(toast && toast->text() == kesra("sharesucce"), c.toast);
  }
  // A payment answer is not a share.
  posted_.clear();
  plat::WeChatResp pay;
  pay.kind = plat::kWeChatRespKindPay;
  wechat_->setResponseForURL(url, pay);
  plat::WeChatKit::shared().handleOpenURL(url, shareView::sharedInstance());
  EXPECT_TRUE(posted_.empty());

  const std::string qqUrl = "tencent1234567890://response";
  Json::Value sendResp;
  sendResp[plat::kQQRespKindKey] = plat::kQQRespKindSend;
  // The second argument is the result code. The same send answer is used for success with 0 and
  // for failure with -4, so the code alone decides the outcome.
  qq_->setResponseForURL(qqUrl, 0, sendResp);
  posted_.clear();
  plat::QQKit::shared().handleOpenURL(qqUrl, shareView::sharedInstance());
  EXPECT_EQ(posted_, (std::vector<std::string>{"QQSHARESUCCECE", "SHARESUCCECE"}));
  qq_->setResponseForURL(qqUrl, -4, sendResp);
  posted_.clear();
  plat::QQKit::shared().handleOpenURL(qqUrl, shareView::sharedInstance());
  EXPECT_EQ(posted_, (std::vector<std::string>{"QQSHAREFAILED"}));
}

TEST_F(SharePanelTest, AResultClosesThePanelWhenAskedTo) {
  auto sv = shareView::sharedInstance();
  // The last argument asks for the panel to close when a result arrives.
  sv->showsharealvwithtext("t", "u", "T", true);
  advance(0.3);
  plat::WeChatResp resp;
  resp.kind = plat::kWeChatRespKindShare;
  // Handed over directly, without an address, because only the effect on the panel matters here.
  // The closing slides, hence the wait before the check.
  sv->onResp(resp);
  advance(0.3);
  EXPECT_FALSE(sv->thebgview());
}

TEST_F(SharePanelTest, AnExpiredWeiboSignInIsRenewedAndTheShareSentAgain) {
  // Answers are queued before the call and used in order: the first share fails as expired, the
  // sign-in succeeds and the second share succeeds.
  share_->queueShareAnswer({plat::ShareResponseState::kFail, plat::kShareErrorWeiboAuthExpired});
  share_->queueAuthorizeAnswer({plat::ShareResponseState::kSuccess, 0});
  share_->queueShareAnswer({plat::ShareResponseState::kSuccess, 0});
  shareView::sharedInstance()->shareto(kShareTypeSinaWeibo, nullptr, "hello ", "http://127.0.0.1/x", "T");
  // The wait ends once the second share is recorded. Its answer may still be on the main loop, so
  // the loop is drained before the notifications are read.
  ASSERT_TRUE(pumpUntil([&] { return share_->recorder().callsOf("share").size() == 2; }));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(share_->recorder().ops(), (std::vector<std::string>{"share", "authorize", "share"}));
  // The resent text must equal the first one. Joining the address to an already joined text would
  // give it twice.
  EXPECT_EQ(share_->recorder().callsOf("share")[1].args["text"].asString(), "hello http://127.0.0.1/x");
  // The expired answer itself posts no SINASHAREFAILED, since the share goes on after the sign-in.
  EXPECT_EQ(posted_, (std::vector<std::string>{"SINASHAREFINSH", "SINASHARESUCCEC", "SHARESUCCECE"}));
  auto toast = plat::ui::Toast::current();
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->text(), kesra("sharesucce"));
}

TEST_F(SharePanelTest, OtherWeiboFailuresAndARefusedSignInArePosted) {
  // A failure code other than the expired one leads straight to the failure name, with no new
  // sign-in.
  share_->queueShareAnswer({plat::ShareResponseState::kFail, 21});
  shareView::sharedInstance()->shareto(kShareTypeSinaWeibo, nullptr, "t", "u", "T");
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(posted_, (std::vector<std::string>{"SINASHAREFAILED"}));
  posted_.clear();
  share_->queueAuthorizeAnswer({plat::ShareResponseState::kCancel, 0});
  // Starts with the sign-in, so the queued authorize answer is the one used. Cancelling there
  // posts the same name as a failed share.
  shareView::sharedInstance()->sina(true);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(posted_, (std::vector<std::string>{"SINASHAREFAILED"}));
}

TEST_F(SharePanelTest, ACancelledWeiboShareShowsTheAlertWithTheWeiboName) {
  share_->queueShareAnswer({plat::ShareResponseState::kCancel, 0});
  shareView::sharedInstance()->shareto(kShareTypeSinaWeibo, nullptr, "t", "u", "T");
  plat::MainLoop::main().runUntilIdle();
  const auto alerts = plat::ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  // The platform name follows the chosen language, while the rest of the title and the button are
  // fixed Chinese even though the fixture sets English.
  EXPECT_EQ(alerts[0]->title(), kesra("weibo") + "分享已取消");
  EXPECT_EQ(alerts[0]->message(), "");
  ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
  EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确定");
  // A cancelled share is told to the user by the alert alone; observers hear nothing.
  EXPECT_TRUE(posted_.empty());
}

TEST_F(SharePanelTest, FacebookSharesAtOnceOnlyWhenAuthorised) {
  auto sv = shareView::sharedInstance();
  share_->queueAuthorizeAnswer({plat::ShareResponseState::kSuccess, 0});
  share_->queueShareAnswer({plat::ShareResponseState::kSuccess, 0});
  sv->shareto(kShareTypeFacebook, nullptr, "t", "u", "T");
  // Two notifications mark the end of the chain. The recorded operations then show that the
  // sign-in came before the share.
  ASSERT_TRUE(pumpUntil([&] { return posted_.size() == 2; }));
  EXPECT_EQ(share_->recorder().ops(), (std::vector<std::string>{"authorize", "share"}));
  EXPECT_EQ(posted_, (std::vector<std::string>{"FACEBOOKSHAREFINSH", "SHARESUCCECE"}));
}

}  // namespace sharepaneltest
