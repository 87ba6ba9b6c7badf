// CRequestContent: the content head of one SSO request and the request data
// behind it, carried (usually encrypted) as the body of a CRequestBase.
//
// Wire order (big-endian): head length (u32 = 50 + the lengths of the six
// strings; counts itself); sequence number (u32); application id (u32);
// open application id (u32); network type (u8); 11 reserved zero bytes;
// A2 ticket, command, cookie, device identifier, KSID (each a u32 length
// that counts itself, then the bytes); extra field (u16 length that counts
// itself, then the bytes); the request data, not length-prefixed.
// The version given at construction (8 for queued requests, 2000 for the
// heartbeat probe) does not change the layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CRequestContent {
 public:
  // The open application id is the facade's setting at the time the
  // content is built.
  CRequestContent(uint32_t version, uint32_t openAppId)
      : version_(version), openAppId_(openAppId) {}

  uint32_t version() const { return version_; }
  int32_t seq() const { return seq_; }
  void setSeq(int32_t v) { seq_ = v; }
  uint32_t appId() const { return appId_; }
  void setAppId(uint32_t v) { appId_ = v; }
  uint32_t openAppId() const { return openAppId_; }
  uint8_t netType() const { return netType_; }
  void setNetType(uint8_t v) { netType_ = v; }
  const std::string& a2() const { return a2_; }
  void setA2(std::string v) { a2_ = std::move(v); }
  const std::string& cmd() const { return cmd_; }
  void setCmd(std::string v) { cmd_ = std::move(v); }
  const std::string& cookie() const { return cookie_; }
  void setCookie(std::string v) { cookie_ = std::move(v); }
  const std::string& imei() const { return imei_; }
  void setImei(std::string v) { imei_ = std::move(v); }
  const std::string& ksid() const { return ksid_; }
  void setKsid(std::string v) { ksid_ = std::move(v); }
  const std::string& extra() const { return extra_; }
  // The extra field's prefix is 16 bits: longer texts are cut to fit.
  void setExtra(std::string v);
  const std::string& data() const { return data_; }
  void setData(std::string v) { data_ = std::move(v); }

  // 50 + the six strings' lengths.
  size_t HeadLength() const;
  std::string Serialize() const;
  // False when a field runs past the data, a prefix is smaller than itself,
  // or the head's fields do not end exactly at the head length.
  bool Parse(std::string_view bytes);

 private:
  uint32_t version_;
  int32_t seq_ = 0;
  uint32_t appId_ = 0;
  uint32_t openAppId_;
  uint8_t netType_ = 0;
  std::string a2_;
  std::string cmd_;
  std::string cookie_;
  std::string imei_;
  std::string ksid_;
  std::string extra_;
  std::string data_;
};
