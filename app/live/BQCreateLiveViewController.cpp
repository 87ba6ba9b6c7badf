/*
 * Builds the course form, holds its values and sends them. viewDidLoad lays out the cover, the
 * caption rows and the submit button, and wires taps to methods through weak references. Row taps
 * reach clickBtn by tag; the date picker and the theme list answer through callbacks that fill
 * timeStamp_, isNow_ and theme_, while typed values stay in the text fields until submit reads
 * them. A cover travels from tapGesture through the action sheet and openPicker to the image
 * callback, which sets path_. viewDidLoad has to run before submit or the setters, since they use
 * the views it makes.
 */
#include "app/live/BQCreateLiveViewController.h"

#include <cmath>
#include <exception>

#include "app/account/LoginMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/live/BQReadyView.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveUtil.h"
#include "app/ui/BQDateTimePicker.h"
#include "app/ui/BQLMultiSelectViewController.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSDateUtils.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"

namespace createlive {
namespace ui = plat::ui;

// The cover is 105 high and 105 * 1.6 = 168 wide; with its top at 10 it ends at 115, inside the
// 120 of kCoverAreaHeight.
constexpr double kCoverHeight = 105;
constexpr double kCoverRatio = 1.6;
constexpr double kCoverTop = 10;
constexpr double kCaptionLift = 20;
// A row is this caption strip plus the button under it: 25 + 39 = 64. The sum has to stay equal to
// kRowPitch, or rows overlap or leave gaps.
constexpr double kStripHeight = 25;
constexpr double kCaptionX = 15;
constexpr double kCaptionLift2 = 5;
constexpr double kButtonHeight = 39;
constexpr double kFieldX = 15;
constexpr double kSubmitWidth = 108;
constexpr double kSubmitHeight = 30;
constexpr double kSubmitTop = 24;
constexpr double kKeyboardAnimation = 0.25;
// Seconds from 1970 to the reference date of the temporary cover's name.
constexpr double kReferenceDate = 978307200;
constexpr const char* kCoverImage = "my-photo";
constexpr const char* kCancel = "取消";
constexpr const char* kCamera = "相机";
constexpr const char* kAlbum = "相册";
constexpr const char* kConfirm = "确定";
constexpr const char* kSubmitTitle = "确定开课";
constexpr const char* kSelf = "本人";
constexpr const char* kNoAlbum = "请在设备的\"设置-隐私-相机\"中允许访问相机。";
constexpr const char* kNoCamera = "设备不支持拍照功能。";
constexpr const char* kNeedCover = "请上传课程封面";
constexpr const char* kNeedTime = "请选择开课时间";
constexpr const char* kNeedTitle = "请填写课程标题";
// Serves both as the title field's placeholder and as the message for a title over kTitleLimit, so
// the number in the text must follow that constant.
constexpr const char* kTitleTooLong = "限制15个字符";
constexpr const char* kNeedTheme = "请选择开课主题";
constexpr const char* kNeedDuration = "请填写课程时长";
constexpr const char* kBadDuration = "课程时长填写错误，请重新填写";
constexpr const char* kNeedFee = "请填写课程费用";
constexpr const char* kBadFee = "请填写正确的课程费用";
constexpr const char* kCreated = "开课成功";
constexpr const char* kBooked = "预约开课成功\n放进您的教学列表";
constexpr const char* kGotIt = "关闭，我知道了";
constexpr const char* kHttpError = "http err";
// Row numbers are positions in captions(), and so also button tags and indexes into setData_.
// Inserting or reordering a caption means changing these and the literal indexes in viewDidLoad
// and submit.
constexpr int kTimeRow = 1;
constexpr int kThemeRow = 3;
constexpr int64_t kAlertType = 2;

const std::vector<std::string>& captions() {
  static const std::vector<std::string> c{"老师", "上课时间", "课程标题", "课程主题", "课程时长(分钟)", "课程费用(学习币)"};
  return c;
}
const std::vector<std::string>& themes() {
  static const std::vector<std::string> t{"生活", "旅游", "文化", "商务", "语法", "初级"};
  return t;
}
ui::Color captionGrey() { return ImageUtil::colorWithStr("#999999"); }
}  // namespace createlive

// The keyboard observer is registered under this pointer in viewDidLoad, so it has to be removed
// before the address stops being valid.
BQCreateLiveViewController::~BQCreateLiveViewController() { NotificationUtil::removeObserver(this); }

void BQCreateLiveViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  namespace ui = plat::ui;
  using namespace createlive;
  // shared_from_this needs the controller to be owned by a shared_ptr already. The callbacks below
  // capture the weak form: the controller owns the controls that store them, so a strong capture
  // would form a cycle and keep it alive.
  auto self = std::static_pointer_cast<BQCreateLiveViewController>(shared_from_this());
  std::weak_ptr<BQCreateLiveViewController> weak = self;
  setTitle(kNowTitle);
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::itemWithTitle(kCancel, ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
    if (auto s = weak.lock()) s->left();
  }));

  const ui::Rect bounds = view()->bounds();
  const double width = bounds.size.width;
  const double top = viewTop();
  scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{{0, top}, {width, bounds.size.height - top}});
  view()->addSubview(scrollView_);

  auto coverArea = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, kCoverAreaHeight}});
  scrollView_->addSubview(coverArea);
  const double coverWidth = kCoverHeight * kCoverRatio;
  headImageView_ = std::make_shared<ui::ImageView>(ui::Rect{{(width - coverWidth) / 2, kCoverTop}, {coverWidth, kCoverHeight}});
  headImageView_->setBackgroundColor(ui::Color::whiteColor());
  headImageView_->setClipsToBounds(true);
  headImageView_->setContentMode(ui::ContentMode::Center);
  headImageView_->setImage(ui::Image::imageNamed(kCoverImage));
  headImageView_->setUserInteractionEnabled(true);
  headImageView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->tapGesture();
  }));
  coverArea->addSubview(headImageView_);
  headImageViewTitle_ = std::make_shared<ui::Label>();
  headImageViewTitle_->setText(kAddCoverText);
  headImageViewTitle_->setTextColor(captionGrey());
  headImageViewTitle_->setFont(ui::Font::systemFontOfSize(14));
  headImageViewTitle_->setTextAlignment(ui::TextAlignment::Center);
  // sizeToFit supplies the text's height; the frame set afterwards takes the cover's full width so
  // that centring has room to work. A text 17 high gets its top at 105 - 20 - 17 = 68.
  headImageViewTitle_->sizeToFit();
  const ui::Size captionSize = headImageViewTitle_->frame().size;
  headImageViewTitle_->setFrame({{0, kCoverHeight - kCaptionLift - captionSize.height}, {coverWidth, captionSize.height}});
  headImageView_->addSubview(headImageViewTitle_);

  data_ = captions();
  // Six rows of 64 make 384, so this view ends at 120 + 384 = 504, and the submit area brings the
  // scrollable height to 504 + 65 = 569.
  midView_ = std::make_shared<ui::View>(ui::Rect{{0, kCoverAreaHeight}, {width, kRowPitch * static_cast<double>(data_.size())}});
  scrollView_->addSubview(midView_);
  for (size_t i = 0; i < data_.size(); ++i) {
    const double y = kRowPitch * static_cast<double>(i);
    auto strip = std::make_shared<ui::View>(ui::Rect{{0, y}, {width, kStripHeight}});
    auto caption = std::make_shared<ui::Label>();
    caption->setText(data_[i]);
    caption->setTextColor(captionGrey());
    caption->setFont(ui::Font::systemFontOfSize(14));
    caption->sizeToFit();
    const ui::Size s = caption->frame().size;
    // The caption's bottom stays 5 above the strip's bottom whatever the font's height: 17 high
    // gives a top of 25 - 5 - 17 = 3.
    caption->setFrame({{kCaptionX, kStripHeight - kCaptionLift2 - s.height}, s});
    strip->addSubview(caption);
    midView_->addSubview(strip);

    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({{0, y + kStripHeight}, {width, kButtonHeight}});
    button->setBackgroundColor(ui::Color::whiteColor());
    button->setTag(static_cast<int>(i));
    button->addTarget(
        this, [weak, i](ui::Control&) { if (auto s = weak.lock()) s->clickBtn(static_cast<int>(i)); },
        ui::kControlEventTouchUpInside);
    midView_->addSubview(button);
    rowButtons_.push_back(button);

    // Every row gets a field, even one that only displays a value, so that setData_ indexes match
    // the rows. The field is a child of the button, hence the y of 0.
    auto field = std::make_shared<ui::TextField>(ui::Rect{{kFieldX, 0}, {width - kFieldX, kButtonHeight}});
    field->setFont(ui::Font::systemFontOfSize(14));
    field->setTextColor(ImageUtil::colorWithStr("#5A5A5A"));
    button->addSubview(field);
    setData_.push_back(field);
  }
  auto disable = [](const std::shared_ptr<ui::TextField>& f) {
    f->setEnabled(false);
    // The row's button takes the tap.
    f->setUserInteractionEnabled(false);
  };
  // Rows 0, 1 and 3 are display only: the first holds a fixed text, the others are filled by
  // setTimeText and setThemeArray. A tap on row 0 still reaches clickBtn, which has no case for
  // that tag.
  disable(setData_[0]);
  setData_[0]->setText(kSelf);
  disable(setData_[1]);
  setData_[2]->setPlaceholder(kTitleTooLong);
  disable(setData_[3]);
  setData_[4]->setKeyboardType(ui::KeyboardType::NumberPad);
  setData_[5]->setKeyboardType(ui::KeyboardType::DecimalPad);

  auto submitArea = std::make_shared<ui::View>(ui::Rect{{0, midView_->frame().maxY()}, {width, kSubmitAreaHeight}});
  scrollView_->addSubview(submitArea);
  submitButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  submitButton_->setFrame({{(width - kSubmitWidth) / 2, kSubmitTop}, {kSubmitWidth, kSubmitHeight}});
  submitButton_->setTitle(kSubmitTitle, ui::kControlStateNormal);
  submitButton_->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  submitButton_->titleLabel()->setFont(ui::Font::systemFontOfSize(14));
  submitButton_->setBackgroundColor(ImageUtil::colorWithStr("#F2AD2E"));
  submitButton_->layer().setCornerRadius(5);
  submitButton_->setTag(kSubmitTag);
  submitButton_->addTarget(
      this, [weak](ui::Control&) { if (auto s = weak.lock()) s->clickBtn(kSubmitTag); }, ui::kControlEventTouchUpInside);
  submitArea->addSubview(submitButton_);
  scrollView_->setContentSize({width, submitArea->frame().maxY()});

  NotificationUtil::registerNotification(
      this, [weak](const plat::Notification& n) { if (auto s = weak.lock()) s->keyboardwillChangeFrame(n); },
      ui::kKeyboardWillChangeFrameNotification);
  auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
    auto s = weak.lock();
    if (s && r.state() == ui::GestureState::Ended) s->handleGesture();
  });
  // Lets a touch go on to the row buttons and the submit button, so one tap can both close the
  // keyboard and press a button.
  tap->setCancelsTouchesInView(false);
  scrollView_->addGestureRecognizer(tap);

  // One instance is made here and pushed again on each tap of the theme row; its answer comes back
  // through this callback.
  selvc_ = std::make_shared<BQLMultiSelectViewController>();
  selvc_->setArray(themes());
  selvc_->setRetArray([weak](const std::vector<std::string>& chosen) {
    if (auto s = weak.lock()) s->setThemeArray(chosen);
  });

  picker_ = BQDateTimePicker::init();
  picker_->setHidden(true);
  // timeStamp_ and isNow_ are stored before setTimeText runs, because that method picks the screen
  // title from isNow_. The text is for display, while the timestamp is what submit sends.
  picker_->setDone([weak](const std::string& text, const std::string& timestamp, bool now) {
    auto s = weak.lock();
    if (!s) return;
    s->timeStamp_ = timestamp;
    s->isNow_ = now;
    s->setTimeText(text);
  });
  // Added after the scroll view, so it lies above the form once shown.
  view()->addSubview(picker_);
}

void BQCreateLiveViewController::clickBtn(int tag) {
  using namespace createlive;
  if (tag == kTimeRow) {
    // Puts the keyboard away first, so that it does not stay up together with the picker.
    view()->endEditing(true);
    picker_->show();
  } else if (tag == kThemeRow) {
    pushViewController(selvc_, true);
  } else if (tag == kSubmitTag) {
    submit();
  }
}

void BQCreateLiveViewController::setTimeText(const std::string& text) {
  timeText_ = text;
  setData_[createlive::kTimeRow]->setText(text);
  setTitle(isNow_ ? kNowTitle : kBookTitle);
}

void BQCreateLiveViewController::setThemeArray(const std::vector<std::string>& chosen) {
  std::string joined;
  // Joins with commas and no trailing one: "旅游" and "文化" become "旅游,文化". An empty choice clears
  // the field, and submit then asks for a theme.
  for (const std::string& item : chosen) joined = joined.empty() ? item : joined + "," + item;
  theme_ = joined;
  setData_[createlive::kThemeRow]->setText(theme_);
}

void BQCreateLiveViewController::keyboardwillChangeFrame(const plat::Notification& notification) {
  const Json::Value* end = notification.userInfo.isObject()
                               ? plat::json::find(notification.userInfo, plat::ui::kKeyboardFrameEndUserInfoKey)
                               : nullptr;
  if (!end || !end->isObject()) return;
  const double keyboardTop = (*end)["y"].asDouble();
  std::weak_ptr<plat::ui::ScrollView> scroller = scrollView_;
  // The form fills the space between viewTop() and the keyboard. With a viewTop of 64, a keyboard
  // top at 400 gives a height of 336, and one at 667 gives 603, the full height again on a view
  // 667 high.
  const double height = keyboardTop - viewTop();
  plat::ui::View::animateWithDuration(createlive::kKeyboardAnimation, [scroller, height] {
    auto s = scroller.lock();
    if (!s) return;
    // The frame is read inside the block and only its height replaced, so position and width stay
    // as laid out.
    plat::ui::Rect f = s->frame();
    f.size.height = height;
    s->setFrame(f);
  });
}

void BQCreateLiveViewController::handleGesture() { view()->endEditing(true); }

void BQCreateLiveViewController::tapGesture() {
  using namespace createlive;
  view()->endEditing(true);
  // The double cast goes down to this class first and then up to the delegate interface, because
  // the base controller and the interface are unrelated types. The button order given here fixes
  // the indexes that actionSheetClickedButtonAtIndex tests.
  sheet_ = BQActionSheet::create(std::nullopt,
                                 std::static_pointer_cast<BQActionSheetDelegate>(
                                     std::static_pointer_cast<BQCreateLiveViewController>(shared_from_this())),
                                 kCancel, std::nullopt, {kCamera, kAlbum});
  sheet_->showInView(view().get());
}

void BQCreateLiveViewController::actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) {
  using namespace createlive;
  // Cancel is ruled out before the indexes are compared; 0 is then the camera and 1 the album.
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  if (buttonIndex == 0) openPicker(plat::ui::ImagePickerSourceType::Camera, kNoCamera);
  if (buttonIndex == 1) openPicker(plat::ui::ImagePickerSourceType::PhotoLibrary, kNoAlbum);
}

void BQCreateLiveViewController::openPicker(plat::ui::ImagePickerSourceType source,
                                            const std::string& unavailableText) {
  // An unavailable source, such as the camera on a device without one, ends in an alert before a
  // picker is made.
  if (!plat::ui::ImagePickerController::isSourceTypeAvailable(source)) {
    showAlert(unavailableText);
    return;
  }
  auto picker = std::make_shared<plat::ui::ImagePickerController>();
  picker->setSourceType(source);
  picker->setAllowsEditing(true);
  picker->setDelegate(std::static_pointer_cast<plat::ui::ImagePickerControllerDelegate>(
      std::static_pointer_cast<BQCreateLiveViewController>(shared_from_this())));
  presentViewController(picker, true);
}

void BQCreateLiveViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    plat::ui::ImagePickerController& picker, const plat::ui::PickedMediaInfo& info) {
  // The user's own crop is preferred; the original stands in when no edited image was delivered.
  const plat::ui::Image::Ptr edited = info.editedImage ? info.editedImage : info.originalImage;
  if (!edited) return;
  // Size times scale gives pixels. An image 320 points wide at scale 2 has w = 640, so the band is
  // 640 / 1.6 = 400 high and starts at (640 - 400) / 2 = 120, which is the middle of a square
  // picture.
  const double w = edited->size().width * edited->scale();
  const double bandHeight = w / createlive::kCoverRatio;
  auto band = ImageUtil::getSubImage({{0, (w - bandHeight) / 2}, {w, bandHeight}}, edited);
  if (!band) return;
  const double since = plat::Clock::current().unixSeconds() - createlive::kReferenceDate;
  const std::string file = plat::text::format("%stmp%3.f.png", (plat::AppPaths::temporary() + "/").c_str(), since);
  // The name has whole-second resolution, so two picks within a second share it; the earlier file
  // is removed first.
  if (plat::FileManager::fileExists(file) && !plat::FileManager::removeItem(file)) return;
  plat::FileManager::createDirectory(plat::AppPaths::temporary(), true);
  if (!plat::FileManager::writeAtomically(file, band->jpegData(1.0))) return;
  picker.dismissViewControllerAnimated(true);
  // The shown cover and path_ change only after the write succeeded, so a failed step leaves the
  // former cover and path in place. The band has the view's own 1.6 ratio and so fills it.
  headImageView_->setContentMode(plat::ui::ContentMode::ScaleAspectFill);
  headImageView_->setImage(band);
  headImageViewTitle_->setHidden(true);
  path_ = file;
}

void BQCreateLiveViewController::imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
}

void BQCreateLiveViewController::submit() {
  using namespace createlive;
  view()->endEditing(true);
  try {
    const std::string title = setData_[2]->text();
    const std::string duration = setData_[4]->text();
    const std::string fee = setData_[5]->text();
    const char* failed = nullptr;
    // path_ is set only once a picked cover has been stored, so the placeholder picture does not
    // count as a cover.
    if (path_.empty()) {
      failed = kNeedCover;
    } else if (setData_[1]->text().empty()) {
      failed = kNeedTime;
    } else if (title.empty()) {
      failed = kNeedTitle;
    } else if (plat::text::utf16Length(title) > kTitleLimit) {
      // The length is in UTF-16 units: 15 Chinese characters of the common range pass, while an
      // emoji beyond it counts as two.
      failed = kTitleTooLong;
    } else if (setData_[3]->text().empty()) {
      failed = kNeedTheme;
    } else if (duration.empty()) {
      failed = kNeedDuration;
    } else if (plat::text::intValue(duration) < 1) {
      failed = kBadDuration;
    } else if (fee.empty()) {
      failed = kNeedFee;
    } else if (plat::text::doubleValue(fee) * 100 < 0) {
      // Only a negative fee ends here. Zero passes and is sent as "0".
      failed = kBadFee;
    }
    if (failed) {
      showAlert(failed);
      return;
    }
    Json::Value fields(Json::objectValue);
    fields["course_time"] = timeStamp_;
    fields["course_title"] = title;
    fields["course_category"] = "0";
    fields["course_theme"] = theme_;
    fields["course_duration"] = plat::text::format("%d", plat::text::intValue(duration));
    // The fee is sent in hundredths as a whole number: "12.5" becomes "1250".
    fields["course_charge"] = plat::text::format("%0.f", plat::text::doubleValue(fee) * 100);
    const std::string fileName = plat::text::format(
        "live%s%s.png", LoginMgr::sharedInstance().getLoginUserInfo().login_uid.c_str(), NSDateUtils::timeStamp().c_str());
    // The field carries the same name as the uploaded file part, which ties the two together in
    // the request.
    fields["course_picture"] = fileName;
    // The upload takes the picture from the view, not from the file at path_; the two were set
    // together from the same band.
    const auto cover = headImageView_->image();
    std::vector<uint8_t> bytes = cover ? cover->jpegData(1.0) : std::vector<uint8_t>();
    std::weak_ptr<BQCreateLiveViewController> weak =
        std::static_pointer_cast<BQCreateLiveViewController>(shared_from_this());
    LiveMgr::sharedInstance().createLiveWithparams(
        fields, {"image"}, {fileName}, {std::move(bytes)},
        [weak](const Json::Value& answer) {
          if (auto s = weak.lock()) s->created(answer);
        },
        [](const std::string&) { plat::ui::Toast::tip(std::string(kHttpError)); });
  } catch (const std::exception& e) {
    // Catches what is thrown while the request is put together and handed over, and shows it
    // instead of letting it leave the tap handler.
    showTextHud(e.what());
  }
}

void BQCreateLiveViewController::created(const Json::Value& answer) {
  using namespace createlive;
  if (isNow_) {
    // The id is looked up step by step, so an answer without "content" or "course_id" gives an
    // empty courseId instead of an error.
    const Json::Value* content = plat::json::find(answer, "content");
    const Json::Value* id = content && content->isObject() ? plat::json::find(*content, "course_id") : nullptr;
    const std::string courseId = id ? plat::json::textForm(*id) : std::string();
    auto ready = BQReadyView::init();
    std::weak_ptr<BQCreateLiveViewController> weak =
        std::static_pointer_cast<BQCreateLiveViewController>(shared_from_this());
    // Runs when the ready view ends. The weak reference means the live page is entered only if the
    // form still exists by then.
    ready->setEnd([weak, courseId] {
      if (auto s = weak.lock()) LiveUtil::sharedInstance().pushLivePageWithVc(s.get(), courseId);
    });
    ready->show();
  } else {
    plat::ui::Toast::tip(std::string(kCreated));
    // This alert gets the form as its delegate, so pressing a button leads to
    // clickedButtonAtIndexView and closes the screen.
    auto alert = BQCustomAlertView::create("", kBooked,
                                           std::static_pointer_cast<BQCustomAlertViewDelegate>(
                                               std::static_pointer_cast<BQCreateLiveViewController>(shared_from_this())),
                                           std::string(kConfirm), std::string(kGotIt), kAlertType);
    alert->show();
  }
  // Posted on both paths, right after the view or alert is put up and without waiting for it to
  // finish.
  NotificationUtil::postNotification(kNotificationLiveListReload);
}

void BQCreateLiveViewController::clickedButtonAtIndexView(BQCustomAlertView&, int64_t) {
  // Only the booking's confirmation has two buttons; either closes.
  left();
}

void BQCreateLiveViewController::showAlert(const std::string& message) {
  // The empty delegate keeps this alert from reaching clickedButtonAtIndexView, which would close
  // the form; after a failed check the user stays and can correct the entry.
  auto alert = BQCustomAlertView::create("", message, std::weak_ptr<BQCustomAlertViewDelegate>(),
                                         std::string(createlive::kConfirm), std::nullopt, createlive::kAlertType);
  alert->show();
}

void BQCreateLiveViewController::left() {
  view()->endEditing(true);
  // The form sits in the navigation screen that was presented.
  if (auto* nav = navigationController()) {
    nav->dismissViewControllerAnimated(true);
  } else {
    dismissViewControllerAnimated(true);
  }
}
