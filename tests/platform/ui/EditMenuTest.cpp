// The link label (finding links and reporting the tapped one), the edit
// menu asked of the first responder one action at a time, and the general
// pasteboard.
#include <gtest/gtest.h>

#include "platform/NotificationCenter.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace editmenutest {

using testing::UiTest;

// Whichever view a test leaves as first responder, and whatever it does to the one shared menu
// controller, would reach the next test. Both are therefore put back here, before the base fixture
// tears down.
class EditMenuTest : public UiTest {
 protected:
  void TearDown() override {
    // Null is normal here: a test may never set a first responder, or may end with it already
    // resigned.
    if (Responder* first = Responder::currentFirstResponder()) first->forceResignFirstResponder();
    MenuController::sharedMenuController().resetForTesting();
    UiTest::TearDown();
  }
};

TEST_F(EditMenuTest, LinksAreFoundByKindWithTheirUtf16Ranges) {
  struct Case {
    const char* text;
    bool mentions;
    bool topics;
    std::vector<DetectedLink> links;
  };
  const Case cases[] = {
      {"see https://a.test/x?y=1 now", false, false, {{LinkType::Url, "https://a.test/x?y=1", {4, 20}}}},
      {"ftp://f.test and mail amy@b.test", false, false,
       {{LinkType::Url, "ftp://f.test", {0, 12}}, {LinkType::Email, "amy@b.test", {22, 10}}}},
      {"call +86-138-0000-1234", false, false, {{LinkType::PhoneNumber, "+86-138-0000-1234", {5, 17}}}},
      // Wide characters count one UTF-16 unit each before the link.
      {"你好 http://c.test", false, false, {{LinkType::Url, "http://c.test", {3, 13}}}},
      {"@amy #topic# x", false, false, {}},
      {"@amy #topic# x", true, true, {{LinkType::Mention, "@amy", {0, 4}}, {LinkType::Topic, "#topic#", {5, 7}}}},
      // The digits of an address stay in the address.
      {"http://d.test/1234567", false, false, {{LinkType::Url, "http://d.test/1234567", {0, 21}}}},
      {"plain words 12345", false, false, {}},
  };
  for (const Case& c : cases) {
    // Whole lists are compared, so the order of the links and the absence of extra ones count too.
    EXPECT_EQ(LinkLabel::detectLinks(c.text, c.mentions, c.topics), c.links) << c.text;
  }
}

TEST_F(EditMenuTest, ATapOnALinkReportsItAndElsewhereGoesUpTheChain) {
  Window window(Rect(0, 0, 320, 480));
  window.makeKeyAndVisible();
  auto label = std::make_shared<LinkLabel>(Rect(0, 0, 320, 20));
  label->setFont(Font::systemFontOfSize(10));
  // At 10 points every letter is 5 wide: "go " ends at 12.5, the address
  // runs from there.
  label->setText("go https://a.test");
  window.addSubview(label);
  std::vector<std::pair<std::string, LinkType>> taps;
  label->setLinkTapped([&](const std::string& link, LinkType type) { taps.emplace_back(link, type); });
  TouchInjector finger(window);
  // x = 5 falls inside "go" and x = 20 inside the address. The first tap must leave the list
  // empty, so that the single entry checked after the second tap can only be the link's.
  finger.tap(Point{5, 10});
  EXPECT_TRUE(taps.empty()) << "a plain word";
  finger.tap(Point{20, 10});
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].first, "https://a.test");
  EXPECT_EQ(taps[0].second, LinkType::Url);
  EXPECT_EQ(label->linkAtPoint(Point{200, 10}), nullptr) << "past the text";
  // The links are drawn in the link colour, underlined.
  ASSERT_TRUE(label->attributedText());
  // The address starts at index 3, after "go ", so index 5 lies within it.
  const TextAttributes attrs = label->attributedText()->attributesAtIndex(5);
  EXPECT_EQ(attrs.underlineStyle, std::optional<int>(1));
  EXPECT_EQ(attrs.foregroundColor, std::optional<Color>(label->linkColor()));
}

// A first responder that accepts every action except "add:" and records what it was asked and what
// it was told to do. The two lists are kept apart because being asked must not count as
// performing.
class MenuResponder : public View {
 public:
  bool canBecomeFirstResponder() const override { return true; }
  bool canPerformAction(const std::string& action, const Responder*) const override {
    asked.push_back(action);
    return action != "add:";
  }
  bool performAction(const std::string& action, Responder*) override {
    performed.push_back(action);
    return true;
  }
  // Mutable because canPerformAction is const and still has to record the question.
  mutable std::vector<std::string> asked;
  std::vector<std::string> performed;
};

TEST_F(EditMenuTest, TheMenuShowsWhatTheFirstResponderAcceptsAndHasItPerformThePick) {
  auto& menu = MenuController::sharedMenuController();
  auto view = std::make_shared<MenuResponder>();
  menu.setMenuItems({{"Add", "add:"}, {"Copy", "copy2:"}, {"Delete", "delete2:"}});
  menu.setTargetRect(Rect(1, 2, 3, 4), *view);
  menu.setArrowDirection(MenuArrowDirection::Down);
  // This request is refused and not remembered: the menu has to be asked for again once the view
  // is first responder.
  menu.setMenuVisible(true, true);
  EXPECT_FALSE(menu.isMenuVisible()) << "no first responder: nothing to offer";
  ASSERT_TRUE(view->becomeFirstResponder());
  menu.setMenuVisible(true, true);
  ASSERT_TRUE(menu.isMenuVisible());
  // Showing the menu may already have put questions to the view. Clearing the list leaves only
  // those that visibleItems asks, one for each item in the order of the items, the refused one
  // included.
  view->asked.clear();
  EXPECT_EQ(menu.visibleItems(), (std::vector<MenuItem>{{"Copy", "copy2:"}, {"Delete", "delete2:"}}));
  EXPECT_EQ(view->asked, (std::vector<std::string>{"add:", "copy2:", "delete2:"}));
  EXPECT_EQ(menu.targetRect(), Rect(1, 2, 3, 4));
  EXPECT_EQ(menu.targetView().get(), view.get());
  EXPECT_FALSE(menu.performItem("add:")) << "not offered";
  EXPECT_TRUE(menu.performItem("delete2:"));
  EXPECT_FALSE(menu.isMenuVisible());
  // A pick closes the menu, so an item that was on offer a moment ago is turned down now. Neither
  // refused pick may reach the view, which is why its list ends with "delete2:" alone.
  EXPECT_FALSE(menu.performItem("copy2:")) << "the menu closed";
  EXPECT_EQ(view->performed, std::vector<std::string>{"delete2:"});
}

// Hiding the menu posts a notification, and an observer may resign the first responder in reply.
// The pick must still arrive, so the target cannot be looked up afresh after the menu has hidden.
TEST_F(EditMenuTest, ThePickGoesToTheResponderThatWasFirstEvenWhenTheHiddenMenuMakesItLetGo) {
  auto& menu = MenuController::sharedMenuController();
  auto view = std::make_shared<MenuResponder>();
  menu.setMenuItems({{"Keep", "keep:"}});
  menu.setTargetRect(Rect(0, 0, 10, 10), *view);
  ASSERT_TRUE(view->becomeFirstResponder());
  menu.setMenuVisible(true, true);
  ASSERT_TRUE(menu.isMenuVisible());
  int hidden = 0;
  const auto token = NotificationCenter::defaultCenter().addObserverForName(
      kMenuControllerDidHideMenuNotification, {}, [&](const Notification&) {
        ++hidden;
        view->resignFirstResponder();
      });
  EXPECT_TRUE(menu.performItem("keep:"));
  // The observer refers to locals of this test, so it must be removed before they go out of scope.
  NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(hidden, 1);
  // Together these show that the view had really let go and was still handed the action.
  EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
  EXPECT_EQ(view->performed, std::vector<std::string>{"keep:"});
}

TEST_F(EditMenuTest, ThePasteboardKeepsTheLastString) {
  Pasteboard& board = Pasteboard::generalPasteboard();
  // The general pasteboard is shared by the whole process, so it is emptied before the first check
  // and again at the end.
  board.resetForTesting();
  EXPECT_FALSE(board.string());
  board.setString("one");
  board.setString("二");
  EXPECT_EQ(board.string(), std::optional<std::string>("二"));
  board.resetForTesting();
}

}  // namespace editmenutest
}  // namespace plat::ui
