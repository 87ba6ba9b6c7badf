#include "app/ui/PercentView.h"

#include <cmath>

#include "platform/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TextLayout.h"

using plat::ui::Color;

namespace {
constexpr double kRadius = 18;
constexpr double kLineWidth = 4;
// One turn every 5/3 s, repeated without end (the clock cannot hold the
// end of 2^62 turns, which is how the phone spells "for ever").
constexpr double kTurnSeconds = 5.0 / 3.0;

std::shared_ptr<plat::ui::ShapeLayer> ring(double endAngle, const Color& colour) {
  auto layer = std::make_shared<plat::ui::ShapeLayer>();
  layer->setFrame({{0, 0}, {PercentView::kSide, PercentView::kSide}});
  layer->setPath(plat::ui::BezierPath::pathWithArcCenter({PercentView::kSide / 2, PercentView::kSide / 2}, kRadius, 0,
                                                         endAngle, true));
  layer->setLineWidth(kLineWidth);
  layer->setLineCap(plat::ui::LineCap::Round);
  layer->setFillColor(std::nullopt);
  layer->setStrokeColor(colour);
  return layer;
}
}  // namespace

PercentView::PercentView(const plat::ui::Rect& frame)
    : plat::ui::View(plat::ui::Rect{frame.origin, {kSide, kSide}}) {
  setBackgroundColor(Color::clearColor());
  layer().setCornerRadius(kSide / 2);
  layer().addSublayer(ring(2 * M_PI, Color::white(1, 0.3)));
  spinLayer_ = ring(M_PI, Color::white(0, 0.7));
  layer().addSublayer(spinLayer_);
}

PercentView::~PercentView() {
  if (foreground_.isValid()) plat::NotificationCenter::defaultCenter().removeObserver(foreground_);
}

std::shared_ptr<PercentView> PercentView::initWithFrame(const plat::ui::Rect& frame) {
  auto view = std::make_shared<PercentView>(frame);
  view->start();
  return view;
}

std::shared_ptr<PercentView> PercentView::initInView(const plat::ui::View& view) {
  const plat::ui::Size size = view.bounds().size;
  return initWithFrame({{(size.width - kSide) / 2, (size.height - kSide) / 2}, {kSide, kSide}});
}

void PercentView::start() {
  spinAnimation();
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  foreground_ = plat::NotificationCenter::defaultCenter().addObserverForName(
      plat::ui::kApplicationWillEnterForegroundNotification, {}, [weak](const plat::Notification&) {
        if (auto self = weak.lock()) static_cast<PercentView*>(self.get())->spinAnimation();
      });
}

void PercentView::spinAnimation() {
  if (!spinAnimation_) {
    spinAnimation_ = plat::ui::BasicAnimation::animationWithKeyPath(plat::ui::kKeyPathRotation);
    spinAnimation_->toValue = 2 * M_PI;
    spinAnimation_->duration = kTurnSeconds;
    spinAnimation_->repeatCount = HUGE_VALF;
    spinAnimation_->timing = plat::ui::TimingFunction::Linear;
  }
  std::weak_ptr<plat::ui::ShapeLayer> layer = spinLayer_;
  std::shared_ptr<plat::ui::BasicAnimation> animation = spinAnimation_;
  plat::postToMain([layer, animation] {
    if (auto l = layer.lock()) l->addAnimation(animation, kSpinAnimationKey);
  });
}

void PercentView::setPercent(int64_t percent) {
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  plat::postToMain([weak, percent] {
    if (auto self = weak.lock()) {
      auto* view = static_cast<PercentView*>(self.get());
      view->percent_ = percent;
      view->setNeedsDisplay();
    }
  });
}

std::string PercentView::percentText() const { return percent_ != 0 ? std::to_string(percent_) + "%" : ""; }

void PercentView::drawRect(plat::ui::GraphicsContext& context, const plat::ui::Rect&) {
  const std::string text = percentText();
  if (text.empty()) return;
  const plat::ui::Font font = plat::ui::Font::boldSystemFontOfSize(20);
  const plat::ui::Size size = plat::ui::measureText(text, font, bounds().size);
  context.drawTextAtPoint(text, {(bounds().size.width - size.width) / 2, (bounds().size.height - size.height) / 2},
                          font, Color::whiteColor());
}
