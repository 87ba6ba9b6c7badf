// CRequestBase: the outer frame of one SSO request, as the TCP and HTTP
// links send it.
//
// Wire order (big-endian): total length (u32, counts itself and all that
// follows), version (u32), encryption type (u8: 0 plain, 1 body under the
// account's session key, 2 body under the transport's default key); for
// versions 8 and 2000 the ticket (u32 length that counts itself, then the
// bytes), for other versions a u32 sequence number instead; account-number
// type (u8); account number (u32 length that counts itself, then the
// digits); the body, all remaining bytes. Built by the packet module; parsed
// by the loopback access point of the test network.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Encryption types of the outer frames.
inline constexpr uint8_t kSsoEncryptNone = 0;
inline constexpr uint8_t kSsoEncryptSessionKey = 1;
inline constexpr uint8_t kSsoEncryptDefaultKey = 2;

// Frame versions: queued requests and their contents, and the heartbeat
// probe's frames; both carry the ticket.
inline constexpr uint32_t kSsoVersionContent = 8;
inline constexpr uint32_t kSsoVersionFrame = 2000;

class CRequestBase {
 public:
  // Whether frames of this version carry the ticket (else a sequence number).
  static bool CarriesTicket(uint32_t version);

  uint32_t version() const { return version_; }
  void setVersion(uint32_t v) { version_ = v; }
  uint8_t encryptType() const { return encryptType_; }
  void setEncryptType(uint8_t v) { encryptType_ = v; }
  const std::string& ticket() const { return ticket_; }
  void setTicket(std::string v) { ticket_ = std::move(v); }
  int32_t seq() const { return seq_; }
  void setSeq(int32_t v) { seq_ = v; }
  uint8_t uinType() const { return uinType_; }
  const std::string& uin() const { return uin_; }
  void setUin(uint8_t type, std::string digits) {
    uinType_ = type;
    uin_ = std::move(digits);
  }
  const std::string& body() const { return body_; }
  void setBody(std::string v) { body_ = std::move(v); }

  // The serialised frame's size: 18 + ticket + account number + body for
  // the ticket-carrying versions, 18 + account number + body for the others.
  size_t Size() const;
  // A new byte string holding the frame.
  std::string Serialize() const;
  // Reads one whole frame; false when a field runs past the data, a length
  // prefix is smaller than itself, or the total length differs from the
  // data's length. A failed parse leaves the fields unspecified.
  bool Parse(std::string_view frame);

 private:
  uint32_t version_ = kSsoVersionFrame;
  uint8_t encryptType_ = kSsoEncryptNone;
  std::string ticket_;
  int32_t seq_ = 0;
  uint8_t uinType_ = 0;
  std::string uin_;
  std::string body_;
};
