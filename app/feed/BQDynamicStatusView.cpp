#include "app/feed/BQDynamicStatusView.h"

#include "app/feed/BQDynamicModel.h"
#include "app/feed/FeedTexts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace dynamicstatus {
namespace ui = plat::ui;

constexpr double kAlpha = 0.8;
constexpr double kCornerRadius = 3;
constexpr double kFontSize = 12;
constexpr double kFreeExtra = 8;
constexpr double kPlayExtraAtStart = 18;
constexpr double kPlayExtra = 10;
constexpr double kPictureInset = -3;
constexpr const char* kFreeColour = "#02BD00";
constexpr const char* kPlayColour = "#64625F";
constexpr const char* kLiveImage = "live-in";
constexpr const char* kFreeKey = "free";
constexpr const char* kSuperStudentKey = "super_student";
constexpr const char* kPlayingKey = "playing";
constexpr const char* kPlaybackKey = "backplay";

std::shared_ptr<ui::Button> plainButton(const ui::Rect& frame, const char* background, const std::string& title) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setBackgroundColor(feedtexts::colour(background));
  button->titleLabel()->setFont(ui::Font::systemFontOfSize(kFontSize));
  button->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  button->setTitle(title, ui::kControlStateNormal);
  return button;
}
}  // namespace dynamicstatus

BQDynamicStatusView::BQDynamicStatusView() : plat::ui::View(plat::ui::Rect{{0, 0}, {kWidth, kHeight}}) {
  namespace ui = plat::ui;
  using namespace dynamicstatus;
  setUserInteractionEnabled(false);
  setAlpha(kAlpha);
  freeBtn_ = plainButton(bounds(), kFreeColour, feedtexts::text(kFreeKey));
  fit(*freeBtn_, kFreeExtra);
  addSubview(freeBtn_);
  playBtn_ = plainButton(bounds(), kPlayColour, feedtexts::text(kPlayingKey));
  playBtn_->setImage(ui::Image::imageNamed(kLiveImage), ui::kControlStateNormal);
  playBtn_->setImageEdgeInsets({0, kPictureInset, 0, 0});
  playBtn_->setTitleEdgeInsets({0, 0, 0, 0});
  fit(*playBtn_, kPlayExtraAtStart);
  playBtn_->setFrame({{freeBtn_->frame().maxX(), 0}, playBtn_->frame().size});
  addSubview(playBtn_);
  setFrame({frame().origin, {playBtn_->frame().maxX(), kHeight}});
  layer().setCornerRadius(kCornerRadius);
  setClipsToBounds(true);
}

void BQDynamicStatusView::fit(plat::ui::Button& button, double extra) const {
  button.sizeToFit();
  const plat::ui::Rect fitted = button.frame();
  button.setFrame({fitted.origin, {fitted.width() + extra, bounds().height()}});
}

void BQDynamicStatusView::setModel(std::shared_ptr<BQDynamicModel> model) {
  namespace ui = plat::ui;
  using namespace dynamicstatus;
  model_ = std::move(model);
  freeBtn_->setHidden(true);
  playBtn_->setFrame({{0, playBtn_->frame().origin.y}, playBtn_->frame().size});
  if (!model_) return;
  const char* priceKey = model_->is_superstudent         ? kSuperStudentKey
                         : model_->course_unit_price == 0 ? kFreeKey
                                                          : nullptr;
  if (priceKey) {
    freeBtn_->setTitle(feedtexts::text(priceKey), ui::kControlStateNormal);
    fit(*freeBtn_, kFreeExtra);
    freeBtn_->setHidden(false);
    playBtn_->setFrame({{freeBtn_->frame().maxX(), playBtn_->frame().origin.y}, playBtn_->frame().size});
  }
  switch (model_->live_status) {
    case 0:
    case 1:
      playBtn_->setTitle(feedtexts::text(kPlayingKey), ui::kControlStateNormal);
      playBtn_->setImage(ui::Image::imageNamed(kLiveImage), ui::kControlStateNormal);
      break;
    case 2:
    case 3:
      playBtn_->setTitle(feedtexts::text(kPlaybackKey), ui::kControlStateNormal);
      playBtn_->setImage(nullptr, ui::kControlStateNormal);
      break;
    default:
      break;
  }
  fit(*playBtn_, kPlayExtra);
  setFrame({frame().origin, {playBtn_->frame().maxX(), frame().height()}});
  layer().setCornerRadius(kCornerRadius);
  setClipsToBounds(true);
}
