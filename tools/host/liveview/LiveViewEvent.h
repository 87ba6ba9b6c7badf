// LiveViewEvent: what a person did in the live view's page, as the page
// tells it (one JSON text a message), read into an event for the input
// (LiveViewInput): a press, a move, a release or a cancel at a window
// point, a wheel's turn over one, a text typed or pasted, Backspace,
// Return. Plain values; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace host {

struct LiveViewEvent {
  enum class Kind { Down, Move, Up, Cancel, Wheel, Text, Backspace, Return };
  Kind kind = Kind::Down;
  plat::ui::Point at;     // window points
  plat::ui::Point delta;  // a wheel's scroll, in points (down and right positive)
  std::string text;       // typed or pasted
  bool operator==(const LiveViewEvent&) const = default;
};

// The longest text one event types.
inline constexpr size_t kLiveViewTextMax = 4096;

// The page's message for an event ({"t":"down","x":..,"y":..}, "move",
// "up", "cancel", {"t":"wheel","x","y","dx","dy"}, {"t":"text","s":..},
// {"t":"key","k":"Backspace"|"Enter"}); none for another message, a point
// that is not a finite number, or a text that is empty or too long.
std::optional<LiveViewEvent> parseLiveViewEvent(std::string_view json);

}  // namespace host
