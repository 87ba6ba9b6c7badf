/*
 * Keeps one replaceable sublayer fitted to the view: setPreviewLayer swaps it, and every layout
 * pass resizes it to the current bounds.
 */
#include "app/ui/PreviewView.h"

#include "platform/ui/Layer.h"

PreviewView::PreviewView(const plat::ui::Rect& frame) : View(frame) {
  setBackgroundColor(plat::ui::Color::blackColor());
}

void PreviewView::setPreviewLayer(std::shared_ptr<plat::ui::Layer> layer) {
  if (layer == previewLayer_) return;
  // The old layer leaves the tree first, or it would stay visible beneath its successor.
  if (previewLayer_) previewLayer_->removeFromSuperlayer();
  previewLayer_ = std::move(layer);
  if (!previewLayer_) return;
  this->layer().addSublayer(previewLayer_);
  setClipsToBounds(true);
  previewLayer_->setFrame(bounds());
}

void PreviewView::layoutSubviews() {
  if (previewLayer_) previewLayer_->setFrame(bounds());
}
