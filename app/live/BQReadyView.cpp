/*
 * Counts down over a dimmed screen and reports the end once. init() builds the subviews and then
 * starts a one-second timer whose block owns the view; each tick lowers count_ and rewrites the
 * button title. The tick that reaches 0 tells the delegate, runs the end block, stops the timer
 * and takes the view off its superview. Showing the view has no effect on the count.
 */
#include "app/live/BQReadyView.h"

#include <string>

#include "app/core/LangUtil.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {
namespace readyview {
constexpr const char* kCountdownImage = "countdown";
constexpr const char* kLineKey = "Classes begin at once";
constexpr const char* kLiveTable = "demvo";
constexpr double kDim = 0.5;
constexpr double kButtonHeight = 64;
constexpr double kTitleDrop = 10;
constexpr double kCountFont = 45;
constexpr double kLineFont = 14;
constexpr double kLineGap = 10;
constexpr double kLineHeight = 20;
// The line is wider than the box; it stays centred under the button.
constexpr double kLineWidth = 200;
}  // namespace readyview
}  // namespace

std::shared_ptr<BQReadyView> BQReadyView::init() {
  auto view = std::make_shared<BQReadyView>();
  // The subviews must exist before the timer starts, because each tick writes to countButton_.
  view->build();
  // The timer holds the view until the count ends.
  view->timer_ = plat::Timer(plat::seconds(1), true, [view] { view->handleMaxShowTimer(); });
  return view;
}

BQReadyView::BQReadyView() : BaseView(plat::ui::Screen::mainScreen().bounds()) {}

BQReadyView::~BQReadyView() { timer_.invalidate(); }

void BQReadyView::build() {
  namespace ui = plat::ui;
  namespace rv = readyview;
  setBackgroundColor(ui::Color::blackColor().withAlpha(rv::kDim));
  auto box = std::make_shared<ui::View>(ui::Rect((bounds().width() - kBoxWidth) / 2,
                                                 (bounds().height() - kBoxHeight) / 2, kBoxWidth, kBoxHeight));
  // The label reaches outside the box: its x is (54.5 - 200) / 2 = -72.75 and its y is 64 + 10 =
  // 74, below the box height of 73. Clipping would hide it.
  box->setClipsToBounds(false);
  addSubview(box);
  countButton_ = std::make_shared<ui::Button>(ui::Rect(0, 0, kBoxWidth, rv::kButtonHeight));
  countButton_->setBackgroundImage(ui::Image::imageNamed(rv::kCountdownImage), ui::kControlStateNormal);
  countButton_->setTintColor(ui::Color::whiteColor());
  countButton_->titleLabel()->setFont(ui::Font::systemFontOfSize(rv::kCountFont));
  countButton_->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  countButton_->setTitleEdgeInsets(ui::EdgeInsets{rv::kTitleDrop, 0, 0, 0});
  countButton_->setTitle(std::to_string(count_), ui::kControlStateNormal);
  box->addSubview(countButton_);
  line_ = std::make_shared<ui::Label>(ui::Rect((kBoxWidth - rv::kLineWidth) / 2, rv::kButtonHeight + rv::kLineGap,
                                               rv::kLineWidth, rv::kLineHeight));
  line_->setText(LangUtil::langForKey(rv::kLineKey, rv::kLiveTable));
  line_->setTextColor(ui::Color::whiteColor());
  line_->setFont(ui::Font::systemFontOfSize(rv::kLineFont));
  line_->setTextAlignment(ui::TextAlignment::Center);
  box->addSubview(line_);
}

void BQReadyView::show() {
  // Without a key window nothing is added, yet the count goes on and still ends.
  if (plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow()) key->addSubview(shared());
}

void BQReadyView::showTo(plat::ui::View& view) { view.addSubview(shared()); }

void BQReadyView::handleMaxShowTimer() {
  // Stopping the timer and leaving the superview can drop the last owners of the view, so this
  // reference keeps it alive until the method returns.
  auto keep = shared();
  --count_;
  countButton_->setTitle(std::to_string(count_), plat::ui::kControlStateNormal);
  // From 3, the first two ticks show 2 and 1 and return here; the third sets 0 and goes on to the
  // end steps.
  if (count_ > 0) return;
  // The delegate is held weakly and may be gone by now; the end block runs either way.
  if (auto d = delegate_.lock()) d->end();
  if (end_) end_();
  timer_.invalidate();
  removeFromSuperview();
}
