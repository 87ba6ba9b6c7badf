// How the IM protocol's messages read their input: enum values outside
// their enum, unknown fields and extension numbers, packed repeated input,
// nesting limits, truncation, defaults, merging of repeated occurrences.
//
// The runtime keeps unknown fields and out-of-range enum values as unknown
// data and writes them back; nothing relies on dropping them. What matters,
// and what is tested, is that they are not readable: the field's presence
// is false and it reads its default.
#include "WireBytes.h"

#include "changed_head.pb.h"
#include "head.pb.h"
#include "im_msg_body.pb.h"
#include "imcore_pb_groupinfo.pb.h"
#include "imsvc_im_open_common.pb.h"
#include "imsvc_msg_common.pb.h"
#include "imsvc_msg_subtype_0x14.pb.h"
#include "imsvc_msg_subtype_0x20.pb.h"
#include "imsvc_msg_subtype_0x22.pb.h"
#include "imsvc_msg_subtype_0x37.pb.h"
#include "msg.pb.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using improto_test::bytesFromHex;
using improto_test::hexNorm;
using improto_test::hexOf;

namespace cs = corvane::im::cs;
namespace body = corvane::im::msg;
namespace pub = changed::im::cs;

template <class M>
M parsed(std::string_view hex) {
  M m;
  EXPECT_TRUE(m.ParseFromString(bytesFromHex(hex))) << hex;
  return m;
}

struct EnumCase {
  const char* name;
  const char* hex;
  // Parses the input and gives (presence, value) of the enum field.
  std::function<std::pair<bool, int>(const std::string&)> read;
  bool present;
  int value;
};

template <class M, class Has, class Get>
std::function<std::pair<bool, int>(const std::string&)> enumReader(Has has, Get get) {
  return [has, get](const std::string& bytes) {
    M m;
    EXPECT_TRUE(m.ParseFromString(bytes));
    return std::make_pair((m.*has)(), static_cast<int>((m.*get)()));
  };
}

const EnumCase kEnumCases[] = {
    {"ServiceHeadServerType0", "08 00",
     enumReader<cs::ServiceHead>(&cs::ServiceHead::has_enum_source_svr_type,
                                 &cs::ServiceHead::enum_source_svr_type),
     false, 1},
    {"ServiceHeadServerType6", "08 06",
     enumReader<cs::ServiceHead>(&cs::ServiceHead::has_enum_source_svr_type,
                                 &cs::ServiceHead::enum_source_svr_type),
     false, 1},
    {"ServiceHeadServerType5", "08 05",
     enumReader<cs::ServiceHead>(&cs::ServiceHead::has_enum_source_svr_type,
                                 &cs::ServiceHead::enum_source_svr_type),
     true, 5},
    {"InstInfoDeviceType0", "50 00",
     enumReader<cs::InstInfo>(&cs::InstInfo::has_enum_device_type, &cs::InstInfo::enum_device_type),
     false, 1},
    {"InstInfoDeviceType4", "50 04",
     enumReader<cs::InstInfo>(&cs::InstInfo::has_enum_device_type, &cs::InstInfo::enum_device_type),
     false, 1},
    {"InstInfoKeepsEarlierValidValue", "50 03 50 04",
     enumReader<cs::InstInfo>(&cs::InstInfo::has_enum_device_type, &cs::InstInfo::enum_device_type),
     true, 3},
    {"PublicInstInfoDeviceType4", "50 04",
     enumReader<pub::InstInfo>(&pub::InstInfo::has_enum_device_type,
                               &pub::InstInfo::enum_device_type),
     false, 1},
    {"C2CInfoUinType7", "28 07",
     enumReader<cs::C2CInfo>(&cs::C2CInfo::has_enum_from_uin_type, &cs::C2CInfo::enum_from_uin_type),
     false, 1},
    {"C2CInfoUinType6", "28 06",
     enumReader<cs::C2CInfo>(&cs::C2CInfo::has_enum_from_uin_type, &cs::C2CInfo::enum_from_uin_type),
     true, 6},
    {"PublicC2CInfoUinType0", "28 00",
     enumReader<pub::C2CInfo>(&pub::C2CInfo::has_enum_from_uin_type,
                              &pub::C2CInfo::enum_from_uin_type),
     false, 1},
    {"PublicC2CInfoDomain2", "58 02",
     enumReader<pub::C2CInfo>(&pub::C2CInfo::has_enum_to_domain, &pub::C2CInfo::enum_to_domain),
     false, 1},
    {"PublicC2SInfoServerType6", "10 06",
     enumReader<pub::C2SInfo>(&pub::C2SInfo::has_enum_dest_svr_type,
                              &pub::C2SInfo::enum_dest_svr_type),
     false, 1},
    {"PublicAnyConnNodeType3", "18 03",
     enumReader<pub::AnyConnC2CInfo>(&pub::AnyConnC2CInfo::has_enum_from_node_type,
                                     &pub::AnyConnC2CInfo::enum_from_node_type),
     true, 3},
    {"AnyConnNodeType4", "20 04",
     enumReader<cs::AnyConnC2CInfo>(&cs::AnyConnC2CInfo::has_enum_to_node_type,
                                    &cs::AnyConnC2CInfo::enum_to_node_type),
     false, 1},
    {"UinInfoUinType7", "10 07",
     enumReader<cs::UinInfo>(&cs::UinInfo::has_enum_uin_type, &cs::UinInfo::enum_uin_type), false,
     1},
    {"CustomElemTypeAbsent", "",
     enumReader<body::CustomElem>(&body::CustomElem::has_enum_type, &body::CustomElem::enum_type),
     false, 1},
    {"CustomElemType2", "18 02",
     enumReader<body::CustomElem>(&body::CustomElem::has_enum_type, &body::CustomElem::enum_type),
     true, 2},
    {"CustomElemType7", "18 07",
     enumReader<body::CustomElem>(&body::CustomElem::has_enum_type, &body::CustomElem::enum_type),
     false, 1},
};

class EnumParse : public ::testing::TestWithParam<EnumCase> {};

TEST_P(EnumParse, OutOfRangeValueReadsAsDefault) {
  const EnumCase& c = GetParam();
  const auto [present, value] = c.read(bytesFromHex(c.hex));
  EXPECT_EQ(present, c.present);
  EXPECT_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(Improto, EnumParse, ::testing::ValuesIn(kEnumCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EnumParse, OutOfRangeValueLeavesTheRestOfTheElementRead) {
  auto c = parsed<body::CustomElem>("0A 01 41 18 07 22 01 42");
  EXPECT_EQ(c.bytes_desc(), "A");
  EXPECT_EQ(c.bytes_ext(), "B");
  EXPECT_FALSE(c.has_enum_type());
}

TEST(EnumParse, ClearPutsEnumBackToOne) {
  cs::InstInfo i;
  i.set_enum_device_type(cs::DeviceType_Value3);
  i.Clear();
  EXPECT_FALSE(i.has_enum_device_type());
  EXPECT_EQ(i.enum_device_type(), cs::DeviceType_Value1);
  cs::ServiceHead s;
  s.set_enum_source_svr_type(cs::ServerType_Value4);
  s.Clear();
  EXPECT_EQ(s.enum_source_svr_type(), cs::ServerType_Value1);
}

TEST(UnknownFields, AreSkippedAndTheFieldsAroundThemRead) {
  // CSHead: field 23 = 5, unknown field 25 = 9, field 24 = 7.
  auto c = parsed<cs::CSHead>("B8 01 05 C8 01 09 C0 01 07");
  EXPECT_EQ(c.value_23(), 5u);
  EXPECT_EQ(c.value_24(), 7u);
}

TEST(UnknownFields, KnownNumberWithAnotherWireTypeIsNotRead) {
  // CSHead field 10 is fixed32; here it comes as a varint.
  auto c = parsed<cs::CSHead>("50 01 58 02");
  EXPECT_FALSE(c.has_value_10());
  EXPECT_EQ(c.value_11(), 2u);
}

TEST(UnknownFields, NumbersOutsideTheSchemaAreNotRead) {
  // Elem field 51, RichText field 7, SelfInfo field 1, GroupBaseInfo field 20.
  auto e = parsed<body::Elem>("9A 03 01 78 0A 02 0A 00");
  EXPECT_TRUE(e.has_msg_text());
  auto r = parsed<body::RichText>("3A 00 12 00");
  EXPECT_EQ(r.rpt_msg_elems_size(), 1);
  auto s = parsed<imcore::pb::SelfInfo>("08 05 10 07");
  EXPECT_EQ(s.join_time(), 7u);
  auto g = parsed<imcore::pb::GroupBaseInfo>("A0 01 09 0A 01 67");
  EXPECT_EQ(g.group_id(), "g");
  auto f = parsed<corvane::im::im_service::im_open::common::FriendInfo>("08 01 28 09");
  EXPECT_EQ(f.uint32_value(), 9u);
}

TEST(UnknownFields, MessagesWithoutFieldsSkipEverything) {
  for (const char* hex : {"08 01 12 00 1D 01 02 03 04", "", "0A 03 08 B1 04"}) {
    cs::InstCond cond;
    ASSERT_TRUE(cond.ParseFromString(bytesFromHex(hex))) << hex;
    cs::SConnHead sconn;
    ASSERT_TRUE(sconn.ParseFromString(bytesFromHex(hex))) << hex;
    pub::InstCond pubCond;
    ASSERT_TRUE(pubCond.ParseFromString(bytesFromHex(hex))) << hex;
  }
  EXPECT_EQ(cs::InstCond().SerializeAsString(), "");
}

TEST(UnknownFields, EmptyWalletBodyParsesIntoNothingPresent) {
  auto e = parsed<body::Elem>("C2 01 02 0A 00");
  ASSERT_TRUE(e.has_msg_wallet_msg());
  ASSERT_TRUE(e.msg_wallet_msg().has_msg_wallet_aio_body());
  EXPECT_EQ(e.msg_wallet_msg().msg_wallet_aio_body().ByteSizeLong(), 0u);
  auto w = parsed<body::WalletAioBody>("12 02 08 01 1A 02 08 02");
  EXPECT_EQ(w.msg_wallet_aio_elem_2().uint32_value_1(), 1u);
  EXPECT_EQ(w.msg_wallet_aio_elem_3().uint32_value_1(), 2u);
}

TEST(ExtensionRange, FieldsInTheRangeAreSkippedAndInitialisationHolds) {
  // Varint field 1500, length-delimited field 1500, field 2000, field 999.
  for (const char* hex : {"E0 5D 01 08 07", "E2 5D 01 78 08 07", "80 7D 01 08 07", "B8 3E 01 08 07"}) {
    cs::Head h;
    ASSERT_TRUE(h.ParseFromString(bytesFromHex(hex))) << hex;
    EXPECT_TRUE(h.IsInitialized());
    EXPECT_EQ(h.value_1(), 7u) << hex;
    cs::ServiceHead s;
    ASSERT_TRUE(s.ParseFromString(bytesFromHex(hex))) << hex;
    EXPECT_TRUE(s.IsInitialized());
    EXPECT_FALSE(s.has_enum_source_svr_type());
    pub::Head p;
    ASSERT_TRUE(p.ParseFromString(bytesFromHex(hex))) << hex;
    EXPECT_EQ(p.uint32_value_1(), 7u) << hex;
  }
}

TEST(ExtensionRange, InnerMsgWithHeadIsInitialised) {
  corvane::im::im_service::msg_common::InnerMsg inner;
  ASSERT_TRUE(inner.ParseFromString(bytesFromHex("0A 05 5A 03 E0 5D 01")));
  EXPECT_TRUE(inner.IsInitialized());
  EXPECT_TRUE(inner.msg_head().has_service_head_11());
}

TEST(PackedInput, RepeatedScalarsAcceptThePackedForm) {
  auto req = parsed<corvane::im::im_service::msg_subtype_0x22::MsgBody>("0A 02 05 06");
  ASSERT_EQ(req.rpt_uint64_value_size(), 2);
  EXPECT_EQ(req.rpt_uint64_value(0), 5u);
  EXPECT_EQ(req.rpt_uint64_value(1), 6u);
  auto unpacked = parsed<corvane::im::im_service::msg_subtype_0x22::MsgBody>("08 05 08 06");
  EXPECT_EQ(unpacked.SerializeAsString(), req.SerializeAsString());

  auto tips = parsed<corvane::im::im_service::msg_subtype_0x14::MsgBody>("1A 03 E9 07 02");
  ASSERT_EQ(tips.rpt_uint64_member_tinyid_size(), 2);
  EXPECT_EQ(tips.rpt_uint64_member_tinyid(0), 1001u);

  auto friends = parsed<corvane::im::im_service::msg_subtype_0x20::FriendAddItem>("0A 02 03 04");
  EXPECT_EQ(friends.rpt_uint64_tinyid_size(), 2);

  auto pc = parsed<body::PcSupportDef>("2A 02 01 02 30 03");
  EXPECT_EQ(pc.rpt_uint32_value_5_size(), 2);
  EXPECT_EQ(pc.rpt_uint32_value_6_size(), 1);
}

TEST(PackedInput, IsWrittenBackOneElementPerTag) {
  auto t = parsed<body::FunFace_Turntable>("0A 02 01 02");
  EXPECT_EQ(hexOf(t.SerializeAsString()), hexNorm("08 01 08 02"));
}

// Below `cur`, `levels` SourceMsg deep (Elem -> SourceMsg -> Elem ...), a
// text at the bottom.
void nestSourceMsgs(body::Elem* cur, int levels) {
  for (int i = 0; i < levels; ++i) {
    cur = cur->mutable_msg_source_msg()->add_rpt_msg_elems();
  }
  cur->mutable_msg_text()->set_bytes_text("deep");
}

std::string nestedSourceMsgs(int levels) {
  body::Elem top;
  nestSourceMsgs(&top, levels);
  return top.SerializeAsString();
}

TEST(Nesting, TenLevelsOfSourceMsgParse) {
  body::Elem e;
  ASSERT_TRUE(e.ParseFromString(nestedSourceMsgs(10)));
  const body::Elem* cur = &e;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(cur->msg_source_msg().rpt_msg_elems_size(), 1);
    cur = &cur->msg_source_msg().rpt_msg_elems(0);
  }
  EXPECT_EQ(cur->msg_text().bytes_text(), "deep");
}

TEST(Nesting, BeyondTheRecursionLimitFails) {
  // Each level is two messages deep (Elem and SourceMsg); the runtime's limit
  // is 100.
  body::Elem e;
  EXPECT_FALSE(e.ParseFromString(nestedSourceMsgs(60)));
  // Inside a message body the whole body fails with it.
  body::MsgBody b;
  nestSourceMsgs(b.mutable_msg_rich_text()->add_rpt_msg_elems(), 60);
  body::MsgBody back;
  EXPECT_FALSE(back.ParseFromString(b.SerializeAsString()));
}

struct FailCase {
  const char* name;
  const char* hex;
};

const FailCase kFailCases[] = {
    {"TruncatedVarint", "08 FF"},
    {"LengthBeyondInput", "0A 05 08 B1"},
    {"TruncatedFixed32", "55 01 02"},
    {"SubMessageThatFails", "12 02 0A 05"},
    {"EndGroupWithoutStart", "0C"},
};

class Malformed : public ::testing::TestWithParam<FailCase> {};

TEST_P(Malformed, MakesTheParseFail) {
  const FailCase& c = GetParam();
  cs::MsgHead head;
  EXPECT_FALSE(head.ParseFromString(bytesFromHex(c.hex))) << c.hex;
}

INSTANTIATE_TEST_SUITE_P(Improto, Malformed, ::testing::ValuesIn(kFailCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Defaults, EmptyInputParsesIntoNothingPresent) {
  cs::Head h;
  ASSERT_TRUE(h.ParseFromString(""));
  EXPECT_FALSE(h.has_cs_head_2());
  EXPECT_FALSE(h.has_msg_head_12());
  EXPECT_EQ(h.ByteSizeLong(), 0u);
  // Absent sub-heads read as their defaults, all the way down.
  EXPECT_EQ(h.service_head_11().enum_source_svr_type(), cs::ServerType_Value1);
  EXPECT_EQ(h.service_head_11().inst_info_4().enum_device_type(), cs::DeviceType_Value1);
  EXPECT_EQ(h.msg_head_12().content_head().message_type(), 0u);
  pub::Head p;
  ASSERT_TRUE(p.ParseFromString(""));
  EXPECT_EQ(p.msg_service_head().enum_source_svr_type(), pub::ServerType_Value1);
  EXPECT_EQ(p.msg_msg_head().msg_routine_head().msg_c2c_info().enum_to_uin_type(),
            pub::UinType_Value1);
}

TEST(Defaults, AttrAbsentAndClearedReadsItsDefaults) {
  body::Attr a = body::RichText().msg_attr();
  auto check = [](const body::Attr& x) {
    EXPECT_EQ(x.sint32_value(), -1);
    EXPECT_EQ(x.uint32_value_2(), 1u);
    EXPECT_EQ(x.uint32_value_3(), 0u);
    EXPECT_EQ(x.uint32_value_4(), 0u);
    EXPECT_EQ(x.uint32_value_5(), 10u);
    EXPECT_EQ(x.uint32_value_6(), 7u);
    EXPECT_EQ(x.uint32_value_7(), 78u);
    EXPECT_EQ(x.uint32_value_8(), 90u);
    EXPECT_EQ(x.str_font_name(), "Times New Roman");
    EXPECT_EQ(x.bytes_data(), "");
  };
  check(a);
  a.set_sint32_value(3);
  a.set_uint32_value_5(1);
  a.set_str_font_name("Mono");
  a.set_bytes_data("x");
  a.Clear();
  check(a);
  EXPECT_EQ(a.ByteSizeLong(), 0u);
}

TEST(Defaults, RoleWithoutFieldIsZero) {
  auto u = parsed<cs::UinExtaInfo>("1A 01 63");
  EXPECT_FALSE(u.has_role());
  EXPECT_EQ(u.role(), 0u);
  auto m = parsed<imcore::pb::GroupMemberInfo>("0A 01 61");
  EXPECT_EQ(m.role(), 0u);
}

TEST(Merging, LaterScalarOverwritesAndLaterSubMessageMerges) {
  auto c = parsed<cs::ContentHead>("08 01 08 02");
  EXPECT_EQ(c.message_type(), 2u);
  auto h = parsed<cs::MsgHead>("0A 02 08 01 0A 02 10 06");
  EXPECT_EQ(h.content_head().message_type(), 1u);
  EXPECT_EQ(h.content_head().sub_type(), 6u);
  auto e = parsed<body::RichText>("12 00 12 00 12 00");
  EXPECT_EQ(e.rpt_msg_elems_size(), 3);
}

TEST(Merging, MergeFromAppendsRepeatedAndMergesSubMessages) {
  cs::UinExtaInfo a;
  a.add_app_defined_data()->set_key("k1");
  a.set_role(1);
  cs::UinExtaInfo b;
  b.add_app_defined_data()->set_key("k2");
  b.set_name_card("n");
  a.MergeFrom(b);
  ASSERT_EQ(a.app_defined_data_size(), 2);
  EXPECT_EQ(a.app_defined_data(1).key(), "k2");
  EXPECT_EQ(a.role(), 1u);
  EXPECT_EQ(a.name_card(), "n");
}

TEST(RoundTrip, FieldsNothingReadsSurviveParseAndSerialise) {
  // RoutineHead with fields 3, 5, 6, 7, 8 (each holding one field), in order.
  const char* routine = "1A 02 08 01 2A 02 08 02 32 02 08 03 3A 02 0A 00 42 02 08 04";
  EXPECT_EQ(hexOf(parsed<cs::RoutineHead>(routine).SerializeAsString()), hexNorm(routine));
  // VOVodezOva, MsgEncryptInfo and MsgDestroyTimeInfo with all their fields.
  const char* qq = "08 01 10 02 1A 01 78 20 04";
  EXPECT_EQ(hexOf(parsed<cs::VOVodezOva>(qq).SerializeAsString()), hexNorm(qq));
  const char* enc = "08 01 12 01 78 18 03 22 01 79";
  EXPECT_EQ(hexOf(parsed<cs::MsgEncryptInfo>(enc).SerializeAsString()), hexNorm(enc));
  const char* destroy = "08 01 10 02 18 03 20 04";
  EXPECT_EQ(hexOf(parsed<cs::MsgDestroyTimeInfo>(destroy).SerializeAsString()), hexNorm(destroy));
  // Elem field 29 (bytes) and field 38 (a second CustomFace).
  const char* elem = "EA 01 01 78 B2 02 02 0A 00";
  EXPECT_EQ(hexOf(parsed<body::Elem>(elem).SerializeAsString()), hexNorm(elem));
}

TEST(RoundTrip, RoutineHeadWithControlAndOneToOneRoute) {
  cs::RoutineHead r;
  r.mutable_c2c_info()->set_from_uin(5);
  r.mutable_inst_ctrl()->mutable_sender_instance()->set_instance_id(1023);
  EXPECT_EQ(hexOf(r.SerializeAsString()), hexNorm("0A 05 1A 03 08 FF 07 12 02 08 05"));
  auto back = parsed<cs::RoutineHead>(hexOf(r.SerializeAsString()));
  EXPECT_FALSE(back.has_group_info());
  EXPECT_EQ(back.group_info().from_uin(), 0u);
}

TEST(RoundTrip, ElementKindsAreIndependentFields) {
  auto e = parsed<body::Elem>("0A 04 0A 02 68 69 12 02 08 05");
  EXPECT_TRUE(e.has_msg_text());
  EXPECT_TRUE(e.has_msg_face());
  EXPECT_EQ(e.msg_face().uint32_index(), 5u);
}

TEST(RoundTrip, BytesThatAreNotTextPassThrough) {
  const std::string raw("\xFF\x00\xFE", 3);
  cs::GroupOpenAppDefinedData d;
  d.set_key("k");
  d.set_value(raw);
  cs::GroupOpenAppDefinedData back;
  ASSERT_TRUE(back.ParseFromString(d.SerializeAsString()));
  EXPECT_EQ(back.value(), raw);
  // Stored string fields make no text check either.
  imcore::pb::Session s;
  s.set_sid(raw);
  imcore::pb::Session sBack;
  ASSERT_TRUE(sBack.ParseFromString(s.SerializeAsString()));
  EXPECT_EQ(sBack.sid(), raw);
}

TEST(RecentContactBody, KeepsUnknownFieldsAndWritesThemAfterKnownOnes) {
  namespace rc = corvane::im::im_service::msg_subtype_0x37;
  rc::MsgBody b;
  ASSERT_TRUE(b.ParseFromString(bytesFromHex("48 07 08 01 12 00")));
  EXPECT_EQ(b.uint32_push_type(), 1u);
  EXPECT_TRUE(b.has_msg_recent_contact_delete_item());
  EXPECT_EQ(hexOf(b.SerializeAsString()), hexNorm("08 01 12 00 48 07"));
}

TEST(RecentContactBody, IsRegisteredWithItsDescriptor) {
  namespace rc = corvane::im::im_service::msg_subtype_0x37;
  const auto* d = rc::RecentContactDeleteItem::descriptor();
  EXPECT_EQ(d->file()->name(), "imsvc_msg_subtype_0x37.proto");
  EXPECT_EQ(d->full_name(), "corvane.im.im_service.msg_subtype_0x37.RecentContactDeleteItem");
  ASSERT_NE(d->FindFieldByNumber(1), nullptr);
  EXPECT_EQ(d->FindFieldByNumber(1)->name(), "rpt_msg_rencent_contact_item");
  const auto* item = rc::RecentContactItem::descriptor();
  EXPECT_EQ(item->field_count(), 4);
  EXPECT_EQ(item->FindFieldByName("uint64_time")->number(), 4);
}

}  // namespace
