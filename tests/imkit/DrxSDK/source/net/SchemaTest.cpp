// The transport's server-list and connection-report schemas against
// encodings worked out by hand, and the server-list copy against the core's.
#include <gtest/gtest.h>

#include "monitor.pb.h"
#include "ssolist.pb.h"
#include "ssolist_win.pb.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace {

using improto_test::bytesOf;

namespace mobroute = corvane::im::velquin::mobroute;

TEST(MobRouteSchema, ListEncodesFieldByField) {
  mobroute::MobRouteSSOList list;
  list.set_uint32_timeout(1);
  auto* tcp = list.add_rpt_msg_tcp_list();
  tcp->set_str_ip("1.2.3.4");
  tcp->set_uint32_port(8080);
  // 08 01 | 12 0C { 0A 07 "1.2.3.4" 10 90 3F }
  const std::string golden = bytesOf({0x08, 0x01, 0x12, 0x0C, 0x0A, 0x07, 0x31, 0x2E, 0x32, 0x2E,
                                    0x33, 0x2E, 0x34, 0x10, 0x90, 0x3F});
  EXPECT_EQ(list.SerializeAsString(), golden);

  // The core's copy reads the same bytes the same way.
  corvane_win::im::velquin::mobroute::MobRouteSSOList core;
  ASSERT_TRUE(core.ParseFromString(golden));
  ASSERT_EQ(core.rpt_msg_tcp_list_size(), 1);
  EXPECT_EQ(core.rpt_msg_tcp_list(0).uint32_port(), 8080u);
}

TEST(MobRouteSchema, RequiredFieldsAreChecked) {
  mobroute::MobRouteSSOList list;
  EXPECT_FALSE(list.ParseFromString(""));  // no timeout
  EXPECT_FALSE(list.ParseFromString(bytesOf({0x08, 0x01, 0x12, 0x02, 0x10, 0x01})));  // no address
  mobroute::MobRouteSSOListReq req;
  req.set_uint32_tag1(20);
  req.set_str_tag2("0");
  req.set_str_carrier_code("46000");
  req.set_uint32_net_type(2);
  req.set_uint32_app_id(1);
  EXPECT_FALSE(req.IsInitialized());  // device identifier missing
  req.set_str_device_id("d");
  mobroute::MobRouteSSOListReq back;
  ASSERT_TRUE(back.ParseFromString(req.SerializeAsString()));
  EXPECT_EQ(back.str_carrier_code(), "46000");
}

TEST(MonitorSchema, RequestWithConnectionRecords) {
  Corvane::Yor::Monitor::Request request;
  request.set_seq(5);
  Corvane::Yor::Monitor::Request_Conn* conn = request.add_conn();
  conn->set_uint32_port(80);
  conn->set_int32_process_status(2);
  // 08 05 | 12 04 { 28 50 58 02 }
  EXPECT_EQ(request.SerializeAsString(), bytesOf({0x08, 0x05, 0x12, 0x04, 0x28, 0x50, 0x58, 0x02}));
  Corvane::Yor::Monitor::Request back;
  EXPECT_FALSE(back.ParseFromString(bytesOf({0x12, 0x00})));  // seq is required
}

}  // namespace
