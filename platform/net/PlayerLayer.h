// PlayerLayer: the layer that shows a MediaPlayer's pictures. Drawn, it
// lays down its background and then the picture for the player's current
// time (decoded off the main thread by the item), placed by its video
// gravity: fitted inside the bounds (the default), filling them (the
// overflow cut off) or stretched over them. Without a ready item, or
// before the first picture, only the background shows; a paused player's
// picture stays. Held by std::shared_ptr; main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Layer.h"

namespace plat::net {

class MediaPlayer;

// How the pictures fill the layer.
extern const char* const kLayerVideoGravityResizeAspect;      // fit, the default
extern const char* const kLayerVideoGravityResizeAspectFill;  // fill, cut
extern const char* const kLayerVideoGravityResize;            // stretched

class PlayerLayer : public ui::Layer {
 public:
  using Ptr = std::shared_ptr<PlayerLayer>;
  static Ptr playerLayer() { return std::make_shared<PlayerLayer>(); }

  const std::shared_ptr<MediaPlayer>& player() const { return player_; }
  void setPlayer(std::shared_ptr<MediaPlayer> player) { player_ = std::move(player); }
  const std::string& videoGravity() const { return gravity_; }
  void setVideoGravity(std::string gravity) { gravity_ = std::move(gravity); }

  // True once the player's current item has a picture to show.
  bool isReadyForDisplay() const;
  // Where the pictures go in the layer's bounds (by the gravity and the
  // item's picture size); the zero rectangle without a ready item.
  ui::Rect videoRect() const { return videoRectIn(bounds()); }
  // The same for another area of the layer's coordinates.
  ui::Rect videoRectIn(const ui::Rect& area) const;

  void drawInContext(ui::GraphicsContext& context) override;

 protected:
  // The current picture placed in `area` by the gravity, cut at `area`.
  void drawPictureIn(ui::GraphicsContext& context, const ui::Rect& area);

 private:
  std::shared_ptr<MediaPlayer> player_;
  std::string gravity_ = kLayerVideoGravityResizeAspect;
};

}  // namespace plat::net
