// LiveViewInput: what a person does in the live view's page, as a phone
// would take it. A mouse press, its moves and its release on the screen are
// a finger's touch down, moves and up at those window points, through the
// same injector as the `tapat` and `drag` commands, so the window's own
// rules make of them a tap (a short press), a drag, a scroll or a long
// press (a press held); each viewer has a finger of its own. The wheel
// scrolls the nearest scrolling view under the pointer that can move that
// way, within its content. Keys and pasted text type into the input that
// has the keyboard (a field or an editable text view), Backspace deletes
// back, Return is the keyboard's return key; with no input holding the
// keyboard they do nothing. Points outside the window are taken at its
// edge. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"
#include "tools/host/liveview/LiveViewEvent.h"

namespace plat::ui {
class Touch;
class View;
class Window;
}  // namespace plat::ui

namespace host {

class LiveViewInput {
 public:
  // The window the events act on: the key window when asked (tests give
  // one of their own).
  using WindowSource = std::function<plat::ui::Window*()>;
  explicit LiveViewInput(WindowSource window);
  ~LiveViewInput();
  LiveViewInput(const LiveViewInput&) = delete;
  LiveViewInput& operator=(const LiveViewInput&) = delete;

  // Runs before an event touches or types (the picture of what it acts
  // on, as the host's commands take it).
  void setBeforeAction(std::function<void()> before) { before_ = std::move(before); }
  // Acts on one event of viewer `viewer`; false when it did nothing (no
  // window, a move without a press, a wheel over nothing that scrolls,
  // a key with no input holding the keyboard).
  bool apply(uint64_t viewer, const LiveViewEvent& event);
  // The viewer went: its finger, if down, is cancelled.
  void viewerLeft(uint64_t viewer);

 private:
  plat::ui::Point inWindow(const plat::ui::Window& window, plat::ui::Point p) const;
  bool scroll(plat::ui::Window& window, plat::ui::Point at, plat::ui::Point delta);

  WindowSource window_;
  std::function<void()> before_;
  // Each viewer's finger while it is down, and the window it went down in.
  struct Finger {
    std::shared_ptr<plat::ui::Touch> touch;
    std::weak_ptr<plat::ui::View> window;
  };
  std::map<uint64_t, Finger> fingers_;
};

}  // namespace host
