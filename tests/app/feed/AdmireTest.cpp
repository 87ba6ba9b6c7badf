// The admiration page and its row against the loopback application
// server: the empty page and the unread mark, pages of 8 by the last
// item's time (asked for as soon as row 0 shows), a failed page, and the
// row: the action word, the voice bubble's width and its one-at-a-time
// playing, the name's width, the cover's address by the post's kind, and
// the tap that opens the post.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/account/UserMgr.h"
#include "app/chat/IMMgr.h"
#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/feed/BQAdmireTableViewCell.h"
#include "app/feed/BQAdmireViewController.h"
#include "app/feed/BQDynamicDetailViewController.h"
#include "app/feed/FeedTexts.h"
#include "platform/Json.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace admiretest {

namespace ui = plat::ui;

// The bare path is what answer and countOf take; setHandler and requestsTo need "/liveapi/" put
// before it.
constexpr const char* kAdmireApi = "v2/im/dynamic/message/loadList";
constexpr const char* kFan = "7002";
// Item 0 carries this time and each later item is 1000 less, so admiration(7) carries
// 1799229593000, the cursor that asks for the second page.
constexpr int64_t kNewest = 1799229600000;

// Item i of a list running from new to old, with the time and the post's id as strings.
// dynamic_content is JSON text whose content field is JSON text again, so the picture's name is
// reached only by parsing twice.
Json::Value admiration(int i) {
  Json::Value item(Json::objectValue);
  item["type"] = 2;
  item["from_uid"] = kFan;
  item["create_time"] = std::to_string(kNewest - i * 1000);
  item["dynamic_id"] = std::to_string(8000 + i);
  item["data_type"] = 3;
  item["dynamic_content"] = R"({"type":3,"content":"{\"image\":\"local/post/1.jpg\"}"})";
  return item;
}

Json::Value voice(int seconds) {
  Json::Value item = admiration(0);
  item["type"] = 1;
  item["content_type"] = 2;
  item["content"] = R"({"audio":"local/voice/)" + std::to_string(seconds) + R"(.aac","duration":")" +
                    std::to_string(seconds) + R"("})";
  return item;
}

// Items first to first + count - 1, so page(8, 7) holds 8 to 14 and continues page(0, 8) without a
// gap or a repeat.
Json::Value page(int first, int count) {
  Json::Value list(Json::arrayValue);
  for (int i = first; i < first + count; ++i) list.append(admiration(i));
  return list;
}

class AdmireTest : public feedtest::FeedScreenTest {
 protected:
  void SetUp() override {
    FeedScreenTest::SetUp();
    // IMMgr is shared by all the tests and holds the unread mark, so it is reset on both sides of
    // each one.
    IMMgr::resetForTesting();
    Json::Value profile(Json::objectValue);
    profile["uid"] = kFan;
    profile["nickname"] = "Mia Chen";
    profile["avatar"] = "local/avatar/100001.jpg";
    profile["user_type"] = "2";
    profile["vip_status"] = 1;
    profile["had_superstudent_qualify"] = 0;
    // The rows carry only from_uid; the name and the badges the tests expect come from this cached
    // profile.
    UserMgr::sharedInstance().addUserWithDic(profile);
  }
  void TearDown() override {
    // The fixture's own hold on the screen goes first, while the base fixture's window and
    // navigation are still up.
    screen_.reset();
    IMMgr::resetForTesting();
    FeedScreenTest::TearDown();
  }
  std::shared_ptr<BQAdmireViewController> open() {
    screen_ = std::make_shared<BQAdmireViewController>();
    pushed(screen_);
    return screen_;
  }
  // Needs open() first. The cast gives null for a missing cell as well as for a cell of another
  // class, so a caller that cannot be sure of the row has to check.
  std::shared_ptr<BQAdmireTableViewCell> row(int r) const {
    window_->layoutIfNeeded();
    return std::dynamic_pointer_cast<BQAdmireTableViewCell>(
        screen_->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)));
  }
  // A cell on its own, without table or server. It is laid out after the item is set, because the
  // tests read frames that depend on the item's texts.
  static std::shared_ptr<BQAdmireTableViewCell> shown(const Json::Value& item) {
    auto cell = BQAdmireTableViewCell::create();
    cell->updateWithDic(item);
    cell->layoutIfNeeded();
    return cell;
  }

  // Lays the window out, as each frame does, so that the rows show.
  bool shownRows() const {
    window_->layoutIfNeeded();
    // Constantly true, so that it can stand first in a runUntil condition and have the layout run
    // at each poll.
    return true;
  }

  std::shared_ptr<BQAdmireViewController> screen_;
};

TEST_F(AdmireTest, AnEmptyFirstPageShowsTheBlankViewAndClearsTheUnreadMark) {
  // Set before the screen opens, so that finding it false later shows that the screen cleared it.
  IMMgr::sharedInstance().setIsUpdateAdmire(true);
  answer(kAdmireApi, 0, Json::Value(Json::arrayValue));
  open();
  EXPECT_EQ(screen_->title(), LangUtil::langForKey("Admire&Discuss", "varsk"));
  ASSERT_TRUE(runUntil([&] { return !screen_->noNotiView()->isHidden(); }));
  EXPECT_FALSE(IMMgr::sharedInstance().isUpdateAdmire());
  // Each appearance clears it again.
  nav_->pushViewController(std::make_shared<ui::ViewController>(), false);
  pass();
  // Set while another controller covers the page, so only the return to the page can clear it.
  IMMgr::sharedInstance().setIsUpdateAdmire(true);
  nav_->popViewControllerAnimated(false);
  pass();
  EXPECT_FALSE(IMMgr::sharedInstance().isUpdateAdmire());
  EXPECT_FALSE(screen_->isloadData());
  const auto sent = requestsTo("/liveapi/" + std::string(kAdmireApi));
  // One request in all: an empty page ends paging, and coming back to the page does not load
  // again.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(fieldOf(sent[0], "create_time"), "-1");
  EXPECT_EQ(fieldOf(sent[0], "page_size"), "8");
  // The size checks in the loop would pass unnoticed if there were no picture or label at all; the
  // two flags make sure that both were met.
  bool blank = false, text = false;
  for (const auto& view : screen_->noNotiView()->subviews()) {
    if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(view)) {
      blank = picture->image() && picture->image() == ui::Image::imageNamed("blank");
      EXPECT_DOUBLE_EQ(picture->frame().width(), 85);
      EXPECT_DOUBLE_EQ(picture->frame().origin.y, 80);
    }
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) text = label->text() == feedtexts::text("no evaluate");
  }
  EXPECT_TRUE(blank);
  EXPECT_TRUE(text);
}

TEST_F(AdmireTest, AFullPageOfEightIsFollowedAtOnceByTheNextAndSevenEndPaging) {
  // Pages as a server keeps them: 8 from the newest, 7 after the eighth.
  const std::string eighth = admiration(7)["create_time"].asString();
  // Any cursor other than -1 or the eighth item's time gets an empty page, so a wrong cursor would
  // leave the list at 8 and the wait for 15 would fail.
  server_.setHandler("/liveapi/" + std::string(kAdmireApi), [eighth](const testnet::RecordedRequest& request) {
    const std::string cursor = request.field("create_time").value_or("");
    const Json::Value content = cursor == "-1" ? page(0, 8) : cursor == eighth ? page(8, 7) : Json::Value(Json::arrayValue);
    return testnet::Answer::envelope(0, "", content);
  });
  open();
  // Row 0 shows with 8 items held: 0 + 10 >= 8 asks for the next page at
  // once, from the eighth item's time.
  ASSERT_TRUE(runUntil([&] { return shownRows() && screen_->data().size() == 15; }));
  const auto sent = requestsTo("/liveapi/" + std::string(kAdmireApi));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(fieldOf(sent[1], "create_time"), eighth);
  EXPECT_EQ(screen_->lastTime(), admiration(14)["create_time"].asString());
  EXPECT_FALSE(screen_->isloadData());
  // Row 14 would pass the same test as row 0 did, 14 + 10 >= 15, so only the ended paging keeps a
  // third request from going out.
  screen_->table()->scrollToRowAtIndexPath(ui::IndexPath::forRow(14, 0), ui::TableViewScrollPosition::Bottom, false);
  window_->layoutIfNeeded();
  settle();
  EXPECT_EQ(countOf(kAdmireApi), 2u) << "seven ended paging";
  EXPECT_TRUE(screen_->noNotiView()->isHidden());
  EXPECT_TRUE(row(14)->bottomLine()->isHidden()) << "the last row has no line";
  EXPECT_FALSE(row(13)->bottomLine()->isHidden());
}

TEST_F(AdmireTest, AFailedPageShowsNothingAndStopsPaging) {
  // The first page is a full one, which keeps paging open and lets row 0 ask for the second; that
  // one fails with code 5.
  server_.setHandler("/liveapi/" + std::string(kAdmireApi), [](const testnet::RecordedRequest& request) {
    if (request.field("create_time").value_or("") == "-1") return testnet::Answer::envelope(0, "", page(0, 8));
    return testnet::Answer::envelope(5, "resting", Json::Value());
  });
  open();
  // The count alone may reach 2 before the failure has arrived, hence the wait for the answers
  // too.
  ASSERT_TRUE(runUntil([&] { return shownRows() && countOf(kAdmireApi) == 2 && allAnswered(); }));
  settle();
  EXPECT_FALSE(screen_->isloadData());
  EXPECT_EQ(screen_->data().size(), 8u);
  EXPECT_TRUE(screen_->noNotiView()->isHidden());
  // Both ways to a further page are tried, the direct call and the last row coming into sight.
  // Neither may send, and the eight items already held stay.
  screen_->loadData();
  screen_->table()->scrollToRowAtIndexPath(ui::IndexPath::forRow(7, 0), ui::TableViewScrollPosition::Bottom, false);
  window_->layoutIfNeeded();
  settle();
  EXPECT_EQ(countOf(kAdmireApi), 2u);
}

TEST_F(AdmireTest, TheRowShowsItsActionWithTheBubbleAndTheNameInTheirWidths) {
  struct Case {
    int seconds;
    double width;
  };
  // The widths follow 46 + seconds, held between 46 and 100: 30 gives 76, 54 just reaches 100, 70
  // stays there, and -500 is raised to 46.
  for (const Case& c : std::vector<Case>{{30, 76}, {70, 100}, {54, 100}, {0, 46}, {-500, 46}}) {
    auto cell = shown(voice(c.seconds));
    EXPECT_DOUBLE_EQ(cell->voiceViewWidth(), c.width) << c.seconds;
    EXPECT_DOUBLE_EQ(cell->voiceView()->frame().width(), c.width) << c.seconds;
    // Only the width is limited; the label shows the number as it came, even -500.
    EXPECT_EQ(cell->voiceTimeLab()->text(), std::to_string(c.seconds) + "\"");
    EXPECT_FALSE(cell->voiceView()->isHidden());
    EXPECT_TRUE(cell->tagsLab()->isHidden());
    EXPECT_EQ(cell->voicePath(), "local/voice/" + std::to_string(c.seconds) + ".aac");
    EXPECT_DOUBLE_EQ(BQAdmireTableViewCell::bubbleWidth(c.seconds), c.width);
  }
  // A text comment, and an admiration with its heart.
  Json::Value text = admiration(0);
  // The type is that of a voice comment; content_type 1 in place of 2 is what swaps the bubble for
  // the text.
  text["type"] = 1;
  text["content_type"] = 1;
  text["content"] = "Nice one";
  auto comment = shown(text);
  EXPECT_EQ(comment->commentLab()->text(), feedtexts::text("Commented"));
  EXPECT_EQ(comment->tagsLab()->text(), "Nice one");
  EXPECT_FALSE(comment->tagsLab()->isHidden());
  EXPECT_TRUE(comment->voiceView()->isHidden());
  EXPECT_TRUE(comment->admireImage()->isHidden());
  auto admire = shown(admiration(0));
  EXPECT_EQ(admire->commentLab()->text(), feedtexts::text("Admired"));
  EXPECT_FALSE(admire->admireImage()->isHidden());
  EXPECT_TRUE(admire->tagsLab()->isHidden());
  EXPECT_TRUE(admire->voiceView()->isHidden());
  // The user from the cache: the name, the V of a verified teacher.
  EXPECT_EQ(admire->name()->text(), "Mia Chen");
  EXPECT_FALSE(admire->vipIcon()->isHidden());
  EXPECT_TRUE(admire->crownIcon()->isHidden());
  EXPECT_DOUBLE_EQ(admire->bottomLineHeight(), 0.5);

  // A very long name is cut to the screen's width less the action word
  // and 155 points.
  Json::Value profile(Json::objectValue);
  profile["uid"] = "7003";
  // 200 wide letters are sure to pass the limit, and the separate uid leaves the first profile as
  // it was.
  profile["nickname"] = std::string(200, 'W');
  UserMgr::sharedInstance().addUserWithDic(profile);
  Json::Value longer = admiration(0);
  longer["from_uid"] = "7003";
  auto cut = shown(longer);
  const double screen = ui::Screen::mainScreen().bounds().width();
  // With an action word 50 points wide on a screen of 375, the name would get 375 - (50 + 155) =
  // 170.
  EXPECT_DOUBLE_EQ(cut->nameWidth(), screen - (cut->commentLab()->frame().width() + 155));
  // A short name takes its own measured width, not the limit.
  EXPECT_GT(admire->nameWidth(), 3);
  EXPECT_LT(admire->nameWidth(), cut->nameWidth());
}

TEST_F(AdmireTest, TheCoverAddressFollowsThePostsKind) {
  const std::string base = AppServerMgr::sharedInstance().getResUrl();
  struct Case {
    int kind;
    std::string url;
  };
  // Kind 1 takes the small "-s" picture and kind 3 the full one, both below user/image/. Kind 2
  // joins the name straight to the base, and kind 4 has no cover.
  for (const Case& c : std::vector<Case>{{1, base + "user/image/local/post/1-s.jpg"},
                                         {2, base + "local/post/1.jpg"},
                                         {3, base + "user/image/local/post/1.jpg"},
                                         {4, ""}}) {
    Json::Value item = admiration(0);
    // The type inside dynamic_content stays 3 throughout, so the address must follow data_type.
    item["data_type"] = c.kind;
    EXPECT_EQ(BQAdmireTableViewCell::coverURL(item), c.url) << c.kind;
    auto cell = shown(item);
    EXPECT_EQ(cell->coverAddress(), c.url) << c.kind;
  }
  Json::Value broken = admiration(0);
  broken["dynamic_content"] = "not json";
  // data_type is still 3 here, so the folder is kept and only the name is missing.
  EXPECT_EQ(BQAdmireTableViewCell::coverURL(broken), base + "user/image/") << "no picture named";
}

TEST_F(AdmireTest, BubblesPlayOneAtATimeAndARowOpensItsPost) {
  Json::Value list(Json::arrayValue);
  list.append(voice(4));
  list.append(voice(6));
  answer(kAdmireApi, 0, list);
  // The last tap opens the post's page; its two requests are given answers beforehand.
  answer("v2/dynamic/info", 0, Json::Value(Json::objectValue));
  answer("v2/dynamic/getComment", 0, Json::Value(Json::arrayValue));
  open();
  ASSERT_TRUE(runUntil([&] { return screen_->data().size() == 2; }));
  // Both cells are held from here on, so that the effect of a tap on one can be read from the
  // other.
  auto a = row(0), b = row(1);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(finger_->tapView(*a->voiceView()));
  EXPECT_TRUE(a->isPlaying());
  EXPECT_TRUE(a->voiceImage()->isAnimating());
  ASSERT_TRUE(finger_->tapView(*b->voiceView()));
  EXPECT_FALSE(a->isPlaying()) << "the first row's icon stops";
  EXPECT_FALSE(a->voiceImage()->isAnimating());
  EXPECT_TRUE(b->voiceImage()->isAnimating());
  ASSERT_TRUE(finger_->tapView(*b->voiceView()));
  EXPECT_FALSE(b->isPlaying()) << "a second tap stops it";
  EXPECT_FALSE(b->voiceImage()->isAnimating());

  // Elsewhere in the row: the post's page.
  const auto cover = a->cover();
  // The cover's centre is converted to window coordinates and tapped there, so the touch goes to
  // whatever the row has at that point.
  finger_->tap(cover->convertPointToView(cover->bounds().center(), nullptr));
  pass();
  auto detail = std::dynamic_pointer_cast<BQDynamicDetailViewController>(nav_->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->dynamic_id(), "8000");
  EXPECT_FALSE(nav_->isNavigationBarHidden());
}

}  // namespace admiretest
