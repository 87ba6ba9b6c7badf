#include "app/live/BQReadyView.h"

#include <string>

#include "app/core/LangUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace readyview {
constexpr const char* kCountdownImage = "countdown";
constexpr const char* kLineKey = "Classes begin at once";
constexpr const char* kLiveTable = "demvo";
constexpr double kDim = 0.5;
constexpr double kButtonSide = 100;
constexpr double kCountFont = 48;
constexpr double kLineFont = 16;
constexpr double kLineGap = 20;
constexpr double kLineHeight = 22;
}  // namespace readyview

std::shared_ptr<BQReadyView> BQReadyView::init() {
  auto view = std::make_shared<BQReadyView>();
  view->build();
  return view;
}

BQReadyView::BQReadyView() : plat::ui::View(plat::ui::Screen::mainScreen().bounds()) {}

BQReadyView::~BQReadyView() { timer_.invalidate(); }

void BQReadyView::build() {
  namespace ui = plat::ui;
  namespace rv = readyview;
  setBackgroundColor(ui::Color::blackColor().withAlpha(rv::kDim));
  auto picture = ui::Image::imageNamed(rv::kCountdownImage);
  const ui::Size size = picture ? picture->size() : ui::Size{rv::kButtonSide, rv::kButtonSide};
  countButton_ = std::make_shared<ui::Button>(ui::Rect(0, 0, size.width, size.height));
  countButton_->setBackgroundImage(picture, ui::kControlStateNormal);
  countButton_->titleLabel()->setFont(ui::Font::boldSystemFontOfSize(rv::kCountFont));
  countButton_->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  countButton_->setTitle(std::to_string(count_), ui::kControlStateNormal);
  countButton_->setCenter(ui::Point{bounds().width() / 2, bounds().height() / 2});
  addSubview(countButton_);
  line_ = std::make_shared<ui::Label>(ui::Rect(0, countButton_->frame().maxY() + rv::kLineGap, bounds().width(),
                                               rv::kLineHeight));
  line_->setText(LangUtil::langForKey(rv::kLineKey, rv::kLiveTable));
  line_->setTextColor(ui::Color::whiteColor());
  line_->setFont(ui::Font::systemFontOfSize(rv::kLineFont));
  line_->setTextAlignment(ui::TextAlignment::Center);
  addSubview(line_);
}

void BQReadyView::showTo(plat::ui::View& view) {
  view.addSubview(shared());
  std::weak_ptr<BQReadyView> weakSelf = std::static_pointer_cast<BQReadyView>(shared());
  timer_ = plat::Timer(plat::seconds(1), true, [weakSelf] {
    if (auto self = weakSelf.lock()) self->tick();
  });
}

void BQReadyView::tick() {
  auto keep = shared();
  --count_;
  if (count_ > 0) {
    countButton_->setTitle(std::to_string(count_), plat::ui::kControlStateNormal);
    return;
  }
  timer_.invalidate();
  if (auto d = delegate_.lock()) d->end();
  if (end_) end_();
  removeFromSuperview();
}
