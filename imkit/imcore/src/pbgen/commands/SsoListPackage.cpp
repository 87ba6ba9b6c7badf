#include "commands/SsoListPackage.h"

#include <netinet/in.h>
#include <uv.h>

#include <algorithm>
#include <cstdio>

#include "platform/BuildSettings.h"
#include "ssolist_win.pb.h"

namespace imcore {

namespace {

constexpr uint8_t kPackageStart = 0x02;
constexpr uint8_t kPackageEnd = 0x03;
constexpr size_t kPackageHead = 13;  // marker, length, version, command, sequence
constexpr uint16_t kPackageVersion = 1;
constexpr uint16_t kCommandRequest = 2;
constexpr uint32_t kRequestTag1 = 20;
constexpr uint32_t kNetTypeWifi = 1;
constexpr uint32_t kNetTypeOther = 2;

constexpr int kLogError = 1;
constexpr int kLogInfo = 3;

void emit(const SsoListLog& log, int level, const std::string& line) {
  if (log) log(level, line);
}

template <class... Args>
std::string format(const char* fmt, Args... args) {
  const int n = std::snprintf(nullptr, 0, fmt, args...);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) std::snprintf(out.data(), out.size() + 1, fmt, args...);
  return out;
}

uint32_t readBE(std::string_view in, size_t at, size_t width) {
  uint32_t v = 0;
  for (size_t i = 0; i < width; ++i) v = (v << 8) | static_cast<uint8_t>(in[at + i]);
  return v;
}

void writeBE(std::string& out, uint32_t v, size_t width) {
  for (size_t i = width; i-- > 0;) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0xf]);
  }
  return out;
}

}  // namespace

std::optional<SsoListKey> SsoListKeyFromSettings(const std::string& serverSet) {
  SsoListKey key{};
  const auto bytes =
      plat::BuildSettings::shared().hexBytes("imServerSets." + serverSet + ".ssoListKey", key.size());
  if (!bytes) return std::nullopt;
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return key;
}

std::optional<std::string_view> SsoListPackageMessage(std::string_view pkg, const SsoListLog& log,
                                                       std::string_view markerError) {
  if (pkg.size() <= kPackageHead) {
    emit(log, kLogError, "parse mobroute push pkg failed");
    return std::nullopt;
  }
  if (static_cast<uint8_t>(pkg.front()) != kPackageStart ||
      static_cast<uint8_t>(pkg.back()) != kPackageEnd) {
    emit(log, kLogError, std::string(markerError));
    return std::nullopt;
  }
  const uint32_t length = readBE(pkg, 1, 4);
  if (length != pkg.size()) {
    emit(log, kLogError,
         format("invalid len|body: %d|pkg: %d", static_cast<int>(length), static_cast<int>(pkg.size())));
    return std::nullopt;
  }
  emit(log, kLogInfo,
       format("len: %d|ver: %u|mobcmd: %u|mobseq: %u", static_cast<int>(length), readBE(pkg, 5, 2),
              readBE(pkg, 7, 2), readBE(pkg, 9, 4)));
  return pkg.substr(kPackageHead, pkg.size() - kPackageHead - 1);
}

std::string BuildSsoListPackage(uint16_t command, uint32_t sequence, std::string_view message) {
  std::string pkg;
  pkg.reserve(kPackageHead + message.size() + 1);
  pkg.push_back(static_cast<char>(kPackageStart));
  writeBE(pkg, static_cast<uint32_t>(kPackageHead + message.size() + 1), 4);
  writeBE(pkg, kPackageVersion, 2);
  writeBE(pkg, command, 2);
  writeBE(pkg, sequence, 4);
  pkg.append(message);
  pkg.push_back(static_cast<char>(kPackageEnd));
  return pkg;
}

std::vector<SsoServer> ParseSsoList(std::string_view pkg, const SsoListLog& log) {
  std::vector<SsoServer> servers;
  const std::optional<std::string_view> body = SsoListPackageMessage(pkg, log);
  if (!body) return servers;
  const std::string_view message = *body;
  corvane_win::im::velquin::mobroute::MobRouteSSOList list;
  if (!list.ParseFromArray(message.data(), static_cast<int>(message.size()))) {
    emit(log, kLogError, "ParseFromArray failed");
    return servers;
  }
  emit(log, kLogError, "ssolist rsp: \n" + hex(message));
  for (const auto& entry : list.rpt_msg_tcp_list()) {
    sockaddr_in addr{};
    uv_ip4_addr(entry.str_ip().c_str(), static_cast<int>(entry.uint32_port() & 0xffff), &addr);
    if (addr.sin_addr.s_addr != 0) {
      servers.push_back({entry.str_ip(), entry.uint32_port()});
    } else {
      emit(log, kLogError, "parse sso ip failed: " + entry.str_ip());
    }
  }
  return servers;
}

std::string BuildSsoListRequestMessage(const std::string& deviceId, const std::string& carrierCode,
                                       bool wifi, const std::string& tag2, uint32_t appId,
                                       const SsoListLog& log) {
  corvane_win::im::velquin::mobroute::MobRouteSSOListReq req;
  req.set_uint32_tag1(kRequestTag1);
  req.set_str_tag2(tag2);
  req.set_str_carrier_code(carrierCode);
  req.set_uint32_net_type(wifi ? kNetTypeWifi : kNetTypeOther);
  req.set_uint32_app_id(appId);
  req.set_str_device_id(deviceId);
  std::string message;
  if (!req.SerializeToString(&message)) {
    emit(log, kLogError, "SerializeToArray failed");
    return {};
  }
  return message;
}

std::string BuildSsoListRequestPackage(const std::string& deviceId, const std::string& carrierCode,
                                       bool wifi, const std::string& tag2, uint32_t appId,
                                       uint32_t sequence, const SsoListLog& log) {
  const std::string message = BuildSsoListRequestMessage(deviceId, carrierCode, wifi, tag2, appId, log);
  if (message.empty()) return {};
  return BuildSsoListPackage(kCommandRequest, sequence, message);
}

SsoListCodec::SsoListCodec(std::optional<SsoListKey> key, SsoListSeal seal, SsoListUnseal unseal,
                           SsoListLog log)
    : key_(key), seal_(std::move(seal)), unseal_(std::move(unseal)), log_(std::move(log)) {}

std::string SsoListCodec::EncodeHttpSsoListReq(const std::string& deviceId,
                                               const std::string& carrierCode, bool wifi,
                                               const std::string& tag2, uint32_t appId,
                                               uint32_t sequence) const {
  if (!key_ || !seal_) {
    emit(log_, kLogError, "sso list key not set");
    return {};
  }
  const std::string pkg =
      BuildSsoListRequestPackage(deviceId, carrierCode, wifi, tag2, appId, sequence, log_);
  if (pkg.empty()) return {};
  return seal_(pkg, *key_);
}

std::vector<SsoServer> SsoListCodec::ParseHttpSsoListRsp(const std::string& sealed) const {
  if (!key_ || !unseal_) {
    emit(log_, kLogError, "sso list key not set");
    return {};
  }
  const std::string pkg = unseal_(sealed, *key_);
  if (pkg.empty()) {
    emit(log_, kLogError, "decrypt failed");
    return {};
  }
  return ParseSsoList(pkg, log_);
}

}  // namespace imcore
