// A small SSO client for the access point's tests, built only from the
// transport's frame classes and the one TEA cipher, over blocking loopback
// sockets whose every wait is bounded.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "imkit/DrxSDK/source/net/CRequestBase.h"
#include "imkit/DrxSDK/source/net/CRequestContent.h"
#include "imkit/DrxSDK/source/net/CResponseBase.h"
#include "imkit/DrxSDK/source/net/CResponseContent.h"
#include "imkit/imcore/src/SsoListCipher.h"
#include "tests/testnet/LoopbackSocket.h"

namespace ssotest {

using loopbacktest::kWaitMs;
inline constexpr uint8_t kAccountType = 20;

// Takes ints so that a byte above 127, such as 0xff, can be listed without a cast; the cast here
// keeps the low eight bits.
inline std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

// Most significant byte first, whatever the machine's own order: 0x01020304 gives 01 02 03 04.
inline std::string be32(uint32_t v) {
  return bytes({static_cast<int>(v >> 24 & 0xff), static_cast<int>(v >> 16 & 0xff),
                static_cast<int>(v >> 8 & 0xff), static_cast<int>(v & 0xff)});
}

// The cipher gets the key's address without its length, so the key must hold the full 16 bytes of
// a TEA key.
inline std::string seal(const std::string& plain, const std::string& key) {
  return imcore::SsoListCipher::Instance().Encrypt(
      plain.data(), plain.size(), reinterpret_cast<const uint8_t*>(key.data()));
}

// An empty optional means the cipher refused the input, which keeps a failure apart from a plain
// text that is itself empty.
inline std::optional<std::string> unseal(const std::string& sealed, const std::string& key) {
  std::string plain;
  if (!imcore::SsoListCipher::Instance().Decrypt(sealed.data(), sealed.size(),
                                                 reinterpret_cast<const uint8_t*>(key.data()),
                                                 &plain)) {
    return std::nullopt;
  }
  return plain;
}

// The defaults describe an unencrypted request, for which the key is never read.
struct Request {
  uint8_t encryptionType = kSsoEncryptNone;
  std::string key;     // types 1 and 2
  std::string ticket;  // type 1
  std::string account = "0";
  uint32_t sequence = 1;
  uint32_t appId = 537046242;
  std::string command;
  std::string data;
  std::string deviceId = "device-1";
};

// A whole request frame as the packet module builds it.
inline std::string buildFrame(const Request& r) {
  CRequestContent content(kSsoVersionContent, 0);
  content.setSeq(static_cast<int32_t>(r.sequence));
  content.setAppId(r.appId);
  content.setNetType(1);
  content.setCmd(r.command);
  content.setImei(r.deviceId);
  content.setExtra("|46000|I1.0.0");
  content.setData(r.data);
  const std::string plain = content.Serialize();
  CRequestBase base;
  base.setVersion(kSsoVersionFrame);
  base.setEncryptType(r.encryptionType);
  base.setTicket(r.ticket);
  base.setUin(kAccountType, r.account);
  // The content has to be serialized first, because its finished bytes are the base frame's body.
  // Only that body is sealed; the encryption type, ticket and account are given to the base as
  // they are.
  base.setBody(r.encryptionType == kSsoEncryptNone ? plain : seal(plain, r.key));
  return base.Serialize();
}

// After decoding, the base's body is still as received, sealed or not; the content holds what was
// parsed from the opened bytes.
struct Response {
  CResponseBase base;
  CResponseContent content;
};

// Decodes a reply frame; nothing when it does not parse or decrypt.
inline std::optional<Response> decodeFrame(const std::string& frame, const std::string& key) {
  Response r;
  if (!r.base.Parse(frame)) return std::nullopt;
  std::string plain = r.base.body();
  // The reply's own type decides, not the request's: an unencrypted reply decodes with any key, so
  // a test that expects encryption must check the base's type itself.
  if (r.base.encryptType() != kSsoEncryptNone) {
    auto opened = unseal(plain, key);
    if (!opened) return std::nullopt;
    plain = *opened;
  }
  if (!r.content.Parse(plain)) return std::nullopt;
  return r;
}

using Socket = loopbacktest::Socket;

}  // namespace ssotest
