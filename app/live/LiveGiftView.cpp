/*
 * Plays queued gift tasks one at a time as a banner with a combo count. A repeating timer drives
 * it: a tick that finds a task rebuilds the banner if the sender-and-gift key has changed and then
 * redraws the count, while a tick on an empty queue only checks whether the box has been idle long
 * enough to clear. The task on show, its key, the count and the time of the last gift are shared
 * by these steps and have to change together, because the next tick is judged against them. The
 * banner and the number are separate subviews found again by tag, so the number can be replaced
 * without touching the banner.
 */
#include "app/live/LiveGiftView.h"

#include <algorithm>
#include <cmath>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/core/LangUtil.h"
#include "app/core/StringUtil.h"
#include "app/ui/ImageUtil.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"

namespace livegiftview {
constexpr const char* kUidKey = "uid";
constexpr const char* kGidKey = "gid";
constexpr const char* kNumKey = "num";
constexpr double kContentWidth = 280;
constexpr double kContentHeight = 45;
constexpr double kNameGap = 8;
constexpr double kNameTop = 6;
constexpr double kNameWidth = 150;
constexpr double kGiftTextWidth = 200;
constexpr double kGiftTextMinWidth = 75;
constexpr double kTextFont = 14;
constexpr double kApplauseTop = 10;
// The pop-in has two stages of this length: from 0.1 of the full size up to 1.1, then back down to
// the full size.
constexpr double kPopSeconds = 0.2;
constexpr double kPopStart = 0.1;
constexpr double kPopOver = 1.1;
constexpr double kNumberBoxWidth = 100;
constexpr double kNumberBoxHeight = 50;
// Measured inward from the banner's right edge: a banner 240 wide puts the number box at x = 175.
constexpr double kNumberFromRight = 65;
constexpr double kXFont = 20;
constexpr double kNumberFont = 38;
constexpr double kNumberExtra = 20;
constexpr double kNumberGrow = 4;
constexpr double kSpringSeconds = 0.5;
constexpr double kSpringDamping = 0.5;
constexpr double kSpringVelocity = 0.5;
constexpr long long kTeacherType = 2;
constexpr const char* kNumberColour = "FFE404";
constexpr const char* kNumberFillColour = "e9116d";
constexpr double kNumberShadow = 4.5;
constexpr double kNumberOutline = 3;

// Keeps the centre fixed, so a view animated between two factors grows in place. A 240 by 55
// rectangle at the origin with factor 0.1 becomes 24 by 5.5 at (108, 24.75).
plat::ui::Rect scaledAround(const plat::ui::Rect& r, double factor) {
  const double w = r.width() * factor;
  const double h = r.height() * factor;
  return plat::ui::Rect(r.midX() - w / 2, r.midY() - h / 2, w, h);
}

// Any fraction of a second is dropped. A gift taken when the clock reads 100.9 is stored as 100,
// so a limit of 5 s is passed just after 105.
int32_t nowWholeSeconds() { return static_cast<int32_t>(plat::Clock::current().unixSeconds()); }

// The gift text of the banner: the chat line's wording without its sender.
std::string giftText() {
  std::string text = LangUtil::fill(LangUtil::langForKey("tesk_live_gift_hand", "demvo"), {""});
  // Only leading spaces are cut. Text made of nothing but spaces has to be caught separately,
  // because substr at npos would throw std::out_of_range.
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}
}  // namespace livegiftview

// ---- GiftNumLabel ----

GiftNumLabel::GiftNumLabel(const plat::ui::Rect& frame) : Label(frame) {
  setShadowOffset({livegiftview::kNumberShadow, livegiftview::kNumberShadow});
  setTextColor(StringUtil::colorWithHexString(livegiftview::kNumberColour));
}

// Draws the text twice through the base label, the stroke first and the fill on top, so that the
// fill covers the part of the outline lying inside the digits. In the opposite order the 3-point
// line would eat into them.
void GiftNumLabel::drawTextInRect(plat::ui::GraphicsContext& context, const plat::ui::Rect& rect) {
  const plat::ui::Size shadow = shadowOffset();
  context.saveState();
  context.setLineWidth(livegiftview::kNumberOutline);
  // Round joins keep the thick outline from forming spikes at the sharp corners of the digits.
  context.setLineJoin(plat::ui::LineJoin::Round);
  context.setTextDrawingMode(plat::ui::TextDrawingMode::Stroke);
  Label::drawTextInRect(context, rect);
  context.setTextDrawingMode(plat::ui::TextDrawingMode::Fill);
  // The fill colour stays: later draws outline in it too.
  setTextColor(StringUtil::colorWithHexString(livegiftview::kNumberFillColour));
  setShadowOffset({livegiftview::kNumberShadow, livegiftview::kNumberShadow});
  Label::drawTextInRect(context, rect);
  context.restoreState();
  // restoreState() brings back the context's line and mode settings only; the shadow offset
  // belongs to the label and has to be put back by hand.
  setShadowOffset(shadow);
}

// ---- LiveGiftView ----

LiveGiftView::LiveGiftView(const plat::ui::Rect& frame) : BaseView(frame) {
  // The box sits at the origin because a subview's frame is in its parent's coordinates; only the
  // size is taken from the given frame.
  giftBox_ = plat::ui::make<plat::ui::View>(plat::ui::Rect(0, 0, frame.width(), frame.height()));
  addSubview(giftBox_);
  timerTask_ = plat::Timer(plat::seconds(kTickSeconds), true, [this] { handlerTask(); });
}

// The timer's callback holds a bare this, so the timer has to be stopped before the view is gone.
LiveGiftView::~LiveGiftView() { timerTask_.invalidate(); }

// Only "uid" is checked here, since the key, the profile lookup and getCurShowUid() all depend on
// it. The whole task is stored as it came, so "gid" or "num" may still be absent when it is taken
// out.
void LiveGiftView::addTask(const Json::Value& task) {
  const Json::Value* uid = task.isObject() ? plat::json::find(task, livegiftview::kUidKey) : nullptr;
  if (!uid || uid->isNull() || plat::json::textForm(*uid).empty()) return;
  task_.push_back(task);
}

// Stays set after the task has left the queue, until an idle tick resets it.
std::optional<std::string> LiveGiftView::getCurShowUid() const {
  if (!showingDic_) return std::nullopt;
  return plat::json::textForm((*showingDic_)[livegiftview::kUidKey]);
}

void LiveGiftView::handlerTask() {
  // The tick already runs on the main loop.
  doTask();
}

// With the key "7_3" queued three times and then "8_3" once, four ticks show 1, 2, 3 and 1: the
// change of key clears the box, which sets the count to 0 before the increment. A tick that took a
// task returns without looking at the idle time.
void LiveGiftView::doTask() {
  if (!task_.empty()) {
    const Json::Value head = task_.front();
    const std::string key = plat::text::format("%s_%s", plat::json::textForm(head[livegiftview::kUidKey]).c_str(),
                                               plat::json::textForm(head[livegiftview::kGidKey]).c_str());
    // Has to be set before showGift(), which reads the sender from it.
    showingDic_ = head;
    // After an idle clear there is no key, so the same sender and gift start a new banner at 1.
    // For a repeated key the time is renewed here, otherwise showGift() does it.
    if (gift_key_ && *gift_key_ == key) {
      lastShowTine_ = livegiftview::nowWholeSeconds();
    } else {
      showGift();
    }
    task_.pop_front();
    gift_key_ = key;
    ++showingNum_;
    showNumAnima();
    return;
  }
  // Zero means that no gift has been shown yet. The stored time is left as it is, so later empty
  // ticks run the same clear again on a box that is already empty.
  if (lastShowTine_ != 0 && plat::Clock::current().unixSeconds() - lastShowTine_ > kIdleSeconds) {
    clearGiftBox();
    showingDic_.reset();
    gift_key_.reset();
  }
}

void LiveGiftView::showGift() {
  namespace ui = plat::ui;
  // Clearing also hides the box and zeroes the count, so the two setHidden(false) calls have to
  // come after it.
  clearGiftBox();
  giftBox_->setHidden(false);
  setHidden(false);
  const std::string uid = plat::json::textForm((*showingDic_)[livegiftview::kUidKey]);
  const std::string num = plat::json::textForm((*showingDic_)[livegiftview::kNumKey]);
  ui::View::Ptr content = getGiftContentViewWithUid(uid, num);
  if (content) {
    content->setClipsToBounds(true);
    // Widens the content from its fitted width to the whole view; its dark background keeps the
    // fitted width. showNumAnima() places the number from this wider frame.
    content->setFrame(ui::Rect(0, 0, bounds().width(), bounds().height()));
    giftBox_->addSubview(content);
    // The pop-in runs on a picture of the banner: never of an empty view.
    auto snapshot = ui::make<ui::ImageView>(ImageUtil::createImageFromView(*content));
    const ui::Rect target = content->frame();
    snapshot->setFrame(livegiftview::scaledAround(target, livegiftview::kPopStart));
    giftBox_->addSubview(snapshot);
    // Hidden only after the picture has been taken. It stays in the box, so the tag lookup for the
    // number's position still finds it while the picture is moving.
    content->setHidden(true);
    // Another gift may clear the box while the animation runs, so the completions hold both views
    // weakly and skip those that are gone.
    std::weak_ptr<ui::View> weakContent = content;
    std::weak_ptr<ui::ImageView> weakSnapshot = snapshot;
    ui::View::animateWithDuration(
        livegiftview::kPopSeconds,
        [snapshot, target] { snapshot->setFrame(livegiftview::scaledAround(target, livegiftview::kPopOver)); },
        [weakContent, weakSnapshot, target](bool) {
          auto pop = weakSnapshot.lock();
          if (!pop) return;
          // The second stage starts from the completion of the first, and only its own completion
          // swaps the picture for the real banner.
          ui::View::animateWithDuration(
              livegiftview::kPopSeconds, [pop, target] { pop->setFrame(target); },
              [weakContent, weakSnapshot](bool) {
                auto shown = weakContent.lock();
                auto picture = weakSnapshot.lock();
                if (shown) shown->setHidden(false);
                if (picture) picture->setHidden(true);
              });
        });
  }
  // Set even when no banner could be built, so that a count standing alone is also hidden after
  // the idle time.
  lastShowTine_ = livegiftview::nowWholeSeconds();
}

void LiveGiftView::showNumAnima() {
  namespace ui = plat::ui;
  namespace lg = livegiftview;
  // The old number is removed and a new one built for each count, so each spring starts from a
  // fresh view.
  if (ui::View* old = giftBox_->viewWithTag(kNumberTag)) old->removeFromSuperview();
  // Without a cached profile there is no content view, and the number goes to the box's top left
  // corner.
  ui::View* content = giftBox_->viewWithTag(kContentTag);
  const double left = content ? content->frame().maxX() - lg::kNumberFromRight : 0;
  const double top = content ? content->frame().y() : 0;
  auto box = ui::make<ui::View>(ui::Rect(left, top, lg::kNumberBoxWidth, lg::kNumberBoxHeight));
  box->setTag(kNumberTag);
  auto x = ui::make<GiftNumLabel>(ui::Rect(0, 21, 20, 20));
  x->setText("X");
  x->setFont(ui::Font::systemFontOfSize(lg::kXFont));
  box->addSubview(x);
  auto number = ui::make<GiftNumLabel>(ui::Rect(x->frame().maxX(), 6, 50, 38));
  number->setFont(ui::Font::systemFontOfSize(lg::kNumberFont));
  number->setText(plat::text::format("%d", showingNum_));
  box->addSubview(number);
  // The very large limit lets the label report its natural width. The 20 points added below equal
  // the width of the "X" label in front of it.
  const double textWidth = number->sizeThatFits(ui::Size{1e6, 1e6}).width;
  ui::Rect frame = box->frame();
  frame.size.width = textWidth + lg::kNumberExtra;
  box->setFrame(frame);
  giftBox_->addSubview(box);
  // The frame is settled before the transform is applied, so the width above is set at normal
  // scale. The box then springs from 4 times its size down to 1.
  box->setTransform(ui::AffineTransform::makeScale(lg::kNumberGrow, lg::kNumberGrow));
  ui::View::animateWithDuration(lg::kSpringSeconds, 0, lg::kSpringDamping, lg::kSpringVelocity,
                                ui::kAnimationOptionNone,
                                [box] { box->setTransform(ui::AffineTransform::makeScale(1, 1)); });
}

void LiveGiftView::clearGiftBox() {
  // A copy of the list, because removing a view changes the box's own list during the loop. The
  // key and the task on show are left to the callers.
  const auto views = giftBox_->subviews();
  for (const auto& view : views) view->removeFromSuperview();
  showingNum_ = 0;
  giftBox_->setHidden(true);
}

// Lays the banner out from left to right, then derives the widths from the gift text. Returns null
// if the sender's profile is not cached, and the caller has to allow for that.
plat::ui::View::Ptr LiveGiftView::getGiftContentViewWithUid(const std::string& uid, const std::string& num) {
  namespace ui = plat::ui;
  namespace lg = livegiftview;
  (void)num;
  const auto user = UserMgr::sharedInstance().getUserInfoById(uid);
  if (!user) return nullptr;
  const double h = lg::kContentHeight;
  auto content = ui::make<ui::View>(ui::Rect(0, 0, lg::kContentWidth, h));
  content->setBackgroundColor(ui::Color::clearColor());
  content->setTag(kContentTag);

  auto background = ui::make<ui::View>(content->bounds());
  background->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5));
  background->layer().setCornerRadius(h / 2);
  background->setClipsToBounds(true);
  content->addSubview(background);

  auto avatar = ui::make<ui::ImageView>(ui::Rect(0, 0, h, h));
  avatar->layer().setCornerRadius(h / 2);
  avatar->setClipsToBounds(true);
  avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
  avatar->setImage(ui::Image::imageNamed("head"));
  plat::net::setImageWithURL(*avatar, UserUtil::getImageFullPathWithPath(user->avatar),
                             ui::Image::imageNamed("head"));
  content->addSubview(avatar);

  auto name = ui::make<ui::Label>(ui::Rect(h + lg::kNameGap, lg::kNameTop, lg::kNameWidth, 0));
  name->setText(user->nickname);
  name->setFont(ui::Font::systemFontOfSize(lg::kTextFont));
  name->setTextColor(ui::Color::fromBytes(242, 173, 46));
  name->sizeToFit();
  content->addSubview(name);

  auto gift = ui::make<ui::Label>(ui::Rect(avatar->frame().maxX() + 5, name->frame().maxY() + 1, lg::kGiftTextWidth, 0));
  gift->setText(lg::giftText());
  gift->setFont(ui::Font::systemFontOfSize(lg::kTextFont));
  gift->setTextColor(ui::Color::whiteColor());
  gift->setTag(kGiftTextTag);
  gift->sizeToFit();
  ui::Rect g = gift->frame();
  // The widened frame decides everything to its right. A text 60 wide starting at x = 50 is raised
  // to 75 and ends at 125, so the applause image starts at 130.
  g.size.width = std::max(g.width(), lg::kGiftTextMinWidth);
  gift->setFrame(g);
  content->addSubview(gift);

  auto applause = ui::make<ui::ImageView>(ui::Image::imageNamed("applause"));
  ui::Rect a = applause->frame();
  a.origin = {g.maxX() + 5, lg::kApplauseTop};
  applause->setFrame(a);
  content->addSubview(applause);

  ui::Rect n = name->frame();
  n.size.width = g.width();
  name->setFrame(n);
  // Leaves 15 points after the applause image, a third of the height, for the background's rounded
  // end.
  const double right = a.maxX() + h / 3;
  ui::Rect b = background->frame();
  b.size.width = right;
  background->setFrame(b);
  ui::Rect c = content->frame();
  c.size.width = right;
  content->setFrame(c);
  // The nickname ends 10 points before the gift text does, so a long one cannot reach the applause
  // image. With the gift text from 50 to 125 and the name starting at 53, it gets 62 points.
  n.size.width = g.maxX() - n.x() - 10;
  name->setFrame(n);

  if (plat::text::longLongValue(user->user_type) == lg::kTeacherType && user->vip_status == 1) {
    auto badge = ui::make<ui::ImageView>(ui::Image::imageNamed("home_v_27"));
    ui::Rect v = badge->frame();
    // Lines the badge up with the avatar's lower right corner. It is added to the content, since
    // the avatar clips its own subviews to a circle.
    v.origin = {avatar->frame().maxX() - v.width(), avatar->frame().maxY() - v.height()};
    badge->setFrame(v);
    content->addSubview(badge);
  }
  return content;
}

// The calls name the base Label's version outright, so a label with its own override, such as
// GiftNumLabel, is drawn plainly here and does not add its own outline.
void LiveGiftView::drawTextInRect(const plat::ui::Rect& rect, plat::ui::Label& lab,
                                  plat::ui::GraphicsContext& context) {
  const plat::ui::Color colour = lab.textColor();
  const plat::ui::Size shadow = lab.shadowOffset();
  context.saveState();
  context.setLineWidth(1);
  context.setLineJoin(plat::ui::LineJoin::Round);
  context.setTextDrawingMode(plat::ui::TextDrawingMode::Stroke);
  lab.setTextColor(plat::ui::Color::whiteColor());
  lab.plat::ui::Label::drawTextInRect(context, rect);
  context.setTextDrawingMode(plat::ui::TextDrawingMode::Fill);
  lab.setTextColor(colour);
  // The shadow is dropped for the fill pass only; the stroke before it is drawn with whatever
  // shadow the label has.
  lab.setShadowOffset({0, 0});
  lab.plat::ui::Label::drawTextInRect(context, rect);
  context.restoreState();
  lab.setTextColor(colour);
  lab.setShadowOffset(shadow);
}
