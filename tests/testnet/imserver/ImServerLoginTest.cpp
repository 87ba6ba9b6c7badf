// The access point's sign-in service, asked over TCP with requests built
// byte by byte from the wire page's tables (docs/wire/login.md).
#include <gtest/gtest.h>

#include "nalvo64_login.pb.h"
#include "platform/Crypto.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"
#include "tests/testnet/imserver/ImServerTestSupport.h"

namespace {

using ssotest::bytes;

// A protobuf varint field, a length-delimited field.
constexpr auto U = improto_test::varintField;
constexpr auto B = improto_test::bytesField;

const std::string kReplyKey = bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
// MD5(MD5("secret") || uin 10001 as 8 bytes).
const std::string kAliceKey = bytes({0xC3, 0xD4, 0xD7, 0x51, 0x7D, 0x66, 0x89, 0xA3, 0xC5, 0x24,
                                     0x22, 0x7A, 0xD1, 0x8D, 0xAD, 0xAB});
constexpr uint64_t kAliceUin = 10001;
// MD5(MD5("123456") || "13800000000").
const std::string kSmsKey = bytes({0x68, 0x9E, 0xAE, 0xB0, 0xD1, 0x68, 0x9D, 0x38, 0x94, 0x90,
                                   0xAB, 0xBD, 0xCF, 0x6F, 0xC1, 0x09});
constexpr uint32_t kAppid = 1400012345;

class ImServerLoginTest : public ssotest::ServerTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ServerTest::SetUp());
    testnet::LoginAccount alice;
    alice.account = "alice";
    alice.password = "secret";
    alice.phone = "13800000000";
    alice.uin = 10001;
    server_.addLoginAccount(alice);
  }

  // The request of a step: step, appid, account, account type 0, [key],
  // [d2], body.
  static std::string Request(uint32_t step, const std::string& account, const std::string& body,
                             const std::string& key = "", const std::string& d2 = "") {
    std::string out = U(1, step) + U(2, kAppid) + B(3, account) + U(4, 0);
    if (!key.empty()) out += B(5, key);
    if (!d2.empty()) out += B(6, d2);
    return out + B(7, body);
  }
  // A password step's request bound to the account's number.
  static std::string Bound(const std::string& request, uint64_t uin = kAliceUin) {
    return request + U(8, uin);
  }
  // MD5(digest || uin as 8 big-endian bytes).
  static std::string KeyBound(const std::string& digest, uint64_t uin) {
    std::string material = digest;
    for (int shift = 56; shift >= 0; shift -= 8) material.push_back(char((uin >> shift) & 0xff));
    const auto md5 = plat::Crypto::md5(
        plat::ByteView(reinterpret_cast<const uint8_t*>(material.data()), material.size()));
    return std::string(md5.begin(), md5.end());
  }
  std::optional<nalvo64::login::Reply> Ask(const std::string& request,
                                           const std::string& command = "nalvo64.login") {
    const auto reply = Exchange(command, request);
    if (!reply) return std::nullopt;
    lastRaw_ = reply->content.data();
    nalvo64::login::Reply out;
    if (!out.ParseFromString(lastRaw_)) return std::nullopt;
    return out;
  }
  static std::string Md5Of(const std::string& text) {
    const auto md5 = plat::Crypto::md5(
        plat::ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return std::string(md5.begin(), md5.end());
  }
  static nalvo64::login::ReplyBody Open(const nalvo64::login::Reply& reply) {
    nalvo64::login::ReplyBody body;
    const auto plain = ssotest::unseal(reply.body(), kReplyKey);
    EXPECT_TRUE(plain && body.ParseFromString(*plain));
    return body;
  }
  // The sign-in body: reply key, bitmap 0x40040, the flags.
  static std::string SignInBody(uint32_t flags = 1) {
    return B(1, kReplyKey) + U(2, 0x40040) + U(3, flags);
  }

  std::string lastRaw_;
};

TEST_F(ImServerLoginTest, APasswordSignInIssuesTicketsWhoseKeyOpensTheAccountsFrames) {
  const std::string body = SignInBody();
  ASSERT_EQ(body, bytes({0x0A, 0x10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x10,
                         0xC0, 0x80, 0x10, 0x18, 0x01}));
  const auto reply = Ask(Bound(Request(1, "alice", ssotest::seal(body, kAliceKey))));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), 0u);
  const auto out = Open(*reply);
  EXPECT_EQ(out.uin(), 10001u);
  const auto issued = server_.issuedLogin(10001);
  ASSERT_TRUE(issued);
  ASSERT_EQ(out.tickets_size(), 2);
  EXPECT_EQ(out.tickets(0).bit(), 0x40u);
  EXPECT_EQ(out.tickets(0).sig(), issued->tgt);
  EXPECT_EQ(out.tickets(1).bit(), 0x40000u);
  EXPECT_EQ(out.tickets(1).sig(), issued->d2);
  EXPECT_EQ(out.tickets(1).key(), issued->d2Key);
  EXPECT_EQ(out.tickets(1).key().size(), 16u);
  EXPECT_EQ(out.no_pic_sig(), issued->noPicSig);
  EXPECT_EQ(out.pwd_sig(), issued->pwdSig);

  const auto records = server_.loginRequests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].deciphered);
  EXPECT_EQ(records[0].account, "alice");
  EXPECT_EQ(records[0].uin, kAliceUin);
  EXPECT_EQ(records[0].appid, kAppid);
  EXPECT_EQ(records[0].bitmap, 0x40040u);
  EXPECT_EQ(records[0].flags, 1u);

  // A frame of the uin under the D2 key is read and answered.
  ssotest::Request frame;
  frame.encryptionType = kSsoEncryptSessionKey;
  frame.key = issued->d2Key;
  frame.ticket = issued->d2;
  frame.account = "10001";
  frame.command = "Heartbeat.Alive";
  frame.sequence = 77;
  ASSERT_TRUE(socket_->send(ssotest::buildFrame(frame)));
  const auto answer = socket_->readFrame();
  ASSERT_TRUE(answer);
  const auto decoded = ssotest::decodeFrame(*answer, issued->d2Key);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->content.seq(), 77);
}

TEST_F(ImServerLoginTest, FailuresAreTheDocumentedReplies) {
  struct Case {
    const char* name;
    std::string request;
    std::string reply;
  };
  const std::string wrongKey(16, '\x55');
  // MD5(MD5("secret") || "alice").
  const std::string kNameKey = bytes({0x15, 0x0C, 0xB0, 0xB3, 0xCA, 0x4A, 0x1E, 0x81, 0xC9, 0xFE,
                                      0xE9, 0x4F, 0xBB, 0x97, 0xD6, 0x36});
  const Case cases[] = {
      {"wrong password", Bound(Request(1, "alice", ssotest::seal(SignInBody(), wrongKey))),
       U(1, 1) + B(2, "wrong password")},
      // The key of the account's name is not the key of its number.
      {"keyed on the name", Bound(Request(1, "alice", ssotest::seal(SignInBody(), kNameKey))),
       U(1, 1) + B(2, "wrong password")},
      {"no number", Request(1, "alice", ssotest::seal(SignInBody(), kAliceKey)),
       U(1, 8) + B(2, "sign in with the account's number") + U(4, kAliceUin)},
      {"another number", Bound(Request(1, "alice", ssotest::seal(SignInBody(), kAliceKey)), 10002),
       U(1, 8) + B(2, "sign in with the account's number") + U(4, kAliceUin)},
      {"picture refresh without the number",
       Request(2, "alice", ssotest::seal(B(1, kReplyKey) + B(4, "s"), kAliceKey)),
       U(1, 8) + B(2, "sign in with the account's number") + U(4, kAliceUin)},
      {"no account", Request(1, "bob", ssotest::seal(SignInBody(), kAliceKey)),
       U(1, 3) + B(2, "no such account")},
      {"no code sent", Request(6, "13800000000", ssotest::seal(B(1, kReplyKey), kSmsKey)),
       U(1, 5) + B(2, "no SMS code was sent")},
      {"unknown ticket", Request(7, "alice", ssotest::seal(B(1, kReplyKey), kReplyKey), "",
                                 "no such d2"),
       U(1, 6) + B(2, "unknown ticket")},
      {"flag 32 without an SMS check",
       Bound(Request(1, "alice", ssotest::seal(SignInBody(32), kAliceKey))),
       U(1, 1) + B(2, "wrong password")},
      {"not a request", "\xff\xff", U(1, 7) + B(2, "bad request")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Ask(c.request));
    EXPECT_EQ(lastRaw_, c.reply);
  }
  EXPECT_FALSE(server_.issuedLogin(10001));
}

TEST_F(ImServerLoginTest, AnSmsCheckRegistersAOneTimePasswordForOneSignIn) {
  server_.setSmsCode("13800000000", "123456");
  server_.setSmsIntervals(30, 120);
  const std::string carried(16, '\x21');
  auto reply = Ask(Request(4, "13800000000", ssotest::seal(B(1, kReplyKey), carried), carried),
                   "nalvo64.login_test");
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->result(), 0u);
  auto out = Open(*reply);
  EXPECT_EQ(out.sms_reask_interval(), 30u);
  EXPECT_EQ(out.sms_expiry(), 120u);
  const std::string session = out.session();
  ASSERT_FALSE(session.empty());
  EXPECT_EQ(server_.sentSmsCodes(),
            (std::vector<std::pair<std::string, std::string>>{{"13800000000", "123456"}}));

  const std::string oneTime(16, '\x42');
  const std::string check = B(1, kReplyKey) + B(4, session) + B(6, oneTime);
  reply = Ask(Request(6, "13800000000", ssotest::seal(check, kAliceKey)));
  ASSERT_TRUE(reply);
  EXPECT_EQ(lastRaw_, U(1, 4) + B(2, "wrong SMS code"));
  reply = Ask(Request(6, "13800000000", ssotest::seal(check, kSmsKey)));
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->result(), 0u);
  EXPECT_EQ(Open(*reply).uin(), 10001u);

  // The flag-32 sign-in under MD5(one-time digest || uin), once.
  const std::string key = KeyBound(oneTime, kAliceUin);
  reply = Ask(Bound(Request(1, "13800000000", ssotest::seal(SignInBody(32), key))));
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->result(), 0u);
  EXPECT_EQ(Open(*reply).uin(), 10001u);
  reply = Ask(Bound(Request(1, "13800000000", ssotest::seal(SignInBody(32), key))));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), 1u);

  const auto records = server_.loginRequests();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].command, "nalvo64.login_test");
  EXPECT_FALSE(records[1].deciphered);
  EXPECT_EQ(records[1].result, 4u);
  EXPECT_EQ(records[3].flags, 32u);
}

TEST_F(ImServerLoginTest, AKeyFiledByARegistrationIsAllTheServiceNeeds) {
  // An account that holds no password nor digest, only the key its
  // registration committed.
  testnet::LoginAccount dan;
  dan.account = "dan";
  dan.uin = 10005;
  dan.passwordKey = KeyBound(Md5Of("dan-password"), 10005);
  server_.addLoginAccount(dan);
  auto reply = Ask(Bound(Request(1, "dan", ssotest::seal(SignInBody(), dan.passwordKey)), 10005));
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->result(), 0u);
  EXPECT_EQ(Open(*reply).uin(), 10005u);
  // The digest of another password, or the key of the empty password, is refused.
  for (const std::string& digest : {Md5Of("dan-passworD"), Md5Of("")}) {
    ASSERT_TRUE(Ask(Bound(
        Request(1, "dan", ssotest::seal(SignInBody(), KeyBound(digest, 10005))), 10005)));
    EXPECT_EQ(lastRaw_, U(1, 1) + B(2, "wrong password"));
  }
}

TEST_F(ImServerLoginTest, AnSmsCodeExpires) {
  server_.setSmsCode("13800000000", "123456");
  server_.setSmsIntervals(30, 120);
  server_.setServerTime(1000);
  const std::string carried(16, '\x21');
  auto reply = Ask(Request(4, "13800000000", ssotest::seal(B(1, kReplyKey), carried), carried));
  ASSERT_TRUE(reply);
  const std::string session = Open(*reply).session();
  server_.setServerTime(1121);
  const std::string check = B(1, kReplyKey) + B(4, session) + B(6, std::string(16, '\x42'));
  ASSERT_TRUE(Ask(Request(6, "13800000000", ssotest::seal(check, kSmsKey))));
  EXPECT_EQ(lastRaw_, U(1, 5) + B(2, "the SMS code expired"));
  // A new code starts a new period.
  reply = Ask(Request(5, "13800000000", ssotest::seal(B(1, kReplyKey) + B(4, session), carried),
                      carried));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), 0u);
  server_.setServerTime(1241);
  reply = Ask(Request(6, "13800000000", ssotest::seal(check, kSmsKey)));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), 0u);
}

TEST_F(ImServerLoginTest, AnExchangeIsProvenByTheD2AndItsKey) {
  const auto [d2, key] = server_.issueTicket("10001");
  const std::string body = B(1, kReplyKey) + U(2, 0x40040) + B(7, "old tgt") + U(8, kAppid);
  const auto reply = Ask(Request(7, "alice", ssotest::seal(body, key), "", d2));
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->result(), 0u);
  const auto out = Open(*reply);
  EXPECT_EQ(out.uin(), 10001u);
  ASSERT_EQ(out.tickets_size(), 2);
  EXPECT_NE(out.tickets(1).sig(), d2);
  const auto records = server_.loginRequests();
  EXPECT_EQ(records.back().tgt, "old tgt");
  EXPECT_EQ(records.back().targetAppid, kAppid);

  const std::string wrong(16, '\x01');
  ASSERT_TRUE(Ask(Request(7, "alice", ssotest::seal(body, wrong), "", d2)));
  EXPECT_EQ(lastRaw_, U(1, 6) + B(2, "ticket key does not match"));
}

}  // namespace
