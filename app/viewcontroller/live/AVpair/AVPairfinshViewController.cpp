/*
 * Shows the page after a lesson, with its length and cost, a star rating and tags for the teacher,
 * and sends that rating to the server. viewDidLoad registers the observers and resets the input,
 * then builds the page once the teacher's record is there, either handed in or loaded. Touches
 * change the stars and the tag editor, whose state is mirrored in strstart_ and tagtext_, and
 * btncom posts these two. Later, an accepted rating and a logout all go through leave, which
 * chooses between popping the page and closing the whole presented stack.
 */
#include "app/viewcontroller/live/AVpair/AVPairfinshViewController.h"

#include <algorithm>
#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/AppNotifications.h"
#include "app/core/AppServerMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/core/shareView.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/JHTagEditView.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "platform/ConsoleLog.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Toast.h"

namespace avpairfinsh {
namespace ui = plat::ui;
constexpr const char* kLessonTable = "demvo";
constexpr int kShareTag = 1000;
constexpr double kShortScreenHeight = 480;
// Used only on screens exactly 480 high, where the content is scrolled by this much and the page's
// frame stays as it is.
constexpr double kShortScreenOffset = 190;
constexpr double kKeyboardLift = 90;

// A colour text that cannot be read gives black instead of an empty optional.
ui::Color hex(const char* text) { return ToolObject::colorWithHexString(text).value_or(ui::Color::blackColor()); }

std::shared_ptr<ui::Label> label(double size, const char* color) {
  auto l = std::make_shared<ui::Label>(ui::Rect());
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextColor(hex(color));
  l->setBackgroundColor(ui::Color::clearColor());
  return l;
}

// The huge bounds keep the text from wrapping, so this is the width of one unbroken line.
double textWidth(const std::string& text, double size) {
  return ui::measureText(text, ui::Font::systemFontOfSize(size), {1e6, 1e6}).width;
}

// Anything not finite becomes 0. A NaN would make every comparison of the sums false, and an
// infinity would reach the displayed amount.
double fen(const std::string& text) {
  const double v = plat::text::doubleValue(text);
  return std::isfinite(v) ? v : 0;
}

// Tells the page of every change of its tag editor.
class TagForwarder : public JHTagEditViewDelegate {
 public:
  // Holds the page weakly, so the editor's delegate neither keeps a closed page alive nor calls
  // into it.
  explicit TagForwarder(std::weak_ptr<AVPairfinshViewController> page) : page_(std::move(page)) {}
  void tagsReachLimit(JHTagEditView&, int64_t count) override {
    if (auto p = page_.lock()) p->tagsReachLimit(count);
  }

 private:
  std::weak_ptr<AVPairfinshViewController> page_;
};

// Builds the page in its scroll view: the delegate ends editing on a fling.
class ScrollForwarder : public ui::ScrollViewDelegate {
 public:
  explicit ScrollForwarder(std::weak_ptr<ui::View> root) : root_(std::move(root)) {}
  // The fling begins as the finger lifts with speed.
  void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override {
    // A slow drag that stops with the finger leaves the keyboard open, so the user can still move
    // the page while typing.
    if (!willDecelerate) return;
    if (auto r = root_.lock()) r->endEditing(true);
  }

 private:
  std::weak_ptr<ui::View> root_;
};
}  // namespace avpairfinsh

AVPairfinshViewController::AVPairfinshViewController() = default;

// Undoes the three registrations made in viewDidLoad under this same pointer.
AVPairfinshViewController::~AVPairfinshViewController() { NotificationUtil::removeObserver(this); }

// shared_from_this needs a shared_ptr that already owns the page, so this must not be called from
// the constructor or the destructor.
std::weak_ptr<AVPairfinshViewController> AVPairfinshViewController::weakSelf() {
  return std::static_pointer_cast<AVPairfinshViewController>(shared_from_this());
}

bool AVPairfinshViewController::strikesPrice(const std::string& totalPrice, const std::string& payment,
                                             const std::string& unpay) {
  // The price is struck only if payment and debt together do not reach it, which means there was a
  // discount. A total of 1000 with 600 paid and 0 owed is struck; with 600 paid and 400 owed it is
  // not.
  return avpairfinsh::fen(totalPrice) > avpairfinsh::fen(payment) + avpairfinsh::fen(unpay);
}

void AVPairfinshViewController::viewDidLoad() {
  namespace ui = plat::ui;
  BaseViewController::viewDidLoad();
  auto weak = weakSelf();
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::itemWithImage(
      ui::Image::imageNamed("share2"), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto page = weak.lock()) page->right();
      }));
  // The blank item with its empty handler takes the place of the back button, so the bar offers no
  // way out and the page is left by its own buttons.
  if (!needBackBtn_) {
    navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::itemWithTitle("   ", ui::BarButtonItemStyle::Plain, [](ui::BarButtonItem&) {}));
    navigationItem()->setHidesBackButton(true);
  }
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification&) {
        if (auto page = weak.lock()) page->view()->endEditing(true);
      },
      ui::kApplicationDidEnterBackgroundNotification);
  // One notification covers the keyboard's opening, resizing and closing; the handler tells them
  // apart by the end frame.
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification& n) {
        if (auto page = weak.lock()) page->keyboardWasChange(n);
      },
      ui::kKeyboardWillChangeFrameNotification);
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification&) {
        if (auto page = weak.lock()) page->logout();
      },
      kNotificationLoggedOut);
  setTitle(LangUtil::langForKey("One to one end"));
  view()->setBackgroundColor(ui::Color::whiteColor());
  // Must come before the page is built, because inituiwith lays out the tag buttons from the list
  // filled here.
  initdata();
  if (otherusermode_) {
    inituiwith(otherusermode_);
    return;
  }
  // Until the answer comes the page shows only its bar and a white ground. A failure shows a toast
  // and builds nothing.
  UserMgr::sharedInstance().loadUserInfoWithId(
      teacher_id_,
      [weak](const std::shared_ptr<UserModel>& model) {
        auto page = weak.lock();
        if (!page || !model) return;
        page->otherusermode_ = model;
        // initdata ran without a record, so the tags must be filled in now, before the build reads
        // them.
        page->tiparray_ = model->tags;
        page->inituiwith(model);
      },
      [](const std::string& msg) { plat::ui::Toast::tip(msg); });
}

void AVPairfinshViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
  // Raised again on each appearance, because views added to the same parent in the meantime lie
  // above it.
  if (auto back = getNavBackgroudView()) {
    if (auto* parent = back->superview()) parent->bringSubviewToFront(back.get());
  }
}

void AVPairfinshViewController::initdata() {
  // "0" stands for no star chosen; btncom refuses to send while it is there.
  strstart_ = "0";
  tagtext_.clear();
  if (otherusermode_) tiparray_ = otherusermode_->tags;
}

void AVPairfinshViewController::inituiwith(const std::shared_ptr<UserModel>& model) {
  using namespace avpairfinsh;
  // A second build would add every view twice, so the flag lets just the first call with a record
  // through.
  if (built_ || !model) return;
  built_ = true;
  auto weak = weakSelf();
  const ui::Rect bounds = view()->bounds();
  const double w = bounds.width();
  scroll_ = std::make_shared<ui::ScrollView>(bounds);
  view()->addSubview(scroll_);
  content_ = std::make_shared<ui::View>(ui::Rect(0, 0, w, bounds.height()));
  content_->setBackgroundColor(ui::Color::whiteColor());

  // The bubble with the own nickname in orange over its beginning.
  auto bubbleImage = ui::Image::imageNamed("prompt");
  // Without the image the bubble falls back to 200 by 44, and the layout below still works.
  // English gets 90 more for its longer text.
  double bubbleWidth = bubbleImage ? bubbleImage->size().width : 200;
  if (LangUtil::isEnglish()) bubbleWidth += 90;
  const double bubbleHeight = bubbleImage ? std::max(44.0, bubbleImage->size().height) : 44;
  auto bubble = std::make_shared<ui::ImageView>(ui::Rect((w - bubbleWidth) / 2, 70, bubbleWidth, bubbleHeight));
  if (bubbleImage) {
    // Stretched at its middle, so the rounded ends keep their shape when the bubble is wider than
    // the image.
    bubble->setImage(bubbleImage->stretchableImageWithLeftCapWidth(static_cast<int>(bubbleImage->size().width / 2),
                                                                    static_cast<int>(bubbleImage->size().height / 2)));
  }
  content_->addSubview(bubble);
  bubble_ = bubble;
  auto own = UserMgr::sharedInstance().userModel();
  const std::string nick = "@" + (own ? own->nickname : std::string());
  // Capped at the width of "@" and five full-width characters, so a long nickname cannot push the
  // sentence out of the bubble.
  const double nickWidth = std::min(textWidth(nick, 12), textWidth("@\u4e00\u4e00\u4e00\u4e00\u4e00", 12));
  // Blanks as wide as the nickname (a blank measured between letters:
  // trailing blanks take no width).
  const double blank = std::max(1.0, textWidth("a a", 12) - textWidth("aa", 12));
  // A nickname 40 wide with blanks of 3 needs 13.3, rounded up to 14, so the sentence never begins
  // under the name. The cap of 80 bounds the string if the measured blank is tiny.
  const std::string blanks(static_cast<size_t>(std::min(80.0, std::ceil(nickWidth / blank))), ' ');
  auto bubbleText = label(12, "9f9f9f");
  bubbleText->setNumberOfLines(2);
  bubbleText->setText(blanks + " " + LangUtil::langForKey("finshshare", kLessonTable));
  bubbleText->setFrame(ui::Rect(10, 4, bubbleWidth - 20, bubbleHeight - 12));
  bubble->addSubview(bubbleText);
  auto nickLabel = label(12, "f2ad2e");
  nickLabel->setText(nick);
  // On the text's first line, which sits higher when the text takes two.
  const double lineHeight = ui::Font::systemFontOfSize(12).lineHeight();
  const ui::Rect textFrame = bubbleText->frame();
  const double textHeight = bubbleText->textRectForBounds(bubbleText->bounds(), 2).height();
  // The label centres its text vertically, so the first line starts at half the spare height. In a
  // frame 32 high with lines of 14, one line starts at 9 and two lines start at 2.
  nickLabel->setFrame(
      ui::Rect(textFrame.x(), textFrame.y() + (textFrame.height() - textHeight) / 2, nickWidth, lineHeight));
  bubble->addSubview(nickLabel);

  // The avatar in its ring, with the crown and the badge.
  const double ringY = bubble->frame().maxY() + 5;
  // The ring is 62 wide and the avatar 55, so the inset of 3.5 centres it. Both corner radii are
  // half the size, which makes circles; change them together.
  auto ring = std::make_shared<ui::View>(ui::Rect((w - 62) / 2, ringY, 62, 62));
  ring->layer().setCornerRadius(31);
  ring->layer().setBorderWidth(1);
  ring->layer().setBorderColor(hex("F6C771"));
  content_->addSubview(ring);
  avatar_ = std::make_shared<ui::ImageView>(ui::Rect(3.5, 3.5, 55, 55));
  avatar_->setBackgroundColor(ui::Color::redColor());
  avatar_->layer().setCornerRadius(27.5);
  avatar_->layer().setMasksToBounds(true);
  avatar_->setImage(ui::Image::imageNamed("head"));
  // The default head is set first and passed as the placeholder too, so the circle is not empty
  // while the picture loads.
  plat::net::setImageWithURL(*avatar_, AppServerMgr::sharedInstance().getResUrl() + "user/image/" + model->avatar,
                             ui::Image::imageNamed("head"), 0, {}, {});
  ring->addSubview(avatar_);
  if (model->had_superstudent_qualify) {
    // Added to the content after the ring, not inside it, so it lies over the ring's edge and
    // sticks out by 4 at the upper left.
    auto crown = std::make_shared<ui::ImageView>(ui::Rect(ring->frame().x() - 4, ring->frame().y() - 4, 16, 16.5));
    crown->setImage(ui::Image::imageNamed("crown"));
    content_->addSubview(crown);
  }
  if (plat::text::integerValue(model->user_type) == 2 && model->vip_status == 1) {
    // The point on the ring's circle at 45 degrees. As y grows downwards this is the lower right,
    // about 21.9 from the centre each way; taking off half of 17 centres the badge there.
    const double cx = ring->frame().midX() + 31 * std::cos(M_PI / 4);
    const double cy = ring->frame().midY() + 31 * std::sin(M_PI / 4);
    auto badge = std::make_shared<ui::ImageView>(ui::Rect(cx - 8.5, cy - 8.5, 17, 17));
    badge->setImage(ui::Image::imageNamed("authority2"));
    content_->addSubview(badge);
  }

  // Length on the left, charge on the right.
  const double columnWidth = (w - 62) / 2 - 43 - 10;
  auto lengthTitle = label(12, "5A5A5A");
  lengthTitle->setText(LangUtil::langForKey("long talk time"));
  lengthTitle->setTextAlignment(ui::TextAlignment::Right);
  lengthTitle->setFrame(ui::Rect(ring->frame().x() - 43 - columnWidth, ringY + 8, columnWidth, 16));
  content_->addSubview(lengthTitle);
  auto length = label(14, "5A5A5A");
  length->setTextAlignment(ui::TextAlignment::Right);
  length->setText(plat::text::format("%d", static_cast<int>(time_)) + LangUtil::langForKey("minute"));
  length->setFrame(ui::Rect(lengthTitle->frame().x(), lengthTitle->frame().maxY() + 4, columnWidth, 18));
  content_->addSubview(length);
  auto chargeTitle = label(12, "5A5A5A");
  chargeTitle->setText(LangUtil::langForKey("consumption"));
  chargeTitle->setFrame(ui::Rect(ring->frame().maxX() + 43, ringY + 8, columnWidth, 16));
  content_->addSubview(chargeTitle);
  // Must run before the evaluation line is placed, since that reads the frame of unpaid_.
  layoutFees(*content_, chargeTitle->frame().x(), chargeTitle->frame().maxY() + 4, columnWidth);

  // The evaluation line and the stars.
  double y = ring->frame().maxY() + 40;
  // Keeps the question clear of the fee column. With the present sizes the column ends at most 78
  // below the ring's top, and the question starts at 102, so the ring decides; larger fee labels
  // would shift the question down.
  if (unpaid_) y = std::max(y, unpaid_->frame().maxY() + 10);
  auto ask = label(13, "5A5A5A");
  ask->setTextAlignment(ui::TextAlignment::Center);
  ask->setText(LangUtil::fill(LangUtil::langForKey("df", kLessonTable), {model->nickname}));
  ask->setFrame(ui::Rect(10, y, w - 20, 18));
  content_->addSubview(ask);
  // 170 is the width of the row: five stars of 30 with four gaps of 5, hence the step of 35.
  const double starsX = (w - 170) / 2;
  stars_.clear();
  for (int i = 0; i < 5; ++i) {
    auto star = ui::Button::buttonWithType(ui::ButtonType::Custom);
    star->setFrame(ui::Rect(starsX + i * 35, ask->frame().maxY() + 12, 30, 30));
    star->setImage(ui::Image::imageNamed("evaluate"), ui::kControlStateNormal);
    // The tag is the star's index from 0, which btnstart turns into a rating from 1 to 5.
    star->setTag(i);
    star->addTarget(
        this,
        [weak](ui::Control& sender) {
          auto page = weak.lock();
          auto button = dynamic_cast<ui::Button*>(&sender);
          if (page && button) page->btnstart(*button);
        },
        ui::kControlEventTouchUpInside);
    content_->addSubview(star);
    stars_.push_back(star);
  }
  y = stars_.back()->frame().maxY();

  // The teacher's tags as buttons, in rows.
  const ui::Font tagFont = ui::Font::systemFontOfSize(14);
  double x = 17;
  double rowY = y + 14;
  tagButtons_.clear();
  for (size_t i = 0; i < tiparray_.size(); ++i) {
    // Empty names get no button, but the others keep their index in the list as tag.
    if (tiparray_[i].empty()) continue;
    const double bw = textWidth(tiparray_[i], 14) + 20;
    // At a width of 320 a row ends at 306. Tags 100 wide start at 17 and 127; the third would end
    // at 337 and moves down. The test for x above 17 keeps a tag wider than the whole row from
    // leaving an empty row before it.
    if (x + bw > w - 14 && x > 17) {
      x = 17;
      rowY += tagFont.lineHeight() + 15;
    }
    auto tag = ui::Button::buttonWithType(ui::ButtonType::Custom);
    tag->setFrame(ui::Rect(x, rowY, bw, 17.5));
    tag->setTitle(tiparray_[i], ui::kControlStateNormal);
    tag->setTitleColor(hex("9F9F9F"), ui::kControlStateNormal);
    tag->titleLabel()->setFont(tagFont);
    tag->layer().setBorderWidth(0.5);
    tag->layer().setBorderColor(hex("9F9F9F"));
    tag->layer().setCornerRadius(8.75);
    tag->setTag(static_cast<int>(i));
    tag->addTarget(
        this,
        [weak](ui::Control& sender) {
          auto page = weak.lock();
          auto button = dynamic_cast<ui::Button*>(&sender);
          if (page && button) page->tipbtn(*button);
        },
        ui::kControlEventTouchUpInside);
    content_->addSubview(tag);
    tagButtons_.push_back(tag);
    x += bw + 10;
  }
  // Without tags the editor follows 14 below the stars; otherwise it goes 18 below the last row.
  y = tagButtons_.empty() ? y + 14 : tagButtons_.back()->frame().maxY() + 18;

  // The tag editor.
  editor_ = std::make_shared<JHTagEditView>(ui::Rect(25.5, y, w - 51, 111.5));
  editor_->setTagFontSize(15);
  editor_->setTagXSpan(10);
  editor_->setBackColor(ui::Color::clearColor());
  editor_->setTagBackColor(ui::Color::clearColor());
  editor_->setBorderColor(hex("cbcbcb"));
  editor_->setTagBorderColor(hex("cbcbcb"));
  editor_->setTextColor(hex("cbcbcb"));
  // The same limit is tested in tipbtn before a suggested tag is added, so that the user gets a
  // message there.
  editor_->setMaxTags(kFinishMaxTags);
  editor_->layer().setCornerRadius(2.5);
  // Set before begin, so the forwarder is in place for the first change of the tags.
  editor_->setDelegate(std::make_shared<TagForwarder>(weak));
  content_->addSubview(editor_);
  editor_->begin();

  // "later on" and "submit".
  auto makeButton = [&](int tag, const std::string& title, double bx) {
    auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
    b->setFrame(ui::Rect(bx, editor_->frame().maxY() + 10, 100, 28));
    b->setTitle(title, ui::kControlStateNormal);
    b->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
    b->layer().setCornerRadius(2);
    b->setTag(tag);
    b->addTarget(
        this,
        [weak](ui::Control& sender) {
          auto page = weak.lock();
          auto button = dynamic_cast<ui::Button*>(&sender);
          if (page && button) page->btncom(*button);
        },
        ui::kControlEventTouchUpInside);
    content_->addSubview(b);
    return b;
  };
  later_ = makeButton(kFinishLaterTag, LangUtil::langForKey("later on"), 47.5);
  later_->setBackgroundColor(ui::Color::clearColor());
  later_->setTitleColor(hex("9F9F9F"), ui::kControlStateNormal);
  later_->layer().setBorderWidth(0.5);
  later_->layer().setBorderColor(hex("CDCDCD"));
  // Mirrors the left button: both lie 22 inside the editor's edges. At 320 wide the editor spans
  // 25.5 to 294.5, so this button starts at 172.5 and the left one ends at 147.5.
  submit_ = makeButton(kFinishSubmitTag, LangUtil::langForKey("submit"), editor_->frame().maxX() - 22 - 100);
  submit_->setBackgroundColor(hex("F2AD2E"));
  submit_->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);

  const double bottom = submit_->frame().maxY();
  // Never shorter than the page, so the white ground fills the screen when the content is short.
  content_->setFrame(ui::Rect(0, 0, w, std::max(bounds.height(), bottom + 40)));
  scroll_->setContentSize(ui::Size{w, bottom + 80});
  // The content goes into the scroll view only if it needs scrolling. With a page 568 high and the
  // buttons ending at 500, 580 is too much and it scrolls; ending at 480 it fits and lies directly
  // on the page, over the empty scroll view.
  if (bottom + 80 > bounds.height()) {
    scroll_->addSubview(content_);
    auto forwarder = std::make_shared<ScrollForwarder>(view());
    scroll_->setDelegate(forwarder);
    // The page keeps its own reference to the forwarder for as long as it lives.
    scrollDelegate_ = forwarder;
  } else {
    view()->addSubview(content_);
  }
  // The content fills the page from its top, under the translucent bar:
  // the bar's own background goes over it at once, so that the bar looks
  // as on every other page while the page slides in and when the profile
  // came after it appeared, not only from its appearance on.
  if (auto back = getNavBackgroudView(); back && back->superview() == view().get()) {
    view()->bringSubviewToFront(back.get());
  }
}

// Stacks up to three amounts downwards: the charge, the amount paid if the charge is struck, and
// the debt if there is one. With a total of 1000, 600 paid and 0 owed it shows 1000 struck through
// and 600 below; with 400 owed it shows 600 plain and the debt of 400.
void AVPairfinshViewController::layoutFees(plat::ui::View& content, double x, double y, double width) {
  using namespace avpairfinsh;
  charge_ = label(14, "5A5A5A");
  const bool struck = strikesPrice(total_price_, payment_, unpay_);
  charge_->setText(MoneyUtil::getUnit(fen(struck ? total_price_ : payment_)));
  // Fitted to the text, because the strike line takes the same width and should cross just the
  // figure. The extra 1 keeps rounding from cutting off the last character.
  const double chargeWidth = std::min(width, textWidth(charge_->text(), 14) + 1);
  charge_->setFrame(ui::Rect(x, y, chargeWidth, 18));
  content.addSubview(charge_);
  double last = charge_->frame().maxY();
  strike_.reset();
  discount_.reset();
  // Stays null without a debt, which is how inituiwith knows there is no such line to keep clear
  // of.
  unpaid_.reset();
  if (struck) {
    strike_ = std::make_shared<ui::View>(ui::Rect(x, y + 8.5, chargeWidth, 1));
    strike_->setBackgroundColor(hex("FF0000"));
    content.addSubview(strike_);
    discount_ = label(10, "FF0000");
    discount_->setText(MoneyUtil::getUnit(fen(payment_)));
    discount_->setFrame(ui::Rect(x, last + 2, width, 13));
    content.addSubview(discount_);
    last = discount_->frame().maxY();
  }
  if (fen(unpay_) > 0) {
    unpaid_ = label(12, "FF0000");
    unpaid_->setText(LangUtil::fill(LangUtil::langForKey("QF", kLessonTable), {MoneyUtil::getUnit(fen(unpay_))}));
    // The gap is 2 below the small discount line but 6 below the larger charge line.
    unpaid_->setFrame(ui::Rect(x, last + (struck ? 2 : 6), width, 15));
    content.addSubview(unpaid_);
  }
}

// The rating is the tag plus one: a touch on the star tagged 2 stores "3" and fills stars 0 to 2.
// All five are set again each time, so a lower choice also empties the higher ones.
void AVPairfinshViewController::btnstart(plat::ui::Button& star) {
  const int chosen = star.tag();
  strstart_ = std::to_string(chosen + 1);
  for (const auto& s : stars_) {
    s->setImage(plat::ui::Image::imageNamed(s->tag() <= chosen ? "evaluate2" : "evaluate"),
                plat::ui::kControlStateNormal);
  }
}

void AVPairfinshViewController::tipbtn(plat::ui::Button& tag) {
  if (!editor_) return;
  // True once the editor holds kFinishMaxTags tags or more; the touch then only brings a message.
  if (editor_->getTags().size() > static_cast<size_t>(kFinishMaxTags - 1)) {
    plat::ui::Toast::tip(LangUtil::langForKey("caninput", avpairfinsh::kLessonTable));
    return;
  }
  // The button's title is the tag's text, so the title set in inituiwith must stay the bare name.
  editor_->settag(tag.titleForState(plat::ui::kControlStateNormal).value_or(""));
}

void AVPairfinshViewController::tagsReachLimit(int64_t) {
  if (!editor_) return;
  // Reads the whole list again instead of using the count, so removals are covered as well as
  // additions. Tags "a" and "b" give "a,b".
  const auto tags = editor_->getTags();
  std::string joined;
  for (const auto& t : tags) joined += (joined.empty() ? "" : ",") + t;
  tagtext_ = joined;
}

void AVPairfinshViewController::btncom(plat::ui::Button& button) {
  // Everything but the submit tag means later, and leaves without sending anything.
  if (button.tag() != kFinishSubmitTag) {
    leave(false);
    return;
  }
  if (isteacher_) {
    dismissViewControllerAnimated(true);
    return;
  }
  // Stars are required but tags are not: the test stops only a rating without a star, and the
  // button stays usable.
  if (strstart_ == "0") {
    plat::ui::Toast::tip(LangUtil::langForKey("nostart", avpairfinsh::kLessonTable));
    return;
  }
  // A fallback for when the delegate has recorded no tags; the editor is then asked for its own
  // text.
  if (tagtext_.empty() && editor_) tagtext_ = editor_->getstring();
  // Blocks a second post while the first is under way. Both failure paths below switch the button
  // on again; the accepted path does not, because the page leaves.
  if (submit_) submit_->setUserInteractionEnabled(false);
  const LoginUserModel login = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params["single_record_id"] = strroomcode_;
  params["tagStr"] = tagtext_;
  params["star"] = strstart_;
  params["login_token"] = login.login_token;
  params["login_uid"] = login.login_uid;
  auto weak = weakSelf();
  // The callbacks hold the page weakly, so an answer that comes after the page has gone is dropped
  // without a toast.
  UserMgr::sharedInstance().postApiName(
      kEvaluateSubmitApi, &params, false,
      [weak](const Json::Value& answer) {
        auto page = weak.lock();
        if (!page) return;
        if (BaseMgr::isAccepted(answer)) {
          plat::ConsoleLog::log("report succece");
          plat::ui::Toast::tip(LangUtil::langForKey("commonsuc", avpairfinsh::kLessonTable));
          // Runs before the page leaves, so the one who set it hears of the rating while the page
          // is still in place. It may be empty.
          if (page->voidblock_) page->voidblock_();
          page->leave(true);
          return;
        }
        if (page->submit_) page->submit_->setUserInteractionEnabled(true);
        const std::string msg = BaseMgr::messageOf(answer);
        if (!msg.empty()) plat::ui::Toast::tip(msg);
      },
      [weak](const std::string& msg) {
        auto page = weak.lock();
        if (!page) return;
        plat::ui::Toast::tip(msg);
        if (page->submit_) page->submit_->setUserInteractionEnabled(true);
      });
}

void AVPairfinshViewController::leave(bool) {
  // With no entry style the page was pushed on an ordinary stack and only it is popped. The busy
  // flag and the exit notification are left alone then.
  if (!entryStyle_) {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
    return;
  }
  // The page sits on the lesson's own presented stack: all of it goes.
  plat::ui::ViewController* stack = navigationController();
  // Without a navigation controller the page dismisses itself.
  if (!stack) stack = this;
  // The flag falls only when the dismissal is complete, so AVPairUtil refuses new calls until the
  // stack is gone. It is cleared before the notification, so observers already find the device
  // free. The block captures nothing and does not depend on the page being alive.
  stack->dismissViewControllerAnimated(true, [] {
    DeviceMgr::sharedInstance().setIsBusy(false);
    NotificationUtil::postNotification(kNotificationExitAVPairRoom);
  });
}

// Signing out leaves the page by the same way as the later button, so an unsent rating is dropped.
void AVPairfinshViewController::logout() { leave(false); }

void AVPairfinshViewController::keyboardWasChange(const plat::Notification& notification) {
  using namespace avpairfinsh;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  if (screen.height() == kShortScreenHeight) {
    if (scroll_) scroll_->setContentOffset(ui::Point{0, kShortScreenOffset});
    return;
  }
  const Json::Value& end = notification.userInfo[ui::kKeyboardFrameEndUserInfoKey];
  const double top = end["y"].asDouble();
  const ui::Rect f = view()->frame();
  // A keyboard whose end frame begins above the screen's lower edge is visible: on a screen 568
  // high a top of 315 counts as open, a top of 568 as closed. Closing puts the page back to the
  // top at full height.
  if (top < screen.height()) {
    view()->setFrame(ui::Rect(f.x(), f.y() - kKeyboardLift, f.width(), f.height()));
  } else {
    view()->setFrame(ui::Rect(f.x(), 0, f.width(), screen.height()));
  }
}

// Asks the server for the teacher's share path first and opens the share sheet from the answer.
// The nickname and the avatar are read when the answer comes, so a record loaded in the meantime
// is used.
void AVPairfinshViewController::right() {
  using namespace avpairfinsh;
  Json::Value params(Json::objectValue);
  params["uid"] = teacher_id_;
  auto weak = weakSelf();
  UserMgr::sharedInstance().queryApiName(
      kShareUserApi, &params, 0, kShareTag, false,
      [weak](const Json::Value& answer) {
        auto page = weak.lock();
        if (!page) return;
        if (!BaseMgr::isAccepted(answer)) {
          plat::ui::Toast::tip(BaseMgr::messageOf(answer));
          return;
        }
        // The content is a path relative to the resource address, which is put in front of it
        // below.
        const std::string path = plat::json::textForm(answer["content"]);
        const std::string nick = page->otherusermode_ ? page->otherusermode_->nickname : std::string();
        const std::string text = LangUtil::fill(LangUtil::langForKey("teacher to learn", kLessonTable),
                                                {nick, std::to_string(page->time_)});
        // The sheet is laid over the navigation controller's view, so it covers the bar as well;
        // without one it covers just the page.
        auto* nav = page->navigationController();
        shareView::sharedInstance()->showsharealvwithimage(
            page->avatar_ ? page->avatar_->image() : nullptr, text, AppServerMgr::sharedInstance().getResUrl() + path,
            nick, true, nav ? nav->view() : page->view());
      },
      [](const std::string&) {});
}
