// DrawAction: what can be drawn on the whiteboard; ActionPencil, a stroke,
// is the only kind. A stroke keeps the fields its frame carries (width, the
// reserved word, colour index, the drawing device's canvas size and its
// points) and how many of its points are shown. InitActionId gives a
// stroke drawn here its id; WBColorForIndex reads the colour table.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"

// Ids hold at most this many characters.
inline constexpr size_t kWBIdMaxLength = 47;
// A stroke holds at most this many points; further ones are dropped.
inline constexpr int32_t kWBMaxPoints = 2400;
inline constexpr int32_t kWBInitialCapacity = 60;
// The colour table: 16 swatches and, last, the eraser.
inline constexpr int32_t kWBColorCount = 17;
inline constexpr int32_t kWBEraserColorIndex = 16;
// The kinds of action.
inline constexpr int32_t kDrawActionPencil = 0;

struct WBPoint {
  int16_t x = 0;
  int16_t y = 0;
  bool operator==(const WBPoint&) const = default;
};

class DrawAction {
 public:
  virtual ~DrawAction() = default;
  virtual std::unique_ptr<DrawAction> clone() const = 0;

  const std::string& id() const { return id_; }
  // An id of more than 47 characters is ignored.
  void setId(const std::string& id);
  int32_t type() const { return type_; }

 protected:
  explicit DrawAction(int32_t type) : type_(type) {}
  DrawAction(const DrawAction&) = default;
  DrawAction& operator=(const DrawAction&) = default;

 private:
  std::string id_;
  int32_t type_;
};

class ActionPencil : public DrawAction {
 public:
  ActionPencil();
  std::unique_ptr<DrawAction> clone() const override;

  // Appends a point unless the stroke is full.
  void addPoint(int16_t x, int16_t y);
  const std::vector<WBPoint>& points() const { return points_; }
  int32_t count() const { return static_cast<int32_t>(points_.size()); }
  int32_t capacity() const { return capacity_; }

  int32_t width = 2;
  int32_t reserved = 0;
  int32_t colorIndex = 0;
  int16_t canvasWidth = 0;
  int16_t canvasHeight = 0;
  // Points shown so far (a received stroke is revealed a few at a time).
  int32_t drawnCount = 0;

 private:
  int32_t capacity_ = kWBInitialCapacity;
  std::vector<WBPoint> points_;
};

// "<user>-<unix seconds>-<counter>": the signed-in user's id read as a
// 32-bit number, the clock's seconds and a process-wide counter that runs
// from 0 to 1000 and starts again.
void InitActionId(DrawAction& action);

// The colour of a stroke's index (the eraser's is fully transparent); none
// for an index outside the table.
std::optional<plat::ui::Color> WBColorForIndex(int32_t index);
