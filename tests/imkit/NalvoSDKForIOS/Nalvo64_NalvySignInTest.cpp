// The sign-in engine against the loopback access point's sign-in service:
// password, picture, SMS and exchange flows, time-outs and unreadable
// replies, what is stored across a restart, the bytes on the wire, and the
// queue every delegate call arrives on.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvySdk.h"
#include "nalvo64_login.pb.h"
#include "platform/AppPaths.h"
#include "platform/ConsoleLog.h"
#include "platform/FileManager.h"
#include "platform/WorkQueue.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"

namespace {

constexpr uint32_t kAppid = 1400012345;
constexpr uint32_t kBitmap = 0x40040;
constexpr const char* kPhone = "13800000000";

std::string Hex(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

std::string Decipher(const std::string& cipher, const std::string& key) {
  std::string out(cipher.size(), '\0');
  size_t length = out.size();
  if (!Nalvo64_TeaDecrypt(cipher.data(), cipher.size(),
                          reinterpret_cast<const uint8_t*>(key.data()),
                          reinterpret_cast<uint8_t*>(out.data()), &length))
    return "<does not decipher>";
  out.resize(length);
  return out;
}

// One delegate call, as the engine made it.
struct Event {
  std::string name;
  int32_t tag = 0;
  int32_t result = 0;
  Nalvo64_NalvyErrInfo err;
  std::vector<Nalvo64_MemSig> sigs;
  Nalvo64_NalvyUserBaseInfo base;
  std::string bytes;  // picture or password signature
  Json::Value wording;
  uint16_t reask = 0;
  uint16_t expiry = 0;
  int32_t refreshFlag = -1;
  bool onQueue = false;
};

class SignInRecorder : public Nalvo64_NalvyCallbackProtocol {
 public:
  explicit SignInRecorder(std::shared_ptr<plat::WorkQueue> queue) : queue_(std::move(queue)) {}
  void loginSuccessSig(const std::vector<Nalvo64_MemSig>& sigs,
                       const Nalvo64_NalvyUserBaseInfo& base, const std::string& pwdSig,
                       int32_t tag) override {
    Event e = Make("loginSuccessSig", tag);
    e.sigs = sigs;
    e.base = base;
    e.bytes = pwdSig;
    Add(e);
  }
  void loginFailed(int32_t result, const Nalvo64_NalvyErrInfo& err, int32_t tag) override {
    Event e = Make("loginFailed", tag);
    e.result = result;
    e.err = err;
    Add(e);
  }
  void showPicture(const std::string& picture, const Json::Value& wording, int32_t tag) override {
    Event e = Make("showPicture", tag);
    e.bytes = picture;
    e.wording = wording;
    Add(e);
  }
  void refreshPictureSucc(const std::string& picture, const Json::Value& wording,
                          int32_t tag) override {
    Event e = Make("refreshPictureSucc", tag);
    e.bytes = picture;
    e.wording = wording;
    Add(e);
  }
  void inputSmsCodeBySmsVerifyLogin(uint16_t reask, uint16_t expiry, const std::string&,
                                    int32_t refreshFlag, int32_t tag) override {
    Event e = Make("inputSmsCodeBySmsVerifyLogin", tag);
    e.reask = reask;
    e.expiry = expiry;
    e.refreshFlag = refreshFlag;
    Add(e);
  }
  void inputSmsCodeErrorBySmsVerifyLogin(const Nalvo64_NalvyErrInfo& err, int32_t tag) override {
    Event e = Make("inputSmsCodeErrorBySmsVerifyLogin", tag);
    e.err = err;
    Add(e);
  }
  void SmsCodeSuccessBySmsVerifyLogin(int32_t tag) override {
    Add(Make("SmsCodeSuccessBySmsVerifyLogin", tag));
  }
  void SmsVerifyLoginFailed(int32_t result, const Nalvo64_NalvyErrInfo& err,
                            int32_t tag) override {
    Event e = Make("SmsVerifyLoginFailed", tag);
    e.result = result;
    e.err = err;
    Add(e);
  }

  size_t Count() {
    std::lock_guard<std::mutex> lock(m_);
    return events_.size();
  }
  Event At(size_t i) {
    std::lock_guard<std::mutex> lock(m_);
    return events_.at(i);
  }

 private:
  Event Make(const char* name, int32_t tag) {
    Event e;
    e.name = name;
    e.tag = tag;
    e.onQueue = queue_->isCurrent();
    return e;
  }
  void Add(const Event& e) {
    std::lock_guard<std::mutex> lock(m_);
    events_.push_back(e);
  }
  std::shared_ptr<plat::WorkQueue> queue_;
  std::mutex m_;
  std::vector<Event> events_;
};

class SignInTest : public yortest::WireTest {
 protected:
  void SetUp() override {
    yortest::WireTest::SetUp();
    info().nalvoPlatformDataInit();  // the test's own data folder
    info().setLang(1033);
    queue_ = std::make_shared<plat::WorkQueue>("nalvo_run");
    recorder_ = std::make_shared<SignInRecorder>(queue_);
    engine_ = Nalvo64_NalvySdk::initWithBasicInfo("1.0", 1, recorder_);
    engine_->setSdkDispatchQueue(queue_);
    testnet::LoginAccount alice;
    alice.account = "alice";
    alice.password = "secret";
    alice.uin = 10001;
    server.addLoginAccount(alice);
  }
  void TearDown() override {
    queue_->drain();
    engine_.reset();
    yortest::WireTest::TearDown();
    info().nalvoPlatformDataInit();
  }
  static Nalvo64_NalvoPlatformInfo& info() { return Nalvo64_NalvoPlatformInfo::shared(); }

  // The next delegate call (after `count` calls so far).
  Event Next() {
    const size_t wanted = seen_ + 1;
    EXPECT_TRUE(PumpUntil([&] { return recorder_->Count() >= wanted; }))
        << "no delegate call after " << seen_;
    if (recorder_->Count() < wanted) return Event();
    return recorder_->At(seen_++);
  }
  std::vector<testnet::LoginRequestRecord> Records() { return server.loginRequests(); }
  nalvo64::login::Request LastRawRequest() {
    nalvo64::login::Request request;
    for (const auto& r : server.requests())
      if (r.command.rfind("nalvo64.login", 0) == 0) request.ParseFromString(r.body);
    return request;
  }
  int32_t SignInAlice() {
    return engine_->loginWithPasswd("alice", 0, kAppid, "secret", kBitmap, 1);
  }

  std::shared_ptr<plat::WorkQueue> queue_;
  std::shared_ptr<SignInRecorder> recorder_;
  std::shared_ptr<Nalvo64_NalvySdk> engine_;
  size_t seen_ = 0;
};

TEST_F(SignInTest, PasswordSignInStoresTheTicketsAndReportsTheAccount) {
  ASSERT_EQ(SignInAlice(), 0);
  const Event e = Next();
  ASSERT_EQ(e.name, "loginSuccessSig");
  EXPECT_TRUE(e.onQueue);
  EXPECT_EQ(e.tag, 0);
  EXPECT_EQ(e.base.sUserMainAccount, "alice");
  EXPECT_EQ(e.base.dwUin, 10001u);
  const auto issued = server.issuedLogin(10001);
  ASSERT_TRUE(issued);
  ASSERT_EQ(e.sigs.size(), 2u);
  EXPECT_EQ(e.sigs[0].sigName, "D2");
  EXPECT_EQ(e.sigs[0].sig, issued->d2);
  EXPECT_EQ(e.sigs[0].sigKey, issued->d2Key);
  EXPECT_EQ(e.sigs[1].sigName, "TGT");
  EXPECT_EQ(e.sigs[1].sig, issued->tgt);
  EXPECT_EQ(e.bytes, issued->pwdSig);

  std::vector<Nalvo64_MemSig> stored;
  ASSERT_EQ(engine_->userSigArray(&stored, "alice", kAppid, kBitmap, 0, nullptr, -1), 1);
  EXPECT_EQ(stored[0].sig, issued->d2);
  EXPECT_EQ(stored[1].sig, issued->tgt);
  EXPECT_EQ(engine_->getTinyId("alice"), "10001");
  EXPECT_EQ(info().lastLoginUserAccount(), "alice");
  EXPECT_EQ(info().noPicSigUser(10001), issued->noPicSig);

  // The engine did not know alice's number: the service named it, and the
  // step went again under the key bound to it.
  const auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].uin, 0u);
  EXPECT_FALSE(records[0].deciphered);
  EXPECT_EQ(records[0].result, uint32_t(nalvo64::login::RESULT_OTHER_NUMBER));
  EXPECT_EQ(records[1].command, "nalvo64.login");
  EXPECT_EQ(records[1].step, 1u);
  EXPECT_EQ(records[1].uin, 10001u);
  EXPECT_EQ(records[1].appid, kAppid);
  EXPECT_EQ(records[1].bitmap, kBitmap);
  EXPECT_EQ(records[1].flags, 1u);
  EXPECT_EQ(records[1].result, 0u);

  // The access point now reads the account's frames under the D2 key: the
  // stored tickets bind the account and register its status.
  Json::Value ticket(Json::objectValue);
  ticket["A2"] = stored[1].sig;
  ticket["D2"] = stored[0].sig;
  ticket["D2Key"] = stored[0].sigKey;
  ticket["tinyID"] = *engine_->getTinyId("alice");
  SetTicket("alice", ticket);
  auto bind = std::make_shared<yortest::BindRecorder>();
  proxy().bindID("alice", bind);
  ASSERT_TRUE(PumpUntil([&] { return bind->Succ() == 1; }));
}

TEST_F(SignInTest, TheRequestIsTheDocumentedBytesUnderThePasswordKey) {
  ASSERT_EQ(SignInAlice(), 0);
  ASSERT_EQ(Next().name, "loginSuccessSig");
  std::string raw;
  for (const auto& r : server.requests())
    if (r.command == "nalvo64.login") raw = r.body;
  // step 1, appid 1400012345, "alice", account type 0, then the body.
  const std::string head = Hex({0x08, 0x01, 0x10, 0xB9, 0xFC, 0xC9, 0x9B, 0x05, 0x1A, 0x05, 0x61,
                                0x6C, 0x69, 0x63, 0x65, 0x20, 0x00, 0x3A});
  ASSERT_GT(raw.size(), head.size());
  EXPECT_EQ(raw.substr(0, head.size()), head);
  // The body, then the uin the key is bound to: 10001.
  EXPECT_EQ(raw.substr(raw.size() - 3), Hex({0x40, 0x91, 0x4E}));
  // MD5(MD5("secret") || 00 00 00 00 00 00 27 11).
  const std::string key = Hex({0xC3, 0xD4, 0xD7, 0x51, 0x7D, 0x66, 0x89, 0xA3, 0xC5, 0x24, 0x22,
                               0x7A, 0xD1, 0x8D, 0xAD, 0xAB});
  const std::string body = Decipher(LastRawRequest().body(), key);
  ASSERT_EQ(body.size(), 24u);
  EXPECT_EQ(body.substr(0, 2), Hex({0x0A, 0x10}));  // a 16-byte reply key
  EXPECT_EQ(body.substr(18), Hex({0x10, 0xC0, 0x80, 0x10, 0x18, 0x01}));
}

TEST_F(SignInTest, TicketsAndNamesSurviveARestartInThePrivateFile) {
  ASSERT_EQ(SignInAlice(), 0);
  ASSERT_EQ(Next().name, "loginSuccessSig");
  const auto issued = server.issuedLogin(10001);
  ASSERT_TRUE(issued);
  ASSERT_TRUE(info().setOpenIDMap("open-a", "alice"));
  info().nalvoPlatformDataInit();

  auto fresh = Nalvo64_NalvySdk::initWithBasicInfo("1.0", 1, recorder_);
  std::vector<Nalvo64_MemSig> stored;
  ASSERT_EQ(fresh->userSigArray(&stored, "alice", kAppid, kBitmap, 0, nullptr, -1), 1);
  EXPECT_EQ(stored[0].sig, issued->d2);
  EXPECT_EQ(stored[0].sigKey, issued->d2Key);
  EXPECT_EQ(fresh->getTinyId(" alice "), "10001");
  EXPECT_EQ(fresh->getIdentifier("open-a"), "alice");
  EXPECT_EQ(info().configObjectForKey("NalvoUserName")["alice"].asString(), "10001");
  EXPECT_EQ(info().lastLoginUserAccount(), "alice");
  EXPECT_TRUE(info().loginHistory()["alice"]["loginTime"].isInt64());
  // The password signature is kept sealed under the installation's key.
  const auto sealed = info().pwdSigUser(10001);
  ASSERT_TRUE(sealed);
  EXPECT_NE(*sealed, issued->pwdSig);
  const auto key = info().tgtgtKeyFromKeyChain();
  ASSERT_TRUE(key);
  Nalvo64_MemSig pwd;
  ASSERT_EQ(info().sigDictionary()["10001"].decodeUserPwdSigData(
                *sealed, kAppid, reinterpret_cast<const uint8_t*>(key->data()), &pwd),
            0);
  EXPECT_EQ(pwd.sig, issued->pwdSig);

  // (Mode and key of the file: Nalvo64_TicketStoreTest.)
  const std::string path = plat::AppPaths::library() + "/" + Nalvo64_NalvoPlatformInfo::kSigFileName;
  const auto raw = plat::FileManager::contentsOfFile(path);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->find(issued->d2), std::string::npos);
  EXPECT_EQ(raw->find(Nalvo64_BytesToHex(issued->d2.data(), issued->d2.size())), std::string::npos);
}

TEST_F(SignInTest, NoAnswerInTimeReportsTheTimeOut) {
  testnet::Fault silent;
  silent.kind = testnet::FaultKind::DropReply;
  silent.command = "nalvo64.login";
  silent.times = 0;
  server.addFault(silent);
  engine_->setNalvoTimeout(3000);
  ASSERT_EQ(SignInAlice(), 0);
  ASSERT_TRUE(server.waitForRequest("nalvo64.login", 0, std::chrono::seconds(5)));
  EXPECT_EQ(recorder_->Count(), 0u);
  for (int i = 0; i < 15 && recorder_->Count() == 0; ++i) Advance(1);
  const Event e = Next();
  EXPECT_EQ(e.name, "loginFailed");
  EXPECT_TRUE(e.onQueue);
  EXPECT_EQ(e.result, -2200);
  EXPECT_EQ(e.err.dwErrorCode, -2200);
  EXPECT_EQ(e.err.sErrorMsg, "Network timeout, please try again later");
  EXPECT_FALSE(engine_->getTinyId("alice"));
  // The process is free again.
  server.clearFaults();
  ASSERT_EQ(SignInAlice(), 0);
  EXPECT_EQ(Next().name, "loginSuccessSig");
}

TEST_F(SignInTest, RefusalsAndFailuresCarryTheirCodes) {
  struct Case {
    const char* account;
    const char* password;
    int32_t result;
    const char* text;
  };
  const Case cases[] = {
      {"alice", "wrong", 1, "wrong password"},
      {"nobody", "secret", 3, "no such account"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    ASSERT_EQ(engine_->loginWithPasswd(c.account, 0, kAppid, c.password, kBitmap, 1), 0);
    const Event e = Next();
    EXPECT_EQ(e.name, "loginFailed");
    EXPECT_EQ(e.result, c.result);
    EXPECT_EQ(e.err.dwErrorCode, c.result);
    EXPECT_EQ(e.err.sErrorMsg, c.text);
  }
  EXPECT_FALSE(engine_->getTinyId("alice"));

  // Starts the engine refuses at once, with no delegate call.
  EXPECT_EQ(engine_->loginWithPasswd("  ", 0, kAppid, "x", kBitmap, 1), -2206);
  EXPECT_EQ(engine_->loginBySmsVerifyLogin("alice", 0, kAppid, "short", kBitmap, 32), -2206);
  EXPECT_EQ(engine_->refreshPictureData("alice", 0), -2206);
  EXPECT_EQ(engine_->checkPictureAndLogin("alice", "code", 0), -2206);
  EXPECT_EQ(engine_->refreshSmsVerifyLoginCode(kPhone, 0), -2206);
  EXPECT_EQ(engine_->checkSmsVerifyLoginCode(kPhone, "1", 0), -2206);
  int32_t tag = -1;
  EXPECT_EQ(engine_->loginByExchangeSig("alice", 0, kAppid, kAppid, kBitmap, 0, nullptr, &tag),
            -2206);
  EXPECT_EQ(tag, -1);
  Nalvo64_NalvySdk unowned("1.0", 1);  // its answers could reach nobody
  EXPECT_EQ(unowned.loginWithPasswd("alice", 0, kAppid, "secret", kBitmap, 1), -2205);
  info().setTestHost("127.0.0.1");  // the link takes no packet for a named host
  EXPECT_EQ(SignInAlice(), -2205);
  info().setTestHost("");
  // The wrong password went twice, the second time bound to alice's number.
  EXPECT_EQ(Records().size(), 3u);

  // A second start while tag 0 awaits its answer.
  testnet::Fault silent;
  silent.command = "nalvo64.login";
  silent.times = 0;
  server.addFault(silent);
  ASSERT_EQ(SignInAlice(), 0);
  EXPECT_EQ(SignInAlice(), -2207);
  EXPECT_EQ(engine_->checkSmsVerifyLoginAccount(kPhone, kAppid, 0), -2207);
  queue_->drain();
  EXPECT_EQ(recorder_->Count(), seen_);
}

TEST_F(SignInTest, AnUnreadableReplyIsAPackError) {
  server.setHandler("nalvo64.login", [](const testnet::SsoRequestRecord&) {
    testnet::SsoReply reply;
    reply.data = "\xff\xff\xff";
    return std::optional<testnet::SsoReply>(reply);
  });
  ASSERT_EQ(SignInAlice(), 0);
  const Event e = Next();
  EXPECT_EQ(e.name, "loginFailed");
  EXPECT_EQ(e.result, -2204);
  EXPECT_EQ(e.err.sErrorMsg, "Pack error");
}

TEST_F(SignInTest, TestModeUsesTheTestCommand) {
  info().setBIsTest(true);
  ASSERT_EQ(SignInAlice(), 0);
  ASSERT_EQ(Next().name, "loginSuccessSig");
  ASSERT_EQ(Records().size(), 2u);
  EXPECT_EQ(Records()[0].command, "nalvo64.login_test");
  EXPECT_EQ(Records()[1].command, "nalvo64.login_test");
}

TEST_F(SignInTest, AKnownNumberIsUsedAtOnceAndAnotherIsFollowedOnce) {
  // Mapped by the first sign-in, the number binds the second one's key.
  ASSERT_EQ(SignInAlice(), 0);
  ASSERT_EQ(Next().name, "loginSuccessSig");
  queue_->drain();
  ASSERT_EQ(SignInAlice(), 0);
  ASSERT_EQ(Next().name, "loginSuccessSig");
  auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].uin, 10001u);
  EXPECT_EQ(records[2].result, 0u);

  // A service that names yet another number after the engine followed
  // one ends the sign-in with that result.
  queue_->drain();
  std::atomic<int> asked{0};
  server.setHandler("nalvo64.login", [&asked](const testnet::SsoRequestRecord&) {
    const int n = ++asked;
    nalvo64::login::Reply reply;
    reply.set_result(nalvo64::login::RESULT_OTHER_NUMBER);
    reply.set_error_msg("sign in with the account's number");
    reply.set_uin(50000 + n);
    testnet::SsoReply out;
    out.data = reply.SerializeAsString();
    return std::optional<testnet::SsoReply>(out);
  });
  ASSERT_EQ(SignInAlice(), 0);
  const Event e = Next();
  EXPECT_EQ(e.name, "loginFailed");
  EXPECT_EQ(e.result, int32_t(nalvo64::login::RESULT_OTHER_NUMBER));
  EXPECT_EQ(e.err.sErrorMsg, "sign in with the account's number");
  queue_->drain();
  EXPECT_EQ(asked, 2);
  // The tickets of the first sign-ins stay.
  EXPECT_EQ(engine_->getTinyId("alice"), "10001");
}

TEST_F(SignInTest, APictureCodeComesBeforeTheTickets) {
  testnet::LoginAccount bob;
  bob.account = "bob";
  bob.password = "pw";
  bob.uin = 20002;
  bob.pictureCheck = true;
  bob.pictureCode = "ABCD";
  server.addLoginAccount(bob);

  ASSERT_EQ(engine_->loginWithPasswd("bob", 0, kAppid, "pw", kBitmap, 1), 0);
  Event e = Next();
  ASSERT_EQ(e.name, "showPicture");
  EXPECT_TRUE(e.onQueue);
  EXPECT_EQ(e.tag, 0);
  EXPECT_FALSE(e.bytes.empty());
  EXPECT_EQ(e.wording["pic_reason"].asString(), "enter the code in the picture");
  const std::string first = e.bytes;

  ASSERT_EQ(engine_->refreshPictureData("bob", 0), 0);
  e = Next();
  ASSERT_EQ(e.name, "refreshPictureSucc");
  EXPECT_NE(e.bytes, first);

  ASSERT_EQ(engine_->checkPictureAndLogin("bob", "WXYZ", 0), 0);
  e = Next();
  ASSERT_EQ(e.name, "showPicture");
  EXPECT_EQ(e.wording["pic_reason"].asString(), "wrong code, enter the code in the new picture");

  ASSERT_EQ(engine_->checkPictureAndLogin("bob", " ABCD ", 0), 0);
  e = Next();
  ASSERT_EQ(e.name, "loginSuccessSig");
  EXPECT_EQ(e.base.sUserMainAccount, "bob");
  EXPECT_EQ(engine_->getTinyId("bob"), "20002");
  queue_->drain();
  EXPECT_EQ(engine_->refreshPictureData("bob", 0), -2206);  // the picture is passed

  // The number asked first; every later step is bound to it.
  const auto records = Records();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].result, uint32_t(nalvo64::login::RESULT_OTHER_NUMBER));
  EXPECT_EQ(records[1].step, 1u);
  EXPECT_EQ(records[2].step, 2u);
  EXPECT_EQ(records[3].step, 3u);
  EXPECT_EQ(records[3].code, "WXYZ");
  EXPECT_EQ(records[4].code, "ABCD");
  EXPECT_EQ(records[4].bitmap, kBitmap);
  for (size_t i = 1; i < records.size(); ++i) EXPECT_EQ(records[i].uin, 20002u);
}

TEST_F(SignInTest, SmsVerificationThenTheSmsSignIn) {
  testnet::LoginAccount carol;
  carol.account = "carol";
  carol.password = "unused";
  carol.phone = kPhone;
  carol.uin = 30003;
  server.addLoginAccount(carol);
  server.setSmsCode(kPhone, "123456");
  server.setSmsIntervals(60, 300);

  ASSERT_EQ(engine_->checkSmsVerifyLoginAccount(kPhone, kAppid, 0), 0);
  Event e = Next();
  ASSERT_EQ(e.name, "inputSmsCodeBySmsVerifyLogin");
  EXPECT_TRUE(e.onQueue);
  EXPECT_EQ(e.reask, 60);
  EXPECT_EQ(e.expiry, 300);
  EXPECT_EQ(e.refreshFlag, 0);

  ASSERT_EQ(engine_->refreshSmsVerifyLoginCode(kPhone, 0), 0);
  e = Next();
  ASSERT_EQ(e.name, "inputSmsCodeBySmsVerifyLogin");
  EXPECT_EQ(e.refreshFlag, 1);

  ASSERT_EQ(engine_->checkSmsVerifyLoginCode(kPhone, "654321", 0), 0);
  e = Next();
  ASSERT_EQ(e.name, "inputSmsCodeErrorBySmsVerifyLogin");
  EXPECT_EQ(e.err.dwErrorCode, 4);
  EXPECT_EQ(info().cSmsVerifyLoginFlag(), 0);

  ASSERT_EQ(engine_->checkSmsVerifyLoginCode(kPhone, "123456", 0), 0);
  e = Next();
  ASSERT_EQ(e.name, "SmsCodeSuccessBySmsVerifyLogin");
  EXPECT_EQ(info().cSmsVerifyLoginFlag(), 1);
  EXPECT_EQ(info().SmsVerifyLoginPhone(), kPhone);
  EXPECT_EQ(info().ddwSmsVerifyLoginMUin(), 30003u);
  const std::string oneTime = info().mVerifyLoginPassWordMd5();
  ASSERT_EQ(oneTime.size(), 16u);
  queue_->drain();
  EXPECT_EQ(engine_->refreshSmsVerifyLoginCode(kPhone, 0), -2206);  // the code is spent
  // The check went out under MD5(MD5("123456") || phone).
  const std::string smsKey = Hex({0x68, 0x9E, 0xAE, 0xB0, 0xD1, 0x68, 0x9D, 0x38, 0x94, 0x90,
                                  0xAB, 0xBD, 0xCF, 0x6F, 0xC1, 0x09});
  nalvo64::login::StepBody check;
  ASSERT_TRUE(check.ParseFromString(Decipher(LastRawRequest().body(), smsKey)));
  EXPECT_EQ(check.login_md5(), oneTime);

  ASSERT_EQ(engine_->loginBySmsVerifyLogin(kPhone, 0, kAppid, oneTime, kBitmap, 32), 0);
  e = Next();
  ASSERT_EQ(e.name, "loginSuccessSig");
  EXPECT_EQ(e.base.sUserMainAccount, kPhone);
  EXPECT_EQ(engine_->getTinyId(kPhone), "30003");
  EXPECT_EQ(Records().back().flags, 32u);

  // The one-time password served once.
  ASSERT_EQ(engine_->loginBySmsVerifyLogin(kPhone, 0, kAppid, oneTime, kBitmap, 32), 0);
  e = Next();
  EXPECT_EQ(e.name, "loginFailed");
  EXPECT_EQ(e.result, 1);

  // A phone the service does not know.
  ASSERT_EQ(engine_->checkSmsVerifyLoginAccount("10000000000", kAppid, 0), 0);
  e = Next();
  EXPECT_EQ(e.name, "SmsVerifyLoginFailed");
  EXPECT_EQ(e.result, 3);
}

TEST_F(SignInTest, AnExchangeOfTheStoredTicketsRunsOnATagOfItsOwn) {
  ASSERT_EQ(SignInAlice(), 0);
  ASSERT_EQ(Next().name, "loginSuccessSig");
  const auto first = *server.issuedLogin(10001);

  int32_t tag = 0;
  ASSERT_EQ(engine_->loginByExchangeSig(" alice", 0, kAppid, kAppid, kBitmap, 0, nullptr, &tag),
            0);
  EXPECT_GT(tag, 0);
  const Event e = Next();
  ASSERT_EQ(e.name, "loginSuccessSig");
  EXPECT_TRUE(e.onQueue);
  EXPECT_EQ(e.tag, tag);
  const auto second = *server.issuedLogin(10001);
  EXPECT_NE(second.d2, first.d2);
  std::vector<Nalvo64_MemSig> stored;
  ASSERT_EQ(engine_->userSigArray(&stored, "alice", kAppid, kBitmap, 0, nullptr, -1), 1);
  EXPECT_EQ(stored[0].sig, second.d2);
  EXPECT_EQ(stored[0].sigKey, second.d2Key);
  EXPECT_EQ(stored[1].sig, second.tgt);

  const auto records = Records();
  EXPECT_EQ(records.back().step, 7u);
  EXPECT_EQ(records.back().tgt, first.tgt);
  EXPECT_EQ(records.back().targetAppid, kAppid);
  EXPECT_EQ(LastRawRequest().d2(), first.d2);
  // Done with its answer, the exchange's process is gone; tag 0 stays.
  queue_->drain();
  EXPECT_FALSE(engine_->userLoginProcessManager().hasProcess(tag));
  EXPECT_TRUE(engine_->userLoginProcessManager().hasProcess(0));

  // A D2 the service no longer knows.
  server.revokeTicket(second.d2);
  ASSERT_EQ(engine_->loginByExchangeSig("alice", 0, kAppid, kAppid, kBitmap, 0, nullptr, &tag), 0);
  const Event failed = Next();
  EXPECT_EQ(failed.name, "loginFailed");
  EXPECT_EQ(failed.result, 6);
}

TEST_F(SignInTest, AGuestSignsInWithItsRegisteredDigestAndNoPicture) {
  const std::string digest(16, '\x5a');
  testnet::LoginAccount guest;
  guest.account = "guest_1";
  guest.passwordMd5 = digest;
  guest.uin = 40004;
  guest.pictureCheck = true;
  server.addLoginAccount(guest);
  ASSERT_EQ(engine_->loginBySmsVerifyLogin("guest_1", 0, kAppid, digest, kBitmap, 64), 0);
  const Event e = Next();
  ASSERT_EQ(e.name, "loginSuccessSig");
  EXPECT_EQ(e.base.sUserMainAccount, "guest_1");
  EXPECT_EQ(Records().back().flags, 64u);
  EXPECT_EQ(engine_->getTinyId("guest_1"), "40004");
}

TEST_F(SignInTest, TheLogLevelDecidesWhatReachesTheConsole) {
  plat::ConsoleLog::Capture console;
  // Other parts of the process write to the console too: count ours.
  auto echoed = [&] {
    size_t n = 0;
    for (const auto& m : console.messages())
      n += m.find("sign-in without an account") != std::string::npos;
    return n;
  };
  engine_->setLogLevel(0);
  EXPECT_EQ(engine_->loginWithPasswd("", 0, kAppid, "x", kBitmap, 1), -2206);
  EXPECT_EQ(echoed(), 0u);
  engine_->setLogLevel(1);
  EXPECT_EQ(engine_->loginWithPasswd("", 0, kAppid, "x", kBitmap, 1), -2206);
  EXPECT_EQ(echoed(), 1u);
  engine_->setLogLevel(0);
}

TEST_F(SignInTest, ResettingTheProcessDropsItsAnswer) {
  testnet::Fault late;
  late.kind = testnet::FaultKind::DropReply;
  late.command = "nalvo64.login";
  server.addFault(late);
  ASSERT_EQ(SignInAlice(), 0);
  ASSERT_TRUE(server.waitForRequest("nalvo64.login", 0, std::chrono::seconds(5)));
  engine_->customDataByTag(0).loginUserAccount = "alice";
  engine_->resetLoginProcess(0);
  EXPECT_EQ(engine_->customDataByTag(0).loginUserAccount, "");
  // A new flow starts at once; the first one's time-out reaches nobody.
  ASSERT_EQ(SignInAlice(), 0);
  EXPECT_EQ(Next().name, "loginSuccessSig");
  for (int i = 0; i < 15; ++i) Advance(1);
  queue_->drain();
  EXPECT_EQ(recorder_->Count(), 1u);
}

}  // namespace
