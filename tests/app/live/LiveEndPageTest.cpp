// The end page of a finished live course and its full-screen view form,
// against the local server's live services: who sees the follow strip and
// the share hint and where the rows go, the money line drawn from bills
// (coin words, unpaid suffix, struck undiscounted price), the courseware
// row, a failed bill, the close button inside and outside a tab bar,
// following and sharing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "app/account/LoginMgr.h"
#include "app/account/LoginUserModel.h"
#include "app/account/UserMgr.h"
#include "app/core/AppNotifications.h"
#include "app/core/AppServerMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/shareView.h"
#include "app/feed/NoteDetailViewController.h"
#include "app/live/BQLiveEndModel.h"
#include "app/live/BQLiveEndViewController.h"
#include "app/live/LiveBillModel.h"
#include "app/live/LiveEndText.h"
#include "app/live/LiveEndView.h"
#include "app/live/LiveModel.h"
#include "app/ui/ImageUtil.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Toast.h"
#include "testnet/appserver/MoneyLedger.h"
#include "tests/app/live/LiveTestSupport.h"

namespace liveendpagetest {

using plat::ui::Rect;

// Expected texts are looked up by key, so most checks follow the string table; a few, such as the
// coin words and "45 minutes", are spelled out in the tests and change with the table's wording.
std::string lang(const char* key) { return LangUtil::langForKey(key); }

class LiveEndPageTest : public livetest::LiveTest {
 protected:
  // The share panel and the toast are shared across the process, so what an earlier test left in
  // them is cleared before each test reads them.
  void SetUp() override {
    LiveTest::SetUp();
    shareView::sharedInstance()->resetForTesting();
    plat::ui::Toast::resetForTesting();
  }
  void TearDown() override {
    // The page and its navigation stack are released before the base fixture tears down. The page
    // holds a close block that captures this fixture, so it should not outlive it.
    page_.reset();
    nav_.reset();
    shareView::sharedInstance()->resetForTesting();
    LiveTest::TearDown();
  }
  // What the ledger holds of the course: the viewer's live-lesson bill of
  // 800 fen, 1000 undiscounted, and the teacher's income of it.
  void billCourse() {
    // The two movements mirror each other, -800 for the viewer and +800 for the teacher, so the
    // course's money sums to zero.
    for (const auto& [uid, delta] : {std::pair{std::string(moneytest::kUid), int64_t{-800}},
                                     std::pair{std::string(moneytest::kTeacherUid), int64_t{800}}}) {
      testnet::MoneyLedger::Movement bill;
      bill.uid = uid;
      bill.delta = delta;
      bill.kind = testnet::MoneyLedger::kLiveLesson;
      // The uid is part of the reference, which gives the two movements of the same course
      // different references.
      bill.reference = "end-page:" + uid;
      bill.face["order_id"] = livetest::kCourse;
      // Both movements carry the undiscounted 1000, yet the owner's line is expected without it.
      // The last page test relies on this difference.
      bill.face["original_price"] = 1000;
      ASSERT_EQ(money_.ledger().move(bill), testnet::MoneyMove::kMoved);
    }
  }
  // The course as the rooms hold it once it ended.
  static std::shared_ptr<LiveModel> course() {
    Json::Value dic(Json::objectValue);
    dic["course_id"] = livetest::kCourse;
    dic["teacher_uid"] = 200001;
    dic["nickname"] = "Dan";
    dic["live_status"] = 2;
    // The content is JSON text held in a string field, not a nested object. The checks on the
    // description label expect the msg inside it, so the model has to parse this text.
    dic["course_content"] = R"({"msg": "Small talk that works", "image": "local/course/300001.jpg"})";
    return LiveModel::modelWithDictionary(dic);
  }
  // The teacher as the user cache holds him, followed or not.
  static void cacheTeacher(int followed) {
    Json::Value dic(Json::objectValue);
    dic["uid"] = moneytest::kTeacherUid;
    dic["nickname"] = "Dan";
    dic["avatar"] = "dan.jpg";
    dic["user_type"] = "2";
    dic["vip_status"] = 1;
    // This field decides the follow strip: 0 shows it to a viewer and 1 hides it. Call this before
    // open() or load() when a test depends on the strip.
    dic["notice_status"] = followed;
    UserMgr::sharedInstance().addUserWithDic(dic);
  }
  // The page pushed on a navigation stack (inside a tab bar when asked),
  // its view loaded and its bill answered.
  void open(bool inTabBar = false, bool waitForBill = true) {
    // The page goes on top of a plain root controller, so it is a pushed page and not the bottom
    // of the stack. Each call builds a new stack and replaces page_, which lets a test open the
    // page several times.
    auto root = std::make_shared<BaseViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(root);
    if (inTabBar) {
      tabs_ = std::make_shared<plat::ui::TabBarController>();
      tabs_->setViewControllers({nav_});
      window_->setRootViewController(tabs_);
    } else {
      window_->setRootViewController(nav_);
    }
    page_ = std::make_shared<BQLiveEndViewController>();
    page_->setLiveinfo(course());
    // Closing is only counted here. All pages opened in one test share the counter, so a loop that
    // checks it must set it back to 0.
    page_->setClose([this] { ++closes_; });
    nav_->pushViewController(page_, false);
    // Asking for the view makes the page load it, and loading sends the bill request. The course
    // and the close block therefore have to be set before this line.
    page_->view();
    // Pass false when the bill is made to fail: bill() then stays null and this wait could not
    // succeed.
    if (waitForBill) {
      ASSERT_TRUE(runUntil([&] { return page_->bill() != nullptr; }));
    }
  }
  // Amounts are in fen, 100 to a coin, so bill(600, 100, 1000) reads as 6 coins, 1 coin unpaid and
  // 10 coins undiscounted. An original price left at 0 means no discount is shown.
  static Json::Value bill(int64_t total, int64_t unpaid = 0, int64_t original = 0, int64_t courseware = 0) {
    Json::Value dic(Json::objectValue);
    dic["duration"] = 45;
    dic["total_price"] = Json::Int64(total);
    dic["unpay_price"] = Json::Int64(unpaid);
    dic["original_price"] = Json::Int64(original);
    dic["has_courseware"] = Json::Int64(courseware);
    return dic;
  }

  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<plat::ui::TabBarController> tabs_;
  std::shared_ptr<BQLiveEndViewController> page_;
  int closes_ = 0;
};

TEST_F(LiveEndPageTest, WhoSeesTheFollowStripAndTheShareHintAndWhereTheRowsGo) {
  struct Case {
    const char* name;
    bool owner;
    int followed;
    bool strip;
    bool hint;
    // The type sent with the bill request, "1" for the owner and "2" for a viewer.
    const char* type;
    // A language key, not the word shown; lang() turns it into the start of the money line.
    const char* moneyWord;
  };
  for (const Case& c : {Case{"owner", true, 0, false, false, "1", "income"},
                        Case{"viewer not following", false, 0, true, true, "2", "cost"},
                        Case{"viewer following", false, 1, false, true, "2", "cost"}}) {
    SCOPED_TRACE(c.name);
    if (c.owner) signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
    // The follow state has to be cached before the page opens, because the rows are laid out from
    // it.
    cacheTeacher(c.followed);
    open();
    EXPECT_EQ(page_->isOwner(), c.owner);
    EXPECT_EQ(page_->teacher_id(), 200001);
    EXPECT_EQ(page_->guanzhuView()->isHidden(), !c.strip);
    EXPECT_EQ(page_->shareHint()->isHidden(), !c.hint);
    EXPECT_EQ(fieldOf(lastTo("v2/multilive/course/getBills"), "type"), c.type);
    EXPECT_EQ(fieldOf(lastTo("v2/multilive/course/getBills"), "course_id"), livetest::kCourse);
    // Rows are measured from the anchor and from each other. Owner: card at anchor + 17. Following
    // viewer: hint at anchor + 17, card 2 below the hint. Viewer not following: strip at anchor +
    // 13, hint 7 below the strip, card 2 below the hint.
    const double anchor = page_->anchor();
    if (c.owner) {
      EXPECT_DOUBLE_EQ(page_->bgView()->frame().y(), anchor + 17) << "the card right under the anchor";
    } else {
      EXPECT_DOUBLE_EQ(page_->bgView()->frame().y(), page_->shareHint()->frame().maxY() + 2);
    }
    if (c.strip) {
      EXPECT_DOUBLE_EQ(page_->guanzhuView()->frame().y(), anchor + 13);
      EXPECT_DOUBLE_EQ(page_->shareHint()->frame().y(), page_->guanzhuView()->frame().maxY() + 7);
    } else if (c.hint) {
      EXPECT_DOUBLE_EQ(page_->shareHint()->frame().y(), anchor + 17);
    }
    EXPECT_DOUBLE_EQ(page_->moneyLabel()->frame().y(), page_->bgView()->frame().maxY());
    // rfind with position 0 can match only at the start, so a result of 0 means the line begins
    // with the word and a colon. The amount after it is left to the bill tests.
    EXPECT_EQ(page_->moneyLabel()->text().rfind(lang(c.moneyWord) + ":", 0), 0u) << page_->moneyLabel()->text();
    // The card from the course record.
    EXPECT_EQ(page_->nameLabel()->text(), "Dan");
    EXPECT_EQ(page_->msgLabel()->text(), "Small talk that works");
    EXPECT_EQ(page_->timeLabel()->text(), "Time: 45 minutes");
    // The cached teacher and the account are put back after each round; otherwise the owner's
    // sign-in would carry over into the viewer rounds.
    UserMgr::sharedInstance().resetForTesting();
    signInAs(moneytest::kUid, moneytest::kToken);
  }
}

TEST_F(LiveEndPageTest, TheShareHintNamesTheSignedInUserInOrange) {
  LoginUserModel me = LoginMgr::sharedInstance().getLoginUserInfo();
  me.nickname = "Mia";
  LoginMgr::sharedInstance().saveLoginUserInfo(me);
  cacheTeacher(1);
  open();
  const plat::ui::Label* hint = nullptr;
  // The hint's label is found by type among the direct subviews. Should there be several labels,
  // the last one is taken.
  for (const auto& v : page_->shareHint()->subviews()) {
    if (auto* l = dynamic_cast<plat::ui::Label*>(v.get())) hint = l;
  }
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(hint->attributedText().has_value());
  const std::string text = hint->attributedText()->string();
  EXPECT_EQ(text, "@Mia " + lang("sharemethankyou"));
  // Index 1 is the first letter after the "@", inside the orange name; the last index lies in the
  // grey thank-you text. One probe on each side shows that the colour changes between them.
  EXPECT_EQ(hint->attributedText()->attributesAtIndex(1).foregroundColor, ImageUtil::colorWithStr("F2AD2E"));
  EXPECT_EQ(hint->attributedText()->attributesAtIndex(text.size() - 1).foregroundColor,
            ImageUtil::colorWithStr("9F9F9F"));
  EXPECT_DOUBLE_EQ(page_->shareHint()->frame().height(), hint->frame().height() + 17);
}

TEST_F(LiveEndPageTest, TheMoneyLineFollowsTheBill) {
  struct Case {
    const char* name;
    bool owner;
    Json::Value bill;
    std::string line;
    // The red part, searched from the end; empty when nothing is red.
    std::string red;
    // The struck part; empty when nothing is struck.
    std::string struck;
  };
  const std::string income = lang("income") + ":";
  const std::string cost = lang("cost") + ":";
  // The coin word follows the fen, not the printed number: 199 prints as 2 with "coin", 200 as 2
  // with "coins". A viewer's discount shows when the original price differs from paid plus unpaid:
  // 600 + 100 against 1000 strikes "10coins", while 600 + 100 against 700 strikes nothing.
  const std::vector<Case> cases = {
      {"199 fen, singular", true, bill(199), income + "2coin", "", ""},
      {"200 fen, plural", false, bill(200), cost + "2coins", "", ""},
      {"no unpaid part, no suffix", false, bill(600, 0), cost + "6coins", "", ""},
      {"owner's unpaid part", true, bill(600, 300), income + "6coins(" + lang("unShou") + " 3coins)",
       "(" + lang("unShou") + " 3coins)", ""},
      {"viewer's unpaid part", false, bill(600, 100), cost + "6coins(" + lang("unpaid") + " 1coin)",
       "(" + lang("unpaid") + " 1coin)", ""},
      {"viewer's discount", false, bill(600, 0, 1000), cost + "10coins 6coins", "6coins", "10coins"},
      {"discount with unpaid part", false, bill(600, 100, 1000),
       cost + "10coins 6coins(" + lang("unpaid") + " 1coin)", "6coins(" + lang("unpaid") + " 1coin)", "10coins"},
      {"paid plus unpaid is the price", false, bill(600, 100, 700), cost + "6coins(" + lang("unpaid") + " 1coin)",
       "(" + lang("unpaid") + " 1coin)", ""},
      {"an owner never sees a discount", true, bill(600, 0, 1000), income + "6coins", "", ""},
  };
  // One page per role takes all bills of that role in turn, so each case also checks that no text
  // or colour of the previous bill remains.
  for (bool owner : {true, false}) {
    if (owner) signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
    // open() waits for the server's own bill first, so that a late answer cannot overwrite the
    // bills set by hand below.
    open();
    for (const Case& c : cases) {
      if (c.owner != owner) continue;
      SCOPED_TRACE(c.name);
      page_->setData(c.bill);
      ASSERT_TRUE(page_->moneyLabel()->attributedText().has_value());
      const plat::ui::AttributedString& shown = *page_->moneyLabel()->attributedText();
      EXPECT_EQ(shown.string(), c.line);
      // Red runs from this position to the end of the line. In "10coins 6coins" it starts at the
      // 6, so the space before it must not be red.
      const size_t red = c.red.empty() ? std::string::npos : shown.string().rfind(c.red);
      for (size_t i = 0; i < shown.string().size(); ++i) {
        const auto at = shown.attributesAtIndex(i);
        const bool isRed = red != std::string::npos && i >= red;
        EXPECT_EQ(at.foregroundColor == plat::ui::Color::redColor(), isRed) << "at " << i;
        // The struck part is searched from the front, where the old price stands, and ends with
        // its own length: "10coins" covers 7 characters and the following space is not struck.
        const size_t struck = c.struck.empty() ? std::string::npos : shown.string().find(c.struck);
        const bool isStruck = struck != std::string::npos && i >= struck && i < struck + c.struck.size();
        // A missing strikethrough style counts as 0, so unset and explicitly none both pass as not
        // struck.
        EXPECT_EQ(at.strikethroughStyle.value_or(0) != 0, isStruck) << "at " << i;
      }
    }
    signInAs(moneytest::kUid, moneytest::kToken);
  }
}

TEST_F(LiveEndPageTest, TheCoursewareRowComesOnlyWithCoursewareAndThePlaybackNoteAlways) {
  open();
  page_->setData(bill(600, 0, 0, 0));
  EXPECT_EQ(page_->coursewareLabel(), nullptr);
  ASSERT_NE(page_->noteLabel(), nullptr);
  EXPECT_EQ(page_->noteLabel()->text(), lang("15kanzb"));
  page_->setData(bill(600, 0, 0, 1));
  ASSERT_NE(page_->coursewareLabel(), nullptr);
  const double box = page_->viewBox()->frame().height();
  // The row is placed from the bottom of the box, 133.5 above its lower edge, so its y changes
  // with the height of the box.
  EXPECT_DOUBLE_EQ(page_->coursewareLabel()->frame().y(), box - 133.5);
  EXPECT_EQ(page_->coursewareLabel()->text(), lang("xkj"));
  EXPECT_DOUBLE_EQ(page_->coursewareBtn()->frame().y(), page_->coursewareLabel()->frame().maxY() + 7.5);
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(page_->coursewareBtn()->frame().size, (plat::ui::Size{78, 29.5}));
  // A second bill adds no second row.
  page_->setData(bill(600, 0, 0, 2));
  // Rows are counted by their text among the box's subviews, since the label accessor returns one
  // label and could not reveal a duplicate.
  int rows = 0;
  for (const auto& v : page_->viewBox()->subviews()) {
    auto* l = dynamic_cast<plat::ui::Label*>(v.get());
    if (l && l->text() == lang("xkj")) ++rows;
  }
  EXPECT_EQ(rows, 1);
  // The courseware opens the course's notes with the teacher's cached record.
  cacheTeacher(0);
  page_->coursewareBtn()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  auto notes = std::dynamic_pointer_cast<NoteDetailViewController>(nav_->topViewController());
  ASSERT_NE(notes, nullptr);
}

TEST_F(LiveEndPageTest, AFailedBillKeepsThePlaceholders) {
  // The failure is set up before open(), because loading the view already sends the request.
  answer("v2/multilive/course/getBills", 404);
  open(false, false);
  ASSERT_TRUE(runUntil([&] { return countOf("v2/multilive/course/getBills") == 1; }));
  // The count shows only that the request arrived. Without settling, the checks below could pass
  // before the page had handled the answer, as they expect nothing to change.
  settle();
  EXPECT_EQ(page_->bill(), nullptr);
  EXPECT_EQ(page_->timeLabel()->text(), "time");
  EXPECT_EQ(page_->moneyLabel()->text(), "费用:");
}

TEST_F(LiveEndPageTest, TheCloseButtonAndSignOutOnlyOutsideATabBar) {
  struct Case {
    const char* name;
    bool inTabBar;
    int closesOnSignOut;
  };
  for (const Case& c : {Case{"pushed alone", false, 1}, Case{"inside a tab bar", true, 0}}) {
    SCOPED_TRACE(c.name);
    // Outside a tab bar the count goes 0, 1 on sign-out, 2 on the close button. Inside one it
    // stays 0, which also shows that the page of the first round no longer reacts to the sign-out.
    closes_ = 0;
    open(c.inTabBar);
    auto left = page_->navigationItem()->leftBarButtonItem();
    EXPECT_EQ(left != nullptr, !c.inTabBar);
    ASSERT_NE(page_->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(page_->navigationItem()->rightBarButtonItem()->title(), lang("share"));
    NotificationUtil::postNotification(kNotificationLoggedOut);
    EXPECT_EQ(closes_, c.closesOnSignOut);
    if (left) {
      EXPECT_EQ(left->title(), lang("close"));
      left->perform();
      EXPECT_EQ(closes_, 2);
    }
    EXPECT_EQ(nav_->topViewController(), page_) << "the page never pops itself";
  }
}

TEST_F(LiveEndPageTest, FollowingHidesTheButtonOrToastsTheFailure) {
  cacheTeacher(0);
  open();
  answer("relation/attention/add", 0);
  page_->btnClick();
  ASSERT_TRUE(runUntil([&] { return page_->guanzhuBtn()->isHidden(); }));
  EXPECT_EQ(fieldOf(lastTo("relation/attention/add"), "target_uid"), "200001");
  EXPECT_EQ(page_->guanzhuLabel()->text(), lang("followSuccess"));

  // The refusal is tried on a new page with the teacher cached again as not followed, so that the
  // button hidden by the success above does not affect it.
  page_.reset();
  UserMgr::sharedInstance().resetForTesting();
  cacheTeacher(0);
  open();
  // This call takes the full path with its /liveapi prefix, unlike answer(), and sets the message
  // that the toast is expected to show.
  server_.setAnswer("/liveapi/relation/attention/add", testnet::Answer::envelope(500, "follow refused", Json::Value()));
  page_->btnClick();
  ASSERT_TRUE(runUntil([] { return accounttest::shownToastText() == "follow refused"; }));
  EXPECT_FALSE(page_->guanzhuBtn()->isHidden());
}

TEST_F(LiveEndPageTest, SharingTheCourseShowsThePanelOrKeepsTheButtonDisabled) {
  cacheTeacher(1);
  open();
  page_->setData(bill(600));
  auto share = page_->navigationItem()->rightBarButtonItem();
  answer("base/share/createStaticDynamic", 0, Json::Value("share/dynamic/300001.html"));
  share->perform();
  // The button is disabled as soon as the tap returns, before any answer is handled; its return to
  // enabled marks the end of a successful share.
  EXPECT_FALSE(share->isEnabled());
  ASSERT_TRUE(runUntil([&] { return share->isEnabled(); }));
  EXPECT_EQ(fieldOf(lastTo("base/share/createStaticDynamic"), "dynamic_id"), livetest::kCourse);
  auto panel = shareView::sharedInstance();
  // The server answers with a relative path, and the page puts the resource address in front of
  // it.
  EXPECT_EQ(panel->url(), AppServerMgr::sharedInstance().getResUrl() + "share/dynamic/300001.html");
  EXPECT_EQ(panel->text(), LangUtil::fill(lang("livingEndStudentshare"), {"Dan"}));
  EXPECT_EQ(panel->title(), "Dan");
  EXPECT_EQ(panel->image(), page_->headImageView()->image());

  server_.setAnswer("/liveapi/base/share/createStaticDynamic",
                    testnet::Answer::envelope(500, "no share today", Json::Value()));
  share->perform();
  // The first share enabled the button again, so the disabled state checked after this toast comes
  // from the second tap.
  ASSERT_TRUE(runUntil([] { return accounttest::shownToastText() == "no share today"; }));
  EXPECT_FALSE(share->isEnabled());
}

TEST_F(LiveEndPageTest, TheLocalServerBillsTheViewerAndTheOwnerFromTheLedger) {
  // Course 300001 (45 minutes): the viewer paid 800 fen of 1000, which the
  // teacher earned.
  billCourse();
  open();
  // 1000 fen undiscounted and 800 paid give "10coins 8coins"; the plain text holds both prices,
  // with the strike carried in the attributes.
  EXPECT_EQ(page_->moneyLabel()->text(), lang("cost") + ":10coins 8coins");
  EXPECT_EQ(page_->timeLabel()->text(), "Time: 45 minutes");
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  open();
  EXPECT_EQ(page_->moneyLabel()->text(), lang("income") + ":8coins");
  EXPECT_EQ(fieldOf(lastTo("v2/multilive/course/getBills"), "type"), "1");
}

// ---- The full-screen view form ----

class LiveEndViewTest : public LiveEndPageTest {
 protected:
  // The course has to be set before loadData(), which asks for its bill. Unlike open(), this does
  // not wait for the answer, so each test waits for what it expects.
  void load() {
    view_ = LiveEndView::loadFromInterfaceFile();
    ASSERT_NE(view_, nullptr);
    view_->setLiveinfo(course());
    view_->loadData();
  }
  std::shared_ptr<LiveEndView> view_;
};

TEST_F(LiveEndViewTest, ItStartsHiddenAndShowsTheNoteForWhoLooks) {
  struct Case {
    const char* name;
    bool owner;
    int followed;
    // The first note and the follow button are shown or hidden together, so one flag covers both.
    bool lab1;
    // The language key of the second note, or null when that note must be hidden.
    const char* lab2;
  };
  for (const Case& c : {Case{"owner", true, 0, false, "liveEndSaveTip"},
                        Case{"viewer not following", false, 0, true, nullptr},
                        Case{"viewer following", false, 1, false, "liveEndFollowing"}}) {
    SCOPED_TRACE(c.name);
    if (c.owner) signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
    cacheTeacher(c.followed);
    answer("v2/multilive/course/getBills", 404);
    load();
    EXPECT_EQ(view_->frame(), plat::ui::Screen::mainScreen().bounds());
    EXPECT_EQ(view_->btnEnd()->currentTitle(), lang("liveEndOver"));
    EXPECT_EQ(view_->lab1()->isHidden(), !c.lab1);
    EXPECT_EQ(view_->btnAdd()->isHidden(), !c.lab1);
    EXPECT_EQ(view_->lab2()->isHidden(), c.lab2 == nullptr);
    if (c.lab2) {
      EXPECT_EQ(view_->lab2()->text(), lang(c.lab2));
    }
    // A failed bill keeps the box, the money and the minutes hidden.
    ASSERT_TRUE(runUntil([&] { return countOf("v2/multilive/course/getBills") >= 1; }));
    settle();
    EXPECT_TRUE(view_->viewBox()->isHidden());
    EXPECT_TRUE(view_->labMoney()->isHidden());
    EXPECT_TRUE(view_->labTime()->isHidden());
    UserMgr::sharedInstance().resetForTesting();
    signInAs(moneytest::kUid, moneytest::kToken);
  }
}

TEST_F(LiveEndViewTest, ABillShowsTheMinutesAndTheCostAndNoneHidesThemAgain) {
  billCourse();
  cacheTeacher(0);
  load();
  ASSERT_TRUE(runUntil([&] { return view_->bill() != nullptr; }));
  EXPECT_FALSE(view_->viewBox()->isHidden());
  // From the same ledger entries the page shows "10coins 8coins"; this form shows the paid price
  // alone.
  EXPECT_EQ(view_->labMoney()->text(), lang("cost") + ":8coins");
  EXPECT_EQ(view_->labTime()->text(), "45 minutes");
  EXPECT_EQ(view_->labDesc()->text(), "Small talk that works");
  // A value that is not an object clears the bill. Money and minutes hide again, while the box,
  // once shown, stays visible.
  view_->setData(Json::Value("not a bill"));
  EXPECT_EQ(view_->bill(), nullptr);
  EXPECT_TRUE(view_->labMoney()->isHidden());
  EXPECT_TRUE(view_->labTime()->isHidden());
  EXPECT_FALSE(view_->viewBox()->isHidden());
  // Following from the view.
  answer("relation/attention/add", 0);
  view_->btnAdd()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  // The hidden button signals that the follow was handled; by then the first note must be gone and
  // the second must carry the following text.
  ASSERT_TRUE(runUntil([&] { return view_->btnAdd()->isHidden(); }));
  EXPECT_TRUE(view_->lab1()->isHidden());
  EXPECT_EQ(view_->lab2()->text(), lang("liveEndFollowing"));
}

}  // namespace liveendpagetest
