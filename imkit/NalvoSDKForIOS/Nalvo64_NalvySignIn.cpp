// The sign-in engine's flows: the steps of "nalvo64.login" (see
// docs/wire/login.md), their processes and the delegate calls.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_LogPrint.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvySdk.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvyWording.h"
#include "nalvo64_login.pb.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/WorkQueue.h"

namespace login = nalvo64::login;

namespace {

constexpr size_t kSignInKeyLength = 16;
constexpr const char* kPicReason = "pic_reason";
constexpr const char* kNoPicSigName = "NoPicSig";
constexpr const char* kPwdSigName = "PwdSig";

std::string Md5(const std::string& bytes) {
  std::string digest(kSignInKeyLength, '\0');
  Nalvo64_MD5(reinterpret_cast<uint8_t*>(digest.data()), bytes.data(), bytes.size());
  return digest;
}

bool IsPasswordStep(uint32_t step) {
  return step == login::STEP_SIGN_IN || step == login::STEP_PICTURE_REFRESH ||
         step == login::STEP_PICTURE_CHECK;
}

std::optional<std::string> RandomKey() {
  std::string key(kSignInKeyLength, '\0');
  if (!plat::Crypto::randomBytes(key.data(), key.size())) return std::nullopt;
  return key;
}

bool IsSmsStep(uint32_t step) {
  return step == login::STEP_SMS_ASK || step == login::STEP_SMS_REASK ||
         step == login::STEP_SMS_CHECK;
}

Json::Value PictureWording(const login::ReplyBody& body) {
  Json::Value wording(Json::objectValue);
  if (body.has_pic_reason()) wording[kPicReason] = body.pic_reason();
  return wording;
}

std::string Wording(const char* key) { return Nalvo64_NalvyWording::singleton().wording(key); }

}  // namespace

// --- processes -------------------------------------------------------------

void Nalvo64_NalvyLoginProcess::resetLoginProcess() {
  customData_ = Nalvo64_NalvoCustomDataForV2();
  state_ = Step();
}

Nalvo64_NalvyLoginProcess& Nalvo64_NalvyLoginProcessManager::userLoginProcessByTag(int32_t tag) {
  const auto held = lock();
  auto& process = processes_[tag];
  if (!process) process = std::make_unique<Nalvo64_NalvyLoginProcess>(tag);
  return *process;
}

bool Nalvo64_NalvyLoginProcessManager::hasProcess(int32_t tag) const {
  const auto held = lock();
  return processes_.count(tag) != 0;
}

void Nalvo64_NalvyLoginProcessManager::removeProcess(int32_t tag) {
  const auto held = lock();
  processes_.erase(tag);
}

int32_t Nalvo64_NalvyLoginProcessManager::newTag() {
  const auto held = lock();
  do {
    lastTag_ = lastTag_ == INT32_MAX ? 1 : lastTag_ + 1;
  } while (processes_.count(lastTag_));
  userLoginProcessByTag(lastTag_);
  return lastTag_;
}

Nalvo64_NalvyLoginProcess* Nalvo64_NalvyLoginProcessManager::processAwaiting(int64_t requestId) {
  const auto held = lock();
  for (auto& entry : processes_)
    if (requestId != 0 && entry.second->state_.requestId == requestId) return entry.second.get();
  return nullptr;
}

// --- set-up ----------------------------------------------------------------

Nalvo64_NalvySdk::Nalvo64_NalvySdk(const std::string& basicInfo, uint32_t clientType)
    : basicInfo_(basicInfo), clientType_(clientType) {}

std::shared_ptr<Nalvo64_NalvySdk> Nalvo64_NalvySdk::initWithBasicInfo(
    const std::string& basicInfo, uint32_t clientType,
    std::weak_ptr<Nalvo64_NalvyCallbackProtocol> delegate) {
  auto engine = std::make_shared<Nalvo64_NalvySdk>(basicInfo, clientType);
  engine->setDelegate(std::move(delegate));
  return engine;
}

void Nalvo64_NalvySdk::setDelegate(std::weak_ptr<Nalvo64_NalvyCallbackProtocol> delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = std::move(delegate);
}

void Nalvo64_NalvySdk::setSdkDispatchQueue(std::shared_ptr<plat::WorkQueue> queue) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_ = std::move(queue);
}

void Nalvo64_NalvySdk::setLogLevel(int32_t level) {
  logLevel_ = level;
  Nalvo64_SetConsoleLogLevel(level);
}

void Nalvo64_NalvySdk::setNalvoTimeout(uint32_t timeout) {
  Nalvo64_NalvoPlatformInfo::shared().setTimeout(timeout);
}

Nalvo64_NalvoCustomDataForV2& Nalvo64_NalvySdk::customDataByTag(int32_t tag) {
  return processes_.userLoginProcessByTag(tag).customData();
}

void Nalvo64_NalvySdk::resetLoginProcess(int32_t tag) {
  const auto held = processes_.lock();
  processes_.userLoginProcessByTag(tag).resetLoginProcess();
}

std::shared_ptr<Nalvo64_NalvyCallbackProtocol> Nalvo64_NalvySdk::delegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return delegate_.lock();
}

void Nalvo64_NalvySdk::deliver(std::function<void()> fn) {
  std::shared_ptr<plat::WorkQueue> queue;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue = queue_;
  }
  if (queue)
    queue->async(std::move(fn));
  else
    fn();
}

// --- starts ----------------------------------------------------------------

bool Nalvo64_NalvySdk::awaitsPicture(const Step& state, const std::string& account) {
  return !state.session.empty() && state.account == account &&
         (state.step == login::STEP_SIGN_IN || state.step == login::STEP_PICTURE_REFRESH ||
          state.step == login::STEP_PICTURE_CHECK);
}

int32_t Nalvo64_NalvySdk::checkIdle(int32_t tag, Step* state) {
  const auto held = processes_.lock();
  auto& process = processes_.userLoginProcessByTag(tag);
  if (process.state_.requestId != 0) {
    NALVO64_LOG(2, "process " + std::to_string(tag) + " awaits a reply");
    return kResultInProcess;
  }
  *state = process.state_;
  return kResultOk;
}

int32_t Nalvo64_NalvySdk::loginWithPasswd(const std::string& account, uint32_t accountType,
                                          uint32_t appid, const std::string& passwd,
                                          uint32_t sigBitmap, uint32_t loginFlag) {
  return loginBySmsVerifyLogin(account, accountType, appid, Md5(passwd), sigBitmap, loginFlag);
}

int32_t Nalvo64_NalvySdk::loginBySmsVerifyLogin(const std::string& account,
                                                uint32_t accountType, uint32_t appid,
                                                const std::string& passwdMd5,
                                                uint32_t sigBitmap, uint32_t loginFlag) {
  const std::string name = trimmed(account);
  if (name.empty() || passwdMd5.size() != kSignInKeyLength) {
    NALVO64_LOG(1, "sign-in without an account or a 16-byte password digest");
    return kResultBadArgument;
  }
  Step state;
  if (const int32_t idle = checkIdle(0, &state); idle != kResultOk) return idle;
  state = Step();
  state.account = name;
  state.accountType = accountType;
  state.appid = appid;
  state.targetAppid = appid;
  state.bitmap = sigBitmap;
  state.flags = loginFlag;
  // The digest proves itself by ciphering under the key it is bound with
  // at the service: the account number is the SMS-verified (or guest)
  // sign-in's, else the one an earlier sign-in mapped the name to. An
  // unknown number is named by the service's first answer.
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  if (loginFlag & (kFlagAfterSms | kFlagGuest)) state.uin = info.ddwSmsVerifyLoginMUin();
  if (state.uin == 0) {
    if (const auto known = getTinyId(name)) state.uin = std::strtoull(known->c_str(), nullptr, 10);
  }
  state.passwordMd5 = passwdMd5;
  state.stepKey = Nalvo64_SaltedPasswordKey(passwdMd5, state.uin);
  NALVO64_LOG(3, "sign in " + name + " appid " + std::to_string(appid) + " flag " +
                     std::to_string(loginFlag));
  login::StepBody body;
  body.set_bitmap(sigBitmap);
  body.set_flags(loginFlag);
  return sendStep(0, login::STEP_SIGN_IN, std::move(state), std::move(body));
}

int32_t Nalvo64_NalvySdk::refreshPictureData(const std::string& account, int32_t tag) {
  Step state;
  if (const int32_t idle = checkIdle(tag, &state); idle != kResultOk) return idle;
  if (!awaitsPicture(state, trimmed(account))) {
    NALVO64_LOG(1, "no picture to refresh for " + trimmed(account));
    return kResultBadArgument;
  }
  login::StepBody body;
  body.set_session(state.session);
  return sendStep(tag, login::STEP_PICTURE_REFRESH, std::move(state), std::move(body));
}

int32_t Nalvo64_NalvySdk::checkPictureAndLogin(const std::string& account,
                                               const std::string& picInput, int32_t tag) {
  Step state;
  if (const int32_t idle = checkIdle(tag, &state); idle != kResultOk) return idle;
  if (!awaitsPicture(state, trimmed(account))) {
    NALVO64_LOG(1, "no picture to check for " + trimmed(account));
    return kResultBadArgument;
  }
  login::StepBody body;
  body.set_session(state.session);
  body.set_code(trimmed(picInput));
  body.set_bitmap(state.bitmap);
  body.set_flags(state.flags);
  return sendStep(tag, login::STEP_PICTURE_CHECK, std::move(state), std::move(body));
}

int32_t Nalvo64_NalvySdk::checkSmsVerifyLoginAccount(const std::string& phone, uint32_t appid,
                                                     uint32_t accountType) {
  const std::string number = trimmed(phone);
  if (number.empty()) return kResultBadArgument;
  Step state;
  if (const int32_t idle = checkIdle(0, &state); idle != kResultOk) return idle;
  state = Step();
  state.account = number;
  state.accountType = accountType;
  state.appid = appid;
  const auto key = RandomKey();
  if (!key) return kResultLocalError;
  state.stepKey = *key;
  return sendStep(0, login::STEP_SMS_ASK, std::move(state), login::StepBody());
}

int32_t Nalvo64_NalvySdk::refreshSmsVerifyLoginCode(const std::string& phone, int32_t tag) {
  Step state;
  if (const int32_t idle = checkIdle(tag, &state); idle != kResultOk) return idle;
  if (state.session.empty() || state.account != trimmed(phone) || !IsSmsStep(state.step)) {
    NALVO64_LOG(1, "no SMS code to ask again for " + trimmed(phone));
    return kResultBadArgument;
  }
  const auto key = RandomKey();
  if (!key) return kResultLocalError;
  state.stepKey = *key;
  login::StepBody body;
  body.set_session(state.session);
  return sendStep(tag, login::STEP_SMS_REASK, std::move(state), std::move(body));
}

int32_t Nalvo64_NalvySdk::checkSmsVerifyLoginCode(const std::string& phone,
                                                  const std::string& smsInput, int32_t tag) {
  Step state;
  if (const int32_t idle = checkIdle(tag, &state); idle != kResultOk) return idle;
  const std::string code = trimmed(smsInput);
  if (state.session.empty() || state.account != trimmed(phone) || !IsSmsStep(state.step) ||
      code.empty()) {
    NALVO64_LOG(1, "no SMS code to check for " + trimmed(phone));
    return kResultBadArgument;
  }
  // The code proves itself by ciphering; the service then takes the digest
  // of a value drawn here as the one-time password of the SMS sign-in.
  const auto oneTime = RandomKey();
  if (!oneTime) return kResultLocalError;
  state.stepKey = Md5(Md5(code) + state.account);
  state.loginMd5 = Md5(*oneTime);
  login::StepBody body;
  body.set_session(state.session);
  body.set_login_md5(state.loginMd5);
  return sendStep(tag, login::STEP_SMS_CHECK, std::move(state), std::move(body));
}

int32_t Nalvo64_NalvySdk::loginByExchangeSig(const std::string& account, uint32_t accountType,
                                             uint32_t appid, uint32_t forAppid,
                                             uint32_t sigBitmap, uint32_t otherAppidNum,
                                             const uint32_t* otherAppidList, int32_t* tag) {
  const std::string name = trimmed(account);
  std::vector<Nalvo64_MemSig> stored;
  userSigArray(&stored, name, appid, kImTicketBitmap, otherAppidNum, otherAppidList, -1);
  const Nalvo64_MemSig* d2 = nullptr;
  const Nalvo64_MemSig* tgt = nullptr;
  for (const auto& sig : stored) {
    if (sig.sigName == sigNameForBit(kSigD2)) d2 = &sig;
    if (sig.sigName == sigNameForBit(kSigTGT)) tgt = &sig;
  }
  if (!d2 || d2->sig.empty() || d2->sigKey.size() != kSignInKeyLength) {
    NALVO64_LOG(1, "no stored D2 of " + name + " to sign in with");
    return kResultBadArgument;
  }
  const int32_t started = processes_.newTag();
  Step state;
  state.account = name;
  state.accountType = accountType;
  state.appid = appid;
  state.targetAppid = forAppid;
  state.bitmap = sigBitmap;
  state.stepKey = d2->sigKey;
  login::StepBody body;
  body.set_bitmap(sigBitmap);
  if (tgt) body.set_tgt(tgt->sig);
  body.set_target_appid(forAppid);
  const int32_t result =
      sendStep(started, login::STEP_EXCHANGE, std::move(state), std::move(body), d2->sig);
  if (result != kResultOk) {
    processes_.removeProcess(started);
    return result;
  }
  if (tag) *tag = started;
  return kResultOk;
}

int32_t Nalvo64_NalvySdk::sendStep(int32_t tag, uint32_t step, Step state, login::StepBody body,
                                   const std::string& d2) {
  const auto replyKey = RandomKey();
  if (!replyKey) {
    NALVO64_LOG(1, "no secure random for the reply key");
    return kResultLocalError;
  }
  state.body = body.SerializePartialAsString();
  body.set_reply_key(*replyKey);
  const auto cipher = Nalvo64_TeaEncryptBytes(body.SerializeAsString(), state.stepKey);
  if (!cipher) return kResultLocalError;
  login::Request request;
  request.set_step(step);
  request.set_appid(state.appid);
  request.set_account(state.account);
  request.set_account_type(state.accountType);
  if (step == login::STEP_SMS_ASK || step == login::STEP_SMS_REASK) request.set_key(state.stepKey);
  if (!d2.empty()) request.set_d2(d2);
  request.set_body(*cipher);
  if (IsPasswordStep(step) && state.uin != 0) request.set_uin(state.uin);

  auto self = weak_from_this();
  if (self.expired()) return kResultLocalError;  // results could reach nobody
  auto link = std::make_shared<Nalvo64_SocketNetworkAdapter>();
  link->setDelegate(self);
  int64_t id;
  {
    const auto held = processes_.lock();
    auto& process = processes_.userLoginProcessByTag(tag);
    if (process.state_.requestId != 0) return kResultInProcess;
    id = ++lastRequestId_;
    state.step = step;
    state.replyKey = *replyKey;
    state.requestId = id;
    state.writing = true;
    state.early = nullptr;
    process.state_ = std::move(state);
  }
  const Json::Value params =
      Nalvo64_SocketNetworkAdapter::packetParams(Nalvo64_NalvoPlatformInfo::shared().loginCommand());
  const int32_t sent = link->writeData(request.SerializeAsString(),
                                       Nalvo64_SocketNetworkAdapter::packetTimeoutSeconds(), params, id);

  std::function<void()> early;
  {
    const auto held = processes_.lock();
    auto* process = processes_.processAwaiting(id);
    if (!process) return sent < 0 ? kResultLocalError : kResultOk;  // reset meanwhile
    process->state_.writing = false;
    early = std::move(process->state_.early);
    if (sent < 0) {
      process->state_.requestId = 0;
      NALVO64_LOG(1, "the link refused step " + std::to_string(step));
      return kResultLocalError;
    }
  }
  NALVO64_LOG(3, "step " + std::to_string(step) + " of process " + std::to_string(tag) +
                     " sent, seq " + std::to_string(sent));
  if (early) early();
  return kResultOk;
}

// --- results ---------------------------------------------------------------

void Nalvo64_NalvySdk::onSocketData(int64_t tag, const std::string& data) {
  auto self = shared_from_this();
  accept(tag, [self, tag, data] { self->handleResult(tag, data); });
}

void Nalvo64_NalvySdk::onSocketFail(int64_t tag, int32_t code) {
  NALVO64_LOG(1, "request " + std::to_string(tag) + " failed on the link, reason " +
                     std::to_string(code));
  auto self = shared_from_this();
  accept(tag, [self, tag] { self->handleResult(tag, std::nullopt); });
}

void Nalvo64_NalvySdk::accept(int64_t requestId, std::function<void()> run) {
  {
    // A result that comes while its request is still being handed over
    // waits for the start to finish.
    const auto held = processes_.lock();
    auto* process = processes_.processAwaiting(requestId);
    if (process && process->state_.writing) {
      auto self = shared_from_this();
      process->state_.early = [self, run] { self->deliver(run); };
      return;
    }
  }
  deliver(std::move(run));
}

void Nalvo64_NalvySdk::handleResult(int64_t requestId, std::optional<std::string> data) {
  int32_t tag;
  Step state;
  {
    const auto held = processes_.lock();
    auto* process = processes_.processAwaiting(requestId);
    if (!process) {
      NALVO64_LOG(2, "answer of request " + std::to_string(requestId) + " dropped: no process awaits it");
      return;
    }
    tag = process->tag();
    process->state_.requestId = 0;
    state = process->state_;
  }
  if (!data) {
    fail(tag, state, kResultTimeout, Wording(Nalvo64_NalvyWording::kNetTimeOutAndTry));
    return;
  }
  handleReply(tag, state, *data);
}

void Nalvo64_NalvySdk::handleReply(int32_t tag, const Step& state, const std::string& data) {
  login::Reply reply;
  login::ReplyBody body;
  if (!reply.ParseFromString(data)) {
    fail(tag, state, kResultPackError, Wording(Nalvo64_NalvyWording::kReturnPkgErr));
    return;
  }
  if (reply.has_body()) {
    const auto plain = Nalvo64_TeaDecryptBytes(reply.body(), state.replyKey);
    if (!plain || !body.ParseFromString(*plain)) {
      NALVO64_LOG(1, "reply body of step " + std::to_string(state.step) + " does not decipher");
      fail(tag, state, kResultPackError, Wording(Nalvo64_NalvyWording::kReturnPkgErr));
      return;
    }
  }
  const uint32_t result = reply.result();
  NALVO64_LOG(3, "step " + std::to_string(state.step) + " of process " + std::to_string(tag) +
                     " answered " + std::to_string(result));
  auto remember = [this, tag](const std::string& session) {
    const auto held = processes_.lock();
    processes_.userLoginProcessByTag(tag).state_.session = session;
  };
  if (IsPasswordStep(state.step) && result == login::RESULT_OTHER_NUMBER && reply.uin() != 0 &&
      reply.uin() != state.uin && !state.numberAsked) {
    askAgainWithNumber(tag, state, reply.uin());
    return;
  }
  auto target = delegate();
  switch (state.step) {
    case login::STEP_SIGN_IN:
    case login::STEP_PICTURE_CHECK:
    case login::STEP_PICTURE_REFRESH:
      if (result == login::RESULT_OK && reply.has_body() &&
          state.step != login::STEP_PICTURE_REFRESH) {
        signedIn(tag, state, body);
        return;
      }
      if (result == login::RESULT_NEED_PICTURE && reply.has_body() && body.has_session()) {
        remember(body.session());
        if (!target) return;
        if (state.step == login::STEP_PICTURE_REFRESH)
          target->refreshPictureSucc(body.picture(), PictureWording(body), tag);
        else
          target->showPicture(body.picture(), PictureWording(body), tag);
        return;
      }
      break;
    case login::STEP_SMS_ASK:
    case login::STEP_SMS_REASK:
      if (result == login::RESULT_OK && reply.has_body() && body.has_session()) {
        remember(body.session());
        if (target)
          target->inputSmsCodeBySmsVerifyLogin(
              static_cast<uint16_t>(std::min<uint32_t>(body.sms_reask_interval(), UINT16_MAX)),
              static_cast<uint16_t>(std::min<uint32_t>(body.sms_expiry(), UINT16_MAX)),
              body.sms_msg(), state.step == login::STEP_SMS_REASK ? 1 : 0, tag);
        return;
      }
      break;
    case login::STEP_SMS_CHECK:
      if (result == login::RESULT_OK && reply.has_body() && body.uin() != 0) {
        auto& info = Nalvo64_NalvoPlatformInfo::shared();
        info.setSmsVerifyLoginPhone(state.account);
        info.setMVerifyLoginPassWordMd5(state.loginMd5);
        info.setDdwSmsVerifyLoginMUin(body.uin());
        info.setCSmsVerifyLoginFlag(1);
        remember(std::string());  // the service spent the session
        if (target) target->SmsCodeSuccessBySmsVerifyLogin(tag);
        return;
      }
      if (result == login::RESULT_WRONG_SMS_CODE) {
        Nalvo64_NalvyErrInfo err;
        err.dwErrorCode = static_cast<int32_t>(result);
        err.sErrorMsg = reply.error_msg();
        if (target) target->inputSmsCodeErrorBySmsVerifyLogin(err, tag);
        return;
      }
      break;
    case login::STEP_EXCHANGE:
      if (result == login::RESULT_OK && reply.has_body()) {
        signedIn(tag, state, body);
        return;
      }
      break;
    default:
      break;
  }
  if (result == login::RESULT_OK)  // a success without what the step needs
    fail(tag, state, kResultPackError, Wording(Nalvo64_NalvyWording::kReturnPkgErr));
  else
    fail(tag, state, static_cast<int32_t>(result), reply.error_msg());
}

void Nalvo64_NalvySdk::askAgainWithNumber(int32_t tag, const Step& state, uint64_t uin) {
  NALVO64_LOG(3, "step " + std::to_string(state.step) + " of process " + std::to_string(tag) +
                     " again, bound to uin " + std::to_string(uin));
  Step next = state;
  next.uin = uin;
  next.numberAsked = true;
  next.stepKey = Nalvo64_SaltedPasswordKey(state.passwordMd5, uin);
  // The body as it went, under a fresh reply key; a send that does not go
  // ends the sign-in as a refused start would have.
  login::StepBody body;
  const int32_t sent = body.ParsePartialFromString(state.body)
                           ? sendStep(tag, state.step, std::move(next), std::move(body))
                           : kResultLocalError;
  if (sent != kResultOk) fail(tag, state, sent, std::string());
}

void Nalvo64_NalvySdk::signedIn(int32_t tag, const Step& state, const login::ReplyBody& body) {
  if (body.uin() == 0) {
    fail(tag, state, kResultPackError, Wording(Nalvo64_NalvyWording::kReturnPkgErr));
    return;
  }
  const uint32_t now = static_cast<uint32_t>(plat::Clock::current().unixMillis() / 1000);
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  auto ticket = [&](const std::string& name, const std::string& sig, const std::string& key,
                    uint32_t time) {
    Nalvo64_MemSig out;
    out.sig = sig;
    out.sigKey = key;
    out.sigName = name;
    out.sigDesc = name;
    out.dwSigTime = time ? time : now;
    out.dwAppid = state.targetAppid;
    return out;
  };
  std::vector<Nalvo64_MemSig> tickets;  // the bitmap's, in reading order
  for (uint32_t bit : sigBitOrder())
    for (const auto& t : body.tickets())
      if (t.bit() == bit) tickets.push_back(ticket(sigNameForBit(bit), t.sig(), t.key(), t.time()));
  std::vector<Nalvo64_MemSig> stored = tickets;
  if (body.has_no_pic_sig()) stored.push_back(ticket(kNoPicSigName, body.no_pic_sig(), "", 0));
  if (body.has_pwd_sig()) {
    // Kept only under the installation's key, like the ticket file.
    const auto key = info.tgtgtKeyFromKeyChain();
    const auto sealed = key ? Nalvo64_TeaEncryptBytes(body.pwd_sig(), *key) : std::nullopt;
    if (!sealed) {
      fail(tag, state, kResultLocalError, "password signature not stored");
      return;
    }
    stored.push_back(ticket(kPwdSigName, *sealed, "", 0));
  }
  if (!storeSignIn(state.account, body.uin(), stored)) {
    fail(tag, state, kResultLocalError, "tickets not stored");
    return;
  }
  NALVO64_LOG(3, "signed in " + state.account + " uin " + std::to_string(body.uin()) + ", " +
                     std::to_string(tickets.size()) + " tickets");
  {
    // The picture or SMS session is spent, and the password's key is no
    // longer needed.
    const auto held = processes_.lock();
    if (processes_.hasProcess(tag)) {
      auto& done = processes_.userLoginProcessByTag(tag).state_;
      done.session.clear();
      done.passwordMd5.clear();
      done.stepKey.clear();
    }
  }
  Nalvo64_NalvyUserBaseInfo base;
  base.sUserMainAccount = state.account;
  base.dwUin = body.uin();
  if (auto target = delegate()) target->loginSuccessSig(tickets, base, body.pwd_sig(), tag);
  finish(tag);
}

void Nalvo64_NalvySdk::fail(int32_t tag, const Step& state, int32_t result,
                            const std::string& msg) {
  NALVO64_LOG(1, "step " + std::to_string(state.step) + " of process " + std::to_string(tag) +
                     " failed: " + std::to_string(result) + " " + msg);
  Nalvo64_NalvyErrInfo err;
  err.dwErrorCode = result;
  err.sErrorMsg = msg;
  if (auto target = delegate()) {
    if (IsSmsStep(state.step) && result != kResultTimeout)
      target->SmsVerifyLoginFailed(result, err, tag);
    else
      target->loginFailed(result, err, tag);
  }
  finish(tag);
}

void Nalvo64_NalvySdk::finish(int32_t tag) {
  // Exchanges run on tags of their own, done with their answer; tag 0
  // keeps its process for the facade's next flow.
  if (tag != 0) processes_.removeProcess(tag);
}
