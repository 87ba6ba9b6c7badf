/*
 * Opens the request frames of clients and seals replies and pushes with the transport's own frame
 * classes. decodeRequest parses the outer frame, picks the key by its encryption type, decrypts
 * the body and parses the content head. It then fills the request record and an SsoSeal, which
 * encodeResponse takes so that the answer leaves under the same encryption type, key and account.
 * The codec itself keeps only the default key and the lookup for session keys, which is asked anew
 * for each frame that needs one.
 */
#include "testnet/imserver/SsoServerCodec.h"

#include "imkit/DrxSDK/source/net/CRequestBase.h"
#include "imkit/DrxSDK/source/net/CRequestContent.h"
#include "imkit/DrxSDK/source/net/CResponseBase.h"
#include "imkit/DrxSDK/source/net/CResponseContent.h"
#include "imkit/imcore/src/SsoListCipher.h"

namespace testnet {

namespace {

const uint8_t* keyBytes(const std::string& key) { return reinterpret_cast<const uint8_t*>(key.data()); }

}  // namespace

SsoServerCodec::SsoServerCodec(std::string defaultKey, TicketKeyLookup ticketKey)
    : defaultKey_(std::move(defaultKey)), ticketKey_(std::move(ticketKey)) {}

// record and seal are written only after every step has passed. On failure they stay as the caller
// gave them, and just why is set.
bool SsoServerCodec::decodeRequest(std::string_view frame, SsoRequestRecord* record,
                                   SsoSeal* seal, std::string* why) const {
  CRequestBase base;
  if (!base.Parse(frame)) {
    *why = "request frame does not parse";
    return false;
  }
  std::string key;
  switch (base.encryptType()) {
    case kSsoEncryptNone:
      break;
    case kSsoEncryptDefaultKey:
      key = defaultKey_;
      break;
    case kSsoEncryptSessionKey: {
      // Calling an empty std::function would throw, so a codec without a lookup answers as if the
      // ticket were unknown.
      std::optional<std::string> sessionKey = ticketKey_ ? ticketKey_(base.ticket(), base.uin()) : std::nullopt;
      if (!sessionKey) {
        *why = "no session key for the ticket of account " + base.uin();
        return false;
      }
      key = *sessionKey;
      break;
    }
    default:
      *why = "unknown encryption type " + std::to_string(base.encryptType());
      return false;
  }
  std::string plain;
  if (base.encryptType() == kSsoEncryptNone) {
    plain = base.body();
  } else if (key.size() != imcore::SsoListCipher::kKeySize ||
             !imcore::SsoListCipher::Instance().Decrypt(base.body().data(), base.body().size(),
                                                        keyBytes(key), &plain)) {
    *why = "body does not decrypt (encryption type " + std::to_string(base.encryptType()) + ")";
    return false;
  }
  // The content parser is told the outer frame's version, which is why the outer frame has to be
  // parsed first.
  CRequestContent content(base.version(), 0);
  if (!content.Parse(plain)) {
    *why = "request content does not parse";
    return false;
  }
  record->version = base.version();
  record->encryptionType = base.encryptType();
  record->ticket = base.ticket();
  record->accountType = base.uinType();
  record->account = base.uin();
  record->sequence = static_cast<uint32_t>(content.seq());
  record->appId = content.appId();
  record->openAppId = content.openAppId();
  record->networkType = content.netType();
  record->command = content.cmd();
  record->a2 = content.a2();
  record->cookie = content.cookie();
  record->deviceId = content.imei();
  record->ksid = content.ksid();
  record->extra = content.extra();
  record->body = content.data();
  // Answers use the fixed frame version whatever the request had; the request's own version is
  // kept in the record.
  seal->version = kSsoVersionFrame;
  seal->encryptionType = base.encryptType();
  seal->key = key;
  seal->accountType = base.uinType();
  seal->account = base.uin();
  return true;
}

std::string SsoServerCodec::encodeResponse(const SsoSeal& seal, uint32_t sequence,
                                           const std::string& command,
                                           const SsoReply& reply) const {
  CResponseContent content;
  // Only the type changes, not the 32 bits: sequence 4294967295 goes out as -1.
  content.setSeq(static_cast<int32_t>(sequence));
  content.setRetCode(reply.returnCode);
  content.setErrMsg(reply.message);
  content.setCmd(command);
  content.setCookie(reply.cookie);
  content.setData(reply.data);
  const std::string plain = content.Serialize(reply.compress);
  CResponseBase base;
  // A seal that was filled by hand and left at version 0 gets the default version.
  base.setVersion(seal.version ? seal.version : kSsoVersionFrame);
  base.setEncryptType(seal.encryptionType);
  base.setUin(seal.accountType, seal.account);
  if (seal.encryptionType == kSsoEncryptNone) {
    base.setBody(plain);
  } else {
    // The key again goes in without its length, so a seal with an encryption type other than none
    // must carry a key of kKeySize bytes. Those from decodeRequest do, as it tested the size.
    base.setBody(imcore::SsoListCipher::Instance().Encrypt(plain.data(), plain.size(),
                                                           keyBytes(seal.key)));
  }
  return base.Serialize();
}

}  // namespace testnet
