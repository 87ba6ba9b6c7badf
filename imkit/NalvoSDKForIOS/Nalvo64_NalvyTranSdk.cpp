#include "imkit/NalvoSDKForIOS/Nalvo64_NalvyTranSdk.h"

#include <json/json.h>

#include "imkit/NalvoSDKForIOS/Nalvo64_LogPrint.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_TranEnvelope.h"
#include "imkit/NalvoSDKForIOS/SGNOidb.h"
#include "platform/Crypto.h"

namespace {

// Inner commands whose requests carry a credential.
constexpr uint32_t kOidbCredentialCommands[] = {kSGNOidbCmdExchange, kSGNOidbCmdOpenBind};
constexpr uint16_t kRegCredentialCommands[] = {0x26, 0x36, 0x43, 0x66, 0x76};

// The result of a write the link refused, by the reason it gave.
int32_t refusalResult(const std::optional<int32_t>& reason) {
  if (!reason) return Nalvo64_NalvyTranSdk::kResultNoRequest;
  if (Nalvo64_SocketNetworkAdapter::isTimeout(*reason)) {
    return Nalvo64_NalvyTranSdk::kResultTimeout;
  }
  if (Nalvo64_SocketNetworkAdapter::isWriteFailure(*reason)) return Nalvo64_NalvyTranSdk::kResultNetwork;
  return Nalvo64_NalvyTranSdk::kResultNoRequest;
}

}  // namespace

std::shared_ptr<Nalvo64_NalvyTranSdk> Nalvo64_NalvyTranSdk::initWithNalvoSdk(
    std::shared_ptr<Nalvo64_NalvySdk> sdk,
    std::weak_ptr<Nalvo64_NalvyTranCallbackProtocol_v2> delegate) {
  std::shared_ptr<Nalvo64_NalvyTranSdk> engine(new Nalvo64_NalvyTranSdk());
  engine->sdk_ = std::move(sdk);
  engine->delegate_ = std::move(delegate);
  engine->adapter_.setDelegate(engine->weak_from_this());
  return engine;
}

int32_t Nalvo64_NalvyTranSdk::sendToNalvoTran(uint32_t appid, uint16_t role,
                                              const std::string& data) {
  return send(appid, role, data, false);
}

int32_t Nalvo64_NalvyTranSdk::sendToNalvoTranECDH(uint32_t appid, uint16_t role,
                                                  const std::string& data) {
  return send(appid, role, data, true);
}

bool Nalvo64_NalvyTranSdk::isInTranProcess() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return inTran_;
}

std::optional<std::string> Nalvo64_NalvyTranSdk::sigRecord() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return sig0x172_;
}

bool Nalvo64_NalvyTranSdk::carriesCredential(const std::string& data) {
  if (const auto command = Nalvo64_OidbFrameCommand(data)) {
    for (uint32_t c : kOidbCredentialCommands) {
      if (*command == c) return true;
    }
    return false;
  }
  if (const auto command = Nalvo64_RegisterFrameCommand(data)) {
    for (uint16_t c : kRegCredentialCommands) {
      if (*command == c) return true;
    }
  }
  return false;
}

int32_t Nalvo64_NalvyTranSdk::send(uint32_t appid, uint16_t role, const std::string& data,
                                   bool keyAgreement) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (inTran_) {
    NALVO64_LOG(1, kInTranProcess);
    return kResultInProcess;
  }
  if (data.empty()) return kResultNoRequest;
  Nalvo64_NalvoPlatformInfo& info = Nalvo64_NalvoPlatformInfo::shared();
  Nalvo64_TranRequestEnvelope envelope;
  envelope.clientVersion = info.dwMyVer();
  envelope.pubNo = info.dwMyPubNo();
  envelope.clientType = info.dwMyClientType();
  envelope.appid = appid;
  envelope.role = role;
  std::string key;
  if (keyAgreement) {
    envelope.form = Nalvo64_TranRequestEnvelope::kFormKeyAgreement;
    envelope.key = info.ecdhPubKey();
    key = info.ecdhShareKey();
    if (envelope.key.size() != Nalvo64_TranRequestEnvelope::kPublicKeySize ||
        key.size() != Nalvo64_TranRequestEnvelope::kBodyKeySize) {
      NALVO64_LOG(1, "no agreed key, transfer refused");
      return kResultNoRequest;
    }
  } else {
    envelope.form = Nalvo64_TranRequestEnvelope::kFormPlain;
    key.resize(Nalvo64_TranRequestEnvelope::kBodyKeySize);
    if (!plat::Crypto::randomBytes(key.data(), key.size())) {
      NALVO64_LOG(1, "no random body key, transfer refused");
      return kResultNoRequest;
    }
    envelope.key = key;
  }
  std::optional<std::string> sealed = Nalvo64_TranSeal(data, key);
  if (!sealed) return kResultNoRequest;
  envelope.cipheredBody = std::move(*sealed);
  if (sig0x172_) {
    envelope.records.push_back({Nalvo64_TranReplyEnvelope::kSigRecordTag, *sig0x172_});
  }
  std::optional<std::string> packet = envelope.encode();
  if (!packet) {
    NALVO64_LOG(1, "transfer request too long");
    return kResultNoRequest;
  }
  inTran_ = true;
  packet_ = std::move(*packet);
  key_ = std::move(key);
  credential_ = carriesCredential(data);
  keyAgreement_ = keyAgreement;
  resent_ = false;
  const int32_t result = write();
  if (result != kResultOk) endTransfer();
  return result;
}

int32_t Nalvo64_NalvyTranSdk::write() {
  const Json::Value params = Nalvo64_SocketNetworkAdapter::packetParams(
      Nalvo64_NalvoPlatformInfo::shared().transferCommand());
  ++tag_;
  writing_ = true;
  writeFailure_.reset();
  const int32_t seq =
      adapter_.writeData(packet_, Nalvo64_SocketNetworkAdapter::packetTimeoutSeconds(), params, tag_);
  writing_ = false;
  if (writeFailure_ || seq <= 0) return refusalResult(writeFailure_);
  return kResultOk;
}

void Nalvo64_NalvyTranSdk::endTransfer() {
  inTran_ = false;
  packet_.clear();
  key_.clear();
  credential_ = false;
  keyAgreement_ = false;
  resent_ = false;
}

void Nalvo64_NalvyTranSdk::onSocketData(int64_t tag, const std::string& data) {
  enum class Outcome { Success, Failed, NoKeyAgreement } outcome = Outcome::Failed;
  std::optional<std::string> message;
  std::string body;
  std::shared_ptr<Nalvo64_NalvyTranCallbackProtocol_v2> delegate;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!inTran_ || writing_ || tag != tag_) return;
    std::optional<Nalvo64_TranReplyEnvelope> reply = Nalvo64_TranReplyEnvelope::decode(data);
    std::optional<std::string> opened;
    if (reply) opened = reply->cipheredBody.empty() ? std::string()
                                                    : Nalvo64_TranOpen(reply->cipheredBody, key_);
    if (!reply || !opened) {
      NALVO64_LOG(1, "transfer reply does not decode");
      message = kRspPkgError;
    } else if (reply->code == 0) {
      outcome = Outcome::Success;
      body = std::move(*opened);
    } else if (reply->code == kReplyNoKeyAgreement) {
      if (auto sig = reply->record(Nalvo64_TranReplyEnvelope::kSigRecordTag)) sig0x172_ = sig;
      if (credential_) {
        NALVO64_LOG(1, "no key agreement for a request with a credential, not sent in plain");
      } else if (!keyAgreement_) {
        // Asking for the plain form again would only repeat this request.
        NALVO64_LOG(1, "no key agreement answered to a plain request");
      } else {
        outcome = Outcome::NoKeyAgreement;
        body = std::move(*opened);
      }
    } else {
      NALVO64_LOG(1, "transfer reply code " + std::to_string(reply->code));
    }
    endTransfer();
    delegate = delegate_.lock();
  }
  if (!delegate) return;
  switch (outcome) {
    case Outcome::Success:
      delegate->tranSuccess_v2(this, body);
      break;
    case Outcome::NoKeyAgreement:
      delegate->tranFailed(kReplyNoKeyAgreement, body);
      break;
    case Outcome::Failed:
      delegate->tranFailed_v2(this, kResultPackError, message);
      break;
  }
}

void Nalvo64_NalvyTranSdk::onSocketFail(int64_t tag, int32_t code) {
  int32_t result = kResultNetwork;
  std::shared_ptr<Nalvo64_NalvyTranCallbackProtocol_v2> delegate;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (writing_) {
      writeFailure_ = code;
      return;
    }
    if (!inTran_ || tag != tag_) return;
    if (Nalvo64_SocketNetworkAdapter::isTimeout(code)) {
      result = kResultTimeout;
    } else if (!resent_) {
      resent_ = true;
      NALVO64_LOG(2, "transfer link failed (" + std::to_string(code) + "), writing it again");
      if (write() == kResultOk) return;
    }
    endTransfer();
    delegate = delegate_.lock();
  }
  if (delegate) delegate->tranFailed_v2(this, result, std::nullopt);
}
