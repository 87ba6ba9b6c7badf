// The feed cell: the column of a post in each of its forms and the row
// height that follows from it, the entries of its more menu, praise
// against the loopback application server (shared record, count, heart,
// request, notification, undo of a refusal), follow through the follow
// manager reaching every cell of the author, and the comment button's
// road to the post page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/feed/BQDynamicCell.h"
#include "app/feed/BQDynamicDetailViewController.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/BQDynamicStatusView.h"
#include "app/feed/BQLoveView.h"
#include "app/feed/FeedTexts.h"
#include "app/home/follow/FollowMgr.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/BQHeadView.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Toast.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace feedcelltest {

namespace ui = plat::ui;

constexpr const char* kAuthor = "7001";
constexpr const char* kOtherAuthor = "7002";
constexpr const char* kPraiseApi = "v2/dynamic/praise";
constexpr const char* kShareApi = "base/share/createStaticDynamic";
constexpr const char* kFollowApi = "relation/attention/add";

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

std::shared_ptr<BQDynamicModel> post(int32_t dataType, int32_t action, const std::string& msg,
                                     const std::string& author = kAuthor) {
  auto record = std::make_shared<BQDynamicModel>();
  record->record_id = "8101";
  record->content_owner_uid = author;
  record->data_type = dataType;
  record->action_type = action;
  record->msg = msg;
  record->image = "local/post/400001.jpg";
  record->rel_nickname = "Ana";
  record->create_time = "1799049600000";
  return record;
}

double textHeight(const std::string& msg) {
  return ui::measureText(msg, ui::Font::systemFontOfSize(15), {screenWidth() - 16, ui::kUnboundedWidth}).height;
}

std::string title(const ui::Button& button) { return button.titleForState(ui::kControlStateNormal).value_or(""); }

class FeedCellTest : public feedtest::FeedScreenTest {
 protected:
  void TearDown() override {
    cells_.clear();
    FeedScreenTest::TearDown();
  }
  // A cell of the post on the key window, as high as its row, in place of
  // the cell shown before (which lives on).
  std::shared_ptr<BQDynamicCell> shown(const std::shared_ptr<BQDynamicModel>& record, int32_t type = 1) {
    for (const auto& earlier : cells_) earlier->removeFromSuperview();
    auto cell = std::make_shared<BQDynamicCell>();
    cell->setType(type);
    cell->setModel(record);
    cell->setFrame({{0, 0}, {screenWidth(), BQDynamicCell::heightForContent(*record)}});
    window_->addSubview(cell);
    window_->layoutIfNeeded();
    cells_.push_back(cell);
    return cell;
  }
  // The author's profile in the user cache.
  static void cacheAuthor(const std::string& uid, const std::string& nickname) {
    Json::Value profile(Json::objectValue);
    profile["uid"] = uid;
    profile["nickname"] = nickname;
    profile["avatar"] = "local/avatar/200001.jpg";
    profile["user_type"] = "2";
    profile["vip_status"] = 1;
    UserMgr::sharedInstance().addUserWithDic(profile);
  }
  std::shared_ptr<BQActionSheet> sheetShown() const {
    std::shared_ptr<BQActionSheet> found;
    for (const auto& view : window_->subviews()) {
      if (auto sheet = std::dynamic_pointer_cast<BQActionSheet>(view)) found = sheet;
    }
    return found;
  }
  // The titles of the sheet's rows, top to bottom, with their tags.
  static std::vector<std::pair<std::string, int64_t>> rows(BQActionSheet& sheet) {
    std::vector<std::pair<std::string, int64_t>> titles;
    for (const auto& view : sheet.panel().subviews()) {
      if (auto row = std::dynamic_pointer_cast<ui::Button>(view)) titles.emplace_back(title(*row), row->tag());
    }
    return titles;
  }
  bool tapRow(BQActionSheet& sheet, const std::string& text) {
    for (const auto& view : sheet.panel().subviews()) {
      auto row = std::dynamic_pointer_cast<ui::Button>(view);
      if (row && title(*row) == text) return finger_->tapView(*row);
    }
    return false;
  }
  std::vector<std::shared_ptr<BQLoveView>> hearts() const {
    std::vector<std::shared_ptr<BQLoveView>> found;
    for (const auto& view : window_->subviews()) {
      if (auto heart = std::dynamic_pointer_cast<BQLoveView>(view)) found.push_back(heart);
    }
    return found;
  }

  std::vector<std::shared_ptr<BQDynamicCell>> cells_;
};

TEST_F(FeedCellTest, TheRowHeightIsTheColumnOfTheVisibleParts) {
  const double w = screenWidth();
  const std::string msg = "Five phrases that make small talk easy. Which one do you use most every day?";
  const double text = textHeight(msg);
  ASSERT_GT(text, 15 * 1.2) << "the text takes more than one line";
  struct Case {
    const char* what;
    int32_t dataType;
    int32_t action;
    std::string msg;
    double height;
  };
  const Case cases[] = {
      {"a photo post", 3, 2, msg, 31 + w + 64 + 12 + text + 55 + 0.5},
      {"an empty text has no text term", 3, 2, "", 31 + w + 64 + 12 + 55 + 0.5},
      {"the own action has no title line", 3, 1, msg, w + 64 + 12 + text + 55 + 0.5},
      {"a live course", 1, 3, msg, 31 + w + 64 + 12 + text + 55 + 0.5},
      {"a one-to-one offer has the call row and no spacer", 2, 2, msg, 31 + w + 64 + 40 + text + 55 + 0.5},
      {"a compact photo post", 3, 5, msg, 137.5},
      {"a compact live course", 1, 5, "", 137.5},
      {"a compact offer", 2, 5, msg, 137.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(BQDynamicCell::heightForContent(*post(c.dataType, c.action, c.msg)), c.height, 1e-9);
  }
  EXPECT_NEAR(BQDynamicCell::heightForContent(*post(3, 2, msg)) - BQDynamicCell::heightForContent(*post(3, 1, msg)), 31,
              1e-9);

  // A shown cell stacks the same parts to the same height.
  auto cell = shown(post(2, 2, msg));
  const auto& parts = cell->contView()->subviews();
  EXPECT_NEAR(parts.back()->frame().maxY(), 31 + w + 64 + 40 + text + 55 + 0.5, 1e-9);
  EXPECT_FALSE(cell->oneToOneView()->isHidden());
  EXPECT_TRUE(cell->mainContentTopView()->isHidden());
  EXPECT_FALSE(cell->mainImageView()->isUserInteractionEnabled()) << "the offer's picture takes no taps";
  EXPECT_DOUBLE_EQ(cell->oneToOneView()->frame().origin.y, cell->midView()->frame().maxY());
  EXPECT_DOUBLE_EQ(cell->mainContent()->frame().origin.y, cell->oneToOneView()->frame().maxY());

  // Reused for a compact post: only the title line, the head row and the line.
  cell->setModel(post(3, 5, msg));
  EXPECT_TRUE(cell->mainImageView()->isHidden());
  EXPECT_TRUE(cell->footView()->isHidden());
  EXPECT_TRUE(cell->mainContent()->isHidden());
  EXPECT_TRUE(cell->oneToOneView()->isHidden());
  EXPECT_DOUBLE_EQ(cell->midView()->frame().height(), 106);
  EXPECT_EQ(cell->titleName()->text(), "Ana " + feedtexts::text("Attention"));
  EXPECT_DOUBLE_EQ(cell->contView()->frame().height(), 137.5);

  // A photo post with a video shows the play icon and takes taps.
  auto video = post(3, 2, msg);
  video->video = "local/video/1.mp4";
  cell->setModel(video);
  EXPECT_FALSE(cell->playImageView()->isHidden());
  EXPECT_TRUE(cell->mainImageView()->isUserInteractionEnabled());
  EXPECT_TRUE(cell->dynamicStatusView()->isHidden()) << "only a live course shows the badge";
  cell->setModel(post(1, 2, msg));
  EXPECT_FALSE(cell->dynamicStatusView()->isHidden());
  EXPECT_DOUBLE_EQ(cell->dynamicStatusView()->frame().maxX(), w - 10);
  EXPECT_DOUBLE_EQ(cell->dynamicStatusView()->frame().origin.y, 64 + 15);
}

TEST_F(FeedCellTest, TheTitleLineAndTheCountsFollowThePost) {
  struct Case {
    int32_t action;
    std::string line;
  };
  const Case cases[] = {
      {2, "Ana " + feedtexts::text("praised")},
      {3, "Ana " + feedtexts::text("lookToo")},
      {4, feedtexts::text("recommend") + " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    auto cell = shown(post(3, c.action, "x"));
    EXPECT_FALSE(cell->titleView()->isHidden());
    EXPECT_EQ(cell->titleName()->text(), c.line);
  }
  auto record = post(3, 1, "x");
  record->praise_count = 0;
  record->comment_count = 12;
  auto cell = shown(record);
  EXPECT_TRUE(cell->titleView()->isHidden());
  EXPECT_EQ(title(*cell->btnPraise()), "") << "no count shows as an empty title";
  EXPECT_EQ(title(*cell->btnComment()), "12");
}

TEST_F(FeedCellTest, TheOwnPostOffersDeleteAndNoFollowAndCoursewareNeedsAPlayback) {
  cacheAuthor(feedtest::kUid, "Me");
  cacheAuthor(kAuthor, "Daniel Brooks");
  struct Case {
    const char* what;
    std::string author;
    int32_t liveStatus;
    std::vector<std::string> entries;
    bool follow;
  };
  const std::string cancel = feedtexts::text("cancel");
  const std::string courseware = feedtexts::text("courseware");
  const std::string share = feedtexts::text("share");
  const Case cases[] = {
      {"another's playback", kAuthor, 2, {courseware, share, feedtexts::text("report"), cancel}, true},
      {"another's live course", kAuthor, 1, {share, feedtexts::text("report"), cancel}, true},
      {"the own playback", feedtest::kUid, 2, {courseware, share, feedtexts::text("delete"), cancel}, false},
      {"the own post", feedtest::kUid, 0, {share, feedtexts::text("delete"), cancel}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto record = post(1, 2, "x", c.author);
    record->live_status = c.liveStatus;
    auto cell = shown(record);
    EXPECT_EQ(cell->btnGZ()->isHidden(), !c.follow);
    ASSERT_TRUE(finger_->tapView(*cell->btnMore()));
    auto sheet = sheetShown();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), BQDynamicCell::kMoreSheetTag);
    std::vector<std::string> titles;
    for (const auto& [text, tag] : rows(*sheet)) titles.push_back(text);
    EXPECT_EQ(titles, c.entries);
    sheet->close();
    pass();
  }

  // Without the courseware entry "share" still arrives as 1.
  answer(kShareApi, 0, Json::Value("share/dynamic/8101.html"));
  auto record = post(3, 2, "Shared words", kAuthor);
  auto cell = shown(record);
  ASSERT_TRUE(finger_->tapView(*cell->btnMore()));
  auto sheet = sheetShown();
  ASSERT_TRUE(sheet);
  for (const auto& [text, tag] : rows(*sheet)) {
    if (text == share) {
      EXPECT_EQ(tag, 1);
    }
  }
  ASSERT_TRUE(tapRow(*sheet, share));
  ASSERT_TRUE(runUntil([&] { return countOf(kShareApi) == 1; }));
  EXPECT_EQ(fieldOf(lastTo(kShareApi), "dynamic_id"), "8101");
  ASSERT_TRUE(runUntil([&] { return !shareView::sharedInstance()->url().empty(); }));
  EXPECT_EQ(shareView::sharedInstance()->url(), AppServerMgr::sharedInstance().getResUrl() + "share/dynamic/8101.html");
  EXPECT_EQ(shareView::sharedInstance()->text(), "Shared words");
  EXPECT_EQ(shareView::sharedInstance()->title(), "Daniel Brooks");
}

TEST_F(FeedCellTest, APraiseMarksTheSharedRecordAndAUserPageAnnouncesIt) {
  answer(kPraiseApi, 0);
  cacheAuthor(kAuthor, "Daniel Brooks");
  std::vector<std::string> announced;
  plat::NotificationCenter::defaultCenter().addObserver(this, kNotificationPraised, [&](const plat::Notification& n) {
    if (auto id = n.object.as<std::string>()) announced.push_back(*id);
  });
  for (int32_t type : {1, 2}) {
    SCOPED_TRACE(type);
    announced.clear();
    auto record = post(3, 2, "x");
    record->praise_count = 4;
    auto cell = shown(record, type);
    int praised = 0;
    cell->setPraiseBlock([&] { ++praised; });
    const size_t before = countOf(kPraiseApi);
    ASSERT_TRUE(finger_->tapView(*cell->btnPraise()));
    // At once, before any answer: the record, the title, the heart.
    EXPECT_TRUE(record->is_praised);
    EXPECT_EQ(record->praise_count, 5);
    EXPECT_EQ(title(*cell->btnPraise()), "5");
    EXPECT_TRUE(cell->btnPraise()->isSelected());
    auto shownHearts = hearts();
    ASSERT_FALSE(shownHearts.empty()) << "a heart over the key window";
    const auto& icon = *cell->btnPraise()->imageView();
    const ui::Point centre = icon.convertPointToView({icon.bounds().width() / 2, icon.bounds().height() / 2}, nullptr);
    EXPECT_EQ(shownHearts.back()->startFrame().center(), centre);
    ASSERT_TRUE(runUntil([&] { return praised == 1; }));
    ASSERT_EQ(countOf(kPraiseApi), before + 1);
    const auto request = lastTo(kPraiseApi);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(fieldOf(request, "dynamic_id"), "8101");
    EXPECT_EQ(announced, type == 2 ? std::vector<std::string>{"8101"} : std::vector<std::string>{});
  }
  plat::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(FeedCellTest, ARefusedOrFailedPraiseTakesOnlyTheOneBack) {
  cacheAuthor(kAuthor, "Daniel Brooks");
  struct Case {
    const char* what;
    testnet::Answer answer;
    bool messageShown;
  };
  const Case cases[] = {
      {"another code", testnet::Answer::envelope(17, "praise refused", Json::nullValue), true},
      {"a failed request", testnet::Answer::closed(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Held until the tap's own count is seen: the tap runs the main loop
    // until idle, and the answer could land inside it.
    apptest::HeldAnswer refusal(server_, std::string("/liveapi/") + kPraiseApi, c.answer);
    ui::Toast::resetForTesting();
    auto record = post(3, 2, "x");
    auto cell = shown(record);
    int praised = 0;
    cell->setPraiseBlock([&] { ++praised; });
    ASSERT_TRUE(finger_->tapView(*cell->btnPraise()));
    EXPECT_EQ(title(*cell->btnPraise()), "1");
    refusal.release();
    ASSERT_TRUE(runUntil([&] { return record->praise_count == 0; }));
    EXPECT_EQ(title(*cell->btnPraise()), "0") << "from 0 the title reads 0";
    EXPECT_TRUE(cell->btnPraise()->isSelected()) << "the button stays selected";
    EXPECT_TRUE(record->is_praised);
    EXPECT_EQ(praised, 0);
    ASSERT_TRUE(ui::Toast::current());
    if (c.messageShown) {
      EXPECT_EQ(ui::Toast::current()->text(), "praise refused");
    }
  }

  // Every tap animates, counts and sends, praised or not.
  answer(kPraiseApi, 0);
  auto record = post(3, 2, "x");
  record->is_praised = true;
  record->praise_count = 9;
  auto cell = shown(record);
  const size_t sent = countOf(kPraiseApi);
  const size_t heartsBefore = hearts().size();
  ASSERT_TRUE(finger_->tapView(*cell->btnPraise()));
  ASSERT_TRUE(finger_->tapView(*cell->btnPraise()));
  EXPECT_EQ(record->praise_count, 11);
  EXPECT_EQ(hearts().size(), heartsBefore + 2);
  ASSERT_TRUE(runUntil([&] { return countOf(kPraiseApi) == sent + 2; }));
}

TEST_F(FeedCellTest, AFollowHidesTheFollowButtonOfEveryCellOfThatAuthor) {
  answer(kFollowApi, 0);
  cacheAuthor(kAuthor, "Daniel Brooks");
  cacheAuthor(kOtherAuthor, "Grace Miller");
  auto second = shown(post(3, 2, "b"));
  auto other = shown(post(3, 2, "c", kOtherAuthor));
  auto userPage = shown(post(3, 2, "d"), 2);
  auto first = shown(post(3, 2, "a"));
  for (const auto& cell : {first, second, other}) EXPECT_FALSE(cell->btnGZ()->isHidden());
  EXPECT_TRUE(userPage->btnGZ()->isHidden()) << "a user page's posts offer no follow";
  int reloaded = 0;
  first->setReloadFthDataBlock([&] { ++reloaded; });

  ASSERT_TRUE(finger_->tapView(*first->btnGZ()));
  ASSERT_TRUE(runUntil([&] { return reloaded == 1; }));
  EXPECT_EQ(fieldOf(lastTo(kFollowApi), "target_uid"), kAuthor);
  EXPECT_TRUE(first->btnGZ()->isHidden());
  EXPECT_TRUE(second->btnGZ()->isHidden()) << "the author's other cell";
  EXPECT_TRUE(second->model()->is_notice);
  EXPECT_FALSE(other->btnGZ()->isHidden());
  ASSERT_TRUE(ui::Toast::current());
  EXPECT_EQ(ui::Toast::current()->text(), feedtexts::text("followSuccess"));
  EXPECT_EQ(UserMgr::sharedInstance().getUserInfoById(kAuthor)->notice_status, 1);

  // An unfollow made elsewhere shows the button again on home cells.
  answer("relation/attention/cancel", 0);
  bool done = false;
  FollowMgr::sharedInstance().delFollowById(kAuthor, [&](const Json::Value&) { done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_FALSE(first->btnGZ()->isHidden());
  EXPECT_FALSE(second->model()->is_notice);
  EXPECT_TRUE(userPage->btnGZ()->isHidden());
}

TEST_F(FeedCellTest, TheCommentButtonOpensThePostFromAFeedListAndOtherHostsUseTheirBlock) {
  cacheAuthor(kAuthor, "Daniel Brooks");
  answer("v2/dynamic/info", 0, Json::Value(Json::objectValue));
  answer("v2/dynamic/getComment", 0, Json::Value(Json::arrayValue));
  auto list = std::make_shared<BQDynamicListViewController>();
  pushed(list);
  auto record = post(3, 2, "x");
  auto cell = shown(record, 4);
  cell->setVc(list);
  int chats = 0;
  cell->setChatBlock([&] { ++chats; });
  ASSERT_TRUE(finger_->tapView(*cell->btnComment()));
  pass();
  EXPECT_EQ(chats, 1) << "the block runs first";
  auto detail = std::dynamic_pointer_cast<BQDynamicDetailViewController>(nav_->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->model(), record) << "the list's own record";
  EXPECT_EQ(detail->type(), 4);
  nav_->popViewControllerAnimated(false);
  pass();

  // Any other host opens nothing itself.
  auto plain = std::make_shared<BaseViewController>();
  cell->setVc(plain);
  ASSERT_TRUE(finger_->tapView(*cell->btnComment()));
  pass();
  EXPECT_EQ(chats, 2);
  EXPECT_EQ(nav_->topViewController(), list);
}

}  // namespace feedcelltest
