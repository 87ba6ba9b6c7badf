/*
 * Puts a player layer under two kinds of view through one shared host, which creates the layer,
 * fits it to the view and passes the player on to it.
 */
#include "app/ui/PlayerView.h"

#include "platform/net/MediaPlayer.h"
#include "platform/net/PlayerLayer.h"
#include "platform/ui/Layer.h"

void PlayerLayerHost::attach(plat::ui::View& view) {
  layer_ = plat::net::PlayerLayer::playerLayer();
  view.layer().addSublayer(layer_);
  fit(view);
}

void PlayerLayerHost::fit(plat::ui::View& view) {
  if (layer_) layer_->setFrame(view.bounds());
}

std::shared_ptr<plat::net::MediaPlayer> PlayerLayerHost::player() const {
  return layer_ ? layer_->player() : nullptr;
}

// Needs attach first, unlike player() and fit(), which accept a missing layer; both views attach
// in their constructors.
void PlayerLayerHost::setPlayer(std::shared_ptr<plat::net::MediaPlayer> player) {
  layer_->setPlayer(std::move(player));
}

PlayerView::PlayerView(const plat::ui::Rect& frame) : MNMoveView(frame) {
  host_.attach(*this);
  setDragEnable(true);
}

void PlayerView::setPlayer(std::shared_ptr<plat::net::MediaPlayer> player) {
  host_.setPlayer(std::move(player));
  // Set with each player, so the aspect fill does not depend on the layer's default.
  host_.layer()->setVideoGravity(plat::net::kLayerVideoGravityResizeAspectFill);
}

PlayerMp4View::PlayerMp4View(const plat::ui::Rect& frame) : View(frame) { host_.attach(*this); }
