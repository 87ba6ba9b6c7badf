// shareView: the application's one share facility. At start-up it
// registers the share kit with its platforms (Sina Weibo, Facebook, WeChat,
// QQ) and their settings. Screens show its bottom panel of five targets or
// share at once; a share goes through the share kit (Weibo, Facebook), the
// WeChat client kit or the QQ client kit, whose results come back to it as
// their delegate (through the application's open-URL path). Every outcome
// is posted as a notification and, on success, shown in a toast. One object
// for the process; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/QQKit.h"
#include "platform/ShareKit.h"
#include "platform/WeChatKit.h"
#include "platform/ui/Geometry.h"

namespace plat::ui {
class Button;
class Image;
class View;
}  // namespace plat::ui

// The share types: which target a share goes to.
inline constexpr int32_t kShareTypeSinaWeibo = 0;
inline constexpr int32_t kShareTypeCorvaneWeibo = 1;
inline constexpr int32_t kShareTypeFacebook = 2;
inline constexpr int32_t kShareTypeWeChatMoments = 3;
inline constexpr int32_t kShareTypeWeChatSession = 4;
inline constexpr int32_t kShareTypeQQFriend = 5;
inline constexpr int32_t kShareTypeQQZone = 6;

// Notifications of share outcomes (no object, no user information).
inline constexpr const char* kShareSuccessNotification = "SHARESUCCECE";
inline constexpr const char* kWeChatShareSuccessNotification = "WECHATSHARESUCCECE";
inline constexpr const char* kWeChatShareFailedNotification = "WECHATSHAREFAILED";
inline constexpr const char* kQQShareSuccessNotification = "QQSHARESUCCECE";
inline constexpr const char* kQQShareFailedNotification = "QQSHAREFAILED";
inline constexpr const char* kSinaShareFinishNotification = "SINASHAREFINSH";
inline constexpr const char* kSinaShareSuccessNotification = "SINASHARESUCCEC";
inline constexpr const char* kFacebookShareFinishNotification = "FACEBOOKSHAREFINSH";
inline constexpr const char* kSinaShareFailedNotification = "SINASHAREFAILED";
inline constexpr const char* kWeChatNotInstalledNotification = "WECHATNOTINSTALLED";
inline constexpr const char* kQQNotInstalledNotification = "QQNOTINSTALLED";

// The default share picture.
inline constexpr const char* kShareDefaultPicture = "head";

// Per-platform addresses; the chosen platform's replaces the share address.
struct ShareUrlData {
  std::string weibo;
  std::string weixin;
  std::string qq;
};

class shareView : public plat::WeChatKitDelegate, public plat::QQKitDelegate {
 public:
  using ImagePtr = std::shared_ptr<const plat::ui::Image>;

  static constexpr double kSheetHeight = 172.5;
  static constexpr double kSlideSeconds = 0.3;
  static constexpr double kShareDelaySeconds = 0.4;
  static constexpr double kButtonSide = 37.5;
  static constexpr double kFirstRowY = 26;
  static constexpr double kRowGap = 35.5;
  static constexpr double kLabelGap = 7.5;
  static constexpr double kLabelHeight = 11;
  static constexpr double kThumbnailSide = 70;
  static constexpr int64_t kThumbnailMaxKb = 30;
  static constexpr float kThumbnailMaxWidth = 320;

  static std::shared_ptr<shareView> sharedInstance();

  // Registers the share kit; once, at start-up.
  void initglimra();

  // ---- Sharing at once ----
  // A null image stands for the default picture.
  void shareto(int32_t type, const ImagePtr& image, const std::string& text, const std::string& url,
               const std::string& title);
  void share(int32_t type, const std::string& text, const std::string& url, const std::string& title);
  void sharetoqq(const std::string& title, const std::string& url, const ImagePtr& image,
                 const std::string& text, bool isqqfriend);
  // The preview given as a picture address.
  void sharetoqq(const std::string& title, const std::string& url, const std::string& imageUrl,
                 const std::string& text, bool isqqfriend);
  static ImagePtr scaleFromImage(const ImagePtr& image, plat::ui::Size size);

  // YES authorises the platform with the share kit, NO cancels it.
  void sina(bool authorize);
  void facebook(bool authorize);
  void corvaneweibo(bool authorize);

  // ---- The panel ----
  void showsharealvwithtext(const std::string& text, const std::string& url, const std::string& title);
  void showsharealvwithtext(const std::string& text, const std::string& url, const std::string& title,
                            bool autohidden);
  void showsharealvwithimage(const ImagePtr& image, const std::string& text, const std::string& url,
                             const std::string& title);
  void showsharealvwithimage(const ImagePtr& image, const std::string& text, const std::string& url,
                             const std::string& title, bool autohidden);
  // `hideNow`: the panel closes as soon as a target is chosen.
  void showsharealvwithimage(const ImagePtr& image, const std::string& text, const std::string& url,
                             const std::string& title, bool hideNow,
                             const std::shared_ptr<plat::ui::View>& showview);
  void showsharealvanhidewithimage(const ImagePtr& image, const std::string& text,
                                   const std::string& url, const std::string& title,
                                   const std::shared_ptr<plat::ui::View>& showview);
  void showsharealvanhidewithimage(const ImagePtr& image, const std::string& text,
                                   const std::string& title,
                                   const std::shared_ptr<plat::ui::View>& showview,
                                   const ShareUrlData& urlData);

  void allsharebtnaction(plat::ui::Button& target);
  void sharestart();
  void tempchane();
  void StartTimer(plat::ui::View& view, plat::ui::Rect rect, void (shareView::*action)());
  void didStopAnimation();
  void close();
  void removeavl();

  // ---- Client kit results ----
  void onResp(const plat::WeChatResp& response) override;
  void onResp(int result, const Json::Value& response) override;
  void onReq(const Json::Value&) override {}

  // ---- Fields ----
  const std::string& title() const { return title_; }
  void setTitle(const std::string& v) { title_ = v; }
  const std::string& text() const { return text_; }
  void setText(const std::string& v) { text_ = v; }
  const std::string& url() const { return url_; }
  void setUrl(const std::string& v) { url_ = v; }
  const ImagePtr& image() const { return image_; }
  void setImage(const ImagePtr& v) { image_ = v; }
  int32_t type() const { return type_; }
  void setType(int32_t v) { type_ = v; }
  const std::optional<ShareUrlData>& urlData() const { return urlData_; }
  bool autohiddentype() const { return autohiddentype_; }
  bool isHideNow() const { return isHideNow_; }
  std::shared_ptr<plat::ui::View> thebgview() const { return thebgview_; }
  std::shared_ptr<plat::ui::Button> btnbg() const { return btnbg_; }
  std::shared_ptr<plat::ui::View> bottomview() const { return bottomview_; }

  // The platform's name as messages show it.
  static std::string platformName(int32_t type);

  // Forgets the panel and the stored fields (tests).
  void resetForTesting();

  shareView() = default;

 private:
  void store(const ImagePtr& image, const std::string& text, const std::string& url,
             const std::string& title);
  void showavl();
  void showtoview(const std::shared_ptr<plat::ui::View>& view);
  void buildPanel();
  void authorizeThenShare(plat::SharePlatform platform);
  void oneStepShare(int32_t type, std::optional<plat::SharePlatform> platform,
                    const plat::ShareContent& content);
  void shareSucceeded();
  void sendQQ(const plat::QQNewsObject& news, bool isqqfriend);
  static void showShareToast();

  std::string title_;
  std::string text_;
  std::string url_;
  ImagePtr image_;
  int32_t type_ = -1;
  std::optional<ShareUrlData> urlData_;
  bool autohiddentype_ = false;
  bool isHideNow_ = false;
  std::shared_ptr<plat::ui::View> thebgview_;
  std::shared_ptr<plat::ui::Button> btnbg_;
  std::shared_ptr<plat::ui::View> bottomview_;
};
