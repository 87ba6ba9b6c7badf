// The post's page against the loopback application server: what shows
// before any answer (the opener's record, or an empty post until the id's
// post comes, and leaving on a post that is gone), the comment pages and
// their cursor, writing (length and blank refusals, replies and their
// drafts, the next message on the post again, voice), the long-press
// sheet (no copy for a voice comment, delete for the own comment, report
// for another's), the counts the opener's list sees, and the post's
// deletion, praise and voice notifications.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/chat/BQChatToolBarView.h"
#include "app/chat/BQAudioMgr.h"
#include "app/chat/SwearwordMgr.h"
#include "app/core/TimeUtil.h"
#include "app/feed/BQCommentModel.h"
#include "app/feed/BQDynamicCell.h"
#include "app/feed/BQDynamicDetailCell.h"
#include "app/feed/BQDynamicDetailViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/FeedTexts.h"
#include "app/ui/BQActionSheet.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace feeddetailscreentest {

namespace ui = plat::ui;

// Paths under which a test scripts the server's answers and counts the requests. Setting an answer
// again for the same path replaces the earlier one, so a test can open the page with one list and
// then script the next page before it is asked for.
constexpr const char* kInfoApi = "v2/dynamic/info";
constexpr const char* kCommentsApi = "v2/dynamic/getComment";
constexpr const char* kCommentApi = "v2/dynamic/comment";
constexpr const char* kDeleteCommentApi = "v2/dynamic/deleteComment";
constexpr const char* kDeletePostApi = "v2/dynamic/delete";
// Three users take part: the post's author, a reader who comments, and the signed-in
// feedtest::kUid. They must stay distinct, since the sheet entries and the to_uid of a message
// depend on who wrote what.
constexpr const char* kAuthor = "7001";
constexpr const char* kReader = "7002";
constexpr const char* kPostId = "8101";

// Puts a profile into the shared user cache, where the page finds nicknames by uid. The reply test
// relies on this: its placeholder ends in "Me", the nickname SetUp caches for the signed-in user.
void cacheUser(const std::string& uid, const std::string& nickname) {
  Json::Value profile(Json::objectValue);
  profile["uid"] = uid;
  profile["nickname"] = nickname;
  profile["avatar"] = "local/avatar/" + uid + ".jpg";
  profile["user_type"] = "1";
  UserMgr::sharedInstance().addUserWithDic(profile);
}

// The record as an opener's list would hold it. Its comment count (3) and text differ on purpose
// from those in postItem (5, other words), so a check can tell whether a value came from the
// opener or from the server.
std::shared_ptr<BQDynamicModel> post(const std::string& author = kAuthor) {
  auto record = std::make_shared<BQDynamicModel>();
  record->record_id = kPostId;
  record->content_owner_uid = author;
  record->data_type = 3;
  record->action_type = 2;
  record->msg = "Five phrases for small talk";
  record->create_time = "1799049600000";
  record->comment_count = 3;
  return record;
}

// The detail answer of the post.
Json::Value postItem(const std::string& author = kAuthor) {
  Json::Value item(Json::objectValue);
  item["dynamic_id"] = kPostId;
  item["owner_uid"] = author;
  item["type"] = 3;
  // The content is itself JSON in a string, not a nested object; the page has to parse it a second
  // time to get msg.
  item["content"] = R"({"msg":"Words from the server"})";
  item["create_time"] = "1799049600000";
  item["comment_count"] = 5;
  item["praise_count"] = 7;
  Json::Value rewards(Json::arrayValue);
  rewards.append(kReader);
  item["rewardList"] = rewards;
  item["reward_count"] = 1;
  return item;
}

// One comment as the server lists it. A parent of "0" means it was written on the post itself;
// otherwise it is the id of the comment replied to. Ids and times travel as strings, and the time
// also serves as the paging cursor.
Json::Value commentItem(int id, const std::string& from, const std::string& text, int64_t time,
                        const std::string& parent = "0", const std::string& to = kAuthor) {
  Json::Value item(Json::objectValue);
  item["comment_id"] = std::to_string(id);
  item["dynamic_id"] = kPostId;
  item["from_uid"] = from;
  item["to_uid"] = to;
  item["parent_cid"] = parent;
  item["content"] = text;
  item["content_type"] = 1;
  item["create_time"] = std::to_string(time);
  return item;
}

// A voice comment keeps the text comment's fields, but its content is a JSON string with the
// clip's path and its duration, the latter as text, and its content_type is 2.
Json::Value voiceItem(int id, const std::string& from, int64_t time) {
  Json::Value item = commentItem(id, from, R"({"audio":"local/voice/1.aac","duration":"4"})", time);
  item["content_type"] = 2;
  return item;
}

// Ids rise while times fall by one millisecond per row, so the list is newest first. page(451, 3,
// 1799049603000) gives 451, 452 and 453, the last at 1799049602998, which is the cursor for the
// next page.
Json::Value page(int first, int count, int64_t newest) {
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < count; ++i) {
    list.append(commentItem(first + i, kReader, "Comment " + std::to_string(first + i), newest - i));
  }
  return list;
}

// The opener's list: counts the reloads the page asks of it.
class OpenerList : public ui::TableViewDataSource {
 public:
  // Reloading a table makes it ask for its row count, so a rise in asked shows a reload. One
  // reload may ask more than once, which is why the tests compare with "greater than" and not with
  // an exact number. With zero rows no cell is wanted.
  int tableViewNumberOfRowsInSection(ui::TableView&, int) override {
    ++asked;
    return 0;
  }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return nullptr;
  }
  int asked = 0;
};

// Holds one page, in screen_, and an opener's table beside it. The helpers row() and type() work
// on screen_, so a test that builds its page by hand must store it there before calling them.
class FeedDetailScreenTest : public feedtest::FeedScreenTest {
 protected:
  // The base is set up before anything is answered or cached. Toasts and HUDs are kept in static
  // state, so a message left by an earlier test could satisfy a check here unless it is reset
  // first.
  void SetUp() override {
    FeedScreenTest::SetUp();
    ui::Toast::resetForTesting();
    ui::ProgressHUD::resetForTesting();
    cacheUser(kAuthor, "Daniel Brooks");
    cacheUser(kReader, "Mia Chen");
    cacheUser(feedtest::kUid, "Me");
    // Default answers: the post, and a short page of three comments. A test that needs another
    // list replaces the second one before it opens the page; the default count of opened() matches
    // these three.
    answer(kInfoApi, 0, postItem());
    answer(kCommentsApi, 0, page(451, 3, 1799049603000));
    openerTable_ = std::make_shared<ui::TableView>(ui::Rect{{0, 0}, {320, 100}}, ui::TableViewStyle::Plain);
    opener_ = std::make_shared<OpenerList>();
    openerTable_->setDataSource(opener_);
  }
  // The page goes first, while the base's server and window are still there. Observers registered
  // under this fixture are removed as well, because the deletion test's callback refers to a local
  // variable of that test.
  void TearDown() override {
    screen_.reset();
    ui::ProgressHUD::resetForTesting();
    ui::Toast::resetForTesting();
    plat::NotificationCenter::defaultCenter().removeObserver(this);
    FeedScreenTest::TearDown();
  }
  // The page of the opener's record (or of the post's id only), pushed.
  std::shared_ptr<BQDynamicDetailViewController> open(const std::shared_ptr<BQDynamicModel>& record,
                                                      int32_t type = BQDynamicCell::kTypeHome) {
    // The setters come before the push, because loading the view already reads the record or id.
    // Without a record the page knows only kPostId and has to fetch the post.
    screen_ = std::make_shared<BQDynamicDetailViewController>();
    if (record) {
      screen_->setModel(record);
    } else {
      screen_->setDynamic_id(kPostId);
    }
    screen_->setType(type);
    screen_->setF_tabel(openerTable_);
    pushed(screen_);
    return screen_;
  }
  // The page with its first comment page in.
  std::shared_ptr<BQDynamicDetailViewController> opened(const std::shared_ptr<BQDynamicModel>& record,
                                                        size_t comments = 3) {
    auto screen = open(record);
    // The expected number of rows must match the scripted answer, or the wait times out. That is
    // only an EXPECT, since a function returning a value cannot use ASSERT, so the test goes on
    // and its later checks fail too.
    EXPECT_TRUE(runUntil([&] { return screen->sourceData().size() == comments; }));
    window_->layoutIfNeeded();
    return screen;
  }
  // The page with a reader's comment (451) and the signed-in user's reply
  // to it (452); a comment sent is answered with `sentId`.
  std::shared_ptr<BQDynamicDetailViewController> openedWithAReply(const char* sentId) {
    // The list answer has to be in place before opened() runs. The answer to a sent comment
    // carries just the new comment's id as its data, and the same id is given to each comment sent
    // until the test scripts another.
    Json::Value list(Json::arrayValue);
    list.append(commentItem(451, kReader, "Which one?", 1799049603000));
    list.append(commentItem(452, feedtest::kUid, "The second", 1799049602000, "451", kReader));
    answer(kCommentsApi, 0, list);
    auto screen = opened(post(), 2);
    answer(kCommentApi, 0, Json::Value(sentId));
    return screen;
  }
  // The comment row, scrolled into sight (the post above is tall).
  std::shared_ptr<BQDynamicDetailCell> row(int r) const {
    // Scrolling and laying out come before the lookup so that the table has a cell for the row.
    // The result is null if there is no cell or it is of another class. As this moves the table, a
    // cell fetched earlier may no longer be where it was.
    const auto path = ui::IndexPath::forRow(r, BQDynamicDetailViewController::kCommentSection);
    screen_->tableView()->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Bottom, false);
    window_->layoutIfNeeded();
    return std::dynamic_pointer_cast<BQDynamicDetailCell>(screen_->tableView()->cellForRowAtIndexPath(path));
  }
  // Types the text into the bar and presses return.
  void type(const std::string& text) {
    // Clears the field first, so that a refused text or a restored draft is not sent in front of
    // the new one. insertText is used as a keyboard would, so the page hears the change and then
    // the separate line break, which sends.
    auto field = screen_->inText()->textInputView();
    field->setText(std::string());
    field->insertText(text);
    field->insertText("\n");
  }
  // Searches depth first and returns the first sheet found, or null. If two sheets were up at once
  // the earlier one would win, so tests let a closed sheet go before they look for the next.
  static std::shared_ptr<BQActionSheet> sheetIn(const ui::View& view) {
    for (const auto& child : view.subviews()) {
      if (auto sheet = std::dynamic_pointer_cast<BQActionSheet>(child)) return sheet;
      if (auto found = sheetIn(*child)) return found;
    }
    return nullptr;
  }
  // Button titles in the order of the panel's subviews, so the lists compared with it check the
  // order of the entries as well as their presence. A button without a title counts as an empty
  // string.
  static std::vector<std::string> titles(BQActionSheet& sheet) {
    std::vector<std::string> found;
    for (const auto& view : sheet.panel().subviews()) {
      if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) {
        found.push_back(button->titleForState(ui::kControlStateNormal).value_or(""));
      }
    }
    return found;
  }
  // Presses the first button whose title matches exactly. False means that there is no such entry
  // or that the tap did not land, so callers assert on it.
  bool tapEntry(BQActionSheet& sheet, const std::string& text) {
    for (const auto& view : sheet.panel().subviews()) {
      auto button = std::dynamic_pointer_cast<ui::Button>(view);
      if (button && button->titleForState(ui::kControlStateNormal).value_or("") == text) return finger_->tapView(*button);
    }
    return false;
  }
  // The long-press sheet of a comment row.
  std::shared_ptr<BQActionSheet> pressRow(int r) {
    // The cell's bounds are converted to window coordinates, which the finger works in, after
    // row() has scrolled the cell into place. Null stands both for a missing row and for a press
    // that opened no sheet.
    auto cell = row(r);
    if (!cell) return nullptr;
    const ui::Rect frame = cell->convertRectToView(cell->bounds(), nullptr);
    finger_->longPress(frame.center(), 1.0);
    return sheetIn(*window_);
  }
  // Looks through every visible HUD, as more than one can be up. It is static so that lambdas
  // without captures can call it as a wait condition.
  static bool hudSays(const std::string& text) {
    for (const auto& hud : ui::ProgressHUD::visibleHUDs()) {
      if (hud->labelText() == text) return true;
    }
    return false;
  }

  std::shared_ptr<BQDynamicDetailViewController> screen_;
  std::shared_ptr<ui::TableView> openerTable_;
  std::shared_ptr<OpenerList> opener_;
};

TEST_F(FeedDetailScreenTest, TheOpenersRecordShowsBeforeAnyRequestAndTakesTheNewCounts) {
  auto record = post();
  screen_ = std::make_shared<BQDynamicDetailViewController>();
  screen_->setModel(record);
  screen_->setF_tabel(openerTable_);
  // Counted before the view loads, so that the later check for one more request covers loading and
  // pushing together: the page must not ask for the post a second time when it appears.
  const size_t asked = countOf(kInfoApi);
  // Nothing waits between here and the push, so what is checked in between can come only from the
  // opener's record.
  screen_->view();  // loads the page, nothing answered yet
  ASSERT_TRUE(screen_->topCell());
  EXPECT_EQ(screen_->topCell()->model(), record);
  EXPECT_EQ(screen_->topCell()->mainContent()->text(), "Five phrases for small talk");
  EXPECT_TRUE(screen_->sourceData().empty());
  EXPECT_EQ(screen_->dynamic_id(), kPostId);
  EXPECT_EQ(screen_->to_uid(), kAuthor) << "a message goes to the post's author";
  EXPECT_EQ(screen_->parent_cid(), "0");
  pushed(screen_);
  ASSERT_TRUE(runUntil([&] { return screen_->sourceData().size() == 3; }));
  EXPECT_EQ(countOf(kInfoApi), asked + 1);
  EXPECT_EQ(fieldOf(lastTo(kInfoApi), "dynamic_id"), kPostId);
  // A cursor of "-1" asks for the newest page; later pages send the time of the last row instead.
  EXPECT_EQ(fieldOf(lastTo(kCommentsApi), "create_time"), "-1");
  EXPECT_EQ(fieldOf(lastTo(kCommentsApi), "page_size"), "20");
  // The record is the opener's still, with the server's counts; its text
  // stays.
  EXPECT_EQ(screen_->model(), record);
  // The record began with a comment count of 3, and the server said 5. Since screen_->model() is
  // still the same object, the opener's list sees the new numbers without being handed anything.
  EXPECT_EQ(record->comment_count, 5);
  EXPECT_EQ(record->praise_count, 7);
  EXPECT_EQ(record->rewardList.size(), 1u);
  EXPECT_EQ(record->msg, "Five phrases for small talk");
  EXPECT_GT(opener_->asked, 0) << "the opener's list reloaded";
  // A page is full at 20 rows. Three are fewer, so no further page is expected, yet the cursor
  // still moves to the third row's time: 1799049603000 - 2 = 1799049602998.
  EXPECT_FALSE(screen_->isloadData()) << "three comments: the last page";
  EXPECT_EQ(screen_->last_time(), "1799049602998");
}

TEST_F(FeedDetailScreenTest, AnIdShowsAnEmptyPostUntilItComesAndAPostGoneClosesThePage) {
  screen_ = std::make_shared<BQDynamicDetailViewController>();
  screen_->setDynamic_id(kPostId);
  screen_->view();  // loads the page, nothing answered yet
  EXPECT_FALSE(screen_->model());
  ASSERT_TRUE(screen_->topCell());
  EXPECT_FALSE(screen_->topCell()->model()) << "an empty post cell";
  EXPECT_TRUE(screen_->sourceData().empty());
  pushed(screen_);
  // Waits for both answers, because the post and its comments are separate requests and either may
  // come first.
  ASSERT_TRUE(runUntil([&] { return screen_->model() && screen_->sourceData().size() == 3; }));
  EXPECT_EQ(screen_->topCell()->model(), screen_->model());
  EXPECT_EQ(screen_->model()->msg, "Words from the server");
  EXPECT_EQ(screen_->to_uid(), kAuthor);
  EXPECT_EQ(fieldOf(lastTo(kCommentsApi), "dynamic_id"), kPostId);
  // Back to the root before the next part, which checks that the page leaves to root_ and later
  // counts the controllers on the stack.
  nav_->popViewControllerAnimated(false);
  pass();

  // A post that is gone: its message, then, after the delay, the page
  // leaves. The clock stands still until the test lets it pass.
  answerWith(kInfoApi, 1002, "no such post", Json::Value());
  auto gone = std::make_shared<BQDynamicDetailViewController>();
  gone->setDynamic_id("8102");
  nav_->pushViewController(gone, false);
  ASSERT_TRUE(runUntil([] { return hudSays("no such post"); }));
  EXPECT_EQ(nav_->topViewController(), gone) << "not before the delay";
  // Moves the clock just past the page's own delay. The check above, made before this, shows that
  // the message alone does not close the page.
  pass(BQDynamicDetailViewController::kCloseDelay + 0.1);
  ASSERT_TRUE(runUntil([&] { return nav_->topViewController() == root_; }));

  // One covered by another screen meanwhile stays where it is.
  ui::ProgressHUD::resetForTesting();
  auto covered = std::make_shared<BQDynamicDetailViewController>();
  covered->setDynamic_id("8103");
  nav_->pushViewController(covered, false);
  auto above = std::make_shared<ui::ViewController>();
  nav_->pushViewController(above, false);
  // The same message was shown for the previous page, so this wait means something only because
  // the HUDs were reset before this page was pushed.
  ASSERT_TRUE(runUntil([] { return hudSays("no such post"); }));
  // A call due just after the page's own: once it ran, the page's did.
  bool later = false;
  // Proving that nothing happened needs a moment by which it would have. This call is due 0.01 s
  // after the page's delay and the clock moves 0.1 s past it, so once later is true the page has
  // had its turn.
  TimeUtil::delayCall(BQDynamicDetailViewController::kCloseDelay + 0.01f, [&] { later = true; });
  pass(BQDynamicDetailViewController::kCloseDelay + 0.1);
  ASSERT_TRUE(runUntil([&] { return later; }));
  EXPECT_EQ(nav_->topViewController(), above);
  // The root, the covered page and the screen above it: neither of the two pushed was taken off.
  EXPECT_EQ(nav_->viewControllers().size(), 3u);
}

TEST_F(FeedDetailScreenTest, CommentPagesFollowTheCursorUntilAShortPage) {
  // Twenty rows, 500 to 519, fill the page exactly. The last one's time is 1799049700000 - 19 =
  // 1799049699981, which becomes the cursor.
  answer(kCommentsApi, 0, page(500, 20, 1799049700000));
  auto screen = opened(post(), 20);
  EXPECT_TRUE(screen->isloadData()) << "a full page: another may come";
  EXPECT_EQ(screen->last_time(), "1799049699981");
  const size_t first = countOf(kCommentsApi);
  // Scripted before the scroll that triggers the request. Its newest row lies one millisecond
  // below the cursor, so the two pages neither overlap nor leave a gap.
  answer(kCommentsApi, 0, page(520, 5, 1799049699980));
  // Rows near the end ask for the next page, once.
  auto table = screen->tableView();
  table->setContentOffset({0, table->contentSize().height - table->frame().height()}, false);
  window_->layoutIfNeeded();
  ASSERT_TRUE(runUntil([&] { return screen->sourceData().size() == 25; }));
  // Several rows near the end come into sight in one layout, and each could ask for more; exactly
  // one request may result.
  EXPECT_EQ(countOf(kCommentsApi), first + 1);
  EXPECT_EQ(fieldOf(lastTo(kCommentsApi), "create_time"), "1799049699981");
  EXPECT_EQ(screen->sourceData()[20]->comment_id, "520") << "appended in the server's order";
  EXPECT_FALSE(screen->isloadData());
  table->setContentOffset({0, table->contentSize().height - table->frame().height()}, false);
  window_->layoutIfNeeded();
  // Gives a wrongly sent request time to arrive before the count is checked; without it the check
  // would pass too early.
  pass();
  EXPECT_EQ(countOf(kCommentsApi), first + 1) << "a short page was the last";
  EXPECT_EQ(screen->inStrs().size(), 25u) << "a draft place for every row";

  // The pull-down asks for the post and the first page again, which
  // replaces the rows.
  answer(kCommentsApi, 0, page(600, 2, 1799049800000));
  // Starts over from "-1" even though the last page had been reached. Going from 25 rows to 2
  // shows that the first page replaces the list and is not appended to it.
  screen->loadData();
  ASSERT_TRUE(runUntil([&] { return screen->sourceData().size() == 2; }));
  EXPECT_EQ(fieldOf(lastTo(kCommentsApi), "create_time"), "-1");
  EXPECT_EQ(screen->sourceData()[0]->comment_id, "600");
}

TEST_F(FeedDetailScreenTest, ACommentIsAtMostTwoHundredUnitsAndNotBlank) {
  answer(kCommentApi, 0, Json::Value("9001"));
  auto record = post();
  auto screen = opened(record);
  std::string emoji;
  // Each emoji is four bytes in UTF-8 and two units in UTF-16. A hundred of them make 400 bytes
  // but 200 units and must pass, so the limit counts units, not bytes; 101 make 202 units and must
  // fail.
  for (int i = 0; i < 100; ++i) emoji += "\xF0\x9F\x98\x80";  // two units each
  // hud and toast are keys of feedtexts, and null means that kind of message is not checked. A
  // text that is too long is answered by a HUD, a blank one by a toast.
  struct Case {
    const char* what;
    std::string text;
    bool sent;
    const char* hud;
    const char* toast;
  };
  const Case cases[] = {
      {"200 characters", std::string(200, 'a'), true, nullptr, nullptr},
      {"201 characters", std::string(201, 'a'), false, "bigUp", nullptr},
      {"100 emoji (200 units)", emoji, true, nullptr, nullptr},
      {"101 emoji (202 units)", emoji + "\xF0\x9F\x98\x80", false, "bigUp", nullptr},
      {"only spaces", "     ", false, nullptr, "no_send_null"},
      {"spaces around a word", "  hi  ", true, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::Toast::resetForTesting();
    ui::ProgressHUD::resetForTesting();
    // Taken anew for each case, because the page and its record live through the whole table:
    // every comment sent adds a row and raises the count for the cases after it.
    const size_t before = countOf(kCommentApi);
    const size_t rows = screen->sourceData().size();
    const int32_t count = record->comment_count;
    type(c.text);
    if (c.sent) {
      ASSERT_TRUE(runUntil([&] { return screen->sourceData().size() == rows + 1; }));
      ASSERT_EQ(countOf(kCommentApi), before + 1);
      const auto request = lastTo(kCommentApi);
      // The text goes out as typed: "  hi  " keeps its outer spaces. Blankness is only a reason to
      // refuse, not to trim.
      EXPECT_EQ(fieldOf(request, "content"), c.text);
      EXPECT_EQ(fieldOf(request, "content_type"), "1");
      EXPECT_EQ(fieldOf(request, "dynamic_id"), kPostId);
      EXPECT_EQ(fieldOf(request, "parent_cid"), "0");
      EXPECT_EQ(fieldOf(request, "to_uid"), kAuthor);
      const auto& added = *screen->sourceData().back();
      // The new row takes its id from the answer and the rest from what was sent. Every case gets
      // the same id, 9001, and still adds a row, so rows are not merged by id.
      EXPECT_EQ(added.comment_id, "9001");
      EXPECT_EQ(added.content, c.text);
      EXPECT_EQ(added.from_uid, feedtest::kUid);
      EXPECT_EQ(added.dynamic_id, kPostId);
      EXPECT_EQ(record->comment_count, count + 1);
      EXPECT_TRUE(screen->inStr().empty()) << "the draft goes with the message";
    } else {
      // Said at once, before the toast's time runs out.
      if (c.hud) {
        EXPECT_TRUE(hudSays(feedtexts::text(c.hud)));
      }
      if (c.toast) {
        ASSERT_TRUE(ui::Toast::current());
        EXPECT_EQ(ui::Toast::current()->text(), feedtexts::text(c.toast));
      }
      // Allows time for a request that should not come, so that the unchanged counts below mean
      // something.
      pass();
      EXPECT_EQ(countOf(kCommentApi), before);
      EXPECT_EQ(screen->sourceData().size(), rows);
      EXPECT_EQ(record->comment_count, count);
    }
  }
  // A refusal shows its message and adds nothing.
  ui::ProgressHUD::resetForTesting();
  // A non-zero code in the answer is a refusal. The text was valid and did go out, so the page may
  // add a row only after the server has agreed.
  answerWith(kCommentApi, 17, "comments closed", Json::Value());
  const size_t rows = screen->sourceData().size();
  type("Late");
  ASSERT_TRUE(runUntil([] { return hudSays("comments closed"); }));
  EXPECT_EQ(screen->sourceData().size(), rows);
}

TEST_F(FeedDetailScreenTest, AReplyCarriesTheTappedCommentAndTheNextMessageGoesToThePost) {
  auto screen = openedWithAReply("9002");

  // A tap on the reply: the answer names it and its writer.
  auto second = row(1);
  ASSERT_TRUE(second);
  // Row 1 is comment 452, itself a reply to 451. The answer must name 452, the tapped comment, and
  // not the parent that comment has.
  ASSERT_TRUE(finger_->tapView(*second));
  ASSERT_TRUE(screen->indexPath());
  EXPECT_EQ(screen->indexPath()->row, 1);
  EXPECT_EQ(screen->parent_cid(), "452");
  EXPECT_EQ(screen->to_uid(), feedtest::kUid);
  EXPECT_EQ(screen->inText()->placeholder()->text(), feedtexts::text("reply") + "  Me");
  // A draft typed for the row waits there while the post is written to.
  screen->inText()->textInputView()->insertText("draft for the reply");
  // Drafts are kept by row index, in step with sourceData, and updated as the text is typed, not
  // when the row is left.
  EXPECT_EQ(screen->inStrs()[1], "draft for the reply");
  // Drops the chosen row and empties the field, yet the row's draft stays in its place; tapping
  // the row again brings it back.
  screen->commentOnPost();
  EXPECT_FALSE(screen->indexPath());
  EXPECT_EQ(screen->inText()->placeholder()->text(), feedtexts::text("plDynamic"));
  EXPECT_EQ(screen->inText()->textInputView()->text(), "");
  ASSERT_TRUE(finger_->tapView(*row(1)));
  EXPECT_EQ(screen->inText()->textInputView()->text(), "draft for the reply");

  // type() empties the field first, so the restored draft is not part of the message.
  type("Thanks");
  ASSERT_TRUE(runUntil([&] { return screen->sourceData().size() == 3; }));
  auto request = lastTo(kCommentApi);
  EXPECT_EQ(fieldOf(request, "parent_cid"), "452");
  EXPECT_EQ(fieldOf(request, "to_uid"), feedtest::kUid);
  EXPECT_EQ(screen->sourceData().back()->parent_cid, "452");
  EXPECT_EQ(screen->inStrs()[1], "") << "the row's draft went with it";

  // The next message goes to the post.
  EXPECT_FALSE(screen->indexPath());
  EXPECT_EQ(screen->parent_cid(), "0");
  EXPECT_EQ(screen->to_uid(), kAuthor);
  type("And one for the post");
  ASSERT_TRUE(runUntil([&] { return screen->sourceData().size() == 4; }));
  request = lastTo(kCommentApi);
  EXPECT_EQ(fieldOf(request, "parent_cid"), "0");
  EXPECT_EQ(fieldOf(request, "to_uid"), kAuthor);

  // A reply fixed when sent: a tap on another row meanwhile changes nothing.
  answer(kCommentApi, 0, Json::Value("9003"));
  ASSERT_TRUE(finger_->tapView(*row(0)));
  pass();  // the bar rises, the table above it
  type("To the first");
  // Tapped before the test waits for the answer. The new row must keep 451 as its parent, although
  // row 1 is chosen by the time it is added.
  ASSERT_TRUE(finger_->tapView(*row(1)));
  ASSERT_TRUE(runUntil([&] { return screen->sourceData().size() == 5; }));
  EXPECT_EQ(screen->sourceData().back()->parent_cid, "451");
  EXPECT_EQ(fieldOf(lastTo(kCommentApi), "to_uid"), kReader);
}

// The text goes through the word filter, whose list may still be on its
// way when the user taps another row: the reply keeps what was chosen when
// it was sent, and that row's draft is the one cleared.
TEST_F(FeedDetailScreenTest, AReplySentWhileTheWordListLoadsKeepsItsComment) {
  auto screen = openedWithAReply("9004");
  // Forgets any list loaded earlier, so that the next message has to fetch it and wait. With a
  // list already there the text would pass at once and the case would not arise.
  SwearwordMgr::resetForTesting();
  const std::string wordList = "/liveapi/" + std::string(kSwearwordListApi);
  // Keeps the word list's answer back until release(), which leaves a window to tap another row
  // while the first message is still in the filter.
  apptest::HeldAnswer words(server_, wordList,
                            testnet::Answer::envelope(0, "", feedtest::parse(R"({"cn": [], "en": []})")));

  ASSERT_TRUE(finger_->tapView(*row(0)));
  pass();
  // Typed without type(), so that the draft can be checked before the line break sends it.
  screen->inText()->textInputView()->insertText("To the first");
  ASSERT_EQ(screen->inStrs()[0], "To the first");
  screen->inText()->textInputView()->insertText("\n");
  // The request having reached the server shows that the message is now waiting for the list.
  // Tapping earlier could miss the window under test.
  ASSERT_TRUE(runUntil([&] { return requestsTo(wordList).size() == 1; }));
  ASSERT_TRUE(finger_->tapView(*row(1)));
  ASSERT_EQ(screen->parent_cid(), "452");
  screen->inText()->textInputView()->insertText("kept for the second");
  words.release();

  ASSERT_TRUE(runUntil([&] { return screen->sourceData().size() == 3; }));
  const auto request = lastTo(kCommentApi);
  EXPECT_EQ(fieldOf(request, "content"), "To the first");
  EXPECT_EQ(fieldOf(request, "parent_cid"), "451");
  EXPECT_EQ(fieldOf(request, "to_uid"), kReader);
  EXPECT_EQ(screen->sourceData().back()->parent_cid, "451");
  EXPECT_EQ(screen->sourceData().back()->to_uid, kReader);
  // The draft is cleared by the row that was chosen on sending. Clearing the current row's draft
  // would lose the text typed for row 1 and leave the sent text in row 0.
  EXPECT_EQ(screen->inStrs()[0], "") << "the first row's draft went with it";
  EXPECT_EQ(screen->inStrs()[1], "kept for the second");
  // The shared filter is emptied again, so that the list scripted here does not reach other tests.
  SwearwordMgr::resetForTesting();
}

TEST_F(FeedDetailScreenTest, AVoiceCommentIsUploadedAndItsRowHasNoCopy) {
  Json::Value list(Json::arrayValue);
  list.append(voiceItem(451, kReader, 1799049603000));
  list.append(commentItem(452, kReader, "Copy me", 1799049602000));
  list.append(voiceItem(453, feedtest::kUid, 1799049601000));
  answer(kCommentsApi, 0, list);
  auto screen = opened(post());
  const std::string cancel = feedtexts::text("cancel");
  const std::string copy = feedtexts::text("copy");
  struct Case {
    int row;
    std::vector<std::string> entries;
  };
  // Two choices make up each sheet: copy only for text, then delete for the user's own comment or
  // report for another's. Row 2 is a voice comment of the user's own, so it has neither copy nor
  // report. Cancel comes last in each.
  const Case cases[] = {
      {0, {feedtexts::text("report"), cancel}},
      {1, {copy, feedtexts::text("report"), cancel}},
      {2, {feedtexts::text("delete"), cancel}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    auto sheet = pressRow(c.row);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(titles(*sheet), c.entries);
    if (c.row == 1) {
      ASSERT_TRUE(tapEntry(*sheet, copy));
      EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "Copy me");
    } else {
      sheet->close();
    }
    // Lets the sheet leave the window; pressRow takes the first sheet it finds and could otherwise
    // return the old one.
    pass();
  }

  // A recording sent: the upload, then its row at the end.
  answerUpload(kCommentApi, 0, "", Json::Value("9004"));
  // The bytes and the length in seconds. No row was chosen by the long presses, so the comment
  // goes to the post, with parent "0".
  screen->sendAudioData(std::string("voice-bytes"), 6);
  ASSERT_TRUE(runUntil([&] { return screen->sourceData().size() == 4; }));
  const auto request = lastTo(kCommentApi);
  EXPECT_EQ(fieldOf(request, "content_type"), "2");
  EXPECT_EQ(fieldOf(request, "parent_cid"), "0");
  // The content has the shape voiceItem builds: a path and the duration as text. The path is made
  // on this side, holds the user's id and ends in .aac, and the uploaded file must bear the same
  // name, or the comment would point at a clip that is not there.
  const Json::Value body = feedtest::parse(fieldOf(request, "content"));
  const std::string name = body["audio"].asString();
  EXPECT_TRUE(plat::text::hasSuffix(name, ".aac")) << name;
  EXPECT_NE(name.find(std::string("/") + feedtest::kUid + "-"), std::string::npos) << name;
  EXPECT_EQ(body["duration"].asString(), "6");
  ASSERT_EQ(request.files.size(), 1u);
  EXPECT_EQ(request.files[0].fileName, name);
  EXPECT_EQ(std::string(request.files[0].data.begin(), request.files[0].data.end()), "voice-bytes");
  const auto& added = *screen->sourceData().back();
  EXPECT_EQ(added.comment_id, "9004");
  EXPECT_EQ(added.audio, name);
  EXPECT_EQ(added.duration, 6);
  EXPECT_EQ(added.content_type, kCommentVoice);
}

TEST_F(FeedDetailScreenTest, DeletingTheOwnLastCommentLowersTheCountAndReloadsTheOpener) {
  Json::Value list(Json::arrayValue);
  list.append(commentItem(451, kReader, "First", 1799049603000));
  list.append(commentItem(452, feedtest::kUid, "Mine", 1799049602000));
  list.append(commentItem(453, feedtest::kUid, "Mine too", 1799049601000));
  answer(kCommentsApi, 0, list);
  auto record = post();
  auto screen = opened(record);
  // Read after the page is in, since the server's count may have replaced the record's by then;
  // the checks below are relative to it.
  const int32_t count = record->comment_count;

  // A refusal keeps the row and the count and says why.
  answerWith(kDeleteCommentApi, 1003, "not yours", Json::Value());
  auto sheet = pressRow(1);
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(tapEntry(*sheet, feedtexts::text("delete")));
  ASSERT_TRUE(runUntil([&] { return countOf(kDeleteCommentApi) == 1; }));
  ASSERT_TRUE(runUntil([] { return ui::Toast::current() && ui::Toast::current()->text() == "not yours"; }));
  EXPECT_EQ(screen->sourceData().size(), 3u);
  EXPECT_EQ(record->comment_count, count);
  // Time for the refusal's toast and the sheet to go before the next row is pressed.
  pass();

  // The last row deleted.
  const int reloads = opener_->asked;
  answer(kDeleteCommentApi, 0);
  // The last row is the edge case: its index, 2, is no longer valid once it is gone. The rows, the
  // drafts and the table's own row count must all shrink to 2 together.
  sheet = pressRow(2);
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(tapEntry(*sheet, feedtexts::text("delete")));
  ASSERT_TRUE(runUntil([&] { return screen->sourceData().size() == 2; }));
  EXPECT_EQ(fieldOf(lastTo(kDeleteCommentApi), "comment_id"), "453");
  EXPECT_EQ(record->comment_count, count - 1);
  EXPECT_GT(opener_->asked, reloads) << "the opener's list reloaded";
  EXPECT_EQ(screen->sourceData()[1]->comment_id, "452");
  EXPECT_EQ(screen->inStrs().size(), 2u);
  ASSERT_TRUE(ui::Toast::current());
  EXPECT_EQ(ui::Toast::current()->text(), feedtexts::text("deleteSuccess"));
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(BQDynamicDetailViewController::kCommentSection), 2);
}

TEST_F(FeedDetailScreenTest, TheOwnPostDeletedIsAnnouncedAndThePageLeaves) {
  auto record = post(feedtest::kUid);
  auto screen = opened(record);
  std::vector<std::string> announced;
  // Registered under this fixture, which is the key TearDown removes it by. The notification's
  // object is the post's id as a string, and an object of another type is ignored.
  plat::NotificationCenter::defaultCenter().addObserver(this, kNotificationDeleteDynamic,
                                                        [&](const plat::Notification& n) {
                                                          if (auto id = n.object.as<std::string>()) announced.push_back(*id);
                                                        });
  answer(kDeletePostApi, 0);
  ASSERT_TRUE(finger_->tapView(*screen->topCell()->btnMore()));
  auto menu = sheetIn(*window_);
  ASSERT_TRUE(menu);
  ASSERT_TRUE(tapEntry(*menu, feedtexts::text("delete")));
  // The menu has to be gone before the next search, or sheetIn would find it again instead of the
  // confirmation. The tag checked below tells the two apart.
  pass();
  auto confirm = sheetIn(*window_);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->tag(), BQDynamicCell::kDeleteSheetTag);
  std::vector<std::string> entries = titles(*confirm);
  // Guards front() on an empty list. The confirming entry is the first one; the request goes out
  // only after it is tapped.
  ASSERT_FALSE(entries.empty());
  ASSERT_TRUE(tapEntry(*confirm, entries.front()));
  ASSERT_TRUE(runUntil([&] { return !announced.empty(); }));
  EXPECT_EQ(announced, std::vector<std::string>{kPostId});
  EXPECT_EQ(fieldOf(lastTo(kDeletePostApi), "dynamic_id"), kPostId);
  pass();
  EXPECT_EQ(nav_->topViewController(), root_);
}

TEST_F(FeedDetailScreenTest, APraiseElsewhereRefreshesThePostUnlessOpenedFromAUserPage) {
  // Both kinds of opener run through the same steps and differ only in hears. All lists share one
  // opener table, so each round measures from its own reloads.
  for (int32_t type : {BQDynamicCell::kTypeHome, BQDynamicCell::kTypeUserPage}) {
    SCOPED_TRACE(type);
    auto record = post();
    auto screen = open(record, type);
    ASSERT_TRUE(runUntil([&] { return screen->sourceData().size() == 3; }));
    const int reloads = opener_->asked;
    // Changed in the record only, with no server answer behind it. If the button then reads "40",
    // the page has redrawn the post from the record it shares with the opener.
    record->praise_count = 40;
    plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationPraised,
                                                                    plat::NotificationObject::make(std::string("other")));
    // Checked straight after posting, without a wait, as observers are called before the post
    // returns. An id that is not this post's must leave the page alone.
    EXPECT_EQ(opener_->asked, reloads) << "another post";
    plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationPraised,
                                                                    plat::NotificationObject::make(std::string(kPostId)));
    const bool hears = type != BQDynamicCell::kTypeUserPage;
    EXPECT_EQ(opener_->asked > reloads, hears);
    EXPECT_EQ(screen->topCell()->btnPraise()->titleForState(ui::kControlStateNormal).value_or("") == "40", hears);
    // Takes the page off before the next round. Left on the stack, the one opened from home would
    // still hear the second round's notification and reload the opener's list, which the user page
    // must not do.
    nav_->popViewControllerAnimated(false);
    pass();
  }
}

TEST_F(FeedDetailScreenTest, AClipThatEndedStopsEveryRowsVoice) {
  Json::Value list(Json::arrayValue);
  list.append(voiceItem(451, kReader, 1799049603000));
  list.append(voiceItem(452, kAuthor, 1799049602000));
  answer(kCommentsApi, 0, list);
  auto screen = opened(post(), 2);
  // Set by hand, so no clip or player is needed; the row picks the flag up when the table reloads.
  screen->sourceData()[0]->isPlaying = true;
  screen->tableView()->reloadData();
  window_->layoutIfNeeded();
  ASSERT_TRUE(row(0)->audioImg()->isAnimating());
  // Carries no object, so it does not say which clip ended; the page clears the flag on all rows.
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationStopAudio);
  EXPECT_FALSE(screen->sourceData()[0]->isPlaying);
  EXPECT_FALSE(screen->sourceData()[1]->isPlaying);
  window_->layoutIfNeeded();
  // The row is fetched again and not kept from before, because the table may have given it another
  // cell while redrawing.
  EXPECT_FALSE(row(0)->audioImg()->isAnimating());
}

}  // namespace feeddetailscreentest
