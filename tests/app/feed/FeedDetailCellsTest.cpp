// The rows of a post's page: the reward panel (its title, at most 21
// avatars in rows of seven, its height for a list) and the comment rows
// (text, voice, replies with and without a cached target, their heights),
// and voice playback one row at a time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/chat/BQChatSoundCell.h"
#include "app/feed/BQCommentModel.h"
#include "app/feed/BQDynamicDetailCell.h"
#include "app/feed/BQDynamicDetailTopCell.h"
#include "app/feed/FeedTexts.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/ImageUtil.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace feeddetailcellstest {

namespace ui = plat::ui;

constexpr const char* kBugApi = "base/bug/gather";

// The uids run upwards from "9000", and an empty array comes back for zero. Nothing is cached for
// them here, so a test that cares about badges calls cacheUser for the same uids first.
Json::Value users(int n) {
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < n; ++i) list.append(std::to_string(9000 + i));
  return list;
}

// Records go into the shared UserMgr, which rows read when they are given their model. Cache a
// user before building the row, or call setModel again afterwards. In these tests type "2" stands
// for a teacher and "1" for a student.
void cacheUser(const std::string& uid, const std::string& nickname, int vip, const std::string& type, bool superStudent) {
  Json::Value profile(Json::objectValue);
  profile["uid"] = uid;
  profile["nickname"] = nickname;
  profile["avatar"] = "local/avatar/" + uid + ".jpg";
  profile["vip_status"] = vip;
  profile["user_type"] = type;
  profile["had_superstudent_qualify"] = superStudent;
  UserMgr::sharedInstance().addUserWithDic(profile);
}

// With the defaults this is a comment on the post itself; a parent other than "0" together with a
// to uid makes it a reply. The fixed ids 451 and 401 turn up again in the expected text of the bug
// report.
std::shared_ptr<BQCommentModel> comment(const std::string& from, const std::string& content,
                                        const std::string& parent = "0", const std::string& to = "") {
  auto record = std::make_shared<BQCommentModel>();
  record->comment_id = "451";
  record->dynamic_id = "401";
  record->from_uid = from;
  record->to_uid = to;
  record->parent_cid = parent;
  record->content = content;
  record->content_type = kCommentText;
  record->create_time = "1799049600000";
  return record;
}

// The JSON in content says "10" whatever seconds is; the tests measure the bubble against the
// duration field. The audio path is built from the writer's uid, so voices from two writers have
// different paths.
std::shared_ptr<BQCommentModel> voice(const std::string& from, int seconds, const std::string& parent = "0",
                                      const std::string& to = "") {
  auto record = comment(from, R"({"audio":"local/voice/1.aac","duration":"10"})", parent, to);
  record->audio = "local/voice/" + from + ".aac";
  record->duration = seconds;
  record->content_type = kCommentVoice;
  return record;
}

class FeedDetailCellsTest : public feedtest::FeedScreenTest {
 protected:
  void TearDown() override {
    rows_.clear();
    FeedScreenTest::TearDown();
  }
  // The order matters: myHeight is read for the frame, so the model has to be set before it. Rows
  // all start at y = 0 unless told otherwise and then lie on top of each other, so a test that
  // taps more than one row must pass a y below the previous one.
  std::shared_ptr<BQDynamicDetailCell> row(const std::shared_ptr<BQCommentModel>& record, double y = 0) {
    auto cell = std::make_shared<BQDynamicDetailCell>();
    cell->setOid("200001");
    cell->setModel(record);
    cell->setFrame({{0, y}, {ui::Screen::mainScreen().bounds().width(), cell->myHeight()}});
    window_->addSubview(cell);
    window_->layoutIfNeeded();
    rows_.push_back(cell);
    return cell;
  }
  std::vector<std::shared_ptr<BQDynamicDetailCell>> rows_;
};

TEST_F(FeedDetailCellsTest, TheRewardPanelShowsAtMostThreeRowsOfSevenAndIsAsHighAsItsRow) {
  struct Case {
    int users;
    double height;
    size_t avatars;
  };
  // The counts sit on both sides of each row break: 7 and 8, 14 and 15. Every row of avatars adds
  // 36 to a fixed 31, so 8 users need two rows and 31 + 72 = 103. Thirty users are cut to 21 and
  // keep the three-row height of 139.
  const Case cases[] = {{1, 67, 1}, {7, 67, 7}, {8, 103, 8}, {14, 103, 14}, {15, 139, 15}, {21, 139, 21}, {30, 139, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.users);
    // The list asks for this height without having a panel, so it must agree with the height the
    // filled panel gives itself, checked below.
    EXPECT_DOUBLE_EQ(BQDynamicDetailTopCell::heightWithUserList(users(c.users)), c.height);
    BQDynamicDetailTopCell cell;
    cell.userList(users(c.users), c.users);
    EXPECT_FALSE(cell.bgView()->isHidden());
    const auto avatars = cell.avatars();
    ASSERT_EQ(avatars.size(), c.avatars);
    const auto& last = *avatars.back();
    const size_t i = c.avatars - 1;
    // Avatars are 30 points wide on a 36-point step, filled left to right and then down. For 15
    // users i is 14, which gives column 0, row 2 and the origin (0, 72).
    EXPECT_EQ(last.frame(), (ui::Rect{{(i % 7) * 36.0, (i / 7) * 36.0}, {30, 30}}));
    // The last avatar's frame is relative to the grid, so its bottom edge is added to the title's:
    // the grid starts right under the title and ends with the last avatar, with no padding.
    EXPECT_DOUBLE_EQ(cell.imageBgView()->frame().maxY(), cell.title()->frame().maxY() + last.frame().maxY());
    EXPECT_DOUBLE_EQ(cell.bgView()->frame().height(), c.height) << "the panel fills its row";
    EXPECT_DOUBLE_EQ(cell.line()->frame().maxY(), cell.bgView()->frame().height());
    // Six steps of 36 plus one avatar of 30 make 246. The grid keeps this width even for a single
    // user, whose avatar therefore sits at the left of a centred grid and not in the middle of the
    // panel.
    EXPECT_DOUBLE_EQ(cell.imageBgView()->frame().width(), 246);
    EXPECT_DOUBLE_EQ(cell.imageBgView()->frame().center().x, cell.bgView()->frame().center().x);
  }
  BQDynamicDetailTopCell empty;
  // The count of 5 is deliberate: an empty list hides the panel whatever the count says.
  empty.userList(Json::Value(Json::arrayValue), 5);
  EXPECT_TRUE(empty.bgView()->isHidden()) << "nobody rewarded";
  // A panel shown once and then given an empty list hides, keeping its avatars.
  BQDynamicDetailTopCell reused;
  reused.userList(users(3), 3);
  reused.userList(Json::Value(Json::arrayValue), 0);
  EXPECT_TRUE(reused.bgView()->isHidden());
  EXPECT_EQ(reused.avatars().size(), 3u);
  // Filled again (the row reloaded): the new list replaces every old avatar.
  reused.userList(users(9), 9);
  // Nine and not twelve: the three avatars left from the first list are gone.
  EXPECT_EQ(reused.avatars().size(), 9u);
  reused.userList(users(2), 2);
  EXPECT_EQ(reused.avatars().size(), 2u);
  EXPECT_DOUBLE_EQ(reused.bgView()->frame().height(), 67) << "the grid shrinks back to one row";
}

TEST_F(FeedDetailCellsTest, TheTitleCountsTheRewardCountNotTheList) {
  cacheUser("9000", "A", 1, "2", true);
  cacheUser("9001", "B", 1, "1", false);
  cacheUser("9002", "C", 0, "2", false);
  BQDynamicDetailTopCell cell;
  // Three users but a count of 58, so the title can only have taken its number from the second
  // argument. Its two digits are characters 0 and 1, and the grey words begin at 2.
  cell.userList(users(3), 58);
  ASSERT_TRUE(cell.title()->attributedText());
  const ui::AttributedString& title = *cell.title()->attributedText();
  EXPECT_EQ(title.string(), "58" + feedtexts::text("renDaShang"));
  EXPECT_EQ(title.attributesAtIndex(0).foregroundColor, ImageUtil::colorWithStr("#3B91C2"));
  EXPECT_EQ(title.attributesAtIndex(1).foregroundColor, ImageUtil::colorWithStr("#3B91C2"));
  EXPECT_EQ(title.attributesAtIndex(2).foregroundColor, ImageUtil::colorWithStr("#9F9F9F"));
  const auto avatars = cell.avatars();
  ASSERT_EQ(avatars.size(), 3u);
  // The badges by each user's record: V for a verified teacher, the crown for a super student.
  EXPECT_FALSE(avatars[0]->vImageView()->isHidden());
  EXPECT_FALSE(avatars[0]->vipImageView()->isHidden());
  EXPECT_TRUE(avatars[1]->vImageView()->isHidden()) << "a student";
  EXPECT_TRUE(avatars[1]->vipImageView()->isHidden());
  EXPECT_TRUE(avatars[2]->vImageView()->isHidden()) << "not verified";
}

TEST_F(FeedDetailCellsTest, CommentRowsLayOutTextVoiceAndReplies) {
  cacheUser("300", "Mia", 0, "1", false);
  cacheUser("301", "Daniel", 0, "2", false);
  const std::string reply = feedtexts::text("reply");
  struct Case {
    const char* what;
    std::shared_ptr<BQCommentModel> record;
    std::string text;
    bool bubble;
  };
  const Case cases[] = {
      {"a text comment", comment("300", "Nice post"), "Nice post", false},
      {"a voice comment", voice("300", 10), "", true},
      {"a text reply", comment("300", "Thanks", "450", "301"), reply + " Daniel: Thanks", false},
      {"a voice reply", voice("300", 4, "450", "301"), reply + " Daniel: ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cell = row(c.record);
    EXPECT_EQ(cell->msgLabel()->text(), c.text);
    EXPECT_EQ(cell->bubble()->isHidden(), !c.bubble);
    EXPECT_EQ(cell->nameLabel()->text(), "Mia");
    EXPECT_EQ(cell->headView()->frame(), (ui::Rect{{8, 15}, {35, 35}}));
    // The time hangs under whichever view comes last, the bubble for a voice and the text
    // otherwise, with 10 points above it and 10 below.
    const double above = c.bubble ? cell->bubble()->frame().maxY() : cell->msgLabel()->frame().maxY();
    EXPECT_DOUBLE_EQ(cell->timeLabel()->frame().origin.y, above + 10);
    EXPECT_DOUBLE_EQ(cell->myHeight(), cell->timeLabel()->frame().maxY() + 10);
    // The static height must match the laid-out cell for all four kinds, or rows in the list would
    // overlap or leave gaps.
    EXPECT_DOUBLE_EQ(BQDynamicDetailCell::heightForContent(c.record, "200001"), cell->myHeight());
    EXPECT_FALSE(cell->timeLabel()->text().empty());
    if (c.bubble) {
      // The record started with JSON in content. It is emptied on the shared record itself, not on
      // a copy, so whoever else holds the pointer sees the change.
      EXPECT_TRUE(c.record->content.empty()) << "a voice comment keeps no text";
      EXPECT_DOUBLE_EQ(cell->bubble()->frame().origin.y, cell->msgLabel()->frame().maxY() + 5);
      // Two points a second on top of 70: the four-second reply gets 78, and its duration label
      // 68.
      EXPECT_DOUBLE_EQ(cell->bubble()->frame().width(), c.record->duration * 2 + 70);
      EXPECT_EQ(cell->durationLabel()->text(), std::to_string(c.record->duration) + "\"");
      EXPECT_EQ(cell->durationLabel()->textAlignment(), ui::TextAlignment::Right);
      EXPECT_DOUBLE_EQ(cell->durationLabel()->frame().width(), cell->bubble()->frame().width() - 10);
    }
  }
  // The ten-second voice: a 90-point bubble.
  auto ten = row(voice("300", 10));
  EXPECT_DOUBLE_EQ(ten->bubble()->frame().width(), 90);
  // The answered name in the name colour.
  auto answered = row(comment("300", "Thanks", "450", "301"));
  ASSERT_TRUE(answered->msgLabel()->attributedText());
  const auto& words = *answered->msgLabel()->attributedText();
  // Attribute indexes count UTF-16 units, not the bytes of the std::string. Adding 1 steps over
  // the space after the reply word, so the index lands on the first letter of "Daniel".
  EXPECT_EQ(words.attributesAtIndex(plat::text::utf16Length(reply) + 1).foregroundColor,
            ImageUtil::colorWithStr("#F2AD2E"));
  EXPECT_NE(words.attributesAtIndex(0).foregroundColor, ImageUtil::colorWithStr("#F2AD2E"));
}

TEST_F(FeedDetailCellsTest, AReplyToAnUncachedUserReadsWithoutANameAndIsReportedEachLayout) {
  // The answer has to be in place before the row is built, because laying out the row already
  // sends the report.
  answer(kBugApi, 0);
  cacheUser("300", "Mia", 0, "1", false);
  auto record = comment("300", "Thanks", "450", "999");
  auto cell = row(record);
  // The space before the colon remains where the name would have stood.
  EXPECT_EQ(cell->msgLabel()->text(), feedtexts::text("reply") + " : Thanks");
  ASSERT_TRUE(runUntil([&] { return countOf(kBugApi) == 1; }));
  const std::string text = fieldOf(lastTo(kBugApi), "text");
  EXPECT_NE(text.find("获取不到个人信息，用户ID:999动态ID：401 评论ID：451"), std::string::npos) << text;
  EXPECT_NE(text.find("BQDynamicDetailCell"), std::string::npos) << text;
  // Working out the height looks the user up again, without any cell, and so sends a second
  // report.
  BQDynamicDetailCell::heightForContent(record, "200001");
  ASSERT_TRUE(runUntil([&] { return countOf(kBugApi) == 2; })) << "one report per layout";
  // Once the user is cached the row reads the name and reports nothing.
  cacheUser("999", "Zoe", 0, "1", false);
  // Caching alone does not change the row; the name is looked up again when the model is set.
  cell->setModel(record);
  EXPECT_EQ(cell->msgLabel()->text(), feedtexts::text("reply") + " Zoe: Thanks");
  EXPECT_EQ(countOf(kBugApi), 2u);
}

TEST_F(FeedDetailCellsTest, OneVoicePlaysAtATime) {
  cacheUser("300", "Mia", 0, "1", false);
  cacheUser("301", "Daniel", 0, "2", false);
  auto first = voice("300", 4);
  auto second = voice("301", 6);
  auto a = row(first, 0);
  // Placed under the first row so that each tap lands on its own bubble.
  auto b = row(second, a->myHeight());
  ASSERT_TRUE(finger_->tapView(*a->bubble()));
  EXPECT_TRUE(first->isPlaying);
  EXPECT_TRUE(a->audioImg()->isAnimating());

  // The other row's bubble: the first stops, the second plays.
  ASSERT_TRUE(finger_->tapView(*b->bubble()));
  EXPECT_FALSE(first->isPlaying);
  EXPECT_FALSE(a->audioImg()->isAnimating());
  EXPECT_TRUE(second->isPlaying);
  EXPECT_TRUE(b->audioImg()->isAnimating());

  // A row given a playing record again animates; a selection starts it again.
  a->setModel(second);
  EXPECT_TRUE(a->audioImg()->isAnimating());
  // Gives a its own stopped record back, which the tap on a further down relies on.
  a->setModel(first);
  EXPECT_FALSE(a->audioImg()->isAnimating());
  // Stopped by hand so that the next check can only pass if the selection restarts it. This
  // touches the image alone: second->isPlaying stays true.
  b->audioImg()->stopAnimating();
  b->setSelected(true, false);
  EXPECT_TRUE(b->audioImg()->isAnimating());
  // Stopped again to tell the delayed restart from the immediate one.
  b->audioImg()->stopAnimating();
  pass(0.31);  // the delayed call is posted to the main loop from the work queue
  EXPECT_TRUE(runUntil([&] { return b->audioImg()->isAnimating(); })) << "and once more 0.3 s later";

  // A tap on the playing bubble stops it.
  ASSERT_TRUE(finger_->tapView(*b->bubble()));
  EXPECT_FALSE(second->isPlaying);
  EXPECT_FALSE(b->audioImg()->isAnimating());

  // A recording that starts stops every row.
  ASSERT_TRUE(finger_->tapView(*a->bubble()));
  // Without a voice really playing, the checks after the notification would pass for nothing.
  ASSERT_TRUE(first->isPlaying);
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationStopPlayAudio);
  EXPECT_FALSE(first->isPlaying);
  EXPECT_FALSE(a->audioImg()->isAnimating());
  EXPECT_FALSE(b->audioImg()->isAnimating());
}

}  // namespace feeddetailcellstest
