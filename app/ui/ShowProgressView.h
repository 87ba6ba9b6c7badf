// ShowProgressView: the full-screen overlay with a track ring, a progress
// ring and a percentage that covers the window while pictures or videos
// upload or the cache is cleared. Built from the interface file
// "ShowProgressView" (registered here). Callers size it to the key window,
// add it there, set the progress ring's stroke end and the percentage as
// progress arrives, and remove it when done. Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/View.h"

namespace plat::ui {
class ActivityIndicatorView;
class Label;
class ShapeLayer;
}  // namespace plat::ui

class ShowProgressView : public plat::ui::View, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "ShowProgressView";
  static constexpr double kRingSide = 62;

  // The file's last top-level object, set up; null when the file yields none.
  static std::shared_ptr<ShowProgressView> create();
  // Puts the application's layout of the file in place (once).
  static void registerInterfaceFile();

  ShowProgressView();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void initLayer();

  std::shared_ptr<plat::ui::View> containtView() const { return containtView_.lock(); }
  std::shared_ptr<plat::ui::Label> uploadLabel() const { return uploadLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> percentLabel() const { return percentLabel_.lock(); }
  std::shared_ptr<plat::ui::ActivityIndicatorView> activityView() const { return activityView_.lock(); }
  std::shared_ptr<plat::ui::ShapeLayer> shapeLayerBackground() const { return shapeLayerBackground_; }
  std::shared_ptr<plat::ui::ShapeLayer> shapeLayerProgress() const { return shapeLayerProgress_; }

 private:
  std::weak_ptr<plat::ui::View> containtView_;
  std::weak_ptr<plat::ui::Label> uploadLabel_;
  std::weak_ptr<plat::ui::Label> percentLabel_;
  std::weak_ptr<plat::ui::ActivityIndicatorView> activityView_;
  std::shared_ptr<plat::ui::ShapeLayer> shapeLayerBackground_;
  std::shared_ptr<plat::ui::ShapeLayer> shapeLayerProgress_;
};
