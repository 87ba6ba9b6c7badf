// PreviewView: holds a preview layer (the camera's, where there is one)
// over its whole bounds, clipped to them, on black. Owned by its
// superview; main thread.
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace plat::ui {
class Layer;
}

class PreviewView : public plat::ui::View {
 public:
  explicit PreviewView(const plat::ui::Rect& frame = plat::ui::Rect());

  const std::shared_ptr<plat::ui::Layer>& previewLayer() const { return previewLayer_; }
  // Another layer replaces the current one; the same one changes nothing.
  void setPreviewLayer(std::shared_ptr<plat::ui::Layer> layer);
  void layoutSubviews() override;

 private:
  std::shared_ptr<plat::ui::Layer> previewLayer_;
};
