// The public layer's copies of the heads, the envelope, the common records,
// the message body and the log-upload request against the IM core's copies:
// the schemas agree field for field except where the protocol says they
// differ, and bytes written by one copy parse in the other with the fields
// intact.
#include "WireBytes.h"

#include "changed_common.pb.h"
#include "changed_head.pb.h"
#include "changed_im_msg_body.pb.h"
#include "changed_im_open_common.pb.h"
#include "changed_msg_common.pb.h"
#include "changed_msg_subtype_0x22.pb.h"
#include "head.pb.h"
#include "im_msg_body.pb.h"
#include "imsvc_common.pb.h"
#include "imsvc_im_open_common.pb.h"
#include "imsvc_msg_common.pb.h"
#include "imsvc_msg_subtype_0x22.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace gp = google::protobuf;
namespace cs = corvane::im::cs;
namespace pub = changed::im::cs;

class CopySchemas : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in(IMPROTO_COPIES_DESC, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    gp::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(data.str()));
    pool_ = new gp::DescriptorPool;
    for (const auto& file : set.file()) {
      ASSERT_NE(pool_->BuildFile(file), nullptr) << file.name();
    }
  }
  static void TearDownTestSuite() {
    delete pool_;
    pool_ = nullptr;
  }

  static const gp::FileDescriptor* file(const std::string& name) {
    const gp::FileDescriptor* f = pool_->FindFileByName(name);
    EXPECT_NE(f, nullptr) << name;
    return f;
  }

  struct Differences {
    // Core messages that the public copy lacks.
    std::set<std::string> coreOnlyMessages;
    // Public message name -> core message name where the two are named apart.
    std::map<std::string, std::string> renamed;
    // Core message -> field numbers that only the core copy has.
    std::map<std::string, std::set<int>> coreOnlyFields;
    bool sameFieldNames = true;
  };

  static std::string shortName(const gp::FieldDescriptor* f, const Differences& diff) {
    std::string n;
    if (f->message_type() != nullptr) {
      n = f->message_type()->name();
    } else if (f->enum_type() != nullptr) {
      n = f->enum_type()->name();
    } else {
      return "";
    }
    for (const auto& [pubName, coreName] : diff.renamed) {
      if (n == pubName) {
        return coreName;
      }
    }
    return n;
  }

  static void compareEnums(const gp::EnumDescriptor* core, const gp::EnumDescriptor* copy) {
    std::set<int> a;
    std::set<int> b;
    for (int i = 0; i < core->value_count(); ++i) a.insert(core->value(i)->number());
    for (int i = 0; i < copy->value_count(); ++i) b.insert(copy->value(i)->number());
    EXPECT_EQ(a, b) << core->full_name();
    EXPECT_EQ(core->value(0)->number(), copy->value(0)->number()) << core->full_name();
  }

  static void compareFiles(const std::string& coreFile, const std::string& copyFile,
                           const Differences& diff) {
    const gp::FileDescriptor* core = file(coreFile);
    const gp::FileDescriptor* copy = file(copyFile);
    ASSERT_TRUE(core && copy);
    std::set<std::string> matched;
    for (int e = 0; e < copy->enum_type_count(); ++e) {
      const gp::EnumDescriptor* ce = core->FindEnumTypeByName(copy->enum_type(e)->name());
      ASSERT_NE(ce, nullptr) << copy->enum_type(e)->full_name();
      compareEnums(ce, copy->enum_type(e));
    }
    for (int m = 0; m < copy->message_type_count(); ++m) {
      const gp::Descriptor* pm = copy->message_type(m);
      std::string coreName = pm->name();
      if (auto it = diff.renamed.find(coreName); it != diff.renamed.end()) {
        coreName = it->second;
      }
      const gp::Descriptor* cm = core->FindMessageTypeByName(coreName);
      ASSERT_NE(cm, nullptr) << pm->full_name();
      matched.insert(coreName);
      EXPECT_EQ(cm->extension_range_count(), pm->extension_range_count()) << pm->full_name();
      for (int r = 0; r < cm->extension_range_count() && r < pm->extension_range_count(); ++r) {
        EXPECT_EQ(cm->extension_range(r)->start, pm->extension_range(r)->start);
        EXPECT_EQ(cm->extension_range(r)->end, pm->extension_range(r)->end);
      }
      const auto coreOnly = diff.coreOnlyFields.count(coreName) ? diff.coreOnlyFields.at(coreName)
                                                                : std::set<int>();
      for (int i = 0; i < cm->field_count(); ++i) {
        const gp::FieldDescriptor* cf = cm->field(i);
        const gp::FieldDescriptor* pf = pm->FindFieldByNumber(cf->number());
        if (coreOnly.count(cf->number())) {
          EXPECT_EQ(pf, nullptr) << pm->full_name() << " field " << cf->number();
          continue;
        }
        ASSERT_NE(pf, nullptr) << pm->full_name() << " lacks field " << cf->number();
        const std::string where = pm->full_name() + "." + pf->name();
        EXPECT_EQ(cf->label(), pf->label()) << where;
        EXPECT_EQ(cf->type(), pf->type()) << where;
        EXPECT_EQ(shortName(cf, diff), shortName(pf, diff)) << where;
        EXPECT_EQ(cf->has_default_value(), pf->has_default_value()) << where;
        EXPECT_EQ(cf->is_packed(), pf->is_packed()) << where;
        if (cf->enum_type() != nullptr) {
          EXPECT_EQ(cf->default_value_enum()->number(), pf->default_value_enum()->number()) << where;
          compareEnums(cf->enum_type(), pf->enum_type());
        }
        if (diff.sameFieldNames) {
          EXPECT_EQ(cf->name(), pf->name()) << where;
        }
      }
      EXPECT_EQ(pm->field_count() + static_cast<int>(coreOnly.size()), cm->field_count())
          << pm->full_name() << " has fields the core copy lacks";
    }
    for (int m = 0; m < core->message_type_count(); ++m) {
      const std::string& n = core->message_type(m)->name();
      EXPECT_TRUE(matched.count(n) || diff.coreOnlyMessages.count(n)) << n << " has no copy";
      EXPECT_FALSE(matched.count(n) && diff.coreOnlyMessages.count(n)) << n;
    }
  }

  static gp::DescriptorPool* pool_;
};

gp::DescriptorPool* CopySchemas::pool_ = nullptr;

TEST_F(CopySchemas, HeadsDifferOnlyWhereTheProtocolSays) {
  Differences diff;
  diff.coreOnlyMessages = {"MsgEncryptInfo", "GroupOpenAppDefinedData"};
  diff.renamed = {{"AccountLoginSig", "VOVodezOva"}};
  diff.coreOnlyFields = {{"InstInfo", {11}},
                         {"MsgExtraInfo", {7, 8, 9, 10, 11, 12, 13}},
                         {"UinExtaInfo", {2, 3, 4, 5, 6}},
                         {"GroupInfo", {14}}};
  diff.sameFieldNames = false;
  compareFiles("head.proto", "changed_head.proto", diff);
}

TEST_F(CopySchemas, CommonRecordsEnvelopeAndLogRequestAreTheSame) {
  Differences same;
  compareFiles("imsvc_common.proto", "changed_common.proto", same);
  compareFiles("imsvc_im_open_common.proto", "changed_im_open_common.proto", same);
  compareFiles("imsvc_msg_subtype_0x22.proto", "changed_msg_subtype_0x22.proto", same);
  Differences envelope;
  compareFiles("imsvc_msg_common.proto", "changed_msg_common.proto", envelope);
  // The public envelope's fields are the public copies of head and body.
  const gp::Descriptor* msg = pool_->FindMessageTypeByName("changed.im.im_service.msg_common.Msg");
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->FindFieldByNumber(1)->message_type()->full_name(), "changed.im.cs.MsgHead");
  EXPECT_EQ(msg->FindFieldByNumber(2)->message_type()->full_name(), "changed.im.msg.MsgBody");
  const gp::Descriptor* inner =
      pool_->FindMessageTypeByName("changed.im.im_service.msg_common.InnerMsg");
  EXPECT_EQ(inner->FindFieldByNumber(1)->message_type()->full_name(), "changed.im.cs.Head");
}

TEST_F(CopySchemas, PublicMessageBodyHasOnlyTheContent) {
  const gp::Descriptor* core = pool_->FindMessageTypeByName("corvane.im.msg.MsgBody");
  const gp::Descriptor* copy = pool_->FindMessageTypeByName("changed.im.msg.MsgBody");
  ASSERT_TRUE(core && copy);
  ASSERT_EQ(copy->field_count(), 1);
  const gp::FieldDescriptor* f = copy->field(0);
  EXPECT_EQ(f->number(), 2);
  EXPECT_EQ(f->name(), core->FindFieldByNumber(2)->name());
  EXPECT_EQ(f->type(), core->FindFieldByNumber(2)->type());
  EXPECT_EQ(copy->file()->message_type_count(), 1);
}

// A core message head as the core builds and receives it.
cs::MsgHead coreHead() {
  cs::MsgHead h;
  cs::ContentHead* c = h.mutable_content_head();
  c->set_message_type(564);
  c->set_sub_type(6);
  c->set_sequence(11);
  c->set_random(12);
  c->set_server_time(13);
  c->set_time(14);
  c->set_group_sequence(15);
  cs::RoutineHead* r = h.mutable_routine_head();
  cs::InstInfo* i = r->mutable_inst_ctrl()->mutable_sender_instance();
  i->set_instance_id(1023);
  i->set_app_id(1400000001);
  i->set_client_type(3);
  i->set_sdk_app_id(300);
  i->set_app_id_6(1400000001);
  i->set_enum_device_type(cs::DeviceType_Value2);
  i->set_platform("iOS");
  cs::GroupInfo* g = r->mutable_group_info();
  g->set_from_uin(1001);
  g->set_to_uin(1002);
  g->set_enum_from_uin_type(cs::UinType_TinyId);
  g->set_from_nick("nick");
  g->set_group_name("group");
  g->set_from_face_url("face");
  g->set_group_id("g1");
  g->mutable_from_member_info()->set_role(300);
  g->mutable_from_member_info()->add_app_defined_data()->set_key("k");
  cs::C2CInfo* c2c = r->mutable_c2c_info();
  c2c->set_from_uin(2001);
  c2c->set_to_uin(2002);
  c2c->set_from_nick("n2");
  c2c->set_enum_to_uin_type(cs::UinType_TinyId);
  cs::MsgExtraInfo* x = h.mutable_extra_info();
  x->set_store_flag(0);
  x->set_removed_flag(7);
  x->set_message_class(2);
  x->set_sender_id("u1");
  x->set_sender_nick("N");
  x->set_value_13(9);
  x->mutable_uin_exta_info_4()->set_value_1(4);
  x->mutable_uin_exta_info_4()->set_name_card("card");
  return h;
}

TEST(CrossCopy, CoreHeadParsesInThePublicCopyWithTheNamedFieldsIntact) {
  pub::MsgHead p;
  ASSERT_TRUE(p.ParseFromString(coreHead().SerializeAsString()));
  const pub::ContentHead& c = p.msg_content_head();
  EXPECT_EQ(c.uint32_msg_type(), 564u);
  EXPECT_EQ(c.uint32_msg_subtype(), 6u);
  EXPECT_EQ(c.uint32_server_seq(), 11u);
  EXPECT_EQ(c.uint32_rand(), 12u);
  EXPECT_EQ(c.uint32_server_time(), 13u);
  EXPECT_EQ(c.uint32_client_time(), 14u);
  EXPECT_EQ(c.uint32_group_seq(), 15u);
  const pub::InstInfo& i = p.msg_routine_head().msg_inst_ctrl().msg_from_inst();
  EXPECT_EQ(i.uint32_value_1(), 1023u);
  EXPECT_EQ(i.uint32_sso_appid_2(), 1400000001u);
  EXPECT_EQ(i.uint32_value_3(), 3u);
  EXPECT_EQ(i.uint32_sdk_appid(), 300u);
  EXPECT_EQ(i.uint32_sso_appid_6(), 1400000001u);
  EXPECT_EQ(i.enum_device_type(), pub::DeviceType_Value2);
  const pub::GroupInfo& g = p.msg_routine_head().msg_group_info();
  EXPECT_EQ(g.uint64_from_uin(), 1001u);
  EXPECT_EQ(g.uint64_to_uin(), 1002u);
  EXPECT_EQ(g.enum_from_uin_type(), pub::UinType_TinyId);
  EXPECT_EQ(g.bytes_from_nick(), "nick");
  EXPECT_EQ(g.bytes_data(), "group");
  EXPECT_EQ(g.bytes_from_face_url(), "face");
  EXPECT_EQ(g.bytes_group_id(), "g1");
  const pub::C2CInfo& c2c = p.msg_routine_head().msg_c2c_info();
  EXPECT_EQ(c2c.uint64_from_uin(), 2001u);
  EXPECT_EQ(c2c.uint64_to_uin(), 2002u);
  EXPECT_EQ(c2c.bytes_from_nick(), "n2");
  EXPECT_EQ(c2c.enum_to_uin_type(), pub::UinType_TinyId);
  const pub::MsgExtraInfo& x = p.msg_extra_info();
  EXPECT_TRUE(x.has_uint32_online_option());
  EXPECT_EQ(x.uint32_online_option(), 0u);
  EXPECT_EQ(x.uint32_status_mark(), 7u);
  EXPECT_EQ(x.msg_uin_exta_info().uint32_value(), 4u);
}

TEST(CrossCopy, PublicHeadParsesInTheCoreCopyUnchanged) {
  // The head of the bridge's sharp request, with every field of the content
  // head and of the extra info that the public copy has.
  pub::MsgHead p;
  pub::ContentHead* c = p.mutable_msg_content_head();
  c->set_uint32_msg_type(561);
  c->set_uint32_msg_subtype(6);
  c->set_uint32_server_seq(1);
  c->set_uint32_rand(2);
  c->set_uint32_server_time(3);
  c->set_uint32_client_time(4);
  c->set_uint32_value(5);
  c->set_uint32_group_seq(6);
  pub::C2CInfo* c2c = p.mutable_msg_routine_head()->mutable_msg_c2c_info();
  c2c->set_uint64_from_uin(1001);
  c2c->set_uint64_to_uin(2002);
  c2c->set_enum_from_uin_type(pub::UinType_TinyId);
  c2c->set_enum_to_uin_type(pub::UinType_TinyId);
  c2c->set_enum_to_domain(pub::DomainType_Value1);
  c2c->mutable_msg_phone_info_10()->set_bytes_data_2("p");
  p.mutable_msg_routine_head()->mutable_msg_inst_ctrl()->mutable_msg_from_inst()
      ->set_uint32_sdk_appid(300);
  p.mutable_msg_routine_head()->mutable_msg_multi_cast_info()->add_rpt_msg_uin_info()
      ->set_uint64_uin(7);
  p.mutable_msg_login_sig()->set_bytes_sig("s");
  pub::MsgExtraInfo* x = p.mutable_msg_extra_info();
  x->set_uint32_online_option(0);
  x->set_uint32_status_mark(1);
  x->set_uint32_value_6(6);
  x->mutable_msg_destroy_time_config_info()->mutable_msg_destroy_time_info_2()->set_uint64_value(9);
  const std::string publicBytes = p.SerializeAsString();

  cs::MsgHead core;
  ASSERT_TRUE(core.ParseFromString(publicBytes));
  EXPECT_EQ(core.SerializeAsString(), publicBytes);
  EXPECT_EQ(core.content_head().message_type(), 561u);
  EXPECT_EQ(core.content_head().group_sequence(), 6u);
  EXPECT_EQ(core.routine_head().c2c_info().from_uin(), 1001u);
  EXPECT_EQ(core.routine_head().c2c_info().enum_to_uin_type(), cs::UinType_TinyId);
  EXPECT_EQ(core.routine_head().inst_ctrl().sender_instance().sdk_app_id(), 300u);
  EXPECT_EQ(core.routine_head().multi_cast_info_7().uin_info_2(0).value_1(), 7u);
  EXPECT_EQ(core.qq_login_sig_3().data_3(), "s");
  EXPECT_TRUE(core.extra_info().has_store_flag());
  EXPECT_EQ(core.extra_info().removed_flag(), 1u);
  EXPECT_EQ(core.extra_info().msg_destroy_time_config_info_3().msg_destroy_time_info_2().value_3(),
            9u);
}

TEST(CrossCopy, PacketHeadBothWays) {
  cs::Head h;
  h.set_value_1(1);
  h.mutable_cs_head_2()->set_value_10(0xAABBCCDD);
  h.mutable_cs_head_2()->set_value_23(23);
  h.mutable_http_conn_head_4()->mutable_redirect_msg_22()->set_value_3(3);
  h.mutable_login_sig_6()->set_data_2("sig");
  h.mutable_c2c_head_8()->set_text_11("t");
  h.mutable_s_conn_head_9();
  h.mutable_inst_ctrl_10()->add_inst_info_1()->set_value_8(8);
  h.mutable_service_head_11()->set_enum_source_svr_type(cs::ServerType_Value3);
  h.mutable_service_head_11()->mutable_signature_6()->set_data_3("s");
  h.mutable_msg_head_12()->mutable_content_head()->set_message_type(734);
  const std::string coreBytes = h.SerializeAsString();
  pub::Head p;
  ASSERT_TRUE(p.ParseFromString(coreBytes));
  EXPECT_EQ(p.uint32_value_1(), 1u);
  EXPECT_EQ(p.msg_cs_head().fixed32_value_10(), 0xAABBCCDDu);
  EXPECT_EQ(p.msg_cs_head().uint64_value_23(), 23u);
  EXPECT_EQ(p.msg_http_conn_head().msg_redirect_msg().fixed32_value_3(), 3u);
  EXPECT_EQ(p.msg_login_sig().bytes_sig(), "sig");
  EXPECT_EQ(p.msg_c2c_head().str_value(), "t");
  EXPECT_TRUE(p.has_msg_sconn_head());
  EXPECT_EQ(p.msg_inst_ctrl().rpt_msg_inst_info_1(0).uint32_value_8(), 8u);
  EXPECT_EQ(p.msg_service_head().enum_source_svr_type(), pub::ServerType_Value3);
  EXPECT_EQ(p.msg_service_head().msg_signature().bytes_sig(), "s");
  EXPECT_EQ(p.msg_msg_head().msg_content_head().uint32_msg_type(), 734u);
  EXPECT_EQ(p.SerializeAsString(), coreBytes);
  cs::Head back;
  ASSERT_TRUE(back.ParseFromString(p.SerializeAsString()));
  EXPECT_EQ(back.SerializeAsString(), coreBytes);
}

TEST(CrossCopy, CoreInstInfoWithPlatformKeepsFieldsOneToTen) {
  cs::InstInfo core;
  core.set_instance_id(1);
  core.set_value_4(4);
  core.set_data_7("7");
  core.set_value_9(9);
  core.set_enum_device_type(cs::DeviceType_Value3);
  core.set_platform("Android");
  pub::InstInfo p;
  ASSERT_TRUE(p.ParseFromString(core.SerializeAsString()));
  EXPECT_EQ(p.uint32_value_1(), 1u);
  EXPECT_EQ(p.uint32_value_4(), 4u);
  EXPECT_EQ(p.bytes_data(), "7");
  EXPECT_EQ(p.uint32_value_9(), 9u);
  EXPECT_EQ(p.enum_device_type(), pub::DeviceType_Value3);
}

TEST(CrossCopy, EnvelopeBothWays) {
  namespace cmc = corvane::im::im_service::msg_common;
  namespace pmc = changed::im::im_service::msg_common;
  cmc::Msg core;
  core.mutable_msg_head()->mutable_content_head()->set_message_type(734);
  core.mutable_msg_head()->mutable_content_head()->set_sub_type(34);
  core.mutable_msg_body()->mutable_msg_rich_text()->add_rpt_msg_elems()->mutable_msg_text()
      ->set_bytes_text("hi");
  core.mutable_msg_body()->set_bytes_msg_content("payload");
  core.mutable_msg_body()->set_bytes_data("extra");
  pmc::Msg p;
  ASSERT_TRUE(p.ParseFromString(core.SerializeAsString()));
  EXPECT_EQ(p.msg_head().msg_content_head().uint32_msg_type(), 734u);
  EXPECT_EQ(p.msg_head().msg_content_head().uint32_msg_subtype(), 34u);
  EXPECT_EQ(p.msg_body().bytes_msg_content(), "payload");

  // An envelope that the public copy writes holds no rich text.
  pmc::Msg fresh;
  fresh.mutable_msg_head()->mutable_msg_content_head()->set_uint32_msg_type(734);
  fresh.mutable_msg_body()->set_bytes_msg_content("payload");
  cmc::Msg back;
  ASSERT_TRUE(back.ParseFromString(fresh.SerializeAsString()));
  EXPECT_FALSE(back.msg_body().has_msg_rich_text());
  EXPECT_FALSE(back.msg_body().has_bytes_data());
  EXPECT_EQ(back.msg_body().bytes_msg_content(), "payload");
  EXPECT_EQ(back.msg_head().content_head().message_type(), 734u);

  pmc::InnerMsg inner;
  inner.mutable_msg_head()->mutable_msg_service_head()->set_uint32_value_7(7);
  inner.mutable_msg_body()->set_bytes_msg_content("c");
  cmc::InnerMsg coreInner;
  ASSERT_TRUE(coreInner.ParseFromString(inner.SerializeAsString()));
  EXPECT_EQ(coreInner.msg_head().service_head_11().value_7(), 7u);
  EXPECT_EQ(coreInner.msg_body().bytes_msg_content(), "c");

  pmc::MsgKey key;
  key.set_uint64_from_uin(1);
  key.set_uint64_to_uin(2);
  key.set_uint32_msg_seq(3);
  key.set_uint32_msg_random(4);
  cmc::MsgKey coreKey;
  ASSERT_TRUE(coreKey.ParseFromString(key.SerializeAsString()));
  EXPECT_EQ(coreKey.SerializeAsString(), key.SerializeAsString());
  EXPECT_EQ(coreKey.uint32_msg_random(), 4u);
}

TEST(CrossCopy, CommonRecordsBothWays) {
  corvane::im::im_service::common::CmdErrorCode code;
  code.set_uint32_code(70001);
  code.set_bytes_msg("bad sig");
  changed::im::im_service::common::CmdErrorCode pcode;
  ASSERT_TRUE(pcode.ParseFromString(code.SerializeAsString()));
  EXPECT_EQ(pcode.uint32_code(), 70001u);
  EXPECT_EQ(pcode.bytes_msg(), "bad sig");
  EXPECT_EQ(pcode.SerializeAsString(), code.SerializeAsString());

  changed::im::im_service::im_open::common::ZELUserId u;
  u.set_bytes_uidtype("1");
  u.set_uint32_userappid(2);
  u.set_bytes_userid("u");
  u.set_uint64_tinyid(144115198244471703ull);
  u.set_uint64_uin(5);
  corvane::im::im_service::im_open::common::ZELUserId cu;
  ASSERT_TRUE(cu.ParseFromString(u.SerializeAsString()));
  EXPECT_EQ(cu.uint64_tinyid(), 144115198244471703ull);
  EXPECT_EQ(cu.uint64_uin(), 5u);
  EXPECT_EQ(cu.bytes_userid(), "u");
  cu.set_bytes_userappid("2");
  changed::im::im_service::im_open::common::ZELUserId back;
  ASSERT_TRUE(back.ParseFromString(cu.SerializeAsString()));
  EXPECT_EQ(back.bytes_userappid(), "2");
  EXPECT_EQ(back.SerializeAsString(), cu.SerializeAsString());

  corvane::im::im_service::im_open::common::SdkData sdk;
  sdk.set_uint32_sdk_appid(1400000001);
  changed::im::im_service::im_open::common::SdkData psdk;
  ASSERT_TRUE(psdk.ParseFromString(sdk.SerializeAsString()));
  EXPECT_EQ(psdk.uint32_sdk_appid(), 1400000001u);
}

TEST(CrossCopy, LogUploadRequestBothWays) {
  corvane::im::im_service::msg_subtype_0x22::MsgBody core;
  core.add_rpt_uint64_value(1);
  core.add_rpt_str_date("20240101");
  core.add_rpt_str_date("20240102");
  core.set_str_tag("imsdk");
  changed::im::im_service::msg_subtype_0x22::MsgBody p;
  ASSERT_TRUE(p.ParseFromString(core.SerializeAsString()));
  ASSERT_EQ(p.rpt_str_date_size(), 2);
  EXPECT_EQ(p.rpt_str_date(1), "20240102");
  EXPECT_EQ(p.str_tag(), "imsdk");
  EXPECT_EQ(p.rpt_uint64_value_size(), 1);
  EXPECT_EQ(p.SerializeAsString(), core.SerializeAsString());
}

}  // namespace
