// The business-notice list: its pages of 20 by create time, the end of
// paging, the empty view, the texts and heights of the notice types, and
// where a tap on a notice leads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/chat/BQChatViewController.h"
#include "app/chat/BQNotiFicationListViewController.h"
#include "app/chat/BQNoticeModel.h"
#include "app/chat/BQNoticeTableViewCell.h"
#include "app/feed/BQDynamicDetailViewController.h"
#include "app/money/MoneyMgr.h"
#include "app/money/MoneyViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/app/chat/ChatSignedInTestSupport.h"

namespace noticelisttest {

constexpr const char* kApi = "im/busiNotify/load";
// The first notice's create time; each later one is a minute older.
constexpr int64_t kNewest = 1700000000000;

Json::Value notice(int64_t type, int index, const Json::Value& more = Json::Value(Json::objectValue)) {
  Json::Value n = more;
  n["type"] = Json::Value::Int64(type);
  n["create_time"] = std::to_string(kNewest - int64_t{60000} * index);
  if (!n.isMember("nickname")) n["nickname"] = "Teacher " + std::to_string(index);
  return n;
}

Json::Value page(int from, int count) {
  Json::Value list(Json::arrayValue);
  for (int i = from; i < from + count; ++i) list.append(notice(kNoticeBecameTeacher, i));
  return list;
}

class NoticeListTest : public chatsignedintest::ChatSignedInTest {
 protected:
  void SetUp() override {
    ChatSignedInTest::SetUp();
    wallClockPastStoredAnswers();
    window_ = std::make_shared<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    list_.reset();
    nav_.reset();
    window_.reset();
    ChatSignedInTest::TearDown();
  }
  // Opens the list and waits until its first page of `expected` notices
  // shows (for none: the empty view).
  void open(size_t expected) {
    const size_t before = requestsTo(kApi).size();
    list_ = std::make_shared<BQNotiFicationListViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(list_);
    window_->setRootViewController(nav_);
    list_->view()->setFrame(window_->bounds());
    window_->layoutIfNeeded();
    ASSERT_TRUE(PumpUntil([&] {
      if (requestsTo(kApi).size() <= before) return false;
      return expected > 0 ? list_->data().size() == expected : !list_->noNotiView()->isHidden();
    }));
    Settle();
    window_->layoutIfNeeded();
  }
  // Shows the section at the bottom of the list's visible area.
  void showAtBottom(int section) {
    list_->table()->scrollToRowAtIndexPath({section, 0}, plat::ui::TableViewScrollPosition::Bottom, false);
    list_->table()->layoutIfNeeded();
    Settle();
  }
  std::vector<std::string> createTimesAsked() const {
    std::vector<std::string> out;
    for (const auto& r : requestsTo(kApi)) out.push_back(r.field("create_time").value_or("<none>"));
    return out;
  }
  std::shared_ptr<BQNoticeTableViewCell> cellAt(int section) {
    list_->table()->scrollToRowAtIndexPath({section, 0}, plat::ui::TableViewScrollPosition::Top, false);
    list_->table()->layoutIfNeeded();
    return std::dynamic_pointer_cast<BQNoticeTableViewCell>(list_->table()->cellForRowAtIndexPath({section, 0}));
  }
  void tap(int section) {
    list_->table()->userSelectRowAtIndexPath({section, 0});
    Settle();
  }

  std::shared_ptr<plat::ui::Window> window_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<BQNotiFicationListViewController> list_;
};

// ---- Paging ----

TEST_F(NoticeListTest, AFullPageAsksForTheNextFromItsLastCreateTimeOnlyWhenTheTenthSectionFromTheEndShows) {
  answer(kApi, 0, page(0, 20));
  open(20);
  ASSERT_EQ(list_->data().size(), 20u);
  ASSERT_EQ(requestsTo(kApi).size(), 1u);
  EXPECT_EQ(requestsTo(kApi)[0].field("page_size"), std::optional<std::string>("20"));
  EXPECT_EQ(list_->lastTime(), std::to_string(kNewest - 60000 * 19));
  // The 11th section from the end at the bottom: nothing asked yet.
  showAtBottom(9);
  EXPECT_EQ(requestsTo(kApi).size(), 1u);
  answer(kApi, 0, page(20, 7));
  showAtBottom(10);
  ASSERT_TRUE(PumpUntil([&] { return list_->data().size() == 27; }));
  Settle();
  EXPECT_EQ(createTimesAsked(), (std::vector<std::string>{"-1", std::to_string(kNewest - 60000 * 19)}));
  // Seven notices end the paging: the end of the list asks no more.
  showAtBottom(26);
  Settle();
  EXPECT_EQ(requestsTo(kApi).size(), 2u);
  EXPECT_FALSE(list_->isloadData());
  EXPECT_EQ(list_->table()->numberOfSections(), 27);
}

TEST_F(NoticeListTest, AShortFirstPageEndsPagingAndAnEmptyOneShowsTheEmptyView) {
  struct PageCase {
    const char* name;
    int count;
    bool emptyShown;
  };
  for (const PageCase& c : {PageCase{"seven", 7, false}, PageCase{"none", 0, true}}) {
    SCOPED_TRACE(c.name);
    answer(kApi, 0, page(0, c.count));
    open(static_cast<size_t>(c.count));
    EXPECT_EQ(list_->data().size(), static_cast<size_t>(c.count));
    EXPECT_FALSE(list_->isloadData());
    if (c.count > 0) showAtBottom(c.count - 1);
    Settle();
    EXPECT_EQ(createTimesAsked().back(), "-1");
    ASSERT_NE(list_->noNotiView(), nullptr);
    EXPECT_EQ(!list_->noNotiView()->isHidden(), c.emptyShown);
  }
  EXPECT_EQ(requestsTo(kApi).size(), 2u) << "one request per opening";
}

TEST_F(NoticeListTest, OpeningTheListMarksTheNoticesRead) {
  IMMgr::sharedInstance().setIsUpdateBusiNotify(true);
  answer(kApi, 0, page(0, 1));
  open(1);
  EXPECT_FALSE(IMMgr::sharedInstance().isUpdateBusiNotify());
  EXPECT_EQ(list_->navigationItem()->title(), std::optional<std::string>("Notices"));
}

// ---- Texts and heights ----

TEST_F(NoticeListTest, EachTypeShowsItsTextIconOrAvatarAndHeight) {
  struct TypeCase {
    const char* name;
    Json::Value entry;
    std::string title;
    bool icon;
    bool line2;
    double height;  // 0: whatever the text needs, more than the least
  };
  Json::Value packet(Json::objectValue);
  packet["amount"] = 1299;
  Json::Value packetInContent(Json::objectValue);
  packetInContent["content"] = R"({"amount": 349})";
  Json::Value onePacket(Json::objectValue);
  onePacket["amount"] = 100;
  Json::Value shared(Json::objectValue);
  shared["nickname"] = "Mia";
  shared["course_content"] = R"({"course_title": "Verbs"})";
  Json::Value longRemark(Json::objectValue);
  longRemark["remark"] = std::string(400, 'w');
  Json::Value badContent(Json::objectValue);
  badContent["content"] = "{not json";
  badContent["remark"] = "kept";
  const std::vector<TypeCase> cases = {
      {"red packet", notice(kNoticeRedPacket, 0, packet), "Coins received in a red packet: 13", true, true, 55},
      {"red packet in content", notice(kNoticeRedPacket, 1, packetInContent), "Coins received in a red packet: 3", true,
       true, 55},
      // One coin reads as well as many: the number stands alone after the unit.
      {"red packet of one coin", notice(kNoticeRedPacket, 2, onePacket), "Coins received in a red packet: 1", true, true,
       55},
      {"unlisted type", notice(21, 3), "You cannot read this message, please update", true, false, 55},
      {"became teacher", notice(kNoticeBecameTeacher, 4), "You are a teacher now", true, false, 55},
      {"shared live", notice(kNoticeSharedLive, 5, shared), "Mia shared the live class Verbs", false, false, 65},
      {"long remark", notice(kNoticeRemark, 6, longRemark), std::string(400, 'w'), true, false, 0},
      {"content that is no JSON", notice(kNoticeRemark, 7, badContent), "kept", true, false, 55},
  };
  Json::Value entries(Json::arrayValue);
  for (const auto& c : cases) entries.append(c.entry);
  answer(kApi, 0, entries);
  open(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const TypeCase& c = cases[i];
    SCOPED_TRACE(c.name);
    auto model = list_->data()[i];
    auto cell = cellAt(static_cast<int>(i));
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->titleLabel(), nullptr);
    const std::string shown = model->isTitleUseAttr ? cell->titleLabel()->attributedText().value_or(plat::ui::AttributedString()).string()
                                                    : cell->titleLabel()->text();
    EXPECT_EQ(shown, c.title);
    EXPECT_EQ(model->titleString(), c.title);
    EXPECT_EQ(model->isShowIcon, c.icon);
    EXPECT_EQ(!cell->noticeIcon()->isHidden(), c.icon);
    EXPECT_EQ(!cell->avatar()->isHidden(), !c.icon);
    EXPECT_EQ(model->isShowLine2, c.line2);
    EXPECT_EQ(cell->detailLabel()->text(), c.line2 ? model->line2Text : std::string());
    if (c.line2) {
      EXPECT_FALSE(model->line2Text.empty());
    }
    const double height = list_->table()->rectForRowAtIndexPath({static_cast<int>(i), 0}).height();
    if (c.height > 0) {
      EXPECT_DOUBLE_EQ(height, c.height);
    } else {
      EXPECT_GT(height, 65);
    }
    EXPECT_FALSE(cell->timeLabel()->text().empty());
  }
}

// ---- Taps ----

TEST_F(NoticeListTest, ATapOpensTheChatThePostOrTheWallet) {
  Json::Value sharer(Json::objectValue);
  sharer["uid"] = "7002";
  sharer["nickname"] = "Mia";
  Json::Value post(Json::objectValue);
  post["dynamic_id"] = "d-42";
  Json::Value entries(Json::arrayValue);
  entries.append(notice(kNoticeSharedUser, 0, sharer));
  entries.append(notice(kNoticeFollowedTeacherLive, 1, post));
  entries.append(notice(kNoticeFollowedTeacherOneToOne, 2));
  entries.append(notice(kNoticeRedPacket, 3));
  entries.append(notice(kNoticeBecameTeacher, 4));
  answer(kApi, 0, entries);
  open(5);

  tap(0);
  auto chat = std::dynamic_pointer_cast<BQChatViewController>(nav_->topViewController());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->uid(), "7002");
  nav_->popViewControllerAnimated(false);
  Settle();

  tap(1);
  auto detail = std::dynamic_pointer_cast<BQDynamicDetailViewController>(nav_->topViewController());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->dynamic_id(), "d-42");
  nav_->popViewControllerAnimated(false);
  Settle();

  // A followed teacher's notice without a post opens nothing.
  tap(2);
  EXPECT_EQ(nav_->topViewController(), list_);

  // The wallet takes whether the user may withdraw from the money manager.
  MoneyMgr::sharedInstance().setHasWithdraw(1);
  tap(3);
  auto wallet = std::dynamic_pointer_cast<MoneyViewController>(nav_->topViewController());
  ASSERT_NE(wallet, nullptr);
  EXPECT_EQ(wallet->hasWithdraw(), 1);
  MoneyMgr::sharedInstance().setHasWithdraw(0);
  nav_->popViewControllerAnimated(false);
  Settle();

  tap(4);
  EXPECT_EQ(nav_->topViewController(), list_);
  EXPECT_FALSE(list_->table()->indexPathForSelectedRow().has_value());
}

}  // namespace noticelisttest
