// The login service's transfer command ("nalvo64.trans_emp" and its test
// variant): the envelope read with the kit's own layout, the body
// deciphered under the key of its form, the request recorded and answered
// by the handler that tests set for its inner command.
#include "imkit/NalvoSDKForIOS/Nalvo64_TranEnvelope.h"
#include "imkit/NalvoSDKForIOS/SGNOidb.h"
#include "testnet/imserver/ImServerImpl.h"

namespace testnet {

namespace {

SsoReply envelopeReply(const Nalvo64_TranReplyEnvelope& envelope) {
  SsoReply reply;
  reply.data = envelope.encode().value_or("");
  return reply;
}

SsoReply badEnvelope() {
  Nalvo64_TranReplyEnvelope envelope;
  envelope.code = ImServer::kTransferBadEnvelope;
  return envelopeReply(envelope);
}

}  // namespace

void ImServer::Impl::installTransferHandlers() {
  std::optional<LoginServiceKey> key = LoginServiceKey::fromSettings(options.serverSet);
  if (!key) log("no login service key pair for server set " + options.serverSet);
  std::lock_guard<std::mutex> lock(mutex);
  loginServiceKey = std::move(key);
  transferHandlers.clear();
  transferRecords.clear();
  transferHandlers[kSGNOidbCmdExchange] = [this](const TransferRecord& record) {
    return answerExchange(record);
  };
  installRegisterHandlersLocked();
  installOpenHandlersLocked();
  for (const char* command : {kCmdTransEmp, kCmdTransEmpTest}) {
    handlers[command] = [this](const SsoRequestRecord& request) { return answerTransfer(request); };
  }
}

std::optional<SsoReply> ImServer::Impl::answerTransfer(const SsoRequestRecord& request) {
  const std::optional<Nalvo64_TranRequestEnvelope> envelope =
      Nalvo64_TranRequestEnvelope::decode(request.body);
  if (!envelope) {
    log("transfer envelope does not read");
    return badEnvelope();
  }
  std::optional<std::string> key;
  if (envelope->form == Nalvo64_TranRequestEnvelope::kFormKeyAgreement) {
    std::lock_guard<std::mutex> lock(mutex);
    if (loginServiceKey) key = loginServiceKey->shareKey(envelope->key);
  } else if (envelope->form == Nalvo64_TranRequestEnvelope::kFormPlain &&
             envelope->key.size() == Nalvo64_TranRequestEnvelope::kBodyKeySize) {
    key = envelope->key;
  }
  const std::optional<std::string> body =
      key ? Nalvo64_TranOpen(envelope->cipheredBody, *key) : std::nullopt;
  if (!body) {
    log("transfer body does not decipher");
    return badEnvelope();
  }
  TransferRecord record;
  record.command = request.command;
  record.clientVersion = envelope->clientVersion;
  record.pubNo = envelope->pubNo;
  record.clientType = envelope->clientType;
  record.appid = envelope->appid;
  record.role = envelope->role;
  record.keyAgreement = envelope->form == Nalvo64_TranRequestEnvelope::kFormKeyAgreement;
  if (record.keyAgreement) record.clientPublicKey = envelope->key;
  record.body = *body;
  for (const auto& r : envelope->records) {
    if (r.tag == Nalvo64_TranReplyEnvelope::kSigRecordTag) record.sigRecord = r.value;
  }
  if (auto oidb = Nalvo64_OidbFrameCommand(*body)) {
    record.innerCommand = *oidb;
  } else if (auto reg = Nalvo64_RegisterFrameCommand(*body)) {
    record.innerCommand = *reg;
  }
  TransferHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex);
    transferRecords.push_back(record);
    auto it = transferHandlers.find(record.innerCommand);
    if (it != transferHandlers.end()) handler = it->second;
  }
  recordCv.notify_all();
  Nalvo64_TranReplyEnvelope reply;
  if (!handler) {
    log("no transfer handler for command " + std::to_string(record.innerCommand));
    reply.code = ImServer::kTransferNoHandler;
    return envelopeReply(reply);
  }
  const std::optional<TransferAnswer> answer = handler(record);
  if (!answer) return std::nullopt;
  reply.code = answer->code;
  const std::optional<std::string> sealed = Nalvo64_TranSeal(answer->body, *key);
  if (!sealed) return badEnvelope();
  reply.cipheredBody = *sealed;
  if (answer->sigRecord) {
    reply.records.push_back({Nalvo64_TranReplyEnvelope::kSigRecordTag, *answer->sigRecord});
  }
  return envelopeReply(reply);
}

void ImServer::setTransferHandler(uint32_t innerCommand, TransferHandler handler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->transferHandlers[innerCommand] = std::move(handler);
}

std::vector<TransferRecord> ImServer::transferRecords() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->transferRecords.list();
}

std::string ImServer::loginServicePublicKey() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->loginServiceKey ? impl_->loginServiceKey->publicKey() : std::string();
}

}  // namespace testnet
