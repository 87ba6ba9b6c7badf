/*
 * Checks how an Elem value is stored in a message record and read back, and how the helper
 * functions scale picture sizes. Tests for content a client can send put a value in with AddElem,
 * then compare what GetElem returns or look at a snapshot of the stored record. AddElem reduces
 * tips and notices to their kind, so the tests for received ones write the record directly through
 * the message node before reading it with GetElem. Comparing whole values makes a lost or an extra
 * field fail.
 */
#include "imkit/imcore/src/msg/Elem.h"

#include <gtest/gtest.h>

#include "imkit/imcore/src/msg/Msg.h"
#include "tests/imkit/imcore/src/msg/MsgTestSupport.h"

namespace imcore::testing {
namespace {

struct DimensionCase {
  // Height comes before width, in the same order as the arguments of the helper functions.
  uint32_t h, w;
  uint32_t thumbH, thumbW, largeH, largeW;
};

class ImageDimensionTest : public ::testing::TestWithParam<DimensionCase> {};

// The caps are 198 for the thumbnail and 720 for the large picture. For 4000 x 3000 the shorter
// side 3000 becomes 198 and the longer 4000 * 198 / 3000 = 264; for the large size it is 720 and
// 4000 * 720 / 3000 = 960.
TEST_P(ImageDimensionTest, CapsTheShorterSideAndScalesTheLonger) {
  const DimensionCase& c = GetParam();
  EXPECT_EQ(ImageThumbHeight(c.h, c.w), c.thumbH);
  EXPECT_EQ(ImageThumbWidth(c.h, c.w), c.thumbW);
  EXPECT_EQ(ImageLargeHeight(c.h, c.w), c.largeH);
  EXPECT_EQ(ImageLargeWidth(c.h, c.w), c.largeW);
}

// The second case swaps the sides. A side of 199 is just over the thumbnail cap: 1000 * 198 / 199
// = 994.97 is stored as 995, not cut to 994, while the large size keeps 1000 x 199 because 199 is
// below 720. Pictures under a cap are not enlarged. A zero on either side gives zero for all four
// results, so nothing is divided by it.
INSTANTIATE_TEST_SUITE_P(Cases, ImageDimensionTest,
                         ::testing::Values(DimensionCase{4000, 3000, 264, 198, 960, 720},
                                           DimensionCase{3000, 4000, 198, 264, 720, 960},
                                           DimensionCase{199, 199, 198, 198, 199, 199},
                                           DimensionCase{100, 150, 100, 150, 100, 150},
                                           DimensionCase{1000, 199, 995, 198, 1000, 199},
                                           DimensionCase{0, 3000, 0, 0, 0, 0},
                                           DimensionCase{3000, 0, 0, 0, 0, 0}));

class ElemValueTest : public MsgCoreTest {};

// Sets fields of two different kinds on every value, so whichever kind is tried there is content
// to drop. The element itself is still added, which keeps the element count in step with the
// calls.
TEST_F(ElemValueTest, ServerOnlyKindsKeepOnlyTheirKind) {
  for (int kind : {kElemGroupTips, kElemGroupReport, kElemFriendChange, kElemProfileChange}) {
    Msg msg = Msg::CreateMsg();
    Elem value;
    value.type = kind;
    value.tips_op_user = "someone";
    value.group_report_msg = "text";
    msg.AddElem(value);
    ASSERT_EQ(msg.elem_count(), 1);
    // Copied, so that it does not depend on how long the snapshot lives.
    const pb::Msg_Elem stored = msg.GetMsgNode()->Snapshot().elems(0);
    EXPECT_EQ(stored.type(), kind);
    EXPECT_FALSE(stored.has_group_tips());
    EXPECT_FALSE(stored.has_group_report());
    // One byte for the tag and one for the kind, so a further stored field would make it longer.
    EXPECT_EQ(stored.ByteSizeLong(), 2u) << "only the kind is stored";
    EXPECT_EQ(Logged("msg type:" + std::to_string(kind) + " cannot send from client"), 1u);
  }
}

// Stored like a server-only kind, the type alone in 2 bytes, but without the log line. The text is
// dropped although it is set.
TEST_F(ElemValueTest, UnknownKindsKeepOnlyTheirKindSilently) {
  Msg msg = Msg::CreateMsg();
  Elem value;
  value.type = 3;
  value.text = "ignored";
  msg.AddElem(value);
  EXPECT_EQ(msg.GetMsgNode()->Snapshot().elems(0).ByteSizeLong(), 2u);
  EXPECT_EQ(Logged("cannot send from client"), 0u);
}

// Fills fields that belong to the kind and leaves the rest at their defaults. The round trip
// compares the whole value, so a field set for the wrong kind would not come back and the
// comparison would fail.
Elem Sample(int kind) {
  Elem v;
  v.type = kind;
  switch (kind) {
    case kElemText:
      // The explicit length keeps the bytes after the zero; built from the literal alone the
      // string would end at "a". The sound and custom data below do the same, so code that treats
      // them as C strings is caught.
      v.text = std::string("a\0b", 3);
      break;
    case kElemImage:
      v.data = "/pics/cat.jpg";
      v.image_level = 2;
      v.image_format = 3;
      break;
    case kElemSound:
      v.sound_data_size = 4096;
      v.sound_second = 7;
      v.sound_path = "/voice.amr";
      v.data = std::string("\x01\x00\x02", 3);
      break;
    case kElemCustom:
      v.custom_data = std::string("\0\xff", 2);
      v.custom_desc = "desc";
      v.custom_ext = "ext";
      v.custom_sound = "ding";
      break;
    case kElemFace:
      v.face_index = 12;
      v.face_data = "smile";
      break;
    case kElemLocation:
      v.location_desc = "Beihai";
      v.location_longitude = 116.3;
      v.location_latitude = 39.9;
      break;
    case kElemVideo:
      v.data = "raw";
      v.video_task_id = 4;
      v.snapshot_height = 480;
      v.snapshot_width = 640;
      v.snapshot_type = "jpg";
      v.snapshot_uuid = "snap-1";
      v.snapshot_path = "/snap.jpg";
      v.snapshot_size = 1234;
      v.video_type = "mp4";
      v.video_duration = 30;
      v.video_uuid = "video-1";
      v.video_path = "/video.mp4";
      v.video_size = 99999;
      break;
    default:
      break;
  }
  return v;
}

class ElemRoundTripTest : public MsgCoreTest, public ::testing::WithParamInterface<int> {};

// The comparison covers the whole Elem, including the fields that must stay at their defaults.
TEST_P(ElemRoundTripTest, AValueComesBackAsItWasAdded) {
  Msg msg = Msg::CreateMsg();
  const Elem value = Sample(GetParam());
  msg.AddElem(value);
  EXPECT_EQ(msg.GetElem(0), value);
}

// The file kind is absent because its data does not come back; it has its own test below.
INSTANTIATE_TEST_SUITE_P(Kinds, ElemRoundTripTest,
                         ::testing::Values(kElemText, kElemImage, kElemSound, kElemCustom,
                                           kElemFace, kElemLocation, kElemVideo));

// The bytes given in data land in the element's path, and reading leaves data empty. A caller that
// wants them has to look at the record.
TEST_F(ElemValueTest, AFileElementGivesBackNoBytes) {
  Msg msg = Msg::CreateMsg();
  Elem value;
  value.type = kElemFile;
  value.file_size = 5;
  value.file_name = "notes.txt";
  value.file_path = "/notes.txt";
  value.data = "hello";
  msg.AddElem(value);
  EXPECT_EQ(msg.GetMsgNode()->Snapshot().elems(0).path(), "hello");
  Elem back = msg.GetElem(0);
  EXPECT_EQ(back.data, "");
  // With data cleared the rest must be equal, so the kind, size, name and path of the file do
  // survive.
  value.data.clear();
  EXPECT_EQ(back, value);
}

// With one element 0 is the sole valid index. One past the end and a negative index both give a
// default value, so a caller cannot tell this from an element that carries nothing.
TEST_F(ElemValueTest, AnIndexOutOfRangeGivesAnEmptyValue) {
  Msg msg = Msg::CreateMsg();
  msg.AddElem(Sample(kElemText));
  EXPECT_EQ(msg.GetElem(1), Elem());
  EXPECT_EQ(msg.GetElem(-1), Elem());
}

// Plays the part of an upload: the picture is added first, then its results are written into the
// stored element. What the record calls source is called orig in the value. Each size has its own
// number, so mixed-up fields are noticed.
TEST_F(ElemValueTest, UploadResultsOfAPictureAreRead) {
  Msg msg = Msg::CreateMsg();
  msg.AddElem(Sample(kElemImage));
  msg.GetMsgNode()->Write([&](pb::Msg& r) {
    pb::Msg_ImageElem* image = r.mutable_elems(0)->mutable_image();
    image->set_uuid("img-1");
    image->set_source_height(4000);
    image->set_source_width(3000);
    image->set_source_size(100);
    image->set_thumb_height(264);
    image->set_thumb_width(198);
    image->set_thumb_size(10);
    image->set_large_height(960);
    image->set_large_width(720);
    image->set_large_size(50);
    image->set_source_url("o");
    image->set_thumb_url("t");
    image->set_large_url("l");
    image->set_task_id(8);
  });
  const Elem back = msg.GetElem(0);
  EXPECT_EQ(back.image_uuid, "img-1");
  EXPECT_EQ(back.image_orig_height, 4000u);
  EXPECT_EQ(back.image_orig_width, 3000u);
  EXPECT_EQ(back.image_orig_size, 100u);
  EXPECT_EQ(back.image_thumb_height, 264u);
  EXPECT_EQ(back.image_thumb_width, 198u);
  EXPECT_EQ(back.image_thumb_size, 10u);
  EXPECT_EQ(back.image_large_height, 960u);
  EXPECT_EQ(back.image_large_width, 720u);
  EXPECT_EQ(back.image_large_size, 50u);
  EXPECT_EQ(back.image_orig_url, "o");
  EXPECT_EQ(back.image_thumb_url, "t");
  EXPECT_EQ(back.image_large_url, "l");
  EXPECT_EQ(back.image_task_id, 8u);
}

TEST_F(ElemValueTest, GroupTipsBecomeAValueWithOrderedChangesAndTheServerTime) {
  Msg msg = Msg::CreateMsg();
  // The time belongs to the message, not to the tips element; it comes back as tips_time.
  msg.GetMsgNode()->Write([&](pb::Msg& r) { r.set_server_time(777); });
  msg.GetMsgNode()->Write([&](pb::Msg& r) {
    pb::Msg_Elem* elem = r.add_elems();
    elem->set_type(kElemGroupTips);
    pb::Msg_GroupTipsElem* tips = elem->mutable_group_tips();
    tips->set_type(3);
    tips->set_op_user("admin");
    tips->set_group_id("g1");
    tips->set_group_name("Class");
    tips->set_platform("iOS");
    tips->add_user_list("u1");
    tips->add_user_list("u2");
    auto* info = tips->mutable_group_info();
    // Set in the order owner, name, face, but expected below as 1, 4 and 5: the change list
    // follows the type numbers and not the order of setting. Fields left unset make no entry.
    info->set_owner("boss");
    info->set_group_name("New name");
    info->set_face_url("f");
    auto* member = tips->add_member_change_list();
    member->set_identifier("u1");
    member->set_shutup_time(60);
    tips->mutable_op_user_info()->set_identifier("admin");
    tips->mutable_op_user_info()->set_nickname("Admin");
    tips->mutable_op_group_member_info()->set_identifier("admin");
    tips->mutable_op_group_member_info()->set_role(400);
    // Two entries for the same user. The value keeps them in a map by identifier, so the later one
    // replaces the first and a single entry with "second" is left.
    for (const char* nick : {"first", "second"}) {
      auto* changed = tips->add_changed_user_infos();
      changed->set_identifier("u1");
      changed->set_nickname(nick);
    }
    auto* changedMember = tips->add_changed_group_member_infos();
    changedMember->set_identifier("u2");
    changedMember->set_name_card("card");
  });

  const Elem v = msg.GetElem(0);
  EXPECT_EQ(v.type, kElemGroupTips);
  EXPECT_EQ(v.tips_type, 3);
  EXPECT_EQ(v.tips_op_user, "admin");
  EXPECT_EQ(v.tips_group_id, "g1");
  EXPECT_EQ(v.tips_group_name, "Class");
  EXPECT_EQ(v.tips_platform, "iOS");
  EXPECT_EQ(v.tips_time, 777u);
  EXPECT_EQ(v.tips_user_list, (std::vector<std::string>{"u1", "u2"}));
  EXPECT_EQ(v.tips_group_change_list,
            (std::vector<GroupTipsElem_GroupInfo>{{1, "New name"}, {4, "f"}, {5, "boss"}}));
  EXPECT_EQ(v.tips_member_change_list, (std::vector<GroupTipsElem_MemberInfo>{{"u1", 60}}));
  EXPECT_EQ(v.tips_op_user_info.nickname, "Admin");
  EXPECT_EQ(v.tips_op_member_info.role, 400);
  ASSERT_EQ(v.tips_changed_user_info.size(), 1u);
  EXPECT_EQ(v.tips_changed_user_info.at("u1").nickname, "second");
  EXPECT_EQ(v.tips_changed_member_info.at("u2").nameCard, "card");
}

// Puts three notices into one record, so the indexes 0, 1 and 2 also show that each is converted
// by its own kind.
TEST_F(ElemValueTest, NoticesBecomeValues) {
  Msg msg = Msg::CreateMsg();
  msg.GetMsgNode()->Write([&](pb::Msg& record) {
    pb::Msg_Elem* report = record.add_elems();
    report->set_type(kElemGroupReport);
    auto* r = report->mutable_group_report();
    r->set_type(4);
    r->set_group_id("g");
    r->set_group_name("n");
    r->set_op_user("op");
    r->set_msg_key(99);
    // Holds a zero byte, so the key has to be copied by length; cut at the zero it would be empty.
    r->set_auth_key(std::string("\0k", 2));
    r->set_msg("bye");
    r->set_user_data("ud");
    r->set_platform("Android");
    r->mutable_op_user_info()->set_face_url("face");
    r->mutable_op_group_member_info()->set_name_card("nc");
    pb::Msg_Elem* sns = record.add_elems();
    sns->set_type(kElemFriendChange);
    auto* change = sns->mutable_friend_change();
    change->set_type(3);
    change->set_pendency_report_timestamp(11);
    change->set_recommend_report_timestamp(12);
    change->set_decide_report_timestamp(13);
    auto* user = change->add_users();
    user->set_identifier("x");
    user->set_wording("hi");
    user->set_source("search");
    pb::Msg_Elem* profile = record.add_elems();
    profile->set_type(kElemProfileChange);
    profile->mutable_profile_change()->set_type(1);
    profile->mutable_profile_change()->set_from_user("x");
    profile->mutable_profile_change()->set_nickname("X");
  });

  const Elem a = msg.GetElem(0);
  EXPECT_EQ(a.group_report_type, 4);
  EXPECT_EQ(a.group_report_group_id, "g");
  EXPECT_EQ(a.group_report_group_name, "n");
  EXPECT_EQ(a.group_report_op_user, "op");
  EXPECT_EQ(a.group_report_msg_key, 99u);
  EXPECT_EQ(a.group_report_auth_key, std::string("\0k", 2));
  EXPECT_EQ(a.group_report_msg, "bye");
  EXPECT_EQ(a.group_report_user_data, "ud");
  EXPECT_EQ(a.group_report_platform, "Android");
  EXPECT_EQ(a.group_report_op_user_info.faceURL, "face");
  EXPECT_EQ(a.group_report_op_member_info.nameCard, "nc");
  const Elem b = msg.GetElem(1);
  EXPECT_EQ(b.sns_type, 3);
  EXPECT_EQ(b.sns_pendency_report_timestamp, 11u);
  EXPECT_EQ(b.sns_recommend_report_timestamp, 12u);
  EXPECT_EQ(b.sns_decide_report_timestamp, 13u);
  // Compares the complete entry: the fields the notice did not set must come back as empty
  // strings.
  EXPECT_EQ(b.sns_users, (std::vector<SNSChangeInfo>{{"x", "", "hi", "search", "", ""}}));
  const Elem c = msg.GetElem(2);
  EXPECT_EQ(c.profile_change_type, 1);
  EXPECT_EQ(c.profile_change_from_user, "x");
  EXPECT_EQ(c.profile_change_nickname, "X");
}

}  // namespace
}  // namespace imcore::testing
