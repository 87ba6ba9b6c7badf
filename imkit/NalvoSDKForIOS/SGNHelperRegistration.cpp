// Registration and password reset of SGNHelper: the steps of the four
// flows (password registration, password reset, SMS registration, string
// account) that send the account service's registration commands under
// role 5513, and the handling of their replies and of the guest
// registration's. A flow's state (token, code, account, password) lives in
// the helper between steps; steps run under the object's lock, replies on
// the thread that delivers them.
#include <memory>

#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_LogPrint.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_RegisterCmd.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "platform/Text.h"

// The operation types and log lines of one code flow.
struct SGNRegFlow {
  enum class CommitNeeds { kToken, kCode, kNothing };
  int32_t ask;
  int32_t reask;
  int32_t verify;
  int32_t commit;
  const char* askEnter;  // nullptr: no entry line
  int32_t askEnterLevel;
  const char* reaskEnter;
  const char* verifyEnter;
  const char* commitEnter;
  bool tokenNonEmpty;  // ask again and verify refuse an empty token too
  CommitNeeds commitNeeds;
};

namespace {

constexpr const char* kHasInProcess = "Has in Process, return error";
constexpr const char* kTokenError = "Token error, return error";
constexpr const char* kListenerNil = "listener is nil";
constexpr size_t kRegisterBufferCapacity = 512;
constexpr size_t kSmsPasswordLength = 16;

const SGNRegFlow kPwdRegFlow{6,
                             7,
                             8,
                             9,
                             "SGNPwdRegAskCode enter",
                             4,
                             "SGNPwdRegReaskCode enter",
                             "SGNPwdRegVerifyCode enter",
                             "SGNPwdRegCommit enter",
                             false,
                             SGNRegFlow::CommitNeeds::kToken};
const SGNRegFlow kPwdResetFlow{10,      11,      12,    13,
                               "SGNPwdResetAskCode enter",
                               2,       nullptr, nullptr, nullptr,
                               false,   SGNRegFlow::CommitNeeds::kCode};
const SGNRegFlow kSmsRegFlow{14,
                             15,
                             16,
                             17,
                             "registerSubmitPhoneNo enter",
                             4,
                             "registerResendSms enter",
                             "registerVerifySmsCode enter",
                             "registerGetAccount enter",
                             true,
                             SGNRegFlow::CommitNeeds::kNothing};

// The command of an operation type, with its version and number set.
std::unique_ptr<Nalvo64_RegisterCmd> RegCommandFor(int32_t type) {
  switch (type) {
    case 6: return std::make_unique<Nalvo64_RegisterCmd_0x31>();
    case 7: return std::make_unique<Nalvo64_RegisterCmd_0x34>();
    case 8: return std::make_unique<Nalvo64_RegisterCmd_0x35>();
    case 9: return std::make_unique<Nalvo64_RegisterCmd_0x36>();
    case 10: return std::make_unique<Nalvo64_RegisterCmd_0x40>();
    case 11: return std::make_unique<Nalvo64_RegisterCmd_0x41>();
    case 12: return std::make_unique<Nalvo64_RegisterCmd_0x42>();
    case 13: return std::make_unique<Nalvo64_RegisterCmd_0x43>();
    case 14: return std::make_unique<Nalvo64_RegisterCmd_0x21>();
    case 15: return std::make_unique<Nalvo64_RegisterCmd_0x24>();
    case 16: return std::make_unique<Nalvo64_RegisterCmd_0x25>();
    case 17: return std::make_unique<Nalvo64_RegisterCmd_0x26>();
    case 18: return std::make_unique<Nalvo64_RegisterCmd_0x61>();
    case 19: return std::make_unique<Nalvo64_RegisterCmd_0x66>();
    case 20: return std::make_unique<Nalvo64_RegisterCmd_0x76>();
    default: return nullptr;
  }
}

// The records of an outside account, in their order; only what is given.
Nalvo64_RegTlvList OutsideRecords(uint32_t accountType, const std::string& openAppid,
                                  const std::string& openId, const std::string& accessToken) {
  Nalvo64_RegTlvList records;
  if (accountType != 0) {
    auto type = std::make_shared<Nalvo64_RegTlv_0x2>();
    type->accountType_ = accountType;
    records.push_back(type);
  }
  const std::pair<uint16_t, const std::string*> texts[] = {
      {Nalvo64_RegTlv_Buff::kTagOpenAppid, &openAppid},
      {Nalvo64_RegTlv_Buff::kTagOpenId, &openId},
      {Nalvo64_RegTlv_Buff::kTagAccessToken, &accessToken}};
  for (const auto& [tag, text] : texts) {
    if (text->empty()) continue;
    auto record = std::make_shared<Nalvo64_RegTlv_Buff>();
    record->tag_ = tag;
    record->buff_ = *text;
    records.push_back(record);
  }
  return records;
}

bool OutsideAccountComplete(uint32_t accountType, const std::string& openAppid,
                            const std::string& openId, const std::string& accessToken) {
  return accountType != 0 && !openAppid.empty() && !openId.empty() && !accessToken.empty();
}

// Each byte of the UTF-8 form mapped to small letters on its own: ASCII
// capitals change, every other byte stays.
std::string SmallLetters(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

SGNUserInfo UserFor(const std::string& identifier) {
  SGNUserInfo user;
  user.accountType = 0;
  user.identifier = identifier;
  return user;
}

// The family of a registration type: its listener's failure operation.
template <class L>
void RegFail(const std::shared_ptr<SGNListener>& listener,
             void (L::*fail)(const std::optional<SGNErrInfo>&), const char* family,
             const std::optional<SGNErrInfo>& error, const std::string& returnInfo) {
  auto target = std::dynamic_pointer_cast<L>(listener);
  if (target) {
    ((*target).*fail)(error);
    return;
  }
  if (error) {
    NALVO64_LOG(4, std::string("no On") + family + "Fail ,return:" + returnInfo);
  } else {
    NALVO64_LOG(3, std::string("On") + family + "Fail, return:" + returnInfo);
  }
}

}  // namespace

// ---- Sending ----

int32_t SGNHelper::sendRegister(Nalvo64_RegisterCmd& command, int32_t type) {
  std::string buffer;
  buffer.reserve(kRegisterBufferCapacity);
  if (command.encode(&buffer) != 0) return kErrGuestEncode;
  return SendTrans(buffer, kRoleRegister, type);
}

std::string SGNHelper::flowAccount() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return account_;
}

std::optional<std::string> SGNHelper::flowToken() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return token_;
}

// ---- The code flows' steps ----

int32_t SGNHelper::regAskCode(const SGNRegFlow& flow, const std::string& phone,
                              uint32_t accountType, const std::string& openAppid,
                              const std::string& openId, const std::string& accessToken,
                              std::shared_ptr<SGNListener> listener) {
  const auto held = lock();
  if (flow.askEnter) NALVO64_LOG(flow.askEnterLevel, flow.askEnter);
  if (inProgress_) {
    NALVO64_LOG(2, kHasInProcess);
    return kErrHasInProcess;
  }
  if (phone.empty()) {
    NALVO64_LOG(2, "check phone and ID account fail");
    return kErrHasInProcess;
  }
  if (!listener) {
    NALVO64_LOG(2, kListenerNil);
    return kErrOpenEncode;
  }
  setListener(listener);
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  std::unique_ptr<Nalvo64_RegisterCmd> made = RegCommandFor(flow.ask);
  auto& command = static_cast<Nalvo64_RegisterCmd_0x21&>(*made);
  command.dwAccType = 0;
  command.phoneNo = phone;
  command.appVer = appVersion_;
  command.appName = info.appMainBundleIndentify();
  command.osVer = info.iosVer();
  command.dwCountry = country_;
  command.dwLang = language_;
  command.dwSdkAppid = appid_;
  command.guid = info.guid();
  command.arrReqTlvs = OutsideRecords(accountType, openAppid, openId, accessToken);
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    account_ = phone;
  }
  return sendRegister(command, flow.ask);
}

int32_t SGNHelper::regTokenStep(const SGNRegFlow& flow, bool verify, const std::string& code,
                                std::shared_ptr<SGNListener> listener) {
  const auto held = lock();
  const char* enter = verify ? flow.verifyEnter : flow.reaskEnter;
  if (enter) NALVO64_LOG(4, enter);
  const int32_t type = operationType_;
  if ((type != flow.ask && type != flow.reask) || inProgress_) {
    NALVO64_LOG(2, kHasInProcess);
    return kErrHasInProcess;
  }
  const std::optional<std::string> token = flowToken();
  if (!token || (flow.tokenNonEmpty && token->empty())) {
    NALVO64_LOG(2, kTokenError);
    return kErrHasInProcess;
  }
  if (listener) setListener(listener);
  const int32_t step = verify ? flow.verify : flow.reask;
  std::unique_ptr<Nalvo64_RegisterCmd> command = RegCommandFor(step);
  command->tokenData = *token;
  if (verify) {
    static_cast<Nalvo64_RegisterCmd_0x25&>(*command).msgCode = code;
    std::lock_guard<std::mutex> state(stateMutex_);
    code_ = code;
  }
  return sendRegister(*command, step);
}

int32_t SGNHelper::regCommit(const SGNRegFlow& flow, const std::string& password,
                             std::shared_ptr<SGNListener> listener) {
  const auto held = lock();
  if (flow.commitEnter) NALVO64_LOG(4, flow.commitEnter);
  if (operationType_ != flow.verify || inProgress_) {
    NALVO64_LOG(2, kHasInProcess);
    return kErrHasInProcess;
  }
  if (listener) setListener(listener);
  std::optional<std::string> token;
  std::optional<std::string> code;
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    token = token_;
    code = code_;
  }
  if (flow.commitNeeds == SGNRegFlow::CommitNeeds::kToken && !token) {
    NALVO64_LOG(2, kTokenError);
    return kErrHasInProcess;
  }
  if (flow.commitNeeds == SGNRegFlow::CommitNeeds::kCode && !code) return kErrHasInProcess;
  std::unique_ptr<Nalvo64_RegisterCmd> made = RegCommandFor(flow.commit);
  auto& command = static_cast<Nalvo64_RegisterCommitCmd&>(*made);
  command.tokenData = token.value_or("");
  command.msgCode = code.value_or("");
  if (flow.commit == kSmsRegFlow.commit) {
    // The kit's own password: the SMS-verified sign-in uses its digest.
    char random[kSmsPasswordLength];
    if (!Nalvo64_RandomString(random, sizeof random)) return kErrGuestEncode;
    static_cast<Nalvo64_RegisterCmd_0x26&>(command).mPassWord.assign(random, sizeof random);
  } else {
    static_cast<Nalvo64_RegisterCmd_0x36&>(command).userPwd = password;
  }
  return sendRegister(command, flow.commit);
}

int32_t SGNHelper::SGNPwdRegAskCode(const std::string& phone,
                                    std::shared_ptr<SGNPwdRegListener> listener) {
  return regAskCode(kPwdRegFlow, phone, 0, "", "", "", std::move(listener));
}

int32_t SGNHelper::SGNPwdRegAskCode(const std::string& phone, uint32_t accountType,
                                    const std::string& openAppid, const std::string& openId,
                                    const std::string& accessToken,
                                    std::shared_ptr<SGNPwdRegListener> listener) {
  if (!OutsideAccountComplete(accountType, openAppid, openId, accessToken)) return kErrOpenEncode;
  return regAskCode(kPwdRegFlow, phone, accountType, openAppid, openId, accessToken,
                    std::move(listener));
}

int32_t SGNHelper::SGNPwdRegReaskCode(std::shared_ptr<SGNPwdRegListener> listener) {
  return regTokenStep(kPwdRegFlow, false, "", std::move(listener));
}

int32_t SGNHelper::SGNPwdRegVerifyCode(const std::string& code,
                                       std::shared_ptr<SGNPwdRegListener> listener) {
  return regTokenStep(kPwdRegFlow, true, code, std::move(listener));
}

int32_t SGNHelper::SGNPwdRegCommit(const std::string& password,
                                   std::shared_ptr<SGNPwdRegListener> listener) {
  return regCommit(kPwdRegFlow, password, std::move(listener));
}

int32_t SGNHelper::SGNPwdResetAskCode(const std::string& phone,
                                      std::shared_ptr<SGNPwdResetListener> listener) {
  return regAskCode(kPwdResetFlow, phone, 0, "", "", "", std::move(listener));
}

int32_t SGNHelper::SGNPwdResetReaskCode(std::shared_ptr<SGNPwdResetListener> listener) {
  return regTokenStep(kPwdResetFlow, false, "", std::move(listener));
}

int32_t SGNHelper::SGNPwdResetVerifyCode(const std::string& code,
                                         std::shared_ptr<SGNPwdResetListener> listener) {
  return regTokenStep(kPwdResetFlow, true, code, std::move(listener));
}

int32_t SGNHelper::SGNPwdResetCommit(const std::string& password,
                                     std::shared_ptr<SGNPwdResetListener> listener) {
  return regCommit(kPwdResetFlow, password, std::move(listener));
}

int32_t SGNHelper::SGNSmsRegAskCode(const std::string& phone,
                                    std::shared_ptr<SGNSmsRegListener> listener) {
  return regAskCode(kSmsRegFlow, phone, 0, "", "", "", std::move(listener));
}

int32_t SGNHelper::SGNSmsRegAskCode(const std::string& phone, uint32_t accountType,
                                    const std::string& openAppid, const std::string& openId,
                                    const std::string& accessToken,
                                    std::shared_ptr<SGNSmsRegListener> listener) {
  if (!OutsideAccountComplete(accountType, openAppid, openId, accessToken)) return kErrOpenEncode;
  return regAskCode(kSmsRegFlow, phone, accountType, openAppid, openId, accessToken,
                    std::move(listener));
}

int32_t SGNHelper::SGNSmsRegReaskCode(std::shared_ptr<SGNSmsRegListener> listener) {
  return regTokenStep(kSmsRegFlow, false, "", std::move(listener));
}

int32_t SGNHelper::SGNSmsRegVerifyCode(const std::string& code,
                                       std::shared_ptr<SGNSmsRegListener> listener) {
  return regTokenStep(kSmsRegFlow, true, code, std::move(listener));
}

int32_t SGNHelper::SGNSmsRegCommit(std::shared_ptr<SGNSmsRegListener> listener) {
  return regCommit(kSmsRegFlow, "", std::move(listener));
}

// ---- String accounts ----

int32_t SGNHelper::SGNStrAccountReg(const std::string& account, const std::string& password,
                                    std::shared_ptr<SGNStrAccountRegListener> listener) {
  return strAccountReg(account, password, 0, "", "", "", std::move(listener));
}

int32_t SGNHelper::SGNStrAccountReg(const std::string& account, const std::string& password,
                                    uint32_t accountType, const std::string& openAppid,
                                    const std::string& openId, const std::string& accessToken,
                                    std::shared_ptr<SGNStrAccountRegListener> listener) {
  if (!OutsideAccountComplete(accountType, openAppid, openId, accessToken)) return kErrOpenEncode;
  return strAccountReg(account, password, accountType, openAppid, openId, accessToken,
                       std::move(listener));
}

int32_t SGNHelper::strAccountReg(const std::string& account, const std::string& password,
                                 uint32_t accountType, const std::string& openAppid,
                                 const std::string& openId, const std::string& accessToken,
                                 std::shared_ptr<SGNStrAccountRegListener> listener) {
  const auto held = lock();
  NALVO64_LOG(4, "SGNStrAccountReg enter, account=" + account);
  if (inProgress_) {
    NALVO64_LOG(2, kHasInProcess);
    return kErrHasInProcess;
  }
  const size_t nameLength = plat::text::utf16Length(account);
  if (nameLength == 0 || nameLength > kMaxAccountName) {
    NALVO64_LOG(2, "check account fail");
    return kErrOpenEncode;
  }
  const size_t passwordLength = plat::text::utf16Length(password);
  if (passwordLength < kMinPassword || passwordLength > kMaxPassword) {
    NALVO64_LOG(2, "check password failed");
    return kErrOpenEncode;
  }
  if (!listener) {
    NALVO64_LOG(2, kListenerNil);
    return kErrOpenEncode;
  }
  setListener(listener);
  const std::string name = SmallLetters(account);
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  Nalvo64_RegisterCmd_0x61 command;
  command.dwAccType = 0;
  command.accountName = name;
  command.appVer = appVersion_;
  command.appName = info.appMainBundleIndentify();
  command.osVer = info.iosVer();
  command.dwCountry = country_;
  command.dwLang = language_;
  command.dwSdkAppid = appid_;
  command.guid = info.guid();
  command.arrReqTlvs = OutsideRecords(accountType, openAppid, openId, accessToken);
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    password_ = password;
    account_ = name;
  }
  return sendRegister(command, kOpStrAccountRegFirst);
}

int32_t SGNHelper::SGNStrAccountRegCommit(const std::string& password, uint64_t salt,
                                          const std::string& token,
                                          std::shared_ptr<SGNStrAccountRegListener> listener) {
  const auto held = lock();
  NALVO64_LOG(4, "SGNStrAccountRegCommit enter");
  if (operationType_ != kOpStrAccountRegFirst || inProgress_) {
    NALVO64_LOG(2, kHasInProcess);
    return kErrHasInProcess;
  }
  if (listener) setListener(listener);
  if (token.empty()) return kErrHasInProcess;
  Nalvo64_RegisterCmd_0x66 command;
  command.tokenData = token;
  command.ddwSalt = salt;
  command.userPassword = password;
  return sendRegister(command, kOpStrAccountRegLast);
}

// ---- Replies ----

void SGNHelper::tranSuccessRegistration(Nalvo64_NalvyTranSdk*, const std::string& data) {
  const int32_t type = operationType_;
  std::unique_ptr<Nalvo64_RegisterCmd> command = RegCommandFor(type);
  if (!command) return;
  if (type == 9 || type == 13 || type == 17) {
    std::lock_guard<std::mutex> state(stateMutex_);
    static_cast<Nalvo64_RegisterCommitCmd&>(*command).msgCode = code_.value_or("");
  }
  const bool decoded = command->decode(data) == 0;
  const std::shared_ptr<SGNListener> target = listener();
  auto fail = [&](const std::optional<SGNErrInfo>& error) {
    const std::string& info = command->returnInfo;
    if (type <= kOpPwdRegLast) {
      RegFail(target, &SGNPwdRegListener::OnPwdRegFail, "PwdReg", error, info);
    } else if (type <= kOpPwdResetLast) {
      RegFail(target, &SGNPwdResetListener::OnPwdResetFail, "PwdReset", error, info);
    } else if (type <= kOpSmsRegLast) {
      RegFail(target, &SGNSmsRegListener::OnSmsRegFail, "SmsReg", error, info);
    } else if (type <= kOpStrAccountRegLast) {
      RegFail(target, &SGNStrAccountRegListener::OnStrAccountRegFail, "StrAccountReg", error, info);
    } else {
      RegFail(target, &SGNGuestRegListener::OnGuestRegFail, "GuestReg", error, info);
    }
  };
  if (!decoded) {
    fail(std::nullopt);
    return;
  }
  NALVO64_LOG(4, plat::text::format("Reg rsp cmd=0x%x, replayCode=%u", unsigned(command->wCmd),
                                    unsigned(command->cReplayCode)));
  SGNErrInfo error;
  error.dwErrorCode = command->cReplayCode;
  error.sErrorMsg = command->noticeInfo;
  if (command->cReplayCode != 0) {
    fail(error);
    return;
  }
  const std::string& info = command->returnInfo;
  auto keepToken = [&] {
    std::lock_guard<std::mutex> state(stateMutex_);
    token_ = command->tokenData;
  };
  // The times of an ask or ask-again reply.
  auto times = [&](auto* target2, auto success, const char* missing) {
    uint16_t next = 0;
    uint16_t total = 0;
    if (auto* ask = dynamic_cast<Nalvo64_RegisterCmd_0x21*>(command.get())) {
      next = ask->wNextResendTime;
      total = ask->wTotalTimeOver;
    } else if (auto* again = dynamic_cast<Nalvo64_RegisterCmd_0x24*>(command.get())) {
      next = again->wNextResendTime;
      total = again->wTotalTimeOver;
    }
    if (!target2) {
      NALVO64_LOG(4, std::string("no ") + missing + " ,return:" + info);
      return;
    }
    ((*target2).*success)(int32_t(next), int32_t(total));
  };
  auto plain = [&](auto* target2, auto success, const char* missing) {
    if (!target2) {
      NALVO64_LOG(4, plat::text::format("no %s %d", missing, int(command->cReplayCode)));
      return;
    }
    ((*target2).*success)();
  };
  auto committed = [&](auto* target2, auto success, const char* missing) {
    if (!target2) {
      NALVO64_LOG(4, plat::text::format("no %s %d", missing, int(command->cReplayCode)));
      return;
    }
    ((*target2).*success)(UserFor(flowAccount()));
  };
  auto* pwdReg = dynamic_cast<SGNPwdRegListener*>(target.get());
  auto* pwdReset = dynamic_cast<SGNPwdResetListener*>(target.get());
  auto* smsReg = dynamic_cast<SGNSmsRegListener*>(target.get());
  switch (type) {
    case 6:
      keepToken();
      return times(pwdReg, &SGNPwdRegListener::OnPwdRegAskCodeSuccess, "OnPwdRegAskCodeSuccess");
    case 7:
      keepToken();
      return times(pwdReg, &SGNPwdRegListener::OnPwdRegReaskCodeSuccess,
                   "OnPwdRegReaskCodeSuccess");
    case 10:
      keepToken();
      return times(pwdReset, &SGNPwdResetListener::OnPwdResetAskCodeSuccess,
                   "OnPwdResetAskCodeSuccess");
    case 11:
      keepToken();
      return times(pwdReset, &SGNPwdResetListener::OnPwdResetReaskCodeSuccess,
                   "OnPwdResetReaskCodeSuccess");
    case 14:
      keepToken();
      return times(smsReg, &SGNSmsRegListener::OnSmsRegAskCodeSuccess, "OnSmsRegAskCodeSuccess");
    case 15:
      keepToken();
      return times(smsReg, &SGNSmsRegListener::OnSmsRegReaskCodeSuccess,
                   "OnSmsRegReaskCodeSuccess");
    case 8:
      keepToken();
      return plain(pwdReg, &SGNPwdRegListener::OnPwdRegVerifyCodeSuccess,
                   "OnPwdRegVerifyCodeSuccess");
    case 12:
      keepToken();
      return plain(pwdReset, &SGNPwdResetListener::OnPwdResetVerifyCodeSuccess,
                   "OnPwdResetVerifyCodeSuccess");
    case 16:
      keepToken();
      return plain(smsReg, &SGNSmsRegListener::OnSmsRegVerifyCodeSuccess,
                   "OnSmsRegVerifyCodeSuccess");
    case 9:
      return committed(pwdReg, &SGNPwdRegListener::OnPwdRegCommitSuccess, "OnPwdRegCommitSuccess");
    case 13:
      return committed(pwdReset, &SGNPwdResetListener::OnPwdResetCommitSuccess,
                       "OnPwdResetCommitSuccess");
    case 17:
      Nalvo64_NalvoPlatformInfo::shared().setSmsVerifyLoginPhone(flowAccount());
      return committed(smsReg, &SGNSmsRegListener::OnSmsRegCommitSuccess, "OnSmsRegCommitSuccess");
    case 18: {
      keepToken();
      std::string password;
      {
        std::lock_guard<std::mutex> state(stateMutex_);
        password = password_;
      }
      const auto& reply = static_cast<const Nalvo64_RegisterCmd_0x61&>(*command);
      // Its result is not looked at: a refused commit leaves the listener
      // without an answer, as the flow has nothing else to tell it.
      SGNStrAccountRegCommit(password, reply.ddwSalt, reply.tokenData, nullptr);
      return;
    }
    case 19: {
      auto* strReg = dynamic_cast<SGNStrAccountRegListener*>(target.get());
      if (!strReg) {
        NALVO64_LOG(3, plat::text::format("OnStrAccountRegSuccess reply code %d",
                                          int(command->cReplayCode)));
        return;
      }
      strReg->OnStrAccountRegSuccess();
      return;
    }
    case 20: {
      auto* guest = dynamic_cast<SGNGuestRegListener*>(target.get());
      if (!guest) {
        NALVO64_LOG(4, "no OnGuestRegSuccess ,return:" + info);
        return;
      }
      const auto& reply = static_cast<const Nalvo64_RegisterCmd_0x76&>(*command).rspBody;
      auto& record = Nalvo64_NalvoPlatformInfo::shared();
      record.setDdwRegTime(reply.ddwRegTime);
      record.setDdwSmsVerifyLoginMUin(reply.ddwSalt);
      guest->OnGuestRegSuccess(UserFor(reply.aUserId));
      return;
    }
    default: return;
  }
}
