// Fuzz target: the loopback access point's sign-in service reading a
// "nalvo64.login" request. The first input byte picks the form: the rest
// is either the request as it arrives, or a step body that the target
// seals under the key its step expects (so the reading of deciphered
// bodies is reached), for an account picked by the second byte. Every
// request is answered with a reply that parses, whose result is one of the
// service's, and whose body deciphers under the reply key it was asked for.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "nalvo64_login.pb.h"
#include "testnet/imserver/ImServerImpl.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzQuiet.h"

namespace access_point_login_fuzz {

namespace login = nalvo64::login;

constexpr uint32_t kAppid = 1400012345;
constexpr uint64_t kAliceUin = 10001;
constexpr uint64_t kDanUin = 10005;
constexpr const char* kPhone = "13800000000";
constexpr const char* kCode = "123456";
constexpr const char* kD2 = "fuzz-d2";
constexpr const char* kSession = "session";
constexpr uint32_t kNow = 1000;

std::string Md5(const std::string& bytes) {
  std::string digest(16, '\0');
  Nalvo64_MD5(reinterpret_cast<uint8_t*>(digest.data()), bytes.data(), bytes.size());
  return digest;
}

const std::string& CarriedKey() {
  static const std::string key(16, '\x21');
  return key;
}
const std::string& D2Key() {
  static const std::string key(16, '\x33');
  return key;
}

// Every input starts from the same accounts: alice with a password and a
// phone that was just sent a code, bob shown a picture, dan with only the
// key his registration filed, and one D2 of alice.
void Reset(testnet::ImServer::Impl* server) {
  std::lock_guard<std::mutex> lock(server->mutex);
  server->login = testnet::ImServer::Impl::LoginService();
  testnet::LoginAccount alice;
  alice.account = "alice";
  alice.password = "secret";
  alice.phone = kPhone;
  alice.uin = kAliceUin;
  testnet::LoginAccount bob;
  bob.account = "bob";
  bob.password = "pw";
  bob.uin = 20002;
  bob.pictureCheck = true;
  bob.pictureCode = "ABCD";
  testnet::LoginAccount dan;
  dan.account = "dan";
  dan.uin = kDanUin;
  dan.passwordKey = Nalvo64_SaltedPasswordKey(Md5("dan-password"), kDanUin);
  server->login.accounts = {alice, bob, dan};
  server->serverTime = kNow;
  server->login.pendingSmsCodes[kPhone] = {kCode, kNow};
  server->login.smsSessions[kSession] = kPhone;
  server->login.pictureSessions[kSession] = "bob";
  server->tickets.clear();
  server->tickets[kD2] = {std::to_string(kAliceUin), D2Key()};
}

struct Who {
  const char* account;
  uint64_t uin;  // 0: the request names none
  std::string digest;
};

// A request of the step whose body is `plain` sealed under the key the
// step expects; false when the body cannot be sealed.
bool Sealed(uint32_t step, const Who& who, const std::string& plain, std::string* out) {
  login::Request request;
  request.set_step(step);
  request.set_appid(kAppid);
  request.set_account(who.account);
  request.set_account_type(0);
  std::string key;
  switch (step) {
    case login::STEP_SMS_ASK:
    case login::STEP_SMS_REASK:
      key = CarriedKey();
      request.set_key(key);
      break;
    case login::STEP_SMS_CHECK:
      key = Md5(Md5(kCode) + who.account);
      break;
    case login::STEP_EXCHANGE:
      key = D2Key();
      request.set_d2(kD2);
      break;
    default:
      key = Nalvo64_SaltedPasswordKey(who.digest, who.uin);
      if (who.uin != 0) request.set_uin(who.uin);
      break;
  }
  const auto cipher = Nalvo64_TeaEncryptBytes(plain, key);
  if (!cipher) return false;
  request.set_body(*cipher);
  *out = request.SerializePartialAsString();
  return true;
}

}  // namespace access_point_login_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace aplf = access_point_login_fuzz;
  namespace login = nalvo64::login;
  static const bool quiet = (FuzzQuietProtobuf(), FuzzQuietConsole(), true);
  (void)quiet;
  static testnet::ImServer::Impl* server = [] {
    auto* s = new testnet::ImServer::Impl();
    s->installLoginHandlers();
    return s;
  }();
  if (size == 0) return 0;
  aplf::Reset(server);

  const bool sealed = data[0] & 1;
  std::string replyKey;  // known when the target sealed the body
  testnet::SsoRequestRecord request;
  request.command = "nalvo64.login";
  if (!sealed) {
    request.body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  } else {
    if (size < 3) return 0;
    const aplf::Who people[] = {
        {"alice", aplf::kAliceUin, aplf::Md5("secret")},
        {aplf::kPhone, aplf::kAliceUin, aplf::Md5("secret")},
        {"dan", aplf::kDanUin, aplf::Md5("dan-password")},
        {"bob", 20002, aplf::Md5("pw")},
        {"alice", 0, aplf::Md5("secret")},
    };
    const uint32_t step = 1 + data[1] % 7;
    const aplf::Who& who = people[data[2] % std::size(people)];
    const std::string plain(reinterpret_cast<const char*>(data) + 3, size - 3);
    login::StepBody body;
    if (body.ParseFromString(plain)) replyKey = body.reply_key();
    if (!aplf::Sealed(step, who, plain, &request.body)) return 0;
  }

  testnet::SsoHandler handler;
  {
    std::lock_guard<std::mutex> lock(server->mutex);
    handler = server->handlers.at(request.command);
  }
  const std::optional<testnet::SsoReply> reply = handler(request);
  FUZZ_CHECK(reply.has_value());
  login::Reply out;
  FUZZ_CHECK(out.ParseFromString(reply->data));
  FUZZ_CHECK(out.result() <= login::RESULT_OTHER_NUMBER);
  if (out.result() == login::RESULT_OTHER_NUMBER) {
    // The number is named in the clear, and nothing else is answered.
    FUZZ_CHECK(out.uin() != 0 && !out.has_body());
  }
  if (out.has_body()) {
    // Only a body that deciphered with a 16-byte reply key is answered.
    login::Request read;
    FUZZ_CHECK(read.ParseFromString(request.body));
    if (!replyKey.empty()) FUZZ_CHECK(Nalvo64_TeaDecryptBytes(out.body(), replyKey).has_value());
  }
  return 0;
}
