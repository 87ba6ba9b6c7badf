// The access layer's records: the full-runtime schemas keep their
// descriptors and required fields; the status replies read their defaults.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>

#include "YORUserData.pb.h"
#include "logparams.pb.h"
#include "svccmd_im_status_stat_reg.pb.h"

namespace {

using Corvane::YOR::LogParams::LogParams;

LogParams Complete() {
  LogParams p;
  p.set_url("http://127.0.0.1/upload");
  p.set_authorization("auth");
  p.set_apn(LogParams::APN_ALL);
  p.set_begtime(1);
  p.set_endtime(2);
  p.set_logtype(LogParams::TYPE_SDK);
  p.set_seq(3);
  return p;
}

TEST(YorRecords, LogParamsLackingAnyFieldIsRejected) {
  const std::string whole = Complete().SerializeAsString();
  LogParams parsed;
  ASSERT_TRUE(parsed.ParseFromString(whole));
  EXPECT_EQ(parsed.apn(), LogParams::APN_ALL);
  for (int field = 1; field <= 7; ++field) {
    LogParams p = Complete();
    const auto* fd = LogParams::descriptor()->FindFieldByNumber(field);
    ASSERT_NE(fd, nullptr);
    p.GetReflection()->ClearField(&p, fd);
    LogParams back;
    EXPECT_FALSE(back.ParseFromString(p.SerializePartialAsString())) << fd->name();
  }
}

TEST(YorRecords, EnumerationValues) {
  EXPECT_EQ(int(LogParams::APN_ALL), 8);
  for (int v = 3; v <= 7; ++v) EXPECT_FALSE(LogParams::APN_IsValid(v)) << v;
  EXPECT_TRUE(LogParams::APN_IsValid(1));
  EXPECT_TRUE(LogParams::APN_IsValid(2));
  EXPECT_EQ(int(LogParams::TYPE_ALL), 3);
  EXPECT_EQ(int(Corvane::YOR::UserData::iOS), 2);
  EXPECT_FALSE(Corvane::YOR::UserData::OS_IsValid(5));
  // The descriptors are registered with the runtime at start-up.
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  EXPECT_NE(pool->FindMessageTypeByName("Corvane.YOR.UserData.YORUserData"), nullptr);
  EXPECT_NE(pool->FindMessageTypeByName("Corvane.YOR.LogParams.LogParams"), nullptr);
}

TEST(YorRecords, UserDataFieldNumbers) {
  Corvane::YOR::UserData::YORUserData d;
  d.set_radio_access(1);
  d.set_os(Corvane::YOR::UserData::iOS);
  d.set_imsi(46000);
  // 5: varint 1; 6: varint 2; 13: varint 46000 (b0 e7 02).
  EXPECT_EQ(d.SerializeAsString(), std::string("\x28\x01\x30\x02\x68\xb0\xe7\x02", 8));
}

TEST(YorRecords, EmptyRegistrationReplyReadsDefaults) {
  _n_::im::im_service::stat_reg::RspBody rsp;
  ASSERT_TRUE(rsp.ParseFromString(""));
  EXPECT_EQ(rsp.hello_interval(), 300u);
  EXPECT_FALSE(rsp.has_result());
  EXPECT_EQ(rsp.result().code(), 0u);
}

}  // namespace
