// LoginServiceKey: the loopback access point's key-agreement pair on
// secp192k1, and the share key it agrees with a client: the MD5 digest of
// the 24-byte x of the shared point. Clients send their public key
// compressed (25 bytes, 02 or 03 and x); it is decompressed here, since
// the elliptic-curve library reads only uncompressed points.
// Internal to testnet/imserver.
#pragma once

#include <optional>
#include <string>

namespace testnet {

class LoginServiceKey {
 public:
  static constexpr size_t kPrivateKeySize = 24;
  static constexpr size_t kPublicKeySize = 49;       // 04, x, y
  static constexpr size_t kCompressedKeySize = 25;  // 02 or 03, x

  // The pair of the server set ("imServerSets.<set>.loginServicePrivateKey"
  // and ".loginServicePublicKey" of the build settings); nothing when
  // either is missing or they do not belong together.
  static std::optional<LoginServiceKey> fromSettings(const std::string& serverSet);
  static std::optional<LoginServiceKey> fromKeys(const std::string& privateKey,
                                                 const std::string& publicKey);

  const std::string& publicKey() const { return publicKey_; }
  // The uncompressed form of a compressed point; nothing when it is not a
  // point of the curve.
  static std::optional<std::string> decompress(const std::string& compressed);
  // The 16-byte share key with the client's compressed public key.
  std::optional<std::string> shareKey(const std::string& clientCompressedKey) const;

 private:
  std::string privateKey_;
  std::string publicKey_;
};

}  // namespace testnet
