// The access point's login transfers: its key-agreement pair, the
// decompression of client keys and the share key, against values worked
// out apart from the code; and the transfer command read and answered over
// TCP.
#include <gtest/gtest.h>

#include "imkit/NalvoSDKForIOS/Nalvo64_TranEnvelope.h"
#include "platform/BuildSettings.h"
#include "testnet/imserver/LoginServiceKey.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"
#include "tests/testnet/imserver/ImServerTestSupport.h"

namespace {

using testnet::LoginServiceKey;

// The vectors' hex digits as bytes.
std::string Hex(const std::string& hex) { return improto_test::bytesFromHex(hex); }

// The local server set's pair.
const char* kServicePublic =
    "0473247ede78afb83794f922e0695dc911f39a1b343327681193b8256c635dcaeb9b1f36d8162b3e61c9c7616f"
    "9071f2c0";
const char* kServicePrivate = "590ca8c1a2dc493607dc1483f333cd911d53fb3bbb9de7f3";

// Two client keys (y even, y odd), their uncompressed forms and the share
// keys they agree with the local pair.
struct ClientKey {
  const char* compressed;
  const char* uncompressed;
  const char* shareKey;
};
const ClientKey kClients[] = {
    {"02ecf506c5ced28f59e2cd0a508ba01560839a81dd9ef43ae6",
     "04ecf506c5ced28f59e2cd0a508ba01560839a81dd9ef43ae6ed6030416f792097b07049dff434972a6479506030"
     "2f15a4",
     "2c15d8f05061be7fdbcfb01032129e1c"},
    {"03d5cfbcca993f384a5eabc46b81a39a40cdd39ec2a6c44ee9",
     "04d5cfbcca993f384a5eabc46b81a39a40cdd39ec2a6c44ee9d2b873da35309b7dac745267c7da4467d42115d5ef"
     "d0922f",
     "4a46323d987f0e5888cb43644a5184cb"},
};

TEST(LoginServiceKey, TheLocalPairComesFromTheServerSet) {
  auto key = LoginServiceKey::fromSettings("local");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->publicKey(), Hex(kServicePublic));
  EXPECT_FALSE(LoginServiceKey::fromSettings("nowhere"));
  // A public key that is not the private key's is refused.
  EXPECT_FALSE(LoginServiceKey::fromKeys(Hex(kServicePrivate), Hex(kClients[0].uncompressed)));
  EXPECT_FALSE(LoginServiceKey::fromKeys(Hex(kServicePrivate), Hex(kServicePublic).substr(1)));
}

TEST(LoginServiceKey, ClientKeysDecompressAndAgreeTheShareKey) {
  auto key = LoginServiceKey::fromKeys(Hex(kServicePrivate), Hex(kServicePublic));
  ASSERT_TRUE(key);
  for (const ClientKey& c : kClients) {
    EXPECT_EQ(LoginServiceKey::decompress(Hex(c.compressed)), Hex(c.uncompressed)) << c.compressed;
    EXPECT_EQ(key->shareKey(Hex(c.compressed)), Hex(c.shareKey)) << c.compressed;
  }
}

TEST(LoginServiceKey, WhatIsNotACompressedPointIsRefused) {
  const std::string good = Hex(kClients[0].compressed);
  struct Case {
    const char* name;
    std::string key;
  } cases[] = {
      {"uncompressed", Hex(kClients[0].uncompressed)},
      {"prefix 04", "\x04" + good.substr(1)},
      {"one byte short", good.substr(0, 24)},
      // x^3 + 3 is no square for x = 2.
      {"x on no point", Hex("02" + std::string(46, '0') + "02")},
      {"x beyond the field", Hex("02" + std::string(48, 'f'))},
  };
  auto key = LoginServiceKey::fromSettings("local");
  ASSERT_TRUE(key);
  for (const Case& c : cases) {
    EXPECT_FALSE(LoginServiceKey::decompress(c.key)) << c.name;
    EXPECT_FALSE(key->shareKey(c.key)) << c.name;
  }
}

class ImServerTransferTest : public ssotest::ServerTest {
 protected:

  Nalvo64_TranRequestEnvelope Envelope(const std::string& body, bool keyAgreement) {
    Nalvo64_TranRequestEnvelope e;
    e.clientVersion = 8001;
    e.clientType = 1;
    e.appid = 1400;
    e.role = 5513;
    e.form = keyAgreement ? Nalvo64_TranRequestEnvelope::kFormKeyAgreement
                          : Nalvo64_TranRequestEnvelope::kFormPlain;
    e.key = keyAgreement ? Hex(kClients[1].compressed) : std::string(16, 'b');
    e.cipheredBody = *Nalvo64_TranSeal(body, keyAgreement ? Hex(kClients[1].shareKey) : e.key);
    return e;
  }
  std::optional<Nalvo64_TranReplyEnvelope> Ask(const std::string& data,
                                               const std::string& command = testnet::kCmdTransEmp) {
    const auto reply = Exchange(command, data);
    if (!reply) return std::nullopt;
    return Nalvo64_TranReplyEnvelope::decode(reply->content.data());
  }

};

// 2, length, version 1, command 0x21, 4 and four zeros, one body byte, 3.
const std::string kAskCode("\x02\x00\x0e\x00\x01\x00\x21\x04\x00\x00\x00\x00\x07\x03", 14);

TEST_F(ImServerTransferTest, BodiesAreDecipheredRecordedAndAnsweredByTheirCommand) {
  server_.setTransferHandler(0x21, [](const testnet::TransferRecord& r) {
    return testnet::TransferAnswer{0, "reply:" + std::to_string(r.body.size()), std::string("S")};
  });
  for (bool keyAgreement : {false, true}) {
    auto e = Envelope(kAskCode, keyAgreement);
    e.records.push_back({0x172, "kept"});
    const char* command = keyAgreement ? testnet::kCmdTransEmpTest : testnet::kCmdTransEmp;
    auto reply = Ask(*e.encode(), command);
    ASSERT_TRUE(reply) << keyAgreement;
    EXPECT_EQ(reply->code, 0u);
    EXPECT_EQ(reply->record(0x172), "S");
    const std::string key = keyAgreement ? Hex(kClients[1].shareKey) : e.key;
    EXPECT_EQ(Nalvo64_TranOpen(reply->cipheredBody, key), "reply:14");
    const auto r = server_.transferRecords().back();
    EXPECT_EQ(r.command, command);
    EXPECT_EQ(r.keyAgreement, keyAgreement);
    EXPECT_EQ(r.clientPublicKey, keyAgreement ? Hex(kClients[1].compressed) : "");
    EXPECT_EQ(r.innerCommand, 0x21u);
    EXPECT_EQ(r.body, kAskCode);
    EXPECT_EQ(r.sigRecord, "kept");
    EXPECT_EQ(r.appid, 1400u);
    EXPECT_EQ(r.role, 5513);
  }
}

TEST_F(ImServerTransferTest, WhatCannotBeReadOrHasNoHandlerIsRefused) {
  auto badKey = Envelope(kAskCode, true);
  badKey.key = Hex(kClients[0].compressed);  // not the key the body was ciphered for
  auto shortKey = Envelope(kAskCode, false);
  shortKey.key.resize(8);
  struct Case {
    const char* name;
    std::string data;
    uint32_t code;
  } cases[] = {
      {"not an envelope", "junk", testnet::ImServer::kTransferBadEnvelope},
      {"another share key", *badKey.encode(), testnet::ImServer::kTransferBadEnvelope},
      {"plain key of 8 bytes", *shortKey.encode(), testnet::ImServer::kTransferBadEnvelope},
      {"no handler", *Envelope(kAskCode, false).encode(), testnet::ImServer::kTransferNoHandler},
  };
  for (const Case& c : cases) {
    auto reply = Ask(c.data);
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ(reply->code, c.code) << c.name;
    EXPECT_TRUE(reply->cipheredBody.empty()) << c.name;
  }
  // Only the one that read is recorded.
  EXPECT_EQ(server_.transferRecords().size(), 1u);
}

}  // namespace
