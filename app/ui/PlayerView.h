// PlayerView: the video surface of the player screen, a movable view whose
// picture is a player layer; giving it a player also makes the pictures
// fill it (aspect fill). Dragging starts blocked (dragEnable YES).
// PlayerMp4View: the plain surface of the inline video view (aspect fit,
// the layer's default). PlayerLayerHost is what both share: the layer laid
// over the view's bounds. Owned by their superview; main thread.
#pragma once

#include <memory>

#include "app/ui/MNMoveView.h"

namespace plat::net {
class MediaPlayer;
class PlayerLayer;
}  // namespace plat::net

class PlayerLayerHost {
 public:
  // Adds the layer to `view`'s layer, over its bounds.
  void attach(plat::ui::View& view);
  // The layer takes `view`'s bounds again.
  void fit(plat::ui::View& view);
  const std::shared_ptr<plat::net::PlayerLayer>& layer() const { return layer_; }
  std::shared_ptr<plat::net::MediaPlayer> player() const;
  void setPlayer(std::shared_ptr<plat::net::MediaPlayer> player);

 private:
  std::shared_ptr<plat::net::PlayerLayer> layer_;
};

class PlayerView : public MNMoveView {
 public:
  explicit PlayerView(const plat::ui::Rect& frame = plat::ui::Rect());

  std::shared_ptr<plat::net::MediaPlayer> player() const { return host_.player(); }
  void setPlayer(std::shared_ptr<plat::net::MediaPlayer> player);
  const std::shared_ptr<plat::net::PlayerLayer>& playerLayer() const { return host_.layer(); }
  void layoutSubviews() override { host_.fit(*this); }

 protected:
  void boundsSizeDidChange(plat::ui::Size) override { host_.fit(*this); }

 private:
  PlayerLayerHost host_;
};

class PlayerMp4View : public plat::ui::View {
 public:
  explicit PlayerMp4View(const plat::ui::Rect& frame = plat::ui::Rect());

  std::shared_ptr<plat::net::MediaPlayer> player() const { return host_.player(); }
  void setPlayer(std::shared_ptr<plat::net::MediaPlayer> player) { host_.setPlayer(std::move(player)); }
  const std::shared_ptr<plat::net::PlayerLayer>& playerLayer() const { return host_.layer(); }
  void layoutSubviews() override { host_.fit(*this); }

 protected:
  void boundsSizeDidChange(plat::ui::Size) override { host_.fit(*this); }

 private:
  PlayerLayerHost host_;
};
