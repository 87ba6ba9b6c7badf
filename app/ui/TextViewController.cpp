/*
 * Edits a text with pictures in it and converts between two forms: a plain string where a picture
 * is a "[name]" marker, and an attributed string where it is a one-character attachment. On
 * loading, setupAttachmentArrM makes an attachment for each marker and stringToAttributeString
 * swaps them in; on finishing, getTextViewText turns them back into markers and collects the
 * pictures for the delegate. Both directions refill imageNames_, so its content depends on which
 * ran last. imageWidth_ must be set before any picture is measured. Downloads, the keyboard and
 * the action sheet come back through weak references.
 */
#include "app/ui/TextViewController.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/core/AppServerMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/ui/BQTextAttachment.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/NibUtil.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"

const char* const TextViewController::kInterfaceFile = "TextViewController";
const char* const TextViewController::kPlaceholderPicture = "head";

namespace picturetext {
constexpr const char* kTable = "quilm";
constexpr const char* kTipKey = "text_view_tip_label";
constexpr const char* kDoneKey = "done";
constexpr const char* kCancelKey = "cancel";
constexpr const char* kCameraKey = "camera";
constexpr const char* kAlbumKey = "album";
constexpr const char* kNotNullKey = "text_area_can_not_null";
constexpr const char* kTooManyPicturesKey = "max_num_of_pictures";
constexpr const char* kTooLongKey = "text_area_length_max";
constexpr const char* kImagePath = "user/image/";
constexpr const char* kPictureButtonImage = "photograph";
constexpr const char* kLineBreak = "\n";
// The name's stem and its size part: "<stem>.jpg.<W>x<H>.jpg".
constexpr const char* kSizeSeparator = ".jpg.";
constexpr const char* kJpg = ".jpg";
constexpr double kSheetDelay = 0.3;
constexpr double kKeyboardAnimation = 0.8;
constexpr double kMinTipHeight = 30;
constexpr double kSideMargin = 10;
constexpr double kTipSideMargin = 15;
constexpr double kButtonSide = 60;
// The strip under the text view; the 60-point button is centred in it, with 2 points above and
// below.
constexpr double kButtonBar = 64;
// Camera sheet rows, by tag.
constexpr int64_t kCameraRow = 0;
constexpr int64_t kAlbumRow = 1;
// The three row numbers must follow the sheet built in clickBtn: camera title first, album second,
// cancel after them.
constexpr int64_t kCancelRow = 2;
plat::ui::Color textGrey() { return plat::ui::Color::fromBytes(90, 90, 90); }
plat::ui::Color caretColor() { return plat::ui::Color::fromBytes(246, 171, 43); }
plat::ui::Color screenGrey() { return plat::ui::Color::fromBytes(242, 242, 242); }

// The one look for loaded text, inserted line breaks and every restyling, so that they match.
plat::ui::TextAttributes textLook() {
  plat::ui::TextAttributes a;
  a.font = plat::ui::Font::systemFontOfSize(TextViewController::kTextFontSize);
  a.foregroundColor = textGrey();
  plat::ui::ParagraphStyle style;
  style.lineSpacing = TextViewController::kLineSpacing;
  a.paragraphStyle = style;
  return a;
}

// Takes digits alone: "", "-3" and "12.5" all fail. The unsigned char matters, as isdigit is
// undefined for negative values, which bytes of non-ASCII text can be.
bool isWholeNumber(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The tip label, the text view and the picture button; the screen lays
// them out around the keyboard.
std::vector<std::shared_ptr<plat::ui::View>> buildPictureTextScreen(plat::ui::InterfaceFileLoad& load) {
  // The views are made with empty frames; viewDidLoad and layoutTextView give them their places.
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  auto root = std::make_shared<plat::ui::View>(screen);
  auto tip = plat::ui::make<plat::ui::Label>(plat::ui::Rect());
  // Zero means no line limit, so a long tip wraps instead of being cut.
  tip->setNumberOfLines(0);
  root->addSubview(tip);
  auto text = plat::ui::make<plat::ui::TextView>(plat::ui::Rect());
  text->setBackgroundColor(plat::ui::Color::whiteColor());
  root->addSubview(text);
  auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
  button->setImage(plat::ui::Image::imageNamed(kPictureButtonImage), plat::ui::kControlStateNormal);
  root->addSubview(button);
  // These names must equal the ones bindOutlet compares with, or the field stays null.
  load.outlet("tipLabel", tip);
  load.outlet("textView", text);
  load.outlet("chooseBtn", button);
  return {root};
}
}  // namespace picturetext

TextViewController::TextViewController() = default;

// The observers are registered under this raw pointer, so they are removed before it dies.
TextViewController::~TextViewController() { NotificationUtil::removeObserver(this); }

// Needs a shared_ptr owner, so it cannot be used in the constructor or the destructor.
std::shared_ptr<TextViewController> TextViewController::self() {
  return std::static_pointer_cast<TextViewController>(shared_from_this());
}

void TextViewController::loadView() {
  // The builder has to be known under the name before the next line loads the screen by it.
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, picturetext::buildPictureTextScreen);
  setView(NibUtil::loadScreenView(kInterfaceFile, this));
}

// A view of another type casts to null and an unknown name is ignored; the methods that use these
// views test for null first.
void TextViewController::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "tipLabel") tipLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "textView") textView_ = std::dynamic_pointer_cast<plat::ui::TextView>(view);
  if (name == "chooseBtn") chooseBtn_ = std::dynamic_pointer_cast<plat::ui::Button>(view);
}

void TextViewController::viewDidLoad() {
  namespace pt = picturetext;
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(pt::screenGrey());
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  auto tip = tipLabel();
  auto text = textView();
  if (tip) {
    const std::string tipText = LangUtil::langForKey(pt::kTipKey, pt::kTable);
    tip->setText(tipText);
    tip->setFont(plat::ui::Font::systemFontOfSize(kTipFontSize));
    plat::ui::Rect f(pt::kTipSideMargin, viewTop(), screen.width() - 2 * pt::kTipSideMargin, 0);
    // As tall as the wrapped tip needs, but at least 30 points.
    f.size.height = std::max(heightOftext(tipText), pt::kMinTipHeight);
    tip->setFrame(f);
  }
  // Comes after the tip's frame is set, because the text view starts at the tip's lower edge.
  layoutTextView();

  // The widest a picture may be shown, 355 points on a 375-point screen. It must be known before
  // setupAttachmentArrM below, which scales by it.
  imageWidth_ = screen.width() - 2 * pt::kSideMargin;
  if (text) {
    text->setContentSize({0, screen.height()});
    text->setTintColor(pt::caretColor());
    text->setTextColor(pt::textGrey());
    text->setFont(plat::ui::Font::systemFontOfSize(kTextFontSize));
    text->setShowsHorizontalScrollIndicator(false);
  }
  std::weak_ptr<TextViewController> weakSelf = self();
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey(pt::kDoneKey, pt::kTable), plat::ui::BarButtonItemStyle::Plain,
      [weakSelf](plat::ui::BarButtonItem&) {
        if (auto s = weakSelf.lock()) s->done();
      }));
  // Zero stands for "not set" and takes the default limit.
  if (maxCount_ == 0) maxCount_ = kDefaultMaxCount;
  if (text) text->setAttributedText(plat::ui::AttributedString(text->text(), pt::textLook()));
  attachmentArrM_.clear();
  if (!content_.empty() && text) {
    // The attachments must exist before the string is built, since a marker without one stays as
    // plain text.
    setupAttachmentArrM(content_);
    text->setAttributedText(stringToAttributeString(content_));
    resetTextStyle();
  }
  if (auto button = chooseBtn()) {
    button->addTarget(
        this,
        [weakSelf](plat::ui::Control&) {
          if (auto s = weakSelf.lock()) s->clickBtn();
        },
        plat::ui::kControlEventTouchUpInside);
  }
  // Showing passes the keyboard's height and hiding passes 0, so one method handles both.
  NotificationUtil::registerNotification(
      this,
      [weakSelf](const plat::Notification& note) {
        const double height = note.userInfo[plat::ui::kKeyboardFrameEndUserInfoKey]["height"].asDouble();
        if (auto s = weakSelf.lock()) s->onKeyboardNotification(height);
      },
      plat::ui::kKeyboardWillShowNotification);
  NotificationUtil::registerNotification(
      this,
      [weakSelf](const plat::Notification&) {
        if (auto s = weakSelf.lock()) s->onKeyboardNotification(0);
      },
      plat::ui::kKeyboardWillHideNotification);
}

void TextViewController::viewDidLayoutSubviews() {
  BaseViewController::viewDidLayoutSubviews();
  layoutTextView();
}

void TextViewController::layoutTextView() {
  namespace pt = picturetext;
  auto text = textView();
  auto tip = tipLabel();
  if (!text) return;
  const double width = view()->bounds().width();
  const double top = tip ? tip->frame().maxY() : viewTop();
  // The lower edge of the text view, above the keyboard and the button strip. In a view 667 high
  // with a 258-point keyboard it is 667 - 258 - 64 = 345, and the button then sits at y 347. The
  // height below is held at 0 or more when the tip leaves no room.
  const double bottom = view()->bounds().height() - bottomConstraint_ - pt::kButtonBar;
  text->setFrame(plat::ui::Rect(pt::kSideMargin, top, width - 2 * pt::kSideMargin, std::max(0.0, bottom - top)));
  if (auto button = chooseBtn()) {
    button->setFrame(plat::ui::Rect(pt::kTipSideMargin, bottom + (pt::kButtonBar - pt::kButtonSide) / 2,
                                    pt::kButtonSide, pt::kButtonSide));
  }
}

void TextViewController::onKeyboardNotification(double bottom) {
  // Stored as well as animated, so that a later viewDidLayoutSubviews keeps the place above the
  // keyboard.
  bottomConstraint_ = bottom;
  std::weak_ptr<TextViewController> weakSelf = self();
  plat::ui::View::animateWithDuration(picturetext::kKeyboardAnimation, [weakSelf] {
    if (auto s = weakSelf.lock()) s->layoutTextView();
  });
}

double TextViewController::heightOftext(const std::string& text) {
  // The 30 is both side margins of the tip (2 x 15); it has to change along with kTipSideMargin or
  // the measured height will not fit the label.
  const double width = plat::ui::Screen::mainScreen().bounds().width() - 30;
  return plat::ui::measureText(text, plat::ui::Font::systemFontOfSize(kTipFontSize), {width, 0}).height;
}

std::vector<plat::text::Range> TextViewController::numOfImages(const std::string& text) {
  return NSStringUtils::numOfImages(text);
}

// Reads the size out of the picture's name, so room can be kept before the picture arrives. With
// imageWidth_ 355, "a.jpg.800x600.jpg" splits into "a" and "800x600.jpg", gives 800 by 600 and is
// scaled to 355 by 266.25. A name of another shape gets the fixed unknown size.
plat::ui::Size TextViewController::pictureSizeForName(const std::string& name) const {
  namespace pt = picturetext;
  const std::vector<std::string> parts = plat::text::componentsSeparatedByString(name, pt::kSizeSeparator);
  if (parts.size() == 2) {
    const std::string dims = plat::text::replaceOccurrences(parts[1], pt::kJpg, "");
    const std::vector<std::string> wh = plat::text::componentsSeparatedByString(dims, "x");
    if (wh.size() == 2 && pt::isWholeNumber(wh[0]) && pt::isWholeNumber(wh[1])) {
      double w = plat::text::doubleValue(wh[0]);
      double h = plat::text::doubleValue(wh[1]);
      if (w > imageWidth_ && w > 0) {
        h = h * imageWidth_ / w;
        w = imageWidth_;
      }
      return {w, h};
    }
  }
  return {kUnknownPictureSide, kUnknownPictureSide};
}

// Entry i of markers, imageNames_ and attachmentArrM_ describes the same picture, in text order.
// stringToAttributeString and the download loop below rely on that match.
void TextViewController::setupAttachmentArrM(const std::string& text) {
  namespace pt = picturetext;
  attachmentArrM_.clear();
  imageNames_.clear();
  const std::vector<plat::text::Range> markers = numOfImages(text);
  const size_t n = files_.size();
  for (size_t i = 0; i < markers.size(); ++i) {
    const std::string marker = plat::text::substringWithRange(text, markers[i]);
    // Drops the brackets around the name.
    const std::string name = marker.substr(1, marker.size() - 2);
    imageNames_.push_back(name);
    auto attachment = std::make_shared<BQTextAttachment>();
    attachment->setImageName(name);
    attachment->setIndex(static_cast<int32_t>(i));
    attachment->setRange(markers[i]);
    // `files` lists the last picture of the text first.
    plat::ui::Image::Ptr picture = i < n ? files_[n - 1 - i] : nullptr;
    // With 2 files and 3 markers, the markers take files_[1], files_[0] and the placeholder. A
    // null file gets the placeholder too.
    attachment->setImage(picture ? picture : plat::ui::Image::imageNamed(kPlaceholderPicture));
    attachment->setImageSize(pictureSizeForName(name));
    attachmentArrM_.push_back(attachment);
  }
  // Pictures handed over in files_ rule out any download, even if some markers had no file.
  if (!files_.empty() || markers.empty()) return;
  const std::string base = AppServerMgr::sharedInstance().getResUrl() + pt::kImagePath;
  std::weak_ptr<TextViewController> weakSelf = self();
  for (size_t i = 0; i < markers.size(); ++i) {
    // The loader works on an image view, so each download gets a hidden one. The view tree keeps
    // it alive after this loop step, and the handler takes it out again.
    auto holder = plat::ui::make<plat::ui::ImageView>(plat::ui::Rect());
    holder->setHidden(true);
    view()->addSubview(holder);
    std::weak_ptr<BQTextAttachment> weakAttachment = attachmentArrM_[i];
    std::weak_ptr<plat::ui::ImageView> weakHolder = holder;
    plat::net::setImageWithURL(
        *holder, base + imageNames_[i], nullptr, 0, {},
        [weakSelf, weakAttachment, weakHolder](plat::ui::Image::Ptr image, const plat::net::ImageResult&) {
          if (auto h = weakHolder.lock()) h->removeFromSuperview();
          auto s = weakSelf.lock();
          if (!s) return;
          // A failed download keeps the placeholder, so the marker
          // survives a later finish.
          if (auto a = weakAttachment.lock(); a && image) a->setImage(image);
          s->rereash();
        });
  }
}

plat::ui::AttributedString TextViewController::stringToAttributeString(const std::string& text) const {
  plat::ui::AttributedString out(text, picturetext::textLook());
  const std::vector<plat::text::Range> markers = numOfImages(text);
  // Runs from the last marker to the first, because each swap shortens the text behind it. In
  // "ab[p]cd[q]" the markers start at 2 and 7; swapping the first one first would move the second
  // to 5 and make its range wrong. Counting k down to 1 also keeps the unsigned index from
  // wrapping.
  for (size_t k = markers.size(); k > 0; --k) {
    const size_t n = k - 1;
    if (n >= attachmentArrM_.size()) continue;
    out.deleteCharacters(markers[n]);
    out.insert(plat::ui::AttributedString::withAttachment(attachmentArrM_[n]), markers[n].location);
  }
  return out;
}

void TextViewController::rereash() {
  auto text = textView();
  if (!text) return;
  text->setAttributedText(stringToAttributeString(content_));
  resetTextStyle();
}

void TextViewController::resetTextStyle() {
  namespace pt = picturetext;
  auto text = textView();
  if (!text) return;
  // Setting the attributed text can move the caret, so it is saved here and put back afterwards.
  const plat::text::Range caret = text->selectedRange();
  plat::ui::AttributedString styled = text->attributedText().value_or(plat::ui::AttributedString(text->text()));
  // The look goes over every run; attachments keep their place.
  styled.addAttributes(pt::textLook(), {0, styled.length()});
  text->setAttributedText(styled);
  text->setSelectedRange(caret);
  text->setTintColor(pt::caretColor());
  text->setTextColor(pt::textGrey());
  text->setFont(plat::ui::Font::systemFontOfSize(kTextFontSize));
  // Also brings up the keyboard, so a screen opened with content starts in editing.
  text->becomeFirstResponder();
}

// Puts the picture on a line of its own at the caret and leaves the caret on the next line. A
// picture wider than imageWidth_ is shrunk in proportion, 4000x3000 to 355x266.25; a narrower one
// keeps its size.
void TextViewController::insertImage(const plat::ui::Image::Ptr& image) {
  namespace pt = picturetext;
  auto text = textView();
  if (!text || !image) return;
  plat::ui::Size size = image->size();
  if (size.width > imageWidth_ && size.width > 0) {
    size.height = size.height * imageWidth_ / size.width;
    size.width = imageWidth_;
  }
  auto attachment = std::make_shared<BQTextAttachment>();
  attachment->setImage(ImageUtil::resizeImage(image, size.width, size.height));
  attachment->setImageSize(size);

  plat::ui::AttributedString shown = text->attributedText().value_or(plat::ui::AttributedString(text->text()));
  // Held within the text, as an insert past the end would be out of range. A selection is not
  // replaced; the picture goes in front of it.
  const size_t p = std::min(text->selectedRange().location, shown.length());
  // The test for 0 comes first, so that p - 1 cannot wrap.
  const bool lineStart = p == 0 || plat::text::characterAtIndex(shown.string(), p - 1) == u'\n';
  const plat::ui::AttributedString lineBreak(pt::kLineBreak, pt::textLook());
  size_t k = 1;
  if (lineStart) {
    shown.insert(plat::ui::AttributedString::withAttachment(attachment), p);
  } else {
    shown.insert(lineBreak, p);
    shown.insert(plat::ui::AttributedString::withAttachment(attachment), p + 1);
    k = 2;
  }
  // An attachment counts as one unit. With the caret after "ab", p is 2 and k is 2: break at 2,
  // picture at 3, break at 4, caret at 5. In an empty text the picture is at 0, the break at 1 and
  // the caret at 2.
  shown.insert(lineBreak, p + k);
  text->setAttributedText(shown);
  text->setSelectedRange({p + k + 1, 0});
  text->becomeFirstResponder();
  resetTextStyle();
}

std::string TextViewController::newPictureName(plat::ui::Size size) {
  // The name carries twice the shown size, with the fraction cut before doubling: 355 by 266.25
  // becomes "710x532".
  const int w = static_cast<int>(size.width) * 2;
  const int h = static_cast<int>(size.height) * 2;
  return NSStringUtils::getFileName() + "." + std::to_string(w) + "x" + std::to_string(h) + picturetext::kJpg;
}

// Works on a copy, so the text view still shows its pictures if done() then refuses. The lists are
// cleared first, which lets done() run again without doubling them.
std::string TextViewController::getTextViewText(plat::ui::TextView& textView) {
  imageNames_.clear();
  images_.clear();
  files_.clear();
  plat::ui::AttributedString copy =
      textView.attributedText().value_or(plat::ui::AttributedString(textView.text()));
  const auto found = copy.attachments();
  // Back to front, since a marker is longer than the one character it replaces and would shift the
  // positions behind it. The lists therefore hold the last picture first, the order
  // setupAttachmentArrM expects of files_.
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    auto attachment = std::dynamic_pointer_cast<BQTextAttachment>(it->second);
    if (!attachment || !attachment->image()) continue;
    std::string name;
    auto picture = std::const_pointer_cast<plat::ui::Image>(attachment->image());
    // A nonzero type names every picture anew and lists it in files_. Type 0 keeps the name of a
    // picture that has one and leaves it out of the lists; just the new ones go to images_. Either
    // way a name and its picture are pushed together, so their indexes match.
    if (type_ != 0) {
      name = newPictureName(attachment->imageSize());
      imageNames_.push_back(name);
      files_.push_back(picture);
    } else if (!attachment->imageName().empty()) {
      name = attachment->imageName();
    } else {
      name = newPictureName(attachment->imageSize());
      imageNames_.push_back(name);
      images_.push_back(picture);
    }
    copy.replaceCharacters({it->first, 1}, "[" + name + "]");
  }
  return copy.string();
}

void TextViewController::done() {
  namespace pt = picturetext;
  // Holds the controller until the end, as the delegate or the pop may release it.
  auto keep = self();
  auto view = textView();
  if (!view) return;
  const std::string text = getTextViewText(*view);
  // No result from pureString counts as empty.
  if (NSStringUtils::pureString(text).value_or("").empty()) {
    if (!notNullTip_) notNullTip_ = LangUtil::langForKey(pt::kNotNullKey, pt::kTable);
    plat::ui::Toast::tip(notNullTip_);
    return;
  }
  // Counted on the marker text; exactly kMaxPictures still passes.
  if (numOfImages(text).size() > kMaxPictures) {
    plat::ui::Toast::tip(LangUtil::langForKey(pt::kTooManyPicturesKey, pt::kTable));
    return;
  }
  // The markers count in full: a picture with a 30-unit name uses 32 units of the limit.
  if (static_cast<int64_t>(plat::text::utf16Length(text)) > maxCount_) {
    if (!maxLengthTip_) maxLengthTip_ = LangUtil::langForKey(pt::kTooLongKey, pt::kTable);
    plat::ui::Toast::tip(maxLengthTip_);
    return;
  }
  if (auto d = delegate_.lock()) {
    // A nonzero type always reports. Type 0 reports a changed text, and an unchanged one closes
    // the screen without a call.
    if (type_ != 0) {
      d->editTextViewDidFinish(text, files_, imageNames_);
    } else if (text != content_) {
      d->editTextViewDidFinish(text, images_, imageNames_);
    }
  }
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void TextViewController::clickBtn() {
  namespace pt = picturetext;
  // Editing ends first and the sheet follows 0.3 seconds later; the screen may be gone by then,
  // hence the weak reference.
  view()->endEditing(true);
  std::weak_ptr<TextViewController> weakSelf = self();
  TimeUtil::delayCall(static_cast<float>(pt::kSheetDelay), [weakSelf] {
    auto s = weakSelf.lock();
    if (!s) return;
    auto sheet = BQActionSheet::create(std::nullopt, std::static_pointer_cast<BQActionSheetDelegate>(s),
                                       LangUtil::langForKey(pt::kCancelKey, pt::kTable), std::nullopt,
                                       {LangUtil::langForKey(pt::kCameraKey, pt::kTable),
                                        LangUtil::langForKey(pt::kAlbumKey, pt::kTable)});
    // The tag is how the click handler knows this sheet from others.
    sheet->setTag(kSheetTag);
    sheet->showInView(s->view().get());
  });
}

void TextViewController::actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) {
  namespace pt = picturetext;
  if (sheet.tag() != kSheetTag || buttonIndex == pt::kCancelRow) return;
  using Source = plat::ui::ImagePickerSourceType;
  auto picker = std::make_shared<plat::ui::ImagePickerController>();
  picker->setAllowsEditing(false);
  picker->setDelegate(std::static_pointer_cast<plat::ui::ImagePickerControllerDelegate>(self()));
  // If the chosen source is not available, the picker keeps its default source and is still shown.
  if (buttonIndex == pt::kAlbumRow && plat::ui::ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary)) {
    picker->setSourceType(Source::PhotoLibrary);
  } else if (buttonIndex == pt::kCameraRow) {
    DeviceMgr::sharedInstance().checkCamera();
    if (plat::ui::ImagePickerController::isSourceTypeAvailable(Source::Camera)) picker->setSourceType(Source::Camera);
  }
  // The default bar style lasts while the picker is open; both picker callbacks set the light one
  // again.
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::Default);
  presentViewController(picker, true);
}

void TextViewController::imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController& picker,
                                                                            const plat::ui::PickedMediaInfo& info) {
  auto keep = self();
  // A missing image is ignored by insertImage, and the picker closes all the same.
  insertImage(info.originalImage);
  picker.dismissViewControllerAnimated(true);
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
}

void TextViewController::imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
}
