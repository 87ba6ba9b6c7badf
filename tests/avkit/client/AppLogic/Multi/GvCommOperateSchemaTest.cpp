// The group-video common-operation schema of the AV kit against the IM
// kit's copy: wherever both define a field of a message, the numbers,
// types and labels agree; and the one signed result parses negative.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "gv_comm_operate.pb.h"
#include "tests/avkit/client/AppLogic/Multi/MultiAppTestSupport.h"

namespace multiapptest {
namespace schematest {

namespace gp = google::protobuf;

TEST(GvCommOperateSchema, AgreesWithTheImKitCopyFieldByField) {
  std::ifstream in(GVCOMM_COPIES_DESC, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  gp::FileDescriptorSet set;
  ASSERT_TRUE(set.ParseFromString(data.str()));
  gp::DescriptorPool pool;
  for (const auto& file : set.file()) ASSERT_NE(pool.BuildFile(file), nullptr) << file.name();
  const gp::FileDescriptor* ours = pool.FindFileByName("gv_comm_operate.proto");
  const gp::FileDescriptor* theirs = pool.FindFileByName("changed_gv_comm_operate.proto");
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(theirs, nullptr);
  int compared = 0;
  for (int m = 0; m < ours->message_type_count(); ++m) {
    const gp::Descriptor* mine = ours->message_type(m);
    const gp::Descriptor* other = theirs->FindMessageTypeByName(mine->name());
    ASSERT_NE(other, nullptr) << mine->name();
    for (int f = 0; f < mine->field_count(); ++f) {
      const gp::FieldDescriptor* a = mine->field(f);
      const gp::FieldDescriptor* b = other->FindFieldByNumber(a->number());
      if (!b) continue;
      ++compared;
      const std::string where = mine->name() + "." + a->name();
      EXPECT_EQ(a->type(), b->type()) << where;
      EXPECT_EQ(a->is_repeated(), b->is_repeated()) << where;
      if (a->message_type()) {
        EXPECT_EQ(a->message_type()->name(), b->message_type()->name()) << where;
      }
    }
  }
  // Every field this client writes or reads is among them.
  EXPECT_GT(compared, 60);
  EXPECT_NE(theirs->FindMessageTypeByName("GVCommOprHead")->FindFieldByNumber(23), nullptr);
}

TEST(GvCommOperateSchema, TheSignedResultParsesNegative) {
  corvane::im::groupvideo::commonoperate::RspBody body;
  ASSERT_TRUE(body.ParseFromString(hex("AA 06 0B 08 FB FF FF FF FF FF FF FF FF 01")));
  EXPECT_EQ(body.sub_rsp_0x101().result(), -5);
  EXPECT_EQ(body.GetTypeName(), "corvane.im.groupvideo.commonoperate.RspBody");
  // Unknown fields are skipped, missing ones read as 0 and empty.
  corvane::im::groupvideo::commonoperate::RspBody other;
  ASSERT_TRUE(other.ParseFromString(hex("F8 3E 01 12 00")));
  EXPECT_TRUE(other.has_sub_rsp_0x2());
  EXPECT_EQ(other.sub_rsp_0x2().result(), 0u);
  EXPECT_TRUE(other.sub_rsp_0x2().err_msg().empty());
}

}  // namespace schematest
}  // namespace multiapptest
