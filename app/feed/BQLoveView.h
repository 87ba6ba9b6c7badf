// BQLoveView: the floating heart where the user praised something. Made
// with one of the praise pictures and a random path (a rise of 80 to
// 120 points a step, steps of 0.5 to 1.2 s, a sway of 5 to 20 points to
// alternating sides); the caller adds it to a view and shows it at a
// point of that view: it pops up from a fifteenth of its size to full
// size 50 points higher, then rises step by step, fading by half in each
// step once it has risen more than 100 points, and leaves its superview
// at the start of the step after it faded out. The caller may let go of
// it at once: the running animations hold it. Main thread.
#pragma once

#include <memory>

#include "platform/ui/ImageView.h"

class BQLoveView : public plat::ui::ImageView {
 public:
  // The pop to full size.
  static constexpr double kPopSeconds = 0.2;
  static constexpr double kPopRise = 50;
  // One fifteenth of its size at the start.
  static constexpr double kStartFraction = 1.0 / 15;
  // The rise after which each step fades by kFadeStep.
  static constexpr double kFadeAfterRise = 100;
  static constexpr double kFadeStep = 0.5;

  BQLoveView();

  // Shows the heart at `point` (in its superview's coordinates) and runs
  // the whole path.
  void showWithPoint(plat::ui::Point point);

  double myW() const { return myW_; }
  double myH() const { return myH_; }
  double lengthY() const { return lengthY_; }
  double timeX() const { return timeX_; }
  // The sway of the next step (its sign flips after every step).
  double lengthX() const { return lengthX_; }
  // The rise of the full steps so far.
  double allY() const { return allY_; }
  // Where showWithPoint started the heart.
  const plat::ui::Rect& startFrame() const { return startFrame_; }

 private:
  // One full step, or the removal once faded out.
  void step();
  // Moves the frame by (dx, dy).
  void moveBy(double dx, double dy);

  double myW_ = 0;
  double myH_ = 0;
  double lengthY_ = 0;
  double timeX_ = 0;
  double lengthX_ = 0;
  double allY_ = 0;
  plat::ui::Rect startFrame_;
};
