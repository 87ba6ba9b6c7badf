// Byte-exact encodings of the IM protocol's messages, worked out by hand
// from the field tables: tags, wire types, varints, fixed-width values,
// presence of fields set to their defaults, field order.
#include "WireBytes.h"

#include "changed_head.pb.h"
#include "head.pb.h"
#include "im_msg_body.pb.h"
#include "imcore_pb_groupinfo.pb.h"
#include "imcore_pb_sns_friend_profile.pb.h"
#include "imsvc_common.pb.h"
#include "imsvc_im_open_common.pb.h"
#include "imsvc_msg_common.pb.h"
#include "imsvc_msg_subtype_0x22.pb.h"
#include "msg.pb.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using improto_test::hexNorm;
using improto_test::hexOf;

namespace cs = corvane::im::cs;
namespace body = corvane::im::msg;
namespace pub = changed::im::cs;

struct GoldenCase {
  const char* name;
  std::function<std::string()> encode;
  const char* hex;
};

template <class M>
std::string wire(const M& m) {
  return m.SerializeAsString();
}

const GoldenCase kGoldenCases[] = {
    {"RichTextWithOneTextElement",
     [] {
       body::MsgBody b;
       b.mutable_msg_rich_text()->add_rpt_msg_elems()->mutable_msg_text()->set_bytes_text("hi");
       return wire(b);
     },
     "0A 08 12 06 0A 04 0A 02 68 69"},
    {"LocationDoublesAreLittleEndianFixed64",
     [] {
       body::LocationInfo l;
       l.set_double_latitude(39.9);
       l.set_double_longitude(116.4);
       l.set_bytes_desc("A");
       return wire(l);
     },
     "09 9A 99 99 99 99 19 5D 40 11 33 33 33 33 33 F3 43 40 1A 01 41"},
    {"StoredLocationKeepsLongitudeBeforeLatitude",
     [] {
       imcore::pb::Msg_LocationElem l;
       l.set_desc("A");
       l.set_longitude(116.4);
       l.set_latitude(39.9);
       return wire(l);
     },
     "0A 01 41 11 9A 99 99 99 99 19 5D 40 19 33 33 33 33 33 F3 43 40"},
    {"EmptySConnHeadInsideHead",
     [] {
       cs::Head h;
       h.mutable_s_conn_head_9();
       return wire(h);
     },
     "4A 00"},
    {"EmptySConnHeadInsidePublicHead",
     [] {
       pub::Head h;
       h.mutable_msg_sconn_head();
       return wire(h);
     },
     "4A 00"},
    {"NegativeInt32IsTenByteVarint",
     [] {
       imcore::pb::Msg_FaceElem f;
       f.set_index(-1);
       return wire(f);
     },
     "08 FF FF FF FF FF FF FF FF FF 01"},
    {"NegativeInt32OfMarketTransAndActMsg",
     [] {
       body::Elem e;
       e.mutable_msg_market_trans()->set_int32_value(-1);
       e.mutable_msg_act_msg()->set_int32_value_8(-1);
       return wire(e);
     },
     "7A 0B 08 FF FF FF FF FF FF FF FF FF 01 D2 02 0B 40 FF FF FF FF FF FF FF FF FF 01"},
    {"Sint32MinusOneIsOneByte",
     [] {
       body::WalletAioBody w;
       w.set_sint32_value_4(-1);
       return wire(w);
     },
     "20 01"},
    {"AttrSint32ZigZag",
     [] {
       body::Attr a;
       a.set_sint32_value(-2);
       a.set_uint32_value_2(1);
       return wire(a);
     },
     "08 03 10 01"},
    {"PublicInstCtrlWithSdkAppId300",
     [] {
       pub::InstCtrl c;
       c.mutable_msg_from_inst()->set_uint32_sdk_appid(300);
       return wire(c);
     },
     "1A 03 28 AC 02"},
    {"CoreSenderInstance",
     [] {
       cs::InstCtrl c;
       cs::InstInfo* i = c.mutable_sender_instance();
       i->set_instance_id(1023);
       i->set_app_id(1400000001);
       i->set_client_type(3);
       i->set_sdk_app_id(300);
       i->set_app_id_6(1400000001);
       return wire(c);
     },
     "1A 14 08 FF 07 10 81 9C C9 9B 05 18 03 28 AC 02 30 81 9C C9 9B 05"},
    {"SharpRequestHead",
     [] {
       pub::MsgHead h;
       h.mutable_msg_content_head()->set_uint32_msg_type(561);
       pub::RoutineHead* r = h.mutable_msg_routine_head();
       pub::C2CInfo* c2c = r->mutable_msg_c2c_info();
       c2c->set_enum_to_uin_type(pub::UinType_TinyId);
       c2c->set_uint64_to_uin(2002);
       c2c->set_enum_from_uin_type(pub::UinType_TinyId);
       c2c->set_uint64_from_uin(1001);
       r->mutable_msg_inst_ctrl()->mutable_msg_from_inst()->set_uint32_sdk_appid(300);
       return wire(h);
     },
     "0A 03 08 B1 04 12 13 0A 05 1A 03 28 AC 02 12 0A 08 E9 07 10 D2 0F 28 05 30 05"},
    {"OnlineMessageExtraInfo",
     [] {
       cs::MsgExtraInfo x;
       x.set_sender_nick("N");
       x.set_sender_id("u1");
       x.set_message_class(2);
       x.set_store_flag(0);
       return wire(x);
     },
     "10 00 50 02 5A 02 75 31 62 01 4E"},
    {"OrdinaryMessageExtraInfoWithoutProfile",
     [] {
       cs::MsgExtraInfo x;
       x.set_message_class(2);
       x.set_sender_id("u1");
       return wire(x);
     },
     "50 02 5A 02 75 31"},
    {"Fixed32FieldsTakeFourBytes",
     [] {
       cs::HttpConnHead h;
       h.mutable_redirect_msg_22()->set_value_1(0x01020304);
       cs::CSHead c;
       c.set_value_10(1);
       return wire(c) + wire(h);
     },
     "55 01 00 00 00 B2 01 05 0D 04 03 02 01"},
    {"FieldsWrittenInNumberOrder",
     [] {
       cs::CSHead c;
       c.set_value_23(2);
       c.set_value_22(1);
       return wire(c);
     },
     "B0 01 01 B8 01 02"},
    {"TwoByteTags",
     [] {
       body::WalletAioElem w;
       w.set_bytes_data_20("x");
       w.set_uint32_value_16(1);
       body::NotOnlineFile f;
       f.set_uint32_value_50(1);
       return wire(w) + wire(f);
     },
     "80 01 01 A2 01 01 78 90 03 01"},
    {"UnsetEnumWithNonZeroDefaultIsNotWritten",
     [] {
       pub::InstInfo i;
       i.set_uint32_sdk_appid(300);
       return wire(i);
     },
     "28 AC 02"},
    {"EmptyMessagesEncodeToNothing",
     [] {
       return wire(cs::Head()) + wire(cs::InstCond()) + wire(cs::MsgHead()) +
              wire(pub::MsgHead()) + wire(pub::InstCond());
     },
     ""},
    {"EnvelopeOfMessageWithoutElements",
     [] {
       corvane::im::im_service::msg_common::Msg m;
       cs::ContentHead* c = m.mutable_msg_head()->mutable_content_head();
       c->set_message_type(561);
       c->set_sub_type(6);
       m.mutable_msg_body()->mutable_msg_rich_text();
       return wire(m);
     },
     "0A 07 0A 05 08 B1 04 10 06 12 02 0A 00"},
    {"PictureWithTheTwelveSentFieldsEmpty",
     [] {
       body::NotOnlineImage i;
       i.set_bytes_file_path("");
       i.set_uint32_file_size(0);
       i.set_uint32_img_format(0);
       i.set_uint32_pic_height(0);
       i.set_uint32_pic_width(0);
       i.set_bytes_image_id("");
       i.set_str_thumb_url("");
       i.set_uint32_compress_level(0);
       i.set_str_large_url("");
       i.set_str_full_url("");
       i.set_uint32_thumb_size(0);
       i.set_uint32_large_size(0);
       return wire(i);
     },
     "0A 00 10 00 28 00 40 00 48 00 52 00 62 00 68 00 72 00 7A 00 C0 01 00 C8 01 00"},
    {"CustomElementWithEmptyFields",
     [] {
       body::CustomElem c;
       c.set_bytes_desc("");
       c.set_bytes_data("");
       c.set_bytes_ext("");
       c.set_bytes_sound("");
       return wire(c);
     },
     "0A 00 12 00 22 00 2A 00"},
    {"VoiceClip",
     [] {
       body::Ptt p;
       p.set_uint64_sender_tinyid(1001);
       p.set_bytes_file_uuid("u");
       p.set_uint32_file_size(0);
       p.set_uint32_duration(5);
       return wire(p);
     },
     "10 E9 07 1A 01 75 30 00 40 05"},
    {"VideoWithTheNineSentFieldsEmpty",
     [] {
       body::VideoFile v;
       v.set_bytes_video_type("");
       v.set_bytes_video_uuid("");
       v.set_uint32_video_duration(0);
       v.set_uint32_video_size(0);
       v.set_uint32_snapshot_width(0);
       v.set_uint32_snapshot_height(0);
       v.set_bytes_snapshot_uuid("");
       v.set_bytes_snapshot_type("");
       v.set_uint32_snapshot_size(0);
       return wire(v);
     },
     "12 00 1A 00 28 00 30 00 38 00 40 00 4A 00 52 00 58 00"},
    {"OutgoingContentHead",
     [] {
       cs::ContentHead c;
       c.set_message_type(561);
       c.set_sub_type(6);
       c.set_sequence(0x2345);
       c.set_random(7);
       c.set_time(100);
       return wire(c);
     },
     "08 B1 04 10 06 18 C5 46 20 07 30 64"},
    {"OutgoingGroupRoute",
     [] {
       cs::GroupInfo g;
       g.set_group_id("g");
       g.set_enum_from_uin_type(cs::UinType_TinyId);
       g.set_from_uin(1001);
       return wire(g);
     },
     "08 E9 07 18 05 62 01 67"},
    {"OutgoingOneToOneRoute",
     [] {
       cs::C2CInfo c;
       c.set_from_uin(1001);
       c.set_enum_from_uin_type(cs::UinType_TinyId);
       c.set_to_uin(2002);
       c.set_enum_to_uin_type(cs::UinType_TinyId);
       return wire(c);
     },
     "08 E9 07 10 D2 0F 28 05 30 05"},
    {"ElemValueWithoutSnapshotsKeepsEmptyCustomValues",
     [] {
       imcore::pb::ElemValue v;
       v.set_custom_int(0);
       v.set_custom_data("");
       return wire(v);
     },
     "10 00 1A 00"},
    {"StoredTextElement",
     [] {
       imcore::pb::Msg_Elem e;
       e.set_type(1);
       e.mutable_text()->set_text("hi");
       return wire(e);
     },
     "08 01 42 04 0A 02 68 69"},
    {"StoredMessageHighFieldNumbers",
     [] {
       imcore::pb::Msg m;
       m.set_group_name("g");
       m.set_custom_data("d");
       m.set_custom_int(-1);
       return wire(m);
     },
     "A0 01 FF FF FF FF FF FF FF FF FF 01 AA 01 01 64 F2 01 01 67"},
    {"GroupBlobWithEmptyParts",
     [] {
       imcore::pb::GroupCacheInfo g;
       g.mutable_base_info();
       g.mutable_self_info();
       return wire(g);
     },
     "0A 00 12 00"},
    {"GroupBlobCustomItemsAndSelfInfo",
     [] {
       imcore::pb::GroupCacheInfo g;
       imcore::pb::CustomItem* item = g.mutable_base_info()->add_custom_items();
       item->set_key("k");
       item->set_value("v");
       g.mutable_base_info()->set_online_member_num(2);
       g.mutable_self_info()->set_data_39("x");
       return wire(g);
     },
     "0A 0C 90 01 02 C2 02 06 0A 01 6B 12 01 76 12 04 BA 02 01 78"},
    {"ProfileBlob",
     [] {
       imcore::pb::sns::friend_profile::FriendProfile p;
       p.set_identifier("a");
       auto* item = p.add_custom_items();
       item->set_key("k");
       item->set_value("");
       return wire(p);
     },
     "0A 01 61 3A 05 0A 01 6B 12 00"},
    {"CommandResultRecord",
     [] {
       corvane::im::im_service::common::CmdErrorCode e;
       e.set_uint32_code(6001);
       e.set_bytes_msg("e");
       return wire(e);
     },
     "08 F1 2E 12 01 65"},
    {"ConversionUser",
     [] {
       corvane::im::im_service::im_open::common::ZELUserId u;
       u.set_bytes_uidtype("1");
       u.set_uint32_userappid(123);
       u.set_bytes_userid("u");
       u.set_bytes_userappid("123");
       return wire(u);
     },
     "0A 01 31 10 7B 1A 01 75 32 03 31 32 33"},
    {"LogUploadRequest",
     [] {
       corvane::im::im_service::msg_subtype_0x22::MsgBody b;
       b.add_rpt_str_date("20240101");
       b.set_str_tag("im");
       return wire(b);
     },
     "12 08 32 30 32 34 30 31 30 31 1A 02 69 6D"},
    {"FaceWithEmptyDataAndLargestIndex",
     [] {
       body::Face f;
       f.set_uint32_index(0xFFFFFFFF);
       f.set_bytes_face_data("");
       return wire(f);
     },
     "08 FF FF FF FF 0F 5A 00"},
    {"MulticastAccountsInOrder",
     [] {
       cs::MultiCastInfo m;
       m.add_uin_info_2()->set_value_1(1);
       m.add_uin_info_2()->set_value_1(2);
       return wire(m);
     },
     "12 02 08 01 12 02 08 02"},
    {"RepeatedScalarsAreWrittenOnePerTag",
     [] {
       body::FunFace_Turntable t;
       t.add_rpt_uint64_value(1);
       t.add_rpt_uint64_value(2);
       return wire(t);
     },
     "08 01 08 02"},
};

class GoldenEncoding : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenEncoding, MatchesHandWorkedBytes) {
  const GoldenCase& c = GetParam();
  EXPECT_EQ(hexOf(c.encode()), hexNorm(c.hex));
}

INSTANTIATE_TEST_SUITE_P(Improto, GoldenEncoding, ::testing::ValuesIn(kGoldenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
