// Super students against the local server's super-student service and
// money ledger: the purchase road (the card with the product's whole-coin
// price, one request per confirmation, the follow and the notices on
// success with the group id, 306 to the recharge screen and back to the
// same card, 801 and 802 closing it, no products), the coins debited once,
// the teacher's list (first page, paging, the first visit's head rows,
// unread marks, the error page), the cells' avatars and badges, the
// profile strip, and the own list drawn and pictured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/BaseViewController.h"
#include "app/core/LangUtil.h"
#include "app/course/BecomeSuperStudent.h"
#include "app/course/CongratulationCell.h"
#include "app/course/ProfileSuperStudentCell.h"
#include "app/course/SuperStudentCell.h"
#include "app/course/SuperStudentMgr.h"
#include "app/course/SuperStudentViewController.h"
#include "app/money/InAPPPurchaseViewController.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchInjector.h"
#include "testnet/appserver/LocalGroups.h"
#include "testnet/appserver/SuperStudentService.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/money/MoneyTestSupport.h"

namespace superstudenttest {

using moneytest::MoneyTest;

constexpr const char* kBuyPath = "/liveapi/superstudent/trade/buyProduct";
constexpr const char* kListPath = "/liveapi/superstudent/relation/getSuperstudentList";
constexpr const char* kPoorUid = "100003";
constexpr const char* kPoorToken = "token-100003";
// In fen, the unit of the ledger. The card shows whole coins of 100 fen with the rest dropped, so
// 1999 shows as 19 while the full 1999 is debited.
constexpr int64_t kPrice = 1999;

// Expected texts are looked up by key in the same table as the app's, so rewording a text doesn't
// break a test. The result depends on the language set at the time of the call.
std::string tormi(const char* key) { return LangUtil::langForKey(key, "quilm"); }

// Runs the purchase and list code against a real local service and ledger instead of canned
// answers, so a test can compare what the screen shows with what the server recorded. The manager
// is a singleton, so its card and product list would outlive a test unless they are reset.
class SuperStudentTest : public MoneyTest {
 protected:
  // The base set-up comes first because the service is installed on its server. The service needs
  // a product before a card can show, and the group owned by the teacher is what a purchase hands
  // back as its group id. The window gets its navigation last, when the answers are ready.
  void SetUp() override {
    MoneyTest::SetUp();
    LangUtil::setUserlanguage("en");
    std::string error;
    ASSERT_TRUE(super_.install(&error)) << error;
    Json::Value seed(Json::objectValue);
    Json::Value product(Json::objectValue);
    product["product_id"] = 7;
    product["money_amount"] = Json::Int64(kPrice);
    product["valid_time"] = 365;
    seed["products"].append(product);
    ASSERT_TRUE(super_.seed(seed, &error)) << error;
    testnet::LocalSuperGroup group;
    group.groupId = "g-200001";
    group.ownerUid = moneytest::kTeacherUid;
    ASSERT_TRUE(testnet::LocalGroups(server_.store()).putGroup(group, &error)) << error;
    // Drops a card or product list kept from an earlier test; a cached list would hide the product
    // seeded above.
    SuperStudentMgr::sharedInstance().resetForTesting();
    opener_ = std::make_shared<BaseViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(opener_);
    window_->setRootViewController(nav_);
    settle();
  }
  // The manager lets go of its card first, then cards still on the window are taken off, then the
  // screens are released, all while the base's window and server still exist.
  void TearDown() override {
    SuperStudentMgr::sharedInstance().resetForTesting();
    // Walks a copy, because removing a view changes the window's own list during the loop. A card
    // isn't a direct child of the window: it is the first subview of the dimming view, and it is
    // that outer view which has to go.
    for (const auto& v : std::vector<std::shared_ptr<plat::ui::View>>(window_->subviews())) {
      if (!v->subviews().empty() && std::dynamic_pointer_cast<BecomeSuperStudent>(v->subviews().front())) {
        v->removeFromSuperview();
      }
    }
    list_.reset();
    nav_.reset();
    opener_.reset();
    MoneyTest::TearDown();
  }
  // The purchase road from the opener (or none), once its card shows.
  std::shared_ptr<BecomeSuperStudent> startRoad(bool withOpener = true) {
    // Each completion is appended, so tests can check both the group id and that it came once. The
    // callback captures the fixture, which is one reason to reset the manager at the end.
    SuperStudentMgr::sharedInstance().showSuperStudentWithTid(
        moneytest::kTeacherUid, withOpener ? opener_ : nullptr, [this](const std::string& groupId) {
          completions_.push_back(groupId);
        });
    // The card is made after the product list is answered, so it can't be read straight after the
    // call. Settling afterwards lets its fade-in finish.
    EXPECT_TRUE(runUntil([] { return SuperStudentMgr::sharedInstance().becomeSuperStudent() != nullptr; }));
    settle();
    return SuperStudentMgr::sharedInstance().becomeSuperStudent();
  }
  // A closed card may still be alive because the test holds it, so a non-null pointer says
  // nothing. It counts as shown when it has a superview and that superview is in the test's
  // window; transparency is not considered.
  bool inWindow(const std::shared_ptr<BecomeSuperStudent>& card) {
    return card && card->superview() && card->superview()->window() == window_.get();
  }
  int64_t balanceOf(const std::string& uid) { return money_.ledger().balance(uid).available; }
  // The order matters: the account has to exist and hold its money before signing in as it. The
  // recharge screen's packages are prepared too, since a purchase refused for want of money opens
  // that screen.
  void signInPoorStudent(int64_t fen) {
    // The recharge screen's coin packages, as the local content answers them.
    answer("bank/applePay/loadProductList", 0,
           plat::json::parse(R"([{"product_id": "coins60", "bank_amount": "6000"}])").value());
    seed(kPoorUid, kPoorToken, R"({"nickname": "Ivy", "user_type": "1"})");
    ASSERT_EQ(money_.ledger().open(kPoorUid, fen), testnet::MoneyMove::kMoved);
    signInAs(kPoorUid, kPoorToken);
  }
  // Relations of `count` students of the teacher, the newest first.
  void seedStudents(int count, int64_t newestMs) {
    // The students are one second apart with the newest first, so entry i is at newestMs - i *
    // 1000. Even entries are unread and odd ones read, which makes the newest student unread.
    Json::Value seed(Json::objectValue);
    for (int i = 0; i < count; ++i) {
      Json::Value r(Json::objectValue);
      r["teacher_uid"] = moneytest::kTeacherUid;
      r["student_uid"] = std::to_string(300000 + i);
      r["create_time"] = Json::Int64(newestMs - i * 1000);
      r["is_read"] = i % 2;
      seed["relations"].append(r);
    }
    std::string error;
    ASSERT_TRUE(super_.seed(seed, &error)) << error;
  }
  // Counts the list requests before pushing and waits for one more, so the helper also works for a
  // second visit in the same test. The footer is awaited as well because callers read its state.
  void openList(bool isSelf) {
    list_ = std::make_shared<SuperStudentViewController>();
    list_->setUid(moneytest::kTeacherUid);
    list_->setIsSelf(isSelf);
    const size_t before = requestsTo(kListPath).size();
    nav_->pushViewController(list_, false);
    ASSERT_TRUE(runUntil([&] { return requestsTo(kListPath).size() == before + 1 && list_->footer(); }));
    settle();
  }

  // Built from the base's server_, which is safe to refer to here because base members are
  // constructed before those of the derived class.
  testnet::SuperStudentService super_{server_};
  std::shared_ptr<BaseViewController> opener_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<SuperStudentViewController> list_;
  std::vector<std::string> completions_;
};

TEST_F(SuperStudentTest, AConfirmedPurchaseFollowsTheTeacherPostsAndCompletesWithTheGroupOnce) {
  // Listening starts before the purchase, and the notices are kept in the order they arrive, so
  // the follow can be checked to come before the purchase notice.
  moneytest::Heard heard({"ATTENTIONCHANCE", "20008"});
  auto card = startRoad();
  ASSERT_TRUE(card);
  EXPECT_TRUE(inWindow(card));
  EXPECT_EQ(card->coins(), 19) << "1999 fen shows as 19 coins";
  EXPECT_EQ(card->product_id(), 7);
  EXPECT_EQ(card->confirmBtn()->titleForState(plat::ui::kControlStateNormal).value_or(""),
            LangUtil::fill(tormi("become_teacher_sutdent_label8"), {"19"}));
  EXPECT_NE(card->topLabel()->attributedText()->string().find("Dan"), std::string::npos);
  EXPECT_DOUBLE_EQ(card->alpha(), 1);
  // The user manager's own model, read again after the purchase: the follow has to change this
  // shared object from 0 to 1, not just tell the server.
  auto teacher = UserMgr::sharedInstance().getUserInfoById(moneytest::kTeacherUid);
  ASSERT_TRUE(teacher);
  EXPECT_EQ(teacher->notice_status, 0);

  // The card over the dimmed window, its price on the orange button.
  auto shot = apptest::drawn(*window_, "become-super-student");
  ASSERT_TRUE(shot);
  // Three points in from the button's corner, away from the title's letters. The point is in
  // window units and is multiplied by the picture's scale to find the pixel.
  const plat::ui::Point corner = card->confirmBtn()->convertPointToView({3, 3}, nullptr);
  EXPECT_TRUE(apptest::nearColour(shot->pixelAt(static_cast<int>(corner.x * shot->scale()),
                                                static_cast<int>(corner.y * shot->scale())),
                                  0xF2AD2E, 0.05));
  EXPECT_TRUE(apptest::nearColour(apptest::pixelOfView(*shot, *card, {card->bounds().width() / 2, 4}), 0xFFFFFF, 0.02))
      << "the white card";
  // Only says that the corner isn't white, since the exact shade depends on what lies under the
  // dimming.
  EXPECT_FALSE(apptest::nearColour(apptest::pixelOfView(*shot, *window_, {2, 2}), 0xFFFFFF, 0.1)) << "the dimmed window";

  // Two confirmations before the answer: one request.
  card->confirmClick();
  // The flag and the disabled button are set in the same call that sends the request, with no turn
  // of the run loop between. Calling confirmClick directly bypasses the disabled button, so the
  // flag itself has to stop the second call.
  EXPECT_TRUE(card->isRequesting());
  EXPECT_FALSE(card->confirmBtn()->isEnabled());
  card->confirmClick();
  ASSERT_TRUE(runUntil([&] { return completions_.size() == 1; }));
  // A second request could still be on its way when the completion comes, so the count is taken
  // after settling.
  settle();
  ASSERT_EQ(requestsTo(kBuyPath).size(), 1u);
  const auto buy = requestsTo(kBuyPath)[0];
  EXPECT_EQ(fieldOf(buy, "product_id"), "7");
  EXPECT_EQ(fieldOf(buy, "student_uid"), moneytest::kUid);
  EXPECT_EQ(fieldOf(buy, "teacher_uid"), moneytest::kTeacherUid);
  EXPECT_EQ(completions_[0], "g-200001");
  EXPECT_EQ(teacher->notice_status, 1);
  // Two notices in total, so neither is posted twice. The follow notice comes first, and the
  // second names the teacher in its info.
  ASSERT_EQ(heard.events.size(), 2u);
  EXPECT_EQ(heard.events[0], "ATTENTIONCHANCE");
  EXPECT_EQ(heard.events[1], "20008");
  EXPECT_EQ(heard.infos[1]["teacher_uid"].asString(), moneytest::kTeacherUid);
  EXPECT_EQ(accounttest::shownToastText(), tormi("payment_success"));
  EXPECT_FALSE(inWindow(card)) << "a success closes the card";
  // One full price is gone: 1999 fen, not the 1900 that the 19 shown coins would suggest.
  EXPECT_EQ(balanceOf(moneytest::kUid), moneytest::kOpeningFen - kPrice);
  EXPECT_TRUE(super_.isSuperStudent(moneytest::kTeacherUid, moneytest::kUid));

  // Again: the server answers 802; nothing more moves.
  auto second = startRoad();
  ASSERT_TRUE(second);
  second->confirmClick();
  // The 802 answer closes the card without a completion, so waiting on completions_ would never
  // end. The list of completions and the balance stay as the first purchase left them.
  ASSERT_TRUE(runUntil([&] { return !inWindow(second); }));
  EXPECT_EQ(accounttest::shownToastText(), tormi("vip_student_no_need_to_buy"));
  EXPECT_EQ(completions_.size(), 1u);
  EXPECT_EQ(balanceOf(moneytest::kUid), moneytest::kOpeningFen - kPrice);
}

TEST_F(SuperStudentTest, TheNoticesOfAPurchaseCarryTheTeacherAndTheFollow) {
  std::vector<std::string> log;
  Json::Value change;
  // The observer writes into a local variable, so it has to be removed before the test returns;
  // the fixture's address is the key for that.
  NotificationUtil::registerNotification(
      this,
      [&](const plat::Notification& n) {
        if (auto v = n.object.as<Json::Value>()) change = *v;
      },
      "ATTENTIONCHANCE");
  auto card = startRoad();
  ASSERT_TRUE(card);
  card->confirmClick();
  ASSERT_TRUE(runUntil([&] { return completions_.size() == 1; }));
  NotificationUtil::removeObserver(this);
  // The follow notice carries its state as the text "1", matching the notice_status of 1 on the
  // teacher's model.
  EXPECT_EQ(change["target_uid"].asString(), moneytest::kTeacherUid);
  EXPECT_EQ(change["content"].asString(), "1");
}

TEST_F(SuperStudentTest, ALowBalanceOpensRechargeAndLeavingItShowsTheSameCardWhichThenBuys) {
  // 1000 fen is below the price of 1999, so the first confirmation is refused with 306.
  signInPoorStudent(1000);
  auto card = startRoad();
  ASSERT_TRUE(card);
  card->confirmClick();
  ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<InAPPPurchaseViewController>(nav_->topViewController()) != nullptr; }));
  settle();
  auto recharge = std::dynamic_pointer_cast<InAPPPurchaseViewController>(nav_->topViewController());
  EXPECT_EQ(recharge->type(), InAPPPurchaseViewController::kTypeTopUp);
  EXPECT_TRUE(inWindow(card)) << "306 keeps the card in the window";
  // The card is made transparent but kept in place, so that it can come back. Its requesting flag
  // has to be cleared as well, or the next confirmation would be ignored.
  EXPECT_DOUBLE_EQ(card->alpha(), 0);
  EXPECT_FALSE(card->isRequesting());
  EXPECT_EQ(balanceOf(kPoorUid), 1000) << "306 moves nothing";
  EXPECT_TRUE(completions_.empty());

  // Credits the ledger directly instead of going through a recharge: 1000 + 5000 makes 6000,
  // enough for the price.
  ASSERT_EQ(money_.ledger().credit(kPoorUid, 5000, "topup", "top-up"), testnet::MoneyMove::kMoved);
  recharge->back();
  settle();
  // Compares pointers: leaving the recharge screen must bring back the same card object, not build
  // another from a new product list.
  EXPECT_EQ(SuperStudentMgr::sharedInstance().becomeSuperStudent(), card);
  EXPECT_DOUBLE_EQ(card->alpha(), 1);
  EXPECT_EQ(card->coins(), 19);
  // The user's finger on the confirm button sends the purchase.
  plat::ui::TouchInjector finger(*window_);
  // A real touch, unlike confirmClick, also requires that the card is visible again and its button
  // enabled.
  ASSERT_TRUE(finger.tapView(*card->confirmBtn()));
  ASSERT_TRUE(runUntil([&] { return completions_.size() == 1; }));
  // 6000 - 1999 leaves 4001. The two requests are the refused one and the paid one; showing the
  // card again sends none by itself.
  EXPECT_EQ(balanceOf(kPoorUid), 6000 - kPrice);
  EXPECT_EQ(requestsTo(kBuyPath).size(), 2u);
}

TEST_F(SuperStudentTest, WithoutAnOpenerTheRechargeScreenComesInItsOwnNavigation) {
  signInPoorStudent(100);
  auto card = startRoad(false);
  ASSERT_TRUE(card);
  // With no screen to push onto, the recharge has to be presented in a navigation controller of
  // its own. The stack already on the window stays as it was.
  EXPECT_FALSE(card->superVC());
  card->confirmClick();
  ASSERT_TRUE(runUntil([&] { return nav_->presentedViewController() != nullptr; }));
  auto presented = std::dynamic_pointer_cast<plat::ui::NavigationController>(nav_->presentedViewController());
  ASSERT_TRUE(presented);
  EXPECT_TRUE(std::dynamic_pointer_cast<InAPPPurchaseViewController>(presented->topViewController()));
  EXPECT_EQ(nav_->topViewController(), opener_);
  // Takes the presented screen down before the fixture releases the navigation under it.
  nav_->dismissViewControllerAnimated(false);
  settle();
}

TEST_F(SuperStudentTest, RefusalsCloseTheCardWithTheirToast) {
  struct Case {
    int code;
    std::string toast;
  };
  // The two known refusals have their own texts. An unknown code such as 777 must still close the
  // card and shows its number.
  for (const Case& c : std::vector<Case>{{801, tormi("this_teacher_is_not_activate")},
                                         {802, tormi("vip_student_no_need_to_buy")},
                                         {777, "UnKnown code:777"}}) {
    SCOPED_TRACE(c.code);
    // A fixed answer replaces the service for this path, so no money can move. The loop begins a
    // new road each time, which also shows that a closed card doesn't block the next one.
    answer("superstudent/trade/buyProduct", c.code);
    auto card = startRoad();
    ASSERT_TRUE(card);
    card->confirmClick();
    ASSERT_TRUE(runUntil([&] { return !inWindow(card); }));
    EXPECT_EQ(accounttest::shownToastText(), c.toast);
    EXPECT_TRUE(completions_.empty());
  }
  EXPECT_EQ(balanceOf(moneytest::kUid), moneytest::kOpeningFen);
}

TEST_F(SuperStudentTest, WithoutProductsNoCardShowsAndAFailedListIsReported) {
  // An empty list with code 0 is a success that has nothing to sell, and the user gets a toast.
  // The refused list further down goes to the failure report instead.
  answer("superstudent/trade/getProductList", 0, Json::Value(Json::arrayValue));
  SuperStudentMgr::sharedInstance().showSuperStudentWithTid(moneytest::kTeacherUid, opener_, nullptr);
  ASSERT_TRUE(runUntil([] { return accounttest::shownToastText() == tormi("fail_to_load_super_product"); }));
  EXPECT_FALSE(SuperStudentMgr::sharedInstance().becomeSuperStudent());

  // A refused list (a new query: past the cache's minute) goes to the
  // failure report only.
  clock_->advanceSeconds(120);
  server_.setAnswer("/liveapi/superstudent/trade/getProductList",
                    testnet::Answer::envelope(500, "down", Json::Value()));
  // Compared as a difference, since other failures may already have sent reports.
  const size_t reports = requestsTo("/liveapi/base/bug/gather").size();
  SuperStudentMgr::sharedInstance().showSuperStudentWithTid(moneytest::kTeacherUid, opener_, nullptr);
  ASSERT_TRUE(runUntil([&] { return requestsTo("/liveapi/base/bug/gather").size() == reports + 1; }));
  const std::string text = fieldOf(requestsTo("/liveapi/base/bug/gather").back(), "text");
  // The report has to carry the server's own message and the name of the reporting class, so a
  // failure can be traced from the report alone.
  EXPECT_NE(text.find("加载超级学员商品列表出错 msg: down"), std::string::npos) << text;
  EXPECT_NE(text.find("SuperStudentMgr"), std::string::npos) << text;
  EXPECT_FALSE(SuperStudentMgr::sharedInstance().becomeSuperStudent());
}

TEST_F(SuperStudentTest, ACardWithoutANicknameJoinsTheTwoFixedTexts) {
  // Created directly, without the road that loads the teacher's details, so no nickname is known
  // and the headline falls back to its two fixed parts with nothing between them.
  auto card = BecomeSuperStudent::initWithVC(nullptr, nullptr, 5, 1, moneytest::kTeacherUid);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->topLabel()->attributedText()->string(),
            tormi("become_teacher_sutdent_top1") + tormi("become_teacher_sutdent_top2"));
  // The initialiser already puts the card in the window but leaves it transparent; whoever creates
  // it has to fade it in. Being in the window and being visible are therefore separate checks.
  EXPECT_DOUBLE_EQ(card->alpha(), 0) << "created transparent";
  EXPECT_GT(card->dotHeight(1), 0);
  // The first and the last dot have the same height although the texts beside them may differ.
  EXPECT_DOUBLE_EQ(card->dotHeight(1), card->dotHeight(6));
  EXPECT_DOUBLE_EQ(card->frame().width(), window_->frame().width() - 50);
  // The height follows from the content: the cancel button's lower edge plus 18 points, so a
  // longer text makes a taller card.
  EXPECT_DOUBLE_EQ(card->frame().height(), card->cancelBtn()->frame().maxY() + 18);
  EXPECT_TRUE(inWindow(card));
  card->cancelClick();
  EXPECT_FALSE(inWindow(card));
}

TEST_F(SuperStudentTest, TheFirstPageAsksFromMinusOneAndTwentyEntriesKeepTheFooter) {
  // No time is given, which the request writes as -1 to ask for the newest entries. Both callbacks
  // are null and the answer must cope with that.
  SuperStudentMgr::sharedInstance().loadSupuerStudent(moneytest::kTeacherUid, std::nullopt, 0, nullptr, nullptr);
  ASSERT_TRUE(runUntil([&] { return requestsTo(kListPath).size() == 1; }));
  EXPECT_EQ(fieldOf(requestsTo(kListPath)[0], "create_time"), "-1");
  EXPECT_EQ(fieldOf(requestsTo(kListPath)[0], "page_size"), "20");
  EXPECT_EQ(fieldOf(requestsTo(kListPath)[0], "target_uid"), moneytest::kTeacherUid);

  constexpr int64_t kNewest = 1797300000000;
  seedStudents(20, kNewest);
  openList(false);
  // Exactly one full page. The list can't tell yet whether more follows, so the footer stays open
  // until another request brings nothing.
  EXPECT_EQ(list_->dataList().size(), 20u) << "another teacher's list has no head rows";
  EXPECT_NE(list_->footer()->state(), plat::ui::RefreshState::NoMoreData);
  // The next page starts from the oldest entry shown: the 20th is 19 seconds older than the
  // newest, hence kNewest - 19000.
  EXPECT_EQ(list_->lastTime().value_or(""), std::to_string(kNewest - 19000));
  list_->loadData();
  ASSERT_TRUE(runUntil([&] { return list_->footer()->state() == plat::ui::RefreshState::NoMoreData; }));
  EXPECT_EQ(fieldOf(requestsTo(kListPath).back(), "create_time"), std::to_string(kNewest - 19000));
  // The entry at the boundary time is not delivered again, so the list keeps 20 rows without a
  // duplicate.
  EXPECT_EQ(list_->dataList().size(), 20u);
}

TEST_F(SuperStudentTest, NineteenEntriesEndTheFooter) {
  seedStudents(19, 1797300000000);
  openList(false);
  // One short of a page of 20 proves there is no more, so the footer ends without a second
  // request.
  EXPECT_EQ(list_->dataList().size(), 19u);
  EXPECT_EQ(list_->footer()->state(), plat::ui::RefreshState::NoMoreData);
}

TEST_F(SuperStudentTest, TheOwnListLeadsWithTheCongratulationOnceAndATapClearsTheUnreadMark) {
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  seedStudents(2, 1797300000000);
  // The first visit is remembered on disk under the teacher's uid. A value left by an earlier run
  // would make this the second visit and drop the congratulation row.
  plat::UserDefaults::standardUserDefaults().removeObjectForKey("SuperStudentViewController_200001");
  openList(true);
  // Two head rows and two students. Later rows are therefore shifted by two: the newest student is
  // at row 2.
  ASSERT_EQ(list_->dataList().size(), 4u);
  EXPECT_TRUE(list_->isFirst());
  EXPECT_EQ(list_->dataList()[0].head, list_->congratulationCell());
  EXPECT_EQ(list_->dataList()[1].head, list_->superHeadCell());
  auto table = list_->tableView();
  // The congratulation has a fixed height, the head row asks its own cell, and a student row is 75
  // points high.
  EXPECT_DOUBLE_EQ(*list_->tableViewHeightForRowAtIndexPath(*table, {0, 0}), 174);
  EXPECT_DOUBLE_EQ(*list_->tableViewHeightForRowAtIndexPath(*table, {0, 1}), list_->superHeadCell()->rowHeight());
  EXPECT_DOUBLE_EQ(*list_->tableViewHeightForRowAtIndexPath(*table, {0, 2}), 75);
  EXPECT_EQ(list_->congratulationCell()->contratulationLabel()->text(), tormi("congratulation"));
  EXPECT_DOUBLE_EQ(list_->congratulationCell()->bottomLine(), 0.5);

  // The newest student (unread) shows the mark; a tap clears it at once.
  ASSERT_FALSE(list_->dataList()[2].student->is_read);
  auto cell = std::dynamic_pointer_cast<SuperStudentCell>(list_->tableViewCellForRowAtIndexPath(*table, {0, 2}));
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->unreadImage()->isHidden());
  list_->tableViewDidSelectRowAtIndexPath(*table, {0, 2});
  // Checked with no waiting between: the tap changes the model at once and doesn't wait for the
  // server.
  EXPECT_TRUE(list_->dataList()[2].student->is_read);
  // Asks the data source for the row again, because the mark is set from the model when a cell is
  // filled.
  auto again = std::dynamic_pointer_cast<SuperStudentCell>(list_->tableViewCellForRowAtIndexPath(*table, {0, 2}));
  EXPECT_TRUE(again->unreadImage()->isHidden());
  settle();
  // The tap opened another screen. Popping until the opener is on top works for any number of
  // pushed screens and takes the list off as well, so the next visit starts fresh.
  while (nav_->topViewController() != opener_) {
    nav_->popViewControllerAnimated(false);
    settle();
  }

  openList(true);
  EXPECT_FALSE(list_->isFirst());
  // On the second visit the congratulation is gone: one head row and two students, with the head
  // row moved up to row 0.
  ASSERT_EQ(list_->dataList().size(), 3u);
  EXPECT_EQ(list_->dataList()[0].head, list_->superHeadCell());
}

// Counts the calls instead of setting a flag, so being told twice is noticed.
class ReadTeller : public SuperStudentViewControllerDelegate {
 public:
  void readSuperstudent() override { ++told; }
  int told = 0;
};

TEST_F(SuperStudentTest, AFailedPageShowsTheErrorPageAndItsRefreshRebuildsTheHeadRows) {
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  answer("superstudent/relation/getSuperstudentList", 500);
  auto teller = std::make_shared<ReadTeller>();
  // Built by hand instead of with openList, because the delegate has to be set before the screen
  // appears and the first load is meant to fail.
  list_ = std::make_shared<SuperStudentViewController>();
  list_->setUid(moneytest::kTeacherUid);
  list_->setIsSelf(true);
  list_->setDelegate(teller);
  nav_->pushViewController(list_, false);
  // The error view must be attached as well as created; after the refresh below it still exists
  // but has no superview.
  ASSERT_TRUE(runUntil([&] { return list_->tableView() && list_->tableView()->getNetErrorView() &&
                                    list_->tableView()->getNetErrorView()->superview(); }));
  EXPECT_TRUE(list_->dataList().empty()) << "the error page empties the list";
  seedStudents(1, 1797300000000);
  // Replaces the fixed 500, and installing the service again then puts its own answers back on the
  // path. The refresh therefore reaches the student seeded just above.
  server_.setAnswer(kListPath, testnet::Answer::closed());
  std::string error;
  ASSERT_TRUE(super_.install(&error)) << error;
  list_->btnRefreshClick();
  // Waits until the last row is a student. The head rows alone could already fill two places
  // before the answer arrives.
  ASSERT_TRUE(runUntil([&] { return list_->dataList().size() >= 2 && !list_->dataList().back().head; }));
  EXPECT_TRUE(list_->dataList().front().head) << "the head rows come back";
  EXPECT_FALSE(list_->tableView()->getNetErrorView()->superview());
  nav_->popViewControllerAnimated(false);
  settle();
  // Told once, checked after leaving the screen, although the visit had a failed load and a
  // refresh.
  EXPECT_EQ(teller->told, 1);
}

TEST_F(SuperStudentTest, AnAvatarWithOneDotLoadsItsThumbnailAndTheBadgesSitOnTheCircle) {
  auto cell = SuperStudentCell::create();
  ASSERT_TRUE(cell);
  struct Case {
    std::string avatar;
    std::string asked;  // the path after "user/image/", empty for none
  };
  // A name with exactly one dot gets "-s" before its extension, so 7.jpg becomes 7-s.jpg. With no
  // dot or with two the place of the extension isn't taken for granted and the path is used
  // unchanged. No avatar gives no address.
  for (const Case& c : std::vector<Case>{{"local/avatar/7.jpg", "local/avatar/7-s.jpg"},
                                         {"local/avatar/seven", "local/avatar/seven"},
                                         {"local/a.b.jpg", "local/a.b.jpg"},
                                         {"", ""}}) {
    SCOPED_TRACE(c.avatar);
    SuperStudentModel model;
    model.uid = "1";
    model.avatar = c.avatar;
    cell->setModel(model);
    if (c.asked.empty()) {
      EXPECT_EQ(cell->avatarURL(), "");
    } else {
      const std::string url = cell->avatarURL();
      // Compares the end of the address, because the host before it varies. The 11 is the length
      // of "user/image/".
      EXPECT_EQ(url.substr(url.size() - c.asked.size() - 11), "user/image/" + c.asked) << url;
    }
  }
  SuperStudentModel crowned;
  crowned.uid = moneytest::kTeacherUid;
  crowned.had_superstudent_qualify = true;
  crowned.is_read = false;
  // The mode is set before the model, since filling the cell decides about the unread mark. The
  // student is unread here, so the hidden mark is due to the list being another teacher's.
  cell->setIsSelf(false);
  cell->setModel(crowned);
  EXPECT_FALSE(cell->crownImage()->isHidden());
  EXPECT_TRUE(cell->unreadImage()->isHidden()) << "only the own list marks unread";
  const plat::ui::Point c = cell->avatar()->frame().center();
  const double r = cell->avatar()->frame().width() / 2;
  // 0.7071 is the sine and cosine of 45 degrees, so the mark's centre lies on the avatar's circle
  // at the upper right; y grows downwards, hence the minus. The crown sits to the upper left.
  EXPECT_NEAR(cell->unreadImage()->center().x, c.x + r * 0.70710678, 1e-6);
  EXPECT_NEAR(cell->unreadImage()->center().y, c.y - r * 0.70710678, 1e-6);
  EXPECT_LT(cell->crownImage()->center().x, c.x);
  EXPECT_LT(cell->crownImage()->center().y, c.y);
  // A corner radius of half the width is what makes the square avatar round, and the badge
  // positions rely on that circle.
  EXPECT_DOUBLE_EQ(cell->avatar()->layer().cornerRadius(), r);
}

// Keeps the calls in one list, so that their order and number can be compared at once.
class StripDelegate : public ProfileSuperStudentCellDelegate {
 public:
  void clickBecomeSuperStudent() override { calls.push_back("become"); }
  void clickSuperStudentCell() override { calls.push_back("strip"); }
  std::vector<std::string> calls;
};

TEST_F(SuperStudentTest, TheProfileStripInvitesToBeTheFirstAndShowsTheStudentsInARow) {
  auto delegate = std::make_shared<StripDelegate>();
  auto cell = ProfileSuperStudentCell::create();
  ASSERT_TRUE(cell);
  cell->setDelegate(delegate);
  UserModel teacher;
  teacher.uid = moneytest::kTeacherUid;
  cell->setIsSelf(false);
  cell->setModel(teacher);
  EXPECT_FALSE(cell->tipLabel()->isHidden());
  EXPECT_EQ(cell->tipLabel()->text(), tormi("become_teacher_first_vip_student"));
  EXPECT_FALSE(cell->plusView()->isHidden());
  cell->stripTapped();
  // With no students yet, a tap on another teacher's strip reports the strip first and then also
  // the wish to become a student.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"strip", "become"}));

  delegate->calls.clear();
  // On the own profile the plus is hidden and the strip starts further over at its own left edge.
  // Nobody can become their own student, so the tap reports the strip alone.
  cell->setIsSelf(true);
  cell->setModel(teacher);
  EXPECT_EQ(cell->tipLabel()->text(), tormi("do_not_havevip_students_yet"));
  EXPECT_TRUE(cell->plusView()->isHidden());
  EXPECT_DOUBLE_EQ(cell->studentView()->frame().origin.x, ProfileSuperStudentCell::kSelfStripLeft);
  cell->stripTapped();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"strip"}));

  teacher.superstudentList = plat::json::parse(
      R"([{"uid": "1", "avatar": "local/avatar/1.jpg", "vip_status": 1}, {"uid": "2", "avatar": "local/2"}])").value();
  cell->setModel(teacher);
  EXPECT_TRUE(cell->tipLabel()->isHidden());
  const double h = cell->studentView()->frame().height();
  ASSERT_EQ(cell->avatarURLs().size(), 2u);
  EXPECT_NE(cell->avatarURLs()[0].find("local/avatar/1-s.jpg"), std::string::npos);
  // Avatars are squares as high as the strip with 8 points between them: two give 2 * h + 8, with
  // no gap after the last.
  EXPECT_DOUBLE_EQ(cell->studentView()->contentSize().width, 2 * h + 8);
  // The badge belongs to the first student, whose vip_status is 1; the second has no status and
  // gets none.
  EXPECT_EQ(cell->studentView()->subviews().size(), 3u) << "two avatars and one verified badge";
  delegate->calls.clear();
  cell->plusTapped();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"become"}));
}

// The teacher's own list, filled from the local answers, drawn.
TEST_F(SuperStudentTest, TheTeachersOwnListIsDrawnWithItsHeadRowsAndStudents) {
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  seed("200003", "token-200003", R"({"nickname": "Oliver", "user_type": "2", "vip_status": 1})");
  // The newer student is seeded last but has the later creation time, so the list has to sort by
  // time to put that student in row 2, right under the two head rows.
  Json::Value seedDoc = plat::json::parse(R"({"relations": [
      {"teacher_uid": "200001", "student_uid": "100001", "create_time": 1767312000000, "is_read": 1},
      {"teacher_uid": "200001", "student_uid": "200003", "create_time": 1797300000000, "is_read": 0}]})").value();
  std::string error;
  ASSERT_TRUE(super_.seed(seedDoc, &error)) << error;
  // Makes this a first visit, so that the congratulation whose colour is checked below is there.
  plat::UserDefaults::standardUserDefaults().removeObjectForKey("SuperStudentViewController_200001");
  openList(true);
  ASSERT_EQ(list_->dataList().size(), 4u);
  EXPECT_EQ(list_->dataList()[2].student->nickname, "Oliver");
  EXPECT_TRUE(list_->dataList()[2].student->had_superstudent_qualify);
  settle();
  auto shot = apptest::drawn(*window_, "super-students");
  ASSERT_TRUE(shot);
  auto table = list_->tableView();
  auto congratulation = list_->congratulationCell();
  // The congratulation's title in orange.
  bool orange = false;
  auto title = congratulation->contratulationLabel();
  // Where the letters fall inside the label isn't known, so each point is tried until one is
  // orange. The tolerance of 0.1 allows for the softened edges of thin strokes.
  for (double x = 0; x < title->bounds().width() && !orange; x += 1) {
    for (double y = 0; y < title->bounds().height() && !orange; y += 1) {
      orange = apptest::nearColour(apptest::pixelOfView(*shot, *title, {x, y}), 0xF2AD2E, 0.1);
    }
  }
  EXPECT_TRUE(orange);
  // Takes the cell that is on the screen, not a fresh one from the data source, because its place
  // is compared with the picture.
  auto student = std::dynamic_pointer_cast<SuperStudentCell>(table->cellForRowAtIndexPath({0, 2}));
  ASSERT_TRUE(student);
  EXPECT_FALSE(student->unreadImage()->isHidden());
  EXPECT_FALSE(student->vipImage()->isHidden()) << "a verified teacher";
  // The exact colours aren't fixed; a centre that differs from the white row is enough to show
  // that something was painted there.
  EXPECT_FALSE(apptest::nearColour(apptest::centreOfView(*shot, *student->unreadImage()), 0xFFFFFF, 0.1))
      << "the unread mark is drawn";
  EXPECT_FALSE(apptest::nearColour(apptest::centreOfView(*shot, *student->avatar()), 0xFFFFFF, 0.02))
      << "the avatar (or its placeholder) is drawn";
  EXPECT_EQ(student->nameLabel()->text(), "Oliver");
}

}  // namespace superstudenttest
