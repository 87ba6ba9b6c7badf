// The related-users screen against the loopback application server: the
// two modes' requests, titles and rows, the "No more content" footer by
// the row count, a pull-down that starts again from 0, the rows' tags and
// buttons, follow changes made elsewhere and a failed follow, the error
// page of a failed first load, the local content's answers, and a drawn
// page whose rows open their users.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/NotificationUtil.h"
#include "app/home/follow/FollowCell.h"
#include "app/home/follow/FollowMgr.h"
#include "app/home/search/aboutUserViewCell.h"
#include "app/home/search/aboutUserViewController.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/app/home/LocalContentTestSupport.h"
#include "tests/app/home/ListScreenTestSupport.h"

namespace relateduserstest {

namespace ui = plat::ui;
using hometest::kToken;
using hometest::kUid;

// Checks a screen that lists users under a label or by a search text, through the requests the
// server records and the rows, footers and cells that follow. A test sets the answer first;
// showLabel or showSearch then pushes a screen and returns when its request is counted and loading
// has ended. Set answers do not look at the cursor, so a test that pages sets the next answer
// before each pull. Request counts run on through a test, even over several screens.
constexpr const char* kLabelApi = "v3/discovery/loadLabelTeacher";
// The search path keeps its leading "/", which follows the API base's own.
constexpr const char* kSearchPath = "/liveapi//v3/discovery/search";

// `count` users 800 + first ... with labels "a,b"; every third followed.
Json::Value users(int count, int first = 0) {
  // The index decides the fields. Of three users, 800 is followed and qualified, 801 is a VIP who
  // is not followed, and 802 is qualified but not followed; tests pick their rows by this.
  Json::Value list(Json::arrayValue);
  for (int i = first; i < first + count; ++i) {
    Json::Value u(Json::objectValue);
    u["uid"] = std::to_string(800 + i);
    u["nickname"] = "User " + std::to_string(i);
    u["avatar"] = "a" + std::to_string(i) + ".jpg";
    u["label"] = "a,b";
    u["isNoticed"] = i % 3 == 0 ? "1" : "0";
    u["vip_status"] = i % 2;
    u["had_superstudent_qualify"] = i % 2 == 0 ? 1 : 0;
    list.append(u);
  }
  return list;
}

// A search answers with an object that holds the users under "userList", while the label request
// answers with the bare list.
Json::Value searchContent(const Json::Value& list) {
  Json::Value content(Json::objectValue);
  content["userList"] = list;
  content["dynamicList"] = Json::Value(Json::arrayValue);
  return content;
}

TEST(RelatedUserTags, TheLabelsReadAsHashTags) {
  struct Case {
    const char* label;
    const char* tags;
  };
  // Empty parts are dropped: ",a,,b," splits into five parts, three of them empty, and yields two
  // tags with one space between.
  for (const Case& c : std::vector<Case>{{"a,b", "#a #b"}, {"a", "#a"}, {"", ""}, {",a,,b,", "#a #b"}}) {
    EXPECT_EQ(aboutUserViewCell::tagsText(c.label), c.tags) << c.label;
  }
}

class RelatedUsersTest : public hometest::ListScreenTest {
 protected:
  // `requests` is the total of label requests since the test began, so a test that opens a second
  // screen has to pass 2.
  std::shared_ptr<aboutUserViewController> showLabel(size_t requests = 1) {
    auto screen = std::make_shared<aboutUserViewController>();
    screen->setStrtitle(std::string("Speaking"));
    screen->setStrsearch("11");
    screen->setLab_id("1");
    pushed(screen);
    // The count alone is reached when the request arrives, before its answer has filled the rows,
    // so the end of loading is waited for too. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    EXPECT_TRUE(runUntil([&] { return countOf(kLabelApi) == requests && !screen->loading(); }));
    return screen;
  }
  std::shared_ptr<aboutUserViewController> showSearch(const std::string& text) {
    auto screen = std::make_shared<aboutUserViewController>();
    screen->setStrsearch(text);
    // Counted before the push, so the wait asks for one search more than before, however many
    // there were.
    const size_t before = searches().size();
    pushed(screen);
    EXPECT_TRUE(runUntil([&] { return searches().size() == before + 1 && !screen->loading(); }));
    return screen;
  }
  std::vector<testnet::RecordedRequest> searches() const { return requestsTo(kSearchPath); }
  // Null when the table has no cell for the row or the cell is of another type, so callers check
  // it before use where that matters.
  std::shared_ptr<aboutUserViewCell> cellAt(aboutUserViewController& screen, int row) {
    return std::dynamic_pointer_cast<aboutUserViewCell>(
        screen.tableview()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
  }
  // Gives empty text both for a missing footer and for one that is not a label.
  static std::string footerText(aboutUserViewController& screen) {
    auto label = std::dynamic_pointer_cast<ui::Label>(screen.tableview()->tableFooterView());
    return label ? label->text() : "";
  }
  static std::string buttonImage(aboutUserViewCell& cell) {
    // Pictures are compared by name, with empty text for a button that has none.
    auto image = cell.btnfav()->imageForState(ui::kControlStateNormal);
    return image ? image->name() : "";
  }
};

TEST_F(RelatedUsersTest, LabelModeAsksForTheLabelsTeachersUnderItsTitle) {
  answer(kLabelApi, 0, users(7));
  auto screen = showLabel();
  EXPECT_EQ(screen->title(), "Speaking");
  const auto sent = lastTo(kLabelApi);
  EXPECT_EQ(sent.method, "GET");
  // The names mislead here: strsearch, "11", goes out as the label, and lab_id, "1", as its
  // parent.
  EXPECT_EQ(fieldOf(sent, "label_id"), "11");
  EXPECT_EQ(fieldOf(sent, "parent_label_id"), "1");
  EXPECT_EQ(fieldOf(sent, "page_size"), "20");
  EXPECT_EQ(fieldOf(sent, "current_count"), "0");
  EXPECT_EQ(fieldOf(sent, "login_uid"), kUid);
  EXPECT_EQ(fieldOf(sent, "login_token"), kToken);
  ASSERT_EQ(screen->searchlist().size(), 7u);
  // page() holds the number of rows loaded, not a page number: one answer of 7 users makes it 7.
  EXPECT_EQ(screen->page(), 7);
  EXPECT_EQ(footerText(*screen), LangUtil::langForKey("No more content", kFollowTextsTable));
  auto label = std::dynamic_pointer_cast<ui::Label>(screen->tableview()->tableFooterView());
  EXPECT_DOUBLE_EQ(label->frame().size.height, 45);
}

TEST_F(RelatedUsersTest, SearchModeSendsTheTextAndReadsTheUserList) {
  // kSearchPath is already the full path, so the answer is set on the server itself.
  server_.setAnswer(kSearchPath, testnet::Answer::envelope(0, "", searchContent(users(3))));
  auto screen = showSearch("gr");
  EXPECT_EQ(screen->title(), LangUtil::langForKey("Relevant User", kFollowTextsTable));
  // A hard check, because the first element is read next.
  ASSERT_EQ(searches().size(), 1u);
  const auto sent = searches()[0];
  EXPECT_EQ(fieldOf(sent, "content"), "gr");
  EXPECT_EQ(fieldOf(sent, "user_count"), "0");
  EXPECT_EQ(fieldOf(sent, "user_page_size"), "20");
  // No dynamic entries are asked for; the rows come from "userList" alone.
  EXPECT_EQ(fieldOf(sent, "dynamic_page_size"), "0");
  EXPECT_EQ(fieldOf(sent, "last_update_time"), "");
  EXPECT_EQ(fieldOf(sent, "login_uid"), kUid);
  EXPECT_EQ(countOf(kLabelApi), 0u);
  ASSERT_EQ(screen->searchlist().size(), 3u);
  EXPECT_EQ(screen->searchlist()[2]["uid"].asString(), "802");
}

TEST_F(RelatedUsersTest, TheNoMoreFooterShowsOnlyOffAMultipleOf20) {
  struct Case {
    int rows;
    bool footer;
  };
  size_t requests = 0;
  // 20 rows are a full page, after which more may follow. 0 is a multiple of 20 as well, so an
  // empty list gets no footer either.
  for (const Case& c : std::vector<Case>{{7, true}, {20, false}, {0, false}}) {
    SCOPED_TRACE(c.rows);
    answer(kLabelApi, 0, users(c.rows));
    // Each case opens a new screen in the same test, so the expected total goes 1, 2, 3.
    auto screen = showLabel(++requests);
    EXPECT_EQ(static_cast<int>(screen->searchlist().size()), c.rows);
    EXPECT_EQ(screen->tableview()->tableFooterView() != nullptr, c.footer);
  }
}

TEST_F(RelatedUsersTest, APullUpAppendsAndAPullDownAfterThreePagesStartsAgain) {
  answer(kLabelApi, 0, users(20));
  auto screen = showLabel();
  // The second page begins at index 20, uid 820. It is set before the pull, because the server
  // would otherwise send the first page again.
  answer(kLabelApi, 0, users(20, 20));
  screen->footer()->beginRefreshing();
  ASSERT_TRUE(runUntil([&] { return countOf(kLabelApi) == 2 && !screen->loading(); }));
  EXPECT_EQ(fieldOf(lastTo(kLabelApi), "current_count"), "20");
  answer(kLabelApi, 0, users(5, 40));
  screen->footer()->beginRefreshing();
  ASSERT_TRUE(runUntil([&] { return countOf(kLabelApi) == 3 && !screen->loading(); }));
  EXPECT_EQ(fieldOf(lastTo(kLabelApi), "current_count"), "40");
  // 20 + 20 + 5 rows. 45 is no multiple of 20, so the footer now appears.
  ASSERT_EQ(screen->searchlist().size(), 45u);
  EXPECT_FALSE(footerText(*screen).empty());
  EXPECT_FALSE(screen->footer()->isRefreshing());

  // Index 90 gives uid 890, which none of the earlier pages held, so finding it in row 0 shows
  // that the old rows are gone.
  answer(kLabelApi, 0, users(2, 90));
  screen->header()->beginRefreshing();
  ASSERT_TRUE(runUntil([&] { return countOf(kLabelApi) == 4 && !screen->loading(); }));
  EXPECT_EQ(fieldOf(lastTo(kLabelApi), "current_count"), "0");
  ASSERT_EQ(screen->searchlist().size(), 2u) << "the answer replaces the rows";
  EXPECT_EQ(screen->searchlist()[0]["uid"].asString(), "890");
  EXPECT_FALSE(screen->header()->isRefreshing());
}

TEST_F(RelatedUsersTest, ARowShowsItsUserTagsMarksAndButton) {
  Json::Value list = users(3);
  // User 1 is not followed, so what hides the button in this row is the uid and not the follow
  // state.
  list[1]["uid"] = kUid;  // the signed-in user
  answer(kLabelApi, 0, list);
  auto screen = showLabel();
  auto first = cellAt(*screen, 0);
  auto own = cellAt(*screen, 1);
  auto third = cellAt(*screen, 2);
  ASSERT_TRUE(first && own && third);
  EXPECT_EQ(first->labname()->text(), "User 0");
  EXPECT_EQ(first->labtitle()->text(), "#a #b");
  // Index 0 is even and carries the crown without the VIP mark; index 1 is odd and carries the
  // reverse. The two rows together check both marks shown and hidden.
  EXPECT_FALSE(first->crownimg()->isHidden());
  EXPECT_TRUE(first->vipicon()->isHidden());
  EXPECT_FALSE(own->vipicon()->isHidden());
  EXPECT_TRUE(own->crownimg()->isHidden());
  EXPECT_TRUE(own->btnfav()->isHidden()) << "the own row has no follow button";
  EXPECT_FALSE(first->btnfav()->isHidden());
  EXPECT_EQ(buttonImage(*first), ui::Image::imageNamed(aboutUserViewCell::kFollowedImage)->name());
  EXPECT_FALSE(first->btnfav()->isUserInteractionEnabled()) << "already followed";
  EXPECT_EQ(buttonImage(*third), ui::Image::imageNamed(aboutUserViewCell::kFollowImage)->name());
  EXPECT_TRUE(third->btnfav()->isUserInteractionEnabled());
  EXPECT_DOUBLE_EQ(first->frame().size.height, aboutUserViewController::kRowHeight);
  // The avatar is fetched apart from the list, so its request may come after the rows are filled
  // and has to be waited for. Only the end of the path is compared.
  ASSERT_TRUE(runUntil([&] {
    for (const auto& r : server_.recordedRequests()) {
      if (plat::text::hasSuffix(r.path, "user/image/a2.jpg")) return true;
    }
    return false;
  })) << "the avatar under the resource base";
}

TEST_F(RelatedUsersTest, AFollowMadeElsewhereTurnsTheRowWithoutAReload) {
  answer(kLabelApi, 0, users(3));
  auto screen = showLabel();
  // The cell is fetched before the follow and kept, so the checks below read the very cell that
  // was on the screen.
  auto row = cellAt(*screen, 2);
  ASSERT_TRUE(row->btnfav()->isUserInteractionEnabled());
  answer("relation/attention/add", 0);
  // The user's own page follows 802.
  bool done = false;
  // The follow goes through the manager and the test does not touch the screen, so the row has to
  // learn of the change by itself. User 802 starts out not followed.
  FollowMgr::sharedInstance().addFollowById("802", [&](const Json::Value&) { done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(buttonImage(*row), ui::Image::imageNamed(aboutUserViewCell::kFollowedImage)->name());
  EXPECT_FALSE(row->btnfav()->isUserInteractionEnabled());
  EXPECT_EQ(screen->searchlist()[2]["isNoticed"].asString(), "1") << "for cells filled later";
  EXPECT_EQ(cellAt(*screen, 2), row) << "the same cell, not reloaded";

  answer("relation/attention/cancel", 0);
  // Without this reset the wait for the cancel would end at once on the value left by the follow.
  done = false;
  FollowMgr::sharedInstance().delFollowById("802", [&](const Json::Value&) { done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(buttonImage(*row), ui::Image::imageNamed(aboutUserViewCell::kFollowImage)->name());
  EXPECT_TRUE(row->btnfav()->isUserInteractionEnabled());
  EXPECT_EQ(screen->searchlist()[2]["isNoticed"].asString(), "0");
}

TEST_F(RelatedUsersTest, TheButtonFollowsAndAFailureSaysSo) {
  answer(kLabelApi, 0, users(3));
  auto screen = showLabel();
  auto row = cellAt(*screen, 1);
  // The follow's answer waits until the button has been looked at.
  apptest::HeldAnswer held(server_, "/liveapi/relation/attention/add",
                            testnet::Answer::envelope(0, "", Json::Value()));
  ASSERT_TRUE(finger_->tapView(*row->btnfav()));
  // The button is switched off at the tap, before the answer is in, so a second tap cannot send
  // the follow twice.
  EXPECT_FALSE(row->btnfav()->isUserInteractionEnabled());
  held.release();
  // Arrival of the request does not yet mean the row has changed, so both are waited for. "follow"
  // is the picture of a followed user and "follow2" that of one who is not.
  ASSERT_TRUE(runUntil([&] { return countOf("relation/attention/add") == 1 &&
                                    buttonImage(*row) == ui::Image::imageNamed("follow")->name(); }));
  EXPECT_EQ(fieldOf(lastTo("relation/attention/add"), "target_uid"), "801");

  auto other = cellAt(*screen, 2);
  server_.setAnswer("/liveapi/relation/attention/add", testnet::Answer::envelope(9, "limit", Json::Value()));
  ASSERT_TRUE(finger_->tapView(*other->btnfav()));
  // The toast has a fixed text; the server's own message, "limit", does not appear in it.
  ASSERT_TRUE(runUntil([&] { return toastText() == "关注失败！"; }));
  EXPECT_FALSE(other->btnfav()->isUserInteractionEnabled()) << "until the row is filled again";
  EXPECT_EQ(buttonImage(*other), ui::Image::imageNamed("follow2")->name());
}

TEST_F(RelatedUsersTest, AFailedFirstLoadShowsTheErrorPageAndARefusalKeepsTheRows) {
  // A 502 with plain text carries no envelope at all, unlike the refusal further down, which is a
  // proper answer with code 3. The wait in showLabel still ends, as a failed load also clears
  // loading.
  server_.setAnswer("/liveapi/" + std::string(kLabelApi), testnet::Answer::text(502, "bad gateway"));
  auto screen = showLabel();
  auto table = screen->tableview();
  ASSERT_TRUE(table->getNetErrorView());
  EXPECT_TRUE(table->getNetErrorView()->superview());
  answer(kLabelApi, 0, users(4));
  // The good answer is set before the tap, since the button sends the request again.
  ASSERT_TRUE(finger_->tapView(*table->btnRefresh()));
  ASSERT_TRUE(runUntil([&] { return screen->searchlist().size() == 4u; }));
  EXPECT_FALSE(table->getNetErrorView()->superview());

  server_.setAnswer("/liveapi/" + std::string(kLabelApi), testnet::Answer::envelope(3, "no", Json::Value()));
  screen->header()->beginRefreshing();
  // The third label request: the failed load, the retry by the button and this pull-down.
  ASSERT_TRUE(runUntil([&] { return countOf(kLabelApi) == 3 && !screen->loading(); }));
  EXPECT_EQ(screen->searchlist().size(), 4u) << "a refusal leaves the list";
  EXPECT_FALSE(table->getNetErrorView()->superview());
}

TEST_F(RelatedUsersTest, APageFromTheServerIsDrawnAndItsRowsOpenTheirUsers) {
  answer(kLabelApi, 0, users(6));
  auto screen = showLabel();
  // Laid out before it is drawn and tapped, so that the rows have their frames.
  window_->layoutIfNeeded();
  auto picture = drawn(*window_, "related-users");
  ASSERT_TRUE(picture);
  EXPECT_DOUBLE_EQ(picture->size().width, window_->bounds().width());
  auto row = cellAt(*screen, 4);
  ASSERT_TRUE(row);
  ASSERT_TRUE(finger_->tapView(*row));
  pass();
  auto page = userPageOnTop();
  ASSERT_TRUE(page);
  // Row 4 holds uid 800 + 4.
  EXPECT_EQ(page->uid(), "804");
  EXPECT_FALSE(page->isNeedRead());
}

// Uses the same helpers against seeded content in place of answers set by the test.
class RelatedUsersLocalContentTest : public RelatedUsersTest {
 protected:
  void SetUp() override {
    // The base goes first, because the server it sets up is the one handed to the local content.
    RelatedUsersTest::SetUp();
    hometest::serveLocalContent(content_, server_);
  }
  testnet::LocalContent content_;
};

TEST_F(RelatedUsersLocalContentTest, TheLocalServerAnswersBothModes) {
  auto byLabel = showLabel();
  // The number of seeded teachers is left open; the rows only have to exist and carry names.
  EXPECT_FALSE(byLabel->searchlist().empty());
  for (const auto& row : byLabel->searchlist()) EXPECT_FALSE(row["nickname"].asString().empty());

  auto bySearch = showSearch("gr");
  ASSERT_EQ(bySearch->searchlist().size(), 1u) << "the seeded users whose names hold the text";
  EXPECT_EQ(bySearch->searchlist()[0]["nickname"].asString(), "Grace Miller");
  for (const auto& request : answeredRequests()) {
    // Only the application's own calls have to succeed; requests for pictures run under another
    // path and are passed over.
    if (plat::text::hasPrefix(request.path, "/liveapi/")) {
      EXPECT_EQ(request.status, 200) << request.path;
    }
  }
}

}  // namespace relateduserstest
