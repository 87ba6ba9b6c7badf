// PlayerLayer: the layer that shows a MediaPlayer's pictures, with the
// video gravity that fits them into its bounds. This machine shows no
// film: the layer keeps its player and gravity and draws what a plain layer
// draws (its background). Held by std::shared_ptr; main thread.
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

 private:
  std::shared_ptr<MediaPlayer> player_;
  std::string gravity_ = kLayerVideoGravityResizeAspect;
};

}  // namespace plat::net
