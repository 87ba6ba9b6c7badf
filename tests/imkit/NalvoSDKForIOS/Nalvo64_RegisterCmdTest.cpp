// The registration commands' frames, byte for byte: the head and length
// of every request, the device block with its records, the step bodies
// and their ciphering, and the readers of the replies (length and end-byte
// checks, the times section, tokens, commit blocks, the guest reply).
#include "imkit/NalvoSDKForIOS/Nalvo64_RegisterCmd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

#include "SGNTestSupport.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Crypto.h"

namespace {

using sgntest::Bytes;

std::string Md5Of(const std::string& bytes) {
  const auto digest = plat::Crypto::md5(plat::ByteView(bytes));
  return std::string(digest.begin(), digest.end());
}

// MD5(MD5(password) ‖ number as 8 big-endian bytes), worked out here.
std::string PasswordKeyOf(const std::string& password, uint64_t number) {
  std::string material = Md5Of(password);
  for (int shift = 56; shift >= 0; shift -= 8) material.push_back(char((number >> shift) & 0xff));
  return Md5Of(material);
}

std::string Encoded(Nalvo64_RegisterCmd& command) {
  std::string out;
  EXPECT_EQ(command.encode(&out), 0);
  return out;
}

// The head every request starts with: 2, the frame's length, version 1,
// the command, 4 and four zero bytes.
std::string Head(uint16_t length, uint16_t command) {
  return Bytes({2, length >> 8, length & 0xff, 0, 1, command >> 8, command & 0xff, 4, 0, 0, 0, 0});
}

class RegisterCmdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Nalvo64_NalvoPlatformInfo::shared().nalvoPlatformDataInit();
    plat::BuildSettings::shared().overrideForTesting("bundle.CFBundleIdentifier",
                                                     "com.example.app.test");  // 20 bytes
    YorSDKProxy::sharedInstance().setLogListener(logs_);
  }
  void TearDown() override {
    YorSDKProxy::sharedInstance().setLogListener(nullptr);
    plat::BuildSettings::shared().resetForTesting();
    Nalvo64_NalvoPlatformInfo::shared().nalvoPlatformDataInit();
  }
  // The device fields of the ask tests.
  template <class C>
  static void Fill(C& command, const std::string& name) {
    command.dwAccType = 0;
    command.osVer = "16.4";
    command.appName = "ab";
    command.appVer = "1.0";
    command.dwCountry = 86;
    command.dwLang = 2052;
    command.dwSdkAppid = 0x01020304;
    command.guid = std::string(16, '\x11');
    if constexpr (std::is_same_v<C, Nalvo64_RegisterCmd_0x61>) {
      command.accountName = name;
    } else {
      command.phoneNo = name;
    }
  }
  // The device block as the table lays it out, up to the record count.
  static std::string DeviceBlock(const std::string& name) {
    std::string b = Bytes({0, 0, 0, 0, int(name.size())}) + name + Bytes({4});
    b += Bytes({4}) + "16.4" + Bytes({2}) + "ab" + Bytes({3}) + "1.0";
    b += Bytes({0, 0, 0, 86, 0, 0, 0x08, 0x04, 1, 2, 3, 4});
    b += Bytes({16}) + std::string(16, '\x11');
    return b;
  }
  static std::string Record0x1() {
    return Bytes({1, 38}) + std::string(16, '\0') + Bytes({0, 20}) + "com.example.app.test";
  }
  static std::vector<std::shared_ptr<Nalvo64_RegTlv>> OutsideRecords() {
    auto type = std::make_shared<Nalvo64_RegTlv_0x2>();
    type->accountType_ = 7;
    std::vector<std::shared_ptr<Nalvo64_RegTlv>> list{type};
    const std::pair<uint16_t, std::string> texts[] = {{3, "app1"}, {4, "openid"}, {5, "tok"}};
    for (const auto& [tag, text] : texts) {
      auto record = std::make_shared<Nalvo64_RegTlv_Buff>();
      record->tag_ = tag;
      record->buff_ = text;
      list.push_back(record);
    }
    return list;
  }

  plat::ScopedTestHome home_;
  std::shared_ptr<sgntest::LogCapture> logs_ = std::make_shared<sgntest::LogCapture>();
};

TEST_F(RegisterCmdTest, AnAskAgainRequestWithA24ByteTokenIs38Bytes) {
  const std::string token = "ABCDEFGHIJKLMNOPQRSTUVWX";
  Nalvo64_RegisterCmd_0x24 sms;
  Nalvo64_RegisterCmd_0x34 pwdReg;
  Nalvo64_RegisterCmd_0x41 pwdReset;
  for (auto [command, number] : {std::pair<Nalvo64_RegisterCmd*, int>{&sms, 0x24},
                                 {&pwdReg, 0x34},
                                 {&pwdReset, 0x41}}) {
    command->tokenData = token;
    const std::string frame = Encoded(*command);
    EXPECT_EQ(frame, Head(38, uint16_t(number)) + Bytes({24}) + token + Bytes({3})) << number;
    EXPECT_EQ(frame.size(), 38u);
  }
}

TEST_F(RegisterCmdTest, AnSmsAskCarriesRecord0x1WithTheBundleIdentifier) {
  Nalvo64_RegisterCmd_0x21 command;
  Fill(command, "13800138000");
  const std::string body = DeviceBlock("13800138000") + Bytes({1}) + Record0x1();
  EXPECT_EQ(Encoded(command), Head(uint16_t(body.size() + 13), 0x21) + body + Bytes({3}));
}

TEST_F(RegisterCmdTest, OutsideAccountRecordsFollowRecord0x1InOrder) {
  const std::string outside = Bytes({2, 4, 0, 0, 0, 7}) + Bytes({3, 4}) + "app1" + Bytes({4, 6}) +
                              "openid" + Bytes({5, 3}) + "tok";
  Nalvo64_RegisterCmd_0x31 pwdReg;
  Fill(pwdReg, "13800138000");
  pwdReg.arrReqTlvs = OutsideRecords();
  std::string body = DeviceBlock("13800138000") + Bytes({5}) + Record0x1() + outside;
  EXPECT_EQ(Encoded(pwdReg), Head(uint16_t(body.size() + 13), 0x31) + body + Bytes({3}));

  Nalvo64_RegisterCmd_0x61 account;
  Fill(account, "alice");
  account.arrReqTlvs = OutsideRecords();
  body = DeviceBlock("alice") + Bytes({5}) + Record0x1() + outside;
  EXPECT_EQ(Encoded(account), Head(uint16_t(body.size() + 13), 0x61) + body + Bytes({3}));

  // A reset asks with record 0x1 alone, whatever the list holds.
  Nalvo64_RegisterCmd_0x40 reset;
  Fill(reset, "13800138000");
  reset.arrReqTlvs = OutsideRecords();
  body = DeviceBlock("13800138000") + Bytes({1}) + Record0x1();
  EXPECT_EQ(Encoded(reset), Head(uint16_t(body.size() + 13), 0x40) + body + Bytes({3}));
}

TEST_F(RegisterCmdTest, ATextOverAOneByteLengthIsRefusedNotCut) {
  Nalvo64_RegisterCmd_0x21 longPhone;
  Fill(longPhone, std::string(256, '1'));
  std::string out;
  EXPECT_EQ(longPhone.encode(&out), -1);
  EXPECT_TRUE(out.empty());

  Nalvo64_RegisterCmd_0x21 fits;
  Fill(fits, std::string(255, '1'));
  EXPECT_EQ(fits.encode(&out), 0);
  EXPECT_EQ((uint8_t(out[1]) << 8) | uint8_t(out[2]), int(out.size()));

  Nalvo64_RegisterCmd_0x24 longToken;
  longToken.tokenData = std::string(256, 't');
  out.clear();
  EXPECT_EQ(longToken.encode(&out), -1);

  Nalvo64_RegTlv_Buff record;
  record.tag_ = 5;
  EXPECT_EQ(record.encode(nullptr), -1);
  record.buff_ = std::string(256, 'x');
  EXPECT_EQ(record.encode(&out), -1);
}

TEST_F(RegisterCmdTest, VerifyEnciphersTheTokenUnderTheCodesDigest) {
  Nalvo64_RegisterCmd_0x25 command;
  command.tokenData = "tok";
  command.msgCode = "123456";
  const std::string frame = Encoded(command);
  EXPECT_EQ(command.msgCodeMd5, Md5Of("123456"));
  ASSERT_GT(frame.size(), 20u);
  EXPECT_EQ(frame.substr(0, 12), Head(uint16_t(frame.size()), 0x25));
  EXPECT_EQ(frame.substr(12, 4), Bytes({3}) + "tok");
  const size_t sealedLength = (uint8_t(frame[16]) << 8) | uint8_t(frame[17]);
  ASSERT_EQ(frame.size(), 18 + sealedLength + 1);
  const auto plain = Nalvo64_TeaDecryptBytes(frame.substr(18, sealedLength), Md5Of("123456"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, Bytes({3}) + "tok");
}

TEST_F(RegisterCmdTest, CommitsCarryThePasswordKeyOfTheVerifiedNumber) {
  Nalvo64_NalvoPlatformInfo::shared().setDdwSmsVerifyLoginMUin(0x0102030405060708ull);
  Nalvo64_RegisterCmd_0x36 command;
  command.tokenData = "tok";
  command.msgCode = "4321";
  command.userPwd = "secret-pass";
  const std::string frame = Encoded(command);
  const size_t sealedLength = (uint8_t(frame[16]) << 8) | uint8_t(frame[17]);
  const auto plain = Nalvo64_TeaDecryptBytes(frame.substr(18, sealedLength), Md5Of("4321"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, Bytes({3}) + "tok" + Bytes({16}) +
                        PasswordKeyOf("secret-pass", 0x0102030405060708ull) + Bytes({0}));

  // The SMS commit's own password: its digest and the flag wait for the
  // SMS-verified sign-in.
  Nalvo64_RegisterCmd_0x26 sms;
  sms.tokenData = "tok";
  sms.msgCode = "4321";
  sms.mPassWord = "Abcdefgh12345678";
  Encoded(sms);
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  EXPECT_EQ(info.cSmsVerifyLoginFlag(), 1);
  EXPECT_EQ(info.mVerifyLoginPassWordMd5(), Md5Of("Abcdefgh12345678"));
}

TEST_F(RegisterCmdTest, ACommitWithAnEmptyTokenIsEncipheredUnderTheFallbackKey) {
  Nalvo64_RegisterCmd_0x43 command;
  command.msgCode = "4321";
  command.userPwd = "secret-pass";
  std::string out;
  plat::BuildSettings::shared().overrideForTesting(
      SGNHelper::settingPath(Nalvo64_RegisterCmd::kFallbackKeySetting), "");
  EXPECT_EQ(command.encode(&out), -1) << "no fallback key is set";

  plat::BuildSettings::shared().overrideForTesting(
      SGNHelper::settingPath(Nalvo64_RegisterCmd::kFallbackKeySetting), "0123456789ABCDEF");
  const std::string frame = Encoded(command);
  EXPECT_EQ(frame[12], '\0');
  const size_t sealedLength = (uint8_t(frame[13]) << 8) | uint8_t(frame[14]);
  ASSERT_EQ(frame.size(), 15 + sealedLength + 1);
  const auto plain = Nalvo64_TeaDecryptBytes(frame.substr(15, sealedLength), "0123456789ABCDEF");
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, Bytes({0, 16}) + PasswordKeyOf("secret-pass", 0) + Bytes({0}));

  // Not 16 hexadecimal characters: no key.
  plat::BuildSettings::shared().overrideForTesting(
      SGNHelper::settingPath(Nalvo64_RegisterCmd::kFallbackKeySetting), "0123456789ABCDEG");
  EXPECT_FALSE(Nalvo64_RegisterCmd::fallbackKey());
}

TEST_F(RegisterCmdTest, TheStringAccountCommitIsInTheClear) {
  Nalvo64_RegisterCmd_0x66 command;
  command.tokenData = "tk";
  command.userPassword = "password1";
  command.ddwSalt = 40001;
  const std::string body = Bytes({2}) + "tk" + Bytes({16}) + PasswordKeyOf("password1", 40001) +
                           Bytes({0});
  EXPECT_EQ(Encoded(command), Head(uint16_t(body.size() + 13), 0x66) + body + Bytes({3}));
}

// A reply of the ask family: head, code, times (t and the two values when
// t is not 0), token, notice, end.
std::string AskReply(uint16_t command, int code, std::string times, const std::string& token,
                     const std::string& notice, int first = 2, int last = 3, int lengthDelta = 0) {
  std::string body = Bytes({code}) + times + Bytes({int(token.size())}) + token +
                     Bytes({int(notice.size()) >> 8, int(notice.size()) & 0xff}) + notice;
  std::string frame = Head(uint16_t(body.size() + 13 + lengthDelta), command) + body + Bytes({last});
  frame[0] = char(first);
  return frame;
}

TEST_F(RegisterCmdTest, AskRepliesAreCheckedForLengthAndEndByte) {
  const std::string times = Bytes({0, 4, 0, 60, 1, 44});
  Nalvo64_RegisterCmd_0x21 good;
  EXPECT_EQ(good.decode(AskReply(0x21, 0, times, "abc", "hi")), 0);
  EXPECT_EQ(good.wNextResendTime, 60);
  EXPECT_EQ(good.wTotalTimeOver, 300);
  EXPECT_EQ(good.tokenData, "abc");
  EXPECT_EQ(good.noticeInfo, "hi");
  EXPECT_EQ(good.wCmd, 0x21);
  EXPECT_EQ(good.wVer, 1);

  Nalvo64_RegisterCmd_0x21 shortLength;
  const std::string reply = AskReply(0x21, 0, times, "abc", "hi", 2, 3, -1);
  EXPECT_EQ(shortLength.decode(reply), -1);
  EXPECT_TRUE(logs_->appears("Register return pkg len error, recv=" + std::to_string(reply.size()) +
                         ", pkghead=" + std::to_string(reply.size() - 1)));

  Nalvo64_RegisterCmd_0x21 wrongEnd;
  EXPECT_EQ(wrongEnd.decode(AskReply(0x21, 0, times, "abc", "hi", 2, 4)), -2);
  Nalvo64_RegisterCmd_0x21 wrongStart;
  EXPECT_EQ(wrongStart.decode(AskReply(0x21, 0, times, "abc", "hi", 9, 3)), -1);

  // The ask-again reply reads neither its first byte nor its last.
  Nalvo64_RegisterCmd_0x24 again;
  EXPECT_EQ(again.decode(AskReply(0x24, 0, times, "def", "", 9, 7)), 0);
  EXPECT_EQ(again.tokenData, "def");
  EXPECT_EQ(again.wTotalTimeOver, 300);
}

TEST_F(RegisterCmdTest, TheTimesSectionAndLongTokens) {
  Nalvo64_RegisterCmd_0x31 none;
  EXPECT_EQ(none.decode(AskReply(0x31, 0, Bytes({0, 0}), "abc", "")), 0);
  EXPECT_EQ(none.wNextResendTime, 0);
  EXPECT_EQ(none.wTotalTimeOver, 0);
  EXPECT_EQ(none.tokenData, "abc");

  // Any non-zero length: exactly the two values follow.
  Nalvo64_RegisterCmd_0x40 nine;
  EXPECT_EQ(nine.decode(AskReply(0x40, 5, Bytes({0, 9, 0, 1, 0, 2}), "abc", "busy")), 0);
  EXPECT_EQ(nine.wNextResendTime, 1);
  EXPECT_EQ(nine.wTotalTimeOver, 2);
  EXPECT_EQ(nine.cReplayCode, 5);
  EXPECT_EQ(nine.noticeInfo, "busy");

  Nalvo64_RegisterCmd_0x21 long200;
  EXPECT_EQ(long200.decode(AskReply(0x21, 0, Bytes({0, 0}), std::string(200, 'z'), "")), 0);
  EXPECT_EQ(long200.tokenData.size(), 200u);

  // A notice longer than what remains.
  std::string overrun = AskReply(0x21, 0, Bytes({0, 0}), "abc", "hi");
  overrun[overrun.size() - 4] = 9;
  Nalvo64_RegisterCmd_0x21 bad;
  EXPECT_NE(bad.decode(overrun), 0);
  EXPECT_TRUE(logs_->appears("ERROR notice len = 9"));
}

std::string CommitReply(uint16_t command, const std::string& sealed, const std::string& token,
                        const std::string& notice) {
  std::string body = Bytes({0, int(sealed.size()) >> 8, int(sealed.size()) & 0xff}) + sealed +
                     Bytes({int(token.size())}) + token +
                     Bytes({int(notice.size()) >> 8, int(notice.size()) & 0xff}) + notice;
  return Head(uint16_t(body.size() + 13), command) + body + Bytes({3});
}

TEST_F(RegisterCmdTest, CommitRepliesReadTheirBlockUnderTheCodesDigest) {
  Nalvo64_RegisterCmd_0x36 empty;
  empty.msgCode = "1111";
  EXPECT_EQ(empty.decode(CommitReply(0x36, "", "outer", "done")), 0);
  EXPECT_EQ(empty.tokenData, "outer");
  EXPECT_EQ(empty.noticeInfo, "done");

  const std::string block = Bytes({5}) + "inner" + Bytes({0, 3}) + "sig" + Bytes({1, 9, 2}) + "xy";
  const std::string sealed = *Nalvo64_TeaEncryptBytes(block, Md5Of("1111"));
  Nalvo64_RegisterCmd_0x26 sms;
  sms.msgCode = "1111";
  EXPECT_EQ(sms.decode(CommitReply(0x26, sealed, "after", "")), 0);
  EXPECT_EQ(sms.freeSigData, "sig");
  EXPECT_EQ(sms.tokenData, "after");
  EXPECT_TRUE(logs_->appears("tlv tags 9, cTlvLen 2"));

  Nalvo64_RegisterCmd_0x43 wrongCode;
  wrongCode.msgCode = "2222";
  EXPECT_NE(wrongCode.decode(CommitReply(0x43, sealed, "after", "")), 0);
  EXPECT_TRUE(logs_->appears("Decrypt error. content: " +
                         Nalvo64_BytesToHex(sealed.data(), sealed.size())));
}

TEST_F(RegisterCmdTest, VerifyAndRegisterRepliesKeepTheirSalt) {
  std::string body = Bytes({0, 0, 0, 0, 0, 0, 0, 0x9c, 0x41}) + Bytes({2}) + "tk" + Bytes({0, 0});
  Nalvo64_RegisterCmd_0x35 verify;
  EXPECT_EQ(verify.decode(Head(uint16_t(body.size() + 13), 0x35) + body + Bytes({3})), 0);
  EXPECT_EQ(verify.ddwSalt, 40001u);
  EXPECT_EQ(Nalvo64_NalvoPlatformInfo::shared().ddwSmsVerifyLoginMUin(), 40001u);
  EXPECT_TRUE(logs_->appears("ddwSalt 40001 "));

  body = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 2, 0xaa, 0xbb}) + Bytes({2}) + "tk" + Bytes({0, 1}) +
         "n";
  Nalvo64_RegisterCmd_0x61 account;
  EXPECT_EQ(account.decode(Head(uint16_t(body.size() + 13), 0x61) + body + Bytes({3})), 0);
  EXPECT_EQ(account.ddwSalt, 7u);
  EXPECT_EQ(account.tokenData, "tk");
  EXPECT_EQ(account.noticeInfo, "n");

  body = Bytes({0, 2, 1, 1, 'a', 2, 0}) + Bytes({2}) + "tk" + Bytes({0, 0});
  Nalvo64_RegisterCmd_0x66 commit;
  EXPECT_EQ(commit.decode(Head(uint16_t(body.size() + 13), 0x66) + body + Bytes({3})), 0);
  EXPECT_EQ(commit.tokenData, "tk");
}

TEST_F(RegisterCmdTest, TheGuestReplyAndItsOverruns) {
  auto reply = [](int idLength, const std::string& id, const std::string& tail) {
    const std::string body = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0x69, 0x00, 0x00, 0x00,
                                    idLength}) +
                             id + tail;
    return Head(uint16_t(body.size() + 13), 0x76) + body + Bytes({3});
  };
  Nalvo64_RegisterCmd_0x76 guest;
  EXPECT_EQ(guest.decode(reply(5, "guest", Bytes({1, 7, 1, 0}) + Bytes({0, 2}) + "ok")), 0);
  EXPECT_EQ(guest.rspBody.ddwSalt, 5u);
  EXPECT_EQ(guest.rspBody.ddwRegTime, 0x69000000u);
  EXPECT_EQ(guest.rspBody.aUserId, "guest");
  EXPECT_EQ(guest.rspBody.sPromptInfo, "ok");
  EXPECT_EQ(guest.noticeInfo, "ok");

  Nalvo64_RegisterCmd_0x76 longId;
  EXPECT_NE(longId.decode(reply(200, "guest", "")), 0);
  EXPECT_TRUE(logs_->appears("decode userid error, buf not enough, need:200"));
  Nalvo64_RegisterCmd_0x76 longPrompt;
  EXPECT_NE(longPrompt.decode(reply(5, "guest", Bytes({0, 0, 90}) + "ok")), 0);
  EXPECT_TRUE(logs_->appears("decode prompt error, buf not enough, need:90"));

  // The request: the random password's digest with the device fields.
  Nalvo64_RegisterCmd_0x76 request;
  ASSERT_EQ(request.pwd.size(), 16u);
  EXPECT_EQ(request.reqBody.aPwdMd5, Md5Of(request.pwd));
  const std::string frame = Encoded(request);
  EXPECT_NE(frame.find(Bytes({16}) + request.reqBody.aPwdMd5 + Bytes({1}) + Record0x1()),
            std::string::npos);
}

}  // namespace
