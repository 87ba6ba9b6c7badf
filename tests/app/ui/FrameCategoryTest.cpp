/*
 * Checks small UI helpers one by one: frame arithmetic and tree searches on views, a list item
 * width, system sounds, a record filled from a dictionary, and views built from interface files.
 * The view tests build their own little trees and need no fixture, while the width and sound tests
 * run on the app fixture. Sound records, build settings and interface files live in shared
 * objects, so the sound tests reset the record before counting and the interface file test
 * unregisters what it added.
 */
#include "app/ui/UIViewMorlin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/ui/BQableModel.h"
#include "app/ui/NibUtil.h"
#include "app/ui/QiSysSoundPlayer.h"
#include "app/ui/UIAdapterUtil.h"
#include "app/core/ModelUtils.h"
#include "platform/BuildSettings.h"
#include "platform/FileManager.h"
#include "platform/AppPaths.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/ScrollView.h"
#include "tests/app/ui/ViewKitTestSupport.h"

using plat::ui::make;
using plat::ui::Point;
using plat::ui::Rect;
using plat::ui::Size;
using plat::ui::View;

namespace {

// One setter call and the whole frame it must leave behind, so a setter that also disturbs another
// edge or size fails as well. The name only labels a failure.
struct EdgeCase {
  const char* name;
  std::function<void(View&)> set;
  Rect frame;  // the frame afterwards, from (10, 20, 30, 40)
};

TEST(FrameCategoryTest, SettersMoveOrResizeOnlyWhatTheySay) {
  // Moving an edge or centre keeps the size, so the origin is worked back from it: right 100 gives
  // x = 100 - 30 = 70, bottom 100 gives y = 100 - 40 = 60, and centre 50 gives x = 50 - 15 = 35 or
  // y = 50 - 20 = 30.
  const EdgeCase cases[] = {
      {"left", [](View& v) { UIViewMorlin::setLeft(v, 5); }, Rect(5, 20, 30, 40)},
      {"top", [](View& v) { UIViewMorlin::setTop(v, 7); }, Rect(10, 7, 30, 40)},
      {"right", [](View& v) { UIViewMorlin::setRight(v, 100); }, Rect(70, 20, 30, 40)},
      {"bottom", [](View& v) { UIViewMorlin::setBottom(v, 100); }, Rect(10, 60, 30, 40)},
      {"centerX", [](View& v) { UIViewMorlin::setCenterX(v, 50); }, Rect(35, 20, 30, 40)},
      {"centerY", [](View& v) { UIViewMorlin::setCenterY(v, 50); }, Rect(10, 30, 30, 40)},
      {"width", [](View& v) { UIViewMorlin::setWidth(v, 12); }, Rect(10, 20, 12, 40)},
      {"height", [](View& v) { UIViewMorlin::setHeight(v, 12); }, Rect(10, 20, 30, 12)},
      {"origin", [](View& v) { UIViewMorlin::setOrigin(v, {1, 2}); }, Rect(1, 2, 30, 40)},
      {"size", [](View& v) { UIViewMorlin::setSize(v, {3, 4}); }, Rect(10, 20, 3, 4)},
  };
  for (const EdgeCase& c : cases) {
    // Each case gets a fresh view, so the expected frames don't depend on the order of the table.
    View v(Rect(10, 20, 30, 40));
    c.set(v);
    EXPECT_EQ(v.frame(), c.frame) << c.name;
  }
  // The getters derive their values from the frame: right is 10 + 30 = 40, bottom 20 + 40 = 60,
  // and the centre is (10 + 15, 20 + 20) = (25, 40).
  View v(Rect(10, 20, 30, 40));
  EXPECT_EQ(UIViewMorlin::right(v), 40);
  EXPECT_EQ(UIViewMorlin::bottom(v), 60);
  EXPECT_EQ(UIViewMorlin::centerX(v), 25);
  EXPECT_EQ(UIViewMorlin::centerY(v), 40);
  EXPECT_TRUE(UIViewMorlin::visible(v));
  UIViewMorlin::setVisible(v, false);
  EXPECT_TRUE(v.isHidden());
}

TEST(FrameCategoryTest, ScreenPositionsSumTheChainAndScrollOffsetsComeOff) {
  auto window = make<plat::ui::Window>(Rect(0, 0, 375, 667));
  auto table = make<plat::ui::ScrollView>(Rect(0, 64, 375, 603));
  table->setContentSize({375, 2000});
  window->addSubview(table);
  auto cell = make<View>(Rect(0, 400, 375, 44));
  table->addSubview(cell);
  auto label = make<plat::ui::Label>(Rect(15, 12, 100, 20));
  cell->addSubview(label);
  // These 200 points must show up in screenViewY and screenFrame only. screenY stays the plain sum
  // of origins, 476, while the scrolled position is 476 - 200 = 276.
  table->setContentOffset({0, 200});

  EXPECT_EQ(UIViewMorlin::screenX(*label), 15);
  EXPECT_EQ(UIViewMorlin::screenY(*label), 12 + 400 + 64);
  EXPECT_EQ(UIViewMorlin::screenViewY(*label), UIViewMorlin::screenY(*label) - 200);
  EXPECT_EQ(UIViewMorlin::screenFrame(*label), Rect(15, 276, 100, 20));
  // The scroll view's own offset counts for itself too.
  EXPECT_EQ(UIViewMorlin::screenViewY(*table), 64 - 200);

  // The sum stops before the named view's own origin and leaves scrolling out: up to the table it
  // is 12 + 400 = 412, although the table is scrolled by 200.
  EXPECT_EQ(UIViewMorlin::offsetFromView(*label, cell.get()), (Point{15, 12}));
  EXPECT_EQ(UIViewMorlin::offsetFromView(*label, table.get()), (Point{15, 412}));
  EXPECT_EQ(UIViewMorlin::offsetFromView(*label, label.get()), (Point{0, 0}));
  // A view that is not above it: the sums run to the top, as screenX/Y do.
  View stranger(Rect(1, 1, 1, 1));
  EXPECT_EQ(UIViewMorlin::offsetFromView(*label, &stranger),
            (Point{UIViewMorlin::screenX(*label), UIViewMorlin::screenY(*label)}));
}

TEST(FrameCategoryTest, SearchesDownAndUpTheTree) {
  auto scroll = make<plat::ui::ScrollView>(Rect(0, 0, 100, 100));
  // The search tests the starting view before its children, so a match can be the argument itself.
  EXPECT_EQ(UIViewMorlin::descendantOrSelfWithClass<plat::ui::ScrollView>(*scroll), scroll.get());

  auto root = make<View>(Rect(0, 0, 100, 100));
  auto first = make<View>(Rect());
  auto second = make<View>(Rect());
  auto deepLabel = make<plat::ui::Label>(Rect());
  auto laterLabel = make<plat::ui::Label>(Rect());
  root->addSubview(first);
  root->addSubview(second);
  first->addSubview(deepLabel);  // the first subview's whole subtree comes first
  second->addSubview(laterLabel);
  EXPECT_EQ(UIViewMorlin::descendantOrSelfWithClass<plat::ui::Label>(*root), deepLabel.get());
  EXPECT_EQ(UIViewMorlin::descendantOrSelfWithClass<plat::ui::ScrollView>(*root), nullptr);

  auto inner = make<View>(Rect());
  // Hanging root under scroll completes the chain inner, deepLabel, first, root, scroll. The
  // upward search from inner has to pass three views that don't match before it reaches the scroll
  // view.
  scroll->addSubview(root);
  deepLabel->addSubview(inner);
  EXPECT_EQ(UIViewMorlin::ancestorOrSelfWithClass<plat::ui::ScrollView>(*inner), scroll.get());
  EXPECT_EQ(UIViewMorlin::ancestorOrSelfWithClass<plat::ui::Label>(*deepLabel), deepLabel.get());
  EXPECT_EQ(UIViewMorlin::ancestorOrSelfWithClass<plat::ui::Window>(*inner), nullptr);
}

TEST(FrameCategoryTest, TreeChoresKeepTheOrder) {
  auto root = make<View>(Rect());
  std::vector<View::Ptr> children{make<View>(Rect()), make<View>(Rect()), make<View>(Rect())};
  UIViewMorlin::addSubviews(*root, children);
  // This compares shared pointers, so it holds only if the very same views are there in the order
  // given.
  ASSERT_EQ(root->subviews(), children);
  UIViewMorlin::removeAllSubviews(*root);
  EXPECT_TRUE(root->subviews().empty());
  // The vector still owns the children after their removal, which lets the test check that each
  // one's link to its parent was cleared.
  for (const auto& child : children) EXPECT_EQ(child->superview(), nullptr);
}

// A screen whose root view names it as its next responder.
class TestScreen : public plat::ui::ScreenController {
 public:
  std::shared_ptr<View> screenView() override {
    if (!view_) {
      // The view is built on first use and then kept, so repeated calls return the same one.
      // shared_from_this() needs a shared_ptr that already owns the screen, so this can't run from
      // a constructor or on a screen on the stack; the test uses make_shared.
      view_ = make<View>(Rect(0, 0, 375, 667));
      view_->setOwningResponder(
          std::static_pointer_cast<plat::ui::ScreenController>(shared_from_this()));
    }
    return view_;
  }

 private:
  std::shared_ptr<View> view_;
};

TEST(FrameCategoryTest, TheOwningScreenIsFoundFromTheSuperviewUp) {
  auto outer = std::make_shared<TestScreen>();
  auto inner = std::make_shared<TestScreen>();
  // The chain is button, inner root, outer root. The search starts at the superview, so the button
  // finds the inner screen first, while the outer root has nothing above it and gives null.
  outer->screenView()->addSubview(inner->screenView());
  auto button = make<View>(Rect());
  inner->screenView()->addSubview(button);

  EXPECT_EQ(UIViewMorlin::viewController(*button), inner.get());
  // A screen's own root view answers the screen above it, not its own.
  EXPECT_EQ(UIViewMorlin::viewController(*inner->screenView()), outer.get());
  EXPECT_EQ(UIViewMorlin::viewController(*outer->screenView()), nullptr);
  View alone(Rect(0, 0, 1, 1));
  EXPECT_EQ(UIViewMorlin::viewController(alone), nullptr);
}

// Adds nothing of its own to AppTest; it gives the tests below that fixture's setup under their
// own name.
class SmallUtilitiesTest : public apptest::AppTest {};

TEST_F(SmallUtilitiesTest, SuperStudentItemsAreWiderOnAPad) {
  EXPECT_EQ(UIAdapterUtil::getSuperStudentListItemWidth(), 40);
  plat::BuildSettings::shared().overrideForTesting("device.model", "iPad6,7");
  EXPECT_EQ(UIAdapterUtil::getSuperStudentListItemWidth(), 50);
  // A device that cannot tell its idiom.
  plat::BuildSettings::shared().overrideForTesting("device.model", "");
  plat::BuildSettings::shared().overrideForTesting("device.localizedModel", "");
  // The answer drops from 50 back to 40, so an unknown idiom counts as the narrow case and the
  // width is worked out anew on each call, not kept from the one before.
  EXPECT_EQ(UIAdapterUtil::getSuperStudentListItemWidth(), 40);
}

TEST_F(SmallUtilitiesTest, ASoundPlayerPlaysItsRegisteredFileAndLetsItGoWhenDestroyed) {
  // The record of played sounds is shared by the process, so it must be cleared before a test
  // counts its entries.
  plat::SystemSound::resetForTesting();
  const std::string wav = plat::AppPaths::documents() + "/ding.wav";
  std::string header = "RIFF";
  // The explicit length 4 is needed because the text holds zero bytes; built from a plain C string
  // it would end after the first byte.
  header += std::string("\x24\x00\x00\x00", 4) + "WAVEfmt ";
  ASSERT_TRUE(plat::FileManager::writeAtomically(wav, header + std::string(32, '\0')));
  // The id is declared outside the block because it must outlive the player: the closing brace
  // destroys the player, and the check after it asks whether the id is still registered.
  plat::SystemSoundID id = 0;
  {
    QiSysSoundPlayer player(wav);
    id = player.soundID();
    ASSERT_NE(id, 0u);
    player.playSystemSound();
    player.playAlertSound();
    const auto played = plat::SystemSound::playedSounds();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].path, wav);
    EXPECT_FALSE(played[0].alert);
    EXPECT_TRUE(played[1].alert);
  }
  EXPECT_FALSE(plat::SystemSound::isRegistered(id));

  const std::string text = plat::AppPaths::documents() + "/note.txt";
  ASSERT_TRUE(plat::FileManager::writeAtomically(text, std::string("not a sound at all")));
  QiSysSoundPlayer notASound(text);
  QiSysSoundPlayer missing(plat::AppPaths::documents() + "/none.wav");
  // Id 0 means that nothing was registered, both for a file that exists but holds no sound and for
  // a path with no file.
  EXPECT_EQ(notASound.soundID(), 0u);
  EXPECT_EQ(missing.soundID(), 0u);
  missing.playSystemSound();
  // Still the two sounds from the block above: playing with id 0 adds no record, and destroying
  // the first player did not erase its entries.
  EXPECT_EQ(plat::SystemSound::playedSounds().size(), 2u);
}

TEST_F(SmallUtilitiesTest, TheSystemsOwnSoundsPlayWithoutAFileAndAreNeverHandedOut) {
  plat::SystemSound::resetForTesting();
  EXPECT_TRUE(plat::SystemSound::isRegistered(plat::kSystemSoundVibrate));
  EXPECT_TRUE(plat::SystemSound::isRegistered(plat::kSystemSoundNewMessage));
  EXPECT_FALSE(plat::SystemSound::isRegistered(1108));
  plat::SystemSound::play(plat::kSystemSoundVibrate);
  plat::SystemSound::playAlert(plat::kSystemSoundNewMessage);
  plat::SystemSound::play(1108);
  const auto played = plat::SystemSound::playedSounds();
  // Three sounds were asked for but two are recorded, since 1108 is not registered and playing it
  // leaves no trace.
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].sound, 4095u);
  EXPECT_TRUE(played[0].path.empty());
  EXPECT_FALSE(played[0].alert);
  EXPECT_EQ(played[1].sound, 1109u);
  EXPECT_TRUE(played[1].alert);
  plat::SystemSound::dispose(plat::kSystemSoundVibrate);
  EXPECT_TRUE(plat::SystemSound::isRegistered(plat::kSystemSoundVibrate)) << "the system's own cannot be let go";
}

TEST(LabelRecordTest, FilledByDictionaryKey) {
  Json::Value dic;
  // A number goes in and the text "12" must come out, so the filling converts to the field's type.
  // The key with no matching field is passed over without disturbing the others.
  dic["label_id"] = 12;
  dic["label_name"] = "Grammar";
  dic["create_time"] = "2026-03-14";
  dic["unknown"] = "skipped";
  BQableModel label;
  ModelUtils::setAttributes(label, dic);
  EXPECT_EQ(label.label_id, "12");
  EXPECT_EQ(label.label_name, "Grammar");
  EXPECT_EQ(label.create_time, "2026-03-14");
}

TEST(NibUtilTest, AnswersTheLastTopLevelObjectBuiltWithTheOwner) {
  auto& files = plat::ui::InterfaceFiles::shared();
  auto owner = make<View>();
  plat::ui::Responder* seenOwner = nullptr;
  auto first = make<View>();
  auto last = make<plat::ui::Label>();
  // The builder refers to locals of this test by reference, so it has to be unregistered before
  // they go out of scope.
  files.registerFile("TwoViews", [&](plat::ui::InterfaceFileLoad& load) {
    seenOwner = load.owner();
    return std::vector<std::shared_ptr<View>>{first, last};
  });
  files.registerFile("Empty", [](plat::ui::InterfaceFileLoad&) { return std::vector<std::shared_ptr<View>>{}; });

  // These checks are EXPECT and not ASSERT for a reason to keep: a failing ASSERT would return at
  // once and leave both names in the shared registry.
  EXPECT_EQ(NibUtil::loadNibViewWithNibName("TwoViews", owner.get()), last);
  EXPECT_EQ(seenOwner, owner.get());
  // A file that builds no objects gives null, the same answer as a name that was never registered.
  EXPECT_EQ(NibUtil::loadNibViewWithNibName("Empty", owner.get()), nullptr);
  EXPECT_EQ(NibUtil::loadNibViewWithNibName("NoSuchFile", nullptr), nullptr);
  files.unregisterFile("TwoViews");
  files.unregisterFile("Empty");
}

}  // namespace
