// The context's server-list package operations, through the core logger and
// the core's TEA cipher under the build's server-list key.
#include <gtest/gtest.h>

#include "TestEnv.h"
#include "commands/SsoListPackage.h"
#include "imkit/imcore/src/SsoListCipher.h"
#include "platform/BuildSettings.h"
#include "ssolist_win.pb.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace imcore::testing {
namespace {

namespace mobroute = corvane_win::im::velquin::mobroute;

using improto_test::bytesOf;

std::string package(const std::string& body) {
  std::string pkg = bytesOf({0x02});
  const uint32_t n = static_cast<uint32_t>(body.size() + 14);
  for (int i = 3; i >= 0; --i) pkg.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  pkg += bytesOf({0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x09});
  return pkg + body + bytesOf({0x03});
}

SsoListKey key() {
  auto k = SsoListKeyFromSettings("local");
  EXPECT_TRUE(k.has_value());
  return k.value_or(SsoListKey{});
}

class SsoListContextTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
  }
  size_t Logged(const std::string& text) {
    EXPECT_TRUE(sink_->Flush());
    return sink_->CountContaining(text);
  }
};

// 02, length 14, version 1, command 2, sequence 7, no body, 03.
const std::string kEmptyPackage =
    bytesOf({0x02, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x07, 0x03});

TEST_F(SsoListContextTest, FourteenBytePackagePassesTheFramingAndYieldsNothing) {
  EXPECT_TRUE(ctx().ParseSsoList(kEmptyPackage).empty());
  EXPECT_EQ(Logged("len: 14|ver: 1|mobcmd: 2|mobseq: 7"), 1u);
  EXPECT_EQ(Logged("ParseFromArray failed"), 1u);
}

TEST_F(SsoListContextTest, EachFramingFailureHasItsOwnText) {
  const struct {
    std::string pkg;
    const char* text;
  } cases[] = {
      {kEmptyPackage.substr(0, 13), "parse mobroute push pkg failed"},
      {bytesOf({0x03}) + kEmptyPackage.substr(1), "invalid mobroute push pkg"},
      {kEmptyPackage.substr(0, 13) + bytesOf({0x02}), "invalid mobroute push pkg"},
      // The length field says 14 while the package holds 15 bytes.
      {kEmptyPackage.substr(0, 13) + bytesOf({0x00, 0x03}), "invalid len|body: 14|pkg: 15"},
  };
  for (const auto& c : cases) {
    const size_t before = Logged(c.text);
    EXPECT_TRUE(ctx().ParseSsoList(c.pkg).empty()) << c.text;
    EXPECT_EQ(Logged(c.text), before + 1) << c.text;
  }
  EXPECT_EQ(Logged("len: "), 0u);
}

TEST_F(SsoListContextTest, EncryptedReplyYieldsTheTcpServersInOrder) {
  mobroute::MobRouteSSOList list;
  list.set_uint32_timeout(60);
  for (const auto& [ip, port] : std::vector<std::pair<std::string, uint32_t>>{
           {"1.2.3.4", 80}, {"0.0.0.0", 81}, {"10.0.0", 82}, {"5.6.7.8", 8080}}) {
    auto* entry = list.add_rpt_msg_tcp_list();
    entry->set_str_ip(ip);
    entry->set_uint32_port(port);
  }
  auto* http = list.add_rpt_msg_http_list();
  http->set_str_ip("9.9.9.9");
  http->set_uint32_port(80);
  const std::string pkg = package(list.SerializeAsString());
  const SsoListKey k = key();
  const std::string sealed = SsoListCipher::Instance().Encrypt(pkg.data(), pkg.size(), k.data());

  const auto servers = ctx().ParseHttpSsoListRsp(sealed);
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0], (SsoServer{"1.2.3.4", 80}));
  EXPECT_EQ(servers[1], (SsoServer{"5.6.7.8", 8080}));
  EXPECT_EQ(Logged("parse sso ip failed: 0.0.0.0"), 1u);
  EXPECT_EQ(Logged("parse sso ip failed: 10.0.0"), 1u);
  EXPECT_EQ(Logged("ssolist rsp: \n"), 1u);
}

TEST_F(SsoListContextTest, ReplyThatDoesNotDecryptFails) {
  EXPECT_TRUE(ctx().ParseHttpSsoListRsp(std::string(24, 'x')).empty());
  EXPECT_EQ(Logged("decrypt failed"), 1u);
}

TEST_F(SsoListContextTest, EncodedRequestDecryptsToAWellFramedPackage) {
  const std::string sealed = ctx().EncodeHttpSsoListReq("device-1", "46000", true, "0", 1400);
  ASSERT_FALSE(sealed.empty());
  const SsoListKey k = key();
  const std::string pkg = SsoListCipher::Instance().Decrypt(sealed, k.data());
  ASSERT_GE(pkg.size(), 14u);
  EXPECT_EQ(pkg.front(), 0x02);
  EXPECT_EQ(pkg.back(), 0x03);
  mobroute::MobRouteSSOListReq req;
  ASSERT_TRUE(req.ParseFromString(pkg.substr(13, pkg.size() - 14)));
  EXPECT_EQ(req.uint32_tag1(), 20u);
  EXPECT_EQ(req.str_tag2(), "0");
  EXPECT_EQ(req.str_carrier_code(), "46000");
  EXPECT_EQ(req.uint32_net_type(), 1u);
  EXPECT_EQ(req.uint32_app_id(), 1400u);
  EXPECT_EQ(req.str_device_id(), "device-1");
  // The framing checks of the reader accept it; the body is no list.
  EXPECT_TRUE(ctx().ParseSsoList(pkg).empty());
  EXPECT_EQ(Logged("|ver: 1|mobcmd: 2|mobseq: "), 1u);
  // Two requests take two sequence numbers.
  const std::string again =
      SsoListCipher::Instance().Decrypt(ctx().EncodeHttpSsoListReq("d", "c", false, "0", 1), k.data());
  EXPECT_NE(again.substr(9, 4), pkg.substr(9, 4));
}

TEST_F(SsoListContextTest, WithoutAKeyNothingIsSealed) {
  plat::BuildSettings::shared().overrideForTesting("imServerSets.local.ssoListKey", "");
  EXPECT_TRUE(ctx().EncodeHttpSsoListReq("d", "c", true, "0", 1).empty());
  plat::BuildSettings::shared().resetForTesting();
}

}  // namespace
}  // namespace imcore::testing
