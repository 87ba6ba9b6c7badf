// The public message: elements into the core's record and back, and the
// message's attributes over the shared core node.
#include "imkit/Vossa/source/ZELMessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELGroupMemberInfo.h"
#include "imkit/Vossa/source/ZELUserProfile.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/Session.h"
#include "tests/imkit/Vossa/source/ElemTestSupport.h"

namespace {

using elemtest::ElemTest;

std::filesystem::path TempFolder() {
  std::random_device device;
  auto dir = std::filesystem::temp_directory_path() /
             ("tavolen-msg-" + std::to_string(device()) + std::to_string(device()));
  std::filesystem::create_directories(dir);
  return dir;
}

std::string Touch(const std::filesystem::path& path) {
  std::ofstream(path) << "x";
  return path.string();
}

class MessageTest : public ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    folder_ = TempFolder();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    ElemTest::TearDown();
  }

 public:
  std::shared_ptr<ZELVideoElem> Video(bool withSnapshotFile) {
    auto video = std::make_shared<ZELVideoElem>();
    video->videoPath = Touch(folder_ / "v.mp4");
    video->snapshotPath = (folder_ / "s.jpg").string();
    if (withSnapshotFile) Touch(folder_ / "s.jpg");
    video->video = std::make_shared<ZELVideo>();
    video->video->type = "mp4";
    video->video->duration = 9;
    video->snapshot = std::make_shared<ZELSnapshot>();
    video->snapshot->type = "jpg";
    video->snapshot->width = 30;
    video->snapshot->height = 40;
    return video;
  }

 protected:
  // Changes the stored element of the message at the index, as the core's
  // upload or receipt would fill it.
  template <class F>
  static void EditStored(ZELMessage& msg, int index, F&& edit) {
    msg.getMessagePtr()->GetMsgNode()->Write(
        [&](imcore::pb::Msg& record) { edit(*record.mutable_elems(index)); });
  }
  std::filesystem::path folder_;
};

template <typename T>
std::shared_ptr<T> As(const std::shared_ptr<ZELElem>& elem) {
  return std::dynamic_pointer_cast<T>(elem);
}

std::shared_ptr<ZELSoundElem> SoundOf(std::string data) {
  auto sound = std::make_shared<ZELSoundElem>();
  sound->data = std::move(data);
  return sound;
}

std::shared_ptr<ZELFileElem> FileOf(std::string data) {
  auto file = std::make_shared<ZELFileElem>();
  file->data = std::move(data);
  return file;
}

// A subclass counts as its base kind.
class MyTextElem : public ZELTextElem {};

struct AddCase {
  const char* name;
  std::function<std::vector<std::shared_ptr<ZELElem>>(MessageTest&)> elems;
  std::vector<int> answers;
  int count;
};

class AddElemTable : public MessageTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddElemTable, AnswersAndCount) {
  ZELMessage msg;
  std::vector<int> got;
  for (const auto& elem : GetParam().elems(*this)) got.push_back(msg.addElem(elem));
  EXPECT_EQ(got, GetParam().answers);
  EXPECT_EQ(msg.elemCount(), GetParam().count);
}

std::shared_ptr<ZELElem> ImageWithPath(bool path) {
  auto image = std::make_shared<ZELImageElem>();
  if (path) image->path = "/tmp/p.jpg";
  return image;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AddElemTable,
    ::testing::Values(
        AddCase{"SecondSound", [](MessageTest&) -> std::vector<std::shared_ptr<ZELElem>> {
                  return {SoundOf("a"), SoundOf("b")};
                }, {0, 1}, 1},
        AddCase{"SecondFile", [](MessageTest&) -> std::vector<std::shared_ptr<ZELElem>> {
                  return {FileOf("a"), FileOf("b")};
                }, {0, 1}, 1},
        AddCase{"SoundAndFile", [](MessageTest&) -> std::vector<std::shared_ptr<ZELElem>> {
                  return {SoundOf("a"), FileOf("b")};
                }, {0, 0}, 2},
        AddCase{"ImageWithoutPath", [](MessageTest&) -> std::vector<std::shared_ptr<ZELElem>> {
                  return {ImageWithPath(false), ImageWithPath(true)};
                }, {1, 0}, 1},
        AddCase{"VideoWithoutSnapshotFile",
                [](MessageTest& t) -> std::vector<std::shared_ptr<ZELElem>> {
                  return {t.Video(false)};
                }, {1}, 0},
        AddCase{"VideoWithBothFiles", [](MessageTest& t) -> std::vector<std::shared_ptr<ZELElem>> {
                  return {t.Video(true)};
                }, {0}, 1},
        AddCase{"VideoWithoutSnapshotRecord",
                [](MessageTest& t) -> std::vector<std::shared_ptr<ZELElem>> {
                  auto video = t.Video(true);
                  video->snapshot = nullptr;
                  return {video};
                }, {1}, 0},
        AddCase{"ServerOnlyKindsAndNonElements",
                [](MessageTest&) -> std::vector<std::shared_ptr<ZELElem>> {
                  return {std::make_shared<ZELGroupTipsElem>(),
                          std::make_shared<ZELGroupSystemElem>(),
                          std::make_shared<ZELSNSSystemElem>(),
                          std::make_shared<ZELProfileSystemElem>(), std::make_shared<ZELElem>(),
                          nullptr};
                }, {2, 2, 2, 2, 2, 2}, 0},
        AddCase{"SubclassCountsAsBase", [](MessageTest&) -> std::vector<std::shared_ptr<ZELElem>> {
                  return {std::make_shared<MyTextElem>()};
                }, {0}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageTest, NilTextIsStoredAsEmpty) {
  ZELMessage msg;
  ASSERT_EQ(msg.addElem(std::make_shared<ZELTextElem>()), 0);
  auto text = As<ZELTextElem>(msg.getElem(0));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, std::optional<std::string>(""));
}

TEST_F(MessageTest, SoundSizeIsTheDataLengthNotDataSize) {
  ZELMessage msg;
  auto sound = SoundOf(std::string(1000, 'v'));
  sound->dataSize = 5;
  sound->second = 3;
  ASSERT_EQ(msg.addElem(sound), 0);
  auto back = As<ZELSoundElem>(msg.getElem(0));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->dataSize, 1000);
  EXPECT_EQ(back->second, 3);
  // No uuid yet: the bytes come back.
  EXPECT_EQ(back->data, std::optional<std::string>(std::string(1000, 'v')));

  ZELMessage byPath;
  auto onlyPath = std::make_shared<ZELSoundElem>();
  onlyPath->path = "/tmp/clip.amr";
  onlyPath->dataSize = 77;
  ASSERT_EQ(byPath.addElem(onlyPath), 0);
  auto pathBack = As<ZELSoundElem>(byPath.getElem(0));
  EXPECT_EQ(pathBack->dataSize, 0);
  EXPECT_EQ(pathBack->path, std::optional<std::string>("/tmp/clip.amr"));
  EXPECT_FALSE(pathBack->data);
}

TEST_F(MessageTest, AVoiceClipFromDataLosesItsBytesOnceUploaded) {
  ZELMessage msg;
  ASSERT_EQ(msg.addElem(SoundOf("clip")), 0);
  EditStored(msg, 0, [](auto& e) { e.mutable_sound()->set_uuid("snd-1"); });
  auto back = As<ZELSoundElem>(msg.getElem(0));
  EXPECT_FALSE(back->data);
  EXPECT_EQ(back->uuid, std::optional<std::string>("snd-1"));
}

TEST_F(MessageTest, GetElemOutOfRangeOrUnknownKindIsNil) {
  ZELMessage msg;
  ASSERT_EQ(msg.addElem(std::make_shared<ZELTextElem>()), 0);
  EXPECT_EQ(msg.getElem(-1), nullptr);
  EXPECT_EQ(msg.getElem(msg.elemCount()), nullptr);
  EditStored(msg, 0, [](auto& e) { e.set_type(8); });
  EXPECT_EQ(msg.getElem(0), nullptr);
  // Every call builds new objects.
  EditStored(msg, 0, [](auto& e) { e.set_type(imcore::kElemText); });
  EXPECT_NE(msg.getElem(0), msg.getElem(0));
}

TEST_F(MessageTest, ImageBeforeAndAfterUpload) {
  auto session = Conversation(1, "bob");
  ZELMessage msg;
  msg.getMessagePtr()->GetMsgNode()->SetSession(session);
  auto image = std::make_shared<ZELImageElem>();
  EXPECT_EQ(image->level, 1);
  image->path = "/tmp/pic.jpg";
  image->format = 3;
  ASSERT_EQ(msg.addElem(image), 0);
  auto before = As<ZELImageElem>(msg.getElem(0));
  ASSERT_TRUE(before);
  EXPECT_EQ(before->path, std::optional<std::string>("/tmp/pic.jpg"));
  EXPECT_TRUE(before->imageList.empty());
  EXPECT_EQ(before->level, 1);
  EXPECT_EQ(before->format, 3);
  EXPECT_EQ(before->selfIdentifier, std::optional<std::string>(elemtest::kMe));

  EditStored(msg, 0, [](auto& e) {
    auto* stored = e.mutable_image();
    stored->set_uuid("abc");
    stored->set_source_url("http://h/o");
    stored->set_source_width(1000);
    stored->set_source_height(500);
    stored->set_source_size(9000);
    stored->set_thumb_url("http://h/t");
    stored->set_thumb_width(396);
    stored->set_thumb_height(198);
    stored->set_large_url("http://h/l");
    stored->set_large_size(4000);
    stored->set_task_id(12);
  });
  auto after = As<ZELImageElem>(msg.getElem(0));
  ASSERT_EQ(after->imageList.size(), 3u);
  const std::vector<std::tuple<int64_t, std::string, std::string>> expected = {
      {1, "1_abc", "http://h/o"}, {2, "2_abc", "http://h/t"}, {4, "4_abc", "http://h/l"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(after->imageList[i]->type, std::get<0>(expected[i]));
    EXPECT_EQ(after->imageList[i]->uuid, std::optional<std::string>(std::get<1>(expected[i])));
    EXPECT_EQ(after->imageList[i]->url, std::optional<std::string>(std::get<2>(expected[i])));
  }
  EXPECT_EQ(after->imageList[0]->width, 1000);
  EXPECT_EQ(after->imageList[0]->height, 500);
  EXPECT_EQ(after->imageList[0]->size, 9000);
  EXPECT_EQ(after->imageList[1]->width, 396);
  EXPECT_EQ(after->imageList[2]->size, 4000);
  EXPECT_EQ(after->taskId, 12u);
  // The element read earlier does not change.
  EXPECT_TRUE(before->imageList.empty());
}

TEST_F(MessageTest, SendableKindsReadBackFieldByField) {
  ZELMessage msg;
  auto custom = std::make_shared<ZELCustomElem>();
  custom->data = std::string("\0\1", 2);
  custom->desc = "WhiteBoard";
  auto face = std::make_shared<ZELFaceElem>();
  face->index = 7;
  face->data = "smile";
  auto location = std::make_shared<ZELLocationElem>();
  location->desc = "here";
  location->latitude = 31.5;
  location->longitude = 121.25;
  auto file = FileOf("12345");
  file->filename = "a.txt";
  file->fileSize = 99;
  for (const std::shared_ptr<ZELElem>& elem :
       std::vector<std::shared_ptr<ZELElem>>{custom, face, location, file, Video(true)}) {
    ASSERT_EQ(msg.addElem(elem), 0);
  }
  auto c = As<ZELCustomElem>(msg.getElem(0));
  EXPECT_EQ(c->data, std::optional<std::string>(std::string("\0\1", 2)));
  EXPECT_EQ(c->desc, std::optional<std::string>("WhiteBoard"));
  EXPECT_EQ(c->ext, std::optional<std::string>(""));  // always set on read
  auto f = As<ZELFaceElem>(msg.getElem(1));
  EXPECT_EQ(f->index, 7);
  EXPECT_EQ(f->data, std::optional<std::string>("smile"));
  auto l = As<ZELLocationElem>(msg.getElem(2));
  EXPECT_EQ(l->desc, std::optional<std::string>("here"));
  EXPECT_DOUBLE_EQ(l->latitude, 31.5);
  EXPECT_DOUBLE_EQ(l->longitude, 121.25);
  auto fi = As<ZELFileElem>(msg.getElem(3));
  EXPECT_EQ(fi->fileSize, 5);
  EXPECT_EQ(fi->filename, std::optional<std::string>("a.txt"));
  // The core keeps a file's bytes for its upload and hands them back to
  // no reader; the path is never read back.
  EXPECT_FALSE(fi->data);
  EXPECT_FALSE(fi->path);
  auto v = As<ZELVideoElem>(msg.getElem(4));
  ASSERT_TRUE(v && v->video && v->snapshot);
  EXPECT_EQ(v->videoPath, std::optional<std::string>((folder_ / "v.mp4").string()));
  EXPECT_EQ(v->snapshotPath, std::optional<std::string>((folder_ / "s.jpg").string()));
  EXPECT_EQ(v->video->type, std::optional<std::string>("mp4"));
  EXPECT_EQ(v->video->duration, 9);
  EXPECT_FALSE(v->video->uuid);
  EXPECT_EQ(v->snapshot->width, 30);
  EXPECT_EQ(v->snapshot->height, 40);
  // After upload the paths give way to the identifiers.
  EditStored(msg, 4, [](auto& e) { e.mutable_video()->set_video_uuid("vid"); });
  auto uploaded = As<ZELVideoElem>(msg.getElem(4));
  EXPECT_FALSE(uploaded->videoPath);
  EXPECT_TRUE(uploaded->snapshotPath);
  EXPECT_EQ(uploaded->video->uuid, std::optional<std::string>("vid"));
}

TEST_F(MessageTest, ServerNoticesReadBackFieldByField) {
  ZELMessage msg;
  msg.getMessagePtr()->GetMsgNode()->Write([&](imcore::pb::Msg& record) {
    auto* tips = record.add_elems();
    tips->set_type(imcore::kElemGroupTips);
    auto* t = tips->mutable_group_tips();
    t->set_type(3);
    t->set_op_user("op");
    t->set_group_id("g1");
    t->set_platform("ios");
    t->add_user_list("u1");
    t->add_user_list("u2");
    auto* member = t->add_member_change_list();
    member->set_identifier("u1");
    member->set_shutup_time(60);
    t->mutable_group_info()->set_introduction("intro");
    t->mutable_group_info()->set_owner("boss");
    t->mutable_op_user_info()->set_identifier("op");
    t->add_changed_user_infos()->set_identifier("u2");

    auto* report = record.add_elems();
    report->set_type(imcore::kElemGroupReport);
    auto* r = report->mutable_group_report();
    r->set_type(12);
    r->set_group_id("g2");
    r->set_op_user("inviter");
    r->set_msg_key(77);
    r->set_auth_key(std::string("\x01\x02", 2));
    r->set_msg("join us");
    r->set_user_data("ud");
    r->set_platform("web");
    r->mutable_op_user_info()->set_identifier("inviter");
    r->mutable_op_user_info()->set_nickname("Ann");

    auto* sns = record.add_elems();
    sns->set_type(imcore::kElemFriendChange);
    auto* s = sns->mutable_friend_change();
    s->set_type(2);
    s->set_pendency_report_timestamp(11);
    s->set_recommend_report_timestamp(22);
    s->set_decide_report_timestamp(33);
    auto* who = s->add_users();
    who->set_identifier("f1");
    who->set_nickname("Fay");
    who->set_wording("hi");
    who->set_source("search");
    who->set_remark("pal");

    auto* profile = record.add_elems();
    profile->set_type(imcore::kElemProfileChange);
    profile->mutable_profile_change()->set_type(1);
    profile->mutable_profile_change()->set_from_user("f1");
    profile->mutable_profile_change()->set_nickname("Fay2");
  });

  auto g = As<ZELGroupTipsElem>(msg.getElem(0));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->type, 3);
  EXPECT_EQ(g->group, std::optional<std::string>("g1"));
  EXPECT_EQ(g->opUser, std::optional<std::string>("op"));
  EXPECT_EQ(g->platform, std::optional<std::string>("ios"));
  EXPECT_EQ(g->userList, (std::vector<std::string>{"u1", "u2"}));
  EXPECT_FALSE(g->groupName);
  ASSERT_EQ(g->memberChangeList.size(), 1u);
  EXPECT_EQ(g->memberChangeList[0]->shutupTime, 60u);
  ASSERT_EQ(g->groupChangeList.size(), 2u);
  EXPECT_EQ(g->groupChangeList[0]->type, 2);
  EXPECT_EQ(g->groupChangeList[0]->value, std::optional<std::string>("intro"));
  EXPECT_EQ(g->groupChangeList[1]->type, 5);
  ASSERT_TRUE(g->opUserInfo);
  EXPECT_EQ(g->opUserInfo->identifier, std::optional<std::string>("op"));
  ASSERT_TRUE(g->changedUserInfo);
  EXPECT_EQ(g->changedUserInfo->count("u2"), 1u);
  EXPECT_FALSE(g->changedGroupMemberInfo);

  auto gs = As<ZELGroupSystemElem>(msg.getElem(1));
  ASSERT_TRUE(gs);
  EXPECT_EQ(gs->type, 12);
  EXPECT_EQ(gs->group, std::optional<std::string>("g2"));
  EXPECT_EQ(gs->user, std::optional<std::string>("inviter"));
  EXPECT_EQ(gs->msgKey, 77u);
  EXPECT_EQ(gs->authKey, std::optional<std::string>(std::string("\x01\x02", 2)));
  EXPECT_EQ(gs->msg, std::optional<std::string>("join us"));
  EXPECT_EQ(gs->userData, std::optional<std::string>("ud"));
  EXPECT_EQ(gs->platform, std::optional<std::string>("web"));
  EXPECT_EQ(gs->opUserInfo->nickname, std::optional<std::string>("Ann"));
  EXPECT_FALSE(gs->opUserInfo->remark) << "only four fields of the operator";
  // No live conversation: the owner is the empty identifier.
  EXPECT_EQ(gs->selfIdentifier, std::optional<std::string>(""));

  auto ss = As<ZELSNSSystemElem>(msg.getElem(2));
  ASSERT_TRUE(ss);
  EXPECT_EQ(ss->type, 2);
  EXPECT_EQ(ss->pendencyReportTimestamp, 11u);
  EXPECT_EQ(ss->recommendReportTimestamp, 22u);
  EXPECT_EQ(ss->decideReportTimestamp, 33u);
  ASSERT_EQ(ss->users.size(), 1u);
  EXPECT_EQ(ss->users[0]->identifier, std::optional<std::string>("f1"));
  EXPECT_EQ(ss->users[0]->wording, std::optional<std::string>("hi"));
  EXPECT_EQ(ss->users[0]->source, std::optional<std::string>("search"));
  EXPECT_EQ(ss->users[0]->remark, std::optional<std::string>("pal"));

  auto ps = As<ZELProfileSystemElem>(msg.getElem(3));
  ASSERT_TRUE(ps);
  EXPECT_EQ(ps->type, 1);
  EXPECT_EQ(ps->fromUser, std::optional<std::string>("f1"));
  EXPECT_EQ(ps->nickName, std::optional<std::string>("Fay2"));
}

TEST_F(MessageTest, ANewMessageHasNoConversation) {
  ZELMessage msg;
  EXPECT_EQ(msg.status(), 1);
  EXPECT_TRUE(msg.isSelf());
  EXPECT_EQ(msg.uniqueId(), 0u);
  const imcore::Session session = msg.getMessage().GetSession();
  EXPECT_EQ(session.type(), 0);
  EXPECT_EQ(session.sid(), "(NULL_SID)");
  EXPECT_EQ(session.self_identifier(), "");
  EXPECT_FALSE(msg.isReaded());
  EXPECT_EQ(msg.customData(), "");
  EXPECT_FALSE(msg.setCustomData(std::nullopt));
  EXPECT_EQ(msg.customData(), "");
  // The store step fails, the value stays in the node.
  EXPECT_FALSE(msg.setCustomData(std::string("cd")));
  EXPECT_EQ(msg.customData(), "cd");
  EXPECT_FALSE(msg.setCustomInt(5));
  EXPECT_EQ(msg.customInt(), 5);
  EXPECT_FALSE(msg.remove());
  EXPECT_EQ(msg.status(), 4);
  EXPECT_FALSE(msg.delFromStorage());
  EXPECT_EQ(msg.GetSenderProfile(), nullptr);
  EXPECT_EQ(msg.GetSenderGroupMemberProfile(), nullptr);
}

TEST_F(MessageTest, UniqueIdByConversationType) {
  struct Case {
    int type;
    uint64_t expected;
  };
  for (const Case& c : {Case{1, (200ull << 32) | 0x1234}, Case{2, (9ull << 32) | 0x1234},
                        Case{3, (200ull << 32) | 0x1234}}) {
    ZELMessage msg;
    msg.getMessagePtr()->GetMsgNode()->Write([&](imcore::pb::Msg& record) {
      record.set_rand(0x1234);
      record.set_seq(9);
      record.set_server_time(200);
    });
    msg.getMessagePtr()->GetMsgNode()->SetSession(Conversation(c.type, "x"));
    EXPECT_EQ(msg.uniqueId(), c.expected) << c.type;
  }
}

TEST_F(MessageTest, WrappingSharesTheNode) {
  ZELMessage msg;
  ZELMessage wrapped(msg.getMessage());
  msg.getMessagePtr()->GetMsgNode()->Write([&](imcore::pb::Msg& r) { r.set_status(2); });
  EXPECT_EQ(wrapped.status(), 2);
  EXPECT_EQ(wrapped.msgId(), msg.msgId());
  EXPECT_EQ(wrapped.msgId(), std::to_string(msg.getMessage().rand()));
}

TEST_F(MessageTest, DescriptionListsTheElements) {
  ZELMessage empty;
  const std::string head = empty.description();
  EXPECT_EQ(head.back(), ']');
  EXPECT_NE(head.find("][status:1 sender="), std::string::npos) << head;

  ZELMessage msg;
  auto text = std::make_shared<ZELTextElem>();
  text->text = "hello";
  ASSERT_EQ(msg.addElem(text), 0);
  const std::string line = msg.description();
  const std::string tail = " [ZELTextElem=text:hello]";
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
  EXPECT_EQ(line.substr(0, line.size() - tail.size()).back(), ']');
}

TEST(ElemDescription, FormatsOfTheKinds) {
  ZELSoundElem sound;
  sound.data = std::string("\x01\x02\x03\x04\x05", 5);
  sound.dataSize = 5;
  EXPECT_EQ(sound.description(), "ZELSoundElem=data:<01020304 05> uuid:(null) size:5 second:0");
  ZELImage image;
  image.type = 2;
  image.uuid = "2_x";
  EXPECT_EQ(image.description(), "ZELImage=type:2 size:0 width:0 height:0 uuid:2_x url=(null)");
  ZELGroupSystemElem notice;
  notice.type = 1;
  notice.msgKey = 18446744073709551615ull;
  EXPECT_EQ(notice.description(),
            "ZELGroupSystemElem=type:1 group=(null) user=(null) msg=(null) "
            "msg_key=18446744073709551615 platform=(null)");
  ZELVideoElem video;
  video.snapshot = std::make_shared<ZELSnapshot>();
  EXPECT_EQ(video.description(),
            "ZELVideoElem=videoPath:(null) video:(null) screenshotPath:(null) "
            "screenshot:ZELSnapshot=uuid:(null) type:(null) size:0 width:0 height:0 "
            "snapshot:ZELSnapshot=uuid:(null) type:(null) size:0 width:0 height:0");
  ZELSNSSystemElem sns;
  sns.type = 4;
  sns.users.push_back(std::make_shared<ZELSNSChangeInfo>());
  EXPECT_EQ(sns.description(),
            "ZELSNSSystemElem=type:4 users:(\n    ZELSNSChangeInfo=identifier:(null) "
            "nickname:(null) wording:(null) source:(null) remark=(null)\n)");
}

}  // namespace
