/*
 * Builds the progress overlay in code and turns it into a ready view. create() registers
 * buildOverlay under the interface file's name and loads it; the load hands the named views to
 * bindOutlet, after which initLayer adds the two ring layers to the bound square. The outlets are
 * weak pointers, so the view tree made by buildOverlay is what keeps the subviews alive. The
 * rings' view has to be bound before initLayer runs, and create() gives up with null when it is
 * not.
 */
#include "app/ui/ShowProgressView.h"

#include <cmath>

#include "app/core/LangUtil.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"

using plat::ui::Color;
using plat::ui::Rect;

namespace {
constexpr const char* kUploadingKey = "uploading";
constexpr const char* kUploadingTable = "quilm";
constexpr double kRingLineWidth = 5;
constexpr double kCardWidth = 160;
constexpr double kCardHeight = 150;

std::shared_ptr<plat::ui::Label> centredLabel(const Rect& frame, double size) {
  auto label = std::make_shared<plat::ui::Label>(frame);
  label->setTextAlignment(plat::ui::TextAlignment::Center);
  label->setTextColor(Color::whiteColor());
  label->setFont(plat::ui::Font::systemFontOfSize(size));
  return label;
}

// The overlay: a dim full-screen view, a dark card in its centre holding the
// rings' square, the percentage inside the rings and the caption below.
std::vector<std::shared_ptr<plat::ui::View>> buildOverlay(plat::ui::InterfaceFileLoad& load) {
  const Rect screen = plat::ui::Screen::mainScreen().bounds();
  auto overlay = std::make_shared<ShowProgressView>();
  overlay->setFrame(screen);
  overlay->setBackgroundColor(Color::white(0, 0.4));
  auto card = std::make_shared<plat::ui::View>(
      Rect{{(screen.size.width - kCardWidth) / 2, (screen.size.height - kCardHeight) / 2}, {kCardWidth, kCardHeight}});
  // Opaque: the page under the caption must not show through it.
  card->setBackgroundColor(Color::white(0.15));
  card->layer().setCornerRadius(8);
  overlay->addSubview(card);
  // (160 - 62) / 2 = 49 points on either side of the rings, which span 20 to 82 down the card,
  // clear of the caption that starts at 100.
  const double ringX = (kCardWidth - ShowProgressView::kRingSide) / 2;
  auto rings = std::make_shared<plat::ui::View>(Rect{{ringX, 20}, {ShowProgressView::kRingSide, ShowProgressView::kRingSide}});
  card->addSubview(rings);
  // A sibling of the rings' view with the same frame, not its child: the rotation create() applies
  // to the rings would otherwise turn the text as well.
  auto percent = centredLabel(Rect{{ringX, 20}, {ShowProgressView::kRingSide, ShowProgressView::kRingSide}}, 14);
  card->addSubview(percent);
  auto caption = centredLabel(Rect{{0, 100}, {kCardWidth, 30}}, 15);
  card->addSubview(caption);
  auto activity = std::make_shared<plat::ui::ActivityIndicatorView>(plat::ui::ActivityIndicatorViewStyle::White);
  activity->setCenter(rings->center());
  card->addSubview(activity);
  load.outlet("containtView", rings);
  load.outlet("percentLabel", percent);
  load.outlet("uploadLabel", caption);
  load.outlet("activityView", activity);
  return {overlay};
}

std::shared_ptr<plat::ui::ShapeLayer> ringLayer(const Color& colour, double strokeEnd) {
  auto layer = std::make_shared<plat::ui::ShapeLayer>();
  const Rect square{{0, 0}, {ShowProgressView::kRingSide, ShowProgressView::kRingSide}};
  layer->setFrame(square);
  layer->setPath(plat::ui::BezierPath::pathWithOvalInRect(square));
  layer->setLineWidth(kRingLineWidth);
  layer->setFillColor(std::nullopt);
  layer->setStrokeColor(colour);
  layer->setStrokeStart(0);
  // The fraction of the outline that is drawn: 1 gives the closed track, 0 an invisible progress
  // ring, and 0.25 would show a quarter of it.
  layer->setStrokeEnd(strokeEnd);
  return layer;
}
}  // namespace

ShowProgressView::ShowProgressView() = default;

void ShowProgressView::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, buildOverlay);
}

std::shared_ptr<ShowProgressView> ShowProgressView::create() {
  registerInterfaceFile();
  auto overlay = plat::ui::InterfaceFiles::shared().load<ShowProgressView>(kInterfaceFile);
  // The rings' view is required, as initLayer dereferences it; the labels and the spinner are
  // optional and are checked one by one below.
  if (!overlay || !overlay->containtView()) return nullptr;
  overlay->initLayer();
  // A quarter turn counter-clockwise, so that an oval outline starting at the right-hand side
  // fills from the top instead.
  overlay->containtView()->setTransform(plat::ui::AffineTransform::makeRotation(-M_PI / 2));
  if (auto percent = overlay->percentLabel()) percent->setText("0%");
  if (auto caption = overlay->uploadLabel()) caption->setText(LangUtil::langForKey(kUploadingKey, kUploadingTable));
  if (auto activity = overlay->activityView()) activity->setHidden(true);
  return overlay;
}

void ShowProgressView::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "containtView") containtView_ = view;
  // A view of another type casts to null, which leaves the outlet empty and its getter returning
  // null.
  if (name == "uploadLabel") uploadLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "percentLabel") percentLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "activityView") activityView_ = std::dynamic_pointer_cast<plat::ui::ActivityIndicatorView>(view);
}

void ShowProgressView::initLayer() {
  shapeLayerBackground_ = ringLayer(Color::fromBytes(100, 100, 100), 1);
  shapeLayerProgress_ = ringLayer(Color::fromBytes(232, 167, 46), 0);
  shapeLayerProgress_->setBorderColor(Color::fromBytes(232, 167, 46));
  // Track first, progress second: later sublayers draw over earlier ones, so the progress colour
  // covers the track.
  containtView()->layer().addSublayer(shapeLayerBackground_);
  containtView()->layer().addSublayer(shapeLayerProgress_);
}
