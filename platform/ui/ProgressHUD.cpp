#include "platform/ui/ProgressHUD.h"

#include <algorithm>

#include "platform/MainLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

namespace plat::ui {

namespace {
constexpr double kBarWidth = 120;
constexpr double kProgressBarHeight = 4;
constexpr double kMaxTextWidthShare = 0.8;
constexpr double kRowGap = 8;

std::vector<std::shared_ptr<ProgressHUD>>& shownHUDs() {
  static std::vector<std::shared_ptr<ProgressHUD>> huds;
  return huds;
}
}  // namespace

ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::clearColor());
  setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
  bezel_ = std::make_shared<View>();
  bezel_->setBackgroundColor(Color::rgba(0, 0, 0, 0.8));
  bezel_->layer().setCornerRadius(10);
  addSubview(bezel_);
  spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
  bezel_->addSubview(spinner_);
  barTrack_ = std::make_shared<View>();
  barTrack_->setBackgroundColor(Color::white(1, 0.3));
  bezel_->addSubview(barTrack_);
  barFill_ = std::make_shared<View>();
  barFill_->setBackgroundColor(Color::whiteColor());
  barTrack_->addSubview(barFill_);
  label_ = std::make_shared<Label>();
  label_->setFont(Font::boldSystemFontOfSize(16));
  label_->setTextColor(Color::whiteColor());
  label_->setTextAlignment(TextAlignment::Center);
  label_->setNumberOfLines(0);
  bezel_->addSubview(label_);
  details_ = std::make_shared<Label>();
  details_->setFont(Font::boldSystemFontOfSize(12));
  details_->setTextColor(Color::whiteColor());
  details_->setTextAlignment(TextAlignment::Center);
  details_->setNumberOfLines(0);
  bezel_->addSubview(details_);
  updateMode();
}

ProgressHUD::~ProgressHUD() {
  if (pendingHide_) MainLoop::main().cancel(pendingHide_);
}

std::shared_ptr<ProgressHUD> ProgressHUD::show(bool animated, std::string text) {
  auto hud = std::make_shared<ProgressHUD>();
  hud->setLabelText(text);
  hud->showIn(Application::sharedApplication().keyWindow(), animated);
  return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View* view, bool animated) {
  auto hud = std::make_shared<ProgressHUD>();
  hud->showIn(view, animated);
  return hud;
}

bool ProgressHUD::hideHUDForView(View* view, bool animated) {
  auto& huds = shownHUDs();
  for (auto it = huds.rbegin(); it != huds.rend(); ++it) {
    if ((*it)->superview() == view) {
      auto hud = *it;
      hud->hide(animated);
      return true;
    }
  }
  return false;
}

void ProgressHUD::showIn(View* view, bool animated) {
  animated_ = animated;
  visible_ = true;
  auto self = std::static_pointer_cast<ProgressHUD>(shared());
  shownHUDs().push_back(self);
  if (view) {
    setFrame(view->bounds());
    view->addSubview(self);
  }
  spinner_->startAnimating();
  updateMode();
}

void ProgressHUD::setMode(ProgressHUDMode mode) {
  mode_ = mode;
  updateMode();
}

void ProgressHUD::setLabelText(const std::string& text) {
  labelText_ = text;
  label_->setText(text);
  setNeedsLayout();
}

void ProgressHUD::setDetailsLabelText(const std::string& text) {
  detailsText_ = text;
  details_->setText(text);
  setNeedsLayout();
}

void ProgressHUD::setProgress(double p) {
  progress_ = std::clamp(p, 0.0, 1.0);
  setNeedsLayout();
}

void ProgressHUD::setCustomView(std::shared_ptr<View> v) {
  if (custom_) custom_->removeFromSuperview();
  custom_ = std::move(v);
  if (custom_) bezel_->addSubview(custom_);
  updateMode();
}

void ProgressHUD::updateMode() {
  spinner_->setHidden(mode_ != ProgressHUDMode::Indeterminate);
  barTrack_->setHidden(mode_ != ProgressHUDMode::DeterminateHorizontalBar && mode_ != ProgressHUDMode::Determinate &&
                       mode_ != ProgressHUDMode::AnnularDeterminate);
  if (custom_) custom_->setHidden(mode_ != ProgressHUDMode::CustomView);
  setNeedsLayout();
}

void ProgressHUD::hide(bool animated) {
  if (!visible_) return;
  visible_ = false;
  if (pendingHide_) MainLoop::main().cancel(pendingHide_);
  pendingHide_ = 0;
  auto self = std::static_pointer_cast<ProgressHUD>(shared());
  auto& huds = shownHUDs();
  huds.erase(std::remove(huds.begin(), huds.end(), self), huds.end());
  auto done = [self] {
    self->removeFromSuperview();
    self->spinner_->stopAnimating();
    if (auto completion = self->completion_) completion();
  };
  if (animated && superview()) {
    View::animateWithDuration(kProgressHUDFadeSeconds, [self] { self->setAlpha(0); }, [done](bool) { done(); });
  } else {
    done();
  }
}

void ProgressHUD::hide(bool animated, double delay) {
  if (!visible_) return;
  if (pendingHide_) MainLoop::main().cancel(pendingHide_);
  std::weak_ptr<Responder> weak = weak_from_this();
  pendingHide_ = MainLoop::main().postDelayed(seconds(delay), [weak, animated] {
    if (auto self = weak.lock()) {
      auto* hud = static_cast<ProgressHUD*>(self.get());
      hud->pendingHide_ = 0;
      hud->hide(animated);
    }
  });
}

View* ProgressHUD::hitTest(Point point) {
  // Without user interaction the overlay lets touches through to the views
  // below it.
  if (!isUserInteractionEnabled()) return nullptr;
  return View::hitTest(point);
}

void ProgressHUD::layoutSubviews() {
  const Rect b = bounds();
  const double maxWidth = std::max(0.0, b.width() * kMaxTextWidthShare - 2 * margin_);
  double width = 0, height = 0;
  std::vector<std::pair<View*, Size>> rows;
  auto add = [&](View* v, Size s) {
    rows.emplace_back(v, s);
    width = std::max(width, s.width);
    height += (height > 0 ? kRowGap : 0) + s.height;
  };
  if (!spinner_->isHidden()) add(spinner_.get(), spinner_->sizeThatFits(b.size));
  if (!barTrack_->isHidden()) add(barTrack_.get(), {kBarWidth, kProgressBarHeight});
  if (custom_ && !custom_->isHidden()) add(custom_.get(), custom_->frame().size);
  for (auto* l : {label_.get(), details_.get()}) {
    l->setHidden(l->text().empty());
    if (!l->text().empty()) add(l, l->sizeThatFits({maxWidth, 1e6}));
  }
  const double bezelW = width + 2 * margin_, bezelH = height + 2 * margin_;
  bezel_->setFrame({{(b.width() - bezelW) / 2, (b.height() - bezelH) / 2}, {bezelW, bezelH}});
  double y = margin_;
  for (auto& [v, s] : rows) {
    v->setFrame({{(bezelW - s.width) / 2, y}, s});
    y += s.height + kRowGap;
  }
  barFill_->setFrame({{0, 0}, {kBarWidth * progress_, kProgressBarHeight}});
}

std::string ProgressHUD::dumpDetails() const {
  return "mode=" + std::to_string(static_cast<int>(mode_)) + " label=\"" + labelText_ + "\"";
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::visibleHUDs() { return shownHUDs(); }

void ProgressHUD::resetForTesting() {
  auto huds = shownHUDs();
  for (auto& hud : huds) hud->hide(false);
  shownHUDs().clear();
}

}  // namespace plat::ui
