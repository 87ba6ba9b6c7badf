// The recent list's row cell and the composite group avatar: counts,
// avatars, previews of group events and the expiry text.
#include <gtest/gtest.h>

#include <cmath>

#include "app/account/UserMgr.h"
#include "app/chat/BQChatModel.h"
#include "app/chat/BQGroupHeadView.h"
#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/ChatNoticeModel.h"
#include "app/chat/GroupUserModel.h"
#include "app/chat/RecentMsgCell.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/BadgeValue.h"
#include "app/ui/ImageUtil.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/app/chat/ChatTestSupport.h"

namespace recentcelltest {

std::shared_ptr<GroupUserModel> member(const std::string& uid, const std::string& avatar) {
  auto m = std::make_shared<GroupUserModel>();
  m->uid = uid;
  m->avatar = avatar;
  return m;
}

std::vector<std::shared_ptr<GroupUserModel>> members(int n) {
  std::vector<std::shared_ptr<GroupUserModel>> out;
  for (int i = 0; i < n; ++i) out.push_back(member(std::to_string(6100 + i), "m" + std::to_string(i) + ".jpg"));
  return out;
}

std::shared_ptr<BQChatModel> groupModel(int memberCount) {
  auto model = std::make_shared<BQChatModel>();
  model->type = 2;
  model->user = "g-1";
  model->nickname = "Readers";
  model->members = members(memberCount);
  return model;
}

class RecentCellTest : public chattest::ChatTest {
 protected:
  void SetUp() override {
    chattest::ChatTest::SetUp();
    UserMgr::sharedInstance().userInfoDic().clear();
    cell_ = std::make_shared<RecentMsgCell>(plat::ui::TableViewCellStyle::Default, kRecentCellReuseId);
  }
  void TearDown() override {
    cell_.reset();
    chattest::ChatTest::TearDown();
  }
  void cacheUser(const std::string& uid, const std::string& nickname, const std::string& avatar) {
    Json::Value dic(Json::objectValue);
    dic["uid"] = uid;
    dic["nickname"] = nickname;
    dic["avatar"] = avatar;
    UserMgr::sharedInstance().addUserWithDic(dic);
  }
  // A picture of the resource server was asked for under that name.
  bool pictureRequested(const std::string& name) {
    for (const auto& r : server_.recordedRequests()) {
      const std::string tail = "user/image/" + name;
      if (r.path.size() >= tail.size() && r.path.compare(r.path.size() - tail.size(), tail.size(), tail) == 0) {
        return true;
      }
    }
    return false;
  }

  std::shared_ptr<RecentMsgCell> cell_;
};

TEST_F(RecentCellTest, TheBadgeShowsNinetyNinePlusAboveNinetyNineAndHidesAtZero) {
  auto model = std::make_shared<BQChatModel>();
  model->type = 1;
  model->user = "6001";
  model->unreadCount = 120;
  cell_->setModel(model);
  EXPECT_FALSE(cell_->badgeValue()->isHidden());
  EXPECT_EQ(cell_->badgeValue()->currentTitle(), "99+");
  model->unreadCount = 0;
  cell_->setModel(model);
  EXPECT_TRUE(cell_->badgeValue()->isHidden());
}

TEST_F(RecentCellTest, AGroupOfThreeGetsTheCompositeAvatarAndOfOneThatMembersPicture) {
  cell_->setModel(groupModel(3));
  EXPECT_FALSE(cell_->groupHeadView()->isHidden());
  EXPECT_EQ(cell_->groupHeadView()->pictures().size(), 3u);
  EXPECT_EQ(cell_->headView()->imageView()->image(), nullptr) << "the plain avatar is cleared";

  auto single = groupModel(1);
  cell_->setModel(single);
  EXPECT_TRUE(cell_->groupHeadView()->isHidden());
  ASSERT_TRUE(runUntil([&] { return pictureRequested("m0-s.jpg"); }))
      << "the member's thumbnail is loaded into the avatar";
}

TEST_F(RecentCellTest, AnotherMembersNewestMessageShowsTheirNicknameAndThePreview) {
  cacheUser("6200", "Mina", "mina.jpg");
  auto model = groupModel(2);
  auto text = std::make_shared<ZELTextElem>();
  text->text = "see you at eight";
  model->elem = text;
  model->sender = "6200";
  cell_->setModel(model);
  EXPECT_EQ(model->detailInfo, "see you at eight");
  EXPECT_EQ(cell_->msgLabel()->text(), "Mina:see you at eight");

  model->sender.clear();
  cell_->setModel(model);
  EXPECT_EQ(cell_->msgLabel()->text(), "see you at eight") << "the user's own message shows alone";
}

TEST_F(RecentCellTest, ALateProfileFillsItsRowButNotTheCellThatNowShowsAnother) {
  answer("account/info/getBasic", 0, [] {
    Json::Value user(Json::objectValue);
    user["uid"] = "6300";
    user["nickname"] = "Late Leo";
    return user;
  }());
  auto first = std::make_shared<BQChatModel>();
  first->type = 1;
  first->user = "6300";
  // A group row asks for no profile of its own.
  auto second = std::make_shared<BQChatModel>();
  second->type = 2;
  second->user = "g-2";
  second->nickname = "Second";
  cell_->setModel(first);
  cell_->setModel(second);
  ASSERT_TRUE(runUntil([&] { return first->nickname == "Late Leo"; }));
  EXPECT_EQ(cell_->nameLabel()->text(), "Second");
}

// A cell taken again for a person whose record the server does not have
// shows the placeholder, not the picture of the row it showed before.
TEST_F(RecentCellTest, AReusedCellShowsNoOtherRowsPictureForAPersonWithoutARecord) {
  answer("account/info/getBasic", 1001, Json::nullValue);
  auto notice = std::make_shared<ChatNoticeModel>();
  notice->avatar = "praise3";
  cell_->setNoticeModel(notice);
  auto stranger = std::make_shared<BQChatModel>();
  stranger->type = 1;
  stranger->user = "6400";
  cell_->setModel(stranger);
  // Until the refused request is answered and handled.
  ASSERT_TRUE(runUntil([&] {
    const auto asked = requestsTo("/liveapi/account/info/getBasic");
    return !asked.empty() && asked.back().answeredSequence != 0;
  }));
  plat::MainLoop::main().runUntilIdle();
  ASSERT_NE(cell_->headView()->imageView()->image(), nullptr);
  EXPECT_EQ(cell_->headView()->imageView()->image()->name(), kHeadPlaceholderImage);
}

TEST_F(RecentCellTest, PreviewsOfGroupTipsAdvertsPicturesVoiceAndUnknownElements) {
  auto tips = std::make_shared<ZELGroupTipsElem>();
  tips->type = 1;
  tips->userList = {chattest::kUid};
  tips->groupName = std::string("Readers");
  auto model = groupModel(0);
  cell_->setChatModel(*model, tips);
  EXPECT_EQ(model->detailInfo, LangUtil::langForKey("you", "Tolvar") + LangUtil::langForKey("join", "Tolvar") + "Readers");

  struct Case {
    const char* name;
    std::shared_ptr<ZELElem> elem;
    std::string preview;
  };
  auto renamed = std::make_shared<ZELGroupTipsElem>();
  renamed->type = 6;
  renamed->groupName = std::string("New name");
  auto change = std::make_shared<ZELGroupTipsElemGroupInfo>();
  change->type = 1;
  renamed->groupChangeList = {change};
  // An advert shows its record's title.
  auto advert = std::make_shared<ZELTextElem>();
  advert->text = R"({"type":"710","text":"{\"title\":\"Summer camp\",\"link\":\"https://x.test/a\",\"width\":300}"})";
  const Case cases[] = {
      {"advert", advert, "Summer camp"},
      {"picture", std::make_shared<ZELImageElem>(), LangUtil::langForKey("[images]", "varsk")},
      {"voice", std::make_shared<ZELSoundElem>(), LangUtil::langForKey("yy", "Tolvar")},
      {"renamed", renamed, LangUtil::langForKey("group_name", "Tolvar") + ":New name"},
      {"custom", std::make_shared<ZELCustomElem>(), LangUtil::langForKey("updatedLook", "Tolvar")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BQChatModel row;
    row.type = 2;
    cell_->setChatModel(row, c.elem);
    EXPECT_EQ(row.detailInfo, c.preview);
  }
}

TEST_F(RecentCellTest, AnExpiredGroupShowsItsExpiryTextWhateverItsNewestMessage) {
  auto model = groupModel(2);
  model->sender = "6200";
  model->groupInfo = std::make_shared<BQGroupInfoModel>();
  model->groupInfo->is_expired = true;
  model->groupInfo->nickname = "Teacher Tom";
  model->groupInfo->name = "Readers";
  auto text = std::make_shared<ZELTextElem>();
  text->text = "hello";
  model->elem = text;
  cell_->setModel(model);
  const std::string expected =
      LangUtil::fill(LangUtil::langForKey("give_me_all_money_0day", "Tolvar"), {"Teacher Tom", "Readers"}) +
      LangUtil::langForKey("give_me_all_money_buy", "Tolvar");
  EXPECT_EQ(model->detailInfo, expected);
  EXPECT_EQ(cell_->msgLabel()->text(), expected);
  EXPECT_TRUE(model->sender.empty());
}

TEST_F(RecentCellTest, ANoticeRowShowsItsPictureAndDotWithoutABadge) {
  auto notice = std::make_shared<ChatNoticeModel>();
  notice->avatar = "praise3";
  notice->nickname = "Likes";
  notice->detailInfo = "Mina liked your post";
  notice->showTips = true;
  notice->unreadCount = 4;
  cell_->setNoticeModel(notice);
  EXPECT_FALSE(cell_->unReadTips()->isHidden());
  EXPECT_TRUE(cell_->badgeValue()->isHidden());
  ASSERT_NE(cell_->headView()->imageView()->image(), nullptr);
  EXPECT_EQ(cell_->headView()->imageView()->image()->name(), "praise3");
  EXPECT_EQ(cell_->msgLabel()->text(), "Mina liked your post");
}

// ---- Composite avatar ----

plat::ui::Point centreIn(const plat::ui::View& view, const plat::ui::View& root) {
  plat::ui::Point p = view.center();
  for (const plat::ui::View* v = view.superview(); v && v != &root; v = v->superview()) {
    p.x += v->frame().origin.x;
    p.y += v->frame().origin.y;
  }
  return p;
}

TEST_F(RecentCellTest, SevenMembersDrawTheFirstFiveOnThePentagonWithTheFirstCoveringTheFifth) {
  BQGroupHeadView head;
  std::vector<std::shared_ptr<UserModel>> seven;
  for (const auto& m : members(7)) seven.push_back(m);
  head.setMembers(seven);
  ASSERT_EQ(head.pictures().size(), 5u);
  const double r = 13;
  const double pi = 3.14159265358979323846;
  const plat::ui::Point expected[] = {{25, 25 - r},
                                      {25 - r * std::sin(72 * pi / 180), 25 - r * std::cos(72 * pi / 180)},
                                      {25 - r * std::sin(36 * pi / 180), 25 + r * std::cos(36 * pi / 180)},
                                      {25 + r * std::sin(36 * pi / 180), 25 + r * std::cos(36 * pi / 180)},
                                      {25 + r * std::sin(72 * pi / 180), 25 - r * std::cos(72 * pi / 180)}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const auto c = centreIn(*head.pictures()[i], head);
    EXPECT_NEAR(c.x, expected[i].x, 1e-9);
    EXPECT_NEAR(c.y, expected[i].y, 1e-9);
    EXPECT_DOUBLE_EQ(head.pictures()[i]->frame().width(), 16);
  }
  ASSERT_NE(head.coverPicture(), nullptr);
  const auto cover = centreIn(*head.coverPicture(), head);
  EXPECT_NEAR(cover.x, expected[0].x, 1e-9) << "the cover lies exactly over the first avatar";
  EXPECT_NEAR(cover.y, expected[0].y, 1e-9);
  // The cover is drawn above every avatar, clipped to the half that meets
  // the fifth.
  const plat::ui::View* clip = head.coverPicture()->superview()->superview();
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->clipsToBounds());
  EXPECT_EQ(clip->superview()->subviews().back().get(), clip);
  EXPECT_NEAR(clip->center().x, 25 + 10, 1e-9);

  head.setMembers(seven);
  EXPECT_EQ(head.subviews().size(), 1u) << "a second call replaces the picture";
}

TEST_F(RecentCellTest, TooFewMembersOrNoUserRecordLeaveTheAvatarEmpty) {
  BQGroupHeadView head;
  head.setMembers({});
  EXPECT_TRUE(head.subviews().empty());
  head.setMembers({std::make_shared<UserModel>()});
  EXPECT_TRUE(head.subviews().empty());
  head.setMembers({nullptr, std::make_shared<UserModel>()});
  EXPECT_TRUE(head.subviews().empty());
  head.setMembers({std::make_shared<UserModel>(), std::make_shared<UserModel>()});
  EXPECT_EQ(head.pictures().size(), 2u);
  EXPECT_EQ(head.coverPicture(), nullptr) << "two avatars have no cover";
}

}  // namespace recentcelltest
