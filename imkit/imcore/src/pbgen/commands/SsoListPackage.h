// SsoListPackage: the SSO server-list package that carries the server-list
// request and the server list.
//
// Layout: 0x02, u32 BE total length (all bytes, both markers included),
// u16 BE version, u16 BE command, u32 BE sequence, the serialized message,
// 0x03. Packages sent over HTTP are sealed as one piece with the IM core's
// TEA cipher under the server set's server-list key; the cipher is handed in
// by the caller, as is the key, which the caller looks up in the build
// settings (SsoListKeyFromSettings). With no key the codec seals and unseals
// nothing. Used by the IM core's context; the transport reads packages and
// builds its request message with the same code.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace imcore {

using SsoListKey = std::array<uint8_t, 16>;

// The cipher of the IM core: seals / unseals bytes with a 16-byte key; the
// unsealer returns empty bytes when the input does not unseal.
using SsoListSeal = std::function<std::string(const std::string& plain, const SsoListKey& key)>;
using SsoListUnseal = std::function<std::string(const std::string& sealed, const SsoListKey& key)>;

// One log line with its level (1 error, 2 warning, 3 info, 4 debug).
using SsoListLog = std::function<void(int level, const std::string& line)>;

struct SsoServer {
  std::string ip;
  uint32_t port = 0;
  bool operator==(const SsoServer&) const = default;
};

// Settings path of a server set's key: "imServerSets.<set>.ssoListKey", 32
// hexadecimal digits. Nothing when the set has no (valid) key.
std::optional<SsoListKey> SsoListKeyFromSettings(const std::string& serverSet);

// The message of a package: nothing (and one error line) for a package
// that is truncated, mis-marked or of inconsistent length. A caller with
// its own text for a mis-marked package gives it.
std::optional<std::string_view> SsoListPackageMessage(
    std::string_view package, const SsoListLog& log = {},
    std::string_view markerError = "invalid mobroute push pkg");

// A package around `message` with the given command and sequence number
// (version 1).
std::string BuildSsoListPackage(uint16_t command, uint32_t sequence, std::string_view message);

// Reads one package holding a server list: the TCP servers, in order, whose
// address converts to an IPv4 address other than 0.0.0.0. Empty for a
// package that is truncated, mis-marked, of inconsistent length or whose
// list does not parse (the required fields are checked).
std::vector<SsoServer> ParseSsoList(std::string_view package, const SsoListLog& log = {});

// The serialised server-list request message (MobRouteSSOListReq): field 1
// = 20, field 2 `tag2`, field 3 the carrier code, field 4 1 on Wi-Fi else 2,
// field 5 the app id, field 6 the device id. Empty (and one error line) when
// it does not serialize. The transport sends it as it is; the core puts it
// in a package (below).
std::string BuildSsoListRequestMessage(const std::string& deviceId, const std::string& carrierCode,
                                       bool wifi, const std::string& tag2, uint32_t appId,
                                       const SsoListLog& log = {});

// The unsealed server-list package of a request: fields 6 (device id) and 3
// (carrier code), the Wi-Fi flag (field 4: 1 on Wi-Fi, else 2), field 2 and
// field 5 (app id), field 1 = 20; version 1, command 2 and the given
// sequence number.
std::string BuildSsoListRequestPackage(const std::string& deviceId, const std::string& carrierCode,
                                       bool wifi, const std::string& tag2, uint32_t appId,
                                       uint32_t sequence, const SsoListLog& log = {});

class SsoListCodec {
 public:
  SsoListCodec(std::optional<SsoListKey> key, SsoListSeal seal, SsoListUnseal unseal,
               SsoListLog log = {});

  // The sealed request package; empty when there is no key or the request
  // does not serialize.
  std::string EncodeHttpSsoListReq(const std::string& deviceId, const std::string& carrierCode,
                                   bool wifi, const std::string& tag2, uint32_t appId,
                                   uint32_t sequence) const;

  // Unseals a reply package and reads its list; empty when there is no key,
  // the reply does not unseal, or the package is not a valid list.
  std::vector<SsoServer> ParseHttpSsoListRsp(const std::string& sealed) const;

 private:
  std::optional<SsoListKey> key_;
  SsoListSeal seal_;
  SsoListUnseal unseal_;
  SsoListLog log_;
};

}  // namespace imcore
