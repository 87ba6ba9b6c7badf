/*
 * Lays out the tool strip, turns its slider and buttons into notifications, and builds and folds a
 * column of image buttons. The strip posts through one helper that names the owning screen as
 * sender, so setController has to run before a notification can carry that screen or an incoming
 * "Wb_Color" can match it. Handlers that change what is shown ask for a redraw, and drawRect
 * paints the width preview and picks the eraser image. The column is independent of the strip:
 * setImgarry fills it, and getbtn and toggleAnima work on the buttons it made.
 */
#include "app/whiteboard/WBToolView.h"

#include <cmath>

#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/whiteboard/WBViewController.h"
#include "platform/ConsoleLog.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace wbtoolview {
constexpr const char* kAccent = "F2AD2E";
constexpr double kButtonSize = 22;
constexpr double kButtonBottom = 33;

// The highlighted state gets the same picture, so a press does not swap in another one.
void setBothImages(plat::ui::Button& button, const char* name) {
  plat::ui::Image::Ptr image = plat::ui::Image::imageNamed(name);
  button.setImage(image, plat::ui::kControlStateNormal);
  button.setImage(image, plat::ui::kControlStateHighlighted);
}
}  // namespace wbtoolview

WBToolView::WBToolView(const plat::ui::Rect& frame) : plat::ui::View(frame) {
  setupSlider();
  setupButtons();
  NotificationUtil::registerNotification(
      this,
      [this](const plat::Notification& n) {
        std::shared_ptr<WBViewController> owner = controller_.lock();
        // Several whiteboards can share the notification centre, so a colour chosen on another
        // screen must not end the eraser choice here. With no controller set, the notification is
        // ignored.
        if (!owner || n.object.get() != owner.get()) return;
        bSelectEraser_ = false;
        setNeedsDisplay();
      },
      "Wb_Color");
}

// The registered closure holds a bare this, so it must be gone before the strip is.
WBToolView::~WBToolView() { NotificationUtil::removeObserver(this); }

void WBToolView::setupSlider() {
  // Centred on (108, 22): x runs from 45 to 171 and y from 10 to 34, which leaves the left end
  // free for the width preview.
  sliderPencilWidth_ = plat::ui::make<plat::ui::Slider>(plat::ui::Rect{{108 - 63, 22 - 12}, {126, 24}});
  sliderPencilWidth_->setBackgroundColor(plat::ui::Color::clearColor());
  sliderPencilWidth_->setMinimumValue(4);
  sliderPencilWidth_->setMaximumValue(40);
  sliderPencilWidth_->setValue(4);
  sliderPencilWidth_->setMinimumTrackTintColor(
      ToolObject::colorWithHexString(std::string("#") + wbtoolview::kAccent).value_or(plat::ui::Color::orangeColor()));
  // Dragging updates the preview and pencilWidth_ only; the width is announced by the second
  // target, when the finger lifts inside the slider.
  sliderPencilWidth_->addTarget(
      this, [this](plat::ui::Control& c) { sliderValueChanging(static_cast<plat::ui::Slider&>(c)); },
      plat::ui::kControlEventValueChanged);
  sliderPencilWidth_->addTarget(
      this, [this](plat::ui::Control& c) { sliderValueChanged(static_cast<plat::ui::Slider&>(c)); },
      plat::ui::kControlEventTouchUpInside);
  addSubview(sliderPencilWidth_);
}

// Places the buttons from the right edge inwards, 45.5 points apart. With a width of 320 the clear
// button starts at x = 320 - 10 - 22 = 288 and y = 33 - 22 = 11. The flexible left margin keeps
// these distances from the right when the strip is resized.
void WBToolView::setupButtons() {
  const double width = bounds().size.width;
  auto make = [&](double rightEdge, const char* image, void (WBToolView::*action)()) {
    auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setFrame({{rightEdge - wbtoolview::kButtonSize, wbtoolview::kButtonBottom - wbtoolview::kButtonSize},
                      {wbtoolview::kButtonSize, wbtoolview::kButtonSize}});
    wbtoolview::setBothImages(*button, image);
    button->addTarget(
        this, [this, action](plat::ui::Control&) { (this->*action)(); }, plat::ui::kControlEventTouchUpInside);
    button->setAutoresizingMask(plat::ui::kAutoresizingFlexibleLeftMargin);
    addSubview(button);
    return button;
  };
  buttonClear_ = make(width - 10, "wb_button_clear", &WBToolView::doActionClear);
  buttonBack_ = make(width - 55.5, "wb_button_back", &WBToolView::doActionBack);
  buttonEraser_ = make(width - 101, "wb_button_eraser", &WBToolView::doActionEraser);
}

void WBToolView::post(const char* name, const Json::Value& info) {
  NotificationUtil::postNotification(name, plat::NotificationObject(controller_.lock()), info);
}

void WBToolView::sliderValueChanging(plat::ui::Slider& slider) {
  // The fraction is cut, not rounded: 12.9 gives 12. The preview in drawRect still uses the uncut
  // slider value.
  pencilWidth_ = static_cast<int>(std::trunc(slider.value()));
  plat::ConsoleLog::log(plat::text::format("New value=%f", static_cast<double>(slider.value())));
  setNeedsDisplay();
}

void WBToolView::sliderValueChanged(plat::ui::Slider& slider) {
  // Takes over the final value first, so the width sent is the one at release. It travels as
  // decimal text, such as "12".
  sliderValueChanging(slider);
  Json::Value info(Json::objectValue);
  info["pencilWidth"] = plat::text::format("%d", pencilWidth_);
  post("Wb_PencilWidth", info);
}

void WBToolView::doActionEraser() {
  // Stays set until the owning screen's "Wb_Color" arrives; the back and clear buttons leave it
  // alone.
  bSelectEraser_ = true;
  post("Wb_Eraser");
  setNeedsDisplay();
}

void WBToolView::doActionBack() { post("Wb_Back"); }
void WBToolView::doActionClear() { post("Wb_Clear"); }

void WBToolView::drawRect(plat::ui::GraphicsContext& context, const plat::ui::Rect&) {
  const double d = sliderPencilWidth_->value();
  context.setFillColor(plat::ui::Color::fromBytes(242, 173, 46));
  // The circle's diameter is the slider value, around the fixed centre (22.5, 22). A value of 10
  // fills the square from (17.5, 17) to (27.5, 27).
  context.fillEllipseInRect({{22.5 - d / 2, 22 - d / 2}, {d, d}});
  wbtoolview::setBothImages(*buttonEraser_, bSelectEraser_ ? "rubber2" : "wb_button_eraser");
}

// ---- The item list ----

itemlistview::itemlistview(const plat::ui::Rect& frame) : plat::ui::View(frame) {}

// Replaces the whole column. Old buttons leave the view first, so a value that is not a list
// simply empties it. An entry of another form still gets a button, without an image, so later
// entries keep their place numbers.
void itemlistview::setImgarry(const Json::Value& entries) {
  arry_ = entries;
  for (std::shared_ptr<plat::ui::Button>& b : btn_) {
    if (b) b->removeFromSuperview();
    b.reset();
  }
  if (!entries.isArray()) return;
  const double height = bounds().size.height;
  const int count = std::min<int>(static_cast<int>(entries.size()), kPlaces);
  for (int i = 0; i < count; ++i) {
    auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setTag(i);
    // Places stack upwards in steps of 57 points. In a 304-point column place 0 is at y = 254,
    // place 1 at 197 and place 4 at 26.
    button->setFrame({{0, height - 50 - 57.0 * i}, {42, 42}});
    const Json::Value& entry = entries[i];
    if (entry.isString()) {
      button->setImage(plat::ui::Image::imageNamed(entry.asString()), plat::ui::kControlStateNormal);
    } else if (entry.isArray() && entry.size() == 2 && entry[0].isString() && entry[1].isString()) {
      button->setImage(plat::ui::Image::imageNamed(entry[0].asString()), plat::ui::kControlStateNormal);
      button->setImage(plat::ui::Image::imageNamed(entry[1].asString()), plat::ui::kControlStateSelected);
    }
    // The closure is handed to this same button, so a shared pointer in it could keep the button
    // alive through itself.
    plat::ui::Button* raw = button.get();
    button->addTarget(
        this,
        [this, raw](plat::ui::Control&) {
          if (delegate_) delegate_->itemAction(*raw);
        },
        plat::ui::kControlEventTouchUpInside);
    btn_[i] = button;
    addSubview(button);
  }
}

plat::ui::Button* itemlistview::getbtn(int index) const {
  if (index < 0 || index >= kPlaces) return nullptr;
  return btn_[index].get();
}

// Place 0 is left out of the moving buttons, as it has to stay visible to unfold the rest. The
// closures share ownership of the moving buttons, so these outlive a setImgarry during the
// animation, while the toggle is held weakly and may vanish.
void itemlistview::toggleAnima(bool fold, plat::ui::Button& toggle) {
  toggle.setUserInteractionEnabled(false);
  const int count = arry_.isArray() ? std::min<int>(static_cast<int>(arry_.size()), kPlaces) : 0;
  std::vector<std::shared_ptr<plat::ui::Button>> moving;
  for (int i = 1; i < count; ++i) {
    if (btn_[i]) moving.push_back(btn_[i]);
  }
  std::weak_ptr<plat::ui::View> weakToggle = toggle.shared();
  if (fold) {
    plat::ui::View::animateWithDuration(
        0.5,
        [moving] {
          for (const auto& b : moving) {
            b->setTransform(plat::ui::AffineTransform::makeRotation(-M_PI));
            b->setAlpha(0);
          }
        },
        [moving, weakToggle](bool) {
          // Hiding waits for the end of the animation, otherwise the turn and fade would not be
          // seen.
          for (const auto& b : moving) b->setHidden(true);
          if (auto t = weakToggle.lock()) t->setUserInteractionEnabled(true);
        });
  } else {
    // The buttons must be visible but transparent before the animation starts, so that they fade
    // in. Those folded earlier still carry the half turn and rotate back; those hidden without an
    // animation only fade.
    for (const auto& b : moving) {
      b->setHidden(false);
      b->setAlpha(0);
    }
    plat::ui::View::animateWithDuration(
        0.5,
        [moving] {
          for (const auto& b : moving) {
            b->setTransform(plat::ui::AffineTransform::identity());
            b->setAlpha(1);
          }
        },
        [weakToggle](bool) {
          if (auto t = weakToggle.lock()) t->setUserInteractionEnabled(true);
        });
  }
}
