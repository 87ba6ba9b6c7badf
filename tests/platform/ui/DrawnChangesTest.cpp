// What the tree tells a watcher of its pictures: a layer's changed value
// with the view it belongs to (a free sublayer's by the view above it), a
// view's edits and redraws, nothing for a value set again; told while
// armed, until the listener says it heard one.
#include "platform/ui/DrawnChanges.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

class DrawnChangesTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    DrawnChanges::setListener([this](const View* view) {
      told.push_back(view);
      return hears;
    });
  }
  void TearDown() override {
    DrawnChanges::setListener({});
    UiTest::TearDown();
  }
  std::vector<const View*> told;
  bool hears = true;
};

TEST_F(DrawnChangesTest, AChangeIsToldWithItsViewOncePerArming) {
  auto outer = make<View>(Rect(0, 0, 100, 100));
  auto inner = make<Label>(Rect(0, 0, 50, 20));
  outer->addSubview(inner);
  // Not armed: nothing is told.
  inner->setAlpha(0.5);
  EXPECT_TRUE(told.empty());
  EXPECT_FALSE(DrawnChanges::isArmed());

  struct Case {
    const char* what;
    std::function<void()> change;
    const View* view;  // told with
  };
  auto shape = ShapeLayer::layer();
  outer->layer().addSublayer(shape);
  const std::vector<Case> cases = {
      {"a view's frame", [&] { inner->setFrame(Rect(1, 2, 50, 20)); }, inner.get()},
      {"a view's colour", [&] { inner->setBackgroundColor(Color::rgba(1, 0, 0)); }, inner.get()},
      {"a label's text", [&] { inner->setText("new"); }, inner.get()},
      {"a view hidden", [&] { inner->setHidden(true); }, inner.get()},
      {"a free sublayer's stroke, by the view above it", [&] { shape->setStrokeEnd(0.5); }, outer.get()},
      {"a layer's corner", [&] { outer->layer().setCornerRadius(4); }, outer.get()},
      {"a subview brought to the front", [&] { outer->bringSubviewToFront(inner.get()); }, outer.get()},
      {"a subview that goes", [&] { inner->removeFromSuperview(); }, outer.get()},
  };
  for (const Case& c : cases) {
    told.clear();
    DrawnChanges::arm();
    c.change();
    ASSERT_FALSE(told.empty()) << c.what;
    EXPECT_EQ(told.front(), c.view) << c.what;
    EXPECT_EQ(told.size(), 1u) << c.what << ": heard, so disarmed";
    EXPECT_FALSE(DrawnChanges::isArmed()) << c.what;
  }
  // A value set again changes nothing and tells nothing.
  outer->addSubview(inner);
  told.clear();
  DrawnChanges::arm();
  inner->setAlpha(inner->alpha());
  outer->layer().setCornerRadius(4);
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(DrawnChanges::isArmed());
}

TEST_F(DrawnChangesTest, AChangePassedOverLeavesTheListenerArmed) {
  auto view = make<View>(Rect(0, 0, 10, 10));
  hears = false;
  DrawnChanges::arm();
  view->setAlpha(0.3);
  view->setAlpha(0.6);
  EXPECT_EQ(told.size(), 2u);
  EXPECT_TRUE(DrawnChanges::isArmed());
  hears = true;
  view->setAlpha(0.9);
  view->setAlpha(1.0);
  EXPECT_EQ(told.size(), 3u);
  EXPECT_FALSE(DrawnChanges::isArmed());
  // A layer whose view went is told without one.
  auto layer = view->layerHandle();
  view.reset();
  told.clear();
  DrawnChanges::arm();
  layer->setOpacity(0.2);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], nullptr);
}

}  // namespace
}  // namespace plat::ui
