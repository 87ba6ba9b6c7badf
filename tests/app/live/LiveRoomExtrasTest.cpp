// The live rooms' smaller companions on the manual clock, against the
// local server's live services: barrages (their pill, their flight, cut
// flights), the student menu (its buttons, the resting switch, share or
// save, no callbacks), the report sheet (reasons cached for half an hour,
// a failed list, closing by the backdrop, the report sent) and the
// translation strip (touches through its background, clearing).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/core/TimeUtil.h"
#include "app/live/LiveBarrageView.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveStudentMenuView.h"
#include "app/live/LiveTranslationView.h"
#include "app/live/LiveWatchReportList.h"
#include "app/ui/BQHitTableView.h"
#include "app/viewcontroller/live/AVpair/avpairmessage.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/live/LiveTestSupport.h"

namespace liveroomextrastest {

using plat::ui::Point;
using plat::ui::Rect;

// Puts live room views into a screen-sized room view, touches them through an injector and
// compares what the views, their callbacks and the local server's records then hold. The menu and
// report fixtures derive from this one, so they share its room, its finger and its resets. Two
// kinds of waiting are used: pass() moves the clock for animations and rests, while runUntil()
// waits for something that depends on a server answer. Where a view needs both, the answer is
// awaited first and the fade or layout gets its time afterwards.
class LiveRoomExtrasTest : public livetest::LiveTest {
 protected:
  // The base comes first because the room and the finger are built on its window_. The toast and
  // the user cache are shared objects that outlive a test: a leftover toast could end a wait for a
  // toast text too early, and a leftover profile could give a sender a nickname the test did not
  // set.
  void SetUp() override {
    LiveTest::SetUp();
    room_ = std::make_shared<plat::ui::View>(plat::ui::Screen::mainScreen().bounds());
    window_->addSubview(room_);
    finger_ = std::make_unique<plat::ui::TouchInjector>(*window_);
    plat::ui::Toast::resetForTesting();
    UserMgr::sharedInstance().resetForTesting();
  }
  // Six seconds is longer than the 5 s flight of a barrage, so flights a test left running end
  // while their room still exists. The finger was built on *window_ and the room hangs in that
  // window, so both are let go before the base tears down.
  void TearDown() override {
    pass(6);
    finger_.reset();
    room_.reset();
    LiveTest::TearDown();
  }
  // Picks the barrages out of the room by their type, in subview order, so the one shown first
  // comes first. The result shares ownership: a barrage kept in such a list can still be examined
  // after it has left the room.
  std::vector<std::shared_ptr<LiveBarrageView>> barrages() const {
    std::vector<std::shared_ptr<LiveBarrageView>> found;
    for (const auto& v : room_->subviews()) {
      if (auto b = std::dynamic_pointer_cast<LiveBarrageView>(v)) found.push_back(b);
    }
    return found;
  }
  // Places a profile straight in the shared user cache, so a barrage can show the nickname at
  // once, with no request to wait for.
  static void cacheUser(const std::string& uid, const std::string& nickname) {
    Json::Value dic(Json::objectValue);
    dic["uid"] = uid;
    dic["nickname"] = nickname;
    UserMgr::sharedInstance().addUserWithDic(dic);
  }
  // Gives the one-line width of a text. The limit of 1e6 points each way is far beyond the texts
  // used here, so none of them wraps and reports a smaller width.
  static double widthOf(const std::string& text, double size) {
    return plat::ui::measureText(text, plat::ui::Font::systemFontOfSize(size), plat::ui::Size{1e6, 1e6}).width;
  }

  std::shared_ptr<plat::ui::View> room_;
  std::unique_ptr<plat::ui::TouchInjector> finger_;
};

// ---- Barrage ----

TEST_F(LiveRoomExtrasTest, ABarrageIsANamePillFollowedByTheText) {
  cacheUser("300", "Leo");
  struct Case {
    const char* name;
    const char* uid;
    const char* text;
    const char* nickname;
  };
  const double screenWidth = plat::ui::Screen::mainScreen().bounds().width();
  // The cases empty one label at a time. Without a cached profile the name is "" and has no width,
  // yet the text still starts at 12 + 0 + 3 = 15; with an empty text the pill still has its
  // margins.
  for (const Case& c : {Case{"cached sender", "300", "hello there", "Leo"},
                        Case{"sender without a cached profile", "999", "hello there", ""},
                        Case{"empty text", "300", "", "Leo"}}) {
    SCOPED_TRACE(c.name);
    LiveBarrageView::showInView(*room_, c.uid, c.text, 15);
    ASSERT_EQ(barrages().size(), 1u);
    // The vector is a temporary, so this reference relies on the room keeping the barrage alive.
    // It must not be used after the flight is cut at the end of the round.
    const LiveBarrageView& b = *barrages()[0];
    EXPECT_EQ(b.nameLabel()->text(), c.nickname);
    EXPECT_EQ(b.textLabel()->text(), c.text);
    EXPECT_DOUBLE_EQ(b.nameLabel()->font().pointSize(), 14);
    EXPECT_DOUBLE_EQ(b.textLabel()->font().pointSize(), 15);
    const double name = widthOf(c.nickname, 14);
    const double text = widthOf(c.text, 15);
    EXPECT_DOUBLE_EQ(b.nameLabel()->frame().x(), 12);
    EXPECT_DOUBLE_EQ(b.textLabel()->frame().x(), 12 + name + 3);
    // The 27 points are the 12 before the name, the 3 between name and text, and 12 more after the
    // text. A name 20 wide and a text 80 wide thus give 127.
    EXPECT_NEAR(b.frame().width(), name + text + 27, 1e-9);
    EXPECT_DOUBLE_EQ(b.frame().height(), 24);
    EXPECT_DOUBLE_EQ(b.frame().x(), screenWidth) << "starts just beyond the right edge";
    // The height in the room is checked as a range, since the test does not rely on a particular
    // lane. At 248 the 24-point barrage ends at 272.
    EXPECT_GE(b.frame().y(), 50);
    EXPECT_LE(b.frame().y(), 248);
    EXPECT_EQ(b.background()->frame(), b.bounds());
    // Half of the 24-point height, which makes the ends of the pill full half circles.
    EXPECT_DOUBLE_EQ(b.background()->layer().cornerRadius(), 12);
    // Ending the animation takes the barrage out of the room without any time passing. The next
    // round needs that, because it expects to find exactly one barrage.
    b.layer().removeAllAnimations();
    EXPECT_TRUE(barrages().empty());
  }
}

TEST_F(LiveRoomExtrasTest, TwoBarragesFlyIndependentlyAndACutOneGoesAtOnce) {
  cacheUser("300", "Leo");
  const double screenWidth = plat::ui::Screen::mainScreen().bounds().width();
  LiveBarrageView::showInView(*room_, "300", "short", 15);
  LiveBarrageView::showInView(*room_, "300", "a much longer barrage line", 15);
  auto all = barrages();
  ASSERT_EQ(all.size(), 2u);
  pass(2.5);
  for (const auto& b : all) {
    // Half way: each has crossed half of the screen and its own width.
    const double shownX = b->frame().x() + b->layer().presentationTransform().tx;
    // The place seen is the frame's x plus the translation the running animation has reached. On a
    // 320-point screen a barrage 100.6 wide travels 320 + 100 = 420, so after 2.5 of its 5 s it
    // has moved 210 and shows at 110. The dropped fraction of the width shifts the half-way point
    // by less than half a point, which the tolerance of 1 covers. Both barrages take the same
    // time, so the longer one moves faster.
    EXPECT_NEAR(shownX, screenWidth - (screenWidth + std::trunc(b->frame().width())) / 2, 1.0);
  }
  // Cutting the first one's flight removes it then; the other flies on.
  all[0]->layer().removeAllAnimations();
  // The local list still owns both barrages, so the survivor can be compared by pointer here and
  // asked for its superview after it has gone.
  ASSERT_EQ(barrages().size(), 1u);
  EXPECT_EQ(barrages()[0], all[1]);
  // Together with the first 2.5 s this makes 5.1 s, just past the end of the flight.
  pass(2.6);
  EXPECT_TRUE(barrages().empty()) << "gone once its 5 s are over";
  EXPECT_EQ(all[1]->superview(), nullptr);
}

TEST_F(LiveRoomExtrasTest, BarrageColoursAreTheFiveSystemColours) {
  const std::vector<plat::ui::Color> allowed = {plat::ui::Color::orangeColor(), plat::ui::Color::whiteColor(),
                                                plat::ui::Color::blueColor(), plat::ui::Color::redColor(),
                                                plat::ui::Color::purpleColor()};
  std::set<size_t> seen;
  // If the five colours are equally likely, the chance that 400 draws miss one of them is below
  // 1e-38, so the check that all were seen does not fail by bad luck.
  for (int i = 0; i < 400; ++i) {
    const plat::ui::Color c = LiveBarrageView::getColor();
    // The size of the list means "not found": a colour outside the five leaves it at 5 and the
    // assertion below stops the test.
    size_t at = allowed.size();
    for (size_t k = 0; k < allowed.size(); ++k) {
      if (allowed[k] == c) at = k;
    }
    ASSERT_LT(at, allowed.size());
    seen.insert(at);
  }
  EXPECT_EQ(seen.size(), allowed.size());
}

// ---- Student menu ----

class LiveStudentMenuTest : public LiveRoomExtrasTest {
 protected:
  // The menu goes into the room without callbacks. Tests that want them call bindAll(), which
  // leaves the unbound state open to a test of its own.
  void SetUp() override {
    LiveRoomExtrasTest::SetUp();
    menu_ = LiveStudentMenuView::loadFromInterfaceFile();
    ASSERT_NE(menu_, nullptr);
    room_->addSubview(menu_);
  }
  // Gives each callback a word to write into log_, so one comparison shows which callbacks ran,
  // how often and in what order. The switch's callback reads the button it is handed, and "close
  // on" after a first tap shows that the button turns before the callback runs.
  void bindAll() {
    auto note = [this](const char* name) { return [this, name] { log_.push_back(name); }; };
    menu_->showViewPrivateLetter(note("letter"), note("fav"), note("money"), note("share"), note("save"),
                                 [this](plat::ui::Button& b) {
                                   log_.push_back(b.isSelected() ? "close on" : "close off");
                                 });
  }
  // A failed assertion in here is recorded but returns from this helper alone; the calling test
  // goes on. The tag must exist in the menu, as the view found is dereferenced.
  void tap(int tag) { ASSERT_TRUE(finger_->tapView(*menu_->viewWithTag(tag))); }

  std::shared_ptr<LiveStudentMenuView> menu_;
  std::vector<std::string> log_;
};

TEST_F(LiveStudentMenuTest, EachButtonCallsItsCallbackAndTheMenuSitsAtTheLowerRight) {
  bindAll();
  const Rect screen = plat::ui::Screen::mainScreen().bounds();
  EXPECT_EQ(menu_->frame(), Rect(screen.width() - 72, screen.height() - 302, 72, 302));
  EXPECT_EQ(menu_->getBtnGift(), menu_->btnFav());
  struct Case {
    int tag;
    const char* heard;
  };
  // The log is cleared before each tap, so an entry can only come from the button just touched.
  // "save" is absent from the cases because the share button reaches it in its whiteboard state
  // alone.
  for (const Case& c : {Case{LiveStudentMenuView::kTagPrivateLetter, "letter"}, Case{LiveStudentMenuView::kTagFav, "fav"},
                        Case{LiveStudentMenuView::kTagMoney, "money"}, Case{LiveStudentMenuView::kTagShare, "share"},
                        Case{LiveStudentMenuView::kTagClose, "close on"}}) {
    SCOPED_TRACE(c.heard);
    log_.clear();
    tap(c.tag);
    EXPECT_EQ(log_, std::vector<std::string>{c.heard});
  }
  // Set up again: the new callbacks replace the old, and nothing is bound twice.
  std::vector<std::string> second;
  menu_->showViewPrivateLetter([&] { second.push_back("letter 2"); }, {}, {}, {}, {}, {});
  log_.clear();
  tap(LiveStudentMenuView::kTagPrivateLetter);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(second, std::vector<std::string>{"letter 2"});
}

// The taps fall at 0, 0.2 and 0.55 s. The second is inside the rest and changes nothing; the third
// works. That also shows that an ignored tap does not start the rest again, for then it would last
// until 0.7 s and swallow the third tap as well.
TEST_F(LiveStudentMenuTest, TwoTapsOnTheSwitchWithinHalfASecondToggleOnce) {
  bindAll();
  tap(LiveStudentMenuView::kTagClose);
  pass(0.2);
  tap(LiveStudentMenuView::kTagClose);
  EXPECT_EQ(log_, std::vector<std::string>{"close on"});
  EXPECT_TRUE(menu_->btnClose()->isSelected());
  pass(0.35);
  tap(LiveStudentMenuView::kTagClose);
  EXPECT_EQ(log_, (std::vector<std::string>{"close on", "close off"}));
  EXPECT_FALSE(menu_->btnClose()->isSelected());
}

// One button serves two callbacks: both taps go to the share tag, and the state set by
// swithSKBtn() decides between "save" and "share". Selection and picture must change together with
// it, otherwise the button would show one action and perform the other.
TEST_F(LiveStudentMenuTest, ShareSavesWhileTheWhiteboardIsOpen) {
  bindAll();
  menu_->swithSKBtn(true);
  EXPECT_TRUE(menu_->btnShare()->isSelected());
  ASSERT_NE(menu_->btnShare()->imageForState(plat::ui::kControlStateNormal), nullptr);
  EXPECT_EQ(menu_->btnShare()->imageForState(plat::ui::kControlStateNormal)->name(), "Save");
  tap(LiveStudentMenuView::kTagShare);
  menu_->swithSKBtn(false);
  EXPECT_FALSE(menu_->btnShare()->isSelected());
  ASSERT_NE(menu_->btnShare()->imageForState(plat::ui::kControlStateNormal), nullptr);
  EXPECT_EQ(menu_->btnShare()->imageForState(plat::ui::kControlStateNormal)->name(), "share3");
  tap(LiveStudentMenuView::kTagShare);
  EXPECT_EQ(log_, (std::vector<std::string>{"save", "share"}));
}

TEST_F(LiveStudentMenuTest, AMenuWithoutCallbacksIgnoresEveryTap) {
  for (int tag : {LiveStudentMenuView::kTagPrivateLetter, LiveStudentMenuView::kTagFav, LiveStudentMenuView::kTagMoney,
                  LiveStudentMenuView::kTagShare, LiveStudentMenuView::kTagClose}) {
    // Called directly and not through tap(), since before the set-up the test makes no demand on
    // whether the touch finds a button. What counts is that the switch stays visible and
    // unselected.
    finger_->tapView(*menu_->viewWithTag(tag));
  }
  EXPECT_FALSE(menu_->viewWithTag(LiveStudentMenuView::kTagClose)->isHidden());
  // The cast is to a reference, so a view of another type under this tag throws and fails the
  // test.
  EXPECT_FALSE(dynamic_cast<plat::ui::Button&>(*menu_->viewWithTag(LiveStudentMenuView::kTagClose)).isSelected());
  // Set up with empty callbacks: the switch still turns, nothing is called.
  menu_->showViewPrivateLetter({}, {}, {}, {}, {}, {});
  for (int tag : {LiveStudentMenuView::kTagPrivateLetter, LiveStudentMenuView::kTagFav, LiveStudentMenuView::kTagMoney,
                  LiveStudentMenuView::kTagShare, LiveStudentMenuView::kTagClose}) {
    tap(tag);
  }
  // One tap since the set-up, so selected: the switch keeps its own state and does not need a
  // callback for it.
  EXPECT_TRUE(menu_->btnClose()->isSelected());
}

TEST_F(LiveStudentMenuTest, TheClearScreenFoldsTheFourButtonsAwayAndBack) {
  bindAll();
  // The switch is left out on purpose. It has to stay visible while the others are folded, as it
  // is the button that brings the screen back.
  const std::vector<std::shared_ptr<plat::ui::Button>> four = {menu_->btnPrivateLetter(), menu_->btnFav(),
                                                               menu_->btnMoney(), menu_->btnShare()};
  menu_->toggleAnima(true);
  pass(0.6);
  for (const auto& b : four) {
    EXPECT_TRUE(b->isHidden());
    EXPECT_DOUBLE_EQ(b->alpha(), 0);
  }
  EXPECT_FALSE(menu_->btnClose()->isHidden());
  menu_->toggleAnima(false);
  pass(0.6);
  for (const auto& b : four) {
    EXPECT_FALSE(b->isHidden());
    EXPECT_DOUBLE_EQ(b->alpha(), 1);
    // Folding also transforms the buttons. Without the return to identity they would be opaque
    // again but displaced or turned.
    EXPECT_EQ(b->transform(), plat::ui::AffineTransform::identity());
  }
  menu_->cancleView();
  EXPECT_EQ(menu_->superview(), nullptr);
}

// ---- Report sheet ----

class LiveReportSheetTest : public LiveRoomExtrasTest {
 protected:
  // Opens a sheet as the room does, from a model with a course and a teacher; these two values are
  // what a sent report must carry. The interface file has to be registered before it can be
  // loaded. A function that returns a value cannot use ASSERT, hence the EXPECT followed by an
  // early return.
  std::shared_ptr<LiveWatchReportList> open() {
    LiveWatchReportList::registerInterfaceFile();
    auto sheet = plat::ui::InterfaceFiles::shared().load<LiveWatchReportList>(LiveWatchReportList::kInterfaceFile);
    EXPECT_NE(sheet, nullptr);
    if (!sheet) return nullptr;
    Json::Value dic(Json::objectValue);
    dic["course_id"] = livetest::kCourse;
    dic["teacher_uid"] = 200001;
    sheet->show(LiveModel::modelWithDictionary(dic));
    return sheet;
  }
  static std::vector<std::string> rowTexts(LiveWatchReportList& sheet) {
    std::vector<std::string> texts;
    auto table = sheet.mTableView();
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
      auto cell = table->cellForRowAtIndexPath(plat::ui::IndexPath::forRow(row, 0));
      texts.push_back(cell ? cell->textLabel()->text() : "<none>");
    }
    return texts;
  }
  // An open sheet lives in a window of its own, so the touch needs an injector on that window;
  // finger_ acts on the main one. The point near the top left lies above the 230-point sheet at
  // the bottom. The 0.3 s let the closing finish. The sheet must be open, as its window is
  // dereferenced.
  void backdropTap(LiveWatchReportList& sheet) {
    plat::ui::TouchInjector onSheet(*sheet.mOriginalWindow());
    onSheet.tap({10, 10});
    pass(0.3);
  }
};

TEST_F(LiveReportSheetTest, TheReasonsComeOnceInHalfAnHourAndTheBackdropClosesTheSheet) {
  const Rect screen = plat::ui::Screen::mainScreen().bounds();
  auto sheet = open();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->frame(), Rect(0, screen.height() - 230, screen.width(), 230));
  ASSERT_TRUE(runUntil([&] { return sheet->datalist().size() == 4; }));
  pass(0.3);
  EXPECT_EQ(rowTexts(*sheet),
            (std::vector<std::string>{"Spam or advertising", "Offensive language", "Off-topic content", "Other"}));
  EXPECT_EQ(sheet->mTableView()->rectForRowAtIndexPath(plat::ui::IndexPath::forRow(0, 0)).height(), 50);
  // While open, the sheet's window is the key window; closing must hand that back to the main one,
  // as checked after the backdrop tap.
  EXPECT_EQ(plat::ui::Application::sharedApplication().keyWindow(), sheet->mOriginalWindow().get());
  backdropTap(*sheet);
  EXPECT_EQ(sheet->mOriginalWindow(), nullptr);
  EXPECT_EQ(plat::ui::Application::sharedApplication().keyWindow(), window_.get());
  // The main window takes touches again.
  bool tapped = false;
  auto button = std::make_shared<plat::ui::Control>(Rect(0, 0, 80, 80));
  button->addTarget(room_.get(), [&](plat::ui::Control&) { tapped = true; }, plat::ui::kControlEventTouchUpInside);
  room_->addSubview(button);
  finger_->tap({40, 40});
  EXPECT_TRUE(tapped);

  // Again within the half hour: the same reasons, the server not asked.
  pass(600);
  auto again = open();
  ASSERT_TRUE(runUntil([&] { return again->datalist().size() == 4; }));
  // The count covers both openings: one request for the first, none for the second, which comes
  // 600 s later and so well inside the 1800 s.
  EXPECT_EQ(countOf("multilive/report/loadTag"), 1u);
  again->cancle();
  pass(0.3);
}

TEST_F(LiveReportSheetTest, AnEmptyListShowsAnEmptySheetAndAFailedOneToastsAndCloses) {
  answer("multilive/report/loadTag", 0, Json::Value(Json::arrayValue));
  auto sheet = open();
  // An empty list leaves nothing on the sheet to wait for, so the request itself is awaited and
  // settle() gives its answer time to arrive.
  ASSERT_TRUE(runUntil([&] { return countOf("multilive/report/loadTag") == 1; }));
  settle();
  EXPECT_TRUE(rowTexts(*sheet).empty());
  EXPECT_NE(sheet->mOriginalWindow(), nullptr);
  backdropTap(*sheet);
  EXPECT_EQ(sheet->mOriginalWindow(), nullptr);

  // After the cache time, a refused list.
  pass(1801);
  // The 1801 s just passed are one more than the half hour, so the next opening must ask the
  // server again; within the half hour this refusal might never be fetched.
  server_.setAnswer("/liveapi/multilive/report/loadTag", testnet::Answer::envelope(500, "no reasons", Json::Value()));
  auto failed = open();
  ASSERT_TRUE(runUntil([] { return accounttest::shownToastText() == "no reasons"; }));
  pass(0.3);
  EXPECT_EQ(failed->mOriginalWindow(), nullptr);
  EXPECT_EQ(plat::ui::Application::sharedApplication().keyWindow(), window_.get());
}

TEST_F(LiveReportSheetTest, ATappedReasonReportsTheTeacherAndClosesTheSheet) {
  auto sheet = open();
  ASSERT_TRUE(runUntil([&] { return sheet->datalist().size() == 4; }));
  pass(0.3);
  auto table = sheet->mTableView();
  table->selectRowAtIndexPath(plat::ui::IndexPath::forRow(1, 0), false, plat::ui::TableViewScrollPosition::None);
  // Selecting the row marks it and the delegate method is then called by hand. The mark has to be
  // there first, or the later check that no row stays selected would prove nothing.
  sheet->tableViewDidSelectRowAtIndexPath(*table, plat::ui::IndexPath::forRow(1, 0));
  ASSERT_TRUE(runUntil([] { return !accounttest::shownToastText().empty(); }));
  EXPECT_EQ(accounttest::shownToastText(), LangUtil::langForKey("reportThanks"));
  const auto sent = lastTo("multilive/report/oprate");
  EXPECT_EQ(fieldOf(sent, "course_id"), livetest::kCourse);
  EXPECT_EQ(fieldOf(sent, "target_uid"), "200001");
  // Rows count from 0, so row 1 is the second reason.
  EXPECT_EQ(fieldOf(sent, "content"), "Offensive language");
  EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
  pass(0.3);
  EXPECT_EQ(sheet->mOriginalWindow(), nullptr);

  // A refused report closes the sheet without a word.
  plat::ui::Toast::resetForTesting();
  server_.setAnswer("/liveapi/multilive/report/oprate", testnet::Answer::envelope(500, "refused", Json::Value()));
  auto again = open();
  ASSERT_TRUE(runUntil([&] { return again->datalist().size() == 4; }));
  again->tableViewDidSelectRowAtIndexPath(*again->mTableView(), plat::ui::IndexPath::forRow(0, 0));
  // The count is 2 because the accepted report above is still on record.
  ASSERT_TRUE(runUntil([&] { return countOf("multilive/report/oprate") == 2; }));
  // The refusal's answer starts the fade (its end alpha is set at once).
  ASSERT_TRUE(runUntil([&] { return again->alpha() == 0; }));
  pass(0.3);
  EXPECT_EQ(again->mOriginalWindow(), nullptr);
  // The toast was reset before this second report. Otherwise the earlier thanks could still be
  // found here and hide whether the refusal said anything.
  EXPECT_EQ(accounttest::shownToastText(), "");
}

// ---- Translation strip ----

TEST_F(LiveRoomExtrasTest, TheStripLetsTouchesOnItsBackgroundThroughAndClearingStartsAfresh) {
  auto strip = plat::ui::make<LiveTranslationView>();
  strip->inittableWithFrame(Rect(10, 300, 235, 120));
  bool behind = false;
  // The control spans x 0 to 300 and y 280 to 480 and so encloses the strip, which spans 10 to 245
  // and 300 to 420. It is added first and therefore lies behind: whatever the strip lets through
  // lands on it.
  auto under = std::make_shared<plat::ui::Control>(Rect(0, 280, 300, 200));
  under->addTarget(room_.get(), [&](plat::ui::Control&) { behind = true; }, plat::ui::kControlEventTouchUpInside);
  room_->addSubview(under);
  room_->addSubview(strip);
  strip->addMsg(std::string("page 12"), std::string("200001"));
  EXPECT_FALSE(strip->isHidden());
  ASSERT_EQ(strip->getdatalist().size(), 1u);
  EXPECT_EQ(strip->getdatalist()[0]->type, "MSG_LIVE_TRANSLATION_VIEW");
  EXPECT_EQ(strip->getdatalist()[0]->senderid, "200001");
  EXPECT_EQ(strip->getdatalist()[0]->toid, "");
  // The rows must be laid out before the touches below, because the strip's answer to a touch
  // depends on where its rows are.
  strip->layoutIfNeeded();
  // The strip's bottom edge lies outside every row: the touch goes behind.
  finger_->tap({50, 300 + 120 - 2});
  EXPECT_TRUE(behind);
  // A touch on the message stays with the strip.
  behind = false;
  auto cell = strip->tableview->cellForRowAtIndexPath(plat::ui::IndexPath::forRow(0, 0));
  ASSERT_NE(cell, nullptr);
  finger_->tap(plat::ui::TouchInjector::centerInWindow(*cell));
  EXPECT_FALSE(behind);

  // At least one height must be stored now, or finding the store empty after clearing would be no
  // proof.
  const size_t heights = strip->rowhieght.size();
  EXPECT_GE(heights, 1u);
  strip->clearList();
  EXPECT_TRUE(strip->isHidden());
  EXPECT_TRUE(strip->getdatalist().empty());
  EXPECT_TRUE(strip->rowhieght.empty()) << "no old row height for a new message";
  // Much longer than "page 12" and again in row 0, where a height kept from the old message would
  // be too small for it.
  strip->addMsg(std::string("a much longer teacher message that wraps over more than one line of the strip"),
                std::string("200001"));
  EXPECT_FALSE(strip->isHidden());
  ASSERT_EQ(strip->getdatalist().size(), 1u);
  EXPECT_EQ(strip->getdatalist()[0]->text,
            "a much longer teacher message that wraps over more than one line of the strip");
}

}  // namespace liveroomextrastest
