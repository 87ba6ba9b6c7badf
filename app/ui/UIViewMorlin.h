// UIViewMorlin: the frame category every screen lays out with: edges,
// centre, size and origin of a view read and written as single numbers,
// positions on the screen, searches up and down the view tree, the screen
// that owns a view, and a few tree chores. Nothing is stored; every value
// comes from the view's frame, centre, hidden flag and superview chain.
// Class operations; main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace plat::ui {
class ScreenController;
}

class UIViewMorlin {
 public:
  using View = plat::ui::View;

  static double left(const View& v) { return v.frame().origin.x; }
  static void setLeft(View& v, double x);
  static double top(const View& v) { return v.frame().origin.y; }
  static void setTop(View& v, double y);
  static double right(const View& v);
  static void setRight(View& v, double right);
  static double bottom(const View& v);
  static void setBottom(View& v, double bottom);
  static double centerX(const View& v) { return v.center().x; }
  static void setCenterX(View& v, double x);
  static double centerY(const View& v) { return v.center().y; }
  static void setCenterY(View& v, double y);
  static double width(const View& v) { return v.frame().size.width; }
  static void setWidth(View& v, double width);
  static double height(const View& v) { return v.frame().size.height; }
  static void setHeight(View& v, double height);
  static plat::ui::Point origin(const View& v) { return v.frame().origin; }
  static void setOrigin(View& v, plat::ui::Point origin);
  static plat::ui::Size size(const View& v) { return v.frame().size; }
  static void setSize(View& v, plat::ui::Size size);
  static bool visible(const View& v) { return !v.isHidden(); }
  static void setVisible(View& v, bool visible) { v.setHidden(!visible); }

  // Sums of left (top) of the view and every superview, the window too.
  static double screenX(const View& v);
  static double screenY(const View& v);
  // The same, less the content offset of every scroll view on the way
  // (the view itself included when it is one).
  static double screenViewX(const View& v);
  static double screenViewY(const View& v);
  static plat::ui::Rect screenFrame(const View& v);
  // Sums of left and top over the view and its superviews, stopping before
  // `ancestor` (to the top when it is not an ancestor); (0, 0) for the
  // view itself.
  static plat::ui::Point offsetFromView(const View& v, const View* ancestor);

  // The view itself when it is a T, else the first T of a depth-first
  // search of the subviews in order; null when none.
  template <class T>
  static T* descendantOrSelfWithClass(View& v) {
    if (T* self = dynamic_cast<T*>(&v)) return self;
    for (const View::Ptr& child : v.subviews()) {
      if (T* found = descendantOrSelfWithClass<T>(*child)) return found;
    }
    return nullptr;
  }
  // The view itself when it is a T, else the nearest T above it; null at
  // the top.
  template <class T>
  static T* ancestorOrSelfWithClass(View& v) {
    for (View* at = &v; at; at = at->superview()) {
      if (T* found = dynamic_cast<T*>(at)) return found;
    }
    return nullptr;
  }

  // Removes the last subview again and again until none is left.
  static void removeAllSubviews(View& v);
  // The screen of the first view above this one (its superview first)
  // that is a screen's root view; null when none.
  static plat::ui::ScreenController* viewController(const View& v);
  static void addSubviews(View& v, const std::vector<View::Ptr>& views);
};
