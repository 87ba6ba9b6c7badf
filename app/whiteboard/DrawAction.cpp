/*
 * Builds, copies and names strokes, and turns a colour index into a colour. Points enter a stroke
 * through addPoint, which clone uses too, so the point limit holds for copies as well.
 * InitActionId hands its id to setId, whose length limit its three numbers cannot reach.
 */
#include "app/whiteboard/DrawAction.h"

#include "app/account/LoginMgr.h"
#include "platform/Clock.h"
#include "platform/Text.h"

namespace drawaction {

constexpr int32_t kGrowWhenFewerThan = 5;
constexpr int32_t kGrowBy = 30;
constexpr int kCounterLast = 1000;
constexpr const char* kIdFormat = "%lld-%ld-%d";

// RGB of the 16 swatches, in index order.
constexpr uint32_t kSwatches[kWBColorCount - 1] = {
    0xFFFFFF, 0x878787, 0x000000, 0xF8477C, 0xF7320B, 0xA476E9, 0x5334D6, 0x00C0FF,
    0xA3DAFF, 0x07AB39, 0xF8ED2F, 0xF8C539, 0x2643FC, 0x30FA1A, 0xFA764C, 0x78E4E4};

int gCounter = 0;

}  // namespace drawaction

void DrawAction::setId(const std::string& id) {
  // A refused id leaves the earlier one in place.
  if (id.size() > kWBIdMaxLength) return;
  id_ = id;
}

ActionPencil::ActionPencil() : DrawAction(kDrawActionPencil) { points_.reserve(kWBInitialCapacity); }

std::unique_ptr<DrawAction> ActionPencil::clone() const {
  // drawnCount is not copied, so a clone starts with no points shown.
  auto copy = std::make_unique<ActionPencil>();
  copy->setId(id());
  copy->width = width;
  copy->reserved = reserved;
  copy->colorIndex = colorIndex;
  copy->canvasWidth = canvasWidth;
  copy->canvasHeight = canvasHeight;
  for (const WBPoint& p : points_) copy->addPoint(p.x, p.y);
  return copy;
}

void ActionPencil::addPoint(int16_t x, int16_t y) {
  if (count() >= kWBMaxPoints) return;
  // Reserves ahead: with capacity 60, adding a point at count 56 (60 < 61) raises it to 86.
  if (capacity_ < count() + drawaction::kGrowWhenFewerThan) {
    capacity_ = count() + drawaction::kGrowBy;
    points_.reserve(static_cast<size_t>(capacity_));
  }
  points_.push_back({x, y});
}

void InitActionId(DrawAction& action) {
  const int32_t user = plat::text::intValue(LoginMgr::sharedInstance().getLoginId());
  const long seconds = static_cast<long>(plat::Clock::current().unixSeconds());
  const int counter = drawaction::gCounter;
  drawaction::gCounter = counter >= drawaction::kCounterLast ? 0 : counter + 1;
  action.setId(plat::text::format(drawaction::kIdFormat, static_cast<long long>(user), seconds, counter));
}

std::optional<plat::ui::Color> WBColorForIndex(int32_t index) {
  if (index < 0 || index >= kWBColorCount) return std::nullopt;
  // Tested before the table is read: kSwatches has 16 entries, so index 16 would lie past its end.
  if (index == kWBEraserColorIndex) return plat::ui::Color::rgba(0, 0, 0, 0);
  const uint32_t rgb = drawaction::kSwatches[index];
  return plat::ui::Color::fromBytes(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                                    static_cast<int>(rgb & 0xFF));
}
