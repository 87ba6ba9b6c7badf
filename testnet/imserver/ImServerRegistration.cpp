// The account service's registration commands inside "nalvo64.trans_emp"
// (role 5513): SMS and password registration and password reset of phone
// accounts (ask for a code, ask again, verify, commit) and string accounts
// (register, commit). Codes go out through the sign-in service's SMS
// records; a commit adds the account to the sign-in accounts and files the
// password key it carried.

#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_RegisterCmd.h"
#include "platform/BuildSettings.h"
#include "platform/Crypto.h"
#include "testnet/imserver/ImServerImpl.h"
#include "testnet/imserver/RegisterFrames.h"

namespace testnet {

namespace {

constexpr size_t kRegTokenSize = 24;
constexpr size_t kRegFreeSigSize = 16;
constexpr size_t kRegCodeDigits = 6;
constexpr size_t kRegFallbackKeySize = 16;
constexpr size_t kRegMaxSessions = 1024;

// The flow of a command: the command that starts it.
uint16_t RegFlowOf(uint16_t command) {
  switch (command) {
    case 0x21: case 0x24: case 0x25: case 0x26: return 0x21;
    case 0x31: case 0x34: case 0x35: case 0x36: return 0x31;
    case 0x40: case 0x41: case 0x42: case 0x43: return 0x40;
    case 0x61: case 0x66: return 0x61;
    default: return 0;
  }
}

enum class RegStep { kAsk, kReask, kVerify, kCommit };

RegStep RegStepOf(uint16_t command) {
  switch (command) {
    case 0x24: case 0x34: case 0x41: return RegStep::kReask;
    case 0x25: case 0x35: case 0x42: return RegStep::kVerify;
    case 0x26: case 0x36: case 0x43: case 0x66: return RegStep::kCommit;
    default: return RegStep::kAsk;
  }
}

std::string RegDigits(size_t n) {
  std::string digits;
  for (uint8_t b : plat::Crypto::randomBytes(n)) digits.push_back(char('0' + b % 10));
  return digits;
}

// Reply bodies by family.
std::string AskReply(uint16_t command, uint8_t code, const std::string& token, uint16_t next,
                     uint16_t total, const std::string& notice) {
  std::string body;
  PutRegisterByte(&body, code);
  PutRegisterWord(&body, code == 0 ? 4 : 0);
  if (code == 0) {
    PutRegisterWord(&body, next);
    PutRegisterWord(&body, total);
  }
  PutRegisterToken(&body, token);
  PutRegisterNotice(&body, notice);
  return RegisterReplyFrame(command, body);
}

std::string VerifyReply(uint16_t command, uint8_t code, uint64_t salt, const std::string& token,
                        const std::string& notice) {
  std::string body;
  PutRegisterByte(&body, code);
  PutRegisterDDWord(&body, salt);
  PutRegisterToken(&body, token);
  PutRegisterNotice(&body, notice);
  return RegisterReplyFrame(command, body);
}

std::string CommitReply(uint16_t command, uint8_t code, const std::string& sealed,
                        const std::string& token, const std::string& notice) {
  std::string body;
  PutRegisterByte(&body, code);
  PutRegisterWord(&body, uint16_t(sealed.size()));
  body += sealed;
  PutRegisterToken(&body, token);
  PutRegisterNotice(&body, notice);
  return RegisterReplyFrame(command, body);
}

std::string StrRegisterReply(uint8_t code, uint64_t salt, const std::string& token,
                             const std::string& notice) {
  std::string body;
  PutRegisterByte(&body, code);
  PutRegisterDDWord(&body, salt);
  PutRegisterWord(&body, 0);  // no security section
  PutRegisterToken(&body, token);
  PutRegisterNotice(&body, notice);
  return RegisterReplyFrame(0x61, body);
}

std::string StrCommitReply(uint8_t code, const std::string& token, const std::string& notice) {
  std::string body;
  PutRegisterByte(&body, code);
  PutRegisterByte(&body, 0);  // no records
  PutRegisterToken(&body, token);
  PutRegisterNotice(&body, notice);
  return RegisterReplyFrame(0x66, body);
}

// The guest registration's reply: result, salt (the guest's uin, which
// its password key is bound to), registration time, the user id, no
// records and the notice.
std::string GuestReply(uint8_t code, uint64_t uin, uint64_t regTime, const std::string& userId,
                       const std::string& notice) {
  std::string body;
  PutRegisterByte(&body, code);
  PutRegisterDDWord(&body, uin);
  PutRegisterDDWord(&body, regTime);
  PutRegisterToken(&body, userId);
  PutRegisterByte(&body, 0);
  PutRegisterNotice(&body, notice);
  return RegisterReplyFrame(0x76, body);
}

// A failure of the command in its own reply layout.
std::string RegFailure(uint16_t command, uint8_t code, const std::string& notice) {
  if (command == 0x76) return GuestReply(code, 0, 0, "", notice);
  if (command == 0x61) return StrRegisterReply(code, 0, "", notice);
  if (command == 0x66) return StrCommitReply(code, "", notice);
  switch (RegStepOf(command)) {
    case RegStep::kAsk:
    case RegStep::kReask: return AskReply(command, code, "", 0, 0, notice);
    case RegStep::kVerify: return VerifyReply(command, code, 0, "", notice);
    case RegStep::kCommit: return CommitReply(command, code, "", "", notice);
  }
  return "";
}

}  // namespace

void ImServer::Impl::installRegisterHandlersLocked() {
  registerSessions.clear();
  registeredAccounts.clear();
  const std::string key = plat::BuildSettings::shared().string(
      "imServerSets." + options.serverSet + "." + Nalvo64_RegisterCmd::kFallbackKeySetting);
  registerFallbackKey.reset();
  if (key.size() == kRegFallbackKeySize) registerFallbackKey = key;
  for (uint16_t command : {0x21, 0x24, 0x25, 0x26, 0x31, 0x34, 0x35, 0x36, 0x40, 0x41, 0x42, 0x43,
                           0x61, 0x66, 0x76}) {
    transferHandlers[command] = [this](const TransferRecord& record) {
      return answerRegister(record);
    };
  }
}

std::optional<TransferAnswer> ImServer::Impl::answerRegister(const TransferRecord& record) {
  const uint32_t time = now();
  TransferAnswer answer;
  const std::optional<RegisterFrame> frame = ReadRegisterFrame(record.body);
  const uint16_t command = frame ? frame->command : uint16_t(record.innerCommand);
  auto fail = [&](uint8_t code, const std::string& notice) {
    answer.body = RegFailure(command, code, notice);
    return answer;
  };
  if (frame && command == 0x76) {
    const std::optional<RegisterGuestBlock> guest = ReadRegisterGuestBlock(frame->body);
    if (!guest) return fail(ImServer::kRegisterNoSession, "bad request");
    std::lock_guard<std::mutex> lock(mutex);
    // The guest signs in with its number and the digest it registered.
    LoginAccount account;
    account.uin = nextRegisterUin++;
    account.account = std::string(ImServer::kGuestIdPrefix) + std::to_string(account.uin);
    account.passwordMd5 = guest->passwordMd5;
    login.accounts.push_back(account);
    registeredAccounts[account.account] = {account.account, "", account.uin,
                                           Nalvo64_SaltedPasswordKey(guest->passwordMd5,
                                                                     account.uin)};
    answer.body = GuestReply(0, account.uin, time, account.account, "guest registered");
    return answer;
  }
  const uint16_t flow = RegFlowOf(command);
  if (!frame || flow == 0) return fail(ImServer::kRegisterNoSession, "bad request");
  std::lock_guard<std::mutex> lock(mutex);
  auto hasAccount = [&](const std::string& name, bool byPhone) -> LoginAccount* {
    for (auto& a : login.accounts) {
      if (a.account == name || (byPhone && !a.phone.empty() && a.phone == name)) return &a;
    }
    return nullptr;
  };
  auto sendCode = [&](RegisterSession& session) {
    auto scripted = login.smsCodes.find(session.name);
    session.code = scripted != login.smsCodes.end() ? scripted->second : RegDigits(kRegCodeDigits);
    session.sentAt = time;
    login.sentSms.push_back({session.name, session.code});
  };
  // Moves the session to a fresh token and answers that token.
  auto rekey = [&](std::map<std::string, RegisterSession>::iterator it) {
    RegisterSession session = it->second;
    registerSessions.erase(it);
    const std::string token = randomText(kRegTokenSize);
    registerSessions[token] = session;
    return token;
  };

  if (command == 0x21 || command == 0x31 || command == 0x40 || command == 0x61) {
    const std::optional<RegisterDeviceBlock> block = ReadRegisterDeviceBlock(frame->body);
    if (!block || block->name.empty()) return fail(ImServer::kRegisterNoSession, "bad request");
    const bool reset = command == 0x40;
    const bool taken = hasAccount(block->name, command != 0x61) != nullptr;
    if (reset != taken) {
      return fail(ImServer::kRegisterRefused,
                  reset ? "no account with this phone" : "the account already exists");
    }
    RegisterSession session;
    session.askCommand = command;
    session.name = block->name;
    if (reset) session.uin = hasAccount(block->name, true)->uin;
    // A client that only ever asks cannot grow the table without bound.
    if (registerSessions.size() >= kRegMaxSessions) registerSessions.erase(registerSessions.begin());
    const std::string token = randomText(kRegTokenSize);
    if (command == 0x61) {
      session.uin = nextRegisterUin++;
      registerSessions[token] = session;
      answer.body = StrRegisterReply(0, session.uin, token, "choose your password");
      return answer;
    }
    sendCode(session);
    registerSessions[token] = session;
    answer.body = AskReply(command, 0, token, uint16_t(login.smsReask), uint16_t(login.smsExpiry),
                           "code sent to " + session.name);
    return answer;
  }

  if (command == 0x66) {
    const auto commit = ReadRegisterCommitBlock(frame->body);
    auto it = commit ? registerSessions.find(commit->first) : registerSessions.end();
    if (it == registerSessions.end() || it->second.askCommand != 0x61)
      return fail(ImServer::kRegisterNoSession, "no registration session");
    const RegisterSession session = it->second;
    registerSessions.erase(it);
    if (hasAccount(session.name, false))
      return fail(ImServer::kRegisterRefused, "the account already exists");
    LoginAccount account;
    account.account = session.name;
    account.uin = session.uin;
    account.passwordKey = commit->second;
    login.accounts.push_back(account);
    registeredAccounts[session.name] = {session.name, "", session.uin, commit->second};
    answer.body = StrCommitReply(0, randomText(kRegTokenSize), "registered");
    return answer;
  }

  const RegStep step = RegStepOf(command);
  const std::optional<RegisterStep> request =
      ReadRegisterStep(frame->body, step != RegStep::kReask);
  if (!request) return fail(ImServer::kRegisterNoSession, "bad request");
  auto it = registerSessions.find(request->token);
  if (request->token.empty() && step == RegStep::kCommit && registerFallbackKey &&
      Nalvo64_TeaDecryptBytes(request->sealed, *registerFallbackKey)) {
    return fail(ImServer::kRegisterNoSession, "a commit without a session");
  }
  if (it == registerSessions.end() || it->second.askCommand != flow ||
      it->second.verified != (step == RegStep::kCommit))
    return fail(ImServer::kRegisterNoSession, "no session for this step");
  RegisterSession& session = it->second;
  const std::string codeKey = Nalvo64_RegisterCmd::codeKey(session.code);

  if (step == RegStep::kReask) {
    sendCode(session);
    const std::string token = rekey(it);
    answer.body = AskReply(command, 0, token, uint16_t(login.smsReask), uint16_t(login.smsExpiry),
                           "code sent again to " + registerSessions[token].name);
    return answer;
  }
  if (step == RegStep::kVerify) {
    if (time - session.sentAt > login.smsExpiry)
      return fail(ImServer::kRegisterWrongCode, "the code expired");
    const auto plain = Nalvo64_TeaDecryptBytes(request->sealed, codeKey);
    const auto token = plain ? ReadRegisterVerifyBlock(*plain) : std::nullopt;
    if (!token || *token != request->token)
      return fail(ImServer::kRegisterWrongCode, "wrong code");
    session.verified = true;
    if (session.uin == 0) session.uin = nextRegisterUin++;
    const uint64_t uin = session.uin;
    const std::string next = rekey(it);
    answer.body = VerifyReply(command, 0, uin, next, "code verified");
    return answer;
  }
  // Commit: the password key under the code key.
  const auto plain = Nalvo64_TeaDecryptBytes(request->sealed, codeKey);
  const auto commit = plain ? ReadRegisterCommitBlock(*plain) : std::nullopt;
  if (!commit || commit->first != request->token)
    return fail(ImServer::kRegisterWrongCode, "the commit does not match the code");
  const RegisterSession done = session;
  registerSessions.erase(it);
  LoginAccount* existing = hasAccount(done.name, true);
  if (done.askCommand == 0x40) {
    if (!existing) return fail(ImServer::kRegisterRefused, "no account with this phone");
    // The old password stops working; the service holds only the new key.
    existing->password.clear();
    existing->passwordMd5.clear();
    existing->passwordKey = commit->second;
    registeredAccounts[existing->account] = {existing->account, done.name, existing->uin,
                                             commit->second};
  } else {
    if (existing) return fail(ImServer::kRegisterRefused, "the account already exists");
    LoginAccount account;
    account.account = done.name;
    account.phone = done.name;
    account.uin = done.uin;
    account.passwordKey = commit->second;
    login.accounts.push_back(account);
    registeredAccounts[done.name] = {done.name, done.name, done.uin, commit->second};
    // The kit drew the password of an SMS registration itself: it signs
    // the phone in once with flag 32 under this key.
    if (done.askCommand == 0x21) login.oneTimeKeys[done.name] = commit->second;
  }
  std::string block;
  const std::string inner = randomText(kRegTokenSize);
  PutRegisterToken(&block, inner);
  PutRegisterWord(&block, uint16_t(kRegFreeSigSize));
  block += randomText(kRegFreeSigSize);
  PutRegisterByte(&block, 0);
  const std::string sealed = Nalvo64_TeaEncryptBytes(block, codeKey).value_or("");
  answer.body = CommitReply(command, 0, sealed, randomText(kRegTokenSize), "registered");
  return answer;
}

std::optional<RegisteredAccount> ImServer::registeredAccount(const std::string& account) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto found = impl_->registeredAccounts.find(account);
  if (found == impl_->registeredAccounts.end()) return std::nullopt;
  return found->second;
}

}  // namespace testnet
