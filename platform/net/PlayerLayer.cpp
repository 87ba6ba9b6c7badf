/*
 * Works out where a movie picture belongs in an area and paints it there. Drawing hands an area to
 * the placement, which answers a zero rectangle when there is no ready item or no size to work
 * with, and then nothing is painted.
 */
#include "platform/net/PlayerLayer.h"

#include <algorithm>

#include "platform/net/MediaPlayer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

namespace plat::net {

const char* const kLayerVideoGravityResizeAspect = "LayerVideoGravityResizeAspect";
const char* const kLayerVideoGravityResizeAspectFill = "LayerVideoGravityResizeAspectFill";
const char* const kLayerVideoGravityResize = "LayerVideoGravityResize";

bool PlayerLayer::isReadyForDisplay() const {
  return player_ && player_->currentItem() && player_->currentItem()->hasPicture();
}

ui::Rect PlayerLayer::videoRectIn(const ui::Rect& b) const {
  const MediaPlayerItem* item = player_ ? player_->currentItem().get() : nullptr;
  if (!item || item->status() != MediaPlayerItemStatus::ReadyToPlay) return {};
  const ui::Size picture = item->presentationSize();
  if (picture.width <= 0 || picture.height <= 0 || b.size.width <= 0 || b.size.height <= 0) return {};
  if (gravity_ == kLayerVideoGravityResize) return b;
  const double sx = b.size.width / picture.width;
  const double sy = b.size.height / picture.height;
  // The smaller ratio fits the picture inside, the larger covers the area. A 200 by 100 picture in
  // a 100 by 100 area has ratios 0.5 and 1: fitted it is 100 by 50, starting 25 down; filling it
  // stays 200 by 100, starting at -50.
  const double scale = gravity_ == kLayerVideoGravityResizeAspectFill ? std::max(sx, sy) : std::min(sx, sy);
  const ui::Size shown{picture.width * scale, picture.height * scale};
  return {{b.origin.x + (b.size.width - shown.width) / 2, b.origin.y + (b.size.height - shown.height) / 2}, shown};
}

void PlayerLayer::drawInContext(ui::GraphicsContext& context) {
  Layer::drawInContext(context);
  drawPictureIn(context, bounds());
}

void PlayerLayer::drawPictureIn(ui::GraphicsContext& context, const ui::Rect& area) {
  const ui::Rect where = videoRectIn(area);
  // A rectangle with a size also proves that the player and its item exist, which the next line
  // relies on.
  if (where.size.width <= 0 || where.size.height <= 0) return;
  const ui::Image::Ptr picture = player_->currentItem()->currentPicture();
  if (!picture) return;
  // A filling picture is cut at the area.
  context.saveState();
  context.clipToRect(area);
  context.drawImage(*picture, where);
  context.restoreState();
}

}  // namespace plat::net
