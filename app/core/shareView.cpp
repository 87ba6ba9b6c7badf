/*
 * Shows a sliding share panel and sends the chosen content to Weibo, Facebook, WeChat or QQ. The
 * show methods store the content and raise the panel; a tap runs allsharebtnaction, then after a
 * delay sharestart, which sets the text and calls shareto. That method sends through the share kit
 * or straight through the WeChat or QQ kit. Results return through oneStepShare's callback or
 * onResp and go out as notifications. One shared instance holds the content and the panel, and a
 * share repeated after authorisation reads the same fields.
 */
#include "app/core/shareView.h"

#include <utility>

#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/StringUtil.h"
#include "app/ui/ImageUtil.h"
#include "platform/BuildSettings.h"
#include "platform/ConsoleLog.h"
#include "platform/MainLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kAuthBoth = "both";  // client application or web page
constexpr const char* kShareTable = "kesra";
constexpr const char* kShareWBKey = "shareWB";
constexpr const char* kShareFriendKey = "sharefriend";
constexpr const char* kShareSuccessKey = "sharesucce";
constexpr const char* kWeiboNameKey = "weibo";
constexpr const char* kCancelledTitleFormat = "分享已取消";  // after the platform's name
constexpr const char* kCancelledButton = "确定";
constexpr const char* kLabelColor = "#5A5A5A";
constexpr const char* kContentTypeImage = "image";
constexpr const char* kQQNotInstalledLog = "没装qq";
constexpr const char* kQQSentLog = "success";
// Sizes the table, bounds the loop in buildPanel and limits the tags that allsharebtnaction
// accepts, so it has to change together with the table's rows.
constexpr int kTargetCount = 5;
constexpr int kColumns = 4;

// One button of the panel. The member pointer names the ShareUrlData field that holds this
// target's link, so the tap handler can pick a link without a switch.
struct ShareTarget {
  const char* image;
  const char* titleKey;
  int32_t type;
  std::string ShareUrlData::*address;
};

// The order is the order on screen, and a row's index becomes its button's tag. Both WeChat rows
// share the weixin link and both QQ rows the qq link.
const ShareTarget kShareTargets[kTargetCount] = {
    {"weibo", "weibo", kShareTypeSinaWeibo, &ShareUrlData::weibo},
    {"friend", "Moments", kShareTypeWeChatMoments, &ShareUrlData::weixin},
    {"wechat", "WeChat", kShareTypeWeChatSession, &ShareUrlData::weixin},
    {"qq", "QQ", kShareTypeQQFriend, &ShareUrlData::qq},
    {"space", "QQzone", kShareTypeQQZone, &ShareUrlData::qq},
};

// Fills in the credentials for one platform from the build settings. The key names differ by
// platform: Facebook has an apiKey where Weibo has an appKey, and QQ takes an appId together with
// an appKey.
void configure(plat::SharePlatform platform, Json::Value& info) {
  const plat::BuildSettings& settings = plat::BuildSettings::shared();
  switch (platform) {
    case plat::SharePlatform::kSinaWeibo:
      info["appKey"] = settings.string("share.sinaWeibo.appKey");
      info["appSecret"] = settings.string("share.sinaWeibo.appSecret");
      info["redirectUri"] = settings.string("share.sinaWeibo.redirectUri");
      info["authType"] = kAuthBoth;
      break;
    case plat::SharePlatform::kFacebook:
      info["apiKey"] = settings.string("share.facebook.apiKey");
      info["appSecret"] = settings.string("share.facebook.appSecret");
      info["authType"] = kAuthBoth;
      break;
    case plat::SharePlatform::kWeChat:
      info["appId"] = settings.string("wechat.appId");
      info["appSecret"] = settings.string("wechat.appSecret");
      break;
    case plat::SharePlatform::kQQ:
      info["appId"] = settings.string("qq.appId");
      info["appKey"] = settings.string("qq.appKey");
      info["authType"] = kAuthBoth;
      break;
    // Needs no entries here, and initglimra does not list this platform for registration either.
    case plat::SharePlatform::kCorvaneWeibo:
      break;
  }
}

void post(const char* name) { NotificationUtil::postNotification(name); }

plat::ui::Rect shareScreenBounds() { return plat::ui::Screen::mainScreen().bounds(); }

// A null image gives empty bytes, so callers can fill a request without testing the thumbnail
// first.
std::vector<uint8_t> pngOf(const std::shared_ptr<const plat::ui::Image>& image) {
  return image ? image->pngData() : std::vector<uint8_t>();
}

}  // namespace

// The static pointer holds the instance for the life of the process, which lets the button and
// timer callbacks fetch it again instead of capturing it.
std::shared_ptr<shareView> shareView::sharedInstance() {
  static std::shared_ptr<shareView> instance = std::make_shared<shareView>();
  return instance;
}

void shareView::initglimra() {
  plat::ShareKit::shared().registerApp(
      plat::BuildSettings::shared().string("share.appKey"),
      {plat::SharePlatform::kSinaWeibo, plat::SharePlatform::kFacebook,
       plat::SharePlatform::kWeChat, plat::SharePlatform::kQQ},
      [](plat::SharePlatform platform) {
        // WeChat shares and payments go through the WeChat client kit.
        if (platform == plat::SharePlatform::kWeChat) {
          // The WeChat client kit needs its own registration because shareto sends WeChat requests
          // straight through it and not through the share kit.
          const std::string appId = plat::BuildSettings::shared().string("wechat.appId");
          plat::WeChatKit::shared().registerApp(appId);
        }
      },
      configure);
}

// An unknown type gives an empty name, so the cancel alert built from it then shows the bare
// suffix. For Facebook the title reads "Facebook分享已取消".
std::string shareView::platformName(int32_t type) {
  switch (type) {
    case kShareTypeSinaWeibo:
      return LangUtil::langForKey(kWeiboNameKey, kShareTable);
    case kShareTypeCorvaneWeibo:
      return "Corvane微博";
    case kShareTypeQQZone:
      return "qq空间";
    case kShareTypeFacebook:
      return "Facebook";
    case kShareTypeWeChatSession:
      return "微信";
    case kShareTypeWeChatMoments:
      return "朋友圈";
    case kShareTypeQQFriend:
      return "qq好友";
    default:
      return "";
  }
}

// ---- Sharing ----

shareView::ImagePtr shareView::scaleFromImage(const ImagePtr& image, plat::ui::Size size) {
  // The picture is drawn over the full target size without regard to its proportions, so a wide
  // picture is squeezed when the target is square.
  if (!image) return nullptr;
  plat::ui::GraphicsContext::beginImageContext(size, false, 0);
  if (auto* context = plat::ui::GraphicsContext::current()) {
    context->drawImage(*image, plat::ui::Rect(0, 0, size.width, size.height));
  }
  // The result has to be taken before endImageContext, which closes the context it is read from.
  // Each begin needs its matching end, so a new early return between them would leave a context
  // open.
  auto scaled = plat::ui::GraphicsContext::imageFromCurrentImageContext();
  plat::ui::GraphicsContext::endImageContext();
  return scaled;
}

void shareView::share(int32_t type, const std::string& text, const std::string& url,
                      const std::string& title) {
  shareto(type, plat::ui::Image::imageNamed(kShareDefaultPicture), text, url, title);
}

void shareView::shareto(int32_t type, const ImagePtr& image, const std::string& text,
                        const std::string& url, const std::string& title) {
  // The content is kept so that authorizeThenShare can send it again. sharestart and
  // authorizeThenShare pass these very fields by reference, which makes the lines plain
  // self-assignments; clearing a field before its assignment would empty the argument as well.
  image_ = image;
  text_ = text;
  url_ = url;
  type_ = type;
  title_ = title;

  // A given picture is reduced to a limit in size and width, while a missing one is replaced by
  // the default picture drawn as a square. The result may still be null, hence the test before its
  // bytes are added.
  ImagePtr thumbnail =
      image ? ImageUtil::fixImageWithMaxSize(kThumbnailMaxKb, kThumbnailMaxWidth, image)
            : scaleFromImage(plat::ui::Image::imageNamed(kShareDefaultPicture),
                             plat::ui::Size{kThumbnailSide, kThumbnailSide});

  plat::ShareContent content;
  // Text and link are joined without a separator: "Look:" and "abc" give "Look:abc". This content
  // serves the share kit routes; the WeChat and QQ routes below carry the link in a field of its
  // own.
  content.text = text + url;
  if (thumbnail) content.images.push_back(thumbnail->pngData());
  content.contentType = kContentTypeImage;

  switch (type) {
    case kShareTypeSinaWeibo:
      oneStepShare(type, plat::SharePlatform::kSinaWeibo, content);
      break;
    case kShareTypeCorvaneWeibo:
      oneStepShare(type, plat::SharePlatform::kCorvaneWeibo, content);
      break;
    case kShareTypeFacebook:
      // Facebook is checked for authorisation before sending. Without it nothing is sent now:
      // facebook(true) signs in and, on success, calls shareto again with the stored fields. Weibo
      // has no such check, and an expired sign-in is found in oneStepShare's failure branch.
      if (plat::ShareKit::shared().hasAuthorized(plat::SharePlatform::kFacebook)) {
        oneStepShare(type, plat::SharePlatform::kFacebook, content);
      } else {
        facebook(true);
      }
      break;
    case kShareTypeWeChatMoments:
    case kShareTypeWeChatSession: {
      auto& wechat = plat::WeChatKit::shared();
      // Without the client application the share ends here with a notification and no request is
      // made. The QQ branch below does the same.
      if (!wechat.isWXAppInstalled()) {
        post(kWeChatNotInstalledNotification);
        break;
      }
      // With bText false the request is a web page message made of title, description, link and
      // thumbnail, not a plain text.
      plat::WeChatSendMessageReq req;
      req.bText = false;
      req.thumbData = pngOf(thumbnail);
      req.webpageUrl = url;
      if (type == kShareTypeWeChatMoments) {
        // Moments shows only the title: the text goes there.
        req.title = text;
        req.description = title;
        req.scene = plat::WeChatScene::kTimeline;
      } else {
        req.title = title;
        req.description = text;
        req.scene = plat::WeChatScene::kSession;
      }
      wechat.sendReq(req);
      break;
    }
    case kShareTypeQQFriend:
    case kShareTypeQQZone:
      if (!plat::QQKit::shared().isQQInstalled()) {
        post(kQQNotInstalledNotification);
        break;
      }
      sharetoqq(title, url, thumbnail, text, type == kShareTypeQQFriend);
      break;
    default:
      // A type without a case goes out with no platform named. Its result is handled for
      // cancellation only, since the success and failure branches of oneStepShare test for Weibo
      // and Facebook.
      oneStepShare(type, std::nullopt, content);
      break;
  }
}

// Sends through the share kit and turns the result into alerts and notifications. The type is
// captured by value because type_ may have changed by the time the result arrives. The weak
// pointer keeps the callback from holding the instance.
void shareView::oneStepShare(int32_t type, std::optional<plat::SharePlatform> platform,
                             const plat::ShareContent& content) {
  std::weak_ptr<shareView> weak = sharedInstance();
  plat::ShareKit::shared().share(platform, content, [weak, type](plat::ShareResponseState state,
                                                                 int errorCode) {
    auto self = weak.lock();
    if (!self) return;
    switch (state) {
      case plat::ShareResponseState::kCancel: {
        auto alert = plat::ui::AlertView::create(platformName(type) + kCancelledTitleFormat, "", {},
                                                 std::string(kCancelledButton));
        alert->show();
        break;
      }
      case plat::ShareResponseState::kFail:
        if (type == kShareTypeSinaWeibo) {
          // An expired sign-in is not reported as a failure. sina(true) authorises again and then
          // repeats the share from the stored fields, so it sends what they hold at that moment
          // and not this call's content.
          if (errorCode == plat::kShareErrorWeiboAuthExpired) {
            self->sina(true);
          } else {
            post(kSinaShareFailedNotification);
          }
        }
        break;
      case plat::ShareResponseState::kSuccess:
        if (type == kShareTypeSinaWeibo) {
          // The platform's own notifications go out before the general one, which shareSucceeded
          // posts together with the toast.
          post(kSinaShareFinishNotification);
          post(kSinaShareSuccessNotification);
          self->shareSucceeded();
        } else if (type == kShareTypeFacebook) {
          post(kFacebookShareFinishNotification);
          self->shareSucceeded();
        }
        break;
      case plat::ShareResponseState::kBegin:
        break;
    }
  });
}

// The common end of a successful share, reached from the share kit's callback and from both onResp
// methods, so listeners can watch one notification for any platform.
void shareView::shareSucceeded() {
  post(kShareSuccessNotification);
  showShareToast();
}

void shareView::showShareToast() {
  plat::ui::Toast::tip(LangUtil::langForKey(kShareSuccessKey, kShareTable));
}

// Takes the preview as a picture and sends its bytes; the other overload sends an address in its
// place. A bare nullptr for the picture would fit both overloads, so a caller without one has to
// pass a typed empty ImagePtr.
void shareView::sharetoqq(const std::string& title, const std::string& url, const ImagePtr& image,
                          const std::string& text, bool isqqfriend) {
  plat::QQNewsObject news;
  news.url = url;
  news.title = title;
  news.description = text;
  news.previewImageData = pngOf(image);
  sendQQ(news, isqqfriend);
}

void shareView::sharetoqq(const std::string& title, const std::string& url,
                          const std::string& imageUrl, const std::string& text, bool isqqfriend) {
  plat::QQNewsObject news;
  news.url = url;
  news.title = title;
  news.description = text;
  news.previewImageURL = imageUrl;
  sendQQ(news, isqqfriend);
}

void shareView::sendQQ(const plat::QQNewsObject& news, bool isqqfriend) {
  // The flag is inverted because sendNews asks whether the message goes to the zone:
  // kShareTypeQQFriend arrives as true and is passed as false. The returned value tells only about
  // the hand-over and is just logged; the outcome of the share comes through onResp.
  const plat::QQApiSendResult sent = plat::QQKit::shared().sendNews(news, !isqqfriend);
  if (sent == plat::QQApiSendResult::kQQNotInstalled) {
    plat::ConsoleLog::log(kQQNotInstalledLog);
  } else if (sent == plat::QQApiSendResult::kSent) {
    plat::ConsoleLog::log(kQQSentLog);
  }
}

// ---- Authorisation ----

void shareView::authorizeThenShare(plat::SharePlatform platform) {
  std::weak_ptr<shareView> weak = sharedInstance();
  plat::ShareKit::shared().authorize(
      platform, [weak, platform](plat::ShareResponseState state, int /*errorCode*/) {
        auto self = weak.lock();
        if (!self) return;
        if (state == plat::ShareResponseState::kSuccess) {
          // An empty text_ is taken to mean that no share is waiting, so a plain sign-in ends
          // here.
          if (!self->text_.empty()) {
            self->shareto(self->type_, self->image_, self->text_, self->url_, self->title_);
          }
          return;
        }
        const bool failed = state == plat::ShareResponseState::kFail ||
                            state == plat::ShareResponseState::kCancel;
        // Failure and cancellation are announced for Weibo alone; on the other platforms they pass
        // without a notification. The begin state is ignored everywhere.
        if (failed && platform == plat::SharePlatform::kSinaWeibo) post(kSinaShareFailedNotification);
      });
}

// False withdraws the stored authorisation; true signs in and may continue into a share through
// authorizeThenShare. facebook and corvaneweibo follow the same pattern.
void shareView::sina(bool authorize) {
  if (!authorize) {
    plat::ShareKit::shared().cancelAuthorize(plat::SharePlatform::kSinaWeibo);
    return;
  }
  authorizeThenShare(plat::SharePlatform::kSinaWeibo);
}

void shareView::facebook(bool authorize) {
  if (!authorize) {
    plat::ShareKit::shared().cancelAuthorize(plat::SharePlatform::kFacebook);
    return;
  }
  authorizeThenShare(plat::SharePlatform::kFacebook);
}

void shareView::corvaneweibo(bool authorize) {
  if (!authorize) {
    plat::ShareKit::shared().cancelAuthorize(plat::SharePlatform::kCorvaneWeibo);
    return;
  }
  authorizeThenShare(plat::SharePlatform::kCorvaneWeibo);
}

// ---- Client kit results ----

void shareView::onResp(const plat::WeChatResp& response) {
  if (response.kind == plat::kWeChatRespKindShare) {
    if (response.errCode == 0) {
      post(kWeChatShareSuccessNotification);
      shareSucceeded();
    } else {
      post(kWeChatShareFailedNotification);
    }
  }
  // Closing does not depend on the kind or the result, so a panel opened with autohidden also goes
  // away after a failed share.
  if (autohiddentype_) close();
}

void shareView::onResp(int result, const Json::Value& response) {
  // The object test comes first because get() may not be used on a value such as a text or an
  // array. An absent kind reads as "" and posts nothing.
  if (response.isObject() && response.get(plat::kQQRespKindKey, "").asString() == plat::kQQRespKindSend) {
    if (result == 0) {
      post(kQQShareSuccessNotification);
      shareSucceeded();
    } else {
      post(kQQShareFailedNotification);
    }
  }
  if (autohiddentype_) close();
}

// ---- The panel ----

void shareView::store(const ImagePtr& image, const std::string& text, const std::string& url,
                      const std::string& title) {
  image_ = image;
  text_ = text;
  url_ = url;
  title_ = title;
}

void shareView::showsharealvwithtext(const std::string& text, const std::string& url,
                                     const std::string& title) {
  showsharealvwithtext(text, url, title, false);
}

void shareView::showsharealvwithtext(const std::string& text, const std::string& url,
                                     const std::string& title, bool autohidden) {
  store(plat::ui::Image::imageNamed(kShareDefaultPicture), text, url, title);
  autohiddentype_ = autohidden;
  showavl();
}

void shareView::showsharealvwithimage(const ImagePtr& image, const std::string& text,
                                      const std::string& url, const std::string& title) {
  showsharealvwithimage(image, text, url, title, false);
}

void shareView::showsharealvwithimage(const ImagePtr& image, const std::string& text,
                                      const std::string& url, const std::string& title,
                                      bool autohidden) {
  store(image, text, url, title);
  autohiddentype_ = autohidden;
  showavl();
}

void shareView::showsharealvwithimage(const ImagePtr& image, const std::string& text,
                                      const std::string& url, const std::string& title,
                                      bool hideNow, const std::shared_ptr<plat::ui::View>& showview) {
  store(image, text, url, title);
  // Tells the tap handler to close the panel before sharing. The other show methods use autohidden
  // instead, which waits for the client kit's response.
  isHideNow_ = hideNow;
  showtoview(showview);
}

void shareView::showsharealvanhidewithimage(const ImagePtr& image, const std::string& text,
                                            const std::string& url, const std::string& title,
                                            const std::shared_ptr<plat::ui::View>& showview) {
  showsharealvwithimage(image, text, url, title, true, showview);
}

void shareView::showsharealvanhidewithimage(const ImagePtr& image, const std::string& text,
                                            const std::string& title,
                                            const std::shared_ptr<plat::ui::View>& showview,
                                            const ShareUrlData& urlData) {
  image_ = image;
  text_ = text;
  title_ = title;
  // url_ is not set here: the tap handler fills it with the link of the chosen target. The links
  // are stored before showtoview, whose removeavl leaves them in place, whereas close() would drop
  // them.
  urlData_ = urlData;
  isHideNow_ = true;
  showtoview(showview);
}

void shareView::showavl() {
  // An open panel is kept as it is, also while it is sliding out. The caller has already stored
  // its content by now, so the open panel's buttons share the new content.
  if (thebgview_) return;
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  if (!window) return;
  auto root = window->rootViewController();
  // The root controller's view is preferred as the parent; the window itself serves when there is
  // none.
  std::shared_ptr<plat::ui::View> host = root ? root->screenView() : nullptr;
  buildPanel();
  if (host) {
    host->addSubview(thebgview_);
  } else {
    window->addSubview(thebgview_);
  }
  const plat::ui::Rect screen = shareScreenBounds();
  // buildPanel left the sheet just below the screen's lower edge, so moving it up by its own
  // height brings it fully into view.
  StartTimer(*bottomview_,
             plat::ui::Rect(0, screen.size.height - kSheetHeight, screen.size.width, kSheetHeight),
             &shareView::didStopAnimation);
}

void shareView::showtoview(const std::shared_ptr<plat::ui::View>& view) {
  // The old panel is taken down at once, without sliding. Building over it would overwrite the
  // pointers while the old views stayed in their parent, with nothing left here to remove them.
  if (thebgview_) removeavl();
  buildPanel();
  if (view) view->addSubview(thebgview_);
  const plat::ui::Rect screen = shareScreenBounds();
  StartTimer(*bottomview_,
             plat::ui::Rect(0, screen.size.height - kSheetHeight, screen.size.width, kSheetHeight),
             &shareView::didStopAnimation);
}

// Creates the views without showing them; the caller adds thebgview_ to a parent and starts the
// slide. The layers go from back to front: dimming, tap area, sheet.
void shareView::buildPanel() {
  const plat::ui::Rect screen = shareScreenBounds();
  const double width = screen.size.width;
  const double height = screen.size.height;

  thebgview_ = plat::ui::make<plat::ui::View>(plat::ui::Rect(0, 0, width, height));
  thebgview_->setBackgroundColor(plat::ui::Color::clearColor());

  // The dimming is a view of its own because half transparency on the background view would also
  // fade the sheet inside it.
  auto dim = plat::ui::make<plat::ui::View>(plat::ui::Rect(0, 0, width, height));
  dim->setBackgroundColor(plat::ui::Color::blackColor());
  dim->setAlpha(0.5);
  thebgview_->addSubview(dim);

  btnbg_ = plat::ui::make<plat::ui::Button>(plat::ui::Rect(0, 0, width, height));
  // Taps outside the sheet stay off until didStopAnimation runs, so the panel cannot be closed in
  // the middle of its slide-in.
  btnbg_->setUserInteractionEnabled(false);
  btnbg_->addTarget(this, [](plat::ui::Control&) { sharedInstance()->close(); },
                    plat::ui::kControlEventTouchUpInside);
  thebgview_->addSubview(btnbg_);

  bottomview_ = plat::ui::make<plat::ui::View>(plat::ui::Rect(0, height, width, kSheetHeight));
  bottomview_->setBackgroundColor(plat::ui::Color::whiteColor());
  // Added after the full-screen tap area so that it lies on top; otherwise taps on the share
  // buttons would land on the area that closes the panel.
  thebgview_->addSubview(bottomview_);

  const double column = width / kColumns;
  const plat::ui::Color labelColor = StringUtil::colorWithHexString(kLabelColor);
  double rowY = kFirstRowY;
  for (int i = 0; i < kTargetCount; ++i) {
    const ShareTarget& target = kShareTargets[i];
    const int col = i % kColumns;
    // Starts a new row after every fourth button. kRowGap has to cover kLabelGap plus
    // kLabelHeight, or the labels would run into the row below.
    if (i > 0 && col == 0) rowY = rowY + kButtonSide + kRowGap;
    // Centres the button in its column. On a screen 320 wide a column is 80, so the first four
    // centres lie at 40, 120, 200 and 280, and the fifth button (i = 4, col = 0) returns to 40 in
    // the second row.
    auto button = plat::ui::make<plat::ui::Button>(
        plat::ui::Rect(col * column + column / 2 - kButtonSide / 2, rowY, kButtonSide, kButtonSide));
    // The tag is the index into kShareTargets by which allsharebtnaction finds the target again.
    button->setTag(i);
    button->setImage(plat::ui::Image::imageNamed(target.image), plat::ui::kControlStateNormal);
    button->addTarget(this,
                      [](plat::ui::Control& sender) {
                        sharedInstance()->allsharebtnaction(static_cast<plat::ui::Button&>(sender));
                      },
                      plat::ui::kControlEventTouchUpInside);
    bottomview_->addSubview(button);

    auto label = plat::ui::make<plat::ui::Label>(
        plat::ui::Rect(col * column, rowY + kButtonSide + kLabelGap, column, kLabelHeight));
    label->setText(LangUtil::langForKey(target.titleKey, kShareTable));
    label->setTextAlignment(plat::ui::TextAlignment::Center);
    label->setFont(plat::ui::Font::systemFontOfSize(11));
    label->setBackgroundColor(plat::ui::Color::clearColor());
    label->setTextColor(labelColor);
    bottomview_->addSubview(label);
  }
}

// Slides the view to the given frame and then calls the given method on the shared instance. The
// view has to be owned by a shared_ptr, because shared_from_this fails without one.
void shareView::StartTimer(plat::ui::View& view, plat::ui::Rect rect, void (shareView::*action)()) {
  plat::ui::View* target = &view;
  std::weak_ptr<plat::ui::Responder> keep = view.shared_from_this();
  plat::ui::View::animateWithDuration(
      kSlideSeconds, [target, rect] { target->setFrame(rect); },
      [keep, action](bool) {
        // If the view is gone, its panel was removed or replaced while it was sliding. Running the
        // action then could, for example, let an old slide-out's removeavl take down the new
        // panel.
        if (keep.expired()) return;
        (sharedInstance().get()->*action)();
      });
}

void shareView::didStopAnimation() {
  // The panel may already be gone when this runs, hence the test.
  if (btnbg_) btnbg_->setUserInteractionEnabled(true);
}

void shareView::allsharebtnaction(plat::ui::Button& target) {
  // The tag indexes a fixed table, so a value outside 0 to 4 is refused before the lookup.
  const int64_t tag = target.tag();
  if (tag < 0 || tag >= kTargetCount) return;
  const ShareTarget& chosen = kShareTargets[tag];
  type_ = chosen.type;
  // This has to come before close(), which clears urlData_. When no links by target were given,
  // url_ keeps what the show method stored.
  if (urlData_) url_ = (*urlData_).*(chosen.address);
  if (isHideNow_) {
    close();
    // The flag holds for one tap only; the next panel has to ask for it again.
    isHideNow_ = false;
  }
  // The delayed call reads the fields when it runs, not when the button is tapped, so content
  // stored in between is what gets shared.
  plat::MainLoop::main().postDelayed(plat::seconds(kShareDelaySeconds),
                                     [] { sharedInstance()->sharestart(); });
}

void shareView::sharestart() {
  // Must run before shareto, because it replaces text_ with a stock text. Shares started from the
  // panel carry that text, while direct calls of share and shareto keep their own.
  tempchane();
  shareto(type_, image_, text_, url_, title_);
}

void shareView::tempchane() {
  // Weibo, WeChat Moments and QQ zone take the "shareWB" text; the remaining types, such as a QQ
  // friend or a WeChat chat, take "sharefriend".
  const bool weiboText = type_ == kShareTypeSinaWeibo || type_ == kShareTypeWeChatMoments ||
                         type_ == kShareTypeQQZone;
  text_ = LangUtil::langForKey(weiboText ? kShareWBKey : kShareFriendKey, kShareTable);
}

void shareView::close() {
  // The links are dropped even when no panel is open, so they cannot carry over to the next share.
  urlData_.reset();
  if (!thebgview_ || !bottomview_) return;
  // The tap area would otherwise start a second slide-out.
  if (btnbg_) btnbg_->setUserInteractionEnabled(false);
  const plat::ui::Rect screen = shareScreenBounds();
  // The panel's pointers stay set until the slide-out ends and removeavl releases them.
  StartTimer(*bottomview_, plat::ui::Rect(0, screen.size.height, screen.size.width, kSheetHeight),
             &shareView::removeavl);
}

// Takes the panel down at once. It works with no panel too, so showtoview and resetForTesting can
// call it freely. Dropping bottomview_ also lets StartTimer's completion notice that its view is
// gone.
void shareView::removeavl() {
  if (thebgview_) thebgview_->removeFromSuperview();
  thebgview_.reset();
  btnbg_.reset();
  bottomview_.reset();
}

void shareView::resetForTesting() {
  // Removes the panel directly, since close() would leave an animation running past the reset.
  removeavl();
  title_.clear();
  text_.clear();
  url_.clear();
  image_.reset();
  type_ = -1;
  urlData_.reset();
  autohiddentype_ = false;
  isHideNow_ = false;
}
