/*
 * Turns a tap into the full-screen picture viewer. The recogniser added at construction reports
 * the tap, its height is compared with the position each attachment noted during layout, and the
 * first match goes to show with its frame in key-window coordinates. There a model is built for
 * every attachment, so the viewer receives the whole set and the index to open.
 */
#include "app/ui/BQTextView.h"

#include "app/core/AppServerMgr.h"
#include "app/feed/BQImageArrayView.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

namespace bqtextview {
constexpr const char* kImagePath = "user/image/";
// The name asked for a picture that has none.
constexpr const char* kNoNamePicture = "head";
}  // namespace bqtextview

BQTextView::BQTextView(const plat::ui::Rect& frame) : TextView(frame) {
  setSelectable(false);
  setupTapTextView();
}

void BQTextView::setupTapTextView() {
  auto tap = std::make_shared<plat::ui::TapGestureRecognizer>(
      [this](plat::ui::GestureRecognizer& recognizer) { handleTapGestureRecognizer(recognizer); });
  tap->setCancelsTouchesInView(false);
  tap->setDelaysTouchesBegan(false);
  tap->setDelaysTouchesEnded(false);
  addGestureRecognizer(tap);
}

void BQTextView::handleTapGestureRecognizer(plat::ui::GestureRecognizer& recognizer) {
  const double y = recognizer.locationInView(this).y;
  for (size_t i = 0; i < attachments_.size(); ++i) {
    const auto& a = attachments_[i];
    if (!a) continue;
    const plat::ui::Point p = a->position();
    // Only the height counts, both edges included: a picture at y 100 and 40 high takes taps from
    // 100 to 140, wherever they fall across the line.
    if (p.y <= y && y <= p.y + a->imageSize().height) {
      auto* key = plat::ui::Application::sharedApplication().keyWindow();
      show(static_cast<int>(i), convertRectToView(plat::ui::Rect(p, a->imageSize()), key));
      return;
    }
  }
}

void BQTextView::show(int index, const plat::ui::Rect& rect) {
  auto* key = plat::ui::Application::sharedApplication().keyWindow();
  if (!key) return;
  std::vector<std::shared_ptr<BQImageArrayModel>> models;
  const std::string base = AppServerMgr::sharedInstance().getResUrl() + bqtextview::kImagePath;
  // A null entry still gets a model, with the fallback name and id 0; dropping it would shift the
  // later ones away from the index counted by the tap handler.
  for (const auto& a : attachments_) {
    auto model = std::make_shared<BQImageArrayModel>();
    const std::string address =
        base + (a && !a->imageName().empty() ? a->imageName() : std::string(bqtextview::kNoNamePicture));
    model->setThumbnail(address);
    model->setBigIma(address);
    model->setImageId(std::to_string(a ? a->index() : 0));
    models.push_back(std::move(model));
  }
  key->addSubview(plat::ui::make<BQImageArrayView>(std::move(models), std::to_string(index), rect));
}
