#include <gtest/gtest.h>

#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/friendship_manager/FriendProfile.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "tests/imkit/imcore/src/msg/MsgTestSupport.h"

namespace imcore::testing {
namespace {

constexpr uint64_t kPeerTinyId = 2002;

class ServerMsgTest : public MsgCoreTest {
 protected:
  ServerMsg Encode(const Msg& msg, bool isOnline = false, uint32_t onlineValue = 0,
                   uint64_t peer = kPeerTinyId, uint32_t msgClass = kMsgClassOrdinary) {
    ServerMsg out;
    builder_.BuildServerPbMsg(*msg.GetMsgNode(), &out, isOnline, onlineValue, peer, msgClass);
    return out;
  }
  static void Add(Msg& msg, int kind, const std::string& text = "") {
    Elem value;
    value.type = kind;
    value.text = text;
    msg.AddElem(value);
  }

  MsgBuilder builder_{kMe};
};

// Worked out field by field from the encoding table: content head (561, 6,
// 0x2345, rand, time 100), routing head (instance 1023, transport app id,
// platform 3, user app id, transport app id; C2C 1001 -> 2002, 5, 5), extra
// information (class 2, "me") and an empty rich text.
TEST_F(ServerMsgTest, AOneToOneMessageEncodesToTheExpectedBytes) {
  auto session = Conversation(kC2CSession, "bob");
  Msg msg = MessageIn(session, 0x12345, 0x23450007, 100);
  EXPECT_EQ(BytesToHexString(Encode(msg).SerializeAsString()),
            "0a430a1008b104100618c546208780949a02306412270a191a1708ff0710e8e88a8002180328819cc99b05"
            "30e8e88a8002120a08e90710d20f28053005220650025a026d6512020a00");
}

TEST_F(ServerMsgTest, AGroupMessageCarriesGroupInformationOnly) {
  auto session = Conversation(kGroupSession, "g1");
  const ServerMsg out = Encode(MessageIn(session, 3, 4, 5), false, 0, 0);
  const auto& routine = out.msg_head().routine_head();
  EXPECT_FALSE(routine.has_c2c_info());
  ASSERT_TRUE(routine.has_group_info());
  EXPECT_EQ(routine.group_info().from_uin(), kMyTinyId);
  EXPECT_EQ(routine.group_info().enum_from_uin_type(), corvane::im::cs::UinType_TinyId);
  EXPECT_EQ(routine.group_info().group_id(), "g1");
  EXPECT_EQ(out.msg_head().content_head().message_type(), kMsgTypeGroup);

  auto c2c = Conversation(kC2CSession, "bob");
  EXPECT_FALSE(Encode(MessageIn(c2c, 3, 4, 5)).msg_head().routine_head().has_group_info());

  auto system = Conversation(kSystemSession, "");
  const ServerMsg sys = Encode(MessageIn(system, 3, 4, 5));
  EXPECT_FALSE(sys.msg_head().content_head().has_message_type());
  EXPECT_FALSE(sys.msg_head().routine_head().has_group_info());
  EXPECT_FALSE(sys.msg_head().routine_head().has_c2c_info());
}

TEST_F(ServerMsgTest, TheOnlineValueTravelsOnlyWhenSwitchedOn) {
  auto session = Conversation(kC2CSession, "bob");
  Msg msg = MessageIn(session, 1, 2, 3);
  const ServerMsg cacheForm = Encode(msg);
  EXPECT_EQ(cacheForm.msg_head().extra_info().message_class(), 2u);
  EXPECT_FALSE(cacheForm.msg_head().extra_info().has_store_flag());
  const ServerMsg online = Encode(msg, true, 0, kPeerTinyId, kMsgClassLike);
  EXPECT_TRUE(online.msg_head().extra_info().has_store_flag());
  EXPECT_EQ(online.msg_head().extra_info().store_flag(), 0u);
  EXPECT_EQ(online.msg_head().extra_info().message_class(), 3u);
}

TEST_F(ServerMsgTest, TheOwnNicknameTravelsOnceTheProfileIsCached) {
  auto session = Conversation(kC2CSession, "bob");
  Msg msg = MessageIn(session, 1, 2, 3);
  EXPECT_FALSE(Encode(msg).msg_head().extra_info().has_sender_nick());
  FriendProfile self;
  self.nickname = "Me Myself";
  user_->SaveSelfProfile(self);
  EXPECT_EQ(Encode(msg).msg_head().extra_info().sender_nick(), "Me Myself");
}

TEST_F(ServerMsgTest, VoiceAndFileTravelOutsideTheElementList) {
  auto session = Conversation(kC2CSession, "bob");
  Msg msg = MessageIn(session, 1, 2, 3);
  Add(msg, kElemText, "one");
  Add(msg, kElemSound);
  Add(msg, kElemText, "two");
  Add(msg, kElemGroupTips);
  msg.GetMsgNode()->Write([&](pb::Msg& record) {
    record.mutable_elems(1)->mutable_sound()->set_uuid("voice-1");
    record.mutable_elems(1)->mutable_sound()->set_data_size(300);
    record.mutable_elems(1)->mutable_sound()->set_second(4);
  });
  const ServerMsg out = Encode(msg);
  const auto& rich = out.msg_body().msg_rich_text();
  ASSERT_EQ(rich.rpt_msg_elems_size(), 2);
  EXPECT_EQ(rich.rpt_msg_elems(0).msg_text().bytes_text(), "one");
  EXPECT_EQ(rich.rpt_msg_elems(1).msg_text().bytes_text(), "two");
  ASSERT_TRUE(rich.has_msg_ptt());
  EXPECT_EQ(rich.msg_ptt().uint64_sender_tinyid(), kMyTinyId);
  EXPECT_EQ(rich.msg_ptt().bytes_file_uuid(), "voice-1");
  EXPECT_EQ(rich.msg_ptt().uint32_file_size(), 300u);
  EXPECT_EQ(rich.msg_ptt().uint32_duration(), 4u);
  EXPECT_FALSE(rich.has_msg_not_online_file());

  Msg withFile = MessageIn(session, 1, 2, 3);
  Elem file;
  file.type = kElemFile;
  file.file_name = "a.pdf";
  file.file_size = 1ull << 33;
  withFile.AddElem(file);
  withFile.GetMsgNode()->Write(
      [](pb::Msg& r) { r.mutable_elems(0)->mutable_file()->set_uuid("file-1"); });
  const ServerMsg fileOut = Encode(withFile);
  const auto& fileRich = fileOut.msg_body().msg_rich_text();
  EXPECT_EQ(fileRich.rpt_msg_elems_size(), 0);
  EXPECT_EQ(fileRich.msg_not_online_file().bytes_file_uuid(), "file-1");
  EXPECT_EQ(fileRich.msg_not_online_file().bytes_file_name(), "a.pdf");
  EXPECT_EQ(fileRich.msg_not_online_file().uint64_file_size(), 1ull << 33);
}

// What goes out comes back: every element kind that travels in the element
// list is read back by the incoming conversion as it was sent.
TEST_F(ServerMsgTest, ElementsComeBackThroughTheIncomingConversion) {
  auto session = Conversation(kC2CSession, "bob");
  Msg msg = MessageIn(session, 1, 2, 3);
  Elem face;
  face.type = kElemFace;
  face.face_index = 3;
  face.face_data = "wink";
  Elem location;
  location.type = kElemLocation;
  location.location_desc = "here";
  location.location_longitude = 116.3;
  location.location_latitude = 39.9;
  Elem custom;
  custom.type = kElemCustom;
  custom.custom_data = std::string("\0x", 2);
  custom.custom_desc = "d";
  custom.custom_ext = "e";
  custom.custom_sound = "s";
  Elem video;
  video.type = kElemVideo;
  video.video_type = "mp4";
  video.video_uuid = "v";
  video.video_duration = 9;
  video.video_size = 1000;
  video.snapshot_width = 64;
  video.snapshot_height = 48;
  video.snapshot_uuid = "s";
  video.snapshot_type = "jpg";
  video.snapshot_size = 77;
  Elem image;
  image.type = kElemImage;
  image.data = "pic.png";
  image.image_level = 1;
  image.image_format = 2;
  for (const Elem& e : {face, location, custom, video, image}) msg.AddElem(e);
  msg.GetMsgNode()->Write([&](pb::Msg& r) {
    pb::Msg_ImageElem* stored = r.mutable_elems(4)->mutable_image();
    stored->set_uuid("img");
    stored->set_source_height(4000);
    stored->set_source_width(3000);
    stored->set_source_url("o");
    stored->set_thumb_url("t");
    stored->set_large_url("l");
    stored->set_source_size(5);
    stored->set_thumb_size(6);
    stored->set_large_size(7);
  });

  const pb::Msg back = builder_.BuildLocalPbMsg(Encode(msg), 0, Users({}));
  ASSERT_EQ(back.elems_size(), 5);
  Msg received(std::make_shared<MsgNode>(back, session));
  for (int i = 0; i < 4; ++i) {
    Elem sent = msg.GetElem(i);
    sent.data.clear();
    sent.video_task_id = 0;
    EXPECT_EQ(received.GetElem(i), sent) << "element " << i;
  }
  const Elem picture = received.GetElem(4);
  EXPECT_EQ(picture.data, "pic.png");
  EXPECT_EQ(picture.image_uuid, "img");
  EXPECT_EQ(picture.image_level, 1);
  EXPECT_EQ(picture.image_format, 2);
  EXPECT_EQ(picture.image_orig_url, "o");
  EXPECT_EQ(picture.image_thumb_url, "t");
  EXPECT_EQ(picture.image_large_url, "l");
  EXPECT_EQ(picture.image_orig_size, 5u);
  EXPECT_EQ(picture.image_thumb_size, 6u);
  EXPECT_EQ(picture.image_large_size, 7u);
  EXPECT_EQ(picture.image_thumb_height, 264u);
  EXPECT_EQ(picture.image_large_width, 720u);
}

TEST_F(ServerMsgTest, NothingIsWrittenWithoutIdentifierOrConversation) {
  auto session = Conversation(kC2CSession, "bob");
  Msg msg = MessageIn(session, 1, 2, 3);
  ServerMsg out;
  MsgBuilder("").BuildServerPbMsg(*msg.GetMsgNode(), &out, false, 0, 1, kMsgClassOrdinary);
  EXPECT_EQ(out.ByteSizeLong(), 0u);
  Msg orphan = Msg::CreateMsg();
  builder_.BuildServerPbMsg(*orphan.GetMsgNode(), &out, false, 0, 1, kMsgClassOrdinary);
  EXPECT_EQ(out.ByteSizeLong(), 0u);
}

}  // namespace
}  // namespace imcore::testing
