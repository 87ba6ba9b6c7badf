#include "tools/host/HostSight.h"

#include <cmath>
#include <limits>

#include <json/value.h>

#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace host {

namespace {
namespace hostsight {

namespace ui = plat::ui;

// A view as it is drawn: where it shows in the window (cut by the views
// around it that clip), whether it hides what lies under it, and the end
// of its subtree in the drawing order.
struct Drawn {
  ui::View* view = nullptr;
  ui::Rect shown;
  ui::Rect clip;  // what the views around it let through
  bool opaque = false;
  size_t end = 0;
};

constexpr double kFar = 1e7;
const ui::Rect kEverywhere(-kFar, -kFar, 2 * kFar, 2 * kFar);

bool hidesWhatIsUnder(const ui::View& view, double alpha) {
  if (alpha < 0.999) return false;
  if (view.backgroundColor().alpha >= 0.999) return true;
  // A picture without transparency that fills its view.
  if (auto* picture = dynamic_cast<const ui::ImageView*>(&view)) {
    const auto& image = picture->image();
    const ui::ContentMode mode = view.contentMode();
    return image && !image->hasAlpha() &&
           (mode == ui::ContentMode::ScaleToFill || mode == ui::ContentMode::ScaleAspectFill);
  }
  return false;
}

void walk(ui::View& view, const ui::Rect& clip, double alpha, std::vector<Drawn>* out) {
  if (view.isHidden() || view.alpha() <= 0) return;
  const double shownAlpha = alpha * view.alpha();
  const ui::Rect frame = view.convertRectToView(view.bounds(), nullptr);
  const size_t at = out->size();
  out->push_back({&view, frame.intersection(clip), clip, hidesWhatIsUnder(view, shownAlpha), 0});
  const ui::Rect inside = view.clipsToBounds() ? clip.intersection(frame) : clip;
  for (const auto& sub : view.subviews()) walk(*sub, inside, shownAlpha, out);
  (*out)[at].end = out->size();
}

// Whether an opaque view drawn after the one at `at` (not inside it)
// covers `part` whole.
bool covered(const std::vector<Drawn>& drawn, size_t at, const ui::Rect& part) {
  for (size_t j = drawn[at].end; j < drawn.size(); ++j) {
    if (drawn[j].opaque && drawn[j].shown.containsRect(part)) return true;
  }
  return false;
}

// The screens under `screen` (itself, its children, what it presents)
// that are coming or going.
void movingIn(ui::ViewController& screen, std::vector<std::string>* moving) {
  if (screen.isInAppearanceTransition()) moving->push_back(screen.className());
  for (const auto& child : screen.childViewControllers()) {
    if (child) movingIn(*child, moving);
  }
  if (auto presented = screen.presentedViewController()) movingIn(*presented, moving);
}

Json::Value rectValue(const ui::Rect& r) {
  Json::Value out(Json::arrayValue);
  for (const double v : {r.x(), r.y(), r.width(), r.height()}) out.append(std::round(v * 100) / 100);
  return out;
}

}  // namespace hostsight
}  // namespace

Sight lookAt(plat::ui::Window& window) {
  namespace ui = plat::ui;
  window.layoutTree();
  Sight sight;
  sight.window = window.bounds().size;
  auto root = window.rootViewController();
  auto top = ui::ScreenController::topScreen(root);
  sight.screen = top ? top->className() : std::string();
  auto topScreen = std::dynamic_pointer_cast<ui::ViewController>(top);
  auto rootScreen = std::dynamic_pointer_cast<ui::ViewController>(root);
  if (rootScreen) hostsight::movingIn(*rootScreen, &sight.moving);
  sight.settled = topScreen && topScreen->isVisible() && sight.moving.empty();

  std::vector<hostsight::Drawn> drawn;
  hostsight::walk(window, hostsight::kEverywhere, 1, &drawn);
  const ui::Rect inWindow = window.bounds();
  for (size_t i = 0; i < drawn.size(); ++i) {
    ui::View& view = *drawn[i].view;
    if (auto* label = dynamic_cast<ui::Label*>(&view)) {
      if (label->text().empty() || (!label->attributedText() && label->textColor().alpha <= 0)) continue;
      const ui::Rect local = label->drawnTextRect();
      if (local.isEmpty()) continue;
      const ui::Rect clip = label->clipsToBounds() ? drawn[i].clip.intersection(drawn[i].shown) : drawn[i].clip;
      const ui::Rect text = label->convertRectToView(local, nullptr).intersection(clip);
      const ui::Rect seen = text.intersection(inWindow);
      if (seen.isEmpty() || hostsight::covered(drawn, i, seen)) continue;
      sight.texts.push_back({label->text(), text});
    } else if (dynamic_cast<ui::ImageView*>(&view) || dynamic_cast<ui::Button*>(&view)) {
      // An image view's picture, or the background a button draws (its
      // own picture is an image view inside it).
      auto* picture = dynamic_cast<ui::ImageView*>(&view);
      const ui::Image::Ptr image =
          picture ? (picture->isHighlighted() && picture->highlightedImage() ? picture->highlightedImage()
                                                                            : picture->image())
                  : static_cast<ui::Button&>(view).currentBackgroundImage();
      if (!image || image->name().empty()) continue;
      const ui::Rect seen = drawn[i].shown.intersection(inWindow);
      if (seen.isEmpty() || hostsight::covered(drawn, i, seen)) continue;
      sight.pictures.push_back({image->name(), drawn[i].shown});
    }
  }
  return sight;
}

std::string sightJson(const Sight& sight, const std::vector<std::string>& missing) {
  Json::Value out(Json::objectValue);
  out["screen"] = sight.screen;
  out["window"] = Json::Value(Json::arrayValue);
  out["window"].append(sight.window.width);
  out["window"].append(sight.window.height);
  out["settled"] = sight.settled;
  out["moving"] = Json::Value(Json::arrayValue);
  for (const std::string& name : sight.moving) out["moving"].append(name);
  out["texts"] = Json::Value(Json::arrayValue);
  for (const SeenText& t : sight.texts) {
    Json::Value v(Json::objectValue);
    v["text"] = t.text;
    v["rect"] = hostsight::rectValue(t.rect);
    out["texts"].append(v);
  }
  out["pictures"] = Json::Value(Json::arrayValue);
  for (const SeenPicture& p : sight.pictures) {
    Json::Value v(Json::objectValue);
    v["name"] = p.name;
    v["rect"] = hostsight::rectValue(p.rect);
    out["pictures"].append(v);
  }
  out["missing"] = Json::Value(Json::arrayValue);
  for (const std::string& name : missing) out["missing"].append(name);
  return plat::json::write(out, plat::json::Style::kCompact);
}

}  // namespace host
