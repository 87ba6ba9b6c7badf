// The emoji table and keyboard: table order and indexes, the emoji test,
// page layout with and without the send key, the send key's state, taps,
// paging and the shared instance under concurrent first use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "app/chat/BQEmojBoardView.h"
#include "app/chat/BQEmojListView.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/EmojHelper.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/chat/ChatTestSupport.h"

namespace chatemojtest {

// Checks the chat's emoji keyboard from the bottom up: first the table and its emoji test, then
// one page's places, then a whole list with its pages, dots and taps. The class here is the far
// end of a tap: it turns delegate calls into texts in one vector, so a single comparison covers
// which calls came, with which emoji and in which order. The send key learns of the input text
// through the shared notification center, so tests that need it enabled post a text first. The
// concurrency check runs in a process of its own, because the shared helper is made once per
// process.
class EmojCalls final : public BQEmojBoardDelegate {
 public:
  void emojSelect(const EmojInfo& emoj) override { calls.push_back("select " + emoj.emjStr); }
  void emojDelete() override { calls.push_back("delete"); }
  void emojSend() override { calls.push_back("send"); }
  std::vector<std::string> calls;
};

// The code point of a one-character text.
char32_t codePointOf(const std::string& text) {
  const std::u16string u = plat::text::toUtf16(text);
  // Joins a surrogate pair. For U+1F625 the units are D83D and DE25: 0x3D shifted by ten bits is
  // 0xF400, plus 0x225 is 0xF625, plus 0x10000 is 0x1F625.
  if (u.size() == 2) return ((static_cast<char32_t>(u[0]) - 0xD800) << 10) + (u[1] - 0xDC00) + 0x10000;
  // An empty text, or one of more than two units, gives 0, which equals none of the expected code
  // points, so such an entry fails its check.
  return u.size() == 1 ? u[0] : 0;
}

using ChatEmojTest = chattest::ChatTest;

TEST_F(ChatEmojTest, TheTableHoldsItsEntriesInOrder) {
  ASSERT_EQ(EmojHelper::emojCount(), 165u);
  EXPECT_EQ(codePointOf(EmojHelper::emojAtIndex(0)->emjStr), 0x1F625u);
  // Compares the stored UTF-8 bytes directly, without the conversion that codePointOf relies on.
  EXPECT_EQ(EmojHelper::emojAtIndex(0)->emjStr, "\xF0\x9F\x98\xA5");
  EXPECT_EQ(codePointOf(EmojHelper::emojAtIndex(164)->emjStr), 0x1F6BAu);
  // Spot checks along the table, one unit and two.
  const std::pair<size_t, char32_t> spots[] = {{23, 0x261D}, {51, 0x2615}, {70, 0x2B50}, {147, 0x1F004},
                                               {148, 0x303D}, {150, 0x1F6A5}};
  for (const auto& spot : spots) EXPECT_EQ(codePointOf(EmojHelper::emojAtIndex(spot.first)->emjStr), spot.second);
  size_t twoUnits = 0;
  for (size_t i = 0; i < EmojHelper::emojCount(); ++i) {
    const auto emoj = EmojHelper::emojAtIndex(i);
    // An entry carries its own position. Key tags are compared with the same indexes further down,
    // so inserting an entry in the middle shifts everything after it.
    EXPECT_EQ(emoj->index, i);
    EXPECT_TRUE(emoj->imageName.empty() && emoj->codeID.empty());
    const size_t units = plat::text::utf16Length(emoj->emjStr);
    EXPECT_TRUE(units == 1 || units == 2) << i;
    if (units == 2) ++twoUnits;
    // Every entry passes the keyboard's own emoji test.
    EXPECT_TRUE(EmojHelper::isEmojStr(emoj->emjStr)) << i;
  }
  // The other 21 of the 165 entries are single units, so swapping an entry of one kind for the
  // other fails here even if the total stays the same.
  EXPECT_EQ(twoUnits, 144u);
  // The index equal to the count is the first one out of range and gives an empty pointer.
  EXPECT_FALSE(EmojHelper::emojAtIndex(165));
}

TEST_F(ChatEmojTest, TheEmojiTestLooksAtTheFirstUnits) {
  struct Case {
    std::u16string units;
    bool emoji;
  };
  // The unpaired surrogates are built from lists of units, because a universal character name in a
  // literal may not name a surrogate.
  const Case cases[] = {
      {u"\U0001F625", true},             // two units
      {u"1\u20E3", true},                // a keycap
      {u"\u2615", true},                 // one unit in the symbol block
      {u"\u00A9", true},                 // a listed single unit
      {u"\u303D", true},
      {u"\u2B07", true},
      {u"ab", false},                    // two letters
      {u"a\u2615", false},               // a letter first
      {std::u16string{0xDC00, 'x'}, false},   // a low surrogate first
      {std::u16string{0xDC00, 0x20E3}, true}, // ... unless a keycap follows
      {std::u16string{0xD83D}, false},        // a high surrogate alone
      {u"\U0001F800", false},                 // beyond the emoji planes' range
      {u"\U0001D000", true},
      {u"\u20FF", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EmojHelper::isEmojStr(std::u16string_view(c.units)), c.emoji)
        << plat::text::toUtf8(c.units) << " / " << c.units.size();
  }
  // The same test through the UTF-8 overload; these three bytes are U+2615, which also appears in
  // the table above.
  EXPECT_TRUE(EmojHelper::isEmojStr(std::string("\xE2\x98\x95")));
}

TEST_F(ChatEmojTest, PagesLayOutTheirPlacesKeysLast) {
  struct Case {
    bool send;
    size_t first;
    size_t shown;
    size_t hidden;
  };
  // With a send key a page holds 30 emoji, so page 5 starts at 5 × 30 = 150 and shows the last 15.
  // Without it a page holds 31, starts at 155 and shows 10, which leaves 21 places hidden. Both
  // ways 165 entries need six pages.
  for (const Case& c : {Case{true, 150, 15, 15}, Case{false, 155, 10, 21}}) {
    auto list = BQEmojListView::initWithFrame(plat::ui::Rect(0, 0, 320, 216), c.send);
    EXPECT_EQ(list->pageCount(), 6);
    auto page = BQEmojBoardView::initWithFrame(plat::ui::Rect(0, 0, 320, 198), 5, c.send);
    const auto& places = page->emojBtns();
    ASSERT_EQ(places.size(), 32u);
    const size_t n = c.send ? 30 : 31;
    size_t shown = 0;
    size_t hidden = 0;
    for (size_t j = 0; j < n; ++j) {
      if (places[j]->isHidden()) {
        ++hidden;
        continue;
      }
      // Expects the tag from the number of keys shown so far, so the visible keys must carry
      // consecutive table indexes.
      EXPECT_EQ(places[j]->tag(), static_cast<int64_t>(c.first + shown));
      EXPECT_EQ(places[j]->titleForState(plat::ui::kControlStateNormal),
                EmojHelper::emojAtIndex(c.first + shown)->emjStr);
      ++shown;
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(hidden, c.hidden);
    // The delete key takes place 31 (with a send key) or 32; the send key 32.
    EXPECT_EQ(places[n], page->delBtn());
    if (c.send) {
      EXPECT_EQ(places[31], page->sendBtn());
    } else {
      EXPECT_FALSE(page->sendBtn());
    }
    // Place 32 is the bottom right cell of the 8 × 4 grid.
    const double cellWidth = (320 - 18) / 8.0;
    const double cellHeight = (198 - 18) / 4.0;
    // The cells are 37.75 by 45, so the last one starts at 273.25, 144 and ends at 311, 189, which
    // leaves the same margin of 9 as at the top left.
    EXPECT_EQ(places[31]->frame(), plat::ui::Rect(9 + 7 * cellWidth, 9 + 3 * cellHeight, cellWidth, cellHeight));
    EXPECT_EQ(places[0]->frame(), plat::ui::Rect(9, 9, cellWidth, cellHeight));
  }
}

TEST_F(ChatEmojTest, TheSendKeyFollowsTheInputText) {
  auto page = BQEmojBoardView::initWithFrame(plat::ui::Rect(0, 0, 320, 198), 0, true);
  EXPECT_FALSE(page->sendBtn()->isEnabled());
  auto& center = plat::NotificationCenter::defaultCenter();
  center.postNotificationName(kNotificationChatToolText, plat::NotificationObject::make(std::string()));
  EXPECT_FALSE(page->sendBtn()->isEnabled());
  center.postNotificationName(kNotificationChatToolText, plat::NotificationObject::make(std::string("hi")));
  // Read straight after the post with no turn of the main loop, so the board has to react within
  // the post itself.
  EXPECT_TRUE(page->sendBtn()->isEnabled());
  EXPECT_EQ(page->sendBtn()->currentTitleColor(), plat::ui::Color::fromBytes(1, 123, 255));
  center.postNotificationName(kNotificationChatToolText, plat::NotificationObject::make(std::string()));
  EXPECT_FALSE(page->sendBtn()->isEnabled());
  // A board going away stops listening.
  const size_t observers = center.observerCount();
  // Exactly one observer fewer means that a board registers once and that its registration doesn't
  // keep it alive. Comparing with the earlier count leaves room for other observers in the shared
  // center.
  page.reset();
  EXPECT_EQ(center.observerCount(), observers - 1);
}

TEST_F(ChatEmojTest, TapsReachTheKeyboardsDelegate) {
  plat::ui::Window window(plat::ui::Rect(0, 0, 320, 568));
  window.makeKeyAndVisible();
  auto list = BQEmojListView::initWithFrame(plat::ui::Rect(0, 352, 320, 216), true);
  window.addSubview(list);
  auto calls = std::make_shared<EmojCalls>();
  list->setDelegate(calls);
  // The send key starts disabled, so without this text the last tap would record no "send".
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationChatToolText,
                                                                 plat::NotificationObject::make(std::string("x")));
  auto board = std::dynamic_pointer_cast<BQEmojBoardView>(list->emojScrollView()->subviews().front());
  ASSERT_TRUE(board);
  plat::ui::TouchInjector finger(window);
  // The board is the first page, so place 1 holds table entry 1.
  ASSERT_TRUE(finger.tapView(*board->emojBtns()[1]));
  ASSERT_TRUE(finger.tapView(*board->delBtn()));
  ASSERT_TRUE(finger.tapView(*board->sendBtn()));
  EXPECT_EQ(calls->calls,
            (std::vector<std::string>{"select " + EmojHelper::emojAtIndex(1)->emjStr, "delete", "send"}));
}

TEST_F(ChatEmojTest, ScrollingPastHalfAPageTurnsTheDots) {
  auto list = BQEmojListView::initWithFrame(plat::ui::Rect(0, 0, 320, 216), false);
  auto& scroll = *list->emojScrollView();
  EXPECT_EQ(scroll.contentSize(), (plat::ui::Size{6 * 320, 216}));
  EXPECT_EQ(list->emojPageControll()->numberOfPages(), 6);
  // Half of a 320 wide page is 160. An offset of 159 still belongs to page 0 and 161 to page 1;
  // likewise 801 is just past the middle between pages 2 and 3.
  scroll.setContentOffset(plat::ui::Point{159, 0});
  EXPECT_EQ(list->emojPageControll()->currentPage(), 0);
  scroll.setContentOffset(plat::ui::Point{161, 0});
  EXPECT_EQ(list->emojPageControll()->currentPage(), 1);
  scroll.setContentOffset(plat::ui::Point{2 * 320 + 161, 0});
  EXPECT_EQ(list->emojPageControll()->currentPage(), 3);
  // Choosing a dot scrolls to its page.
  list->emojPageControll()->setCurrentPage(5);
  // The test calls the handler itself after setting the dot.
  list->pageChanged();
  // Gives the scroll time to finish. The offset passes other pages on its way, and the dots must
  // still end on page 5.
  plat::MainLoop::main().runFor(plat::seconds(1));
  EXPECT_EQ(scroll.contentOffset().x, 5 * 320);
  EXPECT_EQ(list->emojPageControll()->currentPage(), 5);
}

// Run in a fresh process (the thread-safe death-test style starts the test
// binary again), where these calls are the first.
int firstCallsFromThreads() {
  std::vector<EmojHelper*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    // Each thread writes only its own element of a vector that is already at full size, so no lock
    // is needed; the joins come before the first read.
    threads.emplace_back([&seen, i] { seen[i] = &EmojHelper::shareInstance(); });
  }
  for (auto& t : threads) t.join();
  for (EmojHelper* helper : seen) {
    if (helper != seen.front()) return 1;
  }
  // Code 1 stands for differing instances and 2 for a list of the wrong length, so the exit code
  // tells which check failed.
  return seen.front()->emojList().size() == 165 ? 0 : 2;
}

TEST(ChatEmojSharedTest, ConcurrentFirstCallsMakeOneInstance) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::exit turns the result into the child's exit code; only 0 passes.
  EXPECT_EXIT(std::exit(firstCallsFromThreads()), testing::ExitedWithCode(0), "");
}

}  // namespace chatemojtest
