// CResponseBase: the outer frame of one SSO response, as a TCP or HTTP link
// received it.
//
// Wire order (big-endian): total length (u32, counts itself), version (u32,
// not checked), encryption type (u8), account-number type (u8), account
// number (u32 length that counts itself, then the digits), body (total
// length - 14 - the digits' length). Parsed by the packet module; built by
// the loopback access point of the test network.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CResponseBase {
 public:
  uint32_t version() const { return version_; }
  void setVersion(uint32_t v) { version_ = v; }
  uint8_t encryptType() const { return encryptType_; }
  void setEncryptType(uint8_t v) { encryptType_ = v; }
  uint8_t uinType() const { return uinType_; }
  const std::string& uin() const { return uin_; }
  void setUin(uint8_t type, std::string digits) {
    uinType_ = type;
    uin_ = std::move(digits);
  }
  const std::string& body() const { return body_; }
  void setBody(std::string v) { body_ = std::move(v); }

  // 14 + the digits + the body.
  size_t Size() const;
  std::string Serialize() const;
  // False when a field runs past the data, a prefix is smaller than itself,
  // or the total length differs from the data's length.
  bool Parse(std::string_view frame);

 private:
  uint32_t version_ = 0;
  uint8_t encryptType_ = 0;
  uint8_t uinType_ = 0;
  std::string uin_;
  std::string body_;
};
