// The SSO server-list package: the request package byte for byte, the
// checks that refuse truncated or inconsistent packages, the address
// conversion, the sealing key from the settings, and the refusal to work
// without a key.
#include <gtest/gtest.h>

#include "TestHex.h"
#include "commands/SsoListPackage.h"
#include "platform/BuildSettings.h"
#include "ssolist_win.pb.h"

namespace {

using improto_test::Bytes;
using improto_test::Hex;
using imcore::SsoServer;
namespace mobroute = corvane_win::im::velquin::mobroute;

struct Logged {
  std::vector<std::string> lines;
  imcore::SsoListLog sink() {
    return [this](int, const std::string& line) { lines.push_back(line); };
  }
  bool has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// 0x02, length, version 1, command 2, sequence 1, message, 0x03.
const char* kRequestPackageHex =
    "02 00 00 00 22 00 01 00 02 00 00 00 01 "
    "08 14 12 01 30 1A 05 34 36 30 30 30 20 01 28 F8 0A 32 01 64 03";

TEST(SsoListPackage, RequestPackageByteForByte) {
  const std::string pkg = imcore::BuildSsoListRequestPackage("d", "46000", true, "0", 1400, 1);
  EXPECT_EQ(Hex(pkg), Hex(Bytes(kRequestPackageHex)));
  const std::string other = imcore::BuildSsoListRequestPackage("d", "46000", false, "0", 1400, 1);
  mobroute::MobRouteSSOListReq req;
  ASSERT_TRUE(req.ParseFromArray(other.data() + 13, static_cast<int>(other.size() - 14)));
  EXPECT_EQ(req.uint32_net_type(), 2u);
}

// A package around a serialized list.
std::string package(const std::string& message, uint32_t lengthField = 0) {
  std::string pkg;
  pkg.push_back('\x02');
  const uint32_t len = lengthField ? lengthField : static_cast<uint32_t>(message.size() + 14);
  for (int i = 3; i >= 0; --i) pkg.push_back(static_cast<char>((len >> (8 * i)) & 0xff));
  pkg += Bytes("00 01 00 03 00 00 00 07");
  pkg += message;
  pkg.push_back('\x03');
  return pkg;
}

std::string listOf(std::initializer_list<std::pair<const char*, uint32_t>> tcp,
                   std::initializer_list<std::pair<const char*, uint32_t>> http = {}) {
  mobroute::MobRouteSSOList list;
  list.set_uint32_timeout(60);
  for (const auto& [ip, port] : tcp) {
    auto* e = list.add_rpt_msg_tcp_list();
    e->set_str_ip(ip);
    e->set_uint32_port(port);
  }
  for (const auto& [ip, port] : http) {
    auto* e = list.add_rpt_msg_http_list();
    e->set_str_ip(ip);
    e->set_uint32_port(port);
  }
  return list.SerializeAsString();
}

struct RefusedCase {
  const char* name;
  std::string pkg;
  const char* logLine;
};

std::vector<RefusedCase> refusedCases() {
  const std::string good = package(listOf({{"1.2.3.4", 80}}));
  std::string badStart = good;
  badStart[0] = '\x01';
  std::string badEnd = good;
  badEnd.back() = '\x04';
  return {
      {"empty", "", "parse mobroute push pkg failed"},
      {"thirteen_bytes", good.substr(0, 13), "parse mobroute push pkg failed"},
      {"truncated_body", good.substr(0, good.size() - 3) + "\x03", "invalid len|body: 29|pkg: 27"},
      {"bad_start_marker", badStart, "invalid mobroute push pkg"},
      {"bad_end_marker", badEnd, "invalid mobroute push pkg"},
      {"length_field_larger", package(listOf({{"1.2.3.4", 80}}), 99), "invalid len|body: 99|pkg: 29"},
      {"empty_message_lacks_required_timeout", package(""), "ParseFromArray failed"},
      {"list_without_timeout", package(Bytes("12 0B 0A 07 31 2E 32 2E 33 2E 34 10 50")),
       "ParseFromArray failed"},
      {"entry_without_port", package(Bytes("08 3C 12 09 0A 07 31 2E 32 2E 33 2E 34")),
       "ParseFromArray failed"},
  };
}

class SsoListRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SsoListRefused, YieldsNoServer) {
  const RefusedCase& c = GetParam();
  Logged log;
  EXPECT_TRUE(imcore::ParseSsoList(c.pkg, log.sink()).empty());
  EXPECT_TRUE(log.has(c.logLine)) << (log.lines.empty() ? "(no line)" : log.lines.back());
}

INSTANTIATE_TEST_SUITE_P(Cases, SsoListRefused, ::testing::ValuesIn(refusedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SsoListPackage, KeepsValidTcpServersInOrder) {
  Logged log;
  const std::string pkg =
      package(listOf({{"1.2.3.4", 8080}, {"10.0.0", 80}, {"0.0.0.0", 1}, {"127.0.0.1", 70000}},
                     {{"5.6.7.8", 80}}));
  ASSERT_EQ(pkg.size(), 85u);
  const auto servers = imcore::ParseSsoList(pkg, log.sink());
  EXPECT_EQ(servers, (std::vector<SsoServer>{{"1.2.3.4", 8080}, {"127.0.0.1", 70000}}));
  EXPECT_TRUE(log.has("parse sso ip failed: 10.0.0"));
  EXPECT_TRUE(log.has("parse sso ip failed: 0.0.0.0"));
  EXPECT_TRUE(log.has("len: 85|ver: 1|mobcmd: 3|mobseq: 7"));
}

TEST(SsoListPackage, HttpOnlyListGivesNothing) {
  EXPECT_TRUE(imcore::ParseSsoList(package(listOf({}, {{"5.6.7.8", 80}}))).empty());
}

// A stand-in for the core's cipher that is easy to check: the key's first
// byte XORed over the data, and unsealing fails on a marker byte.
std::string xorWith(const std::string& data, const imcore::SsoListKey& key) {
  std::string out = data;
  for (char& c : out) c = static_cast<char>(c ^ key[0]);
  return out;
}

TEST(SsoListCodec, SealsTheRequestPackageWithTheKey) {
  imcore::SsoListKey key{};
  key[0] = 0x5A;
  imcore::SsoListKey seenKey{};
  std::string seenPlain;
  imcore::SsoListCodec codec(
      key,
      [&](const std::string& plain, const imcore::SsoListKey& k) {
        seenPlain = plain;
        seenKey = k;
        return xorWith(plain, k);
      },
      [](const std::string& sealed, const imcore::SsoListKey& k) { return xorWith(sealed, k); });
  const std::string sealed = codec.EncodeHttpSsoListReq("d", "46000", true, "0", 1400, 1);
  EXPECT_EQ(Hex(seenPlain), Hex(Bytes(kRequestPackageHex)));
  EXPECT_EQ(seenKey, key);
  EXPECT_EQ(sealed, xorWith(seenPlain, key));

  const std::string reply = xorWith(package(listOf({{"1.2.3.4", 80}})), key);
  EXPECT_EQ(codec.ParseHttpSsoListRsp(reply), (std::vector<SsoServer>{{"1.2.3.4", 80}}));
}

TEST(SsoListCodec, ReplyThatDoesNotUnsealGivesNothing) {
  Logged log;
  imcore::SsoListCodec codec(
      imcore::SsoListKey{}, [](const std::string& p, const imcore::SsoListKey&) { return p; },
      [](const std::string&, const imcore::SsoListKey&) { return std::string(); }, log.sink());
  EXPECT_TRUE(codec.ParseHttpSsoListRsp("anything").empty());
  EXPECT_TRUE(log.has("decrypt failed"));
}

TEST(SsoListCodec, WithoutKeyNothingIsSealedOrRead) {
  Logged log;
  int calls = 0;
  imcore::SsoListCodec codec(
      std::nullopt,
      [&](const std::string& p, const imcore::SsoListKey&) {
        ++calls;
        return p;
      },
      [&](const std::string& p, const imcore::SsoListKey&) {
        ++calls;
        return p;
      },
      log.sink());
  EXPECT_TRUE(codec.EncodeHttpSsoListReq("d", "46000", true, "0", 1400, 1).empty());
  EXPECT_TRUE(codec.ParseHttpSsoListRsp(package(listOf({{"1.2.3.4", 80}}))).empty());
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.has("sso list key not set"));
}

class SsoListKeySettings : public ::testing::Test {
 protected:
  void TearDown() override { plat::BuildSettings::shared().resetForTesting(); }
};

TEST_F(SsoListKeySettings, LocalSetHasAKey) {
  const std::string hex = plat::BuildSettings::shared().string("imServerSets.local.ssoListKey");
  ASSERT_EQ(hex.size(), 32u);
  const auto key = imcore::SsoListKeyFromSettings("local");
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(Hex(std::string(key->begin(), key->end())), Hex(Bytes(hex)));
}

TEST_F(SsoListKeySettings, MissingOrMalformedKeyIsNoKey) {
  EXPECT_FALSE(imcore::SsoListKeyFromSettings("production").has_value());
  plat::BuildSettings::shared().overrideForTesting("imServerSets.local.ssoListKey", "00112233");
  EXPECT_FALSE(imcore::SsoListKeyFromSettings("local").has_value());
  plat::BuildSettings::shared().overrideForTesting("imServerSets.local.ssoListKey",
                                                   "zz112233445566778899aabbccddeeff");
  EXPECT_FALSE(imcore::SsoListKeyFromSettings("local").has_value());
  plat::BuildSettings::shared().overrideForTesting("imServerSets.local.ssoListKey",
                                                   "00112233445566778899AABBCCDDEEFF");
  const auto key = imcore::SsoListKeyFromSettings("local");
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ((*key)[15], 0xFF);
}

}  // namespace
